// Information files in a process whose ANSI code page is 932.
#include "mediadata/InfoFile.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

TEST(InfoFileCp932, RunsInCodePage932) {
    ASSERT_EQ(GetACP(), 932u);
}

TEST(InfoFileCp932, DoubleByteKeysAndValuesAreKeptWhole) {
    // "タイトル" and "ソ表" (both second characters end in the byte 0x5C), with blanks
    // around them.
    const std::string key = "\x83\x5e\x83\x43\x83\x67\x83\x8b";
    const std::string value = "\x83\x5c\x95\x5c";
    std::string path = testing_support::MakeScratchFolder("info") + "prn_info";
    testing_support::WriteInfoFile(path, {{" " + key + " ", "\t" + value + " , x "}});
    c_info_file info(path.c_str());
    ASSERT_EQ(info.Load(), 1);
    EXPECT_STREQ(info.GetValue(key.c_str()), (value + " , x").c_str());
}
