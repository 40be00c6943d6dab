/*
 * Checks the helpers that rebuild a path from replaced parts, take out its file name or folder,
 * change its separators and judge whether a text may serve as a file name. They are tested as text
 * operations, mostly through tables of input and expected output. The last test also lets a string
 * resource supply the name, which needs a language library set as the resource source while it
 * runs.
 */
#include "base/PathUtil.h"

#include "classlib/ResourceHandle.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

TEST(RebuildPath, ReplacesTheGivenParts) {
    // A null part keeps what the path had, and an empty one removes it. A missing dot before the
    // extension is added, and so is a missing backslash after the folder, though a closing "/" is
    // accepted as it is. Only the last dot starts an extension: "b.tar.gz" with ".zip" gives
    // "b.tar.zip".
    const struct {
        const char* path;
        const char* drive;
        const char* folder;
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b.txt", nullptr, nullptr, nullptr, nullptr, "C:\\a\\b.txt"},
        {"C:\\a\\b.txt", nullptr, nullptr, nullptr, ".med", "C:\\a\\b.med"},
        {"C:\\a\\b.txt", nullptr, nullptr, nullptr, "med", "C:\\a\\b.med"},
        {"C:\\a\\b.txt", nullptr, nullptr, nullptr, "", "C:\\a\\b"},
        {"C:\\a\\b.txt", nullptr, nullptr, "new", nullptr, "C:\\a\\new.txt"},
        {"C:\\a\\b.txt", "D:", nullptr, nullptr, nullptr, "D:\\a\\b.txt"},
        {"C:\\a\\b.txt", "", nullptr, nullptr, nullptr, "\\a\\b.txt"},
        {"C:\\a\\b.txt", nullptr, "\\x\\y", nullptr, nullptr, "C:\\x\\y\\b.txt"},
        {"C:\\a\\b.txt", nullptr, "\\x/", nullptr, nullptr, "C:\\x/b.txt"},
        {"b.tar.gz", nullptr, nullptr, nullptr, ".zip", "b.tar.zip"},
        {"C:/a/b", nullptr, nullptr, nullptr, ".txt", "C:/a/b.txt"},
        {"C:\\a.dir\\b", nullptr, nullptr, nullptr, ".txt", "C:\\a.dir\\b.txt"},
    };
    for (const auto& c : cases) {
        char out[64] = "garbage";
        EXPECT_EQ(0, RebuildPath(out, sizeof out, c.path, c.drive, c.folder, c.name, c.extension))
            << c.path;
        EXPECT_STREQ(c.expected, out) << c.path;
    }
}

TEST(RebuildPath, FailsWholeWhenAPartOrTheResultDoesNotFit) {
    char out[600];
    // The folder part alone is 302 characters long, while the whole path would fit the output of
    // 600. The refusal therefore comes from the limit on a single part.
    std::string longFolder = "C:\\" + std::string(300, 'f') + "\\name.txt";
    std::strcpy(out, "garbage");
    EXPECT_EQ(ERANGE,
              RebuildPath(out, sizeof out, longFolder.c_str(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("", out);
    // The split part is too long even when the caller replaces it.
    std::strcpy(out, "garbage");
    EXPECT_EQ(ERANGE, RebuildPath(out, sizeof out, longFolder.c_str(), nullptr, "\\short\\",
                                  nullptr, nullptr));
    EXPECT_STREQ("", out);

    // A name of 255 characters passes and one of 256 does not, although both results would fit the
    // output.
    std::string name255 = "C:\\" + std::string(255, 'n') + ".e";
    EXPECT_EQ(0, RebuildPath(out, sizeof out, name255.c_str(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(name255, out);
    std::string name256 = "C:\\" + std::string(256, 'n') + ".e";
    EXPECT_EQ(ERANGE,
              RebuildPath(out, sizeof out, name256.c_str(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("", out);

    // "C:\\a\\b.med" takes 10 characters and the NUL.
    char small[11] = "garbage";
    // The size argument decides, not the real array: told 10, the call has no room for the NUL and
    // leaves an empty string instead of a shortened path.
    EXPECT_EQ(ERANGE, RebuildPath(small, 10, "C:\\a\\b.txt", nullptr, nullptr, nullptr, ".med"));
    EXPECT_STREQ("", small);
    EXPECT_EQ(0, RebuildPath(small, 11, "C:\\a\\b.txt", nullptr, nullptr, nullptr, ".med"));
    EXPECT_STREQ("C:\\a\\b.med", small);

    // A null path or a null output is reported as EINVAL, apart from the ERANGE used for lengths.
    EXPECT_EQ(EINVAL, RebuildPath(out, sizeof out, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(EINVAL, RebuildPath(nullptr, 0, "a", nullptr, nullptr, nullptr, nullptr));
}

TEST(PathParts, FileNameAndFolder) {
    // The cut is at the last backslash, which belongs to neither part. With no separator at all
    // both functions return the whole text, so GetFolderPart("b.txt") is "b.txt" and not empty.
    const struct {
        const char* path;
        const char* name;
        const char* folder;
    } cases[] = {
        {"C:\\a\\b.txt", "b.txt", "C:\\a"},
        {"C:\\a\\", "", "C:\\a"},
        {"b.txt", "b.txt", "b.txt"},
        {"", "", ""},
        {"\\b", "b", ""},
        {"a/b\\c", "c", "a/b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CString(c.name), GetFileNamePart(c.path)) << c.path;
        EXPECT_EQ(CString(c.folder), GetFolderPart(c.path)) << c.path;
    }
    EXPECT_TRUE(GetFileNamePart(nullptr).IsEmpty());
    EXPECT_TRUE(GetFolderPart(nullptr).IsEmpty());
    // The holding folder's own name, a doubled backslash before the file's name aside.
    EXPECT_EQ(CString("US"), ContainingFolderName("C:\\pages\\US\\guide.html"));
    EXPECT_EQ(CString("US"), ContainingFolderName("C:\\pages\\US\\\\guide.html"));
}

TEST(RewriteSeparators, JoinsTheNonEmptyParts) {
    // The path is split at the separator being replaced and the empty parts are dropped, so
    // leading, trailing and doubled ones disappear. The result is the number of separators
    // written: "/x/y/z" has three parts and gives 2. A network path loses its two leading
    // backslashes this way.
    const struct {
        const char* path;
        bool toBackslash;
        const char* expected;
        int separators;
    } cases[] = {
        {"a//b/", true, "a\\b", 1},
        {"\\\\server\\share", false, "server/share", 1},
        {"/x/y/z", true, "x\\y\\z", 2},
        {"a\\b/c", true, "a\\b\\c", 1}, // only "/" splits: "a\b" is one part
        {"a", true, "a", 0},
        {"", true, "", 0},
        {"///", true, "", 0},
    };
    for (const auto& c : cases) {
        CString out("left over");
        EXPECT_EQ(c.separators, RewriteSeparators(c.path, out, c.toBackslash)) << c.path;
        EXPECT_EQ(CString(c.expected), out) << c.path;
    }
    CString out("left over");
    // Null gives -1, which sets it apart from the 0 of a path with nothing to join, and the old
    // output is cleared.
    EXPECT_EQ(-1, RewriteSeparators(nullptr, out, true));
    EXPECT_TRUE(out.IsEmpty());
}

TEST(ValidateFileName, Cases) {
    // The results are 0 for a usable name, 1 for empty or blank, 2 for a forbidden or control
    // character, 3 for a reserved device name and 4 for a dot as the first character after any
    // blanks. Device names are compared up to the first dot and in any case, so "nul.a.b" is
    // refused. COM and LPT need exactly one digit from 1 to 9, or one of the superscript digits in
    // bytes B9, B2 and B3; "COM10" and "COM0" pass.
    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {"", 1},           {"   ", 1},      {"\t \t", 1},       {".hidden", 4},
        {"  .x", 4},       {"a:b", 2},      {"a\\b", 2},        {"a/b", 2},
        {"a*b", 2},        {"a?b", 2},      {"a\"b", 2},        {"a<b", 2},
        {"a>b", 2},        {"a|b", 2},      {"a\x01z", 2},      {"con", 3},
        {"Com1.med", 3},   {"LPT9.txt", 3}, {"nul.a.b", 3},     {"aux", 3},
        {"PRN.", 3},       {"COM10", 0},    {"CONFIG.med", 0},  {"con-1", 0},
        {" Paper ", 0},    {"COM0", 0},     {"LPT", 0},         {"a b;c,d+e=f[g]", 0},
        {"Glossy.med", 0}, {"COM\xb9", 3},  {"lpt\xb3.med", 3}, {"Com\xb2.txt", 3},
        {"COM\xbc", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ValidateFileName(c.name)) << "'" << c.name << "'";
    EXPECT_EQ(1, ValidateFileName(nullptr));
}

TEST(ValidateFileName, StringResourceId) {
    // The folder macro has to be a string literal, since it is joined to the file name at compile
    // time.
    HMODULE library = LoadLibraryExA(VLR_TEST_BIN_DIR "VLRRESEN.DLL", nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(nullptr, library) << "the language library is built beside the program";
    // The resource source is shared by the whole program, so the previous one is kept and put back
    // before the library is freed.
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(library);
    // "Media package" is a good name; an id without a string is an empty one.
    EXPECT_EQ(0, ValidateFileName(MAKEINTRESOURCEA(IDS_FILEKIND_PACKAGE)));
    EXPECT_EQ(1, ValidateFileName(MAKEINTRESOURCEA(7)));
    AfxSetResourceHandle(previous);
    FreeLibrary(library);
}

} // namespace
