// The container index reader over bytes; it also runs in the native build.
#include "mediadata/archive/ArchiveReader.h"

#include "tests/mediadata/archive/ArchiveSamples.h"
#include "tests/support/ArchiveBuilders.h"

#include <gtest/gtest.h>

using testing_support::ArchiveBuilder;
using testing_support::Utf16;

namespace {

ArchiveReadStatus Read(const std::string& bytes, ArchiveIndex& index) {
    return ReadArchiveIndex(bytes.data(), bytes.size(), bytes.size(), index);
}

} // namespace

TEST(ArchiveReader, ReadsHeaderEntriesAndContentOffsets) {
    const std::string bytes = ArchiveThreeFiles().Build();
    ArchiveIndex index;
    ASSERT_EQ(Read(bytes, index), kArchiveReadOk);
    EXPECT_EQ(index.header.kind, '3');
    EXPECT_EQ(index.header.headerId, "QZW7ABCD");
    EXPECT_EQ(index.header.regionCode, "US");
    EXPECT_EQ(index.header.version1, "0001");
    EXPECT_EQ(index.header.entryCount, 3);
    EXPECT_EQ(index.header.totalSize, bytes.size());
    EXPECT_TRUE(index.header.Name(1) == Utf16("Glossy"));
    EXPECT_TRUE(index.header.Name(0).empty());
    ASSERT_EQ(index.entries.size(), 3u);

    const char* paths[] = {"7A01.med", "profiles/a.icc", "profiles/b.icc"};
    const std::string contents[] = {"MEDBYTES", "", "second profile"};
    for (size_t i = 0; i < 3; ++i) {
        const ArchiveEntryInfo& e = index.entries[i];
        EXPECT_TRUE(e.path == Utf16(paths[i])) << i;
        EXPECT_EQ(e.header.index, i);
        EXPECT_EQ(e.header.size, contents[i].size());
        EXPECT_EQ(bytes.substr(static_cast<size_t>(e.contentOffset), e.header.size), contents[i]);
    }
    EXPECT_EQ(index.entries[0].header.createdTime, 1700000001u);
    EXPECT_EQ(index.entries[0].header.writtenTime, 1700000002u);
    EXPECT_EQ(index.indexEnd, 640u + index.header.indexSize);
    EXPECT_EQ(index.contentEnd, bytes.size());
}

TEST(ArchiveReader, RefusesDamagedLengthsAndLeavesTheIndexEmpty) {
    const std::string good = ArchiveThreeFiles().Build();
    struct Case {
        const char* what;
        std::string bytes;
        ArchiveReadStatus expected;
    };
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
        index.entries.resize(1);
        EXPECT_EQ(Read(c.bytes, index), c.expected) << c.what;
        EXPECT_TRUE(index.entries.empty()) << c.what;
    }
}

TEST(ArchiveReader, LongestAllowedPathIsRead) {
    // 519 units and the zero unit: exactly the 1040 bytes a reader gives a path.
    const std::u16string longest(519, u'a');
    ArchiveIndex index;
    ASSERT_EQ(Read(ArchiveBuilder().AddWide(longest, "z").Build(), index), kArchiveReadOk);
    EXPECT_TRUE(index.entries[0].path == longest);
}

TEST(ArchiveReader, IndexMustLieInTheAvailableBytesContentsInTheFile) {
    const std::string bytes = ArchiveThreeFiles().Build();
    ArchiveIndex index;
    const size_t indexEnd = 640 + 3 * 32 + 2 * (9 + 15 + 15);
    // Only header and index at hand, the file is longer: enough for the index reader.
    EXPECT_EQ(ReadArchiveIndex(bytes.data(), indexEnd, bytes.size(), index), kArchiveReadOk);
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
    for (const char* path : unsafe) {
        EXPECT_FALSE(IsSafeArchivePath(Utf16(path))) << path;
        ArchiveIndex index;
        EXPECT_EQ(Read(ArchiveBuilder().Add("ok.icc", "1").Add(path, "2").Build(), index),
                  kArchiveUnsafePath)
            << path;
        EXPECT_TRUE(index.entries.empty()) << path;
    }
    EXPECT_FALSE(IsSafeArchivePath(u""));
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

TEST(ArchiveReader, Crc16MatchesTheCheckValueAndContinues) {
    EXPECT_EQ(Crc16Update(0, "123456789", 9), 0x2189);
    EXPECT_EQ(Crc16Update(Crc16Update(0, "1234", 4), "56789", 5), 0x2189);
    EXPECT_EQ(Crc16Update(0x1234, "", 0), 0x1234);
    const std::string sample = "\x00\xff\x80 media contents \x7f";
    EXPECT_EQ(Crc16Update(0, sample.data(), sample.size()), testing_support::Crc16Kermit(sample));
}
