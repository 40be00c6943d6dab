/*
 * Checks CClipUtil against a clip file that the builders assemble in memory and SetUp writes to a
 * scratch folder before each test. Open picks a medium, priority, quality and resolution; the Save
 * calls then find the matching table item, take one entry out of its container and write it to a
 * file. Both return 1 on success and 0 on failure, and a failed Save must leave no file behind.
 * The static queries need no Open, as they take the path with the call. Tests share the numbers
 * set in Fixture(), so a change there shifts expectations in several of them.
 */
#include "mediadata/clip/ClipUtil.h"

#include "tests/support/ClipBuilders.h"
#include "tests/support/Csc2Builders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace testing_support;

// A container whose "x_std" entry holds text (a plain entry comes out byte for byte) beside
// an "x_08" decoy, or the other way round for the input gamma.
std::string Container(const std::string& standard, const std::string& input = "x_08 decoy") {
    return StoredItem(BuildColorContainer({{"x_08", input}, {"x_std", standard}}));
}

// Medium 0x10, priority bit 4 (flags 0x100), quality 1: level 1 at 600 dpi reads item 1 of
// every table block, level 2 at 1200 dpi item 2. Priority bit 2 is flagged not to be
// offered. Medium 0x20 has flag 0x20000 and a level whose tables are missing.
std::string Fixture() {
    ClipPriorityBuilder p4;
    p4.Key(4).Flags(0x100).QualityMask(1).LevelMask(1, 1 | 2);
    // Levels are bits, yet here they double as item numbers. That works because bits 1 and 2 equal
    // items 1 and 2; a third level would be bit 4 and would need an item number of its own.
    for (uint16_t level : {1, 2}) {
        // Level field 8 holds a resolution code, not a dpi value. The tests read 0 back as 150, 1
        // as 300, 2 as 600 and 3 as 1200.
        p4.LevelField(1, level, 8, level == 1 ? 2 : 3);
        p4.LevelField(1, level, 24, level).LevelField(1, level, 26, level);
        p4.ModeField(1, level, 4, 0x01).ModeField(1, level, 14, level);
        p4.ModeField(1, level, 20, level).ModeField(1, level, 22, level);
    }
    ClipPriorityBuilder p2;
    // Flag 0x10000 is what makes IsPriorityOffered answer 0 for this priority, although bit 2
    // stays in the medium's priority mask. Its one level has code 1, so 300 dpi exists on this
    // medium, but not under priority 4.
    p2.Key(2).Flags(0x10000).QualityMask(2 | 4).LevelMask(2, 4).LevelField(2, 4, 8, 1);
    ClipRecordBuilder ten;
    ten.Id(0x10).Flags(1).PriorityMask(4 | 2).CurrentPriority(4).Priority(p4).Priority(p2);

    ClipPriorityBuilder q;
    // Code 0 makes this level 150 dpi, so Open finds it. Apart from field 14 no item number is
    // set, which leaves the ED table without one.
    q.Key(1).QualityMask(1).LevelMask(1, 1).LevelField(1, 1, 8, 0).ModeField(1, 1, 4, 1);
    q.ModeField(1, 1, 14, 7); // no item 7
    ClipRecordBuilder twenty;
    twenty.Id(0x20).Flags(0x20001).PriorityMask(1).Priority(q);

    ClipFileBuilder f;
    // The blocks belong to f, so what is added through this reference ends up in f.Build().
    ClipBlockSet& b = f.Blocks();
    b.Block(1, 1, "ABCD").Records({ten.Build(), twenty.Build()}).Languages({"JA", "EN"});
    // Plain entries: a text beginning with "csc2" would be taken for a csc2 table.
    b.Items(4, {Container("colour conversion of 600"), Container("colour conversion of 1200")});
    b.Items(5, {Container("o_gamma of 600"), Container("o_gamma of 1200")});
    b.Items(6, {Container("index of 600"), Container("index of 1200")});
    b.Items(8, {Container("Res of 600"), Container("Res of 1200")});
    b.Items(9, {Container("ED of 600"), Container("ED of 1200")});
    // The roles are swapped here: x_08 carries the real text and x_std the decoy, so reading the
    // wrong entry shows up in the file content. The single item serves both resolutions.
    b.Items(14, {Container("x_std decoy", "i_gamma for all")});
    return f.Build();
}

class ClipUtilTest : public ::testing::Test {
protected:
    std::string folder = MakeScratchFolder("cutil");
    // Built from folder, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string clip = folder + "media.cip";
    void SetUp() override { WriteFileBytes(clip, Fixture()); }
    bool Exists(const std::string& file) {
        return GetFileAttributesA((folder + file).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
};

TEST_F(ClipUtilTest, WritesTheSixTableFilesOfTheModeAtTheChosenResolution) {
    struct Case {
        uint16_t dpi;
        const char* suffix;
    };
    // 1200 runs first because its texts are one character longer. If the 600 round wrote over the
    // old files without truncating them, a stray last character would fail the comparison.
    for (const Case& c : {Case{1200, "1200"}, Case{600, "600"}}) {
        SCOPED_TRACE(c.dpi);
        CClipUtil util;
        ASSERT_EQ(util.Open(clip.c_str(), 0x10, 4, 1, c.dpi), 1);
        // The caller passes a dpi value and Open turns it into the level bit: 1200 is code 3,
        // found on level 2, and 600 is code 2, found on level 1.
        EXPECT_EQ(util.GetModeKey().levelBit, c.dpi == 1200 ? 2 : 1);
        EXPECT_EQ(util.GetModeKey().valueBit, 1);
        struct Table {
            int (CClipUtil::*save)(const char*);
            const char* file;
            std::string content;
        };
        const std::string of = std::string(" of ") + c.suffix;
        const Table tables[] = {
            {&CClipUtil::SaveCsc2Table, "csc2.tbl", "colour conversion" + of},
            {&CClipUtil::SaveEdTable, "ED.tbl", "ED" + of},
            {&CClipUtil::SaveIndexTable, "index.tbl", "index" + of},
            {&CClipUtil::SaveInputGammaTable, "i_gamma.tbl", "i_gamma for all"},
            {&CClipUtil::SaveOutputGammaTable, "o_gamma.tbl", "o_gamma" + of},
            {&CClipUtil::SaveResTable, "Res.tbl", "Res" + of},
        };
        for (const Table& t : tables) {
            SCOPED_TRACE(t.file);
            ASSERT_EQ((util.*t.save)((folder + t.file).c_str()), 1);
            EXPECT_EQ(ReadFileBytes(folder + t.file), t.content);
        }
    }
    // The table files replaced the previous round's and left no temporary file.
    EXPECT_EQ(CountFiles(folder), 7);
}

TEST_F(ClipUtilTest, OpenRefusesAPriorityOrResolutionTheMediumLacks) {
    struct Case {
        const char* what;
        std::string path;
        uint16_t id;
        uint32_t priority;
        uint16_t dpi;
    };
    // Several of these values exist elsewhere in the file: 150 dpi and priority 1 on medium 0x20,
    // 300 dpi under priority 2. The search must not stray outside the medium, priority and quality
    // asked for.
    const Case cases[] = {
        {"no level at 150 dpi", clip, 0x10, 4, 150},
        {"no level at 300 dpi in quality 1", clip, 0x10, 4, 300},
        {"priority not offered", clip, 0x10, 1, 600},
        {"unknown medium", clip, 0x99, 4, 600},
        {"missing file", folder + "none.cip", 0x10, 4, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CClipUtil util;
        EXPECT_EQ(util.Open(c.path.c_str(), c.id, c.priority, 1, c.dpi), 0);
        // A failed Open leaves the object unable to save, just like one that was never opened.
        EXPECT_EQ(util.SaveCsc2Table((folder + "csc2.tbl").c_str()), 0);
    }
    CClipUtil unopened;
    EXPECT_EQ(unopened.SaveResTable((folder + "Res.tbl").c_str()), 0);
    EXPECT_FALSE(Exists("csc2.tbl"));
    EXPECT_FALSE(Exists("Res.tbl"));
}

TEST_F(ClipUtilTest, AFailingTableStepWritesNoFile) {
    CClipUtil util;
    // Open succeeds although the tables are missing, since items are looked up when a Save call
    // asks for them. A return of 1 therefore does not promise that each table can be written.
    ASSERT_EQ(util.Open(clip.c_str(), 0x20, 1, 1, 150), 1);
    EXPECT_EQ(util.SaveCsc2Table((folder + "csc2.tbl").c_str()), 0); // item 7 is missing
    EXPECT_EQ(util.SaveEdTable((folder + "ED.tbl").c_str()), 0);     // no item number
    EXPECT_EQ(util.SaveCsc2Table(nullptr), 0);
    EXPECT_FALSE(Exists("csc2.tbl"));
    EXPECT_FALSE(Exists("ED.tbl"));

    // A container without the entry fails after the item was read.
    ClipFileBuilder f;
    ClipPriorityBuilder q;
    // Field 8 is left unset and Open below still accepts 150 dpi, the resolution of code 0. Item 1
    // exists this time, so the failure comes from the missing x_std entry.
    q.Key(1).QualityMask(1).LevelMask(1, 1).ModeField(1, 1, 4, 1).ModeField(1, 1, 14, 1);
    ClipRecordBuilder r;
    r.Id(0x30).PriorityMask(1).Priority(q);
    f.Blocks().Block(1, 1, "ABCD").Records({r.Build()}).Languages({"JA", "EN"});
    f.Blocks().Items(4, {StoredItem(BuildColorContainer({{"x_other", "data"}}))});
    std::string other = folder + "other.cip";
    WriteFileBytes(other, f.Build());
    CClipUtil noEntry;
    ASSERT_EQ(noEntry.Open(other.c_str(), 0x30, 1, 1, 150), 1);
    EXPECT_EQ(noEntry.SaveCsc2Table((folder + "csc2.tbl").c_str()), 0);
    EXPECT_FALSE(Exists("csc2.tbl"));
}

TEST_F(ClipUtilTest, OneShotQueries) {
    const char* path = clip.c_str();
    EXPECT_TRUE(CClipUtil::TestMediaFlag20000(path, 0x20));
    EXPECT_FALSE(CClipUtil::TestMediaFlag20000(path, 0x10));
    EXPECT_FALSE(CClipUtil::TestMediaFlag20000(path, 0x99));
    // The mask is 4 | 2 and still counts priority 2, which is flagged as not offered; a caller
    // needs IsPriorityOffered as well.
    EXPECT_EQ(CClipUtil::GetPriorityMask(path, 0x10), 6u);
    EXPECT_EQ(CClipUtil::GetPriorityMask((folder + "none.cip").c_str(), 0x10), 0u);

    EXPECT_EQ(CClipUtil::IsPriorityOffered(path, 4, 0x10), 1);
    EXPECT_EQ(CClipUtil::IsPriorityOffered(path, 2, 0x10), 0);
    // The answer is 0 for a flagged priority, not for an absent one: bit 1 is missing from the
    // mask 6 and still gives 1.
    EXPECT_EQ(CClipUtil::IsPriorityOffered(path, 1, 0x10), 1); // not selectable

    // Starts at 7, a value no query here returns, so that a 0 afterwards proves the call wrote it.
    // Priority 4 with flags 0x100 gives 1, priority 2 with 0x10000 gives 0.
    int shifted = 7;
    EXPECT_EQ(CClipUtil::GetQualityMask(path, 0x10, 4, &shifted), 1);
    EXPECT_EQ(shifted, 1);
    EXPECT_EQ(CClipUtil::GetQualityMask(path, 0x10, 2, &shifted), 6);
    EXPECT_EQ(shifted, 0);
    shifted = 7;
    EXPECT_EQ(CClipUtil::GetQualityMask(path, 0x10, 1, &shifted), 0);
    EXPECT_EQ(shifted, 0);

    EXPECT_EQ(CClipUtil::GetLevelMask(path, 0x10, 4, 1), 3);
    EXPECT_EQ(CClipUtil::GetLevelMask(path, 0x10, 1, 1), 0);
    EXPECT_EQ(CClipUtil::GetResolutionDpi(path, 0x10, 4, 1, 2), 1200);
    EXPECT_EQ(CClipUtil::GetResolutionDpi(path, 0x10, 2, 2, 4), 300);
    // Level 4 belongs to priority 2; under priority 4 the mask is 3, so there is no resolution to
    // report and the result is 0.
    EXPECT_EQ(CClipUtil::GetResolutionDpi(path, 0x10, 4, 1, 4), 0);
}

} // namespace
