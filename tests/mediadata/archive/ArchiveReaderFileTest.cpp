// The file side of the container reader: files, their entries' contents, ANSI names and
// joining under a folder.
#include "mediadata/archive/ArchiveReaderFile.h"

#include "tests/mediadata/archive/ArchiveSamples.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using testing_support::ArchiveBuilder;
using testing_support::MakeScratchFolder;
using testing_support::Utf16;
using testing_support::WriteFileBytes;

TEST(ArchiveFileReader, OpensAFileAndReadsEntryContents) {
    const std::string folder = MakeScratchFolder("arcread");
    const std::string path = folder + "three.am1";
    WriteFileBytes(path, ArchiveThreeFiles().Build());

    ArchiveFileReader reader;
    ASSERT_EQ(reader.Open(path.c_str()), kArchiveReadOk);
    ASSERT_EQ(reader.Index().entries.size(), 3u);
    const ArchiveEntryInfo& last = reader.Index().entries[2];
    char buffer[32] = {};
    ASSERT_TRUE(reader.ReadContent(last, 0, buffer, last.header.size));
    EXPECT_EQ(std::string(buffer, last.header.size), "second profile");
    ASSERT_TRUE(reader.ReadContent(last, 7, buffer, 7));
    EXPECT_EQ(std::string(buffer, 7), "profile");
    // Never past the entry's own contents, even where the file would have bytes.
    EXPECT_FALSE(reader.ReadContent(reader.Index().entries[0], 4, buffer, 5));
    EXPECT_FALSE(reader.ReadContent(last, 15, buffer, 0));
    EXPECT_TRUE(reader.ReadContent(reader.Index().entries[1], 0, buffer, 0));
}

TEST(ArchiveFileReader, RefusalsCloseTheFile) {
    const std::string folder = MakeScratchFolder("arcread");
    ArchiveFileReader reader;
    EXPECT_EQ(reader.Open((folder + "missing.am1").c_str()), kArchiveCannotOpen);
    EXPECT_EQ(reader.Open(nullptr), kArchiveCannotOpen);

    const std::string shortFile = folder + "short.am1";
    WriteFileBytes(shortFile, std::string(100, 'x'));
    EXPECT_EQ(reader.Open(shortFile.c_str()), kArchiveShortHeader);

    const std::string cut = folder + "cut.am1";
    WriteFileBytes(cut, ArchiveThreeFiles().Build().substr(0, 700));
    EXPECT_EQ(reader.Open(cut.c_str()), kArchiveShortIndex);
    EXPECT_FALSE(reader.IsOpen());

    const std::string unsafe = folder + "unsafe.am1";
    WriteFileBytes(unsafe, ArchiveBuilder().Add("a/../../x", "evil").Build());
    EXPECT_EQ(reader.Open(unsafe.c_str()), kArchiveUnsafePath);
    EXPECT_FALSE(reader.IsOpen());
    // The file can be replaced now: nothing holds it.
    EXPECT_TRUE(DeleteFileA(unsafe.c_str()));
}

TEST(ArchiveFileReader, PathsThatNameOneFileOnWindowsRefuseTheContainer) {
    const std::string folder = MakeScratchFolder("arccollide");
    struct Case {
        std::u16string first, second;
    };
    // Equal without case (as the file system compares, beyond ASCII too), with either
    // separator, or once the trailing blanks are cut.
    const Case colliding[] = {
        {u"a.med", u"A.med"},
        {u"sub/a.med", u"SUB\\a.MED"},
        {u"a.med", u"a.med  "},
        {u"common/\u00e9t\u00e9.icc", u"Common/\u00c9T\u00c9.icc"},
    };
    int n = 0;
    for (const Case& c : colliding) {
        const std::string path = folder + "c" + std::to_string(n++) + ".amf";
        WriteFileBytes(path, ArchiveBuilder()
                                 .AddWide(c.first, "first")
                                 .Add("between.icc", "")
                                 .AddWide(c.second, "second")
                                 .Build());
        ArchiveFileReader reader;
        EXPECT_EQ(reader.Open(path.c_str()), kArchivePathCollision) << path;
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_TRUE(reader.Index().entries.empty());
    }
    const Case distinct[] = {
        {u"a.med", u"b.med"},
        {u"a.med", u"a.med.icc"},
        {u"sub/a.med", u"sub2/a.med"},
        {u"\u00e9.icc", u"e.icc"},
    };
    for (const Case& c : distinct) {
        const std::string path = folder + "d" + std::to_string(n++) + ".amf";
        WriteFileBytes(path, ArchiveBuilder().AddWide(c.first, "1").AddWide(c.second, "2").Build());
        ArchiveFileReader reader;
        EXPECT_EQ(reader.Open(path.c_str()), kArchiveReadOk) << path;
    }
}

TEST(ArchivePathToAnsi, SeparatorsBlanksAndCharactersTheCodePageCannotShow) {
    CString out;
    ASSERT_TRUE(ArchivePathToAnsi(Utf16("common/JP/guide.html  "), out, 1252));
    EXPECT_STREQ(out, "common\\JP\\guide.html");
    ASSERT_TRUE(ArchivePathToAnsi(u"caf\u00e9.icc", out, 1252));
    EXPECT_STREQ(out, "caf\xe9.icc");

    // No stand-in characters: a CJK character has none in 1252, and a full-width dot or
    // solidus must not become "." or "/" through a best-fit mapping.
    const std::u16string refused[] = {u"\u4e00.med", u"\uff0e\uff0e/x", u"a\uff0fb", u"a?b"};
    for (const std::u16string& path : refused) {
        out = "left over";
        EXPECT_FALSE(ArchivePathToAnsi(path, out, 1252));
        EXPECT_TRUE(out.IsEmpty());
    }

    // In code page 932 the trail byte of this character is 0x5C, the byte of "\".
    ASSERT_TRUE(ArchivePathToAnsi(u"\u8868/x.med", out, 932));
    EXPECT_STREQ(out, "\x95\x5c\\x.med");
}

TEST(JoinUnderFolder, JoinsOnlyCheckedPathsBelowTheFolder) {
    const std::string folder = MakeScratchFolder("arcjoin");
    CString out;
    ASSERT_TRUE(JoinUnderFolder(folder.c_str(), "sub\\a.icc", out));
    EXPECT_EQ(std::string(out), folder + "sub\\a.icc");
    // Without the trailing backslash the result is the same.
    ASSERT_TRUE(JoinUnderFolder(folder.substr(0, folder.size() - 1).c_str(), "a.med", out));
    EXPECT_EQ(std::string(out), folder + "a.med");

    const char* unsafe[] = {
        "..\\x", "../x",   "C:\\x", "\\x",    "a\\..\\..\\x", "a:b",         "",
        "nul",   "a\\\\b", "sub\\", "a.med.", "sub.\\a.med",  "sub \\a.med", "a.med "};
    for (const char* path : unsafe) {
        out = "left over";
        EXPECT_FALSE(JoinUnderFolder(folder.c_str(), path, out)) << path;
        EXPECT_TRUE(out.IsEmpty()) << path;
    }
    EXPECT_FALSE(JoinUnderFolder("", "a.med", out));
    EXPECT_FALSE(JoinUnderFolder(nullptr, "a.med", out));
    EXPECT_FALSE(JoinUnderFolder(folder.c_str(), nullptr, out));

    // Code page 932: 0x95 0x5C is one character, not a folder "\x95" and a separator; and a
    // trail byte 0x5C after ".." does not make a ".." part.
    EXPECT_TRUE(IsSafeRelativePath("\x95\x5c\\x.med", 932));
    EXPECT_TRUE(IsSafeRelativePath("..\x95\x5c", 932));
    EXPECT_FALSE(IsSafeRelativePath("\x95\x5c\\..\\..\\x", 932));
    EXPECT_FALSE(IsSafeRelativePath("..\\x", 932));

    // Each part is decoded in its code page for the device-name check: byte B9 is a
    // superscript 1 in code page 1252, a katakana character in 932.
    EXPECT_FALSE(IsSafeRelativePath("COM\xb9.med", 1252));
    EXPECT_FALSE(IsSafeRelativePath("sub\\lpt\xb3", 1252));
    EXPECT_FALSE(IsSafeRelativePath("LPT\xb2 .icc", 1252));
    EXPECT_TRUE(IsSafeRelativePath("COM\xb9.med", 932));
    EXPECT_TRUE(IsSafeRelativePath("COM\xbc.med", 1252));
}
