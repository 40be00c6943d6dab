// Heap blocks and the growable byte buffer.
#include "base/MemoryUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(ByteBuffer, GrowsInWholeStepsOf1024) {
    ByteBuffer buffer;
    std::vector<unsigned char> bytes(2048);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);

    ASSERT_EQ(buffer.Append(bytes.data(), 10), 0);
    EXPECT_EQ(buffer.capacity, 1024u);
    EXPECT_EQ(buffer.length, 10u);

    ASSERT_EQ(buffer.Append(bytes.data() + 10, 1014), 0); // exactly full: no growth
    EXPECT_EQ(buffer.capacity, 1024u);

    // The total of 1030 needs a second step. Comparing all 1030 bytes afterwards shows that
    // growing kept the earlier content and that each append continued where the last one ended.
    ASSERT_EQ(buffer.Append(bytes.data() + 1024, 6), 0);
    EXPECT_EQ(buffer.capacity, 2048u);
    EXPECT_EQ(buffer.length, 1030u);
    EXPECT_EQ(std::memcmp(buffer.data, bytes.data(), 1030), 0);
}

TEST(ByteBuffer, OverflowRoundsUpToTheNextStep) {
    ByteBuffer buffer;
    char bytes[1020] = {};
    ASSERT_EQ(buffer.Append(bytes, 10), 0);
    // 10 + 1020 = 1030 passes the first step by 6 bytes, and the capacity goes to the next whole
    // multiple of 1024, not to the exact need.
    ASSERT_EQ(buffer.Append(bytes, 1020), 0);
    EXPECT_EQ(buffer.capacity, 2048u);
    EXPECT_EQ(buffer.length, 1030u);
}

TEST(ByteBuffer, MinusOneAppendsATextWithoutItsNul) {
    ByteBuffer buffer;
    // The lengths are 5 and 4, giving 9. With the NUL copied, the second text would begin one byte
    // too late.
    ASSERT_EQ(buffer.Append("@PJL ", -1), 0);
    ASSERT_EQ(buffer.Append("Roll", -1), 0);
    EXPECT_EQ(buffer.length, 9u);
    EXPECT_EQ(std::memcmp(buffer.data, "@PJL Roll", 9), 0);
}

TEST(ByteBuffer, BadRequestsChangeNothing) {
    ByteBuffer buffer;
    ASSERT_EQ(buffer.Append("abcdef", 6), 0);
    unsigned char* data = buffer.data;
    // Only -1 stands for "measure the text" here; -2 is an error, and so is a null source with a
    // length.
    EXPECT_NE(buffer.Append("x", -2), 0);
    EXPECT_NE(buffer.Append(nullptr, 4), 0);
    EXPECT_NE(buffer.Reserve(3), 0); // below the length in use
    EXPECT_EQ(buffer.length, 6u);
    EXPECT_EQ(buffer.capacity, 1024u);
    // The same address shows that the refused calls did not move the block either.
    EXPECT_EQ(buffer.data, data);
    // Appending nothing is a success, not a bad request.
    EXPECT_EQ(buffer.Append("x", 0), 0);
    EXPECT_EQ(buffer.length, 6u);
}

TEST(ByteBuffer, ReserveFreeAndInit) {
    ByteBuffer buffer;
    // Reserve takes the exact size asked for, 100, and does not round up to 1024 as Append does.
    ASSERT_EQ(buffer.Reserve(100), 0);
    EXPECT_EQ(buffer.capacity, 100u);
    EXPECT_EQ(buffer.length, 0u);
    ASSERT_NE(buffer.data, nullptr);
    ASSERT_EQ(buffer.Append("abc", 3), 0);
    // Growing may move the block, so the data pointer has to be read again afterwards, as the next
    // check does.
    ASSERT_EQ(buffer.Reserve(5000), 0); // keeps the content
    EXPECT_EQ(std::memcmp(buffer.data, "abc", 3), 0);
    EXPECT_EQ(buffer.length, 3u);

    buffer.Free();
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.capacity, 0u);
    EXPECT_EQ(buffer.length, 0u);

    // After Free the buffer can be appended to again without any other preparation.
    ASSERT_EQ(buffer.Append("abc", 3), 0);
    buffer.Init();
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.length, 0u);
}

TEST(MemoryUtil, AllocAndFree) {
    char* block = nullptr;
    ASSERT_EQ(AllocBuffer(block, 64), 0);
    ASSERT_NE(block, nullptr);
    // FreeBuffer takes the caller's variable by reference and sets it to null, which is what makes
    // the repeated call below possible.
    FreeBuffer(block);
    EXPECT_EQ(block, nullptr);
    FreeBuffer(block); // a second free is harmless

    int* zeroed = nullptr;
    // The size is given in bytes, not in elements, whatever the pointer's type.
    ASSERT_EQ(AllocZeroedBuffer(zeroed, 256 * sizeof(int)), 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(zeroed[i], 0);
    FreeBuffer(zeroed);
}

TEST(MemoryUtil, CopyBufferIsAtMostEightMiB) {
    size_t actual = 1;
    void* small = AllocCopyBuffer(100, &actual);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(actual, 100u);
    FreeBuffer(small);

    // A request for 20 MiB succeeds with a smaller block, so the caller must work with the size
    // reported back and not with the one it asked for.
    unsigned char* big = static_cast<unsigned char*>(AllocCopyBuffer(20u << 20, &actual));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(actual, kCopyBufferLarge);
    EXPECT_EQ(big[0], 0);
    // Touching the last byte shows that the reported size is really there, and that the zeroing
    // reaches its end.
    EXPECT_EQ(big[kCopyBufferLarge - 1], 0);
    FreeBuffer(big);
}
