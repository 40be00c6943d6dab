/*
 * Exercises the file and folder helpers against real files, checking their answers by other means
 * such as direct Windows calls and raw byte reads. The tests make a scratch folder under their own
 * hint where they need files, whose path comes back with a trailing backslash, so names are simply
 * appended to it. Handle tests share a fixture that owns one handle variable and closes it after
 * each test. Tree tests build the same small tree each time, and the link tests pass in a search
 * object that alters what the deleters see. Most failure cases also check what the call left
 * behind, on disk or in the caller's variables.
 */
#include "base/FileUtil.h"

#include "tests/support/TempFolder.h"
#include "base/ResultCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using testing_support::MakeScratchFolder;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Asks for the attributes instead of calling FileExists, so the function under test is never its
// own witness. Folders count as existing too, and unlike FileExists this takes no wildcards.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file of the given size that takes no room on disk: only its end is set.
void MakeSparseFile(const std::string& path, LONGLONG size) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed ASSERT only leaves this helper, not the test that called it, which then goes on and
    // fails at its own size checks.
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    LARGE_INTEGER at;
    at.QuadPart = size;
    // Moving the pointer past the end does not change the file; SetEndOfFile then makes the
    // pointer's position the new length, so the order of the two calls matters.
    EXPECT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(h));
    CloseHandle(h);
}

TEST(FileExists, FilesFoldersAndWildcards) {
    std::string folder = MakeScratchFolder("exists");
    WriteFileBytes(folder + "a.med", "x");
    EXPECT_TRUE(FileExists((folder + "a.med").c_str()));
    // Cutting the last character removes the trailing backslash, so this asks about the folder
    // itself.
    EXPECT_TRUE(FileExists(folder.substr(0, folder.size() - 1).c_str()));
    EXPECT_TRUE(FileExists((folder + "*.med").c_str()));
    // A pattern counts as existing only when something matches it: "*.med" finds a.med, while
    // nothing here ends in ".mit".
    EXPECT_FALSE(FileExists((folder + "*.mit").c_str()));
    EXPECT_FALSE(FileExists((folder + "b.med").c_str()));
    EXPECT_FALSE(FileExists(nullptr));
}

TEST(FileSizes, SmallMissingAndBeyondTheirTypes) {
    std::string folder = MakeScratchFolder("sizes");
    WriteFileBytes(folder + "small", std::string(123, 's'));
    DWORD size = 0;
    EXPECT_EQ(123, GetFileSize32((folder + "small").c_str()));
    EXPECT_EQ(0, QueryFileSize((folder + "small").c_str(), &size));
    EXPECT_EQ(123u, size);

    // GetFileSize32 answers 0 for a missing file, so its result alone can't tell a missing file
    // from an empty one; QueryFileSize reports -1 and leaves the caller's 77 in place.
    EXPECT_EQ(0, GetFileSize32((folder + "missing").c_str()));
    size = 77;
    EXPECT_EQ(-1, QueryFileSize((folder + "missing").c_str(), &size));
    EXPECT_EQ(77u, size);

    // 3 GiB: a DWORD holds it, an int does not.
    MakeSparseFile(folder + "three", 3LL << 30);
    // 3 GiB is 3221225472, above the largest int, 2147483647, so the int version gives -1 where
    // the DWORD version still succeeds.
    EXPECT_EQ(-1, GetFileSize32((folder + "three").c_str()));
    EXPECT_EQ(0, QueryFileSize((folder + "three").c_str(), &size));
    EXPECT_EQ(3u << 30, size);

    // 5 GiB + 7: only the low 32 bits are stored.
    MakeSparseFile(folder + "five", (5LL << 30) + 7);
    EXPECT_EQ(-1, GetFileSize32((folder + "five").c_str()));
    // This failure does write the output, unlike the one for a missing file: 5 GiB + 7 less 4 GiB
    // leaves 1 GiB + 7, or 1073741831. Callers must look at the return value before they use the
    // size.
    EXPECT_EQ(-1, QueryFileSize((folder + "five").c_str(), &size));
    EXPECT_EQ((1u << 30) + 7, size);
}

// Holds one handle variable that starts closed, a path that does not exist yet, and 200 bytes of
// content in which byte i has the value i. A read at the wrong offset therefore gives visibly
// different bytes.
class FileHandleTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeScratchFolder("handle");
        path_ = folder_ + "data.bin";
        for (int i = 0; i < 200; ++i)
            content_.push_back(static_cast<char>(i));
    }
    // Runs after a failed ASSERT as well, so the file doesn't stay locked. Closing a variable that
    // is already closed is allowed, so tests may close it themselves.
    void TearDown() override { FileClose(file_); }

    // The position, asked of Windows directly.
    LONGLONG Position() {
        // A move by zero from the current place changes nothing but reports where the pointer is,
        // which checks FileSeek without relying on its own output.
        LARGE_INTEGER zero{}, now{};
        EXPECT_TRUE(SetFilePointerEx(file_, zero, &now, FILE_CURRENT));
        return now.QuadPart;
    }

    std::string folder_, path_, content_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

TEST_F(FileHandleTest, CreateWriteSeekRead) {
    WriteFileBytes(path_, "old content that must go");
    // The file that exists already is no obstacle to FileCreate. The handle must allow reading as
    // well as writing, because the same variable is read from further down.
    ASSERT_EQ(kFileOk, FileCreate(file_, path_.c_str()));
    ASSERT_EQ(kFileOk, FileWrite(file_, content_.data(), 200));
    // Masked because the file may carry other attributes beside the archive bit.
    EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE, GetFileAttributesA(path_.c_str()) & FILE_ATTRIBUTE_ARCHIVE);

    DWORD at = 0;
    // Origin 0 counts from the start, 1 from the current position and 2 from the end; the last
    // argument receives the resulting absolute position.
    ASSERT_EQ(kFileOk, FileSeek(file_, 150, 0, &at));
    EXPECT_EQ(150u, at);
    char buffer[100] = {};
    // A short read has its own result code but still delivers the bytes there are: 150 to 199 land
    // in the buffer and the position stops at the end, 200.
    EXPECT_EQ(kFileShortRead, FileRead(file_, buffer, 100)) << "100 asked, 50 left";
    EXPECT_EQ(0, std::memcmp(buffer, content_.data() + 150, 50));
    EXPECT_EQ(200, Position());

    // From 200 back 20 gives 180, and reading 20 returns to 200. Then 10 before the end gives 190,
    // and 5 onward from there gives 195.
    ASSERT_EQ(kFileOk, FileSeek(file_, -20, 1, &at));
    EXPECT_EQ(180u, at);
    ASSERT_EQ(kFileOk, FileRead(file_, buffer, 20));
    EXPECT_EQ(0, std::memcmp(buffer, content_.data() + 180, 20));
    ASSERT_EQ(kFileOk, FileSeek(file_, -10, 2, &at));
    EXPECT_EQ(190u, at);
    // The position output is optional, so the result is checked through Position instead.
    EXPECT_EQ(kFileOk, FileSeek(file_, 5, 1, nullptr));
    EXPECT_EQ(195, Position());

    // Closing also resets the variable to INVALID_HANDLE_VALUE, which is why the second close in
    // TearDown has nothing left to do.
    EXPECT_EQ(kFileOk, FileClose(file_));
    EXPECT_EQ(INVALID_HANDLE_VALUE, file_);
    EXPECT_EQ(content_, ReadFileBytes(path_));
}

TEST_F(FileHandleTest, SeekRefusals) {
    WriteFileBytes(path_, content_);
    ASSERT_EQ(kFileOk, FileOpen(file_, path_.c_str()));
    // A position other than 0 makes an unwanted move visible in each of the refusals below.
    ASSERT_EQ(kFileOk, FileSeek(file_, 60, 0, nullptr));

    DWORD at = 12345;
    // Origins on both sides of the range 0 to 2 are refused, with neither the output nor the file
    // position touched.
    EXPECT_EQ(kFileBadOrigin, FileSeek(file_, 10, 3, &at));
    EXPECT_EQ(kFileBadOrigin, FileSeek(file_, 10, -1, &at));
    EXPECT_EQ(12345u, at);
    EXPECT_EQ(60, Position());

    // Each request aims one byte before the start of the file: 0 - 1, 60 - 61 and 200 - 201 all
    // give -1. A refused seek keeps the old position and does not write the output.
    EXPECT_EQ(kFileSeekRefused, FileSeek(file_, -1, 0, &at));
    EXPECT_EQ(kFileSeekRefused, FileSeek(file_, -61, 1, &at));
    EXPECT_EQ(kFileSeekRefused, FileSeek(file_, -201, 2, &at));
    EXPECT_EQ(12345u, at);
    EXPECT_EQ(60, Position());
}

TEST_F(FileHandleTest, ClosedVariableAndFailedOpens) {
    char buffer[4];
    // The fixture has opened nothing yet, so the variable still holds INVALID_HANDLE_VALUE.
    // Reading, writing and seeking report that, while closing counts as success.
    EXPECT_EQ(kFileNotOpen, FileRead(file_, buffer, 4));
    EXPECT_EQ(kFileNotOpen, FileWrite(file_, buffer, 4));
    EXPECT_EQ(kFileNotOpen, FileSeek(file_, 0, 0, nullptr));
    EXPECT_EQ(kFileOk, FileClose(file_));

    EXPECT_EQ(kFileCannotOpen, FileOpen(file_, (folder_ + "missing").c_str()));
    EXPECT_EQ(INVALID_HANDLE_VALUE, file_);
    // The folders "no" and "such" do not exist, and FileCreate does not make them.
    EXPECT_EQ(kFileCannotCreate, FileCreate(file_, (folder_ + "no\\such\\file").c_str()));
    EXPECT_EQ(INVALID_HANDLE_VALUE, file_);
}

TEST_F(FileHandleTest, OpenClosesWhatTheVariableHeld) {
    std::string other = folder_ + "other.bin";
    WriteFileBytes(path_, content_);
    WriteFileBytes(other, "other");
    ASSERT_EQ(kFileOk, FileOpen(file_, path_.c_str()));
    // Opened without sharing: nobody else can open it while the variable holds it.
    HANDLE probe = INVALID_HANDLE_VALUE;
    EXPECT_EQ(kFileCannotOpen, FileOpen(probe, path_.c_str()));

    // Reusing the variable must release the first file, or its handle would be lost and the file
    // would stay locked. The probe that was refused above now succeeds on the same path.
    ASSERT_EQ(kFileOk, FileOpen(file_, other.c_str()));
    EXPECT_EQ(kFileOk, FileOpen(probe, path_.c_str())) << "the first handle was closed";
    // TearDown closes only file_, so the probe has to be closed here.
    FileClose(probe);
}

TEST_F(FileHandleTest, ReadOnlyFileOpens) {
    // Wine here runs as a user whom the host lets write anyway, so only the open and the read
    // can be seen, not the refused write that makes FileOpen fall back to reading only.
    WriteFileBytes(path_, content_);
    ASSERT_TRUE(SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(kFileOk, FileOpen(file_, path_.c_str()));
    char buffer[10];
    EXPECT_EQ(kFileOk, FileRead(file_, buffer, 10));
    EXPECT_EQ(0, std::memcmp(buffer, content_.data(), 10));
    FileClose(file_);
    // Windows refuses to delete a read-only file, so the attribute is taken off again for whoever
    // clears the scratch folder.
    SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(EnsureDirectory, CreatesOnlyTheLastLevel) {
    std::string folder = MakeScratchFolder("ensure");
    std::string made = folder + "new";
    EXPECT_EQ(0, EnsureDirectory(made.c_str()));
    EXPECT_TRUE(GetFileAttributesA(made.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(0, EnsureDirectory(made.c_str())) << "already there";

    // The parent "a" is missing, so creating "a\b" fails, and "a" must not be left behind as a
    // half-made path.
    EXPECT_EQ(kResultFolderNotCreated, EnsureDirectory((folder + "a\\b").c_str()));
    EXPECT_FALSE(Exists(folder + "a"));

    WriteFileBytes(folder + "file", "x");
    EXPECT_EQ(kResultFolderNotCreated, EnsureDirectory((folder + "file").c_str()))
        << "a file of that name is not a folder";
    EXPECT_EQ(kResultFolderNotCreated, EnsureDirectory(nullptr));
}

// A tree: top\a.txt, top\sub\b.txt, top\sub\deeper\c.txt, top\empty\.
std::string MakeTree(const char* hint) {
    // Each folder is made before anything inside it, since CreateDirectoryA makes one level only.
    // The returned path ends in a backslash, as the scratch folder's does.
    std::string top = MakeScratchFolder(hint);
    WriteFileBytes(top + "a.txt", "a");
    CreateDirectoryA((top + "sub").c_str(), nullptr);
    WriteFileBytes(top + "sub\\b.txt", "b");
    CreateDirectoryA((top + "sub\\deeper").c_str(), nullptr);
    WriteFileBytes(top + "sub\\deeper\\c.txt", "c");
    CreateDirectoryA((top + "empty").c_str(), nullptr);
    return top;
}

TEST(FolderTree, RemovesEverything) {
    std::string top = MakeTree("remove");
    // The path is passed without its trailing backslash here; the read-only test below passes it
    // with one.
    EXPECT_TRUE(RemoveFolderTree(top.substr(0, top.size() - 1).c_str()));
    EXPECT_FALSE(Exists(top));

    top = MakeTree("delete");
    // The top already ends in a backslash, so the path ends in three. DeleteFolderTree answers
    // nonzero for success and 0 for failure, the reverse of EnsureDirectory and CopyFileShell.
    EXPECT_NE(0, DeleteFolderTree((top + "\\\\").c_str())) << "trailing backslashes are cut";
    EXPECT_FALSE(Exists(top));

    EXPECT_FALSE(RemoveFolderTree((top + "gone").c_str()));
    EXPECT_EQ(0, DeleteFolderTree((top + "gone").c_str()));
    EXPECT_FALSE(RemoveFolderTree(nullptr));
    EXPECT_EQ(0, DeleteFolderTree(nullptr));
}

TEST(FolderTree, ReadOnlyFile) {
    std::string top = MakeTree("readonly-remove");
    std::string locked = top + "sub\\deeper\\c.txt";
    ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    // One file that can't be deleted makes the whole call fail, and the folders above that file
    // stay. What became of the other files is left open here.
    EXPECT_FALSE(RemoveFolderTree(top.c_str()));
    EXPECT_TRUE(Exists(top));
    EXPECT_TRUE(Exists(locked));
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);

    top = MakeTree("readonly-delete");
    locked = top + "sub\\deeper\\c.txt";
    ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    // DeleteFolderTree also reports failure but goes on past the locked file: the siblings a.txt
    // and b.txt and the folder "empty" are gone all the same.
    EXPECT_EQ(0, DeleteFolderTree(top.c_str()));
    EXPECT_TRUE(Exists(locked));
    EXPECT_FALSE(Exists(top + "a.txt"));
    EXPECT_FALSE(Exists(top + "sub\\b.txt"));
    EXPECT_FALSE(Exists(top + "empty"));
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Wine makes no junctions or folder links, so the search shows the folder named "link" as
// one: the attributes a junction carries. Every pattern searched is recorded.
class LinkShowingSearch : public FolderSearch {
public:
    HANDLE FindFirst(const char* pattern, WIN32_FIND_DATAA* data) override {
        // Recorded before the search runs, so even an attempt that finds nothing counts as having
        // entered the folder.
        patterns.push_back(pattern);
        HANDLE h = FolderSearch::FindFirst(pattern, data);
        // The find data is filled in only when the search succeeds, so a failed one must not be
        // marked.
        if (h != INVALID_HANDLE_VALUE)
            Mark(data);
        return h;
    }
    BOOL FindNext(HANDLE search, WIN32_FIND_DATAA* data) override {
        BOOL found = FolderSearch::FindNext(search, data);
        if (found)
            Mark(data);
        return found;
    }
    // Tells whether a recorded pattern begins with the given path. A search of "sub" itself has a
    // pattern that goes on with a wildcard, not with "link", so it does not count as entering
    // "sub\link".
    bool Entered(const std::string& folder) const {
        return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
            return p.compare(0, folder.size(), folder) == 0;
        });
    }
    std::vector<std::string> patterns;

private:
    // Adds the bits to the real attributes in the find data only. On disk the folder stays an
    // ordinary one, so Windows still refuses to remove it while it holds a file.
    static void Mark(WIN32_FIND_DATAA* data) {
        if (std::strcmp(data->cFileName, "link") == 0)
            data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
    }
};

TEST(FolderTree, LinksAreRemovedNotEntered) {
    // Pass 0 tests RemoveFolderTree and pass 1 DeleteFolderTree, each with a new tree and a new
    // search so that no recorded pattern carries over.
    for (int deleter = 0; deleter < 2; ++deleter) {
        // An empty link goes with the tree, and its inside is never searched.
        std::string top = MakeTree("link-empty");
        CreateDirectoryA((top + "sub\\link").c_str(), nullptr);
        LinkShowingSearch search;
        if (deleter == 0)
            EXPECT_TRUE(RemoveFolderTree(top.c_str(), search));
        else
            EXPECT_NE(0, DeleteFolderTree(top.c_str(), search));
        EXPECT_FALSE(Exists(top));
        EXPECT_TRUE(search.Entered(top + "sub")) << "ordinary folders are entered";
        EXPECT_FALSE(search.Entered(top + "sub\\link")) << deleter;

        // What a link leads to is not ours to delete: it stays whatever else happens.
        top = MakeTree("link-full");
        CreateDirectoryA((top + "sub\\link").c_str(), nullptr);
        WriteFileBytes(top + "sub\\link\\precious.med", "keep me");
        LinkShowingSearch search2;
        if (deleter == 0)
            RemoveFolderTree(top.c_str(), search2);
        else
            DeleteFolderTree(top.c_str(), search2);
        EXPECT_EQ("keep me", ReadFileBytes(top + "sub\\link\\precious.med")) << deleter;
        EXPECT_FALSE(search2.Entered(top + "sub\\link")) << deleter;
    }
}

TEST(ListFolder, AppendsEveryEntry) {
    std::string top = MakeTree("list");
    CStringArray list;
    list.Add("already here");
    ASSERT_TRUE(ListFolder(top.substr(0, top.size() - 1).c_str(), list));
    // One old entry plus a.txt, empty and sub. The list is added to, not replaced, and neither the
    // contents of the subfolders nor "." and ".." appear.
    ASSERT_EQ(4, list.GetSize());
    EXPECT_EQ(CString("already here"), list[0]);
    std::vector<std::string> found;
    for (INT_PTR i = 1; i < list.GetSize(); ++i)
        found.push_back(list[i].GetString());
    // The order in which a folder search returns its entries depends on the file system, so the
    // names are sorted before they are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ((std::vector<std::string>{top + "a.txt", top + "empty", top + "sub"}), found);

    // A failed listing must add nothing, so the count stays at 4.
    EXPECT_FALSE(ListFolder((top + "missing").c_str(), list));
    EXPECT_FALSE(ListFolder(nullptr, list));
    EXPECT_EQ(4, list.GetSize());
}

TEST(CopyFileShell, CopiesSilently) {
    std::string folder = MakeScratchFolder("copy");
    WriteFileBytes(folder + "from.med", "media bytes");
    EXPECT_EQ(0, CopyFileShell((folder + "from.med").c_str(), (folder + "to.med").c_str()));
    EXPECT_EQ("media bytes", ReadFileBytes(folder + "to.med"));
    // Any nonzero value means failure, and a missing source must not leave an empty target behind.
    EXPECT_NE(0, CopyFileShell((folder + "missing.med").c_str(), (folder + "x.med").c_str()));
    EXPECT_FALSE(Exists(folder + "x.med"));
}

TEST(GetFileVersion, FromTheVersionResource) {
    char system[MAX_PATH];
    ASSERT_NE(0u, GetSystemDirectoryA(system, MAX_PATH));
    std::string dll = std::string(system) + "\\kernel32.dll";

    // The fixed file version read by hand: VS_VERSIONINFO's three words and its key
    // "VS_VERSION_INFO" (32 bytes with the NUL) end at 38, padded to 40, where the fixed
    // record begins with its signature, its structure version and the two version words.
    HMODULE module = LoadLibraryExA(dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));
    ASSERT_NE(nullptr, found);
    const BYTE* block = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(nullptr, block);
    DWORD fixed[4];
    // The block lies inside the mapped module, so the four words are copied out before FreeLibrary
    // takes the mapping away.
    std::memcpy(fixed, block + 40, sizeof fixed);
    FreeLibrary(module);
    // Finding the signature here proves that offset 40 was right; without it the version words
    // below would mean nothing.
    ASSERT_EQ(0xFEEF04BDu, fixed[0]);

    // The filler shows up any part that GetFileVersion fails to write.
    WORD parts[4] = {0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE};
    ASSERT_TRUE(GetFileVersion(dll.c_str(), &parts[0], &parts[1], &parts[2], &parts[3]));
    // Each version word packs two parts, the higher one first: 0x000A0003 would read as 10 and 3.
    EXPECT_EQ(fixed[2] >> 16, parts[0]);
    EXPECT_EQ(fixed[2] & 0xFFFF, parts[1]);
    EXPECT_EQ(fixed[3] >> 16, parts[2]);
    EXPECT_EQ(fixed[3] & 0xFFFF, parts[3]);

    // The test program carries no version resource.
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    EXPECT_FALSE(GetFileVersion(self, &parts[0], &parts[1], &parts[2], &parts[3]));
    std::string folder = MakeScratchFolder("version");
    WriteFileBytes(folder + "plain.txt", "no resources here");
    EXPECT_FALSE(
        GetFileVersion((folder + "plain.txt").c_str(), &parts[0], &parts[1], &parts[2], &parts[3]));
}

} // namespace
