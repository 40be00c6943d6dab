#include "qrvagen/JobOutput.h"

#include "tests/support/JobDecoding.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace qg_test;

// The job file is written a megabyte at a time on a thread of its own: pieces of every size,
// ending on a buffer's end, inside it and across several buffers, reach the file whole and in
// their order.
TEST(JobOutput, PiecesReachTheFileInTheirOrder) {
    const size_t chunk = JobOutput::kChunk;
    const size_t sizes[] = {1, 100, chunk - 101, chunk, 7, 3 * chunk + 7, 0, chunk - 7, 5};
    const std::string path = TempPath("output.bin");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    JobOutput output(file);
    Bytes expected;
    uint32_t next = 1;
    for (size_t size : sizes) {
        Bytes piece(size);
        for (uint8_t& b : piece) {
            next = next * 1103515245u + 12345u;
            b = static_cast<uint8_t>(next >> 16);
        }
        output.Write(piece.data(), piece.size());
        expected.insert(expected.end(), piece.begin(), piece.end());
    }
    EXPECT_TRUE(output.Close());
    EXPECT_FALSE(output.Failed());
    EXPECT_TRUE(ReadAll(path) == expected);
}

// A file that takes no bytes fails the output, and the close says so; writes after the
// failure are dropped without harm.
TEST(JobOutput, AFileThatTakesNoBytesFailsTheClose) {
    const std::string path = TempPath("readonly.bin");
    testing_support::WriteFileBytes(path, "old");
    std::FILE* file = std::fopen(path.c_str(), "rb"); // every write to it fails
    ASSERT_NE(file, nullptr);
    JobOutput output(file);
    const Bytes piece(JobOutput::kChunk + 10, 0x42);
    output.Write(piece.data(), piece.size());
    output.Write(piece.data(), piece.size());
    EXPECT_FALSE(output.Close());
    EXPECT_TRUE(output.Failed());
    EXPECT_EQ(testing_support::ReadFileBytes(path), "old");
}
