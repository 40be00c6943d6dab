/*
 * Checks the editing of a ".mit" image, a file of fixed size with a 64-byte head followed by
 * record slots. LoadMitIds builds the list of used slots that ReadMitEntry searches and
 * WriteMitEntry takes its bounds from, so it has to run before them. The head is brought up to
 * date separately by UpdateMitHeader, which works from the file's slots and not from the list. The
 * tests build images in memory, run an editor on the file and compare the bytes before and after.
 */
#include "mediadata/MitEditor.h"

#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testing_support;

namespace {

// The panel name is the same in all records, so the media id and the entry kind are what tells one
// from another.
std::string Record(uint32_t id, uint32_t entryKind = 0) {
    return MedRecordBuilder().MediaId(id).EntryKind(entryKind).PanelName(2, "Paper").Build();
}

MedMediaRecord ToRecord(const std::string& bytes) {
    MedMediaRecord r;
    // Copies a full record without checking the length, so the string must hold at least sizeof
    // r.bytes bytes, as the output of Record does.
    std::memcpy(r.bytes, bytes.data(), sizeof r.bytes);
    return r;
}

// A ".mit" file with n used slots (ids 1..n).
std::string WriteMit(const std::string& name, size_t n) {
    MitImageBuilder b;
    for (size_t i = 0; i < n; ++i)
        b.Add(Record(static_cast<uint32_t>(i + 1)));
    std::string path = MakeScratchFolder("mit") + name;
    WriteFileBytes(path, b.Build());
    return path;
}

} // namespace

TEST(CMITEditor, LoadMitIdsNeedsExactlyOneImage) {
    std::string folder = MakeScratchFolder("mit");
    std::string image = MitImageBuilder().Add(Record(0x10)).Add(Record(0x20)).Build();
    // An expected value of -1 means that the load fails; 0 is a successful load of an image whose
    // first slot is free. In firstFree.mit the record in the second slot is not reached, because
    // the list ends at the first free slot.
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    } cases[] = {
        {"exact.mit", image, 2},
        {"oneMore.mit", image + std::string(1, '\0'), -1},
        {"oneLess.mit", image.substr(0, image.size() - 1), -1},
        {"empty.mit", "", -1},
        {"firstFree.mit", MitImageBuilder().Slot(1, Record(5)).Build(), 0},
    };
    for (const Case& c : cases) {
        WriteFileBytes(folder + c.name, c.bytes);
        CMITEditor editor((folder + c.name).c_str());
        EXPECT_EQ(editor.LoadMitIds(), c.expected) << c.name;
        // A failed load must leave an empty list, so -1 is mapped to a size of 0.
        EXPECT_EQ(editor.GetMitIds().size(), c.expected < 0 ? 0u : size_t(c.expected)) << c.name;
    }
    // A failed load also empties a list loaded before.
    CMITEditor editor((folder + "exact.mit").c_str());
    ASSERT_EQ(editor.LoadMitIds(), 2);
    editor.SetPath((folder + "missing.mit").c_str());
    EXPECT_EQ(editor.LoadMitIds(), -1);
    EXPECT_TRUE(editor.GetMitIds().empty());
}

TEST(CMITEditor, UpdateMitHeaderCountsASlotAfterAFreeOneAndFixesTheChecksum) {
    std::string path = MakeScratchFolder("mit") + "gap.mit";
    // Slots 0, 1 and 3 are used with kinds 1, 0 and 1, and slot 2 is free. The counts and the
    // checksum are deliberately wrong, so correct values afterwards can only come from the update.
    WriteFileBytes(path, MitImageBuilder()
                             .MitVersion(3000)
                             .MitText("AB12")
                             .Slot(0, Record(1, 1))
                             .Slot(1, Record(2, 0))
                             .Slot(3, Record(4, 1))
                             .Counts(0, 0, 0)
                             .Checksum(0x1234)
                             .Build());
    CMITEditor editor(path.c_str());
    EXPECT_EQ(editor.LoadMitIds(), 2); // the list ends at the free slot
    ASSERT_TRUE(editor.UpdateMitHeader());
    std::string after = ReadFileBytes(path);
    ASSERT_EQ(after.size(), MitImage::kSize);
    EXPECT_EQ(GetU16BE(after, 34), 3); // the head counts it
    // Two records have kind 1, in slots 0 and 3, and one has kind 0, in slot 1.
    EXPECT_EQ(after[36], 2);
    EXPECT_EQ(after[37], 1);
    // The sum runs from byte 2 to the end of the file and so includes the counts in the head. They
    // have to be in place before it is taken.
    EXPECT_EQ(GetU16BE(after, 0), SumBytes16(after, 2, after.size()));
    EXPECT_EQ(GetU16BE(after, 38), 5880); // kept
    EXPECT_EQ(GetU16BE(after, 40), 3000);
    EXPECT_EQ(after.substr(16, 4), "AB12");
}

TEST(CMITEditor, WriteMitEntrySlotBounds) {
    // Slots are numbered from 1 here. A write may replace a used slot or take the one right after
    // the last, up to 127: with 2 used, slots 1 to 3 are open and 4 would leave a gap.
    struct Case {
        size_t used;
        int slot;
        bool accepted;
    } cases[] = {
        {2, 0, false},     {2, -1, false}, {2, 4, false},
        {2, 3, true},      {2, 1, true},   {126, 127, true}, // the last slot a head may count
        {127, 128, false}, // would make a 128th used slot, which no head check accepts
        {127, 127, true},  // replacing the 127th is fine
    };
    for (const Case& c : cases) {
        std::string path = WriteMit("bounds.mit", c.used);
        CMITEditor editor(path.c_str());
        // The load supplies the number of used slots that the bounds depend on.
        ASSERT_EQ(editor.LoadMitIds(), int(c.used));
        std::string before = ReadFileBytes(path);
        // A null record is refused for good and bad slots alike, and the later comparison with the
        // earlier bytes covers this call too.
        EXPECT_EQ(editor.WriteMitEntry(c.slot, nullptr), false);
        MedMediaRecord record = ToRecord(Record(0x777));
        EXPECT_EQ(editor.WriteMitEntry(c.slot, &record), c.accepted)
            << c.used << " used, slot " << c.slot;
        std::string after = ReadFileBytes(path);
        if (!c.accepted) {
            EXPECT_TRUE(after == before);
            EXPECT_EQ(editor.GetMitIds().size(), c.used);
            continue;
        }
        // Slot numbers start at 1 and file offsets at 0, hence the minus one.
        EXPECT_TRUE(after.substr(MitImage::SlotOffset(c.slot - 1), 5880) == Record(0x777));
        MedMediaRecord read;
        // Finds the new id without another load, so a successful write also updates the list in
        // memory.
        EXPECT_EQ(editor.ReadMitEntry(0x777, &read), c.slot);
        EXPECT_EQ(std::memcmp(read.bytes, record.bytes, sizeof read.bytes), 0);
        // With 126 slots used and slot 127 written, the head must now count 127, and the check has
        // to accept it.
        ASSERT_TRUE(editor.UpdateMitHeader());
        MedHeadBlock head;
        ASSERT_TRUE(editor.ReadMitHeader(&head));
        EXPECT_EQ(CheckMitHeader(head), 0);
    }
}

TEST(CMITEditor, ReadMitEntrySearchesTheLoadedList) {
    std::string path = WriteMit("read.mit", 3);
    CMITEditor editor(path.c_str());
    MedMediaRecord record;
    // Medium 2 is in the file, but the search goes through the loaded list, which is still empty.
    EXPECT_EQ(editor.ReadMitEntry(2, &record), -1); // nothing loaded yet
    ASSERT_EQ(editor.LoadMitIds(), 3);
    EXPECT_EQ(editor.ReadMitEntry(3, &record), 3);
    // The id is stored with its high byte first, so a small id shows up in the fourth byte.
    EXPECT_EQ(record.bytes[3], 3);
    EXPECT_EQ(editor.ReadMitEntry(9, &record), -1);
    // A file cut short after loading: the read fails, nothing is copied.
    std::string image = ReadFileBytes(path);
    // Keeps only 100 bytes of the third record. The list in memory still names medium 3, so the
    // search succeeds and the read itself is what fails.
    WriteFileBytes(path, image.substr(0, MitImage::SlotOffset(2) + 100));
    // A fill pattern that shows whether the failed read touched the caller's buffer.
    std::memset(record.bytes, 0xAB, sizeof record.bytes);
    EXPECT_EQ(editor.ReadMitEntry(3, &record), -1);
    EXPECT_EQ(record.bytes[0], 0xAB);
}

TEST(CMITEditor, HeadReadAndWrite) {
    std::string path = WriteMit("head.mit", 1);
    CMITEditor editor(path.c_str());
    MedHeadBlock head;
    ASSERT_TRUE(editor.ReadMitHeader(&head));
    std::string image = ReadFileBytes(path);
    EXPECT_EQ(std::memcmp(head.bytes, image.data(), 64), 0);
    head.bytes[16] = 'Z';
    ASSERT_TRUE(editor.WriteMitHeader(&head));
    std::string after = ReadFileBytes(path);
    EXPECT_EQ(after[16], 'Z');
    // Writing the head must leave everything from byte 64 on, the slots included, as it was.
    EXPECT_TRUE(after.substr(64) == image.substr(64));
    EXPECT_FALSE(editor.ReadMitHeader(nullptr));
}

TEST(CMITEditor, HostileFilesFailAndStayAsTheyAre) {
    std::string folder = MakeScratchFolder("mit");
    // Cut short: the update reads less than an image and writes nothing.
    std::string shortPath = folder + "short.mit";
    std::string cut = MitImageBuilder().Add(Record(1)).Build().substr(0, 100000);
    WriteFileBytes(shortPath, cut);
    CMITEditor editor(shortPath.c_str());
    EXPECT_FALSE(editor.UpdateMitHeader());
    EXPECT_TRUE(ReadFileBytes(shortPath) == cut);
    EXPECT_EQ(editor.LoadMitIds(), -1);
    MedMediaRecord record = ToRecord(Record(2));
    EXPECT_FALSE(editor.WriteMitEntry(2, &record)); // nothing loaded: only slot 1 is open
    // A missing file is never created by a write.
    std::string missing = folder + "missing.mit";
    CMITEditor none(missing.c_str());
    // Slot 1 is open even with an empty list, so the refusal comes from the missing file and not
    // from the bounds.
    EXPECT_FALSE(none.WriteMitEntry(1, &record));
    MedHeadBlock head = {};
    EXPECT_FALSE(none.WriteMitHeader(&head));
    EXPECT_FALSE(none.UpdateMitHeader());
    EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
    // A 0xFFFF count in the head changes nothing of what the list holds.
    std::string wild = folder + "wild.mit";
    WriteFileBytes(wild, MitImageBuilder().Add(Record(1)).Counts(0xFFFF, 255, 255).Build());
    CMITEditor w(wild.c_str());
    // The list is built by going through the slots, so one used slot gives 1 whatever the head
    // claims.
    EXPECT_EQ(w.LoadMitIds(), 1);
}

TEST(CMITEditor, HeldOpenFileIsNotWritten) {
    std::string path = WriteMit("held.mit", 1);
    CMITEditor editor(path.c_str());
    ASSERT_EQ(editor.LoadMitIds(), 1);
    std::string before = ReadFileBytes(path);
    // Only read sharing is granted, so opening the file for writing fails as long as this handle
    // exists.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    MedMediaRecord record = ToRecord(Record(9));
    // Slot 2 directly follows the one used slot and would be accepted otherwise. The list must
    // keep its single entry, since nothing reached the file.
    EXPECT_FALSE(editor.WriteMitEntry(2, &record));
    EXPECT_EQ(editor.GetMitIds().size(), 1u);
    CloseHandle(held);
    EXPECT_TRUE(ReadFileBytes(path) == before);
}
