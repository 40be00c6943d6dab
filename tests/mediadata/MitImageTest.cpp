/*
 * Builds media images and single records in memory, hands their raw bytes to the image functions
 * and compares what comes back. An image here is a 64-byte head followed by 128 slots of equal
 * size, and the tests cover its checksum, its offsets, its counts and its entries' byte order.
 * Built numbers are big-endian, so values are read back either with GetU16BE or, once swapped,
 * straight from memory. Field offsets are written out as numbers, so a field that moves in the
 * layout makes a test fail.
 */
#include "mediadata/MitImage.h"

#include "tests/support/MediaFileBuilders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace testing_support;

namespace {

// The image must be at least as long as the head, because memcpy does not check; the result is a
// copy that no longer depends on the string.
MedHeadBlock HeadOf(const std::string& image) {
    MedHeadBlock head;
    std::memcpy(head.bytes, image.data(), sizeof head.bytes);
    return head;
}

} // namespace

// The letters give 97 + 98 + 99 = 294. A null pointer sums to 0 whatever length comes with it.
TEST(ByteSum16, SumsUnsignedBytesAndWraps) {
    EXPECT_EQ(ByteSum16("abc", 3), 294);
    EXPECT_EQ(ByteSum16("abc", 0), 0);
    EXPECT_EQ(ByteSum16(nullptr, 10), 0);
    std::string ff(131072, '\xFF');
    EXPECT_EQ(ByteSum16(ff.data(), ff.size()), 0); // 131072 * 255 is a multiple of 65536
    EXPECT_EQ(ByteSum16("\xFF\x80", 2), 0x17F);    // bytes are unsigned, never negative
    // The start value is not added.
    EXPECT_EQ(ByteSum16("abc", 3, 1000), 294);
}

// The numbers fit together: 64 + 128 * 5880 = 752704, so the offset of slot 128, one past the
// last, is the size of the image.
TEST(MitImage, LayoutSizes) {
    EXPECT_EQ(MitImage::kSize, 752704u);
    EXPECT_EQ(MitImage::SlotOffset(0), 64u);
    EXPECT_EQ(MitImage::SlotOffset(127), 64u + 127 * 5880u);
    EXPECT_EQ(MitImage::SlotOffset(128), MitImage::kSize);
}

// A head passes with 0 when the total equals the sum of the two byte counts, is at most 127 and
// the entry size is 5880; otherwise the result is 164. So 5 against 3 + 1 fails, and so does 128 =
// 128 + 0.
TEST(CheckMitHeader, CountsAndEntrySize) {
    struct Case {
        uint16_t count;
        uint8_t kindOne, other;
        uint16_t entrySize;
        int expected;
    } cases[] = {
        {127, 100, 27, 5880, 0},    {0, 0, 0, 5880, 0},   {128, 128, 0, 5880, 164},
        {5, 3, 1, 5880, 164},       {3, 2, 1, 5881, 164}, {0xFFFF, 255, 255, 5880, 164},
        {300, 200, 100, 5880, 164}, // the byte counts add up, but beyond 127
    };
    for (const Case& c : cases) {
        std::string image =
            MitImageBuilder().Counts(c.count, c.kindOne, c.other).EntrySize(c.entrySize).Build();
        // The casts print the byte counts as numbers; a uint8_t would reach the stream as a
        // character.
        EXPECT_EQ(CheckMitHeader(HeadOf(image)), c.expected)
            << c.count << " = " << int(c.kindOne) << " + " << int(c.other) << ", " << c.entrySize;
    }
}

// Slot 2 stays free, so the id 0x303 in slot 3 is not listed.
TEST(ListMitIds, StopsAtTheFirstFreeSlotAndNeedsAWholeImage) {
    std::string image = MitImageBuilder()
                            .Slot(0, MedRecordBuilder().MediaId(0x101).Build())
                            .Slot(1, MedRecordBuilder().MediaId(0xFF00).Build())
                            .Slot(3, MedRecordBuilder().MediaId(0x303).Build())
                            .Build();
    // The 7 must be gone afterwards: the list is replaced, not extended.
    std::vector<uint32_t> ids{7};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(image.data());
    ASSERT_TRUE(ListMitIds(p, image.size(), ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x101, 0xFF00}));
    EXPECT_FALSE(ListMitIds(p, image.size() - 1, ids));
    EXPECT_TRUE(ids.empty());
    // One byte too many is refused like one too few. The pointer is taken again because push_back
    // may move the string's memory.
    image.push_back('\0');
    EXPECT_FALSE(ListMitIds(reinterpret_cast<const uint8_t*>(image.data()), image.size(), ids));
}

TEST(RecountMitHead, CountsEveryUsedSlotAndSumsTheImage) {
    // Counts and checksum are built as 0, so correct values can only come from the recount. Unlike
    // the id listing, it goes on past free slots: slots 0, 2 and 127 give 3 entries, two of kind 1
    // and one other.
    std::string image = MitImageBuilder()
                            .MitVersion(4321)
                            .Slot(0, MedRecordBuilder().MediaId(1).EntryKind(1).Build())
                            .Slot(2, MedRecordBuilder().MediaId(2).Build())
                            .Slot(127, MedRecordBuilder().MediaId(3).EntryKind(1).Build())
                            .Counts(0, 0, 0)
                            .Checksum(0)
                            .Build();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(image.data());
    MedHeadBlock head;
    ASSERT_TRUE(RecountMitHead(p, image.size(), head));
    std::string recounted(reinterpret_cast<const char*>(head.bytes), 64);
    EXPECT_EQ(GetU16BE(recounted, 34), 3);
    EXPECT_EQ(head.bytes[36], 2);
    EXPECT_EQ(head.bytes[37], 1);
    EXPECT_EQ(GetU16BE(recounted, 40), 4321);
    // The checksum in bytes 0 and 1 covers everything from byte 2 on, the new counts included, so
    // the expected sum needs the new head joined to the old slots.
    std::string fixed = recounted + image.substr(64);
    EXPECT_EQ(GetU16BE(recounted, 0), SumBytes16(fixed, 2, fixed.size()));
    EXPECT_FALSE(RecountMitHead(p, image.size() - 1, head));
}

TEST(SwapMitEntry, ReversesTheNumericFieldsOnlyAndIsItsOwnInverse) {
    // Sixteen different bytes, so a wrongly reversed or misplaced part of the key shows.
    uint8_t key[16];
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(0xA0 + i);
    std::string built = MedRecordBuilder()
                            .MediaId(0x01020304)
                            .BaseMediaId(0x0A0B0C0D)
                            .Kind(0x0032)
                            .BaseKind(0x1234)
                            .PanelName(1, "Glossy")
                            .WidePanelName(7, "AB")
                            .EntryKind(1)
                            .Key(key)
                            .DryingTime(0x0102)
                            .Word16BE(430, 0x1122) // linearisation table: left alone
                            .Build();
    MedMediaRecord record;
    std::memcpy(record.bytes, built.data(), sizeof record.bytes);
    EXPECT_EQ(SwapMitEntry(record), 1);
    // The fields are copied out with memcpy, which needs no alignment, and then compared as native
    // numbers.
    uint32_t id, base, entryKind, data1;
    uint16_t kind, drying, unit0, data2;
    std::memcpy(&id, record.bytes + 0, 4);
    std::memcpy(&base, record.bytes + 4, 4);
    std::memcpy(&kind, record.bytes + 8, 2);
    std::memcpy(&entryKind, record.bytes + 380, 4);
    std::memcpy(&data1, record.bytes + 384, 4);
    std::memcpy(&data2, record.bytes + 388, 2);
    std::memcpy(&drying, record.bytes + 412, 2);
    std::memcpy(&unit0, record.bytes + 132, 2);
    EXPECT_EQ(id, 0x01020304u);
    EXPECT_EQ(base, 0x0A0B0C0Du);
    EXPECT_EQ(kind, 0x0032);
    EXPECT_EQ(entryKind, 1u);
    EXPECT_EQ(data1, 0xA0A1A2A3u);
    EXPECT_EQ(data2, 0xA4A5);
    EXPECT_EQ(drying, 0x0102);
    EXPECT_EQ(unit0, 'A');
    EXPECT_EQ(std::memcmp(record.bytes + 12, "Glossy", 6), 0);
    EXPECT_EQ(record.bytes[430], 0x11);
    EXPECT_EQ(std::memcmp(record.bytes + 392, key + 8, 8), 0); // Data4 stays as it is
    SwapMitEntry(record);
    EXPECT_EQ(std::memcmp(record.bytes, built.data(), sizeof record.bytes), 0);
}
