// The choice tables and the translations of the user medium's settings between the texts of
// the pages, the printer's settings block and a medium's entry.
#include "app/InfoUserMedia.h"

#include "app/ParamMap.h"
#include "tests/support/ProgramResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using testing_support::ProgramResources;

namespace {

// Gives the text of a string resource, or an empty one when no resources are loaded. Tests that
// compare texts therefore keep a ProgramResources object alive first.
std::string Str(UINT id) {
    CString s;
    s.LoadString(id);
    return s.GetString();
}

// Builds the automatic form of a choice: the text of 294 with the concrete choice in brackets
// behind it.
std::string Auto(UINT id) {
    return Str(294) + "(" + Str(id) + ")";
}

// One expected choice. The same choice has two encodings: the code is the byte in the printer's
// settings block, the value is what a medium's entry stores. For id 58 in the second table these
// are 34 and 180.
struct Row {
    uint32_t id;
    uint8_t code;
    int32_t value;
};

// The tables as the settings define them.
const std::vector<std::vector<Row>> kExpectedTables = {
    {{294, 1, 127},
     {295, 20, 5},
     {296, 39, 4},
     {298, 21, 3},
     {299, 40, 2},
     {302, 22, 1},
     {212, 45, 0}},
    {{33, 3, 0},
     {54, 33, 30},
     {57, 4, 60},
     {58, 34, 180},
     {59, 6, 300},
     {60, 7, 600},
     {61, 8, 1800},
     {62, 9, 3600}},
    {{294, 1, 4}, {303, 30, 3}, {304, 31, 2}, {298, 21, 1}, {305, 41, 0}, {306, 25, -1}},
    {{312, 18, 0}, {313, 19, -1}},
    {{307, 1, 0}, {308, 42, 1}, {309, 43, -1}},
    {{99, 0, 0}, {97, 0, 5}, {320, 0, 4}, {298, 0, 3}, {96, 0, 2}, {95, 0, 1}},
};

// Fills the whole block with one byte, so that a field nobody wrote can be told from one that was
// set.
CustomMediaSettings Block(uint8_t fill) {
    CustomMediaSettings b;
    std::memset(&b, fill, sizeof b);
    return b;
}

} // namespace

TEST(ChoiceTables, HoldTheirRowsInComboOrder) {
    ProgramResources resources;
    for (int type = 1; type <= 6; ++type) {
        // Starts at a count no table can have, so a call that returns rows without setting it
        // fails the comparison below.
        int count = -1;
        const ChoiceRow* rows = GetChoiceTable(type, count);
        ASSERT_NE(rows, nullptr) << type;
        // Table types count from 1, the vector from 0.
        const auto& expected = kExpectedTables[type - 1];
        ASSERT_EQ(count, static_cast<int>(expected.size())) << type;
        for (int i = 0; i < count; ++i) {
            // Rows are compared by position, because the order of the rows is part of what callers
            // rely on, not just their contents.
            EXPECT_EQ(rows[i].stringId, expected[i].id) << type << "/" << i;
            EXPECT_EQ(rows[i].settingsCode, expected[i].code) << type << "/" << i;
            EXPECT_EQ(rows[i].entryValue, expected[i].value) << type << "/" << i;
            EXPECT_FALSE(GetChoiceText(rows[i]).IsEmpty()) << "no text for " << rows[i].stringId;
        }
    }
    // Types on either side of 1 to 6 give no table and leave the caller's count alone, so a caller
    // must test the pointer and not the count.
    for (int type : {0, 7, -1}) {
        int count = 99;
        EXPECT_EQ(GetChoiceTable(type, count), nullptr);
        EXPECT_EQ(count, 99);
    }
}

TEST(CInfoUserMedia, StartsEmpty) {
    CInfoUserMedia media;
    EXPECT_TRUE(media.GetMediaName().IsEmpty());
    EXPECT_TRUE(media.GetInkLevelText().IsEmpty());
    EXPECT_EQ(media.assignedMediaId, 0u);
    EXPECT_EQ(media.paperSource, 0);
    // -1 marks that no base medium is chosen; 0 would already name the first one.
    EXPECT_EQ(media.baseMedia.index, -1);
    EXPECT_EQ(media.editedMedia, nullptr);
    for (uint8_t b : media.calibrationTable)
        ASSERT_EQ(b, 0);
}

TEST(CInfoUserMedia, SettingsBlockTakesEveryRowsCode) {
    ProgramResources resources;
    // Pointers to members tie each table to the text it is read from and the byte it fills, so one
    // loop covers five settings. The ink level of table 6 is absent: its rows all carry code 0.
    struct Target {
        int table;
        CString CInfoUserMedia::*text;
        uint8_t CustomMediaSettings::*byte;
    } targets[] = {
        {1, &CInfoUserMedia::headHeightText, &CustomMediaSettings::headHeight},
        {2, &CInfoUserMedia::dryingTimeText, &CustomMediaSettings::inkDryingTime},
        {3, &CInfoUserMedia::adsorptionText, &CustomMediaSettings::adsorptionPower},
        {4, &CInfoUserMedia::borderlessText, &CustomMediaSettings::borderlessPrint},
        {5, &CInfoUserMedia::rollPaperCutText, &CustomMediaSettings::rollPaperCut},
    };
    for (const Target& t : targets) {
        for (const Row& row : kExpectedTables[t.table - 1]) {
            // A new object for each row leaves the other four texts empty, so only the byte under
            // test is expected to change.
            CInfoUserMedia media;
            media.*t.text = Str(row.id).c_str();
            // 0xEE is 238, above the highest code in the tables, 45, so an unwritten byte cannot
            // pass for a right one.
            CustomMediaSettings block = Block(0xEE);
            media.MakeSettingsBlock(&block);
            EXPECT_EQ(block.*t.byte, row.code) << t.table << " " << Str(row.id);
            // The automatic flags and the unused byte stay as the caller set them.
            EXPECT_EQ(block.headHeightAuto, 0xEE);
            EXPECT_EQ(block.adsorptionPowerAuto, 0xEE);
            EXPECT_EQ(block.rollPaperCutAuto, 0xEE);
        }
    }
}

TEST(CInfoUserMedia, SettingsBlockReadsTheAutomaticFormAsTheAutomaticRow) {
    ProgramResources resources;
    CInfoUserMedia media;
    // The bracketed form contains the text of row 296, yet it has to give code 1 of the automatic
    // row and not that row's 39.
    media.headHeightText = Auto(296).c_str();
    media.adsorptionText = Auto(303).c_str();
    // A text that matches no row leaves its byte as the caller filled it. The borderless text is
    // never set here and behaves the same way.
    media.rollPaperCutText = "no such choice";
    // Case does not matter.
    CString drying = Str(58).c_str();
    media.dryingTimeText = drying.MakeUpper();
    CustomMediaSettings block = Block(0x77);
    media.MakeSettingsBlock(&block);
    EXPECT_EQ(block.headHeight, 1);      // not 39
    EXPECT_EQ(block.adsorptionPower, 1); // not 30
    EXPECT_EQ(block.rollPaperCut, 0x77); // left
    EXPECT_EQ(block.borderlessPrint, 0x77);
    EXPECT_EQ(block.inkDryingTime, 34);

    media.MakeSettingsBlock(nullptr); // nothing to fill, nothing happens
}

TEST(CInfoUserMedia, TextsFromSettingsBlock) {
    ProgramResources resources;
    struct Case {
        // The first three settings are each followed by their automatic flag. 39 with flag 1 reads
        // as the bracketed form of 296, while 39 with flag 0 reads as plain 296.
        CustomMediaSettings block;
        std::string head, adsorption;
    } cases[] = {
        {{39, 1, 25, 0, 42, 0, 19, 33}, Auto(296), Str(306)},
        {{39, 0, 30, 1, 42, 0, 19, 33}, Str(296), Auto(303)},
        {{1, 0, 1, 0, 42, 0, 19, 33}, Str(294), Str(294)},
    };
    for (const Case& c : cases) {
        CInfoUserMedia media;
        // The block has no ink level, so filling the texts from it must not touch this one.
        media.inkLevelText = "kept";
        media.SetTextsFromSettings(c.block);
        EXPECT_EQ(std::string(media.GetHeadHeightText()), c.head);
        EXPECT_EQ(std::string(media.GetAdsorptionPowerText()), c.adsorption);
        // The remaining codes are the same in each case: 42 gives text 308, 19 gives 313 and 33
        // gives 54.
        EXPECT_EQ(std::string(media.GetRollPaperCutText()), Str(308));
        EXPECT_EQ(std::string(media.GetBorderlessPrintText()), Str(313));
        EXPECT_EQ(std::string(media.GetInkDryingTimeText()), Str(54));
        EXPECT_EQ(media.GetInkLevelText(), "kept");
    }

    // Codes without a row leave those texts as they were.
    CInfoUserMedia media;
    media.rollPaperCutText = "cut";
    media.borderlessText = "border";
    media.dryingTimeText = "dry";
    // 200 is a code in none of the tables, so nothing is replaced by a default and no text is
    // cleared.
    media.SetTextsFromSettings({200, 0, 200, 0, 200, 0, 200, 200});
    EXPECT_EQ(media.rollPaperCutText, "cut");
    EXPECT_EQ(media.borderlessText, "border");
    EXPECT_EQ(media.dryingTimeText, "dry");
    EXPECT_TRUE(media.headHeightText.IsEmpty());

    // What is read back gives the same block again.
    CInfoUserMedia again;
    // Code 1 occurs in tables 1, 3 and 5 with different texts, so the roll-paper cut survives the
    // round trip only if each setting is looked up in its own table: 1 becomes text 307 and then 1
    // again.
    CustomMediaSettings sent = {40, 0, 41, 0, 1, 0, 18, 9};
    again.SetTextsFromSettings(sent);
    CustomMediaSettings block = Block(0);
    again.MakeSettingsBlock(&block);
    EXPECT_EQ(block.headHeight, 40);
    EXPECT_EQ(block.adsorptionPower, 41);
    EXPECT_EQ(block.rollPaperCut, 1);
    EXPECT_EQ(block.borderlessPrint, 18);
    EXPECT_EQ(block.inkDryingTime, 9);
}

TEST(CInfoUserMedia, InkLevelFromItsText) {
    ProgramResources resources;
    // The level is the entry value of the matching row, so text 320 gives 4. An empty or unknown
    // text gives -1, which cannot be mistaken for level 0 of text 99.
    struct Case {
        std::string text;
        int level;
    } cases[] = {
        {Str(320), 4}, {Str(99), 0}, {Str(95), 1}, {Str(298), 3}, {"", -1}, {"unknown", -1},
    };
    for (const Case& c : cases) {
        CInfoUserMedia media;
        media.inkLevelText = c.text.c_str();
        EXPECT_EQ(media.GetInkLevel(), c.level) << c.text;
    }
    CInfoUserMedia lower;
    lower.inkLevelText = Str(320).c_str();
    // The lookup ignores case here as it does for the settings block.
    lower.inkLevelText.MakeLower();
    EXPECT_EQ(lower.GetInkLevel(), 4);
}

TEST(CInfoUserMedia, InkLevelWithoutTextsMatchesNothing) {
    // No library loaded: every row's text is empty, and an empty setting names none of them.
    CInfoUserMedia media;
    EXPECT_EQ(media.GetInkLevel(), -1);
}

namespace {

// A complete custom medium whose settings each hit a row of the tables. The tests change single
// fields of it to break one lookup at a time.
MediaEntry UserMedium() {
    MediaEntry e;
    e.mediaId = 0xFF03;
    e.mediaName = "My glossy";
    e.panelName = "Glossy P";
    e.panelNameEn = "GLOSSY";
    e.mitParams.baseMediaId = 0x0102;
    e.mitParams.calibrated = 1;
    e.mitParams.inkLevel = 4;
    // 0x7F is 127, the entry value of the automatic row, text 294.
    e.mitParams.headHeight = 0x7F;
    e.mitParams.suction = 0xFF; // -1
    e.mitParams.rollPaperCut = 0xFF;
    e.mitParams.borderless = 0;
    e.mitParams.dryingTime = 1800;
    return e;
}

// The base medium that the fixture refers to stands second, so a lookup that simply takes the
// first entry is caught.
MediaList BaseList() {
    MediaList list(2);
    list[0].mediaId = 0x0101;
    list[1].mediaId = 0x0102;
    list[1].mediaName = "Base";
    return list;
}

} // namespace

TEST(CInfoUserMedia, TextsFromAnEditedMedium) {
    ProgramResources resources;
    CInfoUserMedia media;
    MediaEntry e = UserMedium();
    ASSERT_EQ(media.SetTextsFromRecord(&e, BaseList(), nullptr), 0);
    EXPECT_EQ(media.GetMediaName(), "My glossy");
    EXPECT_EQ(media.GetPanelName(), "Glossy P");
    EXPECT_EQ(media.GetAsciiPanelName(), "GLOSSY");
    EXPECT_EQ(media.baseMedia.mediaName, "Base");
    ASSERT_NE(media.editedMedia, nullptr);
    EXPECT_EQ(media.editedMedia->mediaId, 0xFF03u);
    EXPECT_EQ(std::string(media.GetInkLevelText()), Str(320));
    EXPECT_EQ(std::string(media.GetHeadHeightText()), Str(294));
    // The stored byte 0xFF has to be read as signed: as -1 it finds the rows 306 and, for the cut,
    // 309; as 255 it would find none.
    EXPECT_EQ(std::string(media.GetAdsorptionPowerText()), Str(306));
    EXPECT_EQ(std::string(media.GetRollPaperCutText()), Str(309));
    EXPECT_EQ(std::string(media.GetBorderlessPrintText()), Str(312));
    // The drying time is kept as 1800 in the entry and matches the row of text 61 exactly.
    EXPECT_EQ(std::string(media.GetInkDryingTimeText()), Str(61));
    EXPECT_EQ(media.adjustmentDone, 1);
    EXPECT_EQ(media.vendorMediaId, 0u); // not in vendor mode
}

TEST(CInfoUserMedia, ValuesWithoutARowLeaveTheirTexts) {
    ProgramResources resources;
    CInfoUserMedia media;
    media.dryingTimeText = "before";
    media.headHeightText = "head";
    MediaEntry e = UserMedium();
    // 45 lies between the rows for 30 and 60 and is not rounded to either. The call still
    // succeeds, and just this text and the head height's keep what they held.
    e.mitParams.dryingTime = 45;
    e.mitParams.headHeight = 9;
    ASSERT_EQ(media.SetTextsFromRecord(&e, BaseList(), nullptr), 0);
    EXPECT_EQ(media.dryingTimeText, "before");
    EXPECT_EQ(media.headHeightText, "head");
}

TEST(CInfoUserMedia, VendorModeTakesTheMediumsIdentifier) {
    ProgramResources resources;
    ParamMap params;
    // Only with this mode in the parameters is the vendor identifier filled; with no map it stays
    // 0, as the test of the edited medium shows.
    params.SetParamString(kParamSpecialMode, "VENDOR");
    CInfoUserMedia media;
    MediaEntry e = UserMedium();
    e.mediaId = 150;
    ASSERT_EQ(media.SetTextsFromRecord(&e, BaseList(), &params), 0);
    EXPECT_EQ(media.vendorMediaId, 150u);
}

TEST(CInfoUserMedia, MissingBaseMediumOrEntry) {
    ProgramResources resources;
    CInfoUserMedia media;
    media.mediaName = "typed";
    MediaEntry e = UserMedium();
    e.mitParams.baseMediaId = 0x0999;
    // 0x0999 is not in the base list. The base medium has to be found before any text is written,
    // so the typed name survives and the ink level stays empty.
    EXPECT_EQ(media.SetTextsFromRecord(&e, BaseList(), nullptr), 182);
    EXPECT_EQ(media.mediaName, "typed");
    EXPECT_TRUE(media.inkLevelText.IsEmpty());
    // A null entry has its own result, distinct from a missing base medium.
    EXPECT_EQ(media.SetTextsFromRecord(nullptr, BaseList(), nullptr), -1);
}

TEST(CInfoUserMedia, EditedMediumIsAnOwnedCopy) {
    CInfoUserMedia media;
    MediaEntry e = UserMedium();
    media.SetUserMediaEntry(e);
    // Changes the source after the call; the stored medium would follow if it merely pointed at
    // the caller's entry.
    e.mediaName = "changed later";
    ASSERT_NE(media.editedMedia, nullptr);
    EXPECT_EQ(media.editedMedia->mediaName, "My glossy");
    MediaEntry other;
    other.mediaId = 7;
    // A second call replaces the earlier copy instead of keeping the first one.
    media.SetUserMediaEntry(other);
    EXPECT_EQ(media.editedMedia->mediaId, 7u);
}
