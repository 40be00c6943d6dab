// Fixture builders for CLIP data and LZ streams, written straight from the formats
// (little-endian clip data: 32-byte header, 28-entry directory, blocks from 256, media
// records with priority records and quality groups, base-data chunks in the tail). They
// share no code with the CLIP library they test. The LZ writer exists only for tests: the
// system itself never compresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

void PutLE16(std::string& bytes, size_t offset, uint16_t value);
void PutLE32(std::string& bytes, size_t offset, uint32_t value);
std::string LE16(uint16_t value);
std::string LE32(uint32_t value);

// One 2,138-byte priority record with its three quality groups (quality bits 1, 2, 4).
class ClipPriorityBuilder {
public:
    ClipPriorityBuilder& Key(uint32_t key);
    ClipPriorityBuilder& Flags(uint32_t flags);
    ClipPriorityBuilder& QualityMask(uint16_t mask);
    ClipPriorityBuilder& LevelMask(uint16_t qualityBit, uint16_t mask);
    // A u16 (codes 6..28) or u32 (codes 30..54) field of the level record of levelBit.
    ClipPriorityBuilder& LevelField(uint16_t qualityBit, uint16_t levelBit, int code,
                                    uint32_t value);
    // A u16 field (+4 value mask, +6..+24) of the mode record of levelBit.
    ClipPriorityBuilder& ModeField(uint16_t qualityBit, uint16_t levelBit, int field,
                                   uint16_t value);
    std::string Build() const { return bytes_; }

private:
    size_t Group(uint16_t qualityBit) const;
    std::string bytes_ = std::string(2138, '\0');
};

// One media record payload (without its u32 size): head, 20 name slots, priority records.
class ClipRecordBuilder {
public:
    ClipRecordBuilder& Id(uint16_t id);
    ClipRecordBuilder& DeletionMark(uint8_t mark);
    ClipRecordBuilder& Kind(uint8_t kind);
    ClipRecordBuilder& KindValue(uint16_t value);
    ClipRecordBuilder& Flags(uint32_t flags);
    ClipRecordBuilder& Word(size_t offset, uint16_t value);
    ClipRecordBuilder& Dword(size_t offset, uint32_t value);
    ClipRecordBuilder& PriorityMask(uint32_t mask);
    ClipRecordBuilder& PriorityMask2(uint32_t mask);
    ClipRecordBuilder& CurrentPriority(uint32_t key);
    // Name slot 0..19, NUL-padded to 64 bytes (cut at 64).
    ClipRecordBuilder& Name(size_t slot, const std::string& name);
    // Appends a priority record; the count at 32 follows unless set with PriorityCount.
    ClipRecordBuilder& Priority(const ClipPriorityBuilder& record);
    ClipRecordBuilder& PriorityCount(uint16_t count);
    // Cuts or pads the payload to exactly size bytes.
    ClipRecordBuilder& PayloadSize(size_t size);
    std::string Build() const;

private:
    std::string head_ = std::string(1342, '\0');
    std::vector<std::string> priorities_;
    bool fixedCount_ = false, fixedSize_ = false;
    uint16_t count_ = 0;
    size_t size_ = 0;
};

// Variable items: stored, or compressed (an LZ stream that decodes to size bytes).
std::string StoredItem(const std::string& data);
std::string CompressedItem(const std::string& stream, uint32_t size);
// A word with bit 31 and a length of its own, for hostile items.
std::string RawItem(uint32_t word, const std::string& bytes);

// The blocks of clip data or of a base-data chunk, each with a 4-byte block head.
class ClipBlockSet {
public:
    // Block n (1..28): item count and the bytes behind the block head.
    ClipBlockSet& Block(int n, uint16_t count, const std::string& body,
                        const std::string& head = std::string(4, '\0'));
    ClipBlockSet& Items(int n, const std::vector<std::string>& items);
    ClipBlockSet& Records(const std::vector<std::string>& payloads);
    // Block 19: 20 two-letter codes (missing ones are "  ").
    ClipBlockSet& Languages(const std::vector<std::string>& codes);
    // Block 16 entries of 21 bytes (version "3.0") or 73 bytes.
    struct ModeName {
        uint32_t first, second;
        std::string name;
    };
    ClipBlockSet& ModeNames(const std::vector<ModeName>& names, bool version30);
    // The 224-byte directory and the blocks back to back.
    std::string Directory() const;
    std::string Blocks() const;
    // Replaces a directory entry as written (hostile sizes and counts).
    ClipBlockSet& Entry(int n, uint16_t count, uint32_t size);

private:
    std::string blocks_[29];
    uint16_t counts_[29] = {};
    bool fixed_[29] = {};
    uint16_t fixedCount_[29] = {};
    uint32_t fixedSize_[29] = {};
};

// A base-data chunk of the tail: u16 id, u32 length, its directory and blocks.
std::string ClipChunk(uint16_t id, const ClipBlockSet& blocks);

// Clip data: header, directory, blocks, tail of chunks (with the closing u16 0).
class ClipFileBuilder {
public:
    ClipFileBuilder& Magic(const std::string& nine);
    ClipFileBuilder& Version(const std::string& three);
    ClipFileBuilder& Text12(const std::string& three);
    ClipFileBuilder& Text15(const std::string& eight);
    ClipFileBuilder& Region(const std::string& two);
    ClipFileBuilder& SaveCounter(const std::string& three);
    ClipFileBuilder& Word28(uint16_t value);
    ClipBlockSet& Blocks() { return blocks_; }
    ClipFileBuilder& Chunk(const std::string& chunk);
    // Without the closing u16 0 (a tail cut short).
    ClipFileBuilder& NoTailEnd();
    std::string Build() const;

private:
    std::string magic_ = std::string("clip\0\0\0\0\0", 9), version_ = "3.0";
    std::string text12_ = "001", text15_ = "20240501", region_ = "EU", counter_ = "004";
    uint16_t word28_ = 0;
    ClipBlockSet blocks_;
    std::string tail_;
    bool tailEnd_ = true;
};

// Whole clip data of version "3.0" around media records: block 1 with a few bytes, the
// records in block 2, blocks 3 to 18 present without items, the language codes in block 19.
// The loaders, editors and the export all take it.
std::string ClipDataOf(const std::vector<std::string>& records,
                       const std::vector<std::string>& languages);

// LZ token writer. Token bits come LSB first from 16-bit words that are reserved in the
// stream at the point where a reader runs out of bits; bytes go behind them in order.
class LzBitWriter {
public:
    LzBitWriter& Literal(uint8_t byte);
    LzBitWriter& ShortNear(uint8_t distance); // length 2, distance 1..255
    LzBitWriter& ShortFar(uint32_t distance); // length 2, distance 256..2303
    // Lengths 3..264; near: distance 1..255, far: 256..4351 (3 to 5) or 256..8447.
    LzBitWriter& Near(uint32_t length, uint8_t distance);
    LzBitWriter& Far(uint32_t length, uint32_t distance);
    LzBitWriter& End();
    // Raw pieces for hand-made streams.
    LzBitWriter& Bits(unsigned n, unsigned value);
    LzBitWriter& Byte(uint8_t byte);
    std::string Build() const { return out_; }

private:
    void Long(bool far, uint32_t length, uint32_t distance);
    std::string out_;
    std::vector<size_t> words_;
    uint64_t used_ = 0;
    unsigned available_ = 0;
};

} // namespace testing_support
