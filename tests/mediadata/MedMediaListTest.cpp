/*
 * Builds MED files whose MIT slots and CLIP records partly match, reads them with
 * ReadMediaListFromMed and checks the list entries, the optional name table and the result codes.
 * The slots decide which entries exist and in what order; a CLIP record adds names and the shown
 * flag when both media id and kind agree. BaseMed() holds the shared example with one slot for
 * each outcome of that join. The remaining tests use small files for a missing CLIP section, the
 * slot count, malformed input and temporary files.
 */
#include "mediadata/MedMediaList.h"

#include "mediadata/MediaNameDef.h"

#include "tests/support/ClipBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testing_support;

// Block 19 in the order of the CLIP name slots: Korean before Simplified Chinese.
const std::vector<std::string> kCodes = {"JA", "EN", "FR", "IT", "DE", "ES", "KO", "SC", "RU"};

// The MIT id goes into KindValue() and is what a slot's media id is matched against; clipId is the
// record's own number, reported as clipMediaId. Names are left for the caller to add.
ClipRecordBuilder ClipMedium(uint16_t clipId, uint8_t kind, uint16_t mitId, uint32_t flags) {
    ClipRecordBuilder r;
    r.Id(clipId).Kind(kind).KindValue(mitId).Flags(flags);
    return r;
}

// One block around the given records plus the language table, so that name slot n of a record
// belongs to kCodes[n].
std::string ClipData(const std::vector<std::string>& records) {
    ClipFileBuilder f;
    f.Blocks().Block(1, 1, "ABCD").Records(records).Languages(kCodes);
    return f.Build();
}

// A slot without names, for tests that look at counts, ids or codes.
std::string Slot(uint32_t id, uint16_t kind) {
    return MedRecordBuilder().MediaId(id).Kind(kind).Build();
}

// Converts to std::wstring so that EXPECT_EQ compares the characters with a wide literal and not
// two pointers.
std::wstring Text(const MediaNameRecord& record, int index) {
    CStringW text = GetMediaNameText(record, index);
    return std::wstring(static_cast<const wchar_t*>(text));
}

class MedMediaListTest : public ::testing::Test {
protected:
    // The test framework makes a new fixture object for each test, so this runs once per test.
    std::string folder = MakeScratchFolder("medlist");

    std::string Write(const std::string& name, const std::string& bytes) {
        WriteFileBytes(folder + name, bytes);
        return folder + name;
    }

    // Four media: a shown one with names in every language, a hidden user-flagged one, one
    // whose CLIP record has the id but another kind, and a user medium.
    std::string BaseMed() {
        MedRecordBuilder shown;
        // The id and kind here match the first CLIP record below, which makes this the fully
        // joined medium.
        shown.MediaId(0x10).BaseMediaId(0x7).Kind(5).EntryKind(1).DryingTime(90);
        // Panel names are numbered from 1 by UI language. The trailing blanks are deliberate: the
        // list drops them, while the name table keeps them.
        shown.PanelName(1, "JP Panel").PanelName(2, "Gloss Photo   ").PanelName(3, "Brillant");
        shown.PanelName(6, "Espa\xf1ol").WidePanelName(7, "SC Panel  ").WidePanelName(8, "KO P");
        shown.WidePanelName(9, "RU P");
        MedRecordBuilder hidden;
        // The user flag is set in the slot, while its CLIP record is hidden, so the two sources of
        // the entry's flags can be seen apart.
        hidden.MediaId(0x11).Kind(5).UserMediaFlag(1).PanelName(2, "Matte");
        MedRecordBuilder otherKind;
        // Kind 6 here against kind 5 in the CLIP record with the same id 0x12.
        otherKind.MediaId(0x12).Kind(6).PanelName(2, "Film");
        MedRecordBuilder user;
        user.MediaId(0xFF00).Kind(50).UserMediaFlag(1).PanelName(2, "Mine");
        const std::string mit = MitImageBuilder()
                                    .Add(shown.Build())
                                    .Add(hidden.Build())
                                    .Add(otherKind.Build())
                                    .Add(user.Build())
                                    .Build();

        ClipRecordBuilder a = ClipMedium(1, 5, 0x10, 0);
        // Japanese in code page 932 (katakana "te"), French in ISO 8859-1.
        a.Name(0, "\x83\x65").Name(1, "Gloss Photo Paper").Name(2, "Papier glac\xe9");
        // CLIP name slots count from 0 and follow kCodes, so they are not simply the UI language
        // less one. Language 9 reads slot 8, but language 7 (SC) reads slot 7, because KO sits
        // before it in slot 6.
        a.Name(7, "SC name").Name(8, "RU name");
        // Flag 0x10 is what hides this medium; the other records have 0 and, where they match a
        // slot, come out as shown.
        ClipRecordBuilder b = ClipMedium(2, 5, 0x11, 0x10);
        b.Name(1, "Matte Paper");
        ClipRecordBuilder c = ClipMedium(3, 5, 0x12, 0);
        c.Name(1, "Wrong kind");
        ClipRecordBuilder d = ClipMedium(4, 50, 0xFF00, 0);
        d.Name(1, "My medium");
        const std::string clip = ClipData({a.Build(), b.Build(), c.Build(), d.Build()});
        return Write("base.med", MedFileBuilder().Kind('0').Mit(mit).Clip(clip).Build());
    }
};

TEST_F(MedMediaListTest, BaseMedJoinsEachSlotWithItsClipRecordByIdAndKind) {
    const std::string path = BaseMed();
    // Three leftover entries would make seven in all if the list were appended to.
    MediaList list(3); // emptied first
    ASSERT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2), 0);
    ASSERT_EQ(list.size(), 4u);

    const MediaEntry& shown = list[0];
    EXPECT_EQ(shown.index, 0);
    EXPECT_EQ(shown.mitPosition, 0);
    EXPECT_EQ(shown.clipMediaId, 1u);
    EXPECT_EQ(shown.mediaId, 0x10u);
    EXPECT_EQ(shown.mediaKind, 5u);
    EXPECT_EQ(shown.flags, kMediaFlagShown);
    EXPECT_EQ(shown.noClipRecord, 0);
    // The media name comes from the CLIP record and the panel name from the MIT slot, which is why
    // the two differ for the same language.
    EXPECT_STREQ(shown.mediaName, "Gloss Photo Paper");
    EXPECT_STREQ(shown.mediaNameEn, "Gloss Photo Paper");
    EXPECT_STREQ(shown.panelName, "Gloss Photo");
    EXPECT_STREQ(shown.panelNameEn, "Gloss Photo");
    // With no display path given, the entry records the path that was read.
    EXPECT_STREQ(shown.sourcePath, path.c_str());
    EXPECT_EQ(shown.entryKind, 1u);
    EXPECT_EQ(shown.mitParams.baseMediaId, 7u);
    EXPECT_EQ(shown.mitParams.dryingTime, 90);
    EXPECT_EQ(shown.editState, kEditUnchanged);

    // Hidden in the CLIP data, but the user-medium flag of the slot still shows.
    EXPECT_EQ(list[1].clipMediaId, 2u);
    EXPECT_EQ(list[1].flags, kMediaFlagUserMedium);
    EXPECT_STREQ(list[1].mediaName, "Matte Paper");

    // The CLIP record has the media id but another kind: no record for this slot.
    EXPECT_EQ(list[2].clipMediaId, 0u);
    EXPECT_EQ(list[2].noClipRecord, 1);
    // Without a record the name is a placeholder, but the English name stays empty. The shown flag
    // is missing too, since it comes from the CLIP record.
    EXPECT_STREQ(list[2].mediaName, kNoClipMediaName);
    EXPECT_STREQ(list[2].mediaNameEn, "");
    EXPECT_EQ(list[2].flags, 0);

    EXPECT_EQ(list[3].clipMediaId, 4u);
    EXPECT_EQ(list[3].mediaId, 0xFF00u);
    EXPECT_EQ(list[3].flags, kMediaFlagShown | kMediaFlagUserMedium);
    EXPECT_EQ(list[3].index, 3);
}

TEST_F(MedMediaListTest, TheUiLanguagePicksMediaAndPanelNames) {
    const std::string path = BaseMed();
    // A language in the table without a name gives an empty string, as for 4; it does not fall
    // back to English. Only numbers outside the table, here 0 and 12, do that. The two names are
    // looked up separately, so 6 and 8 have a panel name but no media name. Text is expected as
    // the code page bytes, not as Unicode.
    struct Case {
        int language;
        const char* mediaName;
        const char* panelName;
    } cases[] = {
        {1, "\x83\x65", "JP Panel"},
        {2, "Gloss Photo Paper", "Gloss Photo"},
        {3, "Papier glac\xe9", "Brillant"},
        {4, "", ""}, // no Italian names
        {6, "", "Espa\xf1ol"},
        {7, "SC name", "SC Panel"}, // UTF-16 big-endian, trailing blanks dropped
        {8, "", "KO P"},
        {9, "RU name", "RU P"},
        {0, "Gloss Photo Paper", "Gloss Photo"}, // outside the table: English
        {12, "Gloss Photo Paper", "Gloss Photo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        MediaList list;
        ASSERT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, "shown as", c.language), 0);
        ASSERT_EQ(list.size(), 4u);
        EXPECT_STREQ(list[0].mediaName, c.mediaName);
        EXPECT_STREQ(list[0].panelName, c.panelName);
        // The English names are filled in whatever the UI language is.
        EXPECT_STREQ(list[0].mediaNameEn, "Gloss Photo Paper");
        EXPECT_STREQ(list[0].panelNameEn, "Gloss Photo");
        EXPECT_STREQ(list[0].sourcePath, "shown as");
        EXPECT_STREQ(list[3].sourcePath, "shown as");
    }
}

TEST_F(MedMediaListTest, NameTableGetsEveryMediumButUserMedia) {
    const std::string path = BaseMed();
    c_medianame_def table;
    MediaList list;
    ASSERT_EQ(ReadMediaListFromMed(path.c_str(), list, &table, nullptr, 2), 0);
    // Four slots give three records. 0x11 is kept although its slot has the user flag, so that
    // flag is not what excludes 0xFF00.
    ASSERT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(table.FindRecord(0xFF00), nullptr);

    const MediaNameRecord* shown = table.FindRecord(0x10);
    ASSERT_NE(shown, nullptr);
    // Text 0 is the media id as four hex digits; the language texts are found through the two
    // index functions.
    EXPECT_EQ(Text(*shown, 0), L"0x0010");
    EXPECT_EQ(Text(*shown, MediaNameTextIndex(1)), L"\x30c6"); // from code page 932
    EXPECT_EQ(Text(*shown, MediaNameTextIndex(2)), L"Gloss Photo Paper");
    EXPECT_EQ(Text(*shown, MediaNameTextIndex(3)), L"Papier glac\xe9");
    // A media name that is missing becomes "unknown" here, where the list has an empty string. A
    // missing panel name stays empty.
    EXPECT_EQ(Text(*shown, MediaNameTextIndex(4)), L"unknown");
    EXPECT_EQ(Text(*shown, MediaNameTextIndex(7)), L"SC name");
    EXPECT_EQ(Text(*shown, MediaNameTextIndex(8)), L"unknown");
    EXPECT_EQ(Text(*shown, MediaNameTextIndex(9)), L"RU name");
    // Panel names as the slot stores them: nothing trimmed.
    EXPECT_EQ(Text(*shown, PanelNameTextIndex(2)), L"Gloss Photo   ");
    EXPECT_EQ(Text(*shown, PanelNameTextIndex(6)), L"Espa\xf1ol");
    EXPECT_EQ(Text(*shown, PanelNameTextIndex(7)), L"SC Panel  ");
    EXPECT_EQ(Text(*shown, PanelNameTextIndex(4)), L"");

    // A slot without a matching CLIP record in a file that has CLIP data.
    const MediaNameRecord* otherKind = table.FindRecord(0x12);
    // The slot is still entered, with its own panel names; the names of the CLIP record with the
    // wrong kind must not slip in.
    ASSERT_NE(otherKind, nullptr);
    for (int language = 1; language <= 9; ++language)
        EXPECT_EQ(Text(*otherKind, MediaNameTextIndex(language)), L"unknown") << language;
    EXPECT_EQ(Text(*otherKind, PanelNameTextIndex(2)), L"Film");
}

TEST_F(MedMediaListTest, WithoutClipDataEveryEntryHasNoClipRecord) {
    const std::string mit =
        MitImageBuilder().Add(Slot(0x20, 5)).Add(Slot(0x21, 5)).Add(Slot(0xFF01, 50)).Build();
    const std::string path = Write("noclip.med", MedFileBuilder().Kind('1').Mit(mit).Build());
    c_medianame_def table;
    MediaList list;
    // A file without CLIP data is a normal case and returns 0, unlike one whose CLIP data cannot
    // be read.
    ASSERT_EQ(ReadMediaListFromMed(path.c_str(), list, &table, nullptr, 2), 0);
    ASSERT_EQ(list.size(), 3u);
    for (const MediaEntry& e : list) {
        EXPECT_EQ(e.noClipRecord, 1);
        EXPECT_EQ(e.clipMediaId, 0u);
        EXPECT_STREQ(e.mediaName, kNoClipMediaName);
    }
    EXPECT_EQ(table.GetCount(), 2u);
    ASSERT_NE(table.FindRecord(0x21), nullptr);
    EXPECT_EQ(Text(*table.FindRecord(0x21), MediaNameTextIndex(1)), L"unknown");
}

TEST_F(MedMediaListTest, OnlyTheSlotsTheHeadCountsAreRead) {
    // Slot 2 is used, but the head counts two.
    const std::string mit = MitImageBuilder()
                                .Add(Slot(0x20, 5))
                                .Add(Slot(0x21, 5))
                                .Add(Slot(0x22, 5))
                                .Counts(2, 0, 2)
                                .Build();
    const std::string path = Write("counted.med", MedFileBuilder().Mit(mit).Build());
    MediaList list;
    ASSERT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].mediaId, 0x21u);
}

TEST_F(MedMediaListTest, EachFailureHasItsCode) {
    const std::string mit = MitImageBuilder().Add(Slot(0x20, 5)).Build();
    const uint32_t mitSize = static_cast<uint32_t>(kMitImageSize);
    // An entry size that agrees with the section size but not with the slots read.
    std::string smallEntries = MitImageBuilder().Add(Slot(0x20, 5)).EntrySize(100).Build();
    // 64 + 128 * 100 = 12864 bytes, so head and section size agree with each other. It must still
    // be refused, because slots are read as 5880 bytes.
    smallEntries.resize(64 + 128 * 100);
    // The codes separate a malformed MIT image (160), unreadable CLIP data (186), a MIT section
    // outside the file (34) and a file whose header cannot be read (162).
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    } cases[] = {
        {"size752705.med",
         MedFileBuilder().Mit(mit + std::string(1, '\0')).MitOffsetSize(100, mitSize + 1).Build(),
         160},
        {"entry100.med", MedFileBuilder().Mit(smallEntries).Build(), 160},
        {"count200.med",
         MedFileBuilder().Mit(MitImageBuilder().Counts(200, 0, 200).Build()).Build(), 160},
        {"badclip.med", MedFileBuilder().Mit(mit).Clip(std::string(300, '\x5a')).Build(), 186},
        // The MIT section lies past the end of the file.
        {"cut.med", MedFileBuilder().Mit(mit).MitOffsetSize(900000, mitSize).Build(), 34},
        // Too short for its header: the CLIP section cannot even be looked for.
        {"short.med", MedFileBuilder().Mit(mit).Build().substr(0, 60), 162},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        MediaList list;
        EXPECT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2), c.expected);
    }
    // A missing file gives the same 162 as one too short for its header.
    MediaList list;
    EXPECT_EQ(ReadMediaListFromMed((folder + "missing.med").c_str(), list, nullptr, nullptr, 2),
              162);
}

TEST_F(MedMediaListTest, NoTemporaryFileIsLeftBehind) {
    const std::string path = BaseMed();
    // The CLIP bytes are filler that cannot be parsed, so this file takes the failing path, which
    // has to clean up as well.
    const std::string bad =
        Write("bad.med", MedFileBuilder().Clip(std::string(300, '\x5a')).Build());
    // Taken just before the reads and compared as a difference, because the folder may already
    // hold other files.
    const int before = CountFiles(ProcessTempFolder());
    MediaList list;
    EXPECT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2), 0);
    EXPECT_EQ(ReadMediaListFromMed(bad.c_str(), list, nullptr, nullptr, 2), 186);
    EXPECT_EQ(CountFiles(ProcessTempFolder()), before);
}

} // namespace
