/*
 * Checks that a read is refused when it does not fit the buffer, and that refused moves leave the
 * position alone.
 */
#include "base/ByteReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(ByteReader, ReadsBothByteOrdersAndRefusesWhatDoesNotFit) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    ByteReader r(bytes, sizeof bytes);
    uint32_t v32 = 0;
    uint16_t v16 = 0;
    ASSERT_TRUE(r.ReadU32BE(v32));
    EXPECT_EQ(v32, 0x12345678u);
    // One byte left: a 16-bit read fails and leaves the position where it was.
    EXPECT_FALSE(r.ReadU16LE(v16));
    EXPECT_EQ(r.Position(), 4u);
    // Offset 3 counts from the start of the buffer, not from position 4: bytes 0x78, 0x9A give
    // 0x9A78.
    ASSERT_TRUE(r.PeekU16LE(3, v16));
    EXPECT_EQ(v16, 0x9A78);
    EXPECT_FALSE(r.PeekU32LE(2, v32));
}

TEST(ByteReader, OffsetsNearTheTopOfTheRangeDoNotWrap) {
    const uint8_t bytes[8] = {};
    ByteReader r(bytes, sizeof bytes);
    const uint64_t huge = std::numeric_limits<uint64_t>::max();
    EXPECT_FALSE(r.Holds(huge, 2));
    // 4 + (2^64 - 3) wraps to 1, which a plain sum would accept.
    EXPECT_FALSE(r.Holds(4, huge - 2));
    EXPECT_TRUE(r.Holds(8, 0));
    EXPECT_FALSE(r.Seek(9));
    EXPECT_FALSE(r.Skip(huge));
    EXPECT_EQ(r.Position(), 0u);
}
