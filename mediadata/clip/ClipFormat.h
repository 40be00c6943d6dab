// Layout of CLIP data (a stand-alone clip file, or the clip section of a ".med" file): the
// 32-byte header, the 28-entry directory, the blocks, the media records with their priority
// records, quality groups, level and mode records, and the base-data chunks of the tail.
// Every number in clip data is little-endian. Also the two small records the CLIP queries
// exchange with their callers. No Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace clip {

// Header.
constexpr size_t kHeaderSize = 32;
constexpr size_t kMagicSize = 9; // "clip" and NUL padding; readers check the first five
constexpr size_t kVersion = 9;   // "3.0" or "3.1"
constexpr size_t kVersionSize = 3;
constexpr size_t kText12 = 12;
constexpr size_t kText12Size = 3;
constexpr size_t kText15 = 15;
constexpr size_t kText15Size = 8;
constexpr size_t kRegion = 23;
constexpr size_t kRegionSize = 2;
constexpr size_t kSaveCounter = 25;
constexpr size_t kSaveCounterSize = 3;
constexpr size_t kHeaderWord28 = 28;

// Directory: 28 entries of {u16 item count, u16 unused, u32 block size}.
constexpr size_t kDirectory = 32;
constexpr size_t kDirectoryEntries = 28;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDirectorySize = kDirectoryEntries * kDirectoryEntrySize; // 224
constexpr size_t kFirstBlock = kDirectory + kDirectorySize;                // 256
constexpr size_t kLastFilledBlock = 19; // blocks 20 to 28 are empty; the tail follows 19
constexpr size_t kBlockHeadSize = 4;

// Block numbers.
constexpr int kBlockItems1 = 1;
constexpr int kBlockMedia = 2;
constexpr int kBlockCsc2 = 4;
constexpr int kBlockOutputGamma = 5;
constexpr int kBlockIndex = 6;
constexpr int kBlockRes = 8;
constexpr int kBlockEd = 9;
constexpr int kBlockItems13 = 13;
constexpr int kBlockInputGamma = 14;
constexpr int kBlockItems15 = 15;
constexpr int kBlockModeNames = 16;
constexpr int kBlockItems17 = 17;
constexpr int kBlockItems18 = 18;
constexpr int kBlockLanguages = 19;

// The blocks a ClipImage keeps behind block 2, in image order; a chunk keeps block 1 and
// these.
constexpr int kImageTailBlocks[] = {17, 18, 13, 15, 16, 19};

// Variable items: u32 word, bit 31 marks an LZ-compressed item, the rest is its length.
constexpr uint32_t kItemCompressed = 0x80000000u;
constexpr uint32_t kItemLengthMask = 0x7FFFFFFFu;
constexpr size_t kCompressedItemHead = 6; // u32 uncompressed size, u16 unused

// Block 19: the head and 20 two-letter codes.
constexpr size_t kLanguageCount = 20;
constexpr size_t kLanguageBlockSize = kBlockHeadSize + 2 * kLanguageCount; // 44

// Block 16 entries: u32, u32, name.
constexpr size_t kModeNameEntry30 = 21;
constexpr size_t kModeNameEntry31 = 73;
constexpr size_t kModeNameOffset = 8;

// Media record payload (behind its u32 size).
constexpr size_t kRecMediaId = 0;
constexpr size_t kRecDeletionMark = 2;
constexpr size_t kRecKind = 3;
constexpr size_t kRecKindValue = 4;
constexpr size_t kRecFlags = 6;
constexpr size_t kRecField30 = 30;
constexpr size_t kRecPriorityCount = 32;
constexpr size_t kRecPriorityMask = 34;
constexpr size_t kRecPriorityMask2 = 38;
constexpr size_t kRecCurrentPriority = 42;
constexpr size_t kRecHeadSize = 46;
constexpr size_t kRecNames = 46;
constexpr size_t kNameSlotSize = 64;
constexpr size_t kRecNamesEnd = kRecNames + kLanguageCount * kNameSlotSize; // 1326
constexpr size_t kRecPriorityRecords = 1342;
constexpr uint32_t kMediaFlagBaseData = 0x08;
constexpr uint8_t kDeletionMarkPresent = 0;

// Priority record.
constexpr size_t kPriorityRecordSize = 2138;
constexpr size_t kPriKey = 4;
constexpr size_t kPriFlags = 8;
constexpr size_t kPriQualityMask = 12;
constexpr size_t kPriGroups = 68;
constexpr size_t kQualityGroupSize = 690;

// Quality group.
constexpr size_t kGroupLevelMask = 4;
constexpr size_t kLevelRecordStep = 60;
constexpr size_t kModeRecords = 306;
constexpr size_t kModeRecordSize = 96;
constexpr size_t kModeValueMask = 4;
constexpr size_t kModeNameEntry = 10;
constexpr size_t kModeCsc2Item = 14;
constexpr size_t kModeOutputGammaItem = 20;
constexpr size_t kModeIndexItem = 22;
constexpr size_t kLevelParamFirst = 8; // six u16 codes 8..18
constexpr size_t kLevelResItem = 24;
constexpr size_t kLevelEdItem = 26;

// Base-data chunk: u16 id, u32 length, then a 224-byte directory and its blocks.
constexpr size_t kChunkHead = 6;
constexpr size_t kChunkBlocks = kChunkHead + kDirectorySize; // 230

// A ClipImage record: u32 stored length, u32 payload size, head, RLE body.
constexpr size_t kImageRecordHead = 8;
constexpr size_t kImageBlock2Head = 8; // u32 file-form size, the source's block head

} // namespace clip

// What CLIP_GetHeaderInfo fills: the header's texts, each NUL-terminated.
struct ClipHeaderInfo {
    char magic[10];
    char version[4];
    char text12[4];
    char text15[9];
    char region[3];
    char saveCounter[4];
    uint16_t word28;
};

// A print mode inside a medium's current priority.
struct ModeKey {
    uint16_t qualityBit; // 1, 2 or 4
    uint16_t levelBit;   // 1, 2, 4 or 8
    uint16_t valueBit;   // 1 or 16
};

// The heap block CLIP_LoadImage fills; its layout is the loader's own.
struct ClipImage;
