/*
 * Builds one contiguous image from a clip file and, when there is one, its base ".med", and
 * answers queries on that image. CLIP_LoadRanges tells the loader which ranges of a file to read.
 * CLIP_BuildImage then chooses the media records, checks and sums every size, and writes header,
 * directory, blocks, records, chunks and paths. Queries find their way through ImageView, which
 * recomputes offsets from the image's own directory; those that need more than a record's head
 * decode its run-length coded body into a scratch copy. Record heads stay uncompressed so that
 * they can be changed in place.
 */
#include "mediadata/clip/ClipImage.h"

#include "base/ByteReader.h"
#include "mediadata/clip/ClipRle.h"
#include "mediadata/clip/ClipSection.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <exception>
#include <new>
#include <vector>

using namespace clip;

namespace {

// The blocks of the image's main part, in the order they are stored.
constexpr int kImageBlocks[] = {1, 2, 17, 18, 13, 15, 16, 19};
// The blocks a chunk keeps in the image, in the order they are stored.
constexpr int kChunkImageBlocks[] = {1, 17, 18, 13, 15, 16, 19};

// Bit n for each block of the file the image keeps; the others up to the tail are the colour
// tables, and the empty blocks, which the load never reads.
constexpr uint32_t KeptBlockBits() {
    uint32_t bits = 0;
    for (int n : kImageBlocks)
        bits |= 1u << n;
    return bits;
}
// Blocks 1, 2, 13 and 15 to 19 give 0xFA006. Blocks 1 to 28 together are 0x1FFFFFFE, with bit 0
// clear because block numbers start at 1, which leaves 0x1FF05FF8 for the absent ones.
constexpr uint32_t kKeptBlocks = KeptBlockBits();
constexpr uint32_t kLoadAbsentBlocks = ~kKeptBlocks & ((2u << kDirectoryEntries) - 2u);
// The number of chunks the loader stored, in the spare u16 of the image's directory entry 2.
// The chunk area and the paths behind it are laid out by that number alone: a record head
// is writable in place, so the flags of the records may no longer tell how many there are.
constexpr size_t kImageChunkCount = kDirectory + (kBlockMedia - 1) * kDirectoryEntrySize + 2;

// ---------------------------------------------------------------------------------------
// Loading

struct SourceRecord {
    uint64_t payload; // offset of the payload in its section
    uint32_t size;
    uint16_t id;
    uint32_t flags;
};

// Indexes block 2 of a section. Every record must lie inside the block and hold its head.
bool IndexRecords(const ClipSection& s, std::vector<SourceRecord>& out) {
    if (!s.BlockFits(kBlockMedia) || s.dir.count[kBlockMedia] == 0 ||
        s.dir.size[kBlockMedia] < kBlockHeadSize)
        return false;
    ByteReader block(s.Block(kBlockMedia), s.dir.size[kBlockMedia]);
    uint64_t at = kBlockHeadSize;
    try {
        // With the room reserved here, the push_back calls below do not allocate and so cannot
        // throw.
        out.reserve(s.dir.count[kBlockMedia]);
    } catch (const std::exception&) {
        return false;
    }
    for (unsigned i = 0; i < s.dir.count[kBlockMedia]; ++i) {
        uint32_t size = 0;
        // The size word is checked to lie in the block before it is used, and the minimum of 46
        // bytes lets the head fields be read without further tests.
        if (!block.PeekU32LE(at, size) || !block.Holds(at + 4, size) || size < kRecHeadSize)
            return false;
        const uint8_t* p = block.Data() + at + 4;
        // The stored offset counts from the start of the section. The first record's size word is
        // at 4 of the block, so a record of 100 bytes has its payload at 8 and the next size word
        // at 108.
        out.push_back({s.dir.offset[kBlockMedia] + at + 4, size, LoadU16LE(p + kRecMediaId),
                       LoadU32LE(p + kRecFlags)});
        at += 4 + static_cast<uint64_t>(size);
    }
    return true;
}

// One record of the image to be. The body comes from rec; base is meaningful only while baseFile
// is set. rleLength is filled while sizing and has to be unchanged when the heads are written,
// since it places every record after this one.
struct LoadedRecord {
    const ClipSection* file;
    SourceRecord rec;
    const ClipSection* baseFile = nullptr; // set when flags and names come from the base
    SourceRecord base{};
    uint64_t rleLength = 0;

    uint32_t Flags() const { return baseFile ? base.flags : rec.flags; }
};

// The record's head as the image keeps it: the file's, with the base's flags for a record
// paired with a base record.
void MergeHead(const LoadedRecord& r, uint8_t* head) {
    std::memcpy(head, r.file->data + r.rec.payload, kRecHeadSize);
    if (r.baseFile)
        std::memcpy(head + kRecFlags, r.baseFile->data + r.base.payload + kRecFlags, 4);
}

// The record's payload as the image keeps it: straight from the file, or, for a record
// paired with a base record, a scratch copy with the base's flags and names.
const uint8_t* MergedPayload(const LoadedRecord& r, std::unique_ptr<uint8_t[]>& scratch) {
    const uint8_t* payload = r.file->data + r.rec.payload;
    if (!r.baseFile)
        return payload;
    // The result points into scratch, which the caller has to keep alive while it uses the
    // payload. Null means that memory ran out.
    scratch.reset(new (std::nothrow) uint8_t[r.rec.size]);
    if (!scratch)
        return nullptr;
    std::memcpy(scratch.get(), payload, r.rec.size);
    MergeHead(r, scratch.get());
    const uint8_t* base = r.baseFile->data + r.base.payload;
    // Copies bytes 46 to 1326. ChooseRecords has already required 1,342 bytes of the clip record
    // and 1,326 of the base record, so both sides hold them.
    std::memcpy(scratch.get() + kRecNames, base + kRecNames, kRecNamesEnd - kRecNames);
    return scratch.get();
}

// Fills loaded in the order the image will store. Without pairing, that is each record of source
// as it stands. With pairing, the order is the base's, and a record that finds no partner on the
// other side is dropped: base ids 5, 5, 7 against clip ids 5, 9, 5 give the two records of id 5
// and nothing for 7 or 9.
bool ChooseRecords(const ClipSection& clipFile, const ClipSection* base, const ClipSection& source,
                   std::vector<LoadedRecord>& loaded) {
    std::vector<SourceRecord> clipRecords, baseRecords;
    // Only a 3.0 clip file is merged with its base. For 3.1 the caller passes the base itself as
    // source, so its records are taken whole.
    bool paired = base && std::strcmp(clipFile.version, "3.0") == 0;
    if (!paired) {
        if (!IndexRecords(source, clipRecords))
            return false;
        for (const SourceRecord& r : clipRecords)
            loaded.push_back({&source, r});
        return true;
    }
    if (!IndexRecords(clipFile, clipRecords) || !IndexRecords(*base, baseRecords))
        return false;
    std::vector<bool> taken(clipRecords.size(), false);
    for (const SourceRecord& b : baseRecords) {
        if (b.flags & kMediaFlagBaseData) {
            // A base-data record comes from the base alone, with no clip record consulted, so
            // baseFile stays null and its own flags count.
            loaded.push_back({base, b});
            continue;
        }
        // Each base record takes the first clip record of its id that no earlier base
        // record took, so a medium of several records pairs record by record.
        size_t k = 0;
        while (k < clipRecords.size() && (taken[k] || clipRecords[k].id != b.id))
            ++k;
        if (k == clipRecords.size())
            continue;
        if (clipRecords[k].size < kRecPriorityRecords || b.size < kRecNamesEnd)
            return false;
        taken[k] = true;
        LoadedRecord r{&clipFile, clipRecords[k], base, b};
        loaded.push_back(r);
    }
    return true;
}

// Where a filling call encodes the record bodies in place: a call that fails after all
// zeroes them again, leaving the zero-filled image as it was handed in.
struct BodiesInPlace {
    uint8_t* at = nullptr;
    uint64_t size = 0;
    bool kept = false;

    ~BodiesInPlace() {
        // Runs on every early return of CLIP_BuildImage. at stays null for a size query, or when
        // block 2 would start beyond the capacity; nothing was encoded in either case.
        if (at && !kept)
            std::memset(at, 0, static_cast<size_t>(size));
    }
};

class ImageWriter {
public:
    ImageWriter(uint8_t* out) : out_(out) {}
    void Put(const void* bytes, size_t n) {
        // There is no bounds test here: CLIP_BuildImage compares the full total with the capacity
        // before the first Put.
        if (out_ && n)
            std::memcpy(out_ + pos_, bytes, n);
        pos_ += n;
    }
    void PutU32(uint32_t v) {
        uint8_t b[4];
        StoreU32LE(b, v);
        Put(b, 4);
    }
    uint8_t* At(uint64_t pos) { return out_ ? out_ + pos : nullptr; }
    uint64_t pos_ = 0;

private:
    uint8_t* out_;
};

// ---------------------------------------------------------------------------------------
// The image as the loader laid it out.

struct ImageView {
    const uint8_t* base = nullptr;
    ClipDirectory dir; // offsets follow the image's block order, not the file's
    uint64_t blockOffset[kDirectoryEntries + 1] = {};
    uint16_t recordCount = 0;
    uint16_t chunkCount = 0;
    uint64_t block2End = 0;

    // Fails only for a null image and otherwise takes the directory as the loader wrote it. The
    // offsets are sums of sizes in image order: with a block 1 of 100 bytes, block 2 starts at
    // 356.
    bool Open(const ClipImage* image) {
        if (!image)
            return false;
        base = reinterpret_cast<const uint8_t*>(image);
        dir.Parse(base + kDirectory, kFirstBlock);
        uint64_t at = kFirstBlock;
        for (int n : kImageBlocks) {
            blockOffset[n] = at;
            at += dir.size[n];
        }
        recordCount = dir.count[kBlockMedia];
        chunkCount = LoadU16LE(base + kImageChunkCount);
        block2End = blockOffset[kBlockMedia] + dir.size[kBlockMedia];
        return true;
    }
    bool Version30() const { return std::memcmp(base + kVersion, "3.0", 3) == 0; }
    uint64_t ChunkArea() const { return blockOffset[kBlockLanguages] + dir.size[kBlockLanguages]; }

    // Offset of record n (from 1), its walk bounded by block 2.
    bool Record(unsigned n, uint64_t& at) const {
        // Records have no index, so each call walks from the first one. A stored length counts the
        // 46-byte head and the coded body: a record that stores 200 bytes puts the next one 208
        // further on. A length below 47 or past the end of block 2 ends the walk with false.
        if (n < 1 || n > recordCount)
            return false;
        at = blockOffset[kBlockMedia] + kImageBlock2Head;
        for (unsigned i = 1;; ++i) {
            if (at + kImageRecordHead + kRecHeadSize > block2End)
                return false;
            uint32_t stored = LoadU32LE(base + at);
            if (stored < kRecHeadSize + 1 || at + kImageRecordHead + stored > block2End)
                return false;
            if (i == n)
                return true;
            at += kImageRecordHead + stored;
        }
    }
    const uint8_t* Head(uint64_t record) const { return base + record + kImageRecordHead; }
    uint32_t PayloadSize(uint64_t record) const { return LoadU32LE(base + record + 4); }

    // The first record of the id whose deletion mark is 0.
    bool Find(uint16_t id, uint64_t& record) const {
        // The output is overwritten by every record visited, so it means nothing when the result
        // is false.
        for (unsigned n = 1; n <= recordCount; ++n) {
            if (!Record(n, record))
                return false;
            const uint8_t* head = Head(record);
            if (LoadU16LE(head + kRecMediaId) == id && head[kRecDeletionMark] == 0)
                return true;
        }
        return false;
    }

    // The medium's chunk in the image: the walk covers the chunks the loader stored and no
    // more, whatever the flags say now.
    bool Chunk(uint16_t id, uint64_t& chunk, ClipDirectory& chunkDir) const {
        uint64_t at = ChunkArea();
        for (unsigned c = 0; c < chunkCount; ++c) {
            // Only the sizes are wanted from this parse. The offsets it derives count the colour
            // tables that the file's chunk holds and the image leaves out.
            chunkDir.Parse(base + at + kChunkHead, 0);
            uint64_t size = kChunkBlocks;
            for (int n : kChunkImageBlocks)
                size += chunkDir.size[n];
            if (LoadU16LE(base + at) == id) {
                chunk = at;
                uint64_t blockAt = at + kChunkBlocks;
                for (int n : kChunkImageBlocks) {
                    // Rebuilds the offsets in the order the image stores the blocks. Only the
                    // blocks of kChunkImageBlocks get a usable offset, so callers must not ask for
                    // another.
                    chunkDir.offset[n] = blockAt;
                    blockAt += chunkDir.size[n];
                }
                return true;
            }
            at += size;
        }
        return false;
    }
    uint64_t PathsOffset() const {
        uint64_t at = ChunkArea();
        for (unsigned c = 0; c < chunkCount; ++c) {
            ClipDirectory d;
            d.Parse(base + at + kChunkHead, 0);
            // This step has to match the one in Chunk and what CLIP_BuildImage writes: 230 bytes
            // of head and directory, then the kept blocks. A block added to one of them alone
            // would move the paths.
            at += kChunkBlocks;
            for (int n : kChunkImageBlocks)
                at += d.size[n];
        }
        return at;
    }
};

// A record's payload decoded into a scratch copy (head and body).
struct Payload {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;

    bool Decode(const ImageView& v, uint64_t record) {
        uint32_t stored = LoadU32LE(v.base + record);
        size = v.PayloadSize(record);
        // The payload size counts the head, so a smaller value would make the subtraction below
        // wrap.
        if (size < kRecHeadSize)
            return false;
        bytes.reset(new (std::nothrow) uint8_t[size]);
        if (!bytes)
            return false;
        std::memcpy(bytes.get(), v.Head(record), kRecHeadSize);
        size_t produced = 0;
        const uint8_t* body = v.Head(record) + kRecHeadSize;
        // The body must decode to exactly the announced size. A shorter result would leave
        // uninitialised bytes at the end of the copy, which the queries would then read.
        return RleDecode(body, bytes.get() + kRecHeadSize, stored - kRecHeadSize,
                         size - kRecHeadSize, &produced) &&
               produced == size - kRecHeadSize;
    }
};

// The current priority record of a decoded payload, checked to lie inside it; a count of 0
// still reads the record at 1,342.
const uint8_t* CurrentPriority(const Payload& p) {
    const uint8_t* b = p.bytes.get();
    uint16_t count = LoadU16LE(b + kRecPriorityCount);
    // With a count of 2 the payload needs 1342 + 2 * 2138 = 5618 bytes; with 0 or 1 it needs 3480.
    // The 64-bit product cannot wrap for any u16 count.
    uint64_t need = kRecPriorityRecords + kPriorityRecordSize * uint64_t(count ? count : 1);
    if (p.size < need)
        return nullptr;
    // A single record is taken without comparing its key, so the current priority matters only
    // from two records on.
    if (count <= 1)
        return b + kRecPriorityRecords;
    uint32_t key = LoadU32LE(b + kRecCurrentPriority);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* r = b + kRecPriorityRecords + kPriorityRecordSize * i;
        if (LoadU32LE(r + kPriKey) == key)
            return r;
    }
    return nullptr;
}

int BitIndex(unsigned bit, unsigned highest) {
    // Accepts a single bit up to highest: 4 gives 2, while 0, 3 or a bit above highest gives -1.
    for (int k = 0; (1u << k) <= highest; ++k)
        if (bit == (1u << k))
            return k;
    return -1;
}

// The quality group of the bit, when the priority record offers it.
const uint8_t* QualityGroup(const uint8_t* priority, uint16_t qualityBit) {
    int k = BitIndex(qualityBit, 4);
    if (k < 0 || !(LoadU16LE(priority + kPriQualityMask) & qualityBit))
        return nullptr;
    // Bit 4 gives index 2, so its group starts at 68 + 2 * 690 = 1448 and ends at 2138, exactly
    // the end of the priority record.
    return priority + kPriGroups + kQualityGroupSize * k;
}
int LevelIndex(const uint8_t* group, uint16_t levelBit) {
    // The result, 0 to 3, selects both the level record and the mode record of the group, which
    // share the same index.
    int k = BitIndex(levelBit, 8);
    if (k < 0 || !(LoadU16LE(group + kGroupLevelMask) & levelBit))
        return -1;
    return k;
}

// A medium looked up and decoded, ready for the priority queries.
struct Medium {
    ImageView view;
    uint64_t record = 0;
    Payload payload;
    // Points into payload, so it lives only as long as this object. It stays null when Open was
    // called without needPriority, and Group must not be used then.
    const uint8_t* priority = nullptr;

    bool Open(const ClipImage* image, uint16_t id, bool needPriority) {
        if (!view.Open(image) || !view.Find(id, record) || !payload.Decode(view, record))
            return false;
        if (needPriority && !(priority = CurrentPriority(payload)))
            return false;
        return true;
    }
    const uint8_t* Group(uint16_t qualityBit) const { return QualityGroup(priority, qualityBit); }
    // Where block n of this medium lies: the image's own, or its base-data chunk's for a
    // medium that brings its own base data.
    bool Block(uint16_t id, int n, uint64_t& offset, uint16_t& count, uint32_t& size) const {
        offset = view.blockOffset[n];
        count = view.dir.count[n];
        size = view.dir.size[n];
        // The flags word can be changed after loading, so a medium may carry the flag without a
        // chunk behind it. Chunk then finds nothing and the query fails instead of reading the
        // image's own block.
        if (!(LoadU32LE(payload.bytes.get() + kRecFlags) & kMediaFlagBaseData))
            return true;
        uint64_t chunk = 0;
        ClipDirectory d;
        if (!view.Chunk(id, chunk, d))
            return false;
        offset = d.offset[n];
        count = d.count[n];
        size = d.size[n];
        return true;
    }
};

bool LevelCodeValid(int code) {
    // Allows the even codes 6 to 28, then every fourth from 30 to 54: 34 passes, 32 does not. The
    // highest, 54, still ends inside the 60-byte step between level records.
    if (code < 6 || code > 54 || code % 2)
        return false;
    return code < 30 || (code - 30) % 4 == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------

uint32_t MakeBaseMedName(const char* clipPath, char* out, uint32_t capacity) {
    if (!clipPath || !*clipPath)
        return 0;
    size_t length = std::strlen(clipPath);
    if (length >= UINT32_MAX)
        return 0;
    uint32_t need = static_cast<uint32_t>(length + 1);
    if (!out)
        return need;
    if (capacity < need)
        return 0;
    const char* name = clipPath;
    for (const char* p = clipPath; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    // A name of another length leaves out untouched although the size is returned. The caller
    // therefore has to clear the buffer first, and then reads an empty name.
    if (std::strlen(name) != 12)
        return need;
    size_t folder = static_cast<size_t>(name - clipPath);
    std::memcpy(out, clipPath, folder);
    char* n = out + folder;
    // The result is as long as the clip path, which is why the size could be given before. In
    // "abcdefgh.xyz" the fourth to seventh characters are kept, which gives "basedefg.med".
    std::memcpy(n, "base", 4);
    std::memcpy(n + 4, name + 3, 4);
    std::memcpy(n + 8, ".med", 5);
    return need;
}

size_t CLIP_LoadRanges(const uint8_t* head, uint64_t size,
                       ClipByteRange ranges[kClipLoadRangesMax]) {
    if (!head || size < kFirstBlock)
        return 0;
    ClipDirectory dir;
    dir.Parse(head + kDirectory, kFirstBlock);
    size_t count = 0;
    // Blocks lie in file order, so a range that starts where the last one ends extends it.
    auto add = [&](uint64_t from, uint64_t to) {
        // Both ends are cut to the data, so a directory that claims more than the file holds
        // yields a shorter range or none.
        from = std::min(from, size);
        to = std::min(to, size);
        if (to <= from)
            return;
        ClipByteRange* last = count ? &ranges[count - 1] : nullptr;
        // Merging keeps the number of ranges and reads low. When blocks 3 to 14 all hold bytes up
        // to block 12 and in 13 and 14, three ranges remain: the header to block 2, block 13, and
        // block 15 to the end.
        if (last && last->offset + last->size == from)
            last->size += to - from;
        else
            ranges[count++] = {from, to - from};
    };
    add(0, kFirstBlock);
    for (size_t n = 1; n <= kLastFilledBlock; ++n)
        if (kKeptBlocks >> n & 1)
            add(dir.offset[n], dir.offset[n] + dir.size[n]);
    // The empty block after the last filled one starts where the tail does, so this adds the
    // base-data chunks and joins them to block 19.
    add(dir.offset[kLastFilledBlock + 1], size);
    return count;
}

uint32_t CLIP_BuildImage(const ClipLoadInput& in, ClipImage* image, uint32_t capacity) {
    ClipSection clipFile, baseSection;
    if (!ClipOpenSection(in.clip, in.clipSize, clipFile))
        return 0;
    clipFile.absentBlocks = kLoadAbsentBlocks;
    const char* clipPath = in.clipPath ? in.clipPath : "";
    const char* basePath = in.basePath ? in.basePath : "";
    // A base that does not open as a section for this version is left out without failing the
    // load; the image is then built from the clip file alone.
    bool haveBase = in.baseMed &&
                    ClipOpenBaseSection(in.baseMed, in.baseMedSize, clipFile.version, baseSection);
    baseSection.absentBlocks = kLoadAbsentBlocks;
    const ClipSection* base = haveBase ? &baseSection : nullptr;
    bool version31 = std::strcmp(clipFile.version, "3.1") == 0;
    // A 3.1 clip file with a base hands everything over to the base: header, blocks and records.
    // In the other cases the clip file supplies them, and for 3.0 the base adds only what
    // ChooseRecords merges and the chunks.
    const ClipSection& source = (version31 && base) ? *base : clipFile;
    const ClipSection& header = (version31 && base) ? *base : clipFile;

    std::vector<LoadedRecord> loaded;
    try {
        if (!ChooseRecords(clipFile, base, source, loaded))
            return 0;
    } catch (const std::exception&) {
        return 0;
    }
    // The number of records is stored in a u16 of the image's directory.
    if (loaded.size() > UINT16_MAX || source.dir.size[kBlockMedia] < kBlockHeadSize)
        return 0;

    // Sizes first: every check happens here, so the size query and the filling call agree.
    // A filling call encodes each body straight into its place: a body that overruns the
    // capacity means the image does not fit.
    if (!source.BlockFits(kBlockItems1))
        return 0;
    const uint64_t block2At = kFirstBlock + source.dir.size[kBlockItems1];
    BodiesInPlace bodies;
    if (image && block2At <= capacity) {
        bodies.at = reinterpret_cast<uint8_t*>(image) + block2At;
        bodies.size = capacity - block2At;
    }
    // Two sizes grow side by side: what block 2 would take uncompressed, with 4 bytes ahead of
    // each payload, and what the image stores, with 8 bytes ahead of each head and coded body.
    uint64_t fileForm = kBlockHeadSize, block2 = kImageBlock2Head;
    for (LoadedRecord& r : loaded) {
        std::unique_ptr<uint8_t[]> scratch;
        const uint8_t* payload = MergedPayload(r, scratch);
        if (!payload)
            return 0;
        // With a block 1 of 100 bytes, block 2 starts at 356 and the first body at 356 + 8 + 8 +
        // 46 = 418. The head in front of it is left free and filled in later.
        const uint64_t bodyAt = block2At + block2 + kImageRecordHead + kRecHeadSize;
        const size_t bodySize = r.rec.size - kRecHeadSize;
        if (image) {
            if (bodyAt > capacity)
                return 0;
            r.rleLength = RleEncodeInto(reinterpret_cast<uint8_t*>(image) + bodyAt,
                                        capacity - bodyAt, payload + kRecHeadSize, bodySize);
            if (r.rleLength == 0)
                return 0;
        } else {
            // Without an output the encoder only measures. Its length has to equal what
            // RleEncodeInto produces, or the size query and the filling call would disagree.
            r.rleLength = RleEncode(nullptr, payload + kRecHeadSize, bodySize);
        }
        uint64_t stored = kRecHeadSize + r.rleLength;
        if (stored > UINT32_MAX)
            return 0;
        fileForm += 4 + static_cast<uint64_t>(r.rec.size);
        block2 += kImageRecordHead + stored;
    }
    if (fileForm > UINT32_MAX || block2 > UINT32_MAX)
        return 0;
    uint64_t total = kFirstBlock + source.dir.size[kBlockItems1] + block2;
    for (int n : kImageTailBlocks) {
        if (!source.BlockFits(n))
            return 0;
        total += source.dir.size[n];
    }

    // One chunk per run of base-data records, taken from the tail in order.
    const ClipSection& chunkFile = base ? *base : clipFile;
    struct ChunkPlace {
        uint64_t at;
        ClipDirectory dir;
    };
    std::vector<ChunkPlace> chunks;
    {
        ByteReader tail(chunkFile.data, chunkFile.size);
        uint64_t at = chunkFile.TailOffset();
        bool seen = false;
        uint16_t lastId = 0;
        for (const LoadedRecord& r : loaded) {
            if (!(r.Flags() & kMediaFlagBaseData))
                continue;
            // Neighbouring records of one id share a chunk: ids 7, 7, 9 take two chunks from the
            // tail, while 7, 9, 7 take three.
            bool newRun = !seen || r.rec.id != lastId;
            seen = true;
            lastId = r.rec.id;
            if (!newRun)
                continue;
            uint16_t id = 0;
            uint32_t length = 0;
            // The length counts from behind the 6-byte head, so it has to cover at least the
            // chunk's 224-byte directory.
            if (!tail.PeekU16LE(at, id) || id == 0 || !tail.PeekU32LE(at + 2, length) ||
                !tail.Holds(at + kChunkHead, length) || length < kDirectorySize)
                return 0;
            ChunkPlace c{at, {}};
            c.dir.Parse(chunkFile.data + at + kChunkHead, at + kChunkBlocks);
            uint64_t end = at + kChunkHead + length;
            // Only the head, the directory and the kept blocks are counted, not the chunk's full
            // length, because its colour tables stay in the file.
            total += kChunkBlocks;
            for (int n : kChunkImageBlocks) {
                if (!ClipChunkBlockFits(c.dir, n, end))
                    return 0;
                total += c.dir.size[n];
            }
            try {
                chunks.push_back(c);
            } catch (const std::exception&) {
                return 0;
            }
            // The next chunk follows the full length in the file, whatever part of this one the
            // image keeps.
            at = end;
        }
    }
    uint64_t clipPathSize = std::strlen(clipPath) + 1, basePathSize = std::strlen(basePath) + 1;
    // The 8 bytes are the two length words ahead of the paths. Both lengths count the NUL, so the
    // paths can be returned as strings straight from the image.
    total += 8 + clipPathSize + basePathSize;
    if (total > UINT32_MAX)
        return 0;
    if (!image)
        return static_cast<uint32_t>(total);
    // The bodies may have fitted while the blocks behind them do not. Returning here lets
    // BodiesInPlace wipe what was encoded.
    if (capacity < total)
        return 0;

    ImageWriter w(reinterpret_cast<uint8_t*>(image));
    w.Put(header.data, kHeaderSize);
    w.Put(source.data + kDirectory, kDirectorySize);
    // The source's directory is copied first and then patched at 40 (record count), 42 (chunk
    // count) and 44 (size of block 2). The image's size must replace the file's there, or every
    // block after block 2 would be looked for in the wrong place.
    uint8_t* entry2 = w.At(kDirectory + (kBlockMedia - 1) * kDirectoryEntrySize);
    StoreU16LE(entry2, static_cast<uint16_t>(loaded.size()));
    StoreU16LE(w.At(kImageChunkCount), static_cast<uint16_t>(chunks.size()));
    StoreU32LE(entry2 + 4, static_cast<uint32_t>(block2));
    w.Put(source.Block(kBlockItems1), source.dir.size[kBlockItems1]);

    w.PutU32(static_cast<uint32_t>(fileForm));
    w.Put(source.Block(kBlockMedia), kBlockHeadSize);
    for (const LoadedRecord& r : loaded) {
        w.PutU32(static_cast<uint32_t>(kRecHeadSize + r.rleLength));
        w.PutU32(r.rec.size);
        // The head goes straight to its place and the position is then moved over head and body
        // together; a Put of the payload would overwrite the coded body.
        MergeHead(r, w.At(w.pos_));
        // The body behind the head was encoded in place while sizing.
        w.pos_ += kRecHeadSize + r.rleLength;
    }
    for (int n : kImageTailBlocks)
        w.Put(source.Block(n), source.dir.size[n]);
    for (const ChunkPlace& c : chunks) {
        // The chunk's length word is copied as the file had it and so is larger than what the
        // image holds when tables were left out. Walks over the image therefore add up block sizes
        // and do not use that word.
        w.Put(chunkFile.data + c.at, kChunkBlocks);
        for (int n : kChunkImageBlocks)
            w.Put(chunkFile.data + c.dir.offset[n], c.dir.size[n]);
    }
    w.PutU32(static_cast<uint32_t>(clipPathSize));
    w.Put(clipPath, clipPathSize);
    w.PutU32(static_cast<uint32_t>(basePathSize));
    w.Put(basePath, basePathSize);
    // Set only after the last write; there is no way to fail from here on.
    bodies.kept = true;
    return static_cast<uint32_t>(total);
}

const char* CLIP_GetClipPath(const ClipImage* image) {
    ImageView v;
    if (!v.Open(image))
        return nullptr;
    // Skips the length word. The pointer leads into the image, so it ends with the image and must
    // not be freed.
    return reinterpret_cast<const char*>(v.base + v.PathsOffset() + 4);
}

const char* CLIP_GetBasePath(const ClipImage* image) {
    ImageView v;
    if (!v.Open(image))
        return nullptr;
    uint64_t at = v.PathsOffset();
    // The clip path's length word counts its NUL, so adding it lands on the base path's own length
    // word.
    at += 4 + LoadU32LE(v.base + at);
    return reinterpret_cast<const char*>(v.base + at + 4);
}

int16_t CLIP_GetHeaderInfo(const ClipImage* image, ClipHeaderInfo* info) {
    if (!image || !info)
        return 0;
    const uint8_t* h = reinterpret_cast<const uint8_t*>(image);
    // Each text field has one byte more than is copied into it, so the zeroing here supplies the
    // terminating NUL.
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->magic, h, kMagicSize);
    std::memcpy(info->version, h + kVersion, kVersionSize);
    std::memcpy(info->text12, h + kText12, kText12Size);
    std::memcpy(info->text15, h + kText15, kText15Size);
    std::memcpy(info->region, h + kRegion, kRegionSize);
    std::memcpy(info->saveCounter, h + kSaveCounter, kSaveCounterSize);
    info->word28 = LoadU16LE(h + kHeaderWord28);
    return 1;
}

int32_t CLIP_GetMediaCount(const ClipImage* image) {
    ImageView v;
    if (!v.Open(image))
        return 0;
    int count = 0;
    uint64_t record = 0;
    for (unsigned n = 1; n <= v.recordCount; ++n) {
        // A broken walk gives 0, not the count reached so far.
        if (!v.Record(n, record))
            return 0;
        if (v.Head(record)[kRecDeletionMark] == 0)
            ++count;
    }
    return count;
}

int16_t CLIP_GetMediaIdAt(const ClipImage* image, int n, uint16_t* id) {
    ImageView v;
    if (!v.Open(image) || !id || n < 1 || n > v.recordCount)
        return 0;
    int seen = 0;
    uint64_t record = 0;
    for (unsigned i = 1; i <= v.recordCount; ++i) {
        if (!v.Record(i, record))
            return 0;
        const uint8_t* head = v.Head(record);
        // n counts only records whose deletion mark is 0: if the first of three is marked, n = 1
        // gives the second record's id and n = 3 gives 0.
        if (head[kRecDeletionMark] == 0 && ++seen == n) {
            *id = LoadU16LE(head + kRecMediaId);
            return 1;
        }
    }
    return 0;
}

int16_t CLIP_GetMediaKind(const ClipImage* image, uint16_t id, uint16_t out[2]) {
    if (!out)
        return 0;
    // Cleared before any lookup, so it reads 0 after a failure too; out[1] is written only on
    // success.
    out[0] = 0;
    ImageView v;
    uint64_t record = 0;
    if (!v.Open(image) || !v.Find(id, record))
        return 0;
    out[0] = v.Head(record)[kRecKind];
    out[1] = LoadU16LE(v.Head(record) + kRecKindValue);
    return 1;
}

int16_t CLIP_GetMediaFlags(const ClipImage* image, uint16_t id, uint32_t* flags) {
    ImageView v;
    uint64_t record = 0;
    if (!flags || !v.Open(image) || !v.Find(id, record))
        return 0;
    *flags = LoadU32LE(v.Head(record) + kRecFlags);
    return 1;
}

int16_t CLIP_GetMediaField30(const ClipImage* image, uint16_t id, uint16_t* value) {
    ImageView v;
    uint64_t record = 0;
    if (!value || !v.Open(image) || !v.Find(id, record))
        return 0;
    *value = LoadU16LE(v.Head(record) + kRecField30);
    return 1;
}

int16_t CLIP_GetMediaName(const ClipImage* image, uint16_t id, const char* language, char* name) {
    Medium m;
    // No priority is needed for a name, so a medium whose current priority matches no record can
    // still be named.
    if (!language || !name || !m.Open(image, id, false) || m.payload.size < kRecNamesEnd)
        return 0;
    const ImageView& v = m.view;
    uint64_t block = 0;
    uint16_t count = 0;
    uint32_t size = 0;
    if (!m.Block(id, kBlockLanguages, block, count, size))
        return 0;
    if (count == 0 || size != kLanguageBlockSize)
        return 0;
    const uint8_t* codes = v.base + block + kBlockHeadSize;
    for (size_t j = 0; j < kLanguageCount; ++j) {
        // The code is compared as a NUL-terminated string against the two stored letters.
        if (std::strlen(language) == 2 && std::memcmp(codes + 2 * j, language, 2) == 0) {
            const uint8_t* slot = m.payload.bytes.get() + kRecNames + kNameSlotSize * j;
            // All 64 bytes are copied, so the caller's buffer must hold that many. A name that
            // fills its slot arrives without a NUL, and the returned length of 64 is then the only
            // sign of its end.
            std::memcpy(name, slot, kNameSlotSize);
            size_t length = 0;
            while (length < kNameSlotSize && slot[length])
                ++length;
            return static_cast<int16_t>(length);
        }
    }
    // An unknown language gives -1; 0 stands for a failed lookup and for an empty name.
    return -1;
}

int16_t CLIP_GetPriorityMask(const ClipImage* image, uint16_t id, int selector, uint32_t* mask) {
    ImageView v;
    uint64_t record = 0;
    if (!mask || (selector != 0 && selector != 1) || !v.Open(image) || !v.Find(id, record))
        return 0;
    const uint8_t* head = v.Head(record);
    *mask = LoadU32LE(head + (selector == 1 ? kRecPriorityMask : kRecPriorityMask2));
    // The result is the medium's number of priority records, so 0 can also come from a medium that
    // was found.
    return static_cast<int16_t>(LoadU16LE(head + kRecPriorityCount));
}

int16_t CLIP_SelectPriority(ClipImage* image, uint16_t id, uint32_t priorityBit) {
    ImageView v;
    uint64_t record = 0;
    if (!v.Open(image) || !v.Find(id, record))
        return 0;
    uint8_t* head = reinterpret_cast<uint8_t*>(image) + record + kImageRecordHead;
    uint32_t offered = LoadU32LE(head + kRecPriorityMask);
    // Every bit asked for must be offered, and 0, which would pass that test, is refused by
    // itself. The records' own keys are compared later, in CurrentPriority.
    if (priorityBit == 0 || (offered & priorityBit) != priorityBit)
        return 0;
    // Writes into the image itself, so the choice holds for every later query on it until the next
    // call. Threads that share an image have to take turns around this.
    StoreU32LE(head + kRecCurrentPriority, priorityBit);
    return 1;
}

int16_t CLIP_GetPriorityFlags(const ClipImage* image, uint16_t id, uint32_t* flags) {
    Medium m;
    if (!flags || !m.Open(image, id, true))
        return 0;
    *flags = LoadU32LE(m.priority + kPriFlags);
    return 1;
}

int16_t CLIP_GetQualityMask(const ClipImage* image, uint16_t id) {
    Medium m;
    if (!m.Open(image, id, true))
        return 0;
    return static_cast<int16_t>(LoadU16LE(m.priority + kPriQualityMask));
}

int16_t CLIP_GetLevelMask(const ClipImage* image, uint16_t id, uint16_t qualityBit) {
    Medium m;
    const uint8_t* group = nullptr;
    if (!m.Open(image, id, true) || !(group = m.Group(qualityBit)))
        return 0;
    return static_cast<int16_t>(LoadU16LE(group + kGroupLevelMask));
}

int16_t CLIP_GetLevelValue(const ClipImage* image, uint16_t id, uint16_t qualityBit,
                           uint16_t levelBit) {
    Medium m;
    const uint8_t* group = nullptr;
    int k = -1;
    if (!m.Open(image, id, true) || !(group = m.Group(qualityBit)) ||
        (k = LevelIndex(group, levelBit)) < 0)
        return 0;
    // The value mask lies in the mode record, not the level record: level bit 4 has index 2, so it
    // is read at 306 + 2 * 96 + 4 = 502 of the group.
    return static_cast<int16_t>(
        LoadU16LE(group + kModeRecords + kModeRecordSize * k + kModeValueMask));
}

int16_t CLIP_GetLevelParams(const ClipImage* image, uint16_t id, uint16_t qualityBit,
                            uint16_t levelBit, uint16_t params[6]) {
    Medium m;
    const uint8_t* group = nullptr;
    int k = -1;
    if (!params || !m.Open(image, id, true) || !(group = m.Group(qualityBit)) ||
        (k = LevelIndex(group, levelBit)) < 0)
        return 0;
    for (int i = 0; i < 6; ++i)
        params[i] = LoadU16LE(group + kLevelRecordStep * k + kLevelParamFirst + 2 * i);
    return 1;
}

uint32_t CLIP_GetModeName(const ClipImage* image, uint16_t id, const ModeKey* key, uint32_t* value,
                          char* name) {
    Medium m;
    const uint8_t* group = nullptr;
    int k = -1;
    if (!key || !value || !name || !m.Open(image, id, true) ||
        !(group = m.Group(key->qualityBit)) || (k = LevelIndex(group, key->levelBit)) < 0)
        return 0;
    uint16_t entry = LoadU16LE(group + kModeRecords + kModeRecordSize * k + kModeNameEntry);
    if (entry < 1)
        return 0;
    const ImageView& v = m.view;
    uint64_t block = 0;
    uint16_t count = 0;
    uint32_t size = 0;
    if (!m.Block(id, kBlockModeNames, block, count, size))
        return 0;
    size_t entrySize = v.Version30() ? kModeNameEntry30 : kModeNameEntry31;
    // Entries are numbered from 1, with 0 meaning that there is no name. In a 3.0 image entry 3
    // starts at 4 + 2 * 21 = 46 of the block. The 64-bit sum keeps a large entry number from
    // wrapping past the size test.
    uint64_t at = kBlockHeadSize + uint64_t(entry - 1) * entrySize;
    if (count == 0 || at + entrySize > size)
        return 0;
    const uint8_t* e = v.base + block + at;
    *value = LoadU32LE(e + 4);
    // Copies 13 bytes for a 3.0 image and 65 otherwise, so the caller's buffer has to hold 65.
    std::memcpy(name, e + kModeNameOffset, entrySize - kModeNameOffset);
    // The entry's first word is the return value and its second goes to value. An entry whose
    // first word is 0 cannot be told from a failure by the result alone.
    return LoadU32LE(e);
}

namespace {
// How a field of the record head is read or written. A code is the field's byte offset in the
// head, apart from 46, which stands for the name slots behind it.
enum class FieldWidth { None, Byte, Word, Dword, Name };
FieldWidth WidthOf(int code) {
    switch (code) {
    case 2:
    case 3:
        return FieldWidth::Byte;
    case 0:
    case 4:
    case 14:
    case 16:
    case 18:
    case 20:
    case 22:
    case 24:
    case 30:
    case 32:
        return FieldWidth::Word;
    case 6:
    case 10:
    case 26:
    case 34:
    case 38:
    case 42:
        return FieldWidth::Dword;
    case 46:
        return FieldWidth::Name;
    // Offsets that are not listed are refused, which keeps a caller from reading or writing across
    // the border of two fields.
    default:
        return FieldWidth::None;
    }
}
} // namespace

int16_t GetMediaField(const ClipImage* image, int record, int code, uint8_t* byteOut,
                      uint16_t* wordOut, uint32_t* dwordOut) {
    ImageView v;
    uint64_t at = 0;
    // record is a position in block 2 and counts records marked as deleted too, unlike the n of
    // CLIP_GetMediaIdAt.
    if (!v.Open(image) || record < 1 || !v.Record(static_cast<unsigned>(record), at))
        return 0;
    const uint8_t* head = v.Head(at);
    switch (WidthOf(code)) {
    case FieldWidth::Byte:
        if (!byteOut)
            return 0;
        *byteOut = head[code];
        return 1;
    case FieldWidth::Word:
        if (!wordOut)
            return 0;
        *wordOut = LoadU16LE(head + code);
        return 1;
    case FieldWidth::Dword:
        if (!dwordOut)
            return 0;
        *dwordOut = LoadU32LE(head + code);
        return 1;
    case FieldWidth::Name: {
        // For a name, wordOut is an input: it holds the language index, 0 to 19, and byteOut
        // receives the 64-byte slot. The names lie in the coded body, so the payload has to be
        // decoded first.
        if (!byteOut || !wordOut || *wordOut >= kLanguageCount)
            return 0;
        Payload p;
        if (!p.Decode(v, at) || p.size < kRecNamesEnd)
            return 0;
        std::memcpy(byteOut, p.bytes.get() + kRecNames + kNameSlotSize * *wordOut, kNameSlotSize);
        return 1;
    }
    default:
        return 0;
    }
}

int16_t SetMediaField(ClipImage* image, int record, int code, uint8_t byteValue, uint16_t wordValue,
                      uint32_t dwordValue) {
    ImageView v;
    uint64_t at = 0;
    if (!v.Open(image) || record < 1 || !v.Record(static_cast<unsigned>(record), at))
        return 0;
    // The change is made in the image and later lookups follow it: a new id or deletion mark
    // alters what Find returns, and a new priority count alters the payload size that
    // CurrentPriority demands.
    uint8_t* head = reinterpret_cast<uint8_t*>(image) + at + kImageRecordHead;
    switch (WidthOf(code)) {
    case FieldWidth::Byte:
        head[code] = byteValue;
        return 1;
    case FieldWidth::Word:
        StoreU16LE(head + code, wordValue);
        return 1;
    case FieldWidth::Dword:
        StoreU32LE(head + code, dwordValue);
        return 1;
    // Names end up here too, as they sit in the run-length coded body, which cannot be changed in
    // place.
    default:
        return 0;
    }
}

int16_t ClipGetModeItem(const ClipImage* image, uint16_t id, const ModeKey* key, int levelCode,
                        int modeField, uint32_t* flags, uint16_t* item) {
    Medium m;
    const uint8_t* group = nullptr;
    int k = -1;
    if (!key || !flags || !item || !m.Open(image, id, true) ||
        !(group = m.Group(key->qualityBit)) || (k = LevelIndex(group, key->levelBit)) < 0)
        return 0;
    // A levelCode other than 0 selects the level record and modeField is then ignored: code 24 for
    // level bit 2 is read at 60 + 24 = 84 of the group.
    if (levelCode) {
        if (!LevelCodeValid(levelCode))
            return 0;
        *item = LoadU16LE(group + kLevelRecordStep * k + levelCode);
    } else {
        // Only the even offsets 6 to 24 are allowed: field 14 for level bit 1 is read at 306 + 14
        // = 320 of the group.
        if (modeField < 6 || modeField > 24 || modeField % 2)
            return 0;
        *item = LoadU16LE(group + kModeRecords + kModeRecordSize * k + modeField);
    }
    *flags = LoadU32LE(m.payload.bytes.get() + kRecFlags);
    // An item of 0 still counts as success here, so the caller has to test for it. The flags tell
    // the caller whether the medium brings its own base data.
    return 1;
}
