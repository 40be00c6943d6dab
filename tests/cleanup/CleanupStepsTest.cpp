// The clean-up's steps called directly: the command line and its refusals, the path checks
// every deleted path goes through, the tree walk that never enters a link, and the reading
// of one information value.
#include "cleanup/CleanupArgs.h"
#include "cleanup/CleanupFiles.h"
#include "cleanup/CleanupPaths.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace vlrclean;
using testing_support::MakeScratchFolder;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

using Names = std::vector<std::string>;

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

// Entries are numbered from 0 and the slash goes before all but the first: ListOf(3) is
// "m0/m1/m2", and ListOf(64) ends in "m63". A count of 0 gives an empty string.
std::string ListOf(size_t n) {
    std::string list;
    for (size_t i = 0; i < n; ++i)
        list += (i ? "/m" : "m") + std::to_string(i);
    return list;
}

// True for a folder as well as a file, so the tests can use it for both.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

TEST(CleanupCommandLine, TakesBothFormsWithRunsOfBlanksAndIgnoresTheRest) {
    // The same object is parsed into three times. The second result must hold exactly its own two
    // files, so a successful parse has to replace the lists and not append to them.
    CleanupArgs args;
    ASSERT_TRUE(
        ParseCleanupCommandLine("  VX900   vx900.med\tcommon.dat Pattern2 extra more", args));
    EXPECT_EQ(args.Model, "VX900");
    EXPECT_EQ(args.ModelFiles, Names{"vx900.med"});
    EXPECT_TRUE(args.ModelFolders.empty());
    EXPECT_EQ(args.CommonFile, "common.dat");
    EXPECT_EQ(args.Pattern, "Pattern2");
    EXPECT_EQ(args.ModelCount, 1);

    ASSERT_TRUE(ParseCleanupCommandLine("VX Series m1/m2 a.med/b.med common.dat Pattern1", args));
    // The word "Series" is kept as part of the model, and two lists follow it; the single form
    // above leaves ModelFolders empty and counts one model.
    EXPECT_EQ(args.Model, "VX Series");
    EXPECT_EQ(args.ModelFolders, (Names{"m1", "m2"}));
    EXPECT_EQ(args.ModelFiles, (Names{"a.med", "b.med"}));
    EXPECT_EQ(args.CommonFile, "common.dat");
    EXPECT_EQ(args.Pattern, "Pattern1");
    EXPECT_EQ(args.ModelCount, 2);

    // 64 entries is the most a list holds; 63 characters the longest text.
    ASSERT_TRUE(ParseCleanupCommandLine(
        ("VX Series " + ListOf(64) + " " + ListOf(64) + " " + Repeat('c', 63) + " P").c_str(),
        args));
    EXPECT_EQ(args.ModelCount, 64);
    EXPECT_EQ(args.ModelFolders.back(), "m63");
    EXPECT_EQ(args.CommonFile.size(), 63u);
}

TEST(CleanupCommandLine, RefusesWhatDoesNotFitAndLeavesTheArgumentsAlone) {
    const std::string tooLong = Repeat('x', 64);
    // Some lines are built so that one rule alone can refuse them. "m1//m2" has three places, as
    // many as its three files, so comparing lengths would let it pass if the empty entry counted.
    // "m1/" and "a.med/" would pass as one entry each if empty ones were skipped. The series line
    // without a pattern still has five words, enough for the single form, and must not be taken as
    // that.
    const char* lines[] = {
        "",
        "VX900 vx900.med common.dat",             // no pattern
        "VX Series m1/m2 a.med common.dat P",     // lists of different lengths
        "VX Series m1/m2 a.med/b.med common.dat", // no pattern in the series form
        "VX Series / a.med common.dat P",         // a list without an entry
        "VX Series m1//m2 a.med/b.med/c.med common.dat P",
        "VX Series m1/ a.med/ common.dat P",
        // Names that would reach outside the folder they are deleted from.
        "VX900 ..\\victim.txt common.dat P",
        "VX900 vx900.med ..\\..\\victim.txt P",
        "VX900 C:\\victim.txt common.dat P",
        "VX900 vx900.med C:victim.txt P",
        "VX900 vx900.med .. P",
        "VX900 . common.dat P",
        "VX900 *.med common.dat P",
        "VX900 vx900.med common? P",
        "VX900 vx900.med. common.dat P",
        "VX Series ../m2 a.med/b.med common.dat P",
        "VX Series m1/.. a.med/b.med common.dat P",
        "VX Series m1\\sub a.med common.dat P",
        "..\\VX900 vx900.med common.dat P", // the model names a registry key
        "VX\\900 vx900.med common.dat P",
    };
    for (const char* line : lines) {
        CleanupArgs args;
        // The marker shows that a refused line writes nothing, even when the fault comes in its
        // last word.
        args.Model = "untouched";
        EXPECT_FALSE(ParseCleanupCommandLine(line, args)) << line;
        EXPECT_EQ(args.Model, "untouched") << line;
    }
    // Here only a size is wrong: texts of 64 characters, one over the limit, and two lists of 65
    // entries, equal in length so that the count itself must be refused.
    const std::string longLines[] = {
        "VX900 " + tooLong + " common.dat P",
        "VX900 vx900.med " + tooLong + " P",
        tooLong + " vx900.med common.dat P",
        "VX900 vx900.med common.dat " + tooLong,
        "VX Series " + ListOf(65) + " " + ListOf(65) + " common.dat P",
        "VX Series m1/" + tooLong + " a.med/b.med common.dat P",
    };
    for (const std::string& line : longLines) {
        CleanupArgs args;
        EXPECT_FALSE(ParseCleanupCommandLine(line.c_str(), args)) << line;
    }
}

TEST(CleanupPaths, InstallFoldersMustBeAbsoluteAndClimbNowhere) {
    // Backslashes at the end are stripped, even doubled, while a doubled one inside the path is
    // refused. The case of the drive letter is kept, and a bare drive root is no install folder.
    struct Case {
        const char* value;
        const char* folder; // null: refused
    } cases[] = {
        {"C:\\Program Files\\Orvik\\VX900", "C:\\Program Files\\Orvik\\VX900"},
        {"c:\\Orvik\\VX900\\\\", "c:\\Orvik\\VX900"},
        {"D:\\A", "D:\\A"},
        {"C:\\", nullptr},
        {"C:", nullptr},
        {"", nullptr},
        {"Orvik\\VX900", nullptr},
        {"\\Orvik\\VX900", nullptr},
        {"C:Orvik\\VX900", nullptr},
        {"\\\\server\\share\\VX900", nullptr},
        {"\\\\?\\C:\\Orvik\\VX900", nullptr},
        {"C:\\Orvik\\..\\Windows", nullptr},
        {"C:\\Orvik\\.\\VX900", nullptr},
        {"C:\\Orvik\\\\VX900", nullptr},
        {"C:\\Orvik/VX900", nullptr},
        {"C:\\Orvik\\VX900\\..", nullptr},
        {"C:\\Orvik\\...", nullptr},
        {"C:\\Orvik\\VX*", nullptr},
        {"C:\\Orvik\\VX900:stream", nullptr},
    };
    for (const Case& c : cases) {
        // Set again for each case, so that a refusal is also seen to leave the output as it was.
        std::string folder = "untouched";
        EXPECT_EQ(NormaliseInstallFolder(c.value, folder), c.folder != nullptr) << c.value;
        EXPECT_EQ(folder, c.folder ? c.folder : "untouched") << c.value;
    }
    std::string folder;
    // "C:\" and 257 letters make 260 characters, which is MAX_PATH and leaves no room for the
    // terminating null.
    EXPECT_FALSE(NormaliseInstallFolder("C:\\" + Repeat('a', MAX_PATH - 3), folder));
    EXPECT_EQ(ParentFolder("C:\\Orvik\\VX900"), "C:\\Orvik");
    // The result has no trailing backslash even at the root. "C:" alone means the current folder
    // of that drive, so a caller must add a backslash before using it as a folder.
    EXPECT_EQ(ParentFolder("C:\\VX900"), "C:");
}

namespace {

// Lists the real folders, but shows every entry named "link" as a link to a folder, which
// Wine's file system cannot make.
class LinkShowingLister : public FolderLister {
public:
    HANDLE FindFirst(const char* pattern, WIN32_FIND_DATAA* data) override {
        // Recorded before the search runs, so an attempt to list a folder counts even if it fails.
        patterns.push_back(pattern);
        HANDLE h = FolderLister::FindFirst(pattern, data);
        // After a failed search the data is not filled in, so there is nothing to mark.
        if (h != INVALID_HANDLE_VALUE)
            Mark(data);
        return h;
    }
    BOOL FindNext(HANDLE search, WIN32_FIND_DATAA* data) override {
        BOOL found = FolderLister::FindNext(search, data);
        if (found)
            Mark(data);
        return found;
    }
    // The backslash is part of the comparison. For "t\sub" the pattern "t\sub\*" counts, but
    // "t\subway\*" does not, and neither does "t\sub", which only looks up the folder itself.
    bool Entered(const std::string& folder) const {
        return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
            return p.compare(0, folder.size() + 1, folder + "\\") == 0;
        });
    }
    std::vector<std::string> patterns;

private:
    // Only the reported attributes change; on disk "link" stays an ordinary folder. Removing it as
    // one entry therefore works only while it is empty.
    static void Mark(WIN32_FIND_DATAA* data) {
        if (std::strcmp(data->cFileName, "link") == 0)
            data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
    }
};

// A tree: a.txt, sub\b.txt, sub\deeper\c.txt.
std::string MakeTree(const char* hint) {
    const std::string top = MakeScratchFolder(hint) + "tree";
    // CreateDirectoryA makes just the last folder of a path, so the parents come first.
    CreateDirectoryA(top.c_str(), nullptr);
    CreateDirectoryA((top + "\\sub").c_str(), nullptr);
    CreateDirectoryA((top + "\\sub\\deeper").c_str(), nullptr);
    WriteFileBytes(top + "\\a.txt", "a");
    WriteFileBytes(top + "\\sub\\b.txt", "b");
    WriteFileBytes(top + "\\sub\\deeper\\c.txt", "c");
    return top;
}

} // namespace

TEST(CleanupFolderTree, DeletesEverythingAndSaysSo) {
    const std::string top = MakeTree("tree-all");
    // A hidden folder must still be listed, walked and removed.
    SetFileAttributesA((top + "\\sub").c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(DeleteDirectoryTree(top));
    EXPECT_FALSE(Exists(top));
    // Unlike DeleteFileIfPresent, which takes an absent file as success.
    EXPECT_FALSE(DeleteDirectoryTree(top)) << "an absent folder was not deleted";
}

TEST(CleanupFolderTree, AReadOnlyFileStaysWithItsFoldersAndTheRestGoes) {
    const std::string top = MakeTree("tree-ro");
    // The tree walk does not clear the attribute, so c.txt keeps "deeper", "sub" and the top in
    // place. The result is false, yet a.txt and b.txt still go: one failure does not stop the
    // walk.
    SetFileAttributesA((top + "\\sub\\deeper\\c.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(DeleteDirectoryTree(top));
    EXPECT_TRUE(Exists(top + "\\sub\\deeper\\c.txt"));
    EXPECT_FALSE(Exists(top + "\\a.txt"));
    EXPECT_FALSE(Exists(top + "\\sub\\b.txt"));
    SetFileAttributesA((top + "\\sub\\deeper\\c.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(CleanupFolderTree, LinksAreRemovedNeverEntered) {
    // An empty link goes as one entry; the ordinary folders around it are walked.
    std::string top = MakeTree("link-empty");
    CreateDirectoryA((top + "\\sub\\link").c_str(), nullptr);
    LinkShowingLister lister;
    EXPECT_TRUE(DeleteDirectoryTree(top, lister));
    EXPECT_FALSE(Exists(top));
    // Shows that the lister was really used and that its patterns match; without this the next
    // check could pass on an empty record.
    EXPECT_TRUE(lister.Entered(top + "\\sub"));
    EXPECT_FALSE(lister.Entered(top + "\\sub\\link"));

    // What a link leads to is not ours: it stays, and so does the tree around it.
    top = MakeTree("link-full");
    CreateDirectoryA((top + "\\sub\\link").c_str(), nullptr);
    WriteFileBytes(top + "\\sub\\link\\precious.med", "keep me");
    LinkShowingLister lister2;
    // The link holds a file, so removing it as one entry fails and the result is false. Entering
    // it would have deleted precious.med.
    EXPECT_FALSE(DeleteDirectoryTree(top, lister2));
    EXPECT_EQ(ReadFileBytes(top + "\\sub\\link\\precious.med"), "keep me");
    EXPECT_FALSE(lister2.Entered(top + "\\sub\\link"));
    EXPECT_FALSE(Exists(top + "\\a.txt"));

    // The folder asked for may itself be the link.
    const std::string link = MakeScratchFolder("link-top") + "link";
    CreateDirectoryA(link.c_str(), nullptr);
    WriteFileBytes(link + "\\precious.med", "keep me");
    LinkShowingLister lister3;
    // The disk shows a plain folder, so only looking up the folder itself through the lister,
    // before listing its contents, can reveal the link.
    EXPECT_FALSE(DeleteDirectoryTree(link, lister3));
    EXPECT_EQ(ReadFileBytes(link + "\\precious.med"), "keep me");
    EXPECT_FALSE(lister3.Entered(link));
}

TEST(CleanupFiles, DeleteFileIfPresentClearsReadOnlyAndTakesAbsenceAsDone) {
    const std::string folder = MakeScratchFolder("delete-file");
    // The scratch folder's path ends in a backslash, which is dropped here because the function
    // takes the folder and the name separately.
    const std::string dir = folder.substr(0, folder.size() - 1);
    WriteFileBytes(folder + "ro.med", "x");
    SetFileAttributesA((folder + "ro.med").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(DeleteFileIfPresent(dir, "ro.med"));
    EXPECT_FALSE(Exists(folder + "ro.med"));
    EXPECT_TRUE(DeleteFileIfPresent(dir, "absent.med"));
    // A folder of that name cannot be deleted as a file: that is a failure.
    CreateDirectoryA((folder + "folder.med").c_str(), nullptr);
    EXPECT_FALSE(DeleteFileIfPresent(dir, "folder.med"));
    EXPECT_TRUE(Exists(folder + "folder.med"));
}

TEST(CleanupFiles, ReadInfoValueTakesTheFirstLineHoldingTheName) {
    const std::string file = MakeScratchFolder("info") + "vlr_info";
    // The length caps the value: with 4, "{0123456789}" is cut to "{012". Blanks and tabs after
    // the first comma are skipped, later commas belong to the value, and the line end is dropped.
    // The first line holding the name decides, even if it has no comma and a later one would fit.
    // An empty value counts as found.
    struct Case {
        const char* text;
        const char* name;
        size_t length;
        const char* value; // null: not found
    } cases[] = {
        {"Title,X\r\nDialogGUID, \t{0123}\r\n", "DialogGUID", 38, "{0123}"},
        {"DialogGUID,{0123}", "DialogGUID", 38, "{0123}"},
        {"DialogGUID,{0123456789}\n", "DialogGUID", 4, "{012"},
        {"Bridge,1,2\r\nBridge,0\r\n", "Bridge", 64, "1,2"},
        {"OldBridge,0\r\nBridge,1\r\n", "Bridge", 64, "0"},  // the name anywhere in the line
        {"Bridge 1\r\nBridge,1\r\n", "Bridge", 64, nullptr}, // its first line has no ','
        {"Title,X\r\n", "DialogGUID", 38, nullptr},
        {"", "Bridge", 64, nullptr},
        {"Bridge,\r\n", "Bridge", 64, ""},
    };
    for (const Case& c : cases) {
        WriteFileBytes(file, c.text);
        std::string value = "untouched";
        EXPECT_EQ(ReadInfoValue(file, c.name, c.length, value), c.value != nullptr) << c.text;
        EXPECT_EQ(value, c.value ? c.value : "untouched") << c.text;
    }
    // A line is read in pieces of 255 characters: a name further on starts a piece of its own.
    WriteFileBytes(file, Repeat('x', 255) + "Bridge,1\r\n");
    std::string value;
    EXPECT_TRUE(ReadInfoValue(file, "Bridge", 64, value));
    EXPECT_EQ(value, "1");
    // A file that cannot be opened gives the same answer as a name that is not there.
    EXPECT_FALSE(ReadInfoValue(file + "-absent", "Bridge", 64, value));
}
