#include "base/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

uint32_t FromBytes32(const unsigned char (&b)[4]) {
    uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
}

uint16_t FromBytes16(const unsigned char (&b)[2]) {
    uint16_t v;
    std::memcpy(&v, b, 2);
    return v;
}

TEST(ByteOrder, HostIsLittleEndian) {
    EXPECT_EQ(HostByteOrder(), 2);
    EXPECT_EQ(HostByteOrder(), 2); // the kept answer
}

TEST(ByteOrder, Swaps) {
    EXPECT_EQ(Swap32(0x11223344u), 0x44332211u);
    EXPECT_EQ(Swap32(0xFF000080u), 0x800000FFu);
    EXPECT_EQ(Swap16(0x1234), 0x3412);
    EXPECT_EQ(Swap16(0xFF01), 0x01FF);
}

TEST(ByteOrder, SwapIfOrderActsOnTheBytesAsStored) {
    const unsigned char be32[4] = {0x11, 0x22, 0x33, 0x44};
    const unsigned char be16[2] = {0x12, 0x34};
    const int host = HostByteOrder();

    uint32_t v32 = SwapIfOrder32(host, 1, FromBytes32(be32));
    EXPECT_EQ(v32, 0x11223344u);
    uint16_t v16 = SwapIfOrder16(host, 1, FromBytes16(be16));
    EXPECT_EQ(v16, 0x1234);

    // Same order: the stored bytes stay as they are.
    EXPECT_EQ(SwapIfOrder32(host, 2, FromBytes32(be32)), FromBytes32(be32));
    EXPECT_EQ(SwapIfOrder16(host, 2, FromBytes16(be16)), FromBytes16(be16));

    // Encoding before a write is the same call and comes back to the stored bytes.
    uint32_t out = SwapIfOrder32(host, 1, v32);
    unsigned char bytes[4];
    std::memcpy(bytes, &out, 4);
    EXPECT_EQ(std::memcmp(bytes, be32, 4), 0);
}

} // namespace
