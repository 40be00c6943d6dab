// Paths with double-byte characters whose second byte is 0x5C, the backslash's code.
#include "base/PathUtil.h"

#include <gtest/gtest.h>

namespace {

// "表" in code page 932: lead byte 0x95, trail byte 0x5C.
const char kHyou[] = "\x95\x5C";

TEST(PathUtilCp932, TrailByteIsNotASeparator) {
    ASSERT_EQ(932u, GetACP());
    std::string path = std::string("C:\\d\\") + kHyou + ".txt";
    EXPECT_EQ(CString((std::string(kHyou) + ".txt").c_str()), GetFileNamePart(path.c_str()));
    EXPECT_EQ(CString("C:\\d"), GetFolderPart(path.c_str()));

    std::string folderOnly = std::string("C:\\") + kHyou;
    EXPECT_EQ(CString(kHyou), GetFileNamePart(folderOnly.c_str()));

    char out[64];
    ASSERT_EQ(0,
              RebuildPath(out, sizeof out, folderOnly.c_str(), nullptr, nullptr, nullptr, ".med"));
    EXPECT_EQ(folderOnly + ".med", out);
    // A folder that ends in the character keeps it and gets a real backslash after it.
    ASSERT_EQ(0,
              RebuildPath(out, sizeof out, "x.txt", nullptr, folderOnly.c_str(), nullptr, nullptr));
    EXPECT_EQ(folderOnly + "\\x.txt", out);

    CString rewritten;
    std::string mixed = std::string("a\\") + kHyou + "\\b";
    EXPECT_EQ(2, RewriteSeparators(mixed.c_str(), rewritten, false));
    EXPECT_EQ(CString((std::string("a/") + kHyou + "/b").c_str()), rewritten);

    EXPECT_EQ(0, ValidateFileName(kHyou));
}

} // namespace
