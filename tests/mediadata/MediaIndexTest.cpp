/*
 * Feeds small comma-separated texts to c_media_index and checks what it reports and what it keeps.
 * The tests write their text to a scratch file through WriteIndex, call ReadMediaIndex, and then
 * ask the same object for counts, ordinals and values by identifier. A refused line ends the read
 * but leaves the lines before it in the index, so result code and contents are checked together.
 * The last test hands a filled index to ApplyMediaIndexState, which turns the stored values into
 * the flags of a media list.
 */
#include "mediadata/MediaIndex.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::MakeScratchFolder;
using testing_support::MediaIndexText;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Returns the path by value. Callers may write WriteIndex(...).c_str() inside the read call,
// because the temporary string lives until that whole expression ends.
std::string WriteIndex(const std::string& text) {
    std::string path = MakeScratchFolder("index") + "media.csv";
    WriteFileBytes(path, text);
    return path;
}

// A media list of entries with these identifiers and flags.
MediaList Listed(const std::vector<std::pair<uint32_t, int32_t>>& media) {
    MediaList list;
    for (const auto& m : media) {
        MediaEntry entry;
        entry.mediaId = m.first;
        entry.flags = m.second;
        entry.mediaName = "kept";
        list.push_back(entry);
    }
    return list;
}

} // namespace

TEST(MediaIndex, ResultCodesAndWhatStaysStored) {
    struct Stored {
        uint32_t id;
        int ordinal;
        int value;
    };
    struct Case {
        const char* what;
        std::string text;
        int result;
        std::vector<Stored> stored; // everything the index holds afterwards
    };
    // Ordinals count the stored lines from 1. In "identifier twice" the texts 0x1 and 1 are the
    // same number, so the third line gives 5: the first value, 1, stays, and 0x3 on the fourth
    // line is not reached.
    const Case cases[] = {
        {"trimmed fields", " Gloss , 0x1A2 , 1 \r\n", 0, {{0x1A2, 1, 1}}},
        {"several lines, LF ends",
         MediaIndexText({{"a", "10", "1"}, {"b", "0XfF", "0"}, {"c", "7", "-3"}}, "\n"),
         0,
         {{0x10, 1, 1}, {0xFF, 2, 0}, {0x7, 3, -3}}},
        {"last line without line end", "a,0x5,2\r\nb,0x6,9", 0, {{5, 1, 2}, {6, 2, 9}}},
        {"value ends at a further comma", "a,0x5,12,34\r\n", 0, {{5, 1, 12}}},
        {"value not a number", "a,0x5,x\r\n", 0, {{5, 1, 0}}},
        {"empty file", "", 0, {}},
        {"one comma only", "Gloss,1A2\r\n", 4, {}},
        {"no comma", "Gloss\r\n", 4, {}},
        {"empty line stops after what was read", "a,0x5,1\r\n\r\nb,0x6,1\r\n", 4, {{5, 1, 1}}},
        {"file ends with two line ends", "a,0x5,1\r\n\r\n", 4, {{5, 1, 1}}},
        {"blank line", "a,0x5,1\r\n   \r\n", 4, {{5, 1, 1}}},
        {"identifier not hexadecimal", "Gloss,zz,1\r\n", 2, {}},
        {"identifier 0", "a,0x1,1\r\nb,0,1\r\n", 2, {{1, 1, 1}}},
        {"identifier empty", "a,,1\r\n", 2, {}},
        {"identifier twice",
         "a,0x1,1\r\nb,0x2,0\r\nc,1,0\r\nd,0x3,1\r\n",
         5,
         {{1, 1, 1}, {2, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = WriteIndex(c.text);
        c_media_index index;
        EXPECT_EQ(index.ReadMediaIndex(path.c_str(), nullptr), c.result);
        // The lookups below ask only for expected identifiers; the count is what shows an entry
        // stored in excess.
        EXPECT_EQ(index.GetCount(), static_cast<INT_PTR>(c.stored.size()));
        for (const Stored& s : c.stored) {
            EXPECT_EQ(index.GetMediaOrdinal(s.id), s.ordinal) << std::hex << s.id;
            EXPECT_EQ(index.GetMediaValue(s.id), s.value) << std::hex << s.id;
        }
        EXPECT_EQ(ReadFileBytes(path), c.text); // reading changes no file
    }
}

TEST(MediaIndex, UnlistedIdentifiersGiveMinusOne) {
    c_media_index index;
    ASSERT_EQ(index.ReadMediaIndex(WriteIndex("a,0x1A2,1\r\n").c_str()), 0);
    EXPECT_EQ(index.GetMediaOrdinal(0x1A3), -1);
    EXPECT_EQ(index.GetMediaValue(0x1A3), -1);
    // A line with identifier 0 is refused with 2, so 0 is looked up like any unlisted identifier.
    EXPECT_EQ(index.GetMediaOrdinal(0), -1);
}

TEST(MediaIndex, UnreadableFilesGiveOneWithTheFileError) {
    std::string missing = MakeScratchFolder("index") + "absent.csv";
    c_media_index index;
    CFileException error;
    EXPECT_EQ(index.ReadMediaIndex(missing.c_str(), &error), 1);
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_lOsError, ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(error.m_strFileName, missing.c_str());
    EXPECT_EQ(index.ReadMediaIndex(missing.c_str()), 1); // without an error record too

    // The index is read with exclusive sharing: a file another program has open is refused.
    std::string path = WriteIndex("a,0x1,1\r\n");
    // This handle shares both reading and writing, so the refusal can only come from the exclusive
    // sharing that the reader itself asks for.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CFileException shared;
    EXPECT_EQ(index.ReadMediaIndex(path.c_str(), &shared), 1);
    CloseHandle(held);
    EXPECT_EQ(shared.m_cause, CFileException::sharingViolation);
    EXPECT_EQ(index.GetCount(), 0);
    // The same object reads the same file once the handle is closed: the earlier failures leave
    // nothing behind that blocks it.
    EXPECT_EQ(index.ReadMediaIndex(path.c_str()), 0);

    EXPECT_EQ(index.ReadMediaIndex(""), 1);
}

TEST(MediaIndex, OverLongLinesAreReadWhole) {
    std::string name(1 << 20, 'n');
    // The value has 100001 digits and is held at the largest 32-bit signed number instead of
    // wrapping. The second line, found at ordinal 2, shows that the first was consumed to its end.
    std::string value = "1" + std::string(100000, '0'); // overflows: the C library's limit
    c_media_index index;
    ASSERT_EQ(
        index.ReadMediaIndex(WriteIndex(name + ",0x7," + value + "\r\n" + name + ",0x8,1").c_str()),
        0);
    EXPECT_EQ(index.GetMediaValue(7), 0x7FFFFFFF);
    EXPECT_EQ(index.GetMediaOrdinal(8), 2);
}

// Identifier 1 stands in both files. Entries left from the first read would make it a duplicate,
// result 5, and would push identifier 2 to ordinal 3.
TEST(MediaIndex, ASecondReadStartsFromAnEmptyIndex) {
    c_media_index index;
    ASSERT_EQ(index.ReadMediaIndex(WriteIndex("a,0x1,1\r\n").c_str()), 0);
    ASSERT_EQ(index.ReadMediaIndex(WriteIndex("b,0x1,0\r\nc,0x2,1\r\n").c_str()), 0);
    EXPECT_EQ(index.GetMediaValue(1), 0);
    EXPECT_EQ(index.GetMediaOrdinal(2), 2);
}

TEST(MediaIndex, ApplyMediaIndexStateMarksEveryEntry) {
    c_media_index index;
    ASSERT_EQ(index.ReadMediaIndex(WriteIndex("a,0x10,1\r\nb,0x20,0\r\nc,0x30,2\r\n").c_str()), 0);
    // Each starting flag differs from the expected one, so an entry that was skipped shows. Value
    // 1 gives flag 1, the values 0 and 2 give 3, and 0x40, which the index does not list, gives 0.
    MediaList list = Listed({{0x10, 2}, {0x20, 0}, {0x30, 1}, {0x40, 3}});
    EXPECT_EQ(ApplyMediaIndexState(list, &index), 1);
    EXPECT_EQ(list[0].flags, 1);
    EXPECT_EQ(list[1].flags, 3);
    EXPECT_EQ(list[2].flags, 3);
    EXPECT_EQ(list[3].flags, 0);
    for (const MediaEntry& entry : list)
        EXPECT_STREQ(entry.mediaName, "kept"); // only the flags change

    // Without an index the call returns 0 and leaves the flags alone, even for identifiers that no
    // index was asked about.
    MediaList untouched = Listed({{0x10, 2}, {0x99, 3}});
    EXPECT_EQ(ApplyMediaIndexState(untouched, nullptr), 0);
    EXPECT_EQ(untouched[0].flags, 2);
    EXPECT_EQ(untouched[1].flags, 3);
}
