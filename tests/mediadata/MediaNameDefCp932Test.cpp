// The media-name table in a process whose ANSI code page is 932: names of languages outside
// the table are converted with the process's own code page.
#include "mediadata/MediaNameDef.h"

#include "tests/support/InfoFileBuilders.h"

#include <gtest/gtest.h>
#include <windows.h>

using testing_support::MakeMediaNameDefRow;
using testing_support::MediaNameDefRecordBytes;
using testing_support::MediaNameDefRow;

TEST(MediaNameDefCp932, RunsInCodePage932) {
    ASSERT_EQ(GetACP(), 932u);
}

TEST(MediaNameDefCp932, LanguageOutsideTheTableUsesTheAnsiCodePage) {
    MediaNameDefRow row = MakeMediaNameDefRow(u"0x0042", u"Gloss");
    row.names[1] = u"\u30e1\u30c7\u30a3\u30a2"; // EN media name
    row.names[10] = u"\u30c6\u30b9\u30c8";      // EN panel name
    std::string bytes = MediaNameDefRecordBytes(row);
    c_medianame_def table;
    table.ParseMediaNameDef(bytes.data(), bytes.size());

    CString media, panel;
    ASSERT_TRUE(table.GetMediaNames(0x42, 0, media, panel));
    EXPECT_STREQ(media, "\x83\x81\x83\x66\x83\x42\x83\x41");
    EXPECT_STREQ(panel, "\x83\x65\x83\x58\x83\x67");
    // English itself keeps its Latin-1 code pages, which have no such letters.
    ASSERT_TRUE(table.GetMediaNames(0x42, 2, media, panel));
    EXPECT_STREQ(media, "????");
    EXPECT_STREQ(panel, "???");
}
