/*
 * Checks that replacing a file's content is all or nothing. The target ends up with the complete
 * new bytes or keeps its old ones, and the file count shows that no temporary file remains in
 * either case.
 */
#include "base/FileReplace.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using testing_support::CountFiles;
using testing_support::MakeScratchFolder;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {} // namespace

TEST(FileReplace, NewContentReplacesTheOldOrCreatesTheFile) {
    std::string folder = MakeScratchFolder("replace");
    std::string target = folder + "table.def";
    ASSERT_TRUE(ReplaceFileContent(target.c_str(), "first", 5));
    EXPECT_EQ(ReadFileBytes(target), "first");
    ASSERT_TRUE(ReplaceFileContent(target.c_str(), "second!", 7));
    EXPECT_EQ(ReadFileBytes(target), "second!");
    EXPECT_EQ(CountFiles(folder), 1); // no temporary file left behind
}

TEST(FileReplace, TargetHeldOpenKeepsItsOldContent) {
    std::string folder = MakeScratchFolder("replace");
    std::string target = folder + "table.def";
    WriteFileBytes(target, "old content");
    // Held open without delete sharing, as another program might hold it.
    HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The handle does not share delete access, so the target cannot be swapped for another file
    // while it is held.
    EXPECT_FALSE(ReplaceFileContent(target.c_str(), "new", 3));
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(target), "old content");
    // The temporary file has to be removed on the failure path too.
    EXPECT_EQ(CountFiles(folder), 1);
}

TEST(FileReplace, NoTemporaryFileInAMissingFolder) {
    std::string folder = MakeScratchFolder("replace");
    // An empty name is how the helper reports that it could not create a file.
    EXPECT_TRUE(MakeReplacementFile((folder + "missing\\x.def").c_str()).IsEmpty());
    EXPECT_FALSE(ReplaceFileContent((folder + "missing\\x.def").c_str(), "x", 1));
}
