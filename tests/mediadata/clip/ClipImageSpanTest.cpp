// The image built from byte spans, without files, so that these cases also run in the native
// build under the address sanitizer: the image is allocated at exactly the size the loader
// asks for, and any read behind it stops the test.
#include "mediadata/clip/ClipImage.h"

#include "tests/support/ClipBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testing_support;

const std::vector<std::string> kCodes = {"JA", "EN", "FR"};
const std::vector<std::string> kChunkCodes = {"FR", "EN"};
const char kClipPath[] = "C:\\m\\QZW123U.cip";

ClipRecordBuilder Medium(uint16_t id, uint32_t flags, const std::string& name) {
    ClipPriorityBuilder p;
    p.Key(1).QualityMask(1).LevelMask(1, 2).ModeField(1, 2, 10, 1);
    ClipRecordBuilder r;
    r.Id(id).Flags(flags).PriorityMask(1).Name(0, "slot0-" + name).Name(1, "slot1-" + name);
    r.Priority(p);
    return r;
}

// Clip data of the media; a chunk for each id in chunkIds.
std::string Clip(const std::vector<std::string>& records, const std::vector<uint16_t>& chunkIds) {
    ClipFileBuilder f;
    f.Blocks().Block(1, 1, "ABCD").Records(records).Languages(kCodes);
    f.Blocks().ModeNames({{11, 12, "Main"}}, true);
    for (uint16_t id : chunkIds) {
        ClipBlockSet chunk;
        chunk.Block(1, 1, "chk1").Languages(kChunkCodes).ModeNames({{21, 22, "Chunk"}}, true);
        f.Chunk(ClipChunk(id, chunk));
    }
    return f.Build();
}

uint32_t LoadU32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = v << 8 | static_cast<uint8_t>(bytes[at + k]);
    return v;
}

std::vector<uint8_t> Build(const std::string& clip) {
    ClipLoadInput in;
    in.clip = reinterpret_cast<const uint8_t*>(clip.data());
    in.clipSize = clip.size();
    in.clipPath = kClipPath;
    uint32_t size = CLIP_BuildImage(in, nullptr, 0);
    if (!size)
        return {};
    std::vector<uint8_t> image(size, 0);
    EXPECT_EQ(CLIP_BuildImage(in, reinterpret_cast<ClipImage*>(image.data()), size), size);
    return image;
}

std::string Name(ClipImage* image, uint16_t id, const char* code) {
    char name[64] = {};
    int16_t n = CLIP_GetMediaName(image, id, code, name);
    return n > 0 ? std::string(name, n) : std::to_string(n);
}

uint32_t ModeName(ClipImage* image, uint16_t id) {
    ModeKey key{1, 2, 1};
    uint32_t value = 0;
    char name[13] = {};
    return CLIP_GetModeName(image, id, &key, &value, name);
}

TEST(ClipImageSpan, ABaseDataFlagWrittenIntoARecordHeadFailsItsQueriesInsideTheImage) {
    struct Case {
        const char* what;
        std::vector<std::string> records;
        std::vector<uint16_t> chunks;
    } cases[] = {
        {"an image without chunks", {Medium(0x10, 0x01, "plain").Build()}, {}},
        {"an image with the chunk of another medium",
         {Medium(0x10, 0x01, "plain").Build(), Medium(0x20, 0x08, "own").Build()},
         {0x20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = Build(Clip(c.records, c.chunks));
        ASSERT_FALSE(bytes.empty());
        ClipImage* image = reinterpret_cast<ClipImage*>(bytes.data());
        ASSERT_EQ(Name(image, 0x10, "EN"), "slot1-plain");
        ASSERT_EQ(ModeName(image, 0x10), 11u);

        // The medium now claims a chunk the image does not hold.
        ASSERT_EQ(SetMediaField(image, 1, 6, 0, 0, 0x08 | 0x01), 1);
        char name[64] = {};
        EXPECT_EQ(CLIP_GetMediaName(image, 0x10, "EN", name), 0);
        EXPECT_EQ(ModeName(image, 0x10), 0u);
        // What the loader stored is still found.
        EXPECT_STREQ(CLIP_GetClipPath(image), kClipPath);
        EXPECT_STREQ(CLIP_GetBasePath(image), "");
        if (!c.chunks.empty()) {
            EXPECT_EQ(Name(image, 0x20, "EN"), "slot1-own");
            EXPECT_EQ(Name(image, 0x20, "FR"), "slot0-own");
            EXPECT_EQ(ModeName(image, 0x20), 21u);
        }
    }
}

TEST(ClipImageSpan, ABaseDataFlagTakenOffLeavesTheChunkAreaAndThePathsWhereTheyAre) {
    std::vector<uint8_t> bytes = Build(Clip(
        {Medium(0x20, 0x08, "own").Build(), Medium(0x30, 0x08, "next").Build()}, {0x20, 0x30}));
    ASSERT_FALSE(bytes.empty());
    ClipImage* image = reinterpret_cast<ClipImage*>(bytes.data());
    ASSERT_EQ(Name(image, 0x20, "JA"), "-1"); // its chunk lists no JA
    ASSERT_EQ(Name(image, 0x30, "FR"), "slot0-next");

    ASSERT_EQ(SetMediaField(image, 1, 6, 0, 0, 0x01), 1);
    // The medium answers from the main blocks now; the one behind it still has its chunk.
    EXPECT_EQ(Name(image, 0x20, "JA"), "slot0-own");
    EXPECT_EQ(ModeName(image, 0x20), 11u);
    EXPECT_EQ(Name(image, 0x30, "FR"), "slot0-next");
    EXPECT_EQ(ModeName(image, 0x30), 21u);
    EXPECT_STREQ(CLIP_GetClipPath(image), kClipPath);
    EXPECT_STREQ(CLIP_GetBasePath(image), "");
}

// A file side reads only what CLIP_LoadRanges names. Every other byte overwritten, the image
// must be the file's own (a block the ranges miss would come out changed), and the bytes left
// out must be exactly the colour tables (blocks 4, 5 and 14 here), the bulk of a real file.
TEST(ClipImageSpan, TheLoadNeedsOnlyItsRangesAndTheyLeaveOutTheColourTables) {
    for (const char* version : {"3.0", "3.1"}) {
        SCOPED_TRACE(version);
        const bool version30 = std::string(version) == "3.0";
        ClipFileBuilder f;
        f.Version(version);
        f.Blocks()
            .Block(1, 1, "ABCD")
            .Records({Medium(0x10, 0x01, "plain").Build(), Medium(0x20, 0x08, "own").Build()});
        f.Blocks().Items(4, {StoredItem(std::string(3000, 'D'))});
        f.Blocks().Items(5, {StoredItem(std::string(700, 'E'))});
        f.Blocks().Block(13, 1, "thirteen").Items(14, {StoredItem(std::string(900, 'N'))});
        f.Blocks().Block(15, 1, std::string(version30 ? 21 : 73, 'f'));
        f.Blocks().Block(17, 1, "S17!").Block(18, 1, "S18!").Languages(kCodes);
        f.Blocks().ModeNames({{11, 12, "Main"}}, version30);
        ClipBlockSet chunk;
        chunk.Block(1, 1, "chk1").Languages(kChunkCodes).ModeNames({{21, 22, "Chunk"}}, version30);
        f.Chunk(ClipChunk(0x20, chunk));
        const std::string clip = f.Build();

        ClipByteRange ranges[kClipLoadRangesMax];
        const size_t count =
            CLIP_LoadRanges(reinterpret_cast<const uint8_t*>(clip.data()), clip.size(), ranges);
        ASSERT_GT(count, 0u);
        std::string masked(clip.size(), '\xA5');
        uint64_t read = 0;
        for (size_t i = 0; i < count; ++i) {
            ASSERT_LE(ranges[i].offset + ranges[i].size, clip.size());
            masked.replace(ranges[i].offset, ranges[i].size, clip, ranges[i].offset,
                           ranges[i].size);
            read += ranges[i].size;
        }
        uint64_t tables = 0;
        for (int n : {4, 5, 14})
            tables += LoadU32(clip, 32 + (n - 1) * 8 + 4);
        EXPECT_EQ(clip.size() - read, tables);

        const std::vector<uint8_t> image = Build(clip);
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(Build(masked), image);
    }
    // Data too short for its head has no ranges.
    const std::string head(255, '\0');
    ClipByteRange ranges[kClipLoadRangesMax];
    EXPECT_EQ(CLIP_LoadRanges(reinterpret_cast<const uint8_t*>(head.data()), head.size(), ranges),
              0u);
}

} // namespace
