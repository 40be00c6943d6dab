/*
 * Reads one numbered item from a block of a clip section and hands back its plain bytes or, with a
 * null output, its size. ClipReadItem chooses the section, ReadFromSection finds the block through
 * the section's own directory or a medium's chunk, and ReadFromBlock walks to the item and copies
 * or decodes it. A failure at any stage comes back as 0, so an item of size 0 looks the same as a
 * failed read.
 */
#include "mediadata/clip/ClipItems.h"

#include "base/ByteReader.h"
#include "mediadata/clip/ClipLz.h"
#include "mediadata/clip/ClipSection.h"

#include <cstring>

using namespace clip;

namespace {

// Item k of a block of count items lying in [block, end) of the section.
uint32_t ReadFromBlock(const ClipSection& s, uint64_t block, uint64_t end, uint16_t count,
                       uint16_t item, void* out, uint32_t capacity) {
    if (item < 1 || item > count)
        return 0;
    // Bounded by the nearer of block end and section end, so the walk cannot stray into what
    // follows the block.
    ByteReader r(s.data, end <= s.size ? static_cast<size_t>(end) : s.size);
    uint64_t at = block + kBlockHeadSize;
    uint32_t word = 0;
    // Items have no index, only a length word ahead of each. With lengths 10 and 6 for the first
    // two, the word of item 3 lies 14 + 10 = 24 bytes past the first word.
    for (uint16_t k = 1;; ++k) {
        if (!r.PeekU32LE(at, word) || !r.Holds(at + 4, word & kItemLengthMask))
            return 0;
        if (k == item)
            break;
        at += 4 + static_cast<uint64_t>(word & kItemLengthMask);
    }
    uint32_t length = word & kItemLengthMask;
    const uint8_t* data = s.data + at + 4;
    if (!(word & kItemCompressed)) {
        if (out) {
            if (capacity < length)
                return 0;
            std::memcpy(out, data, length);
        }
        return length;
    }
    // A compressed item holds its size and an unused u16 ahead of the stream.
    if (length < kCompressedItemHead)
        return 0;
    uint32_t size = LoadU32LE(data);
    if (!out)
        return size;
    if (capacity < size)
        return 0;
    if (!LzDecode(data + kCompressedItemHead, length - kCompressedItemHead,
                  static_cast<uint8_t*>(out), size))
        return 0;
    return size;
}

uint32_t ReadFromSection(const ClipSection& s, const ClipItemRequest& q, void* out,
                         uint32_t capacity) {
    if (q.block < 1 || q.block > static_cast<int>(kLastFilledBlock))
        return 0;
    if (!q.fromChunk) {
        if (!s.BlockFits(q.block))
            return 0;
        uint64_t block = s.dir.offset[q.block];
        return ReadFromBlock(s, block, block + s.dir.size[q.block], s.dir.count[q.block], q.item,
                             out, capacity);
    }
    uint64_t chunk = 0;
    ClipDirectory d;
    if (!ClipFindChunk(s, q.mediaId, chunk, d))
        return 0;
    // The chunk's length stands 2 bytes into its head and does not count the head. The offsets in
    // d are positions in the section, not in the chunk.
    uint64_t end = chunk + kChunkHead + LoadU32LE(s.data + chunk + 2);
    if (!ClipChunkBlockFits(d, q.block, end))
        return 0;
    uint64_t block = d.offset[q.block];
    return ReadFromBlock(s, block, block + d.size[q.block], d.count[q.block], q.item, out,
                         capacity);
}

} // namespace

uint32_t ClipReadItem(const ClipItemRequest& q, void* out, uint32_t capacity) {
    if (q.item == 0)
        return 0;
    ClipSection clipFile, base;
    bool haveClip = ClipOpenSection(q.clip, q.clipSize, clipFile);
    bool haveBase =
        q.baseMed && q.version && ClipOpenBaseSection(q.baseMed, q.baseMedSize, q.version, base);
    // Only the opening decides the fallback: once the base section is open, an item not found
    // there is not sought in the clip file.
    const ClipSection* s = nullptr;
    if (q.preferClipFile)
        s = haveClip ? &clipFile : nullptr;
    else
        s = haveBase ? &base : (haveClip ? &clipFile : nullptr);
    return s ? ReadFromSection(*s, q, out, capacity) : 0;
}
