#include "qrvagen/BoundedReader.h"

#include "tests/support/ImageBuilders.h"
#include "tests/support/JobDecoding.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qg_test;

namespace {

// Bytes that differ from their neighbours and from the bytes a window further on, so a piece
// taken from the wrong place or the wrong buffer cannot match.
Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 13 ^ i >> 20);
    return bytes;
}

} // namespace

// A walk through a file several windows long reads the next window on a thread of its own:
// forwards and backwards, with pieces that cross the windows' ends, overlap or leave gaps, and
// after jumps that break the walk, every piece is the file's own bytes, and a piece past the
// end is refused.
TEST(BoundedReader, WalksAndJumpsGiveTheFilesOwnBytes) {
    const size_t size = 3 * BoundedReader::kWindow + 12345;
    const Bytes file = Pattern(size);
    const std::string path = TempPath("walk.bin");
    testing_support::WriteFileBytes(path, std::string(file.begin(), file.end()));
    struct Walk {
        const char* what;
        int64_t first, step; // offsets first, first + step, ... while inside the file
        size_t length;
    } walks[] = {
        {"forwards, rows end to end", 0, 24000, 24000},
        {"forwards, pieces that overlap", 8, 700, 1000},
        {"forwards, gaps between pieces", 3, 5000, 999},
        {"backwards, rows end to end", int64_t(size) - 24000, -24000, 24000},
        {"backwards, gaps between pieces", int64_t(size) - 1001, -3001, 1001},
        {"pieces longer than a window", 0, int64_t(BoundedReader::kWindow) + 17,
         BoundedReader::kWindow + 100},
    };
    for (const Walk& w : walks) {
        BoundedReader reader;
        ASSERT_TRUE(reader.Open(path));
        int pieces = 0;
        for (int64_t at = w.first; at >= 0 && uint64_t(at) + w.length <= size; at += w.step) {
            const uint8_t* p = reader.Fetch(uint64_t(at), w.length);
            ASSERT_NE(p, nullptr) << w.what << " at " << at;
            ASSERT_EQ(std::memcmp(p, file.data() + at, w.length), 0) << w.what << " at " << at;
            ++pieces;
        }
        EXPECT_GE(pieces, 3) << w.what;
        EXPECT_EQ(reader.Fetch(size - 10, 11), nullptr) << w.what;
    }
    // A walk broken by jumps to the far end, to the start and into the window read ahead.
    BoundedReader reader;
    ASSERT_TRUE(reader.Open(path));
    const uint64_t offsets[] = {0,  1500000, 1501000, size - 50, 1502000, 1503000,
                                10, 2600000, 2601000, 3000000,   100,     size - 4000};
    for (uint64_t at : offsets) {
        const uint8_t* p = reader.Fetch(at, 1000 < size - at ? 1000 : size - at);
        ASSERT_NE(p, nullptr) << at;
        EXPECT_EQ(std::memcmp(p, file.data() + at, 1000 < size - at ? 1000 : size - at), 0) << at;
        Bytes copy(300);
        ASSERT_TRUE(reader.ReadAt(at / 2, copy.data(), copy.size())) << at;
        EXPECT_EQ(std::memcmp(copy.data(), file.data() + at / 2, copy.size()), 0) << at;
    }
    Bytes whole(size);
    ASSERT_TRUE(reader.ReadAt(0, whole.data(), size));
    EXPECT_TRUE(whole == file);
}

// Two readers of one file have the same file; a file of the same size and bytes elsewhere, or
// bytes in memory, is another.
TEST(BoundedReader, ReadersOfOneFileHaveTheSameFile) {
    const Bytes bytes = Pattern(5000);
    const std::string path = TempPath("same.bin"), copy = TempPath("copy.bin");
    testing_support::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    testing_support::WriteFileBytes(copy, std::string(bytes.begin(), bytes.end()));
    BoundedReader first, second, other, memory;
    ASSERT_TRUE(first.Open(path));
    ASSERT_TRUE(second.Open(path));
    ASSERT_TRUE(other.Open(copy));
    memory.UseBytes(bytes);
    EXPECT_TRUE(first.SameFileAs(second));
    EXPECT_FALSE(first.SameFileAs(other));
    EXPECT_FALSE(first.SameFileAs(memory));
    EXPECT_FALSE(memory.SameFileAs(memory));
}
