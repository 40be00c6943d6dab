// The count of media in clip data too large for a 16-bit count, over byte spans, so that it
// also runs in the native build under the sanitizers: block 2 holds up to 65,535 records,
// and records of alternating ids make as many media.
#include "mediadata/clip/ClipBuffer.h"
#include "mediadata/clip/ClipImage.h"

#include "tests/support/ClipBuilders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

const std::vector<std::string> kCodes = {"JA", "EN"};

// Records of 46 bytes, the head alone; ids 1, 2, 1, 2, ... or all 1.
std::vector<std::string> Records(size_t count, bool alternating) {
    const std::string one = ClipRecordBuilder().Id(1).PayloadSize(46).Build();
    const std::string two = ClipRecordBuilder().Id(2).PayloadSize(46).Build();
    std::vector<std::string> records;
    for (size_t i = 0; i < count; ++i)
        records.push_back(alternating && i % 2 ? two : one);
    return records;
}

uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) |
                                 static_cast<uint8_t>(b[at + 1]) << 8 |
                                 static_cast<uint8_t>(b[at + 2]) << 16 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

// A buffer as the loader leaves it: the data up to the end of block 2, then a path and its
// NUL.
std::vector<uint8_t> BufferOf(const std::string& clip) {
    const size_t head = 256 + U32(clip, 32 + 4) + U32(clip, 40 + 4);
    std::vector<uint8_t> buffer(clip.begin(), clip.begin() + static_cast<long>(head));
    for (char c : std::string("C:\\m\\big.cip"))
        buffer.push_back(static_cast<uint8_t>(c));
    buffer.push_back(0);
    return buffer;
}

TEST(ClipCountSpan, EveryMediumOfTheLargestBlockIsCounted) {
    const struct {
        size_t records;
        bool alternating;
        int32_t media;
        uint16_t lastId;
        bool image; // the image's count walks from the first record for each: once is enough
    } cases[] = {
        {32767, true, 32767, 1, false},
        {32768, true, 32768, 2, true},  // a 16-bit count would be -32768
        {65535, true, 65535, 1, false}, // the most block 2 can number
        {65535, false, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        const std::string clip = ClipDataOf(Records(c.records, c.alternating), kCodes);
        std::vector<uint8_t> buffer = BufferOf(clip);
        const ClipBuffer* b = reinterpret_cast<const ClipBuffer*>(buffer.data());
        EXPECT_EQ(CLIP_CountMedia(b), c.media);
        uint16_t id = 0;
        EXPECT_EQ(CLIP_GetMediaIdByOrdinal(b, c.media, &id), 1);
        EXPECT_EQ(id, c.lastId);
        if (!c.image)
            continue;

        ClipLoadInput in;
        in.clip = reinterpret_cast<const uint8_t*>(clip.data());
        in.clipSize = clip.size();
        in.clipPath = "C:\\m\\big.cip";
        const uint32_t size = CLIP_BuildImage(in, nullptr, 0);
        ASSERT_GT(size, 0u);
        std::vector<uint8_t> image(size, 0);
        ASSERT_EQ(CLIP_BuildImage(in, reinterpret_cast<ClipImage*>(image.data()), size), size);
        // The image counts records, not runs.
        EXPECT_EQ(CLIP_GetMediaCount(reinterpret_cast<const ClipImage*>(image.data())),
                  static_cast<int32_t>(c.records));
    }
}

} // namespace
