/*
 * Exercises CCLIPManager against generated clip files and compares what it reports with what the
 * files hold. The record builders feed Clip, the fixture writes StandardClip into a scratch folder
 * before each test, and a manager is then bound to a path with mode 0 for a clip file or 1 for a
 * MED file. Results are judged by return values and out parameters, and edits also by the raw
 * bytes, located with RecordPayloads, U16 and U32. CountingManager shows how often an image is
 * loaded, and FileIdentity shows whether a save replaced the file, which equal bytes alone could
 * not tell.
 */
#include "mediadata/clip/ClipManager.h"

#include "mediadata/clip/ClipBuffer.h"
#include "mediadata/clip/ClipImage.h"
#include "tests/support/ClipBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace testing_support;

// Medium 0x10 offers priority bits 4 and 2. Bit 4: quality 1 with levels 1 (600 dpi, values
// 1 and 16, name "Fine") and 2 (1200 dpi, value 1, name "FINE"); bit 2: quality 2 with level
// 8 (value 16, name "Draft"). Medium 0x20 has no priority records; medium 0x30 exists only
// as records marked deleted.
ClipPriorityBuilder Priority4() {
    // Level field 8 holds a resolution code, mode field 4 a mask of values and mode field 10 the
    // one-based number of a name in the list that Clip writes. Level 1 thus has code 2 (read back
    // as 600 dpi), mask 0x11 (values 1 and 16) and name 1, "Fine".
    ClipPriorityBuilder p;
    p.Key(4).Flags(0x100).QualityMask(1).LevelMask(1, 1 | 2);
    p.LevelField(1, 1, 8, 2).LevelField(1, 2, 8, 3);
    p.ModeField(1, 1, 4, 0x11).ModeField(1, 1, 10, 1);
    p.ModeField(1, 2, 4, 0x01).ModeField(1, 2, 10, 2);
    return p;
}
ClipPriorityBuilder Priority2() {
    // Two priority ids share bit 2, so the single mode built here turns up twice when modes are
    // enumerated.
    ClipPriorityBuilder p;
    p.Key(2).Flags(0x10000).QualityMask(2).LevelMask(2, 8);
    p.LevelField(2, 8, 8, 1).ModeField(2, 8, 4, 0x10).ModeField(2, 8, 10, 3);
    return p;
}

// The mask 4 | 2 announces the two priority records appended at the end, and GetPriorityMask reads
// it back as 6. Flags 0x20001 and word 30 are the values the media queries expect to find again.
std::string Medium10() {
    ClipRecordBuilder r;
    r.Id(0x10).Kind(5).Flags(0x20001).Word(14, 0x0F).Word(16, 1).Word(18, 0x30).Word(20, 0x10);
    r.Word(30, 0x3131).PriorityMask(4 | 2).CurrentPriority(4).Name(0, "ten-ja").Name(1, "ten");
    r.Priority(Priority4()).Priority(Priority2());
    return r.Build();
}
// Builds a medium whose mask names priority bit 1 although no priority record follows, so mode
// queries on it return -1. A mark of 0xFF makes it count as deleted, and mask14 limits what
// SetMediaField16 accepts for word 16, which starts at 1.
std::string Record(uint16_t id, uint16_t mask14 = 0x0F, uint8_t mark = 0, uint32_t flags = 1) {
    ClipRecordBuilder r;
    r.Id(id).Kind(5).Flags(flags).DeletionMark(mark).Word(14, mask14).Word(16, 1);
    r.PriorityMask(1).Name(0, "rec" + std::to_string(id));
    return r.Build();
}

// The order of the mode names matters, because mode field 10 refers to them by position: 1 is
// "Fine", 2 is "FINE" and 3 is "Draft". The last argument of ModeNames follows the version, so
// that the entries suit the version text in the header.
std::string Clip(const std::vector<std::string>& records, const std::string& version = "3.0") {
    ClipFileBuilder f;
    f.Version(version).Region("EU").Text12("002").SaveCounter("004");
    f.Blocks().Block(1, 1, "ABCD").Records(records).Languages({"JA", "EN"});
    f.Blocks().ModeNames({{1, 1, "Fine"}, {2, 2, "FINE"}, {3, 3, "Draft"}}, version == "3.0");
    return f.Build();
}
std::string StandardClip() {
    return Clip({Medium10(), Record(0x20), Record(0x30, 0x0F, 0xFF), Record(0x30, 0x0F, 0xFF)});
}

// Counts the images the manager loads, the hook behind "one load per query".
class CountingManager : public CCLIPManager {
public:
    using CCLIPManager::CCLIPManager;
    // The manager's own queries reach this override through the virtual call, so they are counted
    // along with direct calls. A test that loads an image itself therefore resets the counter
    // before it measures.
    ClipImage* LoadImage() override {
        ++loads;
        return CCLIPManager::LoadImage();
    }
    int loads = 0;
};

// Which file a path names: a rewrite through a temporary file gives a new one.
std::tuple<DWORD, DWORD> FileIdentity(const std::string& path) {
    // Access 0 asks for the file's metadata and not its contents, and sharing both read and write
    // lets the call succeed beside handles opened for either.
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info = {};
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(GetFileInformationByHandle(h, &info));
    CloseHandle(h);
    // The two index halves identify a file within its volume. The volume number can stay out
    // because a test compares results for one and the same path.
    return {info.nFileIndexHigh, info.nFileIndexLow};
}

// Reads a little-endian value. The casts to uint8_t come first because char may be signed: a byte
// 0xFF would otherwise widen to -1 and set the upper bits of the result.
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t U32(const std::string& b, size_t at) {
    return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16);
}
// Payload offsets of the records of block 2 in clip data starting at base.
std::vector<size_t> RecordPayloads(const std::string& b, size_t base = 0) {
    // The header takes 256 bytes, with the block table from offset 32 in entries of 8: count, a
    // second field, then a 32-bit size at +4. So 36 is the size of block 1 and 40 the record count
    // of block 2, whose records start behind a 4-byte tag.
    size_t at = base + 256 + U32(b, base + 36) + 4;
    std::vector<size_t> out;
    for (unsigned i = 0; i < U16(b, base + 40); ++i) {
        // Here at stands on a record's length word, with the payload 4 bytes further on. After a
        // payload of 238 bytes the next payload starts 242 bytes behind the start of this one.
        out.push_back(at + 4);
        at += 4 + U32(b, at);
    }
    return out;
}

class ClipManagerTest : public ::testing::Test {
protected:
    // Must stay declared before path, since members are initialised in declaration order and path
    // is built from this string.
    std::string folder = MakeScratchFolder("cman");
    std::string path = folder + "media.cip";
    void SetUp() override { WriteFileBytes(path, StandardClip()); }
};

TEST_F(ClipManagerTest, EnumeratesModesInPriorityTableOrderWithSharedBitTwice) {
    CountingManager m(path.c_str(), 0);
    std::vector<ModeRecord> modes;
    // Priority 4 gives two values at level 1 and one at level 2, which makes 3; the one mode of
    // priority 2 is counted for both ids that share the bit, so 3 + 2 = 5.
    ASSERT_EQ(m.EnumerateModes(0x10, modes), 5);
    struct Row {
        uint32_t priority;
        uint16_t quality, level, value;
    };
    // Priority ids 1, 2, 3, 4 have bits 4, 2, 1, 2.
    const Row expected[] = {
        {4, 1, 1, 1}, {4, 1, 1, 16}, {4, 1, 2, 1}, {2, 2, 8, 16}, {2, 2, 8, 16}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(modes[i].priorityBit, expected[i].priority);
        EXPECT_EQ(modes[i].qualityBit, expected[i].quality);
        EXPECT_EQ(modes[i].levelBit, expected[i].level);
        EXPECT_EQ(modes[i].valueBit, expected[i].value);
        EXPECT_EQ(modes[i].zero, 0);
    }
    // One image served every priority, quality and level step.
    EXPECT_EQ(m.loads, 1);

    // No priority records, an unknown medium, nothing bound: -1 and an empty vector.
    EXPECT_EQ(m.EnumerateModes(0x20, modes), -1);
    EXPECT_TRUE(modes.empty());
    // The vector is filled again so that finding it empty after the next failure proves that this
    // failure cleared it.
    ASSERT_EQ(m.EnumerateModes(0x10, modes), 5);
    EXPECT_EQ(m.EnumerateModes(0x99, modes), -1);
    EXPECT_TRUE(modes.empty());
    CCLIPManager unbound;
    EXPECT_EQ(unbound.EnumerateModes(0x10, modes), -1);
}

TEST_F(ClipManagerTest, LentImageIsUsedAndOwnLoadsHappenOncePerOperation) {
    CountingManager m(path.c_str(), 0);
    ClipImage* image = m.LoadImage();
    ASSERT_NE(image, nullptr);
    // The direct load above was counted too, so the counter starts over before the calls that
    // borrow the image.
    m.loads = 0;
    std::vector<ModeRecord> modes;
    uint32_t mask = 0;
    uint16_t qualities = 0, levels = 0, value = 0;
    int shifted = 0;
    EXPECT_EQ(m.EnumerateModes(0x10, modes, image), 5);
    EXPECT_EQ(m.GetPriorityMask(0x10, &mask, image), 2);
    EXPECT_EQ(mask, 6u);
    EXPECT_EQ(m.GetQualityMask(0x10, 4, &qualities, &shifted, image), 1);
    EXPECT_EQ(m.GetLevelMask(0x10, 4, 1, &levels, image), 1);
    EXPECT_EQ(m.GetLevelValue(0x10, 4, 1, 1, &value, image), 1);
    EXPECT_EQ(m.GetPriorityFlags(0x10, 2, image), 0x10000u);
    EXPECT_EQ(m.FindLevelByDpi(0x10, 4, 1, 1200, image), 2);
    EXPECT_EQ(m.loads, 0);
    // Lending does not hand over ownership: the image stays usable through all the calls above,
    // and the caller who loaded it frees it.
    m.FreeImage(image);

    // Without a lent image each operation loads exactly one.
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    CStringArray names;
    ModeNameBuffer buffers[4];
    const Case cases[] = {
        {"EnumerateModes", [&] { m.EnumerateModes(0x10, modes); }},
        {"GetModeNames", [&] { m.GetModeNames(0x10, names); }},
        {"CopyModeNames", [&] { m.CopyModeNames(0x10, buffers, 4); }},
        {"FindLevelByDpi", [&] { m.FindLevelByDpi(0x10, 4, 1, 300); }},
        {"HasMedia", [&] { m.HasMedia(0x10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.loads = 0;
        c.run();
        EXPECT_EQ(m.loads, 1);
    }
}

TEST_F(ClipManagerTest, ModeNamesAreDistinctWithoutRegardToCase) {
    CCLIPManager m(path.c_str(), 0);
    CStringArray names;
    names.Add("kept");
    // The return value counts the names added by this call, while the array keeps what it held
    // before: "kept" plus two gives a size of 3.
    ASSERT_EQ(m.GetModeNames(0x10, names), 2);
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_STREQ(names[1], "Fine"); // "FINE" of the second mode is the same name
    EXPECT_STREQ(names[2], "Draft");

    // Counting first, then copying; a short buffer array takes only what fits.
    EXPECT_EQ(m.CopyModeNames(0x10, nullptr, 0), 2);
    ModeNameBuffer buffers[3];
    std::memset(buffers, 'x', sizeof buffers);
    // The result is the number of distinct names and not the number copied, so a caller with one
    // buffer can see that two are needed.
    ASSERT_EQ(m.CopyModeNames(0x10, buffers, 1), 2);
    EXPECT_STREQ(buffers[0], "Fine");
    EXPECT_EQ(buffers[1][0], 'x');
    ASSERT_EQ(m.CopyModeNames(0x10, buffers, 3), 2);
    EXPECT_STREQ(buffers[1], "Draft");
    EXPECT_EQ(buffers[2][0], 'x');

    EXPECT_EQ(m.GetModeNames(0x20, names), -1);
    EXPECT_EQ(m.CopyModeNames(0x99, buffers, 3), -1);
}

TEST_F(ClipManagerTest, ModeNameOfAMissingEntryFailsTheList) {
    ClipRecordBuilder r;
    ClipPriorityBuilder p;
    // Mode field 10 asks for name 7 while Clip writes three entries. Enumerating modes does not
    // depend on the names and still succeeds; building the list of names fails and leaves the
    // array empty.
    p.Key(1).QualityMask(1).LevelMask(1, 1).ModeField(1, 1, 4, 1).ModeField(1, 1, 10, 7);
    r.Id(0x50).PriorityMask(1).Priority(p);
    WriteFileBytes(path, Clip({r.Build()}));
    CCLIPManager m(path.c_str(), 0);
    std::vector<ModeRecord> modes;
    EXPECT_EQ(m.EnumerateModes(0x50, modes), 1);
    CStringArray names;
    EXPECT_EQ(m.GetModeNames(0x50, names), -1);
    EXPECT_EQ(names.GetSize(), 0);
}

TEST_F(ClipManagerTest, PriorityQualityLevelAndResolutionQueries) {
    CCLIPManager m(path.c_str(), 0);
    // The odd start value can't be mistaken for a result, so a call that leaves the mask alone
    // would show.
    uint16_t mask = 0xEEEE;
    int shifted = 0;
    EXPECT_EQ(m.GetQualityMask(0x10, 4, &mask, &shifted), 1);
    EXPECT_EQ(mask, 1);
    EXPECT_EQ(shifted, 1);
    EXPECT_EQ(m.GetQualityMask(0x10, 2, &mask, &shifted), 1);
    EXPECT_EQ(mask, 2);
    EXPECT_EQ(shifted, 0);
    EXPECT_EQ(m.GetQualityMask(0x10, 1, &mask, &shifted), 0); // not offered

    // A quality bit the priority does not offer: selected, so 1, with mask 0.
    EXPECT_EQ(m.GetLevelMask(0x10, 4, 4, &mask), 1);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(m.GetLevelMask(0x10, 4, 1, &mask), 1);
    EXPECT_EQ(mask, 3);
    // Preloaded so that the check after the call shows a priority that isn't offered clears the
    // mask. GetLevelValue does the same with value for a level that isn't offered.
    mask = 9;
    EXPECT_EQ(m.GetLevelMask(0x10, 1, 1, &mask), 0);
    EXPECT_EQ(mask, 0);

    uint16_t value = 9;
    EXPECT_EQ(m.GetLevelValue(0x10, 4, 1, 1, &value), 1);
    EXPECT_EQ(value, 0x11);
    EXPECT_EQ(m.GetLevelValue(0x10, 4, 1, 4, &value), 0);
    EXPECT_EQ(value, 0);

    EXPECT_EQ(m.GetPriorityFlags(0x10, 4), 0x100u);
    EXPECT_EQ(m.GetPriorityFlags(0x10, 1), 0u);

    // Level field 8 holds the codes 2, 3 and 1 for the next three queries, which come back as 600,
    // 1200 and 300 dpi. Level 4 is not offered and gives 0.
    EXPECT_EQ(m.GetResolutionDpi(0x10, 4, 1, 1), 600);
    EXPECT_EQ(m.GetResolutionDpi(0x10, 4, 1, 2), 1200);
    EXPECT_EQ(m.GetResolutionDpi(0x10, 2, 2, 8), 300);
    EXPECT_EQ(m.GetResolutionDpi(0x10, 4, 1, 4), 0);
    // The search stays within the given priority and quality: 300 dpi exists under priority 2 but
    // not under 4, so it finds level 0. Asking for 0 dpi must not match a level that isn't
    // offered.
    const std::tuple<uint16_t, uint16_t> byDpi[] = {{600, 1}, {1200, 2}, {300, 0}, {0, 0}};
    for (const auto& [dpi, level] : byDpi)
        EXPECT_EQ(m.FindLevelByDpi(0x10, 4, 1, dpi), level) << dpi;

    uint32_t priorities = 0;
    EXPECT_EQ(m.GetPriorityMask(0x10, &priorities), 2);
    EXPECT_EQ(priorities, 6u);
}

TEST_F(ClipManagerTest, MediaQueriesAndUnboundOrMissingFiles) {
    CCLIPManager m(path.c_str(), 0);
    EXPECT_EQ(m.GetMediaCount(), 2); // the two deleted records do not count
    uint32_t flags = 0;
    EXPECT_EQ(m.GetMediaFlags(0x10, &flags), 1);
    EXPECT_EQ(flags, 0x20001u);
    // Preloaded to show that, unlike the mask queries, this one leaves the caller's value
    // untouched when the medium is unknown.
    uint16_t field = 7;
    EXPECT_EQ(m.GetMediaField30(0x99, &field), 0);
    EXPECT_EQ(field, 7);
    EXPECT_EQ(m.GetMediaField30(0x10, &field), 1);
    EXPECT_EQ(field, 0x3131);
    ClipHeaderInfo info;
    ASSERT_TRUE(m.GetHeaderInfo(&info));
    EXPECT_STREQ(info.text12, "002");
    EXPECT_STREQ(info.saveCounter, "004");

    struct Case {
        const char* path;
        uint16_t id;
        uint8_t has;
    };
    // Needs a name of its own because the cases keep raw pointers into it; a temporary string
    // would be gone before the loop runs.
    std::string missing = folder + "none.cip";
    // An empty path and a path without a file are told apart: the first answers 0, like an unknown
    // medium, the second 255.
    const Case cases[] = {
        {path.c_str(), 0x10, 1}, {path.c_str(), 0x20, 1}, {path.c_str(), 0x30, 0},
        {path.c_str(), 0x99, 0}, {"", 0x10, 0},           {missing.c_str(), 0x10, 255},
    };
    for (const Case& c : cases) {
        m.SetPath(c.path, 0);
        EXPECT_EQ(m.HasMedia(c.id), c.has) << c.path << " " << c.id;
    }

    CCLIPManager unbound;
    uint32_t mask = 0;
    uint16_t value = 0;
    int shifted = 0;
    EXPECT_EQ(unbound.LoadImage(), nullptr);
    EXPECT_EQ(unbound.LoadBuffer(), nullptr);
    EXPECT_EQ(unbound.GetMediaCount(), 0);
    EXPECT_EQ(unbound.GetMediaFlags(0x10, &flags), 0);
    // The failure value differs between queries: this one gives -1 with nothing bound, while the
    // quality, flag and resolution queries give 0.
    EXPECT_EQ(unbound.GetPriorityMask(0x10, &mask), -1);
    EXPECT_EQ(unbound.GetQualityMask(0x10, 4, &value, &shifted), 0);
    EXPECT_EQ(unbound.GetResolutionDpi(0x10, 4, 1, 1), 0);
    EXPECT_FALSE(unbound.GetHeaderInfo(&info));
    EXPECT_EQ(unbound.SaveBuffer(nullptr), 0);
}

TEST_F(ClipManagerTest, WriteMediaNameFillsTheSlotInPlace) {
    CCLIPManager m(path.c_str(), 0);
    const std::string before = ReadFileBytes(path);
    // The name slots start at payload offset 46 and take 64 bytes each, so slot 2 starts at 46 +
    // 128 = 174.
    const size_t slot2 = RecordPayloads(before)[0] + 46 + 2 * 64;

    std::string name64(64, 'N');
    ASSERT_EQ(m.WriteMediaName(0x10, name64.c_str(), 2), 1);
    std::string after = ReadFileBytes(path);
    EXPECT_EQ(after.substr(slot2, 64), name64);
    EXPECT_EQ(after[slot2 + 64], '\0'); // slot 3 untouched, no terminator in slot 2
    EXPECT_EQ(after.substr(0, slot2) + after.substr(slot2 + 64),
              before.substr(0, slot2) + before.substr(slot2 + 64));

    ASSERT_EQ(m.WriteMediaName(0x10, "short", 2), 1);
    after = ReadFileBytes(path);
    // The rest of the slot is filled with zeros, 5 + 59 = 64 bytes, so nothing of the longer name
    // written before remains behind the short one.
    EXPECT_EQ(after.substr(slot2, 64), "short" + std::string(59, '\0'));

    // Refusals leave the file as it is.
    const std::string kept = ReadFileBytes(path);
    // One character more than the slot holds is refused and not cut off.
    EXPECT_EQ(m.WriteMediaName(0x10, std::string(65, 'L').c_str(), 2), 0);
    EXPECT_EQ(m.WriteMediaName(0x10, "nine", 9), 0);
    EXPECT_EQ(m.WriteMediaName(0x10, "neg", -1), 0);
    EXPECT_EQ(m.WriteMediaName(0x99, "absent", 0), 0);
    EXPECT_EQ(m.WriteMediaName(0x10, nullptr, 0), 0);
    EXPECT_EQ(ReadFileBytes(path), kept);

    // A file another program holds open cannot be written.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The handle shares reading but not writing, so Windows denies an open for writing until it is
    // closed.
    EXPECT_EQ(m.WriteMediaName(0x10, "held", 1), 0);
    CloseHandle(h);
}

TEST_F(ClipManagerTest, WriteMediaNameRefusesASlotBeyondAShortRecord) {
    ClipRecordBuilder r;
    // The payload is 238 bytes long. Slot 2 covers 174 to 237 and just fits, whereas slot 3 would
    // start at 238, where the next record's length word stands.
    r.Id(0x60).PayloadSize(46 + 64 * 3); // name slots 0 to 2 only
    WriteFileBytes(path, Clip({r.Build(), Record(0x61)}));
    const std::string before = ReadFileBytes(path);
    CCLIPManager m(path.c_str(), 0);
    EXPECT_EQ(m.WriteMediaName(0x60, "fits", 2), 1);
    EXPECT_EQ(m.WriteMediaName(0x60, "spills", 3), 0);
    std::string after = ReadFileBytes(path);
    EXPECT_EQ(after.substr(RecordPayloads(after)[1]), before.substr(RecordPayloads(before)[1]));
}

TEST_F(ClipManagerTest, WriteMediaNameBehindAMarkedImportedMediumHitsItsOwnRecord) {
    // A marked imported medium that a save would drop stands before the target; the name
    // must land where the file holds the target's record.
    WriteFileBytes(path, Clip({Record(0x40, 0x0F, 0xFF, 0x09), Record(0x41)}));
    CCLIPManager m(path.c_str(), 0);
    ASSERT_EQ(m.WriteMediaName(0x41, "renamed", 1), 1);
    std::string after = ReadFileBytes(path);
    std::vector<size_t> records = RecordPayloads(after);
    // The marked record must still be there: the name is written in place, without the save that
    // would drop that record and shift the target.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(U16(after, records[0]), 0x40);
    EXPECT_EQ(after.substr(records[1] + 46 + 64, 8), std::string("renamed\0", 8));
}

TEST_F(ClipManagerTest, WriteMediaNameIntoTheClipSectionOfAMed) {
    std::string med = folder + "model.med";
    WriteFileBytes(med, MedFileBuilder().Clip(StandardClip()).Build());
    const std::string before = ReadFileBytes(med);
    // The MED file holds the position of its clip section at offset 65. Offsets inside the section
    // count from there, which is why RecordPayloads takes a base.
    size_t section = U32(before, 65);
    CCLIPManager m(med.c_str(), 1);
    ASSERT_EQ(m.WriteMediaName(0x10, "med name", 4), 1);
    std::string after = ReadFileBytes(med);
    size_t slot = RecordPayloads(after, section)[0] + 46 + 4 * 64;
    EXPECT_EQ(after.substr(slot, 9), std::string("med name\0", 9));
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(ClipManagerTest, AFieldEditThatFailsPartWayIsNotWritten) {
    // The second record of the medium refuses value 1 (its mask 0x10), after the first took it.
    WriteFileBytes(path, Clip({Record(0x70, 0x0F), Record(0x70, 0x10), Record(0x71)}));
    const std::string before = ReadFileBytes(path);
    CCLIPManager m(path.c_str(), 0);
    // Value 2 shares a bit with mask 0x0F but none with 0x10, so the second record refuses it and
    // the change made to the first must not reach the file.
    uint16_t value = 2, old = 0;
    EXPECT_EQ(m.SetMediaField16(0x70, &value, &old), 0);
    EXPECT_EQ(ReadFileBytes(path), before);

    // A value both masks allow is written to every record.
    WriteFileBytes(path, Clip({Record(0x70, 0x1F), Record(0x70, 0x12), Record(0x71)}));
    // Both masks, 0x1F and 0x12, contain bit 2, so both records of 0x70 take the value, and the
    // old value reported is the 1 that Record sets.
    EXPECT_EQ(m.SetMediaField16(0x70, &value, &old), 1);
    EXPECT_EQ(old, 1);
    std::string after = ReadFileBytes(path);
    std::vector<size_t> records = RecordPayloads(after);
    EXPECT_EQ(U16(after, records[0] + 16), 2);
    EXPECT_EQ(U16(after, records[1] + 16), 2);
    EXPECT_EQ(U16(after, records[2] + 16), 1);

    // Reading the value rewrites nothing; the old-value pointer is required.
    auto identity = FileIdentity(path);
    uint16_t read = 0;
    EXPECT_EQ(m.SetMediaField16(0x70, nullptr, &read), 1);
    EXPECT_EQ(read, 2);
    EXPECT_EQ(m.SetMediaField20(0x70, &value, nullptr), 0);
    EXPECT_EQ(FileIdentity(path), identity);
    EXPECT_EQ(m.SetMediaField20(0x70, nullptr, &read), 1);
    // Record never sets word 20, so it reads as 0, which also shows that the refused edit above
    // left it alone.
    EXPECT_EQ(read, 0);
}

TEST_F(ClipManagerTest, EditingOperationsSaveOnlyWhatSucceeded) {
    CCLIPManager m(path.c_str(), 0);
    uint32_t flags = 0;
    EXPECT_EQ(m.ChangeMediaFlags(0x10, 0x04, 1), 1);
    EXPECT_EQ(m.GetMediaFlags(0x10, &flags), 1);
    // 0x20001 with bit 0x04 added; the other flags stay as they were.
    EXPECT_EQ(flags, 0x20005u);
    EXPECT_EQ(m.SetMediaShown(0x10, 0), 1);
    EXPECT_EQ(m.GetMediaFlags(0x10, &flags), 1);
    // The flag works the other way round from the argument: shown 0 sets bit 0x10.
    EXPECT_EQ(flags & 0x10u, 0x10u);
    EXPECT_EQ(m.SetMediaIdAndKind(0x20, 0x21, 50, 3), 1);
    EXPECT_EQ(m.HasMedia(0x21), 1);
    EXPECT_EQ(m.HasMedia(0x20), 0);

    // Refused edits: the file is not even rewritten.
    auto identity = FileIdentity(path);
    // Bit 0x08 marks an imported medium and is not open to this call, and a mask of 0 names no
    // flag to change.
    EXPECT_EQ(m.ChangeMediaFlags(0x10, 0x08, 1), 0);
    EXPECT_EQ(m.ChangeMediaFlags(0x10, 0, 1), 0);
    EXPECT_EQ(m.SetMediaShown(0x99, 1), 0);
    EXPECT_EQ(m.SetMediaIdAndKind(0x99, 0x98, 50, 3), 0);
    EXPECT_EQ(m.SetRegionCode(nullptr), 0);
    EXPECT_EQ(FileIdentity(path), identity);
}

TEST_F(ClipManagerTest, RegionCodeIsSetByAnEditAndReadWithoutARewrite) {
    CCLIPManager m(path.c_str(), 0);
    // The code is two bytes without a terminator, hence the explicit length when it is turned into
    // a string.
    char region[2] = {};
    EXPECT_EQ(m.SetRegionCode("US"), 1);
    auto identity = FileIdentity(path);
    EXPECT_EQ(m.GetRegionCode(region), 1);
    EXPECT_EQ(std::string(region, 2), "US");
    EXPECT_EQ(FileIdentity(path), identity);
    EXPECT_EQ(m.GetRegionCode(nullptr), 0);
    // Just media.cip is left, so the save cleaned up whatever temporary file it used.
    EXPECT_EQ(CountFiles(folder), 1);
}

TEST_F(ClipManagerTest, EditsTheClipSectionOfAMedInMode1) {
    std::string med = folder + "model.med";
    WriteFileBytes(med, MedFileBuilder().Clip(StandardClip()).Build());
    CCLIPManager m(med.c_str(), 1);
    EXPECT_EQ(m.ChangeMediaFlags(0x10, 0x04, 1), 1);
    std::string after = ReadFileBytes(med);
    // Read from the saved file and not from the one before the edit, so the check holds even if
    // the save moves the section.
    size_t section = U32(after, 65);
    EXPECT_EQ(U32(after, RecordPayloads(after, section)[0] + 6), 0x20005u);
    EXPECT_EQ(after.substr(0, 12), "SheetFormKit");
}

TEST_F(ClipManagerTest, ExportMediaNeedsTheBoundFile) {
    std::string target = folder + "one.cip";
    CCLIPManager m(path.c_str(), 0);
    ASSERT_EQ(m.ExportMedia(0x10, target.c_str()), 1);
    CCLIPManager exported(target.c_str(), 0);
    EXPECT_EQ(exported.GetMediaCount(), 1);
    EXPECT_EQ(exported.HasMedia(0x10), 1);

    m.SetPath((folder + "gone.cip").c_str(), 0);
    EXPECT_EQ(m.ExportMedia(0x10, (folder + "two.cip").c_str()), 0);
    // A failed export must not leave an empty or partial target behind.
    EXPECT_EQ(GetFileAttributesA((folder + "two.cip").c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
