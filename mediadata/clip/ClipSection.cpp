/*
 * Turns raw clip bytes into a ClipSection whose directory sizes are summed into block offsets.
 * Opening proves only that header and directory are present; block sizes are taken as stored, so a
 * caller asks BlockFits, or ClipChunkBlockFits for a chunk, before reading a block. A chunk's
 * directory goes through the same Parse, with offsets still counted from the section's start.
 */
#include "mediadata/clip/ClipSection.h"

#include "base/ByteReader.h"
#include "mediadata/clip/MedFileHeader.h"

#include <cstring>

using namespace clip;

void ClipDirectory::Parse(const uint8_t* directory, uint64_t firstBlock) {
    uint64_t at = firstBlock;
    // Blocks count from 1 and slot 0 stays unused. With firstBlock 256 and sizes 8 and 20, blocks
    // 1, 2 and 3 start at 256, 264 and 284.
    for (size_t n = 1; n <= kDirectoryEntries; ++n) {
        const uint8_t* e = directory + (n - 1) * kDirectoryEntrySize;
        count[n] = LoadU16LE(e);
        size[n] = LoadU32LE(e + 4);
        offset[n] = at;
        at += size[n]; // 28 sizes of 32 bits cannot wrap 64 bits
    }
    offset[kDirectoryEntries + 1] = at;
}

bool ClipSection::BlockFits(int n) const {
    // The range test comes first, since n is both a shift count and an array index.
    return n >= 1 && n <= static_cast<int>(kDirectoryEntries) && !(absentBlocks >> n & 1) &&
           ByteReader(data, size).Holds(dir.offset[n], dir.size[n]);
}

bool ClipHeaderValid(const uint8_t* header) {
    if (std::memcmp(header, "clip", 5) != 0)
        return false;
    return std::memcmp(header + kVersion, "3.0", 3) == 0 ||
           std::memcmp(header + kVersion, "3.1", 3) == 0;
}

bool ClipOpenSection(const uint8_t* data, size_t size, ClipSection& section) {
    // The size test must precede ClipHeaderValid, which reads the header without knowing its
    // length.
    if (!data || size < kFirstBlock || !ClipHeaderValid(data))
        return false;
    section.data = data;
    section.size = size;
    std::memcpy(section.version, data + kVersion, kVersionSize);
    section.version[kVersionSize] = '\0';
    section.dir.Parse(data + kDirectory, kFirstBlock);
    return true;
}

bool ClipOpenBaseSection(const uint8_t* med, size_t medSize, const char* clipVersion,
                         ClipSection& section) {
    if (!med || medSize < MedFileHeader::kSize || !clipVersion)
        return false;
    if (std::strcmp(clipVersion, "3.0") == 0) {
        // Data made for a 3.0 clip file stops at data version 2.00 of the base.
        char dataVersion[MedFileHeader::kDataVersionSize + 1] = {};
        std::memcpy(dataVersion, med + MedFileHeader::kDataVersion,
                    MedFileHeader::kDataVersionSize);
        // Compared as text: "2.00" passes, "2.01" is refused.
        if (std::strcmp(dataVersion, "2.00") > 0)
            return false;
    } else if (med[MedFileHeader::kFormatVersion] != '3') {
        return false;
    }
    uint32_t offset = LoadU32LE(med + MedFileHeader::kClipOffset);
    ByteReader file(med, medSize);
    // Once this holds, medSize - offset below cannot wrap.
    if (!file.Holds(offset, kFirstBlock))
        return false;
    if (!ClipOpenSection(med + offset, medSize - offset, section))
        return false;
    // The section is already filled in when this fails, so only the result tells whether to use
    // it.
    return std::strcmp(section.version, clipVersion) == 0;
}

bool ClipChunkBlockFits(const ClipDirectory& dir, int n, uint64_t chunkEnd) {
    // Comparing with the space left avoids a sum; the first test keeps the subtraction from
    // wrapping.
    return dir.offset[n] <= chunkEnd && dir.size[n] <= chunkEnd - dir.offset[n];
}

bool ClipFindChunk(const ClipSection& section, uint16_t mediaId, uint64_t& chunkOffset,
                   ClipDirectory& dir) {
    ByteReader r(section.data, section.size);
    uint64_t at = section.TailOffset();
    for (;;) {
        uint16_t id = 0;
        uint32_t length = 0;
        if (!r.PeekU16LE(at, id) || id == 0)
            return false;
        if (!r.PeekU32LE(at + 2, length) || !r.Holds(at + kChunkHead, length))
            return false;
        if (id == mediaId) {
            if (length < kDirectorySize)
                return false;
            chunkOffset = at;
            dir.Parse(section.data + at + kChunkHead, at + kChunkBlocks);
            return true;
        }
        // Even a chunk of length 0 advances by its head, so the walk ends.
        at += kChunkHead + static_cast<uint64_t>(length);
    }
}
