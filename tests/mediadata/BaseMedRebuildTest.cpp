/*
 * Exercises RebuildBaseMed and its thread procedure on real files built in scratch folders. A
 * typical test writes a base ".med" from fixture media, reads it into a MediaList, edits, reorders
 * or extends that list, rebuilds, and then inspects the result twice: as raw bytes at the format's
 * offsets and through the readers. The MIT section is cut out and checked slot by slot, while the
 * CLIP section is loaded by the CLIP library. The list must be read before it is edited, since its
 * entries refer to the file their records come from. Failure tests also compare the file's bytes
 * before and after and count leftover work files.
 */
#include "mediadata/BaseMedRebuild.h"

#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/clip/ClipImage.h"
#include "tests/support/BaseMedFixture.h"
#include "tests/support/ClipBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"
#include "base/ResultCodes.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <process.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// Bits of the flags word that CLIP_GetMediaFlags returns. Hidden is the inverse of a list entry's
// kMediaFlagShown: clearing that flag in the list must set this bit in the CLIP data.
constexpr uint32_t kHidden = 0x10;
// Set on media that came in from another ".med". The mark matters at deletion: an imported medium
// leaves the CLIP data, while one of the data's own stays there unlisted.
constexpr uint32_t kImported = 0x08;

// Header and MIT head fields, read at the offsets of the formats.
constexpr size_t kMedUpdated = 31, kMedCounter = 43, kMedRegion = 47, kMedMitOffset = 49;
// Offset and size are 32-bit little-endian numbers in the header, whereas the MIT's own numbers
// are big-endian. Reading one with the other's helper gives a wrong position or count.
constexpr size_t kMedClipOffset = 65, kMedClipSize = 69;
// Offsets from the start of the MIT section, not of the file, so they are applied to what MitOf
// returns. Count and version are 16-bit.
constexpr size_t kHeadMitId = 2, kHeadText = 16, kHeadCount = 34, kHeadKindOne = 36;
constexpr size_t kHeadOther = 37, kHeadVersion = 40;
constexpr size_t kClipCounter = 25, kClipRegion = 23;
constexpr size_t kRecUserFlag = 402;

// Media of the base: the MIT holds A, B and C (CLIP ids 1, 2, 3), the CLIP data two media
// more that no MIT slot names (5 and 4).
const BaseMedMedium kOrphanFront = {0x1F5, 5, 3, "Orphan5", "O5", 0, 0, 0x01, false};
// The first two numbers are the media id and the CLIP id, which the tests compare separately: MIT
// slots carry the first, ReadClip reports the second. The last field says whether the medium gets
// an MIT slot.
const BaseMedMedium kA = {0x101, 1, 3, "Alpha", "PanelA", 1, 0, 0x01, true};
const BaseMedMedium kOrphanMiddle = {0x1F4, 4, 3, "Orphan4", "O4", 0, 0, 0x01, false};
const BaseMedMedium kB = {0x102, 2, 3, "Bravo", "PanelB", 0, 0, 0x01, true};
// Carries the user-medium mark from the start, so a test can clear it here and set it on A in the
// same rebuild.
const BaseMedMedium kC = {0x103, 3, 50, "Charlie", "PanelC", 0, 1, 0x01, true};

// As a rebuild leaves them: the CLIP media the list does not name behind the listed ones.
std::vector<BaseMedMedium> BaseMedia() {
    // With the unlisted media already at the back, a list in its original order asks for no move
    // in the CLIP data. The reorder test builds its own order to get the opposite.
    return {kA, kB, kC, kOrphanFront, kOrphanMiddle};
}

// The header's update date as eight characters, year, month and day with two digits each: 5 March
// 2031 gives "31/03/05". It uses local time, so the rebuild's stamp has to come from the local
// date too.
std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.wYear % 100, now.wMonth, now.wDay);
    return text;
}

// Joins the two halves of the file time into one number, so that a rewrite with identical bytes
// still shows as a later value. Returns 0 when the attributes cannot be read.
uint64_t LastWrite(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

// The CLIP section of a ".med" as the CLIP reader sees it.
struct ClipView {
    // The vectors run in parallel: index i in each belongs to the medium at place i of the CLIP
    // data. The order itself is part of what the tests check.
    std::vector<uint16_t> ids;
    std::vector<uint32_t> flags;
    std::vector<std::string> englishNames;
    std::string raw;

    // Index of a CLIP id in the parallel vectors, or ids.size() when it is absent. That value is
    // past the end, so a caller that indexes flags with the result needs an id known to be
    // present.
    size_t Position(uint16_t id) const {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id)
                return i;
        return ids.size();
    }
};

// Takes the path of a ".med", cuts its CLIP section out by the header's offset and size, and
// writes it to a file of its own, because CLIP_LoadImage reads from a path. Going through the
// library shows that the rebuilt section is loadable as well as right in its bytes.
ClipView ReadClip(const std::string& med, const std::string& scratch) {
    ClipView view;
    const std::string bytes = ReadFileBytes(med);
    view.raw = bytes.substr(GetU32LE(bytes, kMedClipOffset), GetU32LE(bytes, kMedClipSize));
    const std::string clipPath = scratch + "view.cip";
    WriteFileBytes(clipPath, view.raw);
    // The first call, without a buffer, asks for the size needed. The second must fill exactly
    // that many bytes.
    const uint32_t size = CLIP_LoadImage(clipPath.c_str(), nullptr, 0);
    EXPECT_GT(size, 0u);
    std::vector<uint8_t> block(size, 0);
    ClipImage* image = reinterpret_cast<ClipImage*>(block.data());
    EXPECT_EQ(CLIP_LoadImage(clipPath.c_str(), image, size), size);
    // Places in the CLIP image count from 1, unlike the vectors they are copied into.
    for (int n = 1; n <= CLIP_GetMediaCount(image); ++n) {
        uint16_t id = 0;
        uint32_t flags = 0;
        // A name field is 64 bytes, and the extra zeroed byte ends the string even when the name
        // fills the field.
        char name[65] = {};
        EXPECT_EQ(CLIP_GetMediaIdAt(image, n, &id), 1);
        EXPECT_EQ(CLIP_GetMediaFlags(image, id, &flags), 1);
        CLIP_GetMediaName(image, id, "EN", name);
        view.ids.push_back(id);
        view.flags.push_back(flags);
        view.englishNames.push_back(name);
    }
    return view;
}

// The MIT section of a ".med", from where its header says.
std::string MitOf(const std::string& med) {
    // Takes the file's bytes, not its path, so one read can serve several checks. Following the
    // header's offset instead of assuming the section starts right behind the header keeps it
    // valid for files with a gap.
    return med.substr(GetU32LE(med, kMedMitOffset), kMitImageSize);
}

std::string Slot(const std::string& mit, size_t index) {
    return mit.substr(kMitHeadSize + index * kMitSlotSize, kMitSlotSize);
}

// The id is stored as two big-endian 16-bit halves, the high one first: 0x101 lies in the slot as
// 00 00 01 01 and comes back as (0 << 16) | 0x0101.
uint32_t SlotMediaId(const std::string& mit, size_t index) {
    return (uint32_t(GetU16BE(mit, kMitHeadSize + index * kMitSlotSize)) << 16) |
           GetU16BE(mit, kMitHeadSize + index * kMitSlotSize + 2);
}

class BaseMedRebuildTest : public ::testing::Test {
protected:
    std::string folder = MakeScratchFolder("rebuild");
    // Kept apart from the model folder because ReadClip leaves view.cip here, which would
    // otherwise be counted by ExpectNoWorkFiles.
    std::string scratch = MakeScratchFolder("rebuildview");
    // Built from folder, so it must be declared after it: members are initialised in the order of
    // their declaration.
    std::string base = folder + "QZW1base.med";

    std::string Put(const std::string& name, const std::string& bytes) {
        WriteFileBytes(folder + name, bytes);
        return folder + name;
    }
    // A failed read is reported but does not stop the test, so callers that index the list first
    // assert its size where it matters.
    MediaList Read(const std::string& med, int language = 2) {
        MediaList list;
        EXPECT_EQ(ReadMediaListFromMed(med.c_str(), list, nullptr, nullptr, language), 0);
        return list;
    }
    // A null target rebuilds the base in place. When the caller has no interest in the changed
    // flag, a local one takes it, so RebuildBaseMed gets a valid pointer here in either case.
    int Rebuild(const MediaList& list, const MediaList& removed, int* changed = nullptr,
                int language = 2, const char* target = nullptr, int regionId = 3) {
        int local = -1;
        int rc = RebuildBaseMed(base.c_str(), target, list, removed, regionId,
                                changed ? changed : &local, language);
        return rc;
    }
    // Nothing of the rebuild's work files stays: the model folder holds only its files, the
    // temporary folder none.
    void ExpectNoWorkFiles(int filesInFolder = 1) {
        // The count covers the test's own files as well: a test that put a mini ".med" or a second
        // target beside the base passes 2.
        EXPECT_EQ(CountFiles(folder), filesInFolder);
        EXPECT_EQ(CountFiles(ProcessTempFolder()), 0);
    }
};

TEST_F(BaseMedRebuildTest, AnUnchangedListLeavesTheFileAsItIs) {
    const std::string before = BuildBaseMed(BaseMedia());
    Put("QZW1base.med", before);
    const uint64_t written = LastWrite(base);
    Sleep(20); // a rewrite would get a later time
    int changed = -1;
    // No entry was edited and nothing is removed, so the rebuild must find by comparison that
    // there is nothing to write. Equal bytes alone would not prove that, hence the check of the
    // write time below.
    EXPECT_EQ(Rebuild(Read(base), MediaList(), &changed, 2, nullptr, 3), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(ReadFileBytes(base) == before);
    EXPECT_EQ(LastWrite(base), written);
    ExpectNoWorkFiles();
}

TEST_F(BaseMedRebuildTest, ReorderMovesMitSlotsAndClipMediaUnlistedOnesKeepTheirOrderBehind) {
    // The unlisted media stand before and between the listed ones, giving the CLIP order 5, 1, 4,
    // 2, 3. Moving the listed media to the front therefore has to carry both of them along.
    const std::string before = BuildBaseMed({kOrphanFront, kA, kOrphanMiddle, kB, kC});
    Put("QZW1base.med", before);
    MediaList list = Read(base);
    ASSERT_EQ(list.size(), 3u);
    const MediaList reordered = {list[2], list[0], list[1]}; // C, A, B
    int changed = -1;
    ASSERT_EQ(Rebuild(reordered, MediaList(), &changed, 2, nullptr, 4), 0);
    EXPECT_EQ(changed, 1);
    ExpectNoWorkFiles();

    const std::string after = ReadFileBytes(base);
    EXPECT_EQ(ValidateMedFile(base.c_str(), '0', "QZW1HEAD", nullptr, nullptr), 0);
    const std::string mit = MitOf(after);
    EXPECT_EQ(SlotMediaId(mit, 0), kC.mediaId);
    EXPECT_EQ(SlotMediaId(mit, 1), kA.mediaId);
    EXPECT_EQ(SlotMediaId(mit, 2), kB.mediaId);
    EXPECT_TRUE(Slot(mit, 1) == Slot(MitOf(before), 0)); // A's record as it was
    EXPECT_EQ(GetU16BE(mit, kHeadCount), 3);
    EXPECT_EQ(static_cast<uint8_t>(mit[kHeadKindOne]), 1); // A
    // B and C, the two media that the neighbouring counter leaves out. The two counters add up to
    // the media count of 3.
    EXPECT_EQ(static_cast<uint8_t>(mit[kHeadOther]), 2);
    // Slots behind the last medium must be all zero, so no record of an earlier, longer table
    // lingers in the image.
    for (size_t i = 3; i < kMitSlotCount; ++i)
        ASSERT_TRUE(Slot(mit, i) == std::string(kMitSlotSize, '\0')) << "slot " << i;
    // A rebuild that changes the file raises the MIT version by 1000, as the later tests with two
    // rebuilds and with wrapping show.
    EXPECT_EQ(GetU16BE(mit, kHeadVersion), 2000);
    EXPECT_EQ(mit.substr(kHeadText, 4), "V100");

    // Listed media first in list order, then 5 and 4 in the order they had.
    const ClipView clip = ReadClip(base, scratch);
    EXPECT_EQ(clip.ids, (std::vector<uint16_t>{3, 1, 2, 5, 4}));
    EXPECT_EQ(clip.raw.substr(kClipCounter, 3), "005");
    EXPECT_EQ(clip.raw.substr(kClipRegion, 2), "AS"); // region id 4
    EXPECT_EQ(after.substr(kMedCounter, 3), "008");
    EXPECT_EQ(after.substr(kMedUpdated, 8), Today());
    EXPECT_EQ(after.substr(kMedRegion, 2), "AS");
    // Everything else of the header as it was.
    EXPECT_EQ(after.substr(0, kMedUpdated), before.substr(0, kMedUpdated));
    // The four bytes between the date, which ends at 39, and the counter at 43.
    EXPECT_EQ(after.substr(kMedUpdated + 8, kMedCounter - kMedUpdated - 8),
              before.substr(kMedUpdated + 8, kMedCounter - kMedUpdated - 8));
    // From the MIT offset at 49 to the header's end at 100. It includes the section offsets and
    // the CLIP size, which stay because a reorder moves records without changing their sizes.
    EXPECT_EQ(after.substr(kMedMitOffset, 51), before.substr(kMedMitOffset, 51));

    // Read back: the list in its new order.
    const MediaList back = Read(base);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].mediaId, kC.mediaId);
    EXPECT_EQ(back[0].clipMediaId, 3u);
    EXPECT_STREQ(back[1].mediaName, "Alpha");
}

TEST_F(BaseMedRebuildTest, ShowHideAndTheUserMarkGoIntoClipFlagsAndMitRecords) {
    Put("QZW1base.med", BuildBaseMed(BaseMedia()));
    MediaList list = Read(base);
    list[1].flags &= ~kMediaFlagShown;      // hide B
    list[2].flags &= ~kMediaFlagUserMedium; // C no longer marked
    list[0].flags |= kMediaFlagUserMedium;  // A marked
    ASSERT_EQ(Rebuild(list, MediaList()), 0);

    const ClipView clip = ReadClip(base, scratch);
    EXPECT_EQ(clip.ids, (std::vector<uint16_t>{1, 2, 3, 5, 4}));
    EXPECT_EQ(clip.flags[clip.Position(2)] & kHidden, kHidden);
    EXPECT_EQ(clip.flags[clip.Position(1)] & kHidden, 0u);
    EXPECT_EQ(clip.flags[clip.Position(3)] & kHidden, 0u);
    const std::string mit = MitOf(ReadFileBytes(base));
    // The user mark goes into the MIT record, in the slot of the medium's place in the list: slot
    // 0 is A and slot 2 is C. Showing and hiding goes into the CLIP flags instead.
    EXPECT_EQ(Slot(mit, 0)[kRecUserFlag], 1);
    EXPECT_EQ(Slot(mit, 2)[kRecUserFlag], 0);

    // And shown again.
    list[1].flags |= kMediaFlagShown;
    ASSERT_EQ(Rebuild(list, MediaList()), 0);
    // The place is taken from the view read before this rebuild. That holds because a change of
    // flags does not move any medium.
    EXPECT_EQ(ReadClip(base, scratch).flags[clip.Position(2)] & kHidden, 0u);
    EXPECT_EQ(Read(base)[1].flags & kMediaFlagShown, kMediaFlagShown);
}

TEST_F(BaseMedRebuildTest, RenamesChangeTheFieldsOfTheUiLanguageOnly) {
    // clipSlot picks the name within the medium's CLIP record and panelOffset the panel field
    // within its MIT record. The two follow different orders: language 8 has CLIP slot 6 but the
    // panel field at 212, behind that of language 7. Wide fields take 40 bytes, the others 20.
    struct Case {
        int language;
        size_t clipSlot;
        size_t panelOffset; // in the MIT record
        bool wide;
    } cases[] = {
        {1, 0, 12, false},  {2, 1, 32, false}, {3, 2, 52, false},
        {6, 5, 112, false}, {7, 7, 132, true}, {8, 6, 212, true},
        {9, 8, 252, true},  {0, 1, 32, false}, // any other value: English
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const std::string before = BuildBaseMed(BaseMedia());
        Put("QZW1base.med", before);
        MediaList list = Read(base, c.language);
        list[1].mediaName = "Bravo renamed";
        // The new text alone is not the whole edit: each name has its own changed mark, set beside
        // it here.
        list[1].mediaNameChanged = 1;
        list[1].panelName = "New panel";
        list[1].panelNameChanged = 1;
        ASSERT_EQ(Rebuild(list, MediaList(), nullptr, c.language), 0);

        // The CLIP name of that slot, the others as they were.
        const std::string after = ReadFileBytes(base);
        const MediaList back = Read(base, c.language);
        EXPECT_STREQ(back[1].mediaName, "Bravo renamed");
        const std::string clipBefore = before.substr(GetU32LE(before, kMedClipOffset));
        const std::string clipAfter = after.substr(GetU32LE(after, kMedClipOffset));
        // The terminator is part of the search, so the match has to be the complete name and not
        // the beginning of a longer one.
        const size_t nameAt = clipBefore.find(FixtureClipName(kB, c.clipSlot) + '\0');
        ASSERT_NE(nameAt, std::string::npos);
        // The field is cleared to its end: 13 characters and 51 zero bytes make 64, leaving
        // nothing of a longer former name.
        EXPECT_EQ(clipAfter.substr(nameAt, 64),
                  std::string("Bravo renamed") + std::string(51, '\0'));
        // The comparison starts at 32 because the CLIP head before that holds the region at 23 and
        // the save counter at 25, which a rebuild may rewrite.
        EXPECT_TRUE(clipAfter.substr(32, nameAt - 32) == clipBefore.substr(32, nameAt - 32));
        EXPECT_TRUE(clipAfter.substr(nameAt + 64) == clipBefore.substr(nameAt + 64));

        // The panel field of that language, the other fields as they were.
        const std::string record = Slot(MitOf(after), 1);
        const std::string old = Slot(MitOf(before), 1);
        std::string field(c.wide ? 40 : 20, '\0');
        const std::string text = "New panel";
        // Wide panel names are 16-bit characters with the high byte first, so the letter lands on
        // the odd byte: "N" at 1, "e" at 3, up to the last "l" at 17.
        for (size_t i = 0; i < text.size(); ++i)
            field[c.wide ? 2 * i + 1 : i] = text[i];
        EXPECT_EQ(record.substr(c.panelOffset, field.size()), field);
        EXPECT_TRUE(record.substr(0, c.panelOffset) == old.substr(0, c.panelOffset));
        EXPECT_TRUE(record.substr(c.panelOffset + field.size()) ==
                    old.substr(c.panelOffset + field.size()));
    }
}

TEST_F(BaseMedRebuildTest, AnAddedMediumJoinsMitAndClipAndDeletingItTakesItOut) {
    Put("QZW1base.med", BuildBaseMed(BaseMedia()));
    // Its CLIP id 9 does not occur in the base, so the medium has to be added to the CLIP data
    // instead of replacing a record there.
    const BaseMedMedium d = {0x1A0, 9, 3, "Delta", "PanelD", 1, 0, 0x01, true};
    const std::string mini = Put("delta.med", BuildMiniMed(d));
    MediaList list = Read(base);
    MediaList added = Read(mini);
    ASSERT_EQ(added.size(), 1u);
    added[0].editState = kEditAdded;
    list.insert(list.begin() + 1, added[0]); // A, D, B, C
    int changed = -1;
    ASSERT_EQ(Rebuild(list, MediaList(), &changed), 0);
    EXPECT_EQ(changed, 1);
    ExpectNoWorkFiles(2);

    std::string after = ReadFileBytes(base);
    EXPECT_EQ(ValidateMedFile(base.c_str(), '0', "QZW1HEAD", nullptr, nullptr), 0);
    std::string mit = MitOf(after);
    EXPECT_EQ(GetU16BE(mit, kHeadCount), 4);
    EXPECT_EQ(static_cast<uint8_t>(mit[kHeadKindOne]), 2); // A and D
    // The record is copied from the mini file's first slot byte for byte; being added does not
    // alter it.
    EXPECT_TRUE(Slot(mit, 1) == Slot(MitOf(ReadFileBytes(mini)), 0));
    ClipView clip = ReadClip(base, scratch);
    EXPECT_EQ(clip.ids, (std::vector<uint16_t>{1, 9, 2, 3, 5, 4}));
    EXPECT_EQ(clip.flags[1] & kImported, kImported);
    EXPECT_EQ(clip.englishNames[1], "Delta");
    // The CLIP section is the last in the file, so its size must reach exactly to the end. A stale
    // size after growing or shrinking would show here.
    EXPECT_EQ(GetU32LE(after, kMedClipSize), after.size() - GetU32LE(after, kMedClipOffset));
    const MediaList withD = Read(base);
    ASSERT_EQ(withD.size(), 4u);
    EXPECT_STREQ(withD[1].mediaName, "Delta");
    EXPECT_EQ(withD[1].noClipRecord, 0);

    // Delete D (imported: it leaves the CLIP data) and B (the data's own: it stays there,
    // unlisted, behind the listed media).
    MediaList removed = {withD[1], withD[2]};
    for (MediaEntry& e : removed)
        e.editState = kEditDeleted;
    // withD is A, D, B, C, so the new list is A, C. The removed media are handed over separately,
    // marked as deleted, besides being absent from the list.
    ASSERT_EQ(Rebuild({withD[0], withD[3]}, removed, &changed), 0);
    EXPECT_EQ(changed, 1);
    after = ReadFileBytes(base);
    EXPECT_EQ(ValidateMedFile(base.c_str(), '0', "QZW1HEAD", nullptr, nullptr), 0);
    mit = MitOf(after);
    EXPECT_EQ(GetU16BE(mit, kHeadCount), 2);
    EXPECT_EQ(SlotMediaId(mit, 0), kA.mediaId);
    EXPECT_EQ(SlotMediaId(mit, 1), kC.mediaId);
    EXPECT_TRUE(Slot(mit, 2) == std::string(kMitSlotSize, '\0'));
    clip = ReadClip(base, scratch);
    // D's id 9 is gone. B's id 2 moves behind the listed media but stays ahead of 5 and 4, the
    // order these three had before.
    EXPECT_EQ(clip.ids, (std::vector<uint16_t>{1, 3, 2, 5, 4}));
    EXPECT_EQ(GetU32LE(after, kMedClipSize), after.size() - GetU32LE(after, kMedClipOffset));
    EXPECT_EQ(GetU16BE(mit, kHeadVersion), 3000);
}

// The data's own medium stays in the CLIP data when it is deleted; imported again later, its
// new version takes that place. A medium of a CLIP id another listed medium shows is refused.
TEST_F(BaseMedRebuildTest, AnOwnMediumDeletedEarlierComesBackInItsPlace) {
    Put("QZW1base.med", BuildBaseMed(BaseMedia()));
    MediaList list = Read(base);
    MediaList removed = {list[1]};
    removed[0].editState = kEditDeleted;
    // B is one of the data's own media, so its CLIP record stays behind and the later import meets
    // a record with the same CLIP id.
    ASSERT_EQ(Rebuild({list[0], list[2]}, removed), 0);
    ASSERT_EQ(ReadClip(base, scratch).ids, (std::vector<uint16_t>{1, 3, 2, 5, 4}));

    BaseMedMedium back = kB;
    back.name = "Bravo back";
    back.panel = "PanelB3";
    MediaList again = Read(Put("bravo3.med", BuildMiniMed(back)));
    ASSERT_EQ(again.size(), 1u);
    again[0].editState = kEditAdded;
    MediaList now = Read(base);
    now.push_back(again[0]); // A, C, B
    ASSERT_EQ(Rebuild(now, MediaList()), 0);
    const ClipView clip = ReadClip(base, scratch);
    // The ids look the same as after the deletion, since B is now listed third. The name checked
    // next shows that the record was replaced and not duplicated.
    EXPECT_EQ(clip.ids, (std::vector<uint16_t>{1, 3, 2, 5, 4}));
    EXPECT_EQ(clip.englishNames[2], "Bravo back");
    const MediaList rebuilt = Read(base);
    ASSERT_EQ(rebuilt.size(), 3u);
    EXPECT_EQ(rebuilt[2].mediaId, kB.mediaId);
    EXPECT_STREQ(rebuilt[2].mediaName, "Bravo back");

    // Another medium under C's CLIP id while C is listed: C's data is not given away.
    BaseMedMedium intruder = kC;
    // A new media id but still CLIP id 3, so the clash lies in the CLIP data alone and a check of
    // media ids would miss it.
    intruder.mediaId = 0x1B0;
    intruder.name = "Intruder";
    MediaList other = Read(Put("intruder.med", BuildMiniMed(intruder)));
    ASSERT_EQ(other.size(), 1u);
    other[0].editState = kEditAdded;
    MediaList withIntruder = rebuilt;
    withIntruder.push_back(other[0]);
    const std::string before = ReadFileBytes(base);
    EXPECT_NE(Rebuild(withIntruder, MediaList()), 0);
    EXPECT_EQ(ReadFileBytes(base), before);
}

TEST_F(BaseMedRebuildTest, AChangedMediumReplacesTheOneOfItsIdInPlace) {
    Put("QZW1base.med", BuildBaseMed(BaseMedia()));
    BaseMedMedium newB = kB;
    newB.name = "Bravo two";
    newB.panel = "PanelB2";
    const std::string mini = Put("bravo2.med", BuildMiniMed(newB));
    MediaList list = Read(base);
    MediaList removed = {list[1]};
    // A replacement is told from both sides: the former version goes into the removed list and the
    // new one takes its place in the list, both marked as changed.
    removed[0].editState = kEditChanged; // its former version
    MediaList replacement = Read(mini);
    ASSERT_EQ(replacement.size(), 1u);
    list[1] = replacement[0];
    list[1].editState = kEditChanged;
    ASSERT_EQ(Rebuild(list, removed), 0);

    const ClipView clip = ReadClip(base, scratch);
    EXPECT_EQ(clip.ids, (std::vector<uint16_t>{1, 2, 3, 5, 4}));
    EXPECT_EQ(clip.englishNames[1], "Bravo two");
    EXPECT_EQ(clip.flags[1] & kImported, kImported);
    const MediaList back = Read(base);
    ASSERT_EQ(back.size(), 3u);
    // The fixture adds "-2" to the panel name of language 2, the one read here.
    EXPECT_STREQ(back[1].panelName, "PanelB2-2");
    EXPECT_STREQ(back[1].mediaName, "Bravo two");
}

TEST_F(BaseMedRebuildTest, CountersAdvanceOnlyWithAChangeAndWrapAsTheirFormatsSay) {
    BaseMedLayout layout;
    layout.clipSaveCounter = "999";
    layout.medSaveCounter = "999";
    layout.mitVersion = 65000;
    Put("QZW1base.med", BuildBaseMed(BaseMedia(), layout));
    MediaList list = Read(base);
    list[0].flags &= ~kMediaFlagShown;
    ASSERT_EQ(Rebuild(list, MediaList()), 0);
    const std::string after = ReadFileBytes(base);
    // The counters end differently: the header's stays at "999", the CLIP data's starts again at
    // "001", and the 16-bit MIT version overflows, 65000 + 1000 - 65536 = 464.
    EXPECT_EQ(after.substr(kMedCounter, 3), "999");
    EXPECT_EQ(ReadClip(base, scratch).raw.substr(kClipCounter, 3), "001");
    EXPECT_EQ(GetU16BE(MitOf(after), kHeadVersion), 464);
    EXPECT_EQ(ValidateMedFile(base.c_str(), '0', "QZW1HEAD", nullptr, nullptr), 0);
}

TEST_F(BaseMedRebuildTest, TheMitHeadIsTakenFromWhereTheHeaderPutsIt) {
    BaseMedLayout layout;
    layout.gapAfterHeader = 64;
    Put("QZW1base.med", BuildBaseMed(BaseMedia(), layout));
    // The 100-byte header plus the gap of 64. Code that assumed the MIT at 100 would read the gap
    // as its head.
    ASSERT_EQ(GetU32LE(ReadFileBytes(base), kMedMitOffset), 164u);
    const BaseMedMedium d = {0x1A0, 9, 3, "Delta", "PanelD", 1, 0, 0x01, true};
    MediaList added = Read(Put("delta.med", BuildMiniMed(d)));
    added[0].editState = kEditAdded;
    // Both ways: the file's own CLIP section edited in place, and the CLIP data taken out.
    uint16_t version = 2000;
    // The second pass works on the first one's result, so its list is B, A, C and its edit B, D.
    // The expected version rises by 1000 with each pass.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        const MediaList list = Read(base);
        const MediaList edited =
            way == 0 ? MediaList{list[1], list[0], list[2]} : MediaList{list[0], added[0]};
        ASSERT_EQ(Rebuild(edited, MediaList()), 0);
        const std::string after = ReadFileBytes(base);
        EXPECT_EQ(GetU32LE(after, kMedMitOffset), 164u);
        const std::string mit = MitOf(after);
        EXPECT_EQ(static_cast<uint8_t>(mit[kHeadMitId]), 0x10);
        EXPECT_EQ(mit.substr(kHeadText, 4), "V100");
        EXPECT_EQ(GetU16BE(mit, kHeadVersion), version);
        EXPECT_EQ(ValidateMedFile(base.c_str(), '0', "QZW1HEAD", nullptr, nullptr), 0);
        EXPECT_EQ(Read(base)[0].mediaId, edited[0].mediaId);
        version += 1000;
    }
}

TEST_F(BaseMedRebuildTest, AFileOfMitDataAloneIsRebuiltWithoutClipSteps) {
    BaseMedLayout layout;
    layout.withClip = false;
    const std::string before = BuildBaseMed(BaseMedia(), layout);
    Put("QZW1base.med", before);
    MediaList list = Read(base);
    ASSERT_EQ(list.size(), 3u);
    // Without a CLIP section the entries are marked as having no CLIP record, which still leaves
    // the MIT part readable and editable.
    EXPECT_EQ(list[0].noClipRecord, 1);
    int changed = -1;
    EXPECT_EQ(Rebuild(list, MediaList(), &changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(ReadFileBytes(base) == before);

    list[2].panelName = "Third";
    list[2].panelNameChanged = 1;
    ASSERT_EQ(Rebuild({list[2], list[0], list[1]}, MediaList(), &changed), 0);
    EXPECT_EQ(changed, 1);
    const std::string after = ReadFileBytes(base);
    // Order and panel name live in slots and fields of fixed size, so the edit rewrites bytes
    // without growing the file.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(GetU32LE(after, kMedClipSize), 0u);
    EXPECT_EQ(ValidateMedFile(base.c_str(), '0', "QZW1HEAD", nullptr, nullptr), 0);
    const MediaList back = Read(base);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].mediaId, kC.mediaId);
    EXPECT_STREQ(back[0].panelName, "Third");
    ExpectNoWorkFiles();
}

TEST_F(BaseMedRebuildTest, AFailedReplaceKeepsTheOldFile) {
    const std::string before = BuildBaseMed(BaseMedia());
    Put("QZW1base.med", before);
    MediaList list = Read(base);
    list[0].flags &= ~kMediaFlagShown;
    // Held open without delete sharing: the file can be read and written, not replaced.
    HANDLE held = CreateFileA(base.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int changed = -1;
    // The edit is valid, so the failure comes from putting the finished file in place. By then
    // work files may exist, which is why their removal is checked as well.
    EXPECT_EQ(Rebuild(list, MediaList(), &changed), kResultMedRead);
    CloseHandle(held);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(ReadFileBytes(base) == before);
    ExpectNoWorkFiles();
}

TEST_F(BaseMedRebuildTest, AnotherTargetIsMadeWhenMissingAndThenLeftAloneWhileNothingChanges) {
    const std::string before = BuildBaseMed(BaseMedia());
    Put("QZW1base.med", before);
    const std::string target = folder + "copy.med";
    int changed = -1;
    ASSERT_EQ(Rebuild(Read(base), MediaList(), &changed, 2, target.c_str()), 0);
    // The list matches the base, yet a change is reported because the target did not exist. The
    // base itself is just the source and must keep its bytes.
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(ReadFileBytes(base) == before);
    EXPECT_EQ(ValidateMedFile(target.c_str(), '0', "QZW1HEAD", nullptr, nullptr), 0);
    EXPECT_EQ(Read(target).size(), 3u);
    ExpectNoWorkFiles(2);
    // Now that it holds the same media, it is left alone.
    const std::string made = ReadFileBytes(target);
    ASSERT_EQ(Rebuild(Read(base), MediaList(), &changed, 2, target.c_str()), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(ReadFileBytes(target) == made);
}

TEST_F(BaseMedRebuildTest, FailuresLeaveTheTargetAsItWasAndNoWorkFiles) {
    const BaseMedMedium d = {0x1A0, 9, 3, "Delta", "PanelD", 1, 0, 0x01, true};
    // The expected code also selects the preparation in the loop below, so two cases with the same
    // code would get the same preparation. The case of the wrong file kind needs none beyond its
    // layout.
    struct Case {
        const char* what;
        BaseMedLayout layout;
        int expected;
    } cases[] = {
        {"a listed medium whose record cannot be read", {}, kResultMedRead},
        {"an added medium whose file has no CLIP data", {}, kResultMedWrite},
        {"a file that is no base .med", {}, kResultMediaFileInvalid},
        {"a file that another program keeps from being compared", {}, 31},
        {"more media than an MIT holds", {}, kResultMediaListFull},
    };
    cases[2].layout.medKind = '1';
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = BuildBaseMed(BaseMedia(), c.layout);
        Put("QZW1base.med", before);
        MediaList list = Read(base);
        // Gives every case a real change to make; otherwise a rebuild could end early with nothing
        // to do and not reach the failure.
        list[0].flags &= ~kMediaFlagShown;
        HANDLE locked = INVALID_HANDLE_VALUE;
        if (c.expected == kResultMedRead) {
            list[1].sourcePath = (folder + "missing.med").c_str();
        } else if (c.expected == kResultMedWrite) {
            // Its entry says it has a CLIP record, its file has no CLIP section.
            std::string bare = BuildMiniMed(d);
            // Cuts the file where its CLIP section begins and zeroes both header fields, so the
            // header agrees with the shortened file.
            const uint32_t clipOffset = GetU32LE(bare, kMedClipOffset);
            bare.resize(clipOffset);
            PutU32LE(bare, kMedClipOffset, 0);
            PutU32LE(bare, kMedClipSize, 0);
            MediaList added = Read(Put("bare.med", bare));
            ASSERT_EQ(added.size(), 1u);
            // Overrides what reading the bare file gave, so that the rebuild goes looking for CLIP
            // id 9 and fails on the missing data.
            added[0].noClipRecord = 0;
            added[0].clipMediaId = 9;
            added[0].editState = kEditAdded;
            list.push_back(added[0]);
        } else if (c.expected == kResultMediaListFull) {
            // Fills the list up to 128 entries with copies of C. The count alone has to be
            // refused, whatever the entries hold.
            list.resize(128, list[2]);
        } else if (c.expected == 31) {
            // Open for reading, sharing everything: copies and shared reads work, the
            // comparison's open without sharing does not.
            locked = CreateFileA(base.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(locked, INVALID_HANDLE_VALUE);
        }
        int changed = -1;
        EXPECT_EQ(Rebuild(list, MediaList(), &changed), c.expected);
        if (locked != INVALID_HANDLE_VALUE)
            CloseHandle(locked);
        // The flag starts at -1, so 0 shows that the rebuild set it on the way to its error.
        EXPECT_EQ(changed, 0);
        EXPECT_TRUE(ReadFileBytes(base) == before);
        // Removes the mini file of the second case so that the folder holds the base alone again.
        // In the other cases there is nothing to delete and the call has no effect.
        DeleteFileA((folder + "bare.med").c_str());
        ExpectNoWorkFiles();
    }
}

TEST_F(BaseMedRebuildTest, ClipDataOfMoreMediaThanTheOrderCanNumberIsRefusedOnItsWorker) {
    // 32,768 records of alternating ids, 1.6 MB: as many media, one more than 16-bit
    // positions can number.
    const std::string one = ClipRecordBuilder().Id(1).PayloadSize(46).Build();
    const std::string two = ClipRecordBuilder().Id(2).PayloadSize(46).Build();
    std::vector<std::string> records;
    for (int i = 0; i < 32768; ++i)
        records.push_back(i % 2 ? two : one);
    const std::string before = MedFileBuilder()
                                   .Mit(MitImageBuilder().Build())
                                   .Clip(ClipDataOf(records, kClipLanguageCodes))
                                   .Build();
    Put("QZW1base.med", before);
    RebuildBaseMedContext context;
    // The context's list stays empty, since the number of CLIP records is what this run is about.
    context.medPath = base.c_str();
    context.regionId = 4;
    // _beginthreadex returns 0 on failure, unlike CreateFile's INVALID_HANDLE_VALUE, so the handle
    // is compared with nullptr.
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, RebuildBaseMedThreadProc, &context, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(code, DWORD(kResultMedRead));
    EXPECT_TRUE(ReadFileBytes(base) == before);
    ExpectNoWorkFiles();
}

TEST_F(BaseMedRebuildTest, TheWorkerReturnsTheRebuildsResult) {
    Put("QZW1base.med", BuildBaseMed(BaseMedia()));
    RebuildBaseMedContext context;
    context.medPath = base.c_str();
    context.list = Read(base);
    context.list[0].flags &= ~kMediaFlagShown;
    context.regionId = 4;
    context.uiLanguage = 2;
    // The rebuild's result travels as the thread's exit code. A null context must give 184 instead
    // of being read.
    struct Run {
        RebuildBaseMedContext* context;
        unsigned expected;
    } runs[] = {{&context, 0}, {nullptr, 184}};
    for (const Run& run : runs) {
        HANDLE thread = reinterpret_cast<HANDLE>(
            _beginthreadex(nullptr, 0, RebuildBaseMedThreadProc, run.context, 0, nullptr));
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        CloseHandle(thread);
        EXPECT_EQ(code, run.expected);
    }
    // A's hidden bit in the file shows that the worker carried out the edit and did not merely
    // return 0.
    const ClipView clip = ReadClip(base, scratch);
    EXPECT_EQ(clip.flags[clip.Position(1)] & kHidden, kHidden);
    // A missing file: the open's result.
    context.medPath = (folder + "missing.med").c_str();
    // Called directly on the test's thread: the procedure needs nothing but its context, so the
    // result can be compared without a thread handle.
    EXPECT_EQ(RebuildBaseMedThreadProc(&context), 31u);
}

} // namespace
