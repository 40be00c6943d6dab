// The folder picker's start folder in a double-byte ANSI code page (932).
#include "base/DialogUtil.h"

#include "tests/support/SeamRecorder.h"

#include <gtest/gtest.h>
#include <windows.h>

using testing_support::SeamRecorder;

TEST(BrowseForFolderCp932, KeepsATrailByteThatLooksLikeABackslash) {
    ASSERT_EQ(GetACP(), 932u);
    // "\x95\x5C" is one character whose second byte is the backslash's value.
    const struct {
        const char* given;
        const char* start;
    } cases[] = {
        {"D:\\Media\\\x95\x5C", "D:\\Media\\\x95\x5C"},
        {"D:\\Media\\\x95\x5C\\", "D:\\Media\\\x95\x5C"},
    };
    for (const auto& c : cases) {
        SeamRecorder recorder;
        recorder.CancelFolderBrowse();
        char folder[MAX_PATH];
        lstrcpynA(folder, c.given, sizeof folder);
        EXPECT_EQ(BrowseForFolder(nullptr, folder, sizeof folder, ""), 174);
        ASSERT_EQ(recorder.FolderBrowses().size(), 1u);
        EXPECT_EQ(recorder.FolderBrowses()[0].startFolder, c.start) << c.given;
    }
}
