/*
 * Checks how a c_medianame_def reads, writes, merges and looks up media names held as UTF-16
 * big-endian text, with TABs between fields and a LF ending each record. The tests build rows in
 * memory, turn them into bytes and feed them in through a file and ReadMediaNameDef or straight
 * through ParseMediaNameDef. TextsOf turns a table record and a builder row into the same kind of
 * list, so one comparison covers a whole medium. Text 0 is the identifier, 1 to 9 are media names
 * and 10 to 18 panel names, so a row's names[i] is text i + 1.
 */
#include "mediadata/MediaNameDef.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing_support::CountFiles;
using testing_support::MakeMediaNameDefRow;
using testing_support::MakeScratchFolder;
using testing_support::MediaNameDefBytes;
using testing_support::MediaNameDefRecordBytes;
using testing_support::MediaNameDefRow;
using testing_support::ReadFileBytes;
using testing_support::Utf16BE;
using testing_support::WriteFileBytes;

namespace {

// The explicit length is needed because the first byte is zero: the plain C-string constructor
// would stop there and give an empty string.
const std::string kTab("\x00\x09", 2);
const std::string kLf("\x00\x0A", 2);

// The file name is appended directly, so this relies on MakeScratchFolder returning a path that
// ends in a separator.
std::string WriteDef(const std::string& bytes) {
    std::string path = MakeScratchFolder("names") + "MediaName.def";
    WriteFileBytes(path, bytes);
    return path;
}

// Copies unit by unit with no decoding. wchar_t has 16 bits on Windows, so each UTF-16 unit keeps
// its value.
std::wstring Wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

// The names a table holds for a medium, in host order, index 0..18.
std::vector<std::wstring> TextsOf(const c_medianame_def& table, uint16_t mediaId) {
    std::vector<std::wstring> texts;
    // An unknown medium gives an empty list, not nineteen empty texts. Tests that index the result
    // therefore assert its size first.
    if (const MediaNameRecord* record = table.FindRecord(mediaId)) {
        for (int i = 0; i < kMediaNameTextCount; ++i)
            texts.push_back(GetMediaNameText(*record, i).GetString());
    }
    return texts;
}

// Puts the identifier in front of the names, which gives a row the same numbering as a table
// record: names[0] lands at index 1 and names[17] at index 18.
std::vector<std::wstring> TextsOf(const MediaNameDefRow& row) {
    std::vector<std::wstring> texts{Wide(row.id)};
    for (const auto& name : row.names)
        texts.push_back(Wide(name));
    return texts;
}

std::string FolderOf(const std::string& path) {
    // Keeps the trailing backslash so that a name can be appended. Without any backslash rfind
    // gives npos, npos + 1 wraps to 0, and the result is empty.
    return path.substr(0, path.rfind('\\') + 1);
}

} // namespace

TEST(MediaNameDef, ReadsEveryRecordInAnyOrderWithAllNineteenTexts) {
    // The higher identifier comes first in the file, so a reader that relied on ascending order
    // would fail here.
    MediaNameDefRow gloss = MakeMediaNameDefRow(u"0x00a1", u"Gloss");
    MediaNameDefRow matte = MakeMediaNameDefRow(u"0x0010", u"Matte");
    matte.names[4] = u""; // an empty field: two TABs in a row
    c_medianame_def table(WriteDef(MediaNameDefBytes({gloss, matte})).c_str());
    ASSERT_TRUE(table.ReadMediaNameDef());
    ASSERT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(TextsOf(table, 0x00a1), TextsOf(gloss));
    EXPECT_EQ(TextsOf(table, 0x0010), TextsOf(matte));
    // Held in the file's byte order.
    EXPECT_EQ(table.FindRecord(0x10)->texts[1][0], 0x4D00); // 'M' as the bytes 00 4D
}

// Each block parses into a table of its own, so no count or text carries over from the block
// before.
TEST(MediaNameDef, EdgeCasesOfTheRecordLayout) {
    MediaNameDefRow a = MakeMediaNameDefRow(u"0x0001", u"A");
    MediaNameDefRow b = MakeMediaNameDefRow(u"0x0002", u"B");

    // The last record without its LF is lost; the ones before it stay.
    {
        std::string bytes = MediaNameDefBytes({a, b});
        // A LF is one UTF-16 unit, so dropping two bytes removes exactly the end of the second
        // record.
        bytes.resize(bytes.size() - 2);
        c_medianame_def table;
        table.ParseMediaNameDef(bytes.data(), bytes.size());
        EXPECT_EQ(table.GetCount(), 1u);
        EXPECT_NE(table.FindRecord(1), nullptr);
    }
    // More than 18 TABs: texts 1..18 kept, the rest up to the LF ignored.
    {
        std::string record = MediaNameDefRecordBytes(a);
        // Goes in just before the two-byte LF, so the surplus fields come after the last name and
        // the record still ends properly.
        record.insert(record.size() - 2, Utf16BE(u"extra") + kTab + Utf16BE(u"more") + kTab);
        c_medianame_def table;
        table.ParseMediaNameDef(record.data(), record.size());
        EXPECT_EQ(TextsOf(table, 1), TextsOf(a));
    }
    // Fewer TABs: the missing texts stay empty.
    {
        // Two TABs give three fields. The last one, "en", is closed by the LF alone and must still
        // be stored as text 2.
        std::string record =
            Utf16BE(u"0x0003") + kTab + Utf16BE(u"ja") + kTab + Utf16BE(u"en") + kLf;
        c_medianame_def table;
        table.ParseMediaNameDef(record.data(), record.size());
        std::vector<std::wstring> texts = TextsOf(table, 3);
        ASSERT_EQ(texts.size(), 19u);
        EXPECT_EQ(texts[1], L"ja");
        EXPECT_EQ(texts[2], L"en");
        for (int i = 3; i < 19; ++i)
            EXPECT_EQ(texts[i], L"") << i;
    }
    // '0x00a1' and '0x00A1' are one medium: the later record wins.
    {
        MediaNameDefRow lower = MakeMediaNameDefRow(u"0x00a1", u"first");
        MediaNameDefRow upper = MakeMediaNameDefRow(u"0x00A1", u"second");
        // Both spellings parse to 0xa1. The later record replaces the earlier one whole, so text 0
        // also changes to the upper-case spelling.
        std::string bytes = MediaNameDefBytes({lower, upper});
        c_medianame_def table;
        table.ParseMediaNameDef(bytes.data(), bytes.size());
        EXPECT_EQ(table.GetCount(), 1u);
        EXPECT_EQ(TextsOf(table, 0xa1), TextsOf(upper));
    }
    // Units between the identifier's six and its TAB are ignored; text 0 is the six.
    {
        std::string record = Utf16BE(u"0x0004junk") + kTab + Utf16BE(u"ja") + kLf;
        c_medianame_def table;
        table.ParseMediaNameDef(record.data(), record.size());
        std::vector<std::wstring> texts = TextsOf(table, 4);
        ASSERT_EQ(texts.size(), 19u);
        EXPECT_EQ(texts[0], L"0x0004");
        EXPECT_EQ(texts[1], L"ja");
    }
}

TEST(MediaNameDef, WrittenFileIsTheFormatAndReadsBackTheSame) {
    MediaNameDefRow high = MakeMediaNameDefRow(u"0xff00", u"User");
    MediaNameDefRow low = MakeMediaNameDefRow(u"0x0010", u"Matte");
    high.names[0] = u"\u30e1\u30c7\u30a3\u30a2"; // non-ASCII units go out unchanged
    // The last name of the record is the empty one, so the writer has to put out an empty field at
    // the very end, where it would be easiest to drop.
    high.names[17] = u"";
    c_medianame_def table(WriteDef(MediaNameDefBytes({high, low})).c_str());
    ASSERT_TRUE(table.ReadMediaNameDef());

    std::string out = MakeScratchFolder("names") + "MediaName.def";
    // Changing the path leaves the records in memory alone; it decides where the next write goes.
    table.SetPath(out.c_str());
    ASSERT_TRUE(table.WriteMediaNameDef());
    // Ascending identifier order, byte for byte the format.
    EXPECT_EQ(ReadFileBytes(out), MediaNameDefBytes({low, high}));
    EXPECT_EQ(CountFiles(FolderOf(out)), 1); // no temporary file left

    // Reads the result with a fresh table, so the comparison rests on what reached the disk and
    // not on the state of the table that wrote it.
    c_medianame_def again(out.c_str());
    ASSERT_TRUE(again.ReadMediaNameDef());
    EXPECT_TRUE(again.IsSameMediaNameMap(table));
    EXPECT_FALSE(again.IsDifferent(table));
}

TEST(MediaNameDef, WriterKeepsTheFormatForNamesThatWouldBreakIt) {
    c_medianame_def table;
    auto record = std::make_unique<MediaNameRecord>();
    ClearMediaNameRecord(*record);
    // Also sets text 0, in the form 0x001b: four lower-case hex digits, as the expected second row
    // shows.
    SetMediaNameIdentifier(*record, 0x1b);
    SetMediaNameText(*record, 1, L"tab\there");
    SetMediaNameText(*record, 2, L"line\nfeed");
    SetMediaNameText(*record, 18, std::wstring(700, L'x').c_str()); // cut at 519
    // The table keeps its own copy: the same record object is cleared and refilled below, yet the
    // first entry is still expected in the file.
    table.StoreMediaNameRecord(*record);
    // A record whose text 0 is not six units: the identifier goes out freshly formatted.
    ClearMediaNameRecord(*record);
    // Three units instead of six, but the value still counts as identifier 2. It is stored second
    // and written first, because 0x0002 sorts before 0x001b.
    SetMediaNameText(*record, 0, L"0x2");
    SetMediaNameText(*record, 1, L"short id");
    table.StoreMediaNameRecord(*record);

    std::string path = MakeScratchFolder("names") + "MediaName.def";
    table.SetPath(path.c_str());
    ASSERT_TRUE(table.WriteMediaNameDef());

    MediaNameDefRow first;
    first.id = u"0x0002";
    first.names[0] = u"short id";
    MediaNameDefRow second;
    second.id = u"0x001b";
    // A TAB or LF inside a name would be read back as the end of a field or record, so the writer
    // puts a space in its place.
    second.names[0] = u"tab here";
    second.names[1] = u"line feed";
    // Of the 700 units stored, the first 519 remain.
    second.names[17] = std::u16string(kMediaNameTextMax, u'x');
    EXPECT_EQ(ReadFileBytes(path), MediaNameDefBytes({first, second}));

    c_medianame_def back(path.c_str());
    ASSERT_TRUE(back.ReadMediaNameDef());
    EXPECT_EQ(back.GetCount(), 2u);
    // The table read back matches the altered names, not the ones first set: the replaced
    // characters and the cut are permanent once written.
    EXPECT_EQ(TextsOf(back, 0x1b), TextsOf(second));
}

TEST(MediaNameDef, MergeAddsAndReplacesAndCompareSeesEveryUnit) {
    // Goes through bytes rather than setting records directly, so that text 0 keeps the spelling
    // given in the row.
    auto parse = [](c_medianame_def& table, const std::vector<MediaNameDefRow>& rows) {
        std::string bytes = MediaNameDefBytes(rows);
        table.ParseMediaNameDef(bytes.data(), bytes.size());
    };
    MediaNameDefRow one = MakeMediaNameDefRow(u"0x0001", u"one");
    MediaNameDefRow two = MakeMediaNameDefRow(u"0x0002", u"two");
    MediaNameDefRow twoNew = MakeMediaNameDefRow(u"0x0002", u"TWO");
    MediaNameDefRow three = MakeMediaNameDefRow(u"0x0003", u"three");

    c_medianame_def target, other, expected;
    parse(target, {one, two});
    parse(other, {twoNew, three});
    parse(expected, {one, twoNew, three});
    // Medium 1 exists only in the target and stays, 2 exists in both and takes the other table's
    // names, and 3 is added. The source keeps its two records.
    target.MergeMediaNameMap(other);
    EXPECT_TRUE(target.IsSameMediaNameMap(expected));
    EXPECT_EQ(other.GetCount(), 2u);

    // Two ways to differ: shorter lacks medium 3, so the counts are 3 and 2, while changed has the
    // same three identifiers and differs in a single text.
    c_medianame_def shorter, changed;
    parse(shorter, {one, twoNew});
    MediaNameDefRow threeChanged = three;
    // Index 13 is text 14, the panel name of language 5. A comparison that stopped after the media
    // names, or looked at lengths alone, would miss it.
    threeChanged.names[13].back() = u'X'; // one unit of one panel name
    parse(changed, {one, twoNew, threeChanged});
    EXPECT_TRUE(target.IsDifferent(shorter));
    EXPECT_TRUE(target.IsDifferent(changed));
    // The file's order does not matter, the spelling of the identifier text does (the
    // table would be rewritten).
    c_medianame_def reordered;
    parse(reordered, {three, twoNew, one});
    EXPECT_TRUE(target.IsSameMediaNameMap(reordered));
    MediaNameDefRow threeUpper = three;
    threeUpper.id = u"0X0003";
    c_medianame_def respelled;
    parse(respelled, {one, twoNew, threeUpper});
    // Shows that "0X0003" is accepted as a third medium. Otherwise the tables would differ by a
    // missing record and the next check would prove nothing about spelling.
    ASSERT_EQ(respelled.GetCount(), 3u);
    EXPECT_TRUE(target.IsDifferent(respelled));
}

TEST(MediaNameDef, RemoveMediaNameDropsOneMedium) {
    std::string bytes = MediaNameDefBytes(
        {MakeMediaNameDefRow(u"0x0001", u"a"), MakeMediaNameDefRow(u"0x0002", u"b")});
    c_medianame_def table;
    table.ParseMediaNameDef(bytes.data(), bytes.size());
    EXPECT_TRUE(table.RemoveMediaName(1));
    // The second call finds nothing left to remove, which is reported as false and does not
    // disturb medium 2.
    EXPECT_FALSE(table.RemoveMediaName(1));
    EXPECT_EQ(table.FindRecord(1), nullptr);
    EXPECT_NE(table.FindRecord(2), nullptr);
}

// Language n, from 1 to 9, takes text n as the media name and text n + 9 as the panel name; in the
// row these are names[n - 1] and names[n + 8]. For language 9 that is names[8] and names[17].
TEST(MediaNameDef, GetMediaNamesPicksTheLanguageAndItsCodePages) {
    MediaNameDefRow row = MakeMediaNameDefRow(u"0x0042", u"Gloss");
    row.names[0] = u"\u30e1\u30c7\u30a3\u30a2"; // JA media name, code page 932
    row.names[2] = u"Papier \u00e9pais";        // FR media name, Latin-1
    row.names[8] = u"\u0414";                   // RU media name, Latin-1: no such letter
    row.names[17] = u"\u0414";                  // RU panel name, code page 1251
    std::string bytes = MediaNameDefRecordBytes(row);
    c_medianame_def table;
    table.ParseMediaNameDef(bytes.data(), bytes.size());

    CString media, panel;
    ASSERT_TRUE(table.GetMediaNames(0x42, 1, media, panel));
    // Four katakana letters become eight bytes, two for each letter in code page 932.
    EXPECT_STREQ(media, "\x83\x81\x83\x66\x83\x42\x83\x41");
    EXPECT_STREQ(panel, "Gloss p1");
    ASSERT_TRUE(table.GetMediaNames(0x42, 3, media, panel));
    EXPECT_STREQ(media, "Papier \xe9pais");
    EXPECT_STREQ(panel, "Gloss p3");
    // The same Cyrillic letter is used for both names and comes out differently: the media name
    // goes through Latin-1 and turns into a question mark, the panel name through 1251 and becomes
    // the byte C4.
    ASSERT_TRUE(table.GetMediaNames(0x42, 9, media, panel));
    EXPECT_STREQ(media, "?");
    EXPECT_STREQ(panel, "\xc4");
    // Numbers outside 1 to 9 fall back to the English texts, 2 and 11. These are plain ASCII here,
    // so the result does not depend on the code page of the process.
    for (int language : {0, 10, -1}) {
        ASSERT_TRUE(table.GetMediaNames(0x42, language, media, panel));
        EXPECT_STREQ(media, "Gloss m2");
        EXPECT_STREQ(panel, "Gloss p2");
    }

    // Preset values show that a lookup of an unknown medium leaves both output strings untouched
    // instead of clearing them.
    media = "keep";
    panel = "these";
    EXPECT_FALSE(table.GetMediaNames(0x43, 2, media, panel));
    EXPECT_STREQ(media, "keep");
    EXPECT_STREQ(panel, "these");
}

TEST(MediaNameDef, EveryTruncationReadsOnlyTheCompleteRecords) {
    MediaNameDefRow a = MakeMediaNameDefRow(u"0x0001", u"A");
    MediaNameDefRow b = MakeMediaNameDefRow(u"0x0002", u"B");
    const std::string whole = MediaNameDefBytes({a, b});
    const size_t firstEnd = MediaNameDefRecordBytes(a).size();
    // Steps by single bytes, so the cuts also fall inside a UTF-16 unit and between the two bytes
    // of a LF. Size 0 is included, where data() of the empty vector may be null.
    for (size_t size = 0; size <= whole.size(); ++size) {
        // A copy of exactly size bytes, so that a read past the span would leave the heap
        // block and be caught by the checks of a debug heap.
        std::vector<char> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        c_medianame_def table;
        table.ParseMediaNameDef(bytes.data(), bytes.size());
        // A record counts once its LF is complete. One byte short of firstEnd gives 0 records,
        // firstEnd gives 1, one byte short of the whole still gives 1, and the whole gives 2.
        size_t expected = size < firstEnd ? 0 : (size < whole.size() ? 1 : 2);
        ASSERT_EQ(table.GetCount(), expected) << "size " << size;
    }
}

TEST(MediaNameDef, HostileFilesAreBoundedAndLeaveTheFileAlone) {
    MediaNameDefRow a = MakeMediaNameDefRow(u"0x0001", u"A");
    MediaNameDefRow b = MakeMediaNameDefRow(u"0x0002", u"B");
    struct Case {
        const char* what;
        std::string bytes;
        size_t records;
    };
    // A field of 100000 units, far beyond the 519 a text can hold. The field after it shows
    // whether the reader still finds the next TAB after cutting.
    std::string overLong = Utf16BE(u"0x0003") + kTab + Utf16BE(std::u16string(100000, u'y')) +
                           kTab + Utf16BE(u"en") + kLf;
    const Case cases[] = {
        {"odd byte count", MediaNameDefBytes({a, b}) + std::string(1, 'z'), 2},
        {"odd byte inside a record", MediaNameDefBytes({a}) + Utf16BE(u"0x0002").substr(0, 7), 1},
        {"identifier cut short", std::string("\x00\x30\x00", 3), 0},
        {"no line feed at all", Utf16BE(std::u16string(5000, u'\t')), 0},
        {"over-long field", overLong + MediaNameDefRecordBytes(b), 2},
        {"NUL inside a name",
         Utf16BE(u"0x0004") + kTab + Utf16BE(u"ab") + std::string(2, '\0') + Utf16BE(u"cd") + kTab +
             kLf,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = WriteDef(c.bytes);
        c_medianame_def table(path.c_str());
        // Malformed content is not a failed read: the call succeeds even in the cases that yield
        // no record at all.
        ASSERT_TRUE(table.ReadMediaNameDef());
        EXPECT_EQ(table.GetCount(), c.records);
        // Reading must not repair or rewrite the file, whatever it contains.
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
    }

    c_medianame_def table;
    table.ParseMediaNameDef(overLong.data(), overLong.size());
    std::vector<std::wstring> texts = TextsOf(table, 3);
    ASSERT_EQ(texts.size(), 19u);
    EXPECT_EQ(texts[1], std::wstring(kMediaNameTextMax, L'y')); // cut to the field's room
    EXPECT_EQ(texts[2], L"en");

    std::string nul = Utf16BE(u"0x0004") + kTab + Utf16BE(u"ab") + std::string(2, '\0') +
                      Utf16BE(u"cd") + kTab + kLf;
    // Parsed into the table that already holds medium 3; the check looks at medium 4 only.
    table.ParseMediaNameDef(nul.data(), nul.size());
    EXPECT_EQ(TextsOf(table, 4)[1], L"ab"); // the text ends at its NUL
}

TEST(MediaNameDef, FailedReadLeavesTheTableAsItWas) {
    std::string bytes = MediaNameDefRecordBytes(MakeMediaNameDefRow(u"0x0001", u"a"));
    c_medianame_def table;
    table.ParseMediaNameDef(bytes.data(), bytes.size());
    // The table was filled from memory and never given a path, so there is no file to open. The
    // second attempt has a path, but to a file that does not exist.
    EXPECT_FALSE(table.ReadMediaNameDef()); // no path
    table.SetPath((MakeScratchFolder("names") + "absent.def").c_str());
    EXPECT_FALSE(table.ReadMediaNameDef());
    EXPECT_EQ(table.GetCount(), 1u);
}

TEST(MediaNameDef, FailedReplaceKeepsTheOldFile) {
    const std::string old = MediaNameDefBytes({MakeMediaNameDefRow(u"0x0001", u"old")});
    std::string path = WriteDef(old);
    c_medianame_def table(path.c_str());
    std::string bytes = MediaNameDefBytes(
        {MakeMediaNameDefRow(u"0x0001", u"new"), MakeMediaNameDefRow(u"0x0002", u"new")});
    table.ParseMediaNameDef(bytes.data(), bytes.size());

    // Held open without delete sharing, as another program might hold it.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Windows does not let a file be deleted or renamed over while a handle without
    // FILE_SHARE_DELETE is open. FILE_SHARE_WRITE is granted, so a plain write in place would get
    // through and damage the old content.
    EXPECT_FALSE(table.WriteMediaNameDef());
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(path), old);
    // One file in the folder means that the failed attempt left no temporary file beside the old
    // one.
    EXPECT_EQ(CountFiles(FolderOf(path)), 1);

    // Nowhere to write: no path, or a folder that is not there.
    c_medianame_def noPath;
    EXPECT_FALSE(noPath.WriteMediaNameDef());
    table.SetPath((FolderOf(path) + "missing\\MediaName.def").c_str());
    EXPECT_FALSE(table.WriteMediaNameDef());
}

TEST(MediaNameDef, FileBeyondTheBoundIsNotTakenIn) {
    std::string path = WriteDef(MediaNameDefRecordBytes(MakeMediaNameDefRow(u"0x0009", u"x")));
    // Grown past the bound without writing the bytes (the rest reads as zeros).
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    // One UTF-16 unit more than the largest size accepted.
    size.QuadPart = static_cast<LONGLONG>(c_medianame_def::kMaxFileBytes + 2);
    ASSERT_TRUE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    // The handle was opened with no sharing, so it has to be closed first. Otherwise the read
    // would fail on the open handle and not on the size.
    CloseHandle(h);

    std::string bytes = MediaNameDefRecordBytes(MakeMediaNameDefRow(u"0x0001", u"a"));
    c_medianame_def table(path.c_str());
    table.ParseMediaNameDef(bytes.data(), bytes.size());
    EXPECT_FALSE(table.ReadMediaNameDef());
    // The file starts with a complete record for medium 9. A count of 1 with medium 1 still
    // present shows that neither this record was taken in nor the old table cleared.
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_NE(table.FindRecord(1), nullptr);
}
