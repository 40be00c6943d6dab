// Import, replace and export of one medium over the bytes of the clip files involved.
#include "mediadata/clip/ClipTransfer.h"

#include "base/ByteReader.h"
#include "mediadata/clip/ClipSection.h"

#include <cstring>
#include <exception>
#include <new>
#include <vector>

using namespace clip;

namespace {

struct Rec {
    uint64_t at; // offset of its u32 size inside block 2
    uint32_t size;
    const uint8_t* payload;
    uint16_t Id() const { return LoadU16LE(payload + kRecMediaId); }
    uint32_t Flags() const { return LoadU32LE(payload + kRecFlags); }
};

// The records of block 2, as many as the 16-bit item count says, each inside the block and
// holding its head.
bool IndexRecords(const ClipSection& s, std::vector<Rec>& out) {
    if (!s.BlockFits(kBlockItems1) || !s.BlockFits(kBlockMedia))
        return false;
    uint16_t count = s.dir.count[kBlockMedia];
    uint32_t size = s.dir.size[kBlockMedia];
    if (size < kBlockHeadSize)
        return count == 0 && size == 0;
    ByteReader block(s.Block(kBlockMedia), size);
    uint64_t at = kBlockHeadSize;
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        uint32_t p = 0;
        if (!block.PeekU32LE(at, p) || !block.Holds(at + 4, p) || p < kRecHeadSize)
            return false;
        out.push_back({at, p, s.Block(kBlockMedia) + at + 4});
        at += 4 + static_cast<uint64_t>(p);
    }
    return true;
}

uint64_t RecordsEnd(const std::vector<Rec>& r) {
    return r.empty() ? kBlockHeadSize : r.back().at + 4 + r.back().size;
}

// Where the tail's chunks end: walks them from the tail's start to the u16 0 (or to the
// file's end right behind a chunk). False when a chunk runs out of the file.
bool TailChunksEnd(const ClipSection& s, uint64_t from, uint64_t& end) {
    ByteReader r(s.data, s.size);
    uint64_t at = from;
    for (;;) {
        uint16_t id = 0;
        uint32_t length = 0;
        if (at == s.size || (r.PeekU16LE(at, id) && id == 0)) {
            end = at;
            return true;
        }
        if (!r.PeekU16LE(at, id) || !r.PeekU32LE(at + 2, length) ||
            !r.Holds(at + kChunkHead, length))
            return false;
        at += kChunkHead + static_cast<uint64_t>(length);
    }
}

bool WriteU32(ClipByteSink& sink, uint32_t v) {
    uint8_t b[4];
    StoreU32LE(b, v);
    return sink.Write(b, 4);
}

// A record payload with flags ORed in, written with its size field.
bool WriteFlagged(ClipByteSink& sink, const Rec& r, uint32_t flags, uint32_t sizeField) {
    uint8_t head[kRecHeadSize];
    std::memcpy(head, r.payload, kRecHeadSize);
    StoreU32LE(head + kRecFlags, r.Flags() | flags);
    return WriteU32(sink, sizeField) && sink.Write(head, kRecHeadSize) &&
           ClipCopyBytes(sink, r.payload + kRecHeadSize, r.size - kRecHeadSize);
}

} // namespace

int16_t ClipTransferMedia(ClipTransferKind kind, ClipSpan target, ClipSpan source,
                          ClipByteSink& sink) {
    ClipSection t, s;
    if (!ClipOpenSection(target.data, target.size, t) ||
        !ClipOpenSection(source.data, source.size, s) || std::strcmp(t.version, s.version) != 0)
        return 0;
    std::vector<Rec> tr, sr;
    try {
        if (!IndexRecords(t, tr) || !IndexRecords(s, sr))
            return 0;
    } catch (const std::exception&) {
        return 0;
    }
    // Without a record the source has no medium, and a chunk with id 0 would end the tail.
    if (sr.empty())
        return 0;
    uint16_t x = sr[0].Id();
    if (x == 0)
        return 0;
    for (const Rec& r : sr)
        if (r.Id() != x)
            return -2;

    size_t first = tr.size(); // the target's first record of x
    for (size_t i = 0; i < tr.size(); ++i)
        if (tr[i].Id() == x) {
            first = i;
            break;
        }
    bool targetImported = false;
    for (const Rec& r : tr)
        targetImported = targetImported || (r.Flags() & kMediaFlagBaseData);
    if (kind == ClipTransferKind::Import) {
        if (first != tr.size())
            return -1;
    } else {
        // The new records wrap the old ones one by one: the target's medium must hold
        // exactly as many records, none of them imported, or the next medium would be
        // swallowed (or old records left behind unwrapped).
        if (first == tr.size())
            return -1;
        size_t run = 0;
        while (first + run < tr.size() && tr[first + run].Id() == x) {
            if (tr[first + run].Flags() & kMediaFlagBaseData)
                return -1;
            ++run;
        }
        if (run != sr.size())
            return -1;
    }

    // Sizes of the new block 2 and of the new chunk, in 64 bits. Either way the block grows
    // by the source records with their size fields: a replaced record keeps its own inside
    // the record that wraps it. A target without any block 2 gets a block head first.
    const uint8_t* tb = t.Block(kBlockMedia);
    uint64_t tbSize = t.dir.size[kBlockMedia];
    uint64_t newBlock2 = tbSize < kBlockHeadSize ? kBlockHeadSize : tbSize;
    for (const Rec& r : sr)
        newBlock2 += 4 + static_cast<uint64_t>(r.size);
    uint64_t newCount = tr.size() + (kind == ClipTransferKind::Import ? sr.size() : 0);
    uint64_t sourceRest = s.size - s.dir.offset[3]; // behind block 2 (it fits: BlockFits)
    uint64_t chunkLength =
        kDirectorySize + static_cast<uint64_t>(s.dir.size[kBlockItems1]) + sourceRest;
    if (newBlock2 > 0xFFFFFFFFull || newCount > 0xFFFF || chunkLength > 0xFFFFFFFFull)
        return 0;

    // The target's item blocks and the chunks of its imported media follow unchanged.
    uint64_t items = t.dir.offset[3], tail = t.dir.offset[kDirectoryEntries + 1];
    ByteReader tf(t.data, t.size);
    if (!tf.Holds(items, tail - items))
        return 0;
    uint64_t chunksEnd = tail;
    if (targetImported && !TailChunksEnd(t, tail, chunksEnd))
        return 0;

    uint8_t head[kFirstBlock];
    std::memcpy(head, t.data, kFirstBlock);
    uint8_t* entry2 = head + kDirectory + kDirectoryEntrySize;
    StoreU16LE(entry2, static_cast<uint16_t>(newCount));
    StoreU32LE(entry2 + 4, static_cast<uint32_t>(newBlock2));
    if (!sink.Write(head, kFirstBlock) ||
        !ClipCopyBytes(sink, t.Block(kBlockItems1), t.dir.size[kBlockItems1]))
        return 0;

    if (kind == ClipTransferKind::Import) {
        uint64_t end = RecordsEnd(tr);
        if (tbSize < kBlockHeadSize) {
            uint8_t zero[kBlockHeadSize] = {};
            if (!sink.Write(zero, kBlockHeadSize))
                return 0;
        } else if (!ClipCopyBytes(sink, tb, end)) {
            return 0;
        }
        for (const Rec& r : sr)
            if (!WriteFlagged(sink, r, kMediaFlagBaseData, r.size))
                return 0;
        if (tbSize > end && !ClipCopyBytes(sink, tb + end, tbSize - end))
            return 0;
    } else {
        if (!ClipCopyBytes(sink, tb, tr[first].at))
            return 0;
        for (size_t i = 0; i < sr.size(); ++i) {
            const Rec& old = tr[first + i];
            uint64_t size = static_cast<uint64_t>(sr[i].size) + 4 + old.size;
            if (size > 0xFFFFFFFFull ||
                !WriteFlagged(sink, sr[i], kMediaFlagsTransfer, static_cast<uint32_t>(size)) ||
                !ClipCopyBytes(sink, tb + old.at, 4 + static_cast<uint64_t>(old.size)))
                return 0;
        }
        const Rec& last = tr[first + sr.size() - 1];
        uint64_t from = last.at + 4 + last.size;
        if (!ClipCopyBytes(sink, tb + from, tbSize - from))
            return 0;
    }

    if (!ClipCopyBytes(sink, t.data + items, tail - items))
        return 0;
    // Chunks of the target's imported media stay; a stale chunk of x would shadow the new.
    for (uint64_t at = tail; at < chunksEnd;) {
        uint16_t id = LoadU16LE(t.data + at);
        uint64_t whole = kChunkHead + static_cast<uint64_t>(LoadU32LE(t.data + at + 2));
        if (id != x && !ClipCopyBytes(sink, t.data + at, whole))
            return 0;
        at += whole;
    }

    uint8_t chunkHead[kChunkBlocks];
    StoreU16LE(chunkHead, x);
    StoreU32LE(chunkHead + 2, static_cast<uint32_t>(chunkLength));
    std::memcpy(chunkHead + kChunkHead, s.data + kDirectory, kDirectorySize);
    uint8_t* chunkEntry2 = chunkHead + kChunkHead + kDirectoryEntrySize;
    StoreU16LE(chunkEntry2, 0);
    StoreU32LE(chunkEntry2 + 4, 0);
    if (!sink.Write(chunkHead, kChunkBlocks) ||
        !ClipCopyBytes(sink, s.Block(kBlockItems1), s.dir.size[kBlockItems1]) ||
        !ClipCopyBytes(sink, s.data + s.dir.offset[3], sourceRest) || !ClipWriteU16(sink, 0))
        return 0;
    return 1;
}

namespace {

// Where an exported medium's item blocks come from: the clip data's own blocks, or the
// base-data chunk of an imported medium (offsets in the clip data, bounded by end).
struct ItemPlace {
    const uint8_t* data = nullptr;
    const uint8_t* rawDir = nullptr;
    ClipDirectory dir;
    uint64_t end = 0;

    bool Fits(int n) const { return ClipChunkBlockFits(dir, n, end); }
    const uint8_t* Block(int n) const { return data + dir.offset[n]; }
    uint16_t Second(int n) const { return LoadU16LE(rawDir + (n - 1) * kDirectoryEntrySize + 2); }
};

// The items of one block, located, with the numbers the export gives them.
struct ItemTable {
    std::vector<uint64_t> at, length; // offset in the clip data, bytes with the size field
    std::vector<uint16_t> number;     // new number, 0 while unreferenced
    std::vector<uint32_t> order;      // old indices in new-number order
};

bool TableVariable(const ItemPlace& p, int n, ItemTable& t) {
    ByteReader r(p.data, static_cast<size_t>(p.end));
    uint64_t at = p.dir.offset[n] + kBlockHeadSize, end = p.dir.offset[n] + p.dir.size[n];
    uint16_t count = p.dir.count[n];
    if (count > 0 && p.dir.size[n] < kBlockHeadSize)
        return false;
    for (unsigned k = 0; k < count; ++k) {
        uint32_t word = 0;
        if (!r.PeekU32LE(at, word))
            return false;
        uint64_t whole = 4 + static_cast<uint64_t>(word & kItemLengthMask);
        if (at + whole > end)
            return false;
        t.at.push_back(at);
        t.length.push_back(whole);
        at += whole;
    }
    t.number.assign(count, 0);
    return true;
}

bool TableFixed(const ItemPlace& p, int n, size_t entry, ItemTable& t) {
    uint16_t count = p.dir.count[n];
    if (count > 0 && kBlockHeadSize + static_cast<uint64_t>(count) * entry > p.dir.size[n])
        return false;
    for (unsigned k = 0; k < count; ++k) {
        t.at.push_back(p.dir.offset[n] + kBlockHeadSize + static_cast<uint64_t>(k) * entry);
        t.length.push_back(entry);
    }
    t.number.assign(count, 0);
    return true;
}

// Gives item k of the block its new number (the next one on its first reference) and
// writes that number into the field. A reference past the block's items fails.
bool Renumber(ItemTable& t, uint8_t* field) {
    uint16_t k = LoadU16LE(field);
    if (k == 0)
        return true;
    if (k > t.number.size())
        return false;
    if (t.number[k - 1] == 0) {
        t.order.push_back(k - 1u);
        t.number[k - 1] = static_cast<uint16_t>(t.order.size());
    }
    StoreU16LE(field, t.number[k - 1]);
    return true;
}

void PutEntry(uint8_t* dir, int n, uint16_t count, uint16_t second, uint64_t size) {
    uint8_t* e = dir + (n - 1) * kDirectoryEntrySize;
    StoreU16LE(e, count);
    StoreU16LE(e + 2, second);
    StoreU32LE(e + 4, static_cast<uint32_t>(size));
}

constexpr int kModeRefs[7][2] = {{8, 15}, {10, 16}, {12, 3}, {14, 4}, {20, 5}, {22, 6}, {24, 12}};

} // namespace

int16_t ClipExportMediaData(ClipSpan source, uint16_t mediaId, ClipByteSink& sink) {
    ClipSection s;
    if (!ClipOpenSection(source.data, source.size, s))
        return 0;
    for (int n = 1; n <= static_cast<int>(kLastFilledBlock); ++n)
        if (!s.BlockFits(n))
            return 0;
    size_t entry = std::strcmp(s.version, "3.0") == 0 ? kModeNameEntry30 : kModeNameEntry31;
    std::vector<Rec> records;
    ItemTable tables[kLastFilledBlock + 1];
    std::vector<uint8_t> rec;
    try {
        if (!IndexRecords(s, records))
            return 0;
        const Rec* medium = nullptr;
        for (const Rec& r : records)
            if (r.Id() == mediaId) {
                medium = &r;
                break;
            }
        if (!medium)
            return 0;
        uint16_t n = LoadU16LE(medium->payload + kRecPriorityCount);
        uint64_t p = kRecPriorityRecords + static_cast<uint64_t>(kPriorityRecordSize) * n;
        if (medium->size < p)
            return 0;
        bool baseData = (medium->Flags() & kMediaFlagBaseData) != 0;

        ItemPlace place;
        place.data = s.data;
        if (baseData) {
            uint64_t chunk = 0;
            if (!ClipFindChunk(s, mediaId, chunk, place.dir))
                return 0;
            place.rawDir = s.data + chunk + kChunkHead;
            place.end = chunk + kChunkHead + LoadU32LE(s.data + chunk + 2);
        } else {
            place.dir = s.dir;
            place.rawDir = s.data + kDirectory;
            place.end = s.size;
        }
        for (int b = 1; b <= static_cast<int>(kLastFilledBlock); ++b)
            if (b != kBlockMedia && !place.Fits(b))
                return 0;
        for (int b = 3; b <= 12; ++b)
            if (!TableVariable(place, b, tables[b]))
                return 0;
        if (!TableFixed(place, kBlockItems15, entry, tables[kBlockItems15]) ||
            !TableFixed(place, kBlockModeNames, entry, tables[kBlockModeNames]))
            return 0;

        // The "$MED" record: the head, names and the word behind them, then the priority
        // records with everything the export does not carry left zero.
        const uint8_t* src = medium->payload;
        rec.assign(static_cast<size_t>(p), 0);
        std::memcpy(rec.data(), src, kRecNamesEnd + 2);
        StoreU32LE(rec.data() + kRecFlags, medium->Flags() & ~kMediaFlagsTransfer);
        if (!Renumber(tables[11], rec.data() + 24))
            return 0;
        for (unsigned i = 0; i < n; ++i) {
            const uint8_t* from = src + kRecPriorityRecords + kPriorityRecordSize * i;
            uint8_t* to = rec.data() + kRecPriorityRecords + kPriorityRecordSize * i;
            std::memcpy(to, src + kRecPriorityRecords, 4);
            std::memcpy(to + 4, from + 4, 16);
            for (unsigned j = 0; j < 3; ++j) {
                std::memcpy(to + 20 + 12 * j, from + 20 + 12 * j, 4);
                if (!Renumber(tables[7], to + 22 + 12 * j))
                    return 0;
                size_t g = kPriGroups + kQualityGroupSize * j;
                std::memcpy(to + g, from + g, 6);
                for (unsigned m = 0; m < 4; ++m) {
                    size_t level = g + kLevelRecordStep * m;
                    std::memcpy(to + level + 6, from + level + 6, 52);
                    StoreU16LE(to + level + 20, LoadU16LE(to + level + 20) & ~0x0080u);
                    if (!Renumber(tables[8], to + level + 24) ||
                        !Renumber(tables[9], to + level + 26) ||
                        !Renumber(tables[10], to + level + 28))
                        return 0;
                    size_t mode = g + kModeRecords + kModeRecordSize * m;
                    std::memcpy(to + mode, from + mode, 26);
                    std::memcpy(to + mode + 36, from + mode + 36, 20);
                    for (int half = 0; half < 2; ++half)
                        for (const auto& ref : kModeRefs)
                            if (!Renumber(tables[ref[1]], to + mode + ref[0] + 30 * half))
                                return 0;
                }
            }
        }

        // Block 18 of a medium of the clip data's own: the offered priority bits.
        uint32_t mask = LoadU32LE(src + kRecPriorityMask);
        std::vector<uint32_t> bits18;
        for (uint32_t bit : {1u, 2u, 4u})
            if (mask & bit)
                bits18.push_back(bit);

        // Header and directory.
        uint8_t head[kFirstBlock] = {};
        std::memcpy(head, s.data, 30);
        uint8_t* dir = head + kDirectory;
        auto copyEntry = [&](int b) {
            std::memcpy(dir + (b - 1) * kDirectoryEntrySize,
                        place.rawDir + (b - 1) * kDirectoryEntrySize, kDirectoryEntrySize);
        };
        for (int b : {1, 13, 14, 19})
            copyEntry(b);
        PutEntry(dir, 2, 1, place.Second(2), p + 8);
        for (int b = 3; b <= 12; ++b) {
            uint64_t size = kBlockHeadSize;
            for (uint32_t k : tables[b].order)
                size += tables[b].length[k];
            PutEntry(dir, b, static_cast<uint16_t>(tables[b].order.size()), place.Second(b), size);
        }
        for (int b : {15, 16})
            PutEntry(dir, b, static_cast<uint16_t>(tables[b].order.size()), place.Second(b),
                     kBlockHeadSize + tables[b].order.size() * entry);
        PutEntry(dir, 17, 1, place.Second(17), 8);
        if (baseData)
            copyEntry(18);
        else
            PutEntry(dir, 18, static_cast<uint16_t>(bits18.size()), place.Second(18),
                     kBlockHeadSize + 4 * bits18.size());
        if (!sink.Write(head, kFirstBlock))
            return 0;

        // Blocks 1 to 19. Each begins with the clip data's own head of that block; a medium
        // with base data takes those of blocks 14, 17 and 18 from its chunk.
        auto headOf = [&](int b, uint8_t out[kBlockHeadSize]) {
            bool chunkHead = baseData && (b == 14 || b == 17 || b == 18);
            std::memset(out, 0, kBlockHeadSize);
            if (chunkHead && place.dir.size[b] >= kBlockHeadSize)
                std::memcpy(out, place.Block(b), kBlockHeadSize);
            else if (!chunkHead && s.dir.size[b] >= kBlockHeadSize)
                std::memcpy(out, s.Block(b), kBlockHeadSize);
        };
        auto whole = [&](int b) {
            uint32_t size = place.dir.size[b];
            if (size == 0)
                return true;
            if (size < kBlockHeadSize)
                return false;
            uint8_t h[kBlockHeadSize];
            headOf(b, h);
            return sink.Write(h, kBlockHeadSize) &&
                   ClipCopyBytes(sink, place.Block(b) + kBlockHeadSize, size - kBlockHeadSize);
        };
        auto numbered = [&](int b) {
            uint8_t h[kBlockHeadSize];
            headOf(b, h);
            if (!sink.Write(h, kBlockHeadSize))
                return false;
            for (uint32_t k : tables[b].order)
                if (!ClipCopyBytes(sink, s.data + tables[b].at[k], tables[b].length[k]))
                    return false;
            return true;
        };
        uint8_t h[kBlockHeadSize];
        uint8_t word[4];
        if (!whole(1))
            return 0;
        StoreU32LE(word, static_cast<uint32_t>(p));
        if (!sink.Write(reinterpret_cast<const uint8_t*>("$MED"), 4) || !sink.Write(word, 4) ||
            !sink.Write(rec.data(), rec.size()))
            return 0;
        for (int b = 3; b <= 12; ++b)
            if (!numbered(b))
                return 0;
        if (!whole(13) || !whole(14) || !numbered(15) || !numbered(16))
            return 0;
        headOf(17, h);
        std::memcpy(word, src + 26, 4);
        if (!sink.Write(h, kBlockHeadSize) || !sink.Write(word, 4))
            return 0;
        if (baseData) {
            if (!whole(18))
                return 0;
        } else {
            headOf(18, h);
            if (!sink.Write(h, kBlockHeadSize))
                return 0;
            for (uint32_t bit : bits18) {
                StoreU32LE(word, bit);
                if (!sink.Write(word, 4))
                    return 0;
            }
        }
        if (!whole(19))
            return 0;
    } catch (const std::exception&) {
        return 0;
    }
    return 1;
}
