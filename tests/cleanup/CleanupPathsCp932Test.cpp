// The path checks in code page 932, where the trail byte of a double-byte character can be
// '\' (0x5C) or '|' (0x7C): such a byte is half a character, never a separator.
#include "cleanup/CleanupPaths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

using namespace vlrclean;

namespace {

// Double-byte characters of code page 932: two whose trail byte is 0x5C, one whose trail
// byte is 0x7C.
const std::string kTable = "\x95\x5C";
const std::string kPipe = "\x83\x7C";
const std::string kTen = "\x8C\x5C";

} // namespace

TEST(CleanupPathsCp932, TrailBytesAreNeitherSeparatorsNorForbiddenCharacters) {
    ASSERT_EQ(GetACP(), 932u);
    EXPECT_TRUE(IsPlainName(kTable));
    EXPECT_TRUE(IsPlainName("a" + kPipe + ".med"));
    EXPECT_FALSE(IsPlainName(kTable + "\\x"));

    std::string folder;
    ASSERT_TRUE(NormaliseInstallFolder("C:\\Orvik\\" + kTable, folder));
    EXPECT_EQ(folder, "C:\\Orvik\\" + kTable) << "the trail byte is not a trailing backslash";
    ASSERT_TRUE(NormaliseInstallFolder("C:\\Orvik\\" + kTen + "\\\\", folder));
    EXPECT_EQ(folder, "C:\\Orvik\\" + kTen);
    EXPECT_FALSE(NormaliseInstallFolder("C:\\" + kTable + "\\..\\Windows", folder));

    EXPECT_EQ(ParentFolder("C:\\Orvik\\" + kTable), "C:\\Orvik");
    EXPECT_EQ(ParentFolder("C:\\" + kTable + "\\VX"), "C:\\" + kTable);
    EXPECT_EQ(FindLastBackslash(kTable), std::string::npos);
}
