#include "mediadata/clip/ClipFileIo.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace {

using namespace testing_support;

constexpr size_t kFileSize = 8u << 20;
constexpr size_t kPart = 1u << 20;

// A file whose bytes differ from every other file's made here and from their neighbours.
std::string PatternFile(const std::string& path, uint8_t seed) {
    std::string bytes(kFileSize, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 11 ^ seed);
    WriteFileBytes(path, bytes);
    return bytes;
}

// The bytes of [from, from + size) of an area that are committed memory.
size_t CommittedIn(const uint8_t* from, size_t size) {
    size_t committed = 0;
    for (size_t at = 0; at < size;) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(from + at, &info, sizeof info) == 0)
            break;
        const size_t region = static_cast<size_t>(static_cast<const uint8_t*>(info.BaseAddress) +
                                                  info.RegionSize - (from + at));
        const size_t n = region < size - at ? region : size - at;
        if (info.State == MEM_COMMIT)
            committed += n;
        at += n;
    }
    return committed;
}

} // namespace

// Loads of files whose parts lie at other offsets each keep only what they read: after
// reading a megabyte at the start of one file and a megabyte in the middle of another, the
// area holds the second megabyte alone, not both.
TEST(FileParts, AnAreaKeepsOnlyWhatTheLastReaderRead) {
    const std::string folder = MakeScratchFolder("fileparts");
    const std::string first = folder + "first.bin", second = folder + "second.bin";
    const std::string third = folder + "third.bin";
    const std::string firstBytes = PatternFile(first, 1);
    const std::string secondBytes = PatternFile(second, 2);
    PatternFile(third, 3);
    {
        FileParts parts;
        ASSERT_TRUE(parts.Open(first.c_str()));
        ASSERT_TRUE(parts.Read(0, kPart));
        EXPECT_EQ(std::memcmp(parts.Data(), firstBytes.data(), kPart), 0);
    }
    {
        FileParts parts;
        ASSERT_TRUE(parts.Open(second.c_str()));
        ASSERT_TRUE(parts.Read(5 * kPart, kPart));
        EXPECT_EQ(std::memcmp(parts.Data() + 5 * kPart, secondBytes.data() + 5 * kPart, kPart), 0);
    }
    FileParts parts;
    ASSERT_TRUE(parts.Open(third.c_str()));
    const size_t committed = CommittedIn(parts.Data(), kFileSize);
    EXPECT_LE(committed, kPart + 2 * 4096) << "the area keeps pages of earlier files";
    EXPECT_EQ(CommittedIn(parts.Data(), kPart), 0u) << "the first reader's pages stayed";
}

// A reader that holds one area while a second file is opened (a clip file and its base) gets
// the other area; both files' parts stay their own, and a file read again through a kept area
// gives its own bytes where another file's stood.
TEST(FileParts, TwoFilesAtOnceKeepTheirOwnBytes) {
    const std::string folder = MakeScratchFolder("fileparts2");
    const std::string a = folder + "a.bin", b = folder + "b.bin";
    const std::string aBytes = PatternFile(a, 7), bBytes = PatternFile(b, 9);
    for (int round = 0; round < 2; ++round) {
        FileParts clip, base, third;
        ASSERT_TRUE(clip.Open(round ? b.c_str() : a.c_str()));
        ASSERT_TRUE(base.Open(round ? a.c_str() : b.c_str()));
        ASSERT_TRUE(third.Open(a.c_str())); // both kept areas taken: an area of its own
        ASSERT_TRUE(clip.Read(3 * kPart, 10000));
        ASSERT_TRUE(base.Read(3 * kPart, 10000));
        ASSERT_TRUE(third.Read(3 * kPart, 10000));
        const std::string& clipBytes = round ? bBytes : aBytes;
        const std::string& baseBytes = round ? aBytes : bBytes;
        EXPECT_EQ(std::memcmp(clip.Data() + 3 * kPart, clipBytes.data() + 3 * kPart, 10000), 0);
        EXPECT_EQ(std::memcmp(base.Data() + 3 * kPart, baseBytes.data() + 3 * kPart, 10000), 0);
        EXPECT_EQ(std::memcmp(third.Data() + 3 * kPart, aBytes.data() + 3 * kPart, 10000), 0);
        EXPECT_NE(clip.Data(), base.Data());
        EXPECT_NE(third.Data(), clip.Data());
        EXPECT_NE(third.Data(), base.Data());
    }
}
