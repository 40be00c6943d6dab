// A view of one piece of CLIP data over a byte span: a clip file from byte 0, or the clip
// section of a base ".med". Opening checks the header and lays out the 28 blocks from the
// directory in 64-bit arithmetic; nothing is read from a block until a caller asks whether
// it fits. Also the pairing of a clip file with its model's base ".med". No Windows headers.
#pragma once

#include "mediadata/clip/ClipFormat.h"

#include <cstddef>
#include <cstdint>

// A 224-byte directory laid out over blocks that start at firstBlock.
struct ClipDirectory {
    uint16_t count[clip::kDirectoryEntries + 1] = {};
    uint32_t size[clip::kDirectoryEntries + 1] = {};
    uint64_t offset[clip::kDirectoryEntries + 2] = {}; // offset[29]: behind block 28

    void Parse(const uint8_t* directory, uint64_t firstBlock);
};

struct ClipSection {
    const uint8_t* data = nullptr;
    size_t size = 0;
    char version[clip::kVersionSize + 1] = {};
    ClipDirectory dir;
    // Blocks (bit n for block n) whose bytes a reader did not read into the span: BlockFits
    // refuses them, so that what they would hold is never taken from bytes they do not have.
    uint32_t absentBlocks = 0;

    // Where the base-data chunks begin: right behind block 19.
    uint64_t TailOffset() const { return dir.offset[clip::kLastFilledBlock + 1]; }
    bool BlockFits(int n) const;
    const uint8_t* Block(int n) const { return data + dir.offset[n]; }
};

// Whether the header's magic ("clip" and a NUL) and version ("3.0" or "3.1") are good.
bool ClipHeaderValid(const uint8_t* header);

// Opens clip data held in size bytes: at least header and directory, a valid header.
bool ClipOpenSection(const uint8_t* data, size_t size, ClipSection& section);

// The clip section of a base ".med" (the whole file's bytes) when it may serve clip data of
// the given version: the header's version gate, the section's 256 bytes inside the file, a
// valid header of the same version. The section runs to the end of the file.
bool ClipOpenBaseSection(const uint8_t* med, size_t medSize, const char* clipVersion,
                         ClipSection& section);

// Whether a chunk directory's block n lies inside the chunk's end (offsets in the section).
bool ClipChunkBlockFits(const ClipDirectory& dir, int n, uint64_t chunkEnd);

// The base-data chunk of the media id in the section's tail: walks chunk by chunk from the
// tail's start; false when the tail ends, a chunk overruns the section or its directory does
// not fit. chunkOffset gets the chunk head's offset, dir its blocks laid out.
bool ClipFindChunk(const ClipSection& section, uint16_t mediaId, uint64_t& chunkOffset,
                   ClipDirectory& dir);
