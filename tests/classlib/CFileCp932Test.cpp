/*
 * Checks that CFile and CFileFind split paths correctly when a double-byte character ends in 0x5C,
 * the code of a backslash. One folder and two files with such names are created, then opened and
 * searched for, and the name, title, root and path are compared. A search byte by byte would cut
 * these names in the middle of a character.
 */
#include "classlib/CFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

// Folder and file names whose double-byte characters end in the byte of a backslash.
#define HYOU "\x95\x5C"
#define SO "\x83\x5C"

class CFileCp932 : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 932u) << "the test must run in code page 932"; }
};

TEST_F(CFileCp932, NamesAndPathsSplitAtRealBackslashesOnly) {
    const std::string folder = testing_support::MakeScratchFolder("cp932") + HYOU;
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    // The folder's last byte is 0x5C but belongs to a character, so a real separator must still
    // follow.
    const std::string path = folder + "\\" SO ".med";

    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(f.GetFilePath(), CString(path.c_str()));
    EXPECT_EQ(f.GetFileName(), SO ".med");
    EXPECT_EQ(f.GetFileTitle(), SO);
    f.Write("x", 1);
    f.Close();

    CFileFind find;
    ASSERT_TRUE(find.FindFile((folder + "\\*.med").c_str()));
    // FALSE means that no further entry follows; the one just loaded is still valid and is
    // examined below.
    EXPECT_FALSE(find.FindNextFile());
    EXPECT_EQ(find.GetRoot(), CString(folder.c_str())) << "the root ends in a trail byte";
    EXPECT_EQ(find.GetFileName(), SO ".med");
    EXPECT_EQ(find.GetFilePath(), CString(path.c_str()));
    EXPECT_EQ(find.GetFileTitle(), SO);
    EXPECT_EQ(find.GetLength(), 1u);

    // A file whose own name ends in such a character.
    const std::string plain = folder + "\\" HYOU;
    testing_support::WriteFileBytes(plain, "ab");
    ASSERT_TRUE(find.FindFile(plain.c_str()));
    EXPECT_FALSE(find.FindNextFile());
    EXPECT_EQ(find.GetFileName(), HYOU);
    EXPECT_EQ(find.GetFilePath(), CString(plain.c_str()));
    EXPECT_EQ(find.GetLength(), 2u);
}
