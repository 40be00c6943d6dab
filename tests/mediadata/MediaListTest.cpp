/*
 * Checks the functions that work on a MediaList held in memory: comparing, ordering, searching,
 * finding clashes, making names unique, and adding or replacing entries. Entries are built by
 * Medium and Key with just the fields a test needs, and most rules are tables of cases run through
 * one loop. One test starts from the bytes of a media record instead and follows them into
 * MitParams. Position, index field and identifier are separate things here: a list can be out of
 * step with its index fields until it is renumbered. The functions report through result codes,
 * where 0 is success for those that check or change a list, while searches give -1 for nothing
 * found.
 */
#include "mediadata/MediaList.h"

#include "tests/support/MediaFileBuilders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using testing_support::MedRecordBuilder;

namespace {

// Consecutive bytes starting at n: Key(7) holds 7 to 22. Two different n therefore give keys that
// differ in every byte.
MediaKey Key(uint8_t n) {
    MediaKey key{};
    for (size_t i = 0; i < MediaKey::kSize; ++i)
        key.bytes[i] = static_cast<uint8_t>(n + i);
    return key;
}

// Fields not named here keep their defaults, among them index -1 and edit state 0. Tests that
// depend on positions must set the index fields or call RenumberMediaList first.
MediaEntry Medium(uint32_t clipMediaId, uint32_t mediaId, const char* mediaName = "",
                  const char* panelName = "") {
    MediaEntry entry;
    entry.clipMediaId = clipMediaId;
    entry.mediaId = mediaId;
    entry.mediaName = mediaName;
    entry.panelName = panelName;
    return entry;
}

// The suffix of the n-th candidate (1-based), spelled out on its own: A..Z, then AA..AZ,
// BA..BZ and so on.
std::string NthSuffix(int n) {
    // For n = 53, k is 26, which gives 26 / 26 = 1 and 26 % 26 = 0, so "BA". Two letters last up
    // to n = 702, "ZZ"; a larger n would run past the letter Z.
    if (n <= 26)
        return std::string(1, static_cast<char>('A' + n - 1));
    const int k = n - 27;
    return std::string{static_cast<char>('A' + k / 26), static_cast<char>('A' + k % 26)};
}

} // namespace

TEST(MediaEntry, DefaultsAndWhatEqualityCompares) {
    const MediaEntry fresh;
    EXPECT_EQ(fresh.index, -1);
    EXPECT_EQ(fresh.clipMediaId, 0u);
    EXPECT_EQ(fresh.mitPosition, 0);
    EXPECT_EQ(fresh.editState, 0);
    EXPECT_TRUE(fresh.mediaName.IsEmpty() && fresh.sourcePath.IsEmpty());
    EXPECT_EQ(fresh.mitParams.mediaKey, MediaKey{});
    EXPECT_EQ(fresh.mitParams.levelFirst, 0);

    // One field at a time is changed in a copy. The index, the marks and the entry kind do not
    // count as content, so a list that was only renumbered or marked still compares as the same.
    struct Case {
        const char* what;
        std::function<void(MediaEntry&)> change;
        bool stillEqual;
    };
    const Case cases[] = {
        {"index", [](MediaEntry& e) { e.index = 7; }, true},
        {"media name mark", [](MediaEntry& e) { e.mediaNameChanged = 1; }, true},
        {"panel name mark", [](MediaEntry& e) { e.panelNameChanged = 1; }, true},
        {"no-CLIP mark", [](MediaEntry& e) { e.noClipRecord = 1; }, true},
        {"entry kind", [](MediaEntry& e) { e.entryKind = 1; }, true},
        {"CLIP record", [](MediaEntry& e) { e.clipMediaId = 2; }, false},
        {"kind", [](MediaEntry& e) { e.mediaKind = 50; }, false},
        {"identifier", [](MediaEntry& e) { e.mediaId = 0x11; }, false},
        {"MIT position", [](MediaEntry& e) { e.mitPosition = -1; }, false},
        {"flags", [](MediaEntry& e) { e.flags = 2; }, false},
        {"media name case", [](MediaEntry& e) { e.mediaName = "gloss"; }, false},
        {"panel name", [](MediaEntry& e) { e.panelName = "P2"; }, false},
        {"English media name", [](MediaEntry& e) { e.mediaNameEn = "x"; }, false},
        {"English panel name", [](MediaEntry& e) { e.panelNameEn = "x"; }, false},
        {"source path", [](MediaEntry& e) { e.sourcePath = "b.med"; }, false},
        {"edit state", [](MediaEntry& e) { e.editState = 3; }, false},
        {"key, last byte", [](MediaEntry& e) { e.mitParams.mediaKey.bytes[15] ^= 1; }, false},
        {"base medium", [](MediaEntry& e) { e.mitParams.baseMediaId = 9; }, false},
        {"drying time", [](MediaEntry& e) { e.mitParams.dryingTime = 30; }, false},
        {"byte 4945", [](MediaEntry& e) { e.mitParams.levelFirst = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The texts and the key are filled so that small changes have something to differ from:
        // "gloss" against "Gloss" differs by case alone, and the key change flips a single bit in
        // its last byte.
        MediaEntry a = Medium(1, 0x10, "Gloss", "P1");
        a.sourcePath = "a.med";
        a.mitParams.mediaKey = Key(1);
        MediaEntry b = a;
        c.change(b);
        EXPECT_EQ(a == b, c.stillEqual);
        EXPECT_EQ(IsSameMediaList({a}, {b}), c.stillEqual ? 1 : 0);
    }
}

TEST(MediaEntry, MitParamsComeFromTheirRecordOffsetsInHostOrder) {
    const uint8_t storedKey[16] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                   0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    MedRecordBuilder builder;
    builder.MediaId(0x1234).BaseMediaId(0xA1B2C3D4).Key(storedKey).DryingTime(0x0102);
    // 0x4001 reads as 0x0140 when its bytes are taken in the wrong order, so it checks the order
    // as well as the place. 0x4242 and 0x4343 read the same either way and check the place alone.
    builder.Word16BE(400, 0x4001).Word16BE(424, 0x4242).Word16BE(426, 0x4343);
    // Each single byte a value of its own, so a field read from the wrong offset shows.
    const size_t byteOffsets[] = {403, 418, 406, 405, 407, 404,  408,  409,  410, 411,
                                  414, 416, 417, 428, 429, 4944, 4938, 4939, 4945};
    // The values run from 0x60 at offset 403 to 0x72 at offset 4945, in the order of the array and
    // not of the offsets.
    for (size_t i = 0; i < sizeof byteOffsets / sizeof byteOffsets[0]; ++i)
        builder.Byte(byteOffsets[i], static_cast<uint8_t>(0x60 + i));
    const std::string bytes = builder.Build();
    MedMediaRecord record;
    std::memcpy(record.bytes, bytes.data(), sizeof record.bytes);

    const MitParams p = MitParamsFromRecord(record);
    EXPECT_EQ(p.baseMediaId, 0xA1B2C3D4u);
    EXPECT_EQ(p.settingWord400, 0x4001);
    EXPECT_EQ(p.dryingTime, 0x0102);
    EXPECT_EQ(p.settingWord424, 0x4242);
    EXPECT_EQ(p.settingWord426, 0x4343);
    // This order must match byteOffsets entry for entry, because the loop below pairs the two by
    // position. A field added to one needs its partner at the same place in the other.
    const uint8_t got[] = {p.calibrated,   p.setting418,          p.setting406,
                           p.setting405,   p.setting407,          p.inkLevel,
                           p.rollPaperCut, p.headHeight,          p.suction,
                           p.borderless,   p.setting414,          p.category,
                           p.setting417,   p.calibrationState,    p.calibrationMode,
                           p.levelSecond,  p.calibrationByte4938, p.calibrationSupport,
                           p.levelFirst};
    for (size_t i = 0; i < sizeof got; ++i)
        EXPECT_EQ(got[i], 0x60 + i) << "offset " << byteOffsets[i];

    // The key's first three groups turn to host order, the last 8 bytes stay as stored.
    uint32_t data1;
    uint16_t data2, data3;
    // Copied out with memcpy because the key is a plain byte array, which need not be aligned for
    // wider integers. The groups are 4, 2 and 2 bytes long, so they start at 0, 4 and 6.
    std::memcpy(&data1, p.mediaKey.bytes, 4);
    std::memcpy(&data2, p.mediaKey.bytes + 4, 2);
    std::memcpy(&data3, p.mediaKey.bytes + 6, 2);
    EXPECT_EQ(data1, 0x01020304u);
    EXPECT_EQ(data2, 0x0506);
    EXPECT_EQ(data3, 0x0708);
    EXPECT_EQ(std::memcmp(p.mediaKey.bytes + 8, storedKey + 8, 8), 0);
    uint8_t back[16];
    // ToStored is the way back: it must turn the three groups again, or a key written to a record
    // would not match the one read from it.
    p.mediaKey.ToStored(back);
    EXPECT_EQ(std::memcmp(back, storedKey, 16), 0);
}

TEST(MediaList, SameListRenumberAndSort) {
    EXPECT_EQ(IsSameMediaList({}, {}), 1);
    EXPECT_EQ(IsSameMediaList({Medium(1, 1)}, {}), 0);
    // The same entries in another order are a different list.
    EXPECT_EQ(IsSameMediaList({Medium(1, 1), Medium(2, 2)}, {Medium(2, 2), Medium(1, 1)}), 0);

    MediaList list{Medium(1, 0x10), Medium(2, 0x20), Medium(3, 0x30)};
    RenumberMediaList(list);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetMediaEntry(list, i).index, i);
    // The index fields become 5, 1 and -2, and sorting is ascending, so the order turns round.
    // Negative values sort to the front like any smaller number.
    list[0].index = 5;
    list[2].index = -2;
    SortMediaList(list);
    EXPECT_EQ(list[0].mediaId, 0x30u);
    EXPECT_EQ(list[1].mediaId, 0x20u);
    EXPECT_EQ(list[2].mediaId, 0x10u);
    EXPECT_THROW(GetMediaEntry(list, 3), std::out_of_range);
}

TEST(MediaList, MoveMediaEntryMovesSwapsAndRenumbersOrRefuses) {
    // "before" is a position in the list as it stands before the move. In the first case 0x10
    // leaves position 0 and goes in front of 0x30, so it ends at position 1. The value 4, the list
    // size, means the end for a move but names no partner for a swap.
    const struct {
        int from, before;
        bool swap, moved;
        std::vector<uint32_t> order;
    } cases[] = {
        {0, 2, false, true, {0x20, 0x10, 0x30, 0x40}},  // down: before the third
        {3, 1, false, true, {0x10, 0x40, 0x20, 0x30}},  // up: before the second
        {0, 4, false, true, {0x20, 0x30, 0x40, 0x10}},  // to the end
        {1, 3, true, true, {0x10, 0x40, 0x30, 0x20}},   // rows next to each other
        {2, 2, false, false, {0x10, 0x20, 0x30, 0x40}}, // the same place
        {0, 5, false, false, {0x10, 0x20, 0x30, 0x40}}, // past the end
        {4, 0, false, false, {0x10, 0x20, 0x30, 0x40}}, // no such entry
        {2, 4, true, false, {0x10, 0x20, 0x30, 0x40}},  // no entry to swap with
    };
    for (const auto& c : cases) {
        MediaList list{Medium(1, 0x10), Medium(2, 0x20), Medium(3, 0x30), Medium(4, 0x40)};
        // Index fields with a gap, as a deletion leaves them.
        for (int i = 0; i < 4; ++i)
            list[i].index = i < 2 ? i : i + 1;
        EXPECT_EQ(MoveMediaEntry(list, c.from, c.before, c.swap), c.moved)
            << c.from << " before " << c.before;
        std::vector<uint32_t> order;
        for (const MediaEntry& e : list)
            order.push_back(e.mediaId);
        EXPECT_EQ(order, c.order) << c.from << " before " << c.before;
        // A move that is carried out closes the gap and numbers the entries 0 to 3. A refused one
        // must leave even the index fields as they were: 0, 1, 3, 4.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(list[i].index, c.moved ? i : (i < 2 ? i : i + 1)) << i;
    }
}

TEST(MediaList, FindOnlyEntryNamesNoEntryForAnIdentifierHeldTwiceOrNever) {
    const MediaList list{Medium(1, 0x10), Medium(2, 0x20), Medium(3, 0x10)};
    // The answer is the position in the list, not the CLIP identifier, which is 2 for this entry.
    // Callers cannot tell from -1 whether the identifier was missing or ambiguous.
    EXPECT_EQ(FindOnlyEntry(list, 0x20), 1);
    EXPECT_EQ(FindOnlyEntry(list, 0x10), -1);
    EXPECT_EQ(FindOnlyEntry(list, 0x30), -1);
}

TEST(MediaList, CheckListDuplicates) {
    // The CLIP identifier stays 0 here, so the mark has to keep that 0 from being compared.
    // Otherwise noClip(0x50) would clash with Medium(0, 0x51).
    auto noClip = [](uint32_t id) {
        MediaEntry e = Medium(0, id);
        e.noClipRecord = 1;
        return e;
    };
    auto invalid = [](uint32_t clip, uint32_t id) {
        MediaEntry e = Medium(clip, id);
        e.mitPosition = -1;
        return e;
    };
    const MediaList base{Medium(1, 0x10), Medium(2, 0x20)};
    struct Case {
        const char* what;
        MediaList added;
        int result;
    };
    // Against the base, an entry that matches in both CLIP record and identifier is the same
    // medium and passes, while a match in just one of them is a clash. Among the added entries
    // themselves, one shared value is enough. An added entry with MIT position -1 gives the same
    // code, 150, without any duplicate.
    const Case cases[] = {
        {"nothing to add", {}, 0},
        {"new media", {Medium(3, 0x30), Medium(4, 0x40)}, 0},
        {"the same medium as a base entry", {Medium(1, 0x10)}, 0},
        {"base CLIP record, other identifier", {Medium(1, 0x11)}, 150},
        {"base identifier, other CLIP record", {Medium(9, 0x20)}, 150},
        {"two added share a CLIP record", {Medium(3, 0x30), Medium(3, 0x31)}, 150},
        {"two added share an identifier", {Medium(3, 0x30), Medium(4, 0x30)}, 150},
        {"without CLIP: the identifier alone", {noClip(0x50), Medium(0, 0x51)}, 0},
        {"without CLIP: same identifier", {noClip(0x50), Medium(7, 0x50)}, 150},
        {"without CLIP: base identifier is no clash", {noClip(0x20)}, 0},
        {"no valid MIT entry", {Medium(3, 0x30), invalid(4, 0x40)}, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckListDuplicates(&base, &c.added), c.result);
    }
    // A missing list is an error of its own, 184, and is not treated as an empty one.
    EXPECT_EQ(CheckListDuplicates(nullptr, &base), 184);
    EXPECT_EQ(CheckListDuplicates(&base, nullptr), 184);
}

TEST(MediaList, FindByIdAndKey) {
    MediaList list{Medium(1, 0x10, "a"), Medium(2, 0x20, "b"), Medium(3, 0x20, "c")};
    list[1].mitParams.mediaKey = Key(7);
    list[2].mitParams.mediaKey = Key(7);
    MediaEntry found;
    // Entries b and c share both identifier and key. The search takes the earlier one, so list
    // order decides between them.
    EXPECT_EQ(FindMediaById(0x20, list, found), 1);
    EXPECT_STREQ(found.mediaName, "b");
    EXPECT_EQ(FindMediaByKey(Key(7), list, found), 1);
    EXPECT_EQ(FindMediaByKey(Key(0), list, found), -1);

    // A failed search must not write to the output: the caller's entry keeps its name.
    MediaEntry untouched = Medium(9, 9, "kept");
    EXPECT_EQ(FindMediaById(0x30, list, untouched), -1);
    EXPECT_EQ(FindMediaByKey(Key(8), list, untouched), -1);
    EXPECT_STREQ(untouched.mediaName, "kept");
}

TEST(MediaList, FindDuplicateKeysReportsTheFirstGroupOnly) {
    auto keyed = [](std::vector<uint8_t> keys) {
        MediaList list;
        for (uint8_t k : keys) {
            MediaEntry e;
            e.mitParams.mediaKey = Key(k);
            list.push_back(e);
        }
        return list;
    };
    struct Case {
        std::vector<uint8_t> keys;
        int result;
        std::vector<int> positions;
    };
    // The group reported is the one whose first member comes earliest, not the one whose pair is
    // completed first. In 1, 2, 3, 3, 2 the pair of 3s closes at position 3, but key 2 starts at
    // position 1, so the answer is 1 and 4.
    const Case cases[] = {
        {{1, 2, 1, 2, 1}, 150, {0, 2, 4}},
        {{1, 2, 3, 2, 1}, 150, {0, 4}},
        {{1, 2, 3, 3, 2}, 150, {1, 4}},
        {{5, 5}, 150, {0, 1}},
        {{1, 2, 3}, 0, {}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> positions;
        EXPECT_EQ(FindDuplicateKeys(keyed(c.keys), positions), c.result);
        EXPECT_EQ(positions, c.positions);
    }
    // What the caller had in the vector stays in front.
    std::vector<int> positions{99};
    // Found positions are appended and never replace what is there, so a caller who wants only the
    // new ones must clear the vector before the call.
    EXPECT_EQ(FindDuplicateKeys(keyed({3, 1, 3}), positions), 150);
    EXPECT_EQ(positions, (std::vector<int>{99, 0, 2}));
    positions = {42};
    EXPECT_EQ(FindDuplicateKeys(keyed({1, 2}), positions), 0);
    EXPECT_EQ(positions, std::vector<int>{42});
}

TEST(MediaList, MakeNamesUniqueCases) {
    const std::string name32(32, 'M');
    struct Case {
        const char* what;
        MediaList list;
        MediaEntry entry;
        int panelLimit;
        std::string mediaName;
        std::string panelName;
    };
    MediaEntry noClip = Medium(0, 0x10, "Paper", "Panel");
    noClip.noClipRecord = 1;
    // A suffix is added only on a clash, and only then is a name cut. With a panel limit of 8,
    // "0123456789" keeps 7 bytes and gets A, which makes exactly 8. Media names have a fixed limit
    // of 32 bytes, hence 31 and a letter. A name that does not clash is passed on whole, even if
    // it is longer than its limit.
    const Case cases[] = {
        {"empty list", {}, Medium(1, 0x10, "Paper", "Panel"), 20, "Paper", "Panel"},
        {"no clash",
         {Medium(2, 0x20, "Other", "Pan")},
         Medium(1, 0x10, "Paper", "Panel"),
         20,
         "Paper",
         "Panel"},
        {"another medium holds the name and the A variant",
         {Medium(2, 0x20, "Paper"), Medium(3, 0x30, "PaperA")},
         Medium(1, 0x10, "Paper", "Panel"),
         20,
         "PaperB",
         "Panel"},
        {"the same identifier never clashes",
         {Medium(1, 0x10, "Paper", "Panel")},
         Medium(5, 0x10, "Paper", "Panel"),
         20,
         "Paper",
         "Panel"},
        {"names compare case-sensitively",
         {Medium(2, 0x20, "paper", "panel")},
         Medium(1, 0x10, "Paper", "Panel"),
         20,
         "Paper",
         "Panel"},
        {"each name has its own suffix",
         {Medium(2, 0x20, "Paper", "Panel"), Medium(3, 0x30, "x", "PanelA")},
         Medium(1, 0x10, "Paper", "Panel"),
         20,
         "PaperA",
         "PanelB"},
        {"a 32-byte media name is cut to 31 bytes",
         {Medium(2, 0x20, name32.c_str(), "other")},
         Medium(1, 0x10, name32.c_str(), "mine"),
         20,
         name32.substr(0, 31) + "A",
         "mine"},
        {"a long name that does not clash stays whole",
         {Medium(2, 0x20, "x", "y")},
         Medium(1, 0x10, (name32 + "++").c_str(), "0123456789ABCDEFGHIJKL"),
         20,
         name32 + "++",
         "0123456789ABCDEFGHIJKL"},
        {"the panel name is cut to the panel limit",
         {Medium(2, 0x20, "x", "0123456789")},
         Medium(1, 0x10, "Paper", "0123456789"),
         8,
         "Paper",
         "0123456A"},
        {"without a CLIP record the media name stays",
         {Medium(2, 0x20, "Paper", "Panel")},
         noClip,
         20,
         "Paper",
         "PanelA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both outputs start with a text that no case expects, so a name the function forgot to
        // write shows even when it needed no suffix.
        CString mediaName = "unset", panelName = "unset";
        const MediaEntry before = c.entry;
        EXPECT_EQ(MakeNamesUnique(c.list, c.entry, c.panelLimit, mediaName, panelName), 0);
        EXPECT_STREQ(mediaName, c.mediaName.c_str());
        EXPECT_STREQ(panelName, c.panelName.c_str());
        EXPECT_TRUE(c.entry == before);
    }
}

TEST(MediaList, TakeUniqueNamesMarksOnlyTheNameThatChanged) {
    // The panel names are the media names in capitals. Each kind is compared with its own kind, so
    // one test can make the media name clash while the panel name is free, and the other way
    // round.
    const MediaList list{Medium(1, 0x10, "Gloss", "GLOSS"), Medium(2, 0x20, "Matte", "MATTE")};
    MediaEntry medium = Medium(3, 0x30, "Gloss", "SATIN");
    TakeUniqueNames(list, medium, 19);
    EXPECT_EQ(std::string(medium.mediaName.GetString()), "GlossA");
    EXPECT_EQ(std::string(medium.panelName.GetString()), "SATIN");
    EXPECT_EQ(medium.mediaNameChanged, 1);
    EXPECT_EQ(medium.panelNameChanged, 0);

    // The whole entry is replaced, so the marks start from 0 again and the mark set by the first
    // call cannot carry over.
    medium = Medium(3, 0x30, "Satin", "MATTE");
    TakeUniqueNames(list, medium, 19);
    EXPECT_EQ(std::string(medium.mediaName.GetString()), "Satin");
    EXPECT_EQ(std::string(medium.panelName.GetString()), "MATTEA");
    EXPECT_EQ(medium.mediaNameChanged, 0);
    EXPECT_EQ(medium.panelNameChanged, 1);
}

TEST(MediaList, MakeNamesUniqueHandlesTheEnglishPanelNameOnlyWhenAsked) {
    MediaEntry entry = Medium(1, 0x10, "Paper", "Panel");
    entry.panelNameEn = "Glossy";
    MediaEntry other = Medium(2, 0x20, "Paper", "Panel");
    other.panelNameEn = "Glossy";
    CString name, panel, panelEn = "unset";
    EXPECT_EQ(MakeNamesUnique({other}, entry, 20, name, panel, &panelEn), 0);
    EXPECT_STREQ(panelEn, "GlossyA");
    // With an empty list nothing clashes, but the English name is still written, replacing the
    // "GlossyA" left by the call before.
    EXPECT_EQ(MakeNamesUnique({}, entry, 20, name, panel, &panelEn), 0);
    EXPECT_STREQ(panelEn, "Glossy");

    // The entry's own fields may be the outputs.
    MediaEntry self = entry;
    // The outputs are the fields being read. A function that wrote one name and then read the
    // entry again would build on the changed text, for instance reaching a second suffix.
    EXPECT_EQ(MakeNamesUnique({other}, self, 20, self.mediaName, self.panelName, &self.panelNameEn),
              0);
    EXPECT_STREQ(self.mediaName, "PaperA");
    EXPECT_STREQ(self.panelName, "PanelA");
    EXPECT_STREQ(self.panelNameEn, "GlossyA");
}

TEST(MediaList, MakeNamesUniqueSuffixSequenceOverAFullList) {
    // The list is full: the medium itself and 126 others named Paper, PaperA, PaperB, ...
    // With n others taken the answer is the n-th suffix.
    EXPECT_EQ(NthSuffix(26), "Z");
    EXPECT_EQ(NthSuffix(27), "AA");
    EXPECT_EQ(NthSuffix(53), "BA");
    const MediaEntry self = Medium(1, 0x10, "Paper", "P");
    // The medium itself is in the list under the plain name but does not count as a clash, since
    // it has the same identifier. The first suffix is caused by entry 0x100.
    MediaList list{self};
    list.push_back(Medium(100, 0x100, "Paper"));
    for (int n = 1; n <= 126; ++n) {
        CString name, panel;
        ASSERT_EQ(MakeNamesUnique(list, self, 20, name, panel), 0);
        ASSERT_STREQ(name, ("Paper" + NthSuffix(n)).c_str()) << n;
        // Each answer joins the list as a new medium, which takes that suffix away from the next
        // round. The last round adds nothing: 1 + 1 + 125 entries make the full list of 127.
        if (n < 126)
            list.push_back(Medium(100 + n, 0x100 + n, name));
    }
    EXPECT_EQ(list.size(), kMaxMediaListEntries);

    // With two letters a full-length name loses two bytes.
    const std::string name32(32, 'N');
    // The plain name and all 26 one-letter forms are taken, each 32 bytes long. The cut has to be
    // made from the original name for each suffix length: 30 bytes and "AA", not 31 bytes and two
    // letters.
    MediaList longNames{Medium(2, 0x20, name32.c_str())};
    for (int n = 1; n <= 26; ++n)
        longNames.push_back(Medium(2 + n, 0x20 + n, (name32.substr(0, 31) + NthSuffix(n)).c_str()));
    CString name, panel;
    MakeNamesUnique(longNames, Medium(1, 0x10, name32.c_str()), 20, name, panel);
    EXPECT_STREQ(name, (name32.substr(0, 30) + "AA").c_str());
}

TEST(MediaList, AddOrReplaceEntryAddsWithPositions) {
    MediaList list, changes;
    // Position -1 appends; other positions must name an existing entry. In an empty list even 0 is
    // refused, and nothing is added.
    EXPECT_EQ(AddOrReplaceEntry(list, Medium(1, 0x10), changes, 0), 184);
    EXPECT_EQ(AddOrReplaceEntry(list, Medium(1, 0x10), changes, 5), 184);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(AddOrReplaceEntry(list, Medium(1, 0x10, "first"), changes, -1), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].index, 0);
    EXPECT_EQ(list[0].editState, 1);

    EXPECT_EQ(AddOrReplaceEntry(list, Medium(2, 0x20, "second"), changes, -1), 0);
    EXPECT_EQ(list[1].index, 1);
    // Inserted before the entry at the position, with that index; the others keep theirs.
    EXPECT_EQ(AddOrReplaceEntry(list, Medium(3, 0x30, "front"), changes, 0), 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].mediaName, "front");
    EXPECT_EQ(list[0].index, 0);
    // Two entries now have index 0, because inserting does not renumber. Code that relies on
    // unique index fields has to call RenumberMediaList afterwards.
    EXPECT_EQ(list[1].index, 0);
    EXPECT_EQ(list[2].index, 1);
    // Position 3 is the list size. Unlike MoveMediaEntry, this function does not accept it as the
    // end; appending is done with -1 alone.
    EXPECT_EQ(AddOrReplaceEntry(list, Medium(4, 0x40), changes, 3), 184);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(changes.empty());
}

TEST(MediaList, AddOrReplaceEntryReplacesAndTracksTheFirstChange) {
    MediaList list{Medium(1, 0x10, "old"), Medium(2, 0x20, "kept")};
    RenumberMediaList(list);
    MediaList changes;

    // The index 9 given by the caller is dropped: a replaced entry keeps the index of the one it
    // replaces, here 0. The position is ignored too, so the second call, with position 1, still
    // replaces the entry at 0.
    MediaEntry renamed = Medium(1, 0x10, "new");
    renamed.index = 9;
    EXPECT_EQ(AddOrReplaceEntry(list, renamed, changes, -1), 0);
    renamed.mediaName = "newer";
    EXPECT_EQ(AddOrReplaceEntry(list, renamed, changes, 1), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].mediaName, "newer");
    EXPECT_EQ(list[0].index, 0);
    EXPECT_EQ(list[0].editState, 3);
    ASSERT_EQ(changes.size(), 1u); // the state before the first change only
    EXPECT_STREQ(changes[0].mediaName, "old");
    // The recorded entry has the old content but already the edit state of a replaced one, so its
    // edit state does not tell what it was before the change.
    EXPECT_EQ(changes[0].editState, 3);

    // A medium added earlier is not unchanged: its replacement records nothing.
    EXPECT_EQ(AddOrReplaceEntry(list, Medium(3, 0x30, "added"), changes, -1), 0);
    EXPECT_EQ(AddOrReplaceEntry(list, Medium(3, 0x30, "re-added"), changes, -1), 0);
    // The edit state goes from 1, added, to 3, replaced, although the medium was never in the list
    // before these two calls.
    EXPECT_EQ(list[2].editState, 3);
    EXPECT_EQ(changes.size(), 1u);

    // Without a CLIP record the identifier alone finds the medium.
    MediaEntry noClip = Medium(7, 0x20, "by id");
    noClip.noClipRecord = 1;
    EXPECT_EQ(AddOrReplaceEntry(list, noClip, changes, -1), 0);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[1].mediaName, "by id");
    EXPECT_EQ(list[1].clipMediaId, 7u);
    // With one, CLIP record and identifier must both match.
    EXPECT_EQ(AddOrReplaceEntry(list, Medium(8, 0x10), changes, -1), 0);
    EXPECT_EQ(list.size(), 4u);
}

TEST(MediaList, AddOrReplaceEntryOnAFullList) {
    MediaList list, changes;
    for (uint32_t i = 0; i < kMaxMediaListEntries; ++i)
        ASSERT_EQ(AddOrReplaceEntry(list, Medium(i + 1, 0x100 + i), changes, -1), 0);
    EXPECT_EQ(AddOrReplaceEntry(list, Medium(500, 0x500), changes, -1), 165);
    EXPECT_EQ(AddOrReplaceEntry(list, Medium(500, 0x500), changes, 3), 165);
    EXPECT_EQ(list.size(), kMaxMediaListEntries);
    // Entry 126 was built with CLIP record 127 and identifier 0x100 + 126, so this pair finds it.
    // A replacement needs no room and must still work on a full list.
    EXPECT_EQ(AddOrReplaceEntry(list, Medium(127, 0x100 + 126, "replaced"), changes, -1), 0);
    EXPECT_STREQ(list[126].mediaName, "replaced");
    EXPECT_EQ(list[126].index, 126);
}
