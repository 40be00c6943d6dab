/*
 * Checks the editing of clip data in a flat memory buffer and its way back to disk, for plain clip
 * files and for clip sections inside a ".med". A buffer is loaded in two calls, first with no
 * memory to learn the size and then to fill it. It holds the file up to the end of block 2,
 * followed by the path. The edit calls patch the records in place, and a save takes the later
 * blocks and the chunks from the file at that path, so the file must still be there and valid. The
 * tests parse the bytes with readers of their own to check the result independently.
 */
#include "mediadata/clip/ClipBuffer.h"

#include "tests/support/ClipBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// Puts the value together from single bytes, low byte first, so the position need not be aligned.
// The string overloads below go through uint8_t, which keeps bytes above 0x7F from being
// sign-extended; none of the readers checks bounds.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16);
}
uint16_t U16(const std::string& b, size_t at) {
    return U16(reinterpret_cast<const uint8_t*>(b.data()) + at);
}
uint32_t U32(const std::string& b, size_t at) {
    return U32(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

// The words at 14 and 18 are the masks for the values at 16 and 20. By default 1 lies within 0x0F
// and 0x10 within 0x30. The name is made from the id in decimal, so Rec(7) is called "name7".
std::string Rec(uint16_t id, uint32_t flags = 0x01, uint16_t mask14 = 0x0F, uint16_t v16 = 1) {
    ClipRecordBuilder r;
    r.Id(id).Kind(3).KindValue(9).Flags(flags).Word(14, mask14).Word(16, v16);
    r.Word(18, 0x30).Word(20, 0x10).Name(0, "name" + std::to_string(id));
    return r.Build();
}

// Blocks 4 and 17 lie behind block 2, so they are not part of a loaded buffer and a save has to
// fetch them from the file.
ClipFileBuilder Clip(const std::vector<std::string>& records) {
    ClipFileBuilder f;
    f.Blocks().Block(1, 2, "B1B1B1B1").Records(records);
    f.Blocks().Items(4, {StoredItem("csc2"), StoredItem("more")});
    f.Blocks().Block(17, 1, "S17!").Languages({"JA", "EN"});
    return f;
}

// The offset of block 2 and its records' payload offsets, read from clip data.
struct Block2 {
    size_t at = 0;
    uint32_t size = 0;
    uint16_t count = 0;
    std::vector<size_t> records;
    // The directory entry of block n starts at 32 + 8 * (n - 1), with the count first and the size
    // 4 bytes later, so block 2 has its count at 40 and its size at 44. The blocks start at 256,
    // and block 2 follows block 1, whose size is at 36. With a block 1 of 12 bytes, block 2 is at
    // 268 and the first payload at 276, after the block's head and the record's length, 4 bytes
    // each.
    explicit Block2(const uint8_t* b) {
        at = 256 + U32(b + 36);
        size = U32(b + 44);
        count = U16(b + 40);
        size_t r = at + 4;
        for (unsigned i = 0; i < count; ++i) {
            records.push_back(r + 4);
            // The stored length does not include its own 4 bytes, so they are added to reach the
            // next record.
            r += 4 + U32(b + r);
        }
    }
};

class ClipBufferTest : public ::testing::Test {
protected:
    std::string folder = MakeScratchFolder("cbuf");
    std::string path = folder + "clip.cip";
    std::vector<uint8_t> bytes;

    // The returned pointer leads into the member bytes, so the next Load makes it invalid. The
    // checks are EXPECT ones because ASSERT needs a function that returns void.
    ClipBuffer* Load(const std::string& file, bool med = false) {
        uint32_t size = med ? CLIP_LoadBufferFromMed(file.c_str(), nullptr, 0)
                            : CLIP_LoadBuffer(file.c_str(), nullptr, 0);
        EXPECT_GT(size, 0u);
        // Filled with a value other than zero, so that a byte the loader fails to write does not
        // pass for a zero or for the end of the path.
        bytes.assign(size, 0xCC);
        ClipBuffer* b = reinterpret_cast<ClipBuffer*>(bytes.data());
        EXPECT_EQ(med ? CLIP_LoadBufferFromMed(file.c_str(), b, size)
                      : CLIP_LoadBuffer(file.c_str(), b, size),
                  size);
        return b;
    }
    // Parses the buffer anew on each call, so it shows the record order after an edit. Ids are
    // listed per record, not per medium.
    std::vector<uint16_t> Ids() {
        std::vector<uint16_t> ids;
        Block2 b2(bytes.data());
        for (size_t r : b2.records)
            ids.push_back(U16(bytes.data() + r));
        return ids;
    }
    // The 32-bit flags lie 6 bytes into the payload.
    uint32_t Flags(size_t record) {
        return U32(bytes.data() + Block2(bytes.data()).records[record] + 6);
    }
    uint8_t* Payload(size_t record) { return bytes.data() + Block2(bytes.data()).records[record]; }
};

TEST_F(ClipBufferTest, LoadHoldsHeaderDirectoryBlocks1And2AndThePath) {
    std::string file = Clip({Rec(0x10), Rec(0x11)}).Build();
    WriteFileBytes(path, file);
    ClipBuffer* b = Load(path);
    Block2 b2(bytes.data());
    // The buffer ends with the path and its terminating zero, right after block 2, hence the size
    // head + path + 1.
    size_t head = b2.at + b2.size;
    ASSERT_EQ(bytes.size(), head + path.size() + 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + head), file.substr(0, head));
    EXPECT_STREQ(CLIP_GetBufferPath(b), path.c_str());

    // Too small a capacity, a missing file and a path the writers could not hold are refused.
    std::vector<uint8_t> small(bytes.size() - 1, 0);
    EXPECT_EQ(CLIP_LoadBuffer(path.c_str(), reinterpret_cast<ClipBuffer*>(small.data()),
                              static_cast<uint32_t>(small.size())),
              0u);
    EXPECT_EQ(CLIP_LoadBuffer((folder + "none.cip").c_str(), nullptr, 0), 0u);
    EXPECT_EQ(CLIP_LoadBuffer(nullptr, nullptr, 0), 0u);
    std::string longPath = folder + std::string(1020 - folder.size(), 'a');
    ASSERT_EQ(longPath.size(), 1020u);
    EXPECT_EQ(CLIP_LoadBuffer(longPath.c_str(), nullptr, 0), 0u);
}

TEST_F(ClipBufferTest, MediaAreRunsOfEqualIds) {
    // Records 5, 5, 7, 5, 9 make four media: the neighbouring 5s are one, and the 5 after the 7
    // starts another. Ordinals run from 1 to 4, so 0 and 5 are refused.
    WriteFileBytes(path, Clip({Rec(5), Rec(5), Rec(7), Rec(5), Rec(9)}).Build());
    ClipBuffer* b = Load(path);
    EXPECT_EQ(CLIP_CountMedia(b), 4);
    uint16_t id = 0;
    const uint16_t expected[] = {5, 7, 5, 9};
    for (int n = 1; n <= 4; ++n) {
        ASSERT_EQ(CLIP_GetMediaIdByOrdinal(b, n, &id), 1);
        EXPECT_EQ(id, expected[n - 1]);
    }
    EXPECT_EQ(CLIP_GetMediaIdByOrdinal(b, 0, &id), 0);
    EXPECT_EQ(CLIP_GetMediaIdByOrdinal(b, 5, &id), 0);
    EXPECT_EQ(CLIP_CountMedia(nullptr), 0);

    // The offset counts from the start of the buffer, not from the record.
    uint32_t offset = 0;
    ASSERT_EQ(CLIP_GetMediaNameOffset(b, 7, &offset), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + offset), "name7");
    EXPECT_EQ(CLIP_GetMediaNameOffset(b, 8, &offset), 0);

    // Neither field has a terminating zero, so the arrays are exactly 3 and 2 characters long and
    // the strings below need explicit lengths. In the header the region lies at 23 and the counter
    // directly after it at 25.
    char counter[3], region[2];
    ASSERT_EQ(CLIP_SetSaveCounter(b, "123"), 1);
    ASSERT_EQ(CLIP_SetRegionCode(b, "US"), 1);
    ASSERT_EQ(CLIP_GetSaveCounter(b, counter), 1);
    ASSERT_EQ(CLIP_GetRegionCode(b, region), 1);
    EXPECT_EQ(std::string(counter, 3), "123");
    EXPECT_EQ(std::string(region, 2), "US");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data()) + 23, 5), "US123");
}

TEST_F(ClipBufferTest, FlagEditorsChangeEveryRecordOfTheIdOrNothing) {
    WriteFileBytes(path, Clip({Rec(5, 0x11), Rec(5, 0x01), Rec(7, 0x01)}).Build());
    ClipBuffer* b = Load(path);
    const std::vector<uint8_t> loaded = bytes;
    // A mask with 0x08 or 0x80 in it is refused as a whole, even when it also holds a bit that may
    // be changed: 0x81 fails although 0x01 alone is allowed. An empty mask fails too.
    for (uint32_t mask : {0u, 0x08u, 0x80u, 0x88u, 0x18u, 0x81u}) {
        EXPECT_EQ(CLIP_ChangeMediaFlags(b, 5, mask, 1), 0) << mask;
    }
    // The last argument has to be 0 or 1, and the id must exist. The comparison with the loaded
    // bytes proves that these refusals change nothing.
    EXPECT_EQ(CLIP_ChangeMediaFlags(b, 5, 0x04, 2), 0);
    EXPECT_EQ(CLIP_ChangeMediaFlags(b, 6, 0x04, 1), 0);
    EXPECT_EQ(CLIP_SetMediaShown(b, 5, 2), 0);
    EXPECT_EQ(CLIP_SetMediaShown(b, 6, 1), 0);
    EXPECT_EQ(bytes, loaded);

    // Bit 0x04 is added to both records of medium 5, so 0x11 becomes 0x15 and 0x01 becomes 0x05,
    // while medium 7 keeps its flags.
    ASSERT_EQ(CLIP_ChangeMediaFlags(b, 5, 0x04, 1), 1);
    EXPECT_EQ(Flags(0), 0x15u);
    EXPECT_EQ(Flags(1), 0x05u);
    EXPECT_EQ(Flags(2), 0x01u);
    // Showing a medium clears bit 0x10 and hiding it sets that bit: 0x15 turns into 0x05 here, and
    // 0x01 into 0x11 for medium 7 below.
    ASSERT_EQ(CLIP_SetMediaShown(b, 5, 1), 1);
    EXPECT_EQ(Flags(0), 0x05u);
    ASSERT_EQ(CLIP_SetMediaShown(b, 7, 0), 1);
    EXPECT_EQ(Flags(2), 0x11u);
    ASSERT_EQ(CLIP_ChangeMediaFlags(b, 5, 0x05, 0), 1);
    EXPECT_EQ(Flags(0), 0u);
    EXPECT_EQ(Flags(1), 0u);
}

TEST_F(ClipBufferTest, MaskedFieldsTakeOnlyValuesTheirMaskAllows) {
    WriteFileBytes(path, Clip({Rec(5, 1, 0x0F, 1), Rec(5, 1, 0x30, 2), Rec(7)}).Build());
    ClipBuffer* b = Load(path);
    uint16_t old = 0;
    // With no new value the call just reads the old one. With neither pointer it has nothing to do
    // and returns 0.
    ASSERT_EQ(CLIP_SetMediaField16(b, 5, nullptr, &old), 1);
    EXPECT_EQ(old, 1);
    EXPECT_EQ(CLIP_SetMediaField16(b, 5, nullptr, nullptr), 0);
    EXPECT_EQ(CLIP_SetMediaField16(b, 6, nullptr, &old), 0);
    // The second record's mask refuses 4: the walk stops there, the first keeps the value.
    uint16_t value = 4;
    EXPECT_EQ(CLIP_SetMediaField16(b, 5, &value, &old), 0);
    EXPECT_EQ(U16(Payload(0) + 16), 4);
    EXPECT_EQ(U16(Payload(1) + 16), 2);
    EXPECT_EQ(old, 2);
    // This field is checked against its own mask, 0x30, which both records share, so 0x20 goes
    // into both.
    value = 0x20;
    EXPECT_EQ(CLIP_SetMediaField20(b, 5, &value, &old), 1);
    EXPECT_EQ(U16(Payload(0) + 20), 0x20);
    EXPECT_EQ(U16(Payload(1) + 20), 0x20);
    EXPECT_EQ(old, 0x10);
}

TEST_F(ClipBufferTest, IdAndKindMoveEveryRecordOfTheMedium) {
    WriteFileBytes(path, Clip({Rec(5), Rec(5), Rec(7), Rec(9, 0x09)}).Build());
    ClipBuffer* b = Load(path);
    // The members are the new id, the kind stored in byte 3 of the payload, and the kind value at
    // offset 4. Both records of medium 5 must take the new id, or the run would break into two
    // media and the count below would be 4.
    ClipMediaIdKind change{0xFF01, 50, 0x1234};
    ASSERT_EQ(CLIP_SetMediaIdAndKind(b, 5, &change), 1);
    EXPECT_EQ(Ids(), (std::vector<uint16_t>{0xFF01, 0xFF01, 7, 9}));
    for (size_t r : {0, 1}) {
        EXPECT_EQ(Payload(r)[3], 50);
        EXPECT_EQ(U16(Payload(r) + 4), 0x1234);
    }
    EXPECT_EQ(CLIP_CountMedia(b), 3);
    const std::vector<uint8_t> before = bytes;
    // Medium 9 carries flag 0x08 and is refused with -1, unlike the 0 for an unknown id or missing
    // data. The id 5 is unknown by now, because the change above has renamed it.
    EXPECT_EQ(CLIP_SetMediaIdAndKind(b, 9, &change), -1);
    EXPECT_EQ(CLIP_SetMediaIdAndKind(b, 5, &change), 0);
    EXPECT_EQ(CLIP_SetMediaIdAndKind(b, 7, nullptr), 0);
    EXPECT_EQ(bytes, before);
}

TEST_F(ClipBufferTest, ReorderMovesWholeMediaAndRefusesAnythingButAPermutation) {
    WriteFileBytes(path, Clip({Rec(5), Rec(5), Rec(7), Rec(9)}).Build());
    ClipBuffer* b = Load(path);
    const std::vector<uint8_t> loaded = bytes;
    // The list holds one ordinal per medium, so 3 for these four records.
    const int16_t identity[] = {1, 2, 3};
    ASSERT_EQ(CLIP_ReorderMedia(b, identity, 3), 1);
    EXPECT_EQ(bytes, loaded);
    // In turn a repeated ordinal, one below 1, one above the number of media, and a list that is
    // too short.
    const std::vector<std::vector<int16_t>> bad = {{1, 1, 3}, {0, 1, 2}, {1, 2, 4}, {1, 2}};
    for (const auto& list : bad) {
        EXPECT_EQ(CLIP_ReorderMedia(b, list.data(), static_cast<int>(list.size())), 0);
        EXPECT_EQ(bytes, loaded);
    }
    // The value at each position names the medium that moves there by its old ordinal: the third
    // (9) comes first, then the first with both its records (5, 5), then the second (7).
    const int16_t order[] = {3, 1, 2};
    ASSERT_EQ(CLIP_ReorderMedia(b, order, 3), 1);
    EXPECT_EQ(Ids(), (std::vector<uint16_t>{9, 5, 5, 7}));
}

TEST_F(ClipBufferTest, MarkingOnlyTakesImportedMedia) {
    WriteFileBytes(path, Clip({Rec(5, 0x09), Rec(5, 0x01), Rec(7, 0x01)}).Build());
    ClipBuffer* b = Load(path);
    // Medium 7 lacks flag 0x08, so the mark in byte 2 of its payload stays 0.
    EXPECT_EQ(CLIP_MarkMediaDeleted(b, 7), 0);
    EXPECT_EQ(Payload(2)[2], 0);
    // The walk stops at the record without 0x08; the one before stays marked.
    EXPECT_EQ(CLIP_MarkMediaDeleted(b, 5), 0);
    EXPECT_EQ(Payload(0)[2], 0xFF);
    EXPECT_EQ(Payload(1)[2], 0);
    EXPECT_EQ(CLIP_MarkMediaDeleted(b, 8), 0);
}

TEST_F(ClipBufferTest, SaveWritesTheEditsAndPutsTheChunksInTheOrderOfTheirMedia) {
    ClipBlockSet c1, c2;
    c1.Block(1, 1, "one!");
    c2.Block(1, 1, "two!").Block(3, 1, "three");
    ClipFileBuilder f = Clip({Rec(0x20, 0x09), Rec(0x21, 0x09), Rec(0x10)});
    // Chunks stored in the other order, and one of a medium no longer there.
    f.Chunk(ClipChunk(0x21, c2)).Chunk(ClipChunk(0x55, c1)).Chunk(ClipChunk(0x20, c1));
    const std::string before = f.Build();
    WriteFileBytes(path, before);
    int files = CountFiles(folder);
    ClipBuffer* b = Load(path);
    ASSERT_EQ(CLIP_SetRegionCode(b, "JP"), 1);
    ASSERT_EQ(CLIP_SetMediaShown(b, 0x10, 0), 1);
    ASSERT_EQ(CLIP_SaveBuffer(b), 1);
    EXPECT_EQ(CountFiles(folder), files);

    std::string now = ReadFileBytes(path);
    Block2 b2(reinterpret_cast<const uint8_t*>(before.data()));
    // Adds the sizes of blocks 3 to 28 to the end of block 2, which gives the place where the
    // chunks begin. Up to there the file may differ only in the region and in the flags of medium
    // 0x10.
    size_t end28 = b2.at + b2.size;
    for (int n = 3; n <= 28; ++n)
        end28 += U32(before, 32 + 8 * (n - 1) + 4);
    std::string expected = before.substr(0, end28);
    expected.replace(23, 2, "JP");
    size_t flags10 = b2.records[2] + 6;
    PutLE32(expected, flags10, 0x11);
    // The chunks follow in record order, and a 16-bit zero closes the list.
    expected += ClipChunk(0x20, c1) + ClipChunk(0x21, c2) + LE16(0);
    EXPECT_EQ(now, expected);
}

TEST_F(ClipBufferTest, SaveDropsMarkedImportedMediaAndTheirChunks) {
    ClipBlockSet c;
    c.Block(1, 1, "chk!");
    // Medium 0x20 has two records, so dropping it must lower the record count by two, from 4 to 2,
    // and not by one.
    ClipFileBuilder f = Clip({Rec(0x10), Rec(0x20, 0x09), Rec(0x20, 0x09), Rec(0x30, 0x09)});
    f.Chunk(ClipChunk(0x20, c)).Chunk(ClipChunk(0x30, c));
    WriteFileBytes(path, f.Build());
    ClipBuffer* b = Load(path);
    ASSERT_EQ(CLIP_MarkMediaDeleted(b, 0x20), 1);
    ASSERT_EQ(CLIP_SaveBuffer(b), 1);
    std::string now = ReadFileBytes(path);
    Block2 b2(reinterpret_cast<const uint8_t*>(now.data()));
    EXPECT_EQ(b2.count, 2);
    EXPECT_EQ(U16(now, b2.records[0]), 0x10);
    EXPECT_EQ(U16(now, b2.records[1]), 0x30);
    // The file has to end with the chunk of the medium that stays, followed by the two bytes of
    // the closing zero.
    EXPECT_EQ(now.substr(now.size() - ClipChunk(0x30, c).size() - 2), ClipChunk(0x30, c) + LE16(0));
}

TEST_F(ClipBufferTest, ItemBlocksOfExactlyOneCopyPieceAndOneByteMoreGoOverWhole) {
    // The sizes sit on both sides of a piece boundary: the first fills one piece exactly, and the
    // second leaves a single byte for another.
    for (size_t items : {1024000u, 1024001u}) {
        SCOPED_TRACE(items);
        ClipFileBuilder f = Clip({Rec(0x10)});
        // Block 4 with its head, and the heads of blocks 17 and 19, make up blocks 3 to 28.
        std::string big(items - 12, '\0');
        // Plain i * 7 would repeat after 256 bytes. The i / 251 term shifts the pattern as it goes
        // on, so that a piece copied from the wrong place is noticed.
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>(i * 7 + i / 251);
        f.Blocks().Block(4, 1, big).Block(17, 0, "").Block(19, 0, "");
        const std::string before = f.Build();
        size_t sum = 0;
        for (int n = 3; n <= 28; ++n)
            sum += U32(before, 32 + 8 * (n - 1) + 4);
        // Guards the test itself: if the builder laid out the blocks differently, the copy would
        // no longer meet the boundary.
        ASSERT_EQ(sum, items);
        WriteFileBytes(path, before);
        ClipBuffer* b = Load(path);
        ASSERT_EQ(CLIP_SetSaveCounter(b, "005"), 1);
        ASSERT_EQ(CLIP_SaveBuffer(b), 1);
        std::string expected = before.substr(0, before.size() - 2); // no imported media
        expected.replace(25, 3, "005");
        EXPECT_EQ(ReadFileBytes(path), expected);
    }
}

TEST_F(ClipBufferTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::string good = Clip({Rec(0x10)}).Build();
    WriteFileBytes(path, good);
    ClipBuffer* b = Load(path);
    ASSERT_EQ(CLIP_SetRegionCode(b, "JP"), 1);
    int files = CountFiles(folder);

    // The file on disk is no longer clip data of a known version.
    std::string other = good;
    // The version text starts at offset 9. The buffer in memory is still good, so the refusal
    // shows that the save checks the file on disk again.
    other.replace(9, 3, "2.9");
    WriteFileBytes(path, other);
    EXPECT_EQ(CLIP_SaveBuffer(b), 0);
    EXPECT_EQ(ReadFileBytes(path), other);
    EXPECT_EQ(CountFiles(folder), files);

    // Someone holds the file open without letting it be deleted: the final move fails.
    WriteFileBytes(path, good);
    // Others may still read the file but not write, delete or replace it. The save can therefore
    // do its work up to the last step and must then clean up after itself.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CLIP_SaveBuffer(b), 0);
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(path), good);
    EXPECT_EQ(CountFiles(folder), files);

    // An imported medium whose tail ends before its chunk or the closing 0 cannot be saved.
    WriteFileBytes(path, Clip({Rec(0x10, 0x09)}).NoTailEnd().Build());
    ClipBuffer* c = Load(path);
    EXPECT_EQ(CLIP_SaveBuffer(c), 0);
    EXPECT_EQ(CountFiles(folder), files);
    EXPECT_EQ(CLIP_SaveBuffer(nullptr), 0);
}

TEST_F(ClipBufferTest, SavingIntoAMedKeepsWhatSurroundsTheSection) {
    ClipBlockSet c;
    c.Block(1, 1, "chk!");
    ClipFileBuilder f = Clip({Rec(0x10), Rec(0x20, 0x09)});
    f.Chunk(ClipChunk(0x20, c));
    const std::string section = f.Build();
    const std::string trailer = "TRAILING-BYTES";
    const std::string med = MedFileBuilder().Clip(section).Trailer(trailer).Build();
    std::string medPath = folder + "base0001.med";
    WriteFileBytes(medPath, med);
    // A ".med" keeps the offset of its clip section at 65 and the section's size at 69.
    const uint32_t offset = U32(med, 65);
    ASSERT_EQ(U32(med, 69), section.size());

    ClipBuffer* b = Load(medPath, true);
    EXPECT_STREQ(CLIP_GetBufferPath(b), medPath.c_str());
    ASSERT_EQ(CLIP_SetMediaShown(b, 0x10, 0), 1);
    ASSERT_EQ(CLIP_SaveBufferToMed(b), 1);
    std::string now = ReadFileBytes(medPath);
    // The four bytes at 69 are left out of the comparison because they hold the section size,
    // which is checked on its own below.
    EXPECT_EQ(now.substr(0, 69), med.substr(0, 69));
    EXPECT_EQ(now.substr(73, offset - 73), med.substr(73, offset - 73));
    std::string newSection = section;
    PutLE32(newSection, Block2(reinterpret_cast<const uint8_t*>(section.data())).records[0] + 6,
            0x11);
    EXPECT_EQ(U32(now, 69), newSection.size());
    EXPECT_EQ(now.substr(offset), newSection + trailer);

    // A marked imported medium cannot be dropped inside a ".med": nothing is written.
    b = Load(medPath, true);
    ASSERT_EQ(CLIP_MarkMediaDeleted(b, 0x20), 1);
    int files = CountFiles(folder);
    EXPECT_EQ(CLIP_SaveBufferToMed(b), 0);
    EXPECT_EQ(ReadFileBytes(medPath), now);
    EXPECT_EQ(CountFiles(folder), files);
}

TEST_F(ClipBufferTest, SavingAMedAsAnotherFileLeavesTheSourceAndDropsOnlyAStaleTail) {
    // Without imported media the section needs no tail; one that has the closing zero all
    // the same loses it, as a clip file does. Either way the bytes around it stay.
    for (bool staleTail : {false, true}) {
        SCOPED_TRACE(staleTail);
        ClipFileBuilder f = Clip({Rec(0x10), Rec(0x11), Rec(0x12)});
        // Without this call the section ends with the 16-bit zero, although there is no imported
        // medium for it to close.
        if (!staleTail)
            f.NoTailEnd();
        const std::string section = f.Build();
        const std::string trailer = "TRAILING-BYTES";
        const std::string med = MedFileBuilder().Clip(section).Trailer(trailer).Build();
        const std::string source = folder + "base0002.med";
        const std::string target = folder + "copy.med";
        WriteFileBytes(source, med);
        // The target exists already, so the save has to replace it. The files are counted after
        // this, and their number must stay the same.
        WriteFileBytes(target, "old target");
        const uint32_t offset = U32(med, 65);

        ClipBuffer* b = Load(source, true);
        const int16_t order[] = {3, 1, 2};
        ASSERT_EQ(CLIP_ReorderMedia(b, order, 3), 1);
        ASSERT_EQ(CLIP_SetMediaShown(b, 0x10, 0), 1);
        ASSERT_EQ(CLIP_SetSaveCounter(b, "123"), 1);
        const int files = CountFiles(folder);
        ASSERT_EQ(CLIP_SaveBufferToMedAs(b, target.c_str()), 1);
        EXPECT_EQ(CountFiles(folder), files);
        EXPECT_EQ(ReadFileBytes(source), med);

        // The section with its records in the new order, medium 0x10 hidden, the counter.
        const Block2 b2(reinterpret_cast<const uint8_t*>(section.data()));
        std::string records[3];
        for (size_t i = 0; i < 3; ++i) {
            // A slice starts at the record's 4 length bytes and runs up to those of the next
            // record, or to the end of the block for the last one. Whole records can then be
            // joined in any order.
            const size_t end = i + 1 < 3 ? b2.records[i + 1] - 4 : b2.at + b2.size;
            records[i] = section.substr(b2.records[i] - 4, end - (b2.records[i] - 4));
        }
        // The slice begins with the length, so the flags are at 4 + 6.
        PutLE32(records[0], 4 + 6, 0x11);
        // Only the stale tail costs two bytes. The records then go back in the order 3, 1, 2
        // behind the block's 4-byte head, which leaves the block's size as it was.
        std::string expected = section.substr(0, staleTail ? section.size() - 2 : section.size());
        expected.replace(b2.records[0] - 4, b2.size - 4, records[2] + records[0] + records[1]);
        expected.replace(25, 3, "123");
        const std::string now = ReadFileBytes(target);
        // The size field must follow the section when the tail goes, and the trailer moves up to
        // stand directly behind it, while the section's offset stays.
        EXPECT_EQ(U32(now, 69), expected.size());
        EXPECT_EQ(now.substr(0, 69), med.substr(0, 69));
        EXPECT_EQ(now.substr(offset), expected + trailer);
    }
}

} // namespace
