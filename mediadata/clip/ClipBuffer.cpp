// The editors, the compaction and the rewrite of a ClipBuffer over plain bytes.
#include "mediadata/clip/ClipBuffer.h"

#include "base/ByteReader.h"
#include "mediadata/clip/ClipSection.h"

#include <cstring>
#include <exception>
#include <new>
#include <vector>

using namespace clip;

namespace {

// ClipBuffer is only declared, never defined, so its layout exists solely as byte offsets from
// this pointer. Every field goes through memcpy or the little-endian load and store helpers.
uint8_t* Bytes(ClipBuffer* buffer) {
    return reinterpret_cast<uint8_t*>(buffer);
}
const uint8_t* Bytes(const ClipBuffer* buffer) {
    return reinterpret_cast<const uint8_t*>(buffer);
}

// Directory entry n of the buffer.
uint8_t* Entry(uint8_t* b, int n) {
    // Entries are numbered from 1, so entry 1 lies at kDirectory itself and n = 0 would point
    // before the directory. The range is not checked here.
    return b + kDirectory + (n - 1) * kDirectoryEntrySize;
}
const uint8_t* Entry(const uint8_t* b, int n) {
    return b + kDirectory + (n - 1) * kDirectoryEntrySize;
}
// A directory entry starts with the u16 record count, and the u32 block size stands 4 bytes into
// it. Both are read afresh on each call, so a compaction shows at once.
uint32_t BlockSize(const uint8_t* b, int n) {
    return LoadU32LE(Entry(b, n) + 4);
}
uint16_t BlockCount(const uint8_t* b, int n) {
    return LoadU16LE(Entry(b, n));
}

// A view into the buffer, not a copy: storing through payload edits the clip head in place, even
// by way of a const Record. The accessors check no bounds and rely on Walk having proved the
// record head present. Once block 2 is rearranged or compacted, earlier Records no longer describe
// it and a new Walk is needed.
struct Record {
    size_t at;     // offset of its u32 size inside block 2
    uint32_t size; // payload size
    uint8_t* payload;

    uint16_t Id() const { return LoadU16LE(payload + kRecMediaId); }
    uint32_t Flags() const { return LoadU32LE(payload + kRecFlags); }
    uint8_t Mark() const { return payload[kRecDeletionMark]; }
};

// The records of block 2 as the directory counts them: each inside the block and holding
// its 46-byte head. False for a malformed block (or refused memory).
bool Walk(const uint8_t* b, std::vector<Record>& out) {
    out.clear();
    // The cast lets readers and editors share one walk. Walk itself writes nothing, and the
    // functions taking a const ClipBuffer must not store through the payload pointers they get
    // from it.
    uint8_t* block = const_cast<uint8_t*>(b) + kFirstBlock + BlockSize(b, kBlockItems1);
    uint32_t size = BlockSize(b, kBlockMedia);
    uint16_t count = BlockCount(b, kBlockMedia);
    if (count > 0 && size < kBlockHeadSize)
        return false;
    ByteReader r(block, size);
    // The position is 64-bit because a record's size may be anything up to 0xFFFFFFFF; a 32-bit
    // sum could wrap round to an offset that looks valid.
    uint64_t at = kBlockHeadSize;
    try {
        out.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            uint32_t p = 0;
            // The size field must be readable, the payload must end inside the block, and it must
            // be long enough for the fixed head. The last test is what allows fixed offsets such
            // as 14 to 20 to be read without further checks. A failure can leave earlier records
            // in out, so callers drop the list when the result is false.
            if (!r.PeekU32LE(at, p) || !r.Holds(at + 4, p) || p < kRecHeadSize)
                return false;
            out.push_back({static_cast<size_t>(at), p, block + at + 4});
            at += 4 + static_cast<uint64_t>(p);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

uint8_t* Block2(uint8_t* b) {
    return b + kFirstBlock + BlockSize(b, kBlockItems1);
}

// Run starts: a record whose id differs from the previous record's (0 before the first).
// False when memory is refused.
bool RunStarts(const std::vector<Record>& records, std::vector<size_t>& starts) {
    starts.clear();
    uint16_t previous = 0;
    try {
        for (size_t i = 0; i < records.size(); ++i) {
            // Ids 5, 5, 7, 5 give starts 0, 2 and 3: the second group of 5 is a medium of its own.
            // Leading records with id 0 start no run, as previous begins at 0, so starts[0] can be
            // greater than 0.
            if (records[i].Id() != previous)
                starts.push_back(i);
            previous = records[i].Id();
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// maskAt and valueAt are payload offsets and must lie within the record head that Walk guarantees.
// Records are changed as they are met, so a refusal at a later one leaves the earlier ones with
// the new value.
int16_t SetMaskedField(ClipBuffer* buffer, uint16_t id, const uint16_t* newValue,
                       uint16_t* oldValue, size_t maskAt, size_t valueAt) {
    if (!buffer || (!newValue && !oldValue))
        return 0;
    std::vector<Record> records;
    if (!Walk(Bytes(buffer), records))
        return 0;
    bool found = false;
    for (const Record& r : records) {
        if (r.Id() != id)
            continue;
        found = true;
        uint16_t old = LoadU16LE(r.payload + valueAt);
        // Written before the mask test, so the caller gets the old value even when the change is
        // refused. The two pointers must not name the same variable, since this store would
        // overwrite the new value before it is used.
        if (oldValue)
            *oldValue = old;
        if (!newValue)
            return 1; // reading takes the first record's value
        // One shared bit is enough, and the value is then stored whole: with mask 0x0002, the
        // value 0x0003 passes and 0x0001 does not. A new value of 0 shares no bit with any mask
        // and is refused.
        if ((LoadU16LE(r.payload + maskAt) & *newValue) == 0)
            return 0;
        StoreU16LE(r.payload + valueAt, *newValue);
    }
    return found ? 1 : 0;
}

} // namespace

uint64_t ClipBufferHeadBytes(const uint8_t* head) {
    return kFirstBlock + static_cast<uint64_t>(LoadU32LE(head + kDirectory + 4)) +
           LoadU32LE(head + kDirectory + kDirectoryEntrySize + 4);
}

uint32_t ClipBufferFromBytes(const uint8_t* data, size_t size, const char* path, ClipBuffer* buffer,
                             uint32_t capacity) {
    if (!data || !path || size < kFirstBlock)
        return 0;
    // With block sizes 100 and 200 the head is 256 + 300 = 556 bytes; a five-character path adds 6
    // with its NUL, making 562. The sum is 64-bit so that two large sizes cannot wrap past the
    // checks below.
    const uint64_t head = ClipBufferHeadBytes(data);
    const uint64_t total = head + std::strlen(path) + 1;
    if (head > size || total > 0xFFFFFFFFull)
        return 0;
    if (!buffer)
        return static_cast<uint32_t>(total);
    if (capacity < total)
        return 0;
    uint8_t* out = Bytes(buffer);
    std::memcpy(out, data, static_cast<size_t>(head));
    std::memcpy(out + head, path, std::strlen(path) + 1);
    return static_cast<uint32_t>(total);
}

// The path is found from the current directory sizes. Compaction shrinks block 2 but does not move
// the path, so a caller that needs it must copy it beforehand, as CLIP_SaveBuffer does. The result
// points into the buffer and lives no longer than it.
const char* CLIP_GetBufferPath(const ClipBuffer* buffer) {
    if (!buffer)
        return nullptr;
    const uint8_t* b = Bytes(buffer);
    uint64_t at =
        kFirstBlock + static_cast<uint64_t>(BlockSize(b, kBlockItems1)) + BlockSize(b, kBlockMedia);
    return reinterpret_cast<const char*>(b + at);
}

int16_t CLIP_GetSaveCounter(const ClipBuffer* buffer, char counter[3]) {
    if (!buffer || !counter)
        return 0;
    // Raw characters without a terminating NUL; the caller must not treat the array as a C string.
    std::memcpy(counter, Bytes(buffer) + kSaveCounter, kSaveCounterSize);
    return 1;
}
int16_t CLIP_SetSaveCounter(ClipBuffer* buffer, const char counter[3]) {
    if (!buffer || !counter)
        return 0;
    std::memcpy(Bytes(buffer) + kSaveCounter, counter, kSaveCounterSize);
    return 1;
}
int16_t CLIP_GetRegionCode(const ClipBuffer* buffer, char region[2]) {
    if (!buffer || !region)
        return 0;
    std::memcpy(region, Bytes(buffer) + kRegion, kRegionSize);
    return 1;
}
int16_t CLIP_SetRegionCode(ClipBuffer* buffer, const char region[2]) {
    if (!buffer || !region)
        return 0;
    std::memcpy(Bytes(buffer) + kRegion, region, kRegionSize);
    return 1;
}

// A result of 0 stands for a buffer without media as well as for a malformed block 2 or refused
// memory.
int32_t CLIP_CountMedia(const ClipBuffer* buffer) {
    std::vector<Record> records;
    std::vector<size_t> starts;
    if (!buffer || !Walk(Bytes(buffer), records) || !RunStarts(records, starts))
        return 0;
    return static_cast<int32_t>(starts.size());
}

int16_t CLIP_GetMediaIdByOrdinal(const ClipBuffer* buffer, int n, uint16_t* id) {
    std::vector<Record> records;
    std::vector<size_t> starts;
    if (!buffer || !id || n < 1 || !Walk(Bytes(buffer), records) || !RunStarts(records, starts))
        return 0;
    if (static_cast<size_t>(n) > starts.size())
        return 0;
    *id = records[starts[n - 1]].Id();
    return 1;
}

int32_t CLIP_GetMediaIds(const ClipBuffer* buffer, uint16_t* ids, int32_t capacity) {
    std::vector<Record> records;
    std::vector<size_t> starts;
    if (!buffer || (!ids && capacity > 0) || !Walk(Bytes(buffer), records) ||
        !RunStarts(records, starts))
        return 0;
    // The loop stops at capacity while the result is the full count: with 5 media and capacity 3,
    // three ids are written and 5 is returned. A null array with capacity 0 therefore asks for the
    // size needed.
    for (size_t k = 0; k < starts.size() && static_cast<int64_t>(k) < capacity; ++k)
        ids[k] = records[starts[k]].Id();
    return static_cast<int32_t>(starts.size());
}

int16_t CLIP_SetMediaShown(ClipBuffer* buffer, uint16_t id, int shown) {
    std::vector<Record> records;
    if (!buffer || !Walk(Bytes(buffer), records))
        return 0;
    bool found = false;
    for (const Record& r : records) {
        if (r.Id() != id)
            continue;
        // Tested only once a record matches, but before the first store, so a bad value changes
        // nothing.
        if (shown != 0 && shown != 1)
            return 0;
        found = true;
        uint32_t flags = r.Flags();
        flags = shown ? (flags & ~kMediaFlagHidden) : (flags | kMediaFlagHidden);
        StoreU32LE(r.payload + kRecFlags, flags);
    }
    return found ? 1 : 0;
}

int16_t CLIP_ReorderMedia(ClipBuffer* buffer, const int16_t* positions, int count) {
    std::vector<Record> records;
    std::vector<size_t> starts;
    if (!buffer || !positions || !Walk(Bytes(buffer), records) || !RunStarts(records, starts))
        return 0;
    if (count < 0 || static_cast<size_t>(count) != starts.size())
        return 0;
    // Every record must belong to a run, or the rearranged block would lose it.
    if (!records.empty() && (starts.empty() || starts[0] != 0))
        return 0;
    std::vector<uint8_t> seen;
    std::vector<uint8_t> scratch;
    uint8_t* block = Block2(Bytes(buffer));
    uint32_t blockSize = BlockSize(Bytes(buffer), kBlockMedia);
    // Both allocations come before any write to the buffer. The runs rearranged below add up to no
    // more than blockSize, so the inserts stay within the reserved memory.
    try {
        seen.assign(static_cast<size_t>(count) + 1, 0);
        scratch.reserve(blockSize);
    } catch (const std::exception&) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        int p = positions[i];
        // With count entries, each from 1 to count and none repeated, every medium appears exactly
        // once; that keeps the rearranged bytes equal in length to the old ones.
        if (p < 1 || p > count || seen[p])
            return 0;
        seen[p] = 1;
    }
    if (records.empty())
        return 1;
    scratch.insert(scratch.end(), block, block + kBlockHeadSize);
    for (int i = 0; i < count; ++i) {
        // For starts 0, 2, 3 and positions 3, 1, 2, the second step takes medium 1: first is 0 and
        // end is starts[1] = 2, so records 0 and 1 move together. The last medium has no following
        // start and ends at records.size(). Runs of equal id that become neighbours count as one
        // medium afterwards.
        size_t first = starts[positions[i] - 1];
        size_t end = static_cast<size_t>(positions[i]) < starts.size() ? starts[positions[i]]
                                                                       : records.size();
        size_t from = records[first].at;
        size_t to = records[end - 1].at + 4 + records[end - 1].size;
        scratch.insert(scratch.end(), block + from, block + to);
    }
    // Bytes behind the last record (if the block has any) stay where they were.
    std::memcpy(block, scratch.data(), scratch.size());
    return 1;
}

int16_t CLIP_MarkMediaDeleted(ClipBuffer* buffer, uint16_t id) {
    std::vector<Record> records;
    if (!buffer || !Walk(Bytes(buffer), records))
        return 0;
    bool marked = false;
    for (const Record& r : records) {
        if (r.Id() != id)
            continue;
        // Only media that came in from another clip file can go; the model's own stay.
        if (!(r.Flags() & kMediaFlagBaseData))
            return 0;
        // Only the mark changes. The record stays in block 2 and is still counted until
        // CompactDeletedRecords removes it.
        r.payload[kRecDeletionMark] = kDeletionMarkDeleted;
        marked = true;
    }
    return marked ? 1 : 0;
}

int16_t CLIP_GetMediaNameOffset(const ClipBuffer* buffer, uint16_t id, uint32_t* offset) {
    std::vector<Record> records;
    if (!buffer || !offset || !Walk(Bytes(buffer), records))
        return 0;
    for (const Record& r : records) {
        if (r.Id() == id) {
            *offset = static_cast<uint32_t>(r.payload + kRecNames - Bytes(buffer));
            return 1;
        }
    }
    return 0;
}

int16_t CLIP_SetMediaIdAndKind(ClipBuffer* buffer, uint16_t id, const ClipMediaIdKind* record) {
    std::vector<Record> records;
    if (!buffer || !record || !Walk(Bytes(buffer), records))
        return 0;
    // Matches are collected first and written afterwards, so an imported record found late in the
    // walk still leaves the whole medium untouched. The new id is not compared with those in use:
    // if a neighbouring medium already has it, the two become one run.
    std::vector<const Record*> medium;
    for (const Record& r : records) {
        if (r.Id() != id)
            continue;
        if (r.Flags() & kMediaFlagBaseData)
            return -1;
        medium.push_back(&r);
    }
    if (medium.empty())
        return 0;
    // Every record of the medium moves together, or the medium would fall apart in two.
    for (const Record* r : medium) {
        StoreU16LE(r->payload + kRecMediaId, record->newId);
        r->payload[kRecKind] = record->kind;
        StoreU16LE(r->payload + kRecKindValue, record->value);
    }
    return 1;
}

int16_t CLIP_SetMediaField16(ClipBuffer* buffer, uint16_t id, const uint16_t* newValue,
                             uint16_t* oldValue) {
    return SetMaskedField(buffer, id, newValue, oldValue, 14, 16);
}
int16_t CLIP_SetMediaField20(ClipBuffer* buffer, uint16_t id, const uint16_t* newValue,
                             uint16_t* oldValue) {
    return SetMaskedField(buffer, id, newValue, oldValue, 18, 20);
}

int16_t CLIP_ChangeMediaFlags(ClipBuffer* buffer, uint16_t id, uint32_t mask, int mode) {
    if (!buffer || mask == 0 || (mask & kMediaFlagsTransfer) || (mode != 0 && mode != 1))
        return 0;
    std::vector<Record> records;
    if (!Walk(Bytes(buffer), records))
        return 0;
    bool found = false;
    for (const Record& r : records) {
        if (r.Id() != id)
            continue;
        found = true;
        uint32_t flags = mode ? (r.Flags() | mask) : (r.Flags() & ~mask);
        StoreU32LE(r.payload + kRecFlags, flags);
    }
    return found ? 1 : 0;
}

// The condition must stay the same as the one in CompactDeletedRecords: CLIP_SaveBuffer compacts
// only when this is true, and the \".med\" save refuses on it.
bool ClipBufferHasDroppable(const ClipBuffer* buffer) {
    std::vector<Record> records;
    if (!buffer || !Walk(Bytes(buffer), records))
        return false;
    for (const Record& r : records)
        if ((r.Flags() & kMediaFlagBaseData) && r.Mark() == kDeletionMarkDeleted)
            return true;
    return false;
}

// The new block is built in scratch and copied back only after every record has been accepted,
// which is why a malformed replacing record can return 0 midway with the buffer unchanged.
int16_t CompactDeletedRecords(ClipBuffer* buffer) {
    std::vector<Record> records;
    if (!buffer || !Walk(Bytes(buffer), records))
        return 0;
    uint8_t* b = Bytes(buffer);
    uint8_t* block = Block2(b);
    uint32_t blockSize = BlockSize(b, kBlockMedia);
    std::vector<uint8_t> scratch;
    try {
        scratch.reserve(blockSize);
    } catch (const std::exception&) {
        return 0;
    }
    scratch.insert(scratch.end(), block, block + kBlockHeadSize);
    unsigned dropped = 0;
    for (const Record& r : records) {
        const uint8_t* whole = block + r.at;
        if (!((r.Flags() & kMediaFlagBaseData) && r.Mark() == kDeletionMarkDeleted)) {
            scratch.insert(scratch.end(), whole, whole + 4 + r.size);
            continue;
        }
        // Without the replaced flag the record vanishes and the count falls by one. With it, one
        // record takes the place of another, so the count stays.
        if (!(r.Flags() & kMediaFlagReplaced)) {
            ++dropped;
            continue;
        }
        // A replacing record carries the record it replaced behind its priority records;
        // that record, whole, takes its place again.
        uint64_t nested = kRecPriorityRecords + static_cast<uint64_t>(kPriorityRecordSize) *
                                                    LoadU16LE(r.payload + kRecPriorityCount);
        ByteReader inner(r.payload, r.size);
        uint32_t oldSize = 0;
        // The held record must fill the rest of the payload exactly: starting at 100 with size 60,
        // it needs a payload of 164 bytes. Its minimum size keeps the new block acceptable to the
        // next Walk. It is copied with its own size field, so it is a complete record again.
        if (!inner.PeekU32LE(nested, oldSize) || oldSize < kRecHeadSize ||
            nested + 4 + oldSize != r.size)
            return 0;
        scratch.insert(scratch.end(), r.payload + nested, r.payload + r.size);
    }
    // Bytes behind the last record belong to block 2 too.
    if (!records.empty()) {
        size_t end = records.back().at + 4 + records.back().size;
        scratch.insert(scratch.end(), block + end, block + blockSize);
    }
    std::memcpy(block, scratch.data(), scratch.size());
    // Of 4 records with one dropped and one restored, 3 remain. Count and size must change
    // together with the bytes, since Walk and the path lookup both depend on them.
    StoreU16LE(Entry(b, kBlockMedia), static_cast<uint16_t>(records.size() - dropped));
    StoreU32LE(Entry(b, kBlockMedia) + 4, static_cast<uint32_t>(scratch.size()));
    return 1;
}

uint64_t ClipRewriteOnlyHead(const ClipBuffer* buffer, const uint8_t* old, size_t oldSize) {
    ClipSection section;
    if (!buffer || !ClipOpenSection(old, oldSize, section))
        return 0;
    const uint8_t* b = Bytes(buffer);
    // Blocks 1 and 2 where they were, and no tail before or after: the old one would be
    // dropped, and a medium with base data would get its chunk written.
    if (BlockSize(b, kBlockItems1) != section.dir.size[kBlockItems1] ||
        BlockSize(b, kBlockMedia) != section.dir.size[kBlockMedia] ||
        section.dir.offset[kDirectoryEntries + 1] != oldSize)
        return 0;
    std::vector<Record> records;
    if (!Walk(b, records))
        return 0;
    // An imported record makes the rewrite append at least the closing u16 0, so the output would
    // no longer be the old length.
    for (const Record& r : records)
        if (r.Flags() & kMediaFlagBaseData)
            return 0;
    // Block 3 starts where block 2 ends, and with both sizes unchanged that offset is also the
    // length of the buffer's header, directory and blocks 1 and 2.
    return section.dir.offset[3];
}

// Neither the buffer nor the old data is changed, and the \".med\" save relies on this: it runs
// the rewrite once to count the bytes and again to write them. On false the sink may already hold
// part of the output, which the caller must discard.
bool ClipRewriteData(const ClipBuffer* buffer, const uint8_t* old, size_t oldSize,
                     ClipByteSink& sink, uint64_t* written) {
    struct Counting : ClipByteSink {
        ClipByteSink& inner;
        uint64_t total = 0;
        explicit Counting(ClipByteSink& s) : inner(s) {}
        bool Write(const uint8_t* data, size_t size) override {
            total += size;
            return inner.Write(data, size);
        }
    } out(sink);
    ClipSection section;
    if (!buffer || !ClipOpenSection(old, oldSize, section))
        return false;
    const uint8_t* b = Bytes(buffer);
    std::vector<Record> records;
    if (!Walk(b, records))
        return false;
    // The old blocks 3 to 28 go over unchanged; the buffer's directory still describes them.
    uint64_t itemsFrom = section.dir.offset[3];
    uint64_t tail = section.dir.offset[kDirectoryEntries + 1];
    ByteReader file(old, oldSize);
    if (!file.Holds(itemsFrom, tail - itemsFrom))
        return false;
    uint64_t head =
        kFirstBlock + static_cast<uint64_t>(BlockSize(b, kBlockItems1)) + BlockSize(b, kBlockMedia);
    // The head ends before the stored path, which therefore never reaches the file. Records marked
    // deleted are written as they stand, so any compaction has to come first.
    if (!out.Write(b, static_cast<size_t>(head)) ||
        !ClipCopyBytes(out, old + itemsFrom, tail - itemsFrom))
        return false;
    bool anyImported = false;
    bool havePrevious = false;
    uint16_t previous = 0;
    for (const Record& r : records) {
        if (!(r.Flags() & kMediaFlagBaseData))
            continue;
        anyImported = true;
        // A run of imported records shares one chunk. Ids 5, 5, 7, 5 copy the chunks of 5, 7 and 5
        // again, because only the previous imported id is remembered.
        if (havePrevious && r.Id() == previous)
            continue;
        havePrevious = true;
        previous = r.Id();
        if (tail > oldSize)
            continue;
        // Each search starts at the front of the old tail, so chunks need not be in the order of
        // the media; the output follows the media.
        for (uint64_t at = tail;;) {
            uint16_t id = 0;
            uint32_t length = 0;
            if (!file.PeekU16LE(at, id))
                return false;
            // Reaching the closing 0 means this medium has no chunk, which is no failure. A tail
            // that runs out before its 0 is one.
            if (id == 0)
                break;
            if (!file.PeekU32LE(at + 2, length) || !file.Holds(at + kChunkHead, length))
                return false;
            if (id == r.Id()) {
                if (!ClipCopyBytes(out, old + at, kChunkHead + static_cast<uint64_t>(length)))
                    return false;
                break;
            }
            at += kChunkHead + static_cast<uint64_t>(length);
        }
    }
    // Without imported media no tail is written at all, not even the closing 0.
    if (anyImported && !ClipWriteU16(out, 0))
        return false;
    if (written)
        *written = out.total;
    return true;
}
