/*
 * Builds containers byte by byte, often with one field damaged, and checks which status the reader
 * gives. The index tests work in memory, while the file tests write a container into a scratch
 * folder and open it with ArchiveFileReader, whose Open must succeed before contents can be read.
 * A refused container leaves no entries behind, in memory or in the file reader. The remaining
 * tests cover the path rules: which names are refused, how a path is converted to a code page and
 * how it is joined to a folder.
 */
#include "mediadata/archive/ArchiveReader.h"
#include "mediadata/archive/ArchiveReaderFile.h"

#include "tests/support/ArchiveBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using testing_support::ArchiveBuilder;
using testing_support::MakeScratchFolder;
using testing_support::Utf16;
using testing_support::WriteFileBytes;

namespace {

// Passes the length twice, as the bytes at hand and as the size of the file, so the whole
// container counts as loaded. The test that tells the two apart calls ReadArchiveIndex itself.
ArchiveReadStatus Read(const std::string& bytes, ArchiveIndex& index) {
    return ReadArchiveIndex(bytes.data(), bytes.size(), bytes.size(), index);
}

// Other tests count on these lengths: the paths have 8, 14 and 14 characters, the contents 8, 0
// and 14 bytes. That puts the end of the index at byte 814 and the end of the file at 836.
ArchiveBuilder ThreeFiles() {
    return ArchiveBuilder()
        .Kind('3')
        .HeaderId("QZW7ABCD")
        .Region("US")
        .Name(1, Utf16("Glossy"))
        .Add("7A01.med", "MEDBYTES", 1700000001, 1700000002)
        .Add("profiles/a.icc", "")
        .Add("profiles/b.icc", "second profile");
}

} // namespace

TEST(ArchiveReader, ReadsHeaderEntriesAndContentOffsets) {
    const std::string bytes = ThreeFiles().Build();
    ArchiveIndex index;
    ASSERT_EQ(Read(bytes, index), kArchiveReadOk);
    EXPECT_EQ(index.header.kind, '3');
    EXPECT_EQ(index.header.headerId, "QZW7ABCD");
    EXPECT_EQ(index.header.regionCode, "US");
    EXPECT_EQ(index.header.version1, "0001");
    EXPECT_EQ(index.header.entryCount, 3);
    EXPECT_EQ(index.header.totalSize, bytes.size());
    EXPECT_TRUE(index.header.Name(1) == Utf16("Glossy"));
    // Only name slot 1 was set; a slot that was not filled reads as an empty name.
    EXPECT_TRUE(index.header.Name(0).empty());
    // An ASSERT, because the loop below indexes the entries and must not run on a shorter list.
    ASSERT_EQ(index.entries.size(), 3u);

    const char* paths[] = {"7A01.med", "profiles/a.icc", "profiles/b.icc"};
    const std::string contents[] = {"MEDBYTES", "", "second profile"};
    // Content offsets count from the start of the file, not from the end of the index, so they can
    // be used on the whole byte string. The empty entry has an offset too, and yields an empty
    // string.
    for (size_t i = 0; i < 3; ++i) {
        const ArchiveEntryInfo& e = index.entries[i];
        EXPECT_TRUE(e.path == Utf16(paths[i])) << i;
        EXPECT_EQ(e.header.index, i);
        EXPECT_EQ(e.header.size, contents[i].size());
        EXPECT_EQ(bytes.substr(static_cast<size_t>(e.contentOffset), e.header.size), contents[i]);
    }
    EXPECT_EQ(index.entries[0].header.createdTime, 1700000001u);
    EXPECT_EQ(index.entries[0].header.writtenTime, 1700000002u);
    // The index follows the 640-byte header. Its size here is 3 * 32 + 78 = 174, which gives 814;
    // the 22 content bytes then end at 836, the end of the file.
    EXPECT_EQ(index.indexEnd, 640u + index.header.indexSize);
    EXPECT_EQ(index.contentEnd, bytes.size());
}

TEST(ArchiveReader, RefusesDamagedLengthsAndLeavesTheIndexEmpty) {
    const std::string good = ThreeFiles().Build();
    struct Case {
        const char* what;
        std::string bytes;
        ArchiveReadStatus expected;
    };
    // An undamaged entry for "a.med" is 32 + 2 * 6 = 44 bytes long, so 43 is wrong only for being
    // odd, and 520 characters need 1042 path bytes, two over the limit. The count of 1001 comes
    // with no entries at all, yet the answer is not a short index: the count is judged before the
    // entries are read.
    const Case cases[] = {
        {"header cut", good.substr(0, 639), kArchiveShortHeader},
        {"index cut inside an entry header", good.substr(0, 640 + 20), kArchiveShortIndex},
        {"index cut inside a path", good.substr(0, 640 + 32 + 5), kArchiveShortIndex},
        {"more entries than the index holds",
         ArchiveBuilder().Add("a.med", "").EntryCount(2).Build(), kArchiveShortIndex},
        {"entry count above 1000", ArchiveBuilder().EntryCount(1001).Build(),
         kArchiveTooManyEntries},
        {"entry length 0", ArchiveBuilder().Add("a.med", "x").EntryLength(0, 0).Build(),
         kArchiveBadEntryLength},
        {"entry length 31", ArchiveBuilder().Add("a.med", "x").EntryLength(0, 31).Build(),
         kArchiveBadEntryLength},
        {"entry length 32, no room for the zero unit",
         ArchiveBuilder().Add("a.med", "x").EntryLength(0, 32).Build(), kArchiveBadEntryLength},
        {"odd entry length", ArchiveBuilder().Add("a.med", "x").EntryLength(0, 43).Build(),
         kArchiveBadEntryLength},
        {"entry length past 32 + 1040",
         ArchiveBuilder().AddWide(std::u16string(520, u'a'), "").Build(), kArchiveBadEntryLength},
        {"contents past the end", ArchiveBuilder().Add("a.med", "abc").EntrySize(0, 4).Build(),
         kArchiveShortContents},
        {"size that would wrap a 32-bit sum",
         ArchiveBuilder().Add("a.med", "abc").Add("b.icc", "").EntrySize(1, 0xFFFFFFFF).Build(),
         kArchiveShortContents},
    };
    for (const Case& c : cases) {
        ArchiveIndex index;
        // An entry is put in first, so the empty list afterwards shows that the reader clears it
        // and has not merely left it alone.
        index.entries.resize(1);
        EXPECT_EQ(Read(c.bytes, index), c.expected) << c.what;
        EXPECT_TRUE(index.entries.empty()) << c.what;
    }
}

// The accepted side of the limit: one character more is refused in the damaged-length cases. The
// entry length here is 32 + 1040 = 1072.
TEST(ArchiveReader, LongestAllowedPathIsRead) {
    // 519 units and the zero unit: exactly the 1040 bytes a reader gives a path.
    const std::u16string longest(519, u'a');
    ArchiveIndex index;
    ASSERT_EQ(Read(ArchiveBuilder().AddWide(longest, "z").Build(), index), kArchiveReadOk);
    EXPECT_TRUE(index.entries[0].path == longest);
}

TEST(ArchiveReader, IndexMustLieInTheAvailableBytesContentsInTheFile) {
    const std::string bytes = ThreeFiles().Build();
    ArchiveIndex index;
    // The header, three entry headers and the paths with their zero units, two bytes a unit: 640 +
    // 96 + 78 = 814.
    const size_t indexEnd = 640 + 3 * 32 + 2 * (9 + 15 + 15);
    // Only header and index at hand, the file is longer: enough for the index reader.
    EXPECT_EQ(ReadArchiveIndex(bytes.data(), indexEnd, bytes.size(), index), kArchiveReadOk);
    // One byte less at hand cuts the index; one byte less in the file leaves the index whole but
    // cuts the last contents. The two lengths therefore lead to different statuses.
    EXPECT_EQ(ReadArchiveIndex(bytes.data(), indexEnd - 1, bytes.size(), index),
              kArchiveShortIndex);
    EXPECT_EQ(ReadArchiveIndex(bytes.data(), indexEnd, bytes.size() - 1, index),
              kArchiveShortContents);
}

TEST(ArchiveReader, RefusesEntriesWhosePathCouldLeaveTheFolder) {
    const char* unsafe[] = {
        "../x", "..\\x", "C:\\x", "\\x", "a/../../x", "/x", "a\\..", "x:stream", "a//b", "a/", ".",
        "a/./b", "...", ".. /x", "CON", "nul.txt", "sub/Com1.icc", "lpt9", "a/b*.icc", "a?b",
        "\\\\srv\\share\\x",
        // Windows drops a part's trailing dot or blank: these would name "a.med", "sub\a.med".
        "a.med.", "a.med. ", "a.med .", "sub./a.med", "sub /a.med", "sub.\\a.med", "   "};
    // The bad path comes second, after an entry that is fine, so one bad path must refuse the
    // whole container and drop the entry already read.
    for (const char* path : unsafe) {
        EXPECT_FALSE(IsSafeArchivePath(Utf16(path))) << path;
        ArchiveIndex index;
        EXPECT_EQ(Read(ArchiveBuilder().Add("ok.icc", "1").Add(path, "2").Build(), index),
                  kArchiveUnsafePath)
            << path;
        EXPECT_TRUE(index.entries.empty()) << path;
    }
    EXPECT_FALSE(IsSafeArchivePath(u""));
    // The literal is in two pieces because "b" is a hexadecimal digit and would otherwise be read
    // as part of the \x escape.
    EXPECT_FALSE(IsSafeArchivePath(u"a\x0001"
                                   u"b"));
    // COM and LPT with the superscript digits 1, 2 and 3 are devices too, with or without an
    // extension, in any folder.
    const std::u16string devices[] = {u"COM\u00b9", u"com\u00b2.med", u"sub/LPT\u00b3.icc",
                                      u"Lpt\u00b9 .txt", u"a/lpt\u00b2"};
    for (const std::u16string& path : devices) {
        EXPECT_FALSE(IsSafeArchivePath(path));
        ArchiveIndex index;
        EXPECT_EQ(Read(ArchiveBuilder().Add("ok.icc", "1").AddWide(path, "2").Build(), index),
                  kArchiveUnsafePath);
    }

    // Near misses that must stay allowed. Two dots are refused only as a whole part, not inside a
    // name such as "a..b.med" or "..x", and a device name must match completely, so CONSOLE and
    // COM10 are files.
    const char* safe[] = {
        "x.med", "common/JP/guide.html", "Model\\US\\media.csv", "a..b.med", "..x", "CONSOLE.icc",
        "COM10", "name with blanks.icc",
        // Trailing blanks of the whole path are cut by every reader before anything else.
        "common/guide.html  ", ".x/y"};
    for (const char* path : safe)
        EXPECT_TRUE(IsSafeArchivePath(Utf16(path))) << path;
    // Other superscripts, and a superscript elsewhere in the name, name files.
    EXPECT_TRUE(IsSafeArchivePath(u"COM\u2074.icc"));
    EXPECT_TRUE(IsSafeArchivePath(u"COM\u00b9\u00b9.icc"));
    EXPECT_TRUE(IsSafeArchivePath(u"CO\u00b9"));
}

// The function takes the running value and returns the next, so contents can be summed in pieces:
// "1234" and then "56789" give the same 0x2189 as all nine digits at once. No bytes leave the
// value unchanged.
TEST(ArchiveReader, Crc16MatchesTheCheckValueAndContinues) {
    EXPECT_EQ(Crc16Update(0, "123456789", 9), 0x2189);
    EXPECT_EQ(Crc16Update(Crc16Update(0, "1234", 4), "56789", 5), 0x2189);
    EXPECT_EQ(Crc16Update(0x1234, "", 0), 0x1234);
    const std::string sample = "\x00\xff\x80 media contents \x7f";
    EXPECT_EQ(Crc16Update(0, sample.data(), sample.size()), testing_support::Crc16Kermit(sample));
}

TEST(ArchiveFileReader, OpensAFileAndReadsEntryContents) {
    const std::string folder = MakeScratchFolder("arcread");
    const std::string path = folder + "three.am1";
    WriteFileBytes(path, ThreeFiles().Build());

    ArchiveFileReader reader;
    ASSERT_EQ(reader.Open(path.c_str()), kArchiveReadOk);
    ASSERT_EQ(reader.Index().entries.size(), 3u);
    const ArchiveEntryInfo& last = reader.Index().entries[2];
    char buffer[32] = {};
    ASSERT_TRUE(reader.ReadContent(last, 0, buffer, last.header.size));
    EXPECT_EQ(std::string(buffer, last.header.size), "second profile");
    // The offset counts within the entry: "second " takes 7 characters, and 7 more end exactly at
    // the entry's 14th byte.
    ASSERT_TRUE(reader.ReadContent(last, 7, buffer, 7));
    EXPECT_EQ(std::string(buffer, 7), "profile");
    // Never past the entry's own contents, even where the file would have bytes.
    EXPECT_FALSE(reader.ReadContent(reader.Index().entries[0], 4, buffer, 5));
    // Offset 15 lies past the 14 bytes of this entry, so it is refused even for a read of nothing.
    // Offset 0 of the empty entry is just its end and is accepted.
    EXPECT_FALSE(reader.ReadContent(last, 15, buffer, 0));
    EXPECT_TRUE(reader.ReadContent(reader.Index().entries[1], 0, buffer, 0));
}

TEST(ArchiveFileReader, RefusalsCloseTheFile) {
    const std::string folder = MakeScratchFolder("arcread");
    // One reader serves all the attempts, so a refused Open must leave it fit for the next one.
    ArchiveFileReader reader;
    EXPECT_EQ(reader.Open((folder + "missing.am1").c_str()), kArchiveCannotOpen);
    EXPECT_EQ(reader.Open(nullptr), kArchiveCannotOpen);

    const std::string shortFile = folder + "short.am1";
    WriteFileBytes(shortFile, std::string(100, 'x'));
    EXPECT_EQ(reader.Open(shortFile.c_str()), kArchiveShortHeader);

    // 700 bytes hold the 640-byte header but not the index, which ends at 814, so the status
    // differs from that of the 100-byte file.
    const std::string cut = folder + "cut.am1";
    WriteFileBytes(cut, ThreeFiles().Build().substr(0, 700));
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
    // Another entry stands between the two paths, so comparing only neighbours would miss the
    // collision.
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
    // Names that must not be taken for one file: a path that merely begins with the other, a
    // folder with a longer name, and an accented letter against the plain one.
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

// The result has backslashes for slashes and no trailing blanks. When a character has no exact
// counterpart in the code page, the conversion fails as a whole and the output is emptied.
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
    // The expected text has two 0x5C bytes in a row: the first belongs to the character, the
    // second is the separator that replaced the slash.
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

    // Stricter than the check on archive paths in one point: there the trailing blanks of the
    // whole path are cut first, here "a.med " is refused.
    const char* unsafe[] = {
        "..\\x", "../x",   "C:\\x", "\\x",    "a\\..\\..\\x", "a:b",         "",
        "nul",   "a\\\\b", "sub\\", "a.med.", "sub.\\a.med",  "sub \\a.med", "a.med "};
    for (const char* path : unsafe) {
        // Stale text shows that a refusal empties the output, so a caller cannot go on with an
        // earlier path.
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
    // The two dots and the two-byte character form a single name, which is not the parent folder.
    EXPECT_TRUE(IsSafeRelativePath("..\x95\x5c", 932));
    EXPECT_FALSE(IsSafeRelativePath("\x95\x5c\\..\\..\\x", 932));
    EXPECT_FALSE(IsSafeRelativePath("..\\x", 932));

    // Each part is decoded in its code page for the device-name check: byte B9 is a
    // superscript 1 in code page 1252, a katakana character in 932.
    EXPECT_FALSE(IsSafeRelativePath("COM\xb9.med", 1252));
    // B3 and B2 are the superscripts 3 and 2 in code page 1252. The blank before ".icc" does not
    // turn the device name into a file name.
    EXPECT_FALSE(IsSafeRelativePath("sub\\lpt\xb3", 1252));
    EXPECT_FALSE(IsSafeRelativePath("LPT\xb2 .icc", 1252));
    EXPECT_TRUE(IsSafeRelativePath("COM\xb9.med", 932));
    // BC is the fraction one quarter in code page 1252, not a superscript digit, so this names an
    // ordinary file.
    EXPECT_TRUE(IsSafeRelativePath("COM\xbc.med", 1252));
}
