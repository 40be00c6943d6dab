#include "colour/Csc2Table.h"

#include "colour/ByteOrder.h"

#include <cstring>

namespace {

constexpr uint32_t kCsc2 = 0x63736332;      // "csc2"
constexpr uint32_t kVersion11 = 0x30303131; // "0011"
constexpr uint32_t kVersion12 = 0x30303132; // "0012"
constexpr uint32_t kVersion20 = 0x30303230; // "0020"
constexpr uint32_t kVersion30 = 0x30303330; // "0030"

constexpr uint32_t kCsc2HeadSize = 32;  // forms B and C
constexpr uint32_t kFormAStream = 108;  // 12-byte head and 96 bytes of positions
constexpr uint32_t kGroupHeader = 96;   // layouts 2 and 3: value table at group + 96
constexpr uint32_t kSubTable23 = 16384; // 16 x 16 x 16 cells of 4 bytes
constexpr uint32_t kSubTable4 = 32768;  // 16 x 16 x 16 cells of 8 bytes
constexpr uint32_t kLayout2Values = 2 * kSubTable23;
constexpr uint32_t kLayout3Values = 4 * kSubTable23;
constexpr uint32_t kPoints = 16; // grid points of every layout-2 and layout-3 table
constexpr uint32_t kSteps = kPoints - 1;
constexpr uint32_t kPositionBlock = 4 * (kPoints + kSteps);

void Or32(uint8_t* p, uint32_t v) {
    StoreBE32(p, LoadBE32(p) | v);
}

// A pointer into the table, held at its end when the offset lies beyond it (the checks that
// use it then fail).
const uint8_t* At(const Csc2Reader& r, uint64_t offset) {
    return r.table + (offset < r.tableSize ? offset : r.tableSize);
}
uint64_t OffsetOf(const Csc2Reader& r, const uint8_t* p) {
    return static_cast<uint64_t>(p - r.table);
}

// The bit buffer is one 64-bit window over the stream, so a field is read the same way
// wherever it starts, also when a raw first value has pushed the position into the second
// word. The position never passes 60 between refills; bits past 64 would read as 0.
uint32_t TakeBits(Csc2Reader& r, int width) {
    const uint64_t window = static_cast<uint64_t>(r.bits[0]) << 32 | r.bits[1];
    const int pos = r.bitPosition;
    const uint64_t aligned = pos < 64 ? window << pos : 0;
    r.bitPosition = pos + width > 64 ? 64 : pos + width;
    return static_cast<uint32_t>(aligned >> (64 - width));
}

// After a difference-coded value: once the first word is used up, the second moves up and
// the next word of the stream follows it when the whole word lies inside the table. At the
// end of the table the second word stays: a short stream reads on from its last word.
void Refill(Csc2Reader& r) {
    if (r.bitPosition < 32)
        return;
    r.bits[0] = r.bits[1];
    if (r.tableSize - OffsetOf(r, r.cursor) >= 4) {
        r.bits[1] = LoadBE32(r.cursor);
        r.cursor += 4;
    }
    r.bitPosition -= 32;
}

uint16_t Keep(Csc2Reader& r, int32_t value) {
    const uint16_t v = static_cast<uint16_t>(value); // wraps to 16 bits, not to the code width
    r.previous = v;
    return v;
}

uint16_t ReadValue10(Csc2Reader& r) {
    if (r.previous < 0)
        return Keep(r, static_cast<int32_t>(TakeBits(r, 10)));
    int32_t d;
    if (TakeBits(r, 1)) {
        d = static_cast<int32_t>(TakeBits(r, 7)) - 32;
    } else if (TakeBits(r, 1)) {
        d = 0;
    } else if (TakeBits(r, 1)) {
        const int32_t p = static_cast<int32_t>(TakeBits(r, 8));
        d = p >= 160 ? p - 64 : p - 192;
    } else {
        d = static_cast<int32_t>(TakeBits(r, 11)) - 1024;
    }
    const uint16_t v = Keep(r, r.previous - d);
    Refill(r);
    return v;
}

uint16_t ReadValue12(Csc2Reader& r) {
    if (r.previous < 0)
        return Keep(r, static_cast<int32_t>(TakeBits(r, 12)));
    int32_t d;
    if (TakeBits(r, 1)) {
        d = 0;
    } else if (TakeBits(r, 1)) {
        d = static_cast<int32_t>(TakeBits(r, 8)) - 128;
    } else if (TakeBits(r, 1)) {
        const int32_t p = static_cast<int32_t>(TakeBits(r, 9));
        d = p >= 256 ? p - 128 : p - 384;
    } else {
        d = static_cast<int32_t>(TakeBits(r, 13)) - 4096;
    }
    const uint16_t v = Keep(r, r.previous + d);
    Refill(r);
    return v;
}

// Loads the two words of the bit buffer at the cursor; each needs a byte of the table after it.
int PrimeBits(Csc2Reader& r) {
    for (uint32_t& word : r.bits) {
        if (OffsetOf(r, r.cursor) + 4 >= r.tableSize)
            return -3;
        word = LoadBE32(r.cursor);
        r.cursor += 4;
    }
    r.bitPosition = 0;
    return 0;
}

// The position block of a layout-2 or layout-3 group: the first axis's positions scaled to
// scale, then one step word per interval. Distances are taken between the scaled positions.
int MakePositionBlock(const Csc2Reader& r, int layout, uint8_t (&block)[kPositionBlock]) {
    if (OffsetOf(r, r.positions) + 2 * kPoints >= r.tableSize)
        return -3;
    uint16_t raw[kPoints];
    for (uint32_t k = 0; k < kPoints; ++k)
        raw[k] = LoadBE16(r.positions + 2 * k);
    // A last position of 0 leaves nothing to scale by.
    if (raw[kPoints - 1] == 0)
        return -1;
    const double scale = layout == 2 ? 1023.0 : 4095.0;
    uint32_t scaled[kPoints];
    for (uint32_t k = 0; k < kPoints; ++k) {
        scaled[k] =
            static_cast<uint32_t>(static_cast<double>(raw[k]) / raw[kPoints - 1] * scale + 0.5);
        StoreBE32(block + 4 * k, scaled[k]);
    }
    for (uint32_t k = 0; k < kSteps; ++k) {
        const int64_t d = static_cast<int64_t>(scaled[k + 1]) - scaled[k];
        uint32_t step;
        if (layout == 2) {
            // Equal (or falling) neighbours have no step value.
            if (d <= 0)
                return -1;
            step = static_cast<uint32_t>((655360 / d + 5) / 10);
        } else if (d >= 65 && d <= 128) {
            step = static_cast<uint32_t>(524288.0 / d + 0.5) | 0x30000;
        } else if (d >= 129 && d <= 256) {
            step = static_cast<uint32_t>(1048576.0 / d + 0.5) | 0x20000;
        } else if (d >= 257 && d <= 512) {
            step = static_cast<uint32_t>(2097152.0 / d + 0.5) | 0x10000;
        } else if (d >= 513 && d <= 1024) {
            step = static_cast<uint32_t>(4194304.0 / d + 0.5);
        } else {
            return -1;
        }
        StoreBE32(block + 4 * (kPoints + k), step);
    }
    return 0;
}

void WriteTableFileHead(const DataBlock& out, const Csc2Reader& r) {
    out.data[1] = static_cast<uint8_t>(r.gridCode);
    StoreBE32(out.data + 4, out.size);
    StoreBE32(out.data + 8, r.groups);
}

// The part layouts 2 and 3 share: size check, zeroed buffer, head, group headers and
// position blocks, primed reader. The caller writes its layout's fixed header words after.
int StartLayout23(const DataBlock& out, Csc2Reader& r, int layout) {
    if (!out.data)
        return -3;
    // Only 3 inputs with 16 points have cells in these layouts.
    if (r.inputs != 3 || r.gridPoints != kPoints)
        return -3;
    const uint32_t groupSize = layout == 2 ? kLayout2GroupSize : kLayout3GroupSize;
    const uint32_t values = layout == 2 ? kLayout2Values : kLayout3Values;
    if (kTableFileHeadSize + static_cast<uint64_t>(r.groups) * groupSize > out.size)
        return -3;
    std::memset(out.data, 0, out.size);
    WriteTableFileHead(out, r);
    uint8_t block[kPositionBlock];
    if (MakePositionBlock(r, layout, block) != 0)
        return -1;
    for (uint32_t i = 0; i < r.groups; ++i) {
        uint8_t* group = out.data + kTableFileHeadSize + i * groupSize;
        StoreBE32(group + 0, 18);
        StoreBE32(group + 4, r.parameter);
        StoreBE32(group + 8, groupSize);
        StoreBE32(group + 16, 1);
        StoreBE32(group + 20, i + 1);
        if (layout == 2) {
            StoreBE32(group + 24, 0xE0000000);
        } else {
            StoreBE32(group + 24, 0xC8000000);
            StoreBE32(group + 28, r.variant ? 0x27000002 : 0x05A00000);
            StoreBE32(group + 32, 0x8000FFFF);
            StoreBE32(group + 36, 0x8000FFFF);
            StoreBE32(group + 52, 0x8000FFFF);
        }
        std::memcpy(group + kGroupHeader + values, block, sizeof block);
    }
    return SelectValueReader(r) == 0 ? 0 : -1;
}

} // namespace

int GridCodeKind(uint8_t gridCode) {
    if (gridCode == 0x25 || gridCode == 0x26 || gridCode == 0x48 || gridCode == 0x49)
        return 2;
    if ((gridCode >= 0x30 && gridCode <= 0x36) || (gridCode >= 0x50 && gridCode <= 0x5A) ||
        gridCode == 0x5D || gridCode == 0x5E)
        return 3;
    return 0;
}

int ParseCsc2Header(const DataBlock& container, uint32_t entryOffset, uint32_t& size,
                    Csc2Reader& r) {
    r = Csc2Reader{};
    if (!container.data || static_cast<uint64_t>(entryOffset) + size > container.size)
        return -3;
    const uint8_t* t = container.data + entryOffset;
    const uint32_t n = size;
    r.table = t;
    r.tableSize = n;
    r.cursor = r.positions = t;
    r.previous = -1;
    if (n < 4 || LoadBE32(t) != kCsc2)
        return 0; // a plain entry: method 0, size unchanged

    if (n < 8)
        return -3;
    const uint32_t version = LoadBE32(t + 4);
    if (n < 12)
        return -3;
    r.inputs = t[8];
    r.outputs = t[9];
    r.gridPoints = t[10];
    r.method = t[11];

    enum { kFormA, kFormB, kFormC } form;
    if (version == kVersion11 || version == kVersion12)
        form = kFormA;
    else if (version < kVersion20)
        return -4;
    else if (version < kVersion30)
        form = kFormB;
    else
        form = kFormC;

    if (r.outputs < 4 || r.outputs > 12)
        return -4;
    if (form == kFormA) {
        if (r.inputs != 3 || r.gridPoints != 16 || r.method != (version == kVersion11 ? 6 : 8))
            return -4;
    } else if (form == kFormB) {
        if (r.inputs != 3 || r.gridPoints != 16 || r.method < 21 || r.method > 25)
            return -4;
    } else {
        if ((r.inputs != 3 && r.inputs != 4) || (r.gridPoints != 16 && r.gridPoints != 32) ||
            r.method != 22)
            return -4;
    }
    r.groups = static_cast<uint8_t>((r.outputs - 1) / 6 + 1);

    uint64_t tableFile = 0;
    if (form == kFormA) {
        if (version == kVersion12) {
            if (n < 6)
                return -3;
            r.parameter = LoadBE32(t + n - 6);
            r.gridCode = t[n - 2];
            r.variant = t[n - 1];
        } else {
            if (n < 5)
                return -3;
            r.gridCode = t[n - 5];
            r.parameter = LoadBE32(t + n - 4);
            r.variant = 0;
        }
        const int kind = GridCodeKind(static_cast<uint8_t>(r.gridCode));
        if (kind != 2 && kind != 3)
            return -3;
        // The size follows the version; the layout follows the grid code.
        tableFile = kTableFileHeadSize +
                    static_cast<uint64_t>(r.groups) *
                        (version == kVersion11 ? kLayout2GroupSize : kLayout3GroupSize);
        r.positions = At(r, 12);
        r.cursor = At(r, kFormAStream);
    } else {
        if (n < 24)
            return -3;
        r.gridCode = LoadBE16(t + 16);
        r.layoutKind = t[18];
        r.variant = t[19];
        if (form == kFormB) {
            if (r.layoutKind == 3)
                tableFile =
                    kTableFileHeadSize + static_cast<uint64_t>(r.groups) * kLayout3GroupSize;
            else if (r.layoutKind == 2)
                tableFile =
                    kTableFileHeadSize + static_cast<uint64_t>(r.groups) * kLayout2GroupSize;
            else
                return -4;
            r.parameter = LoadBE32(t + 20);
            if (n <= kCsc2HeadSize)
                return -3;
            r.positions = At(r, kCsc2HeadSize);
            r.cursor = At(r, kCsc2HeadSize + 2u * r.inputs * r.gridPoints);
        } else {
            if (r.layoutKind < 2)
                return -4;
            if (n <= kCsc2HeadSize)
                return -3;
            uint64_t valueTable;
            if (r.inputs == 3 && r.gridPoints == 16)
                valueTable = static_cast<uint64_t>(r.variant) * kSubTable4;
            else if (r.inputs == 3)
                valueTable = 262144;
            else
                valueTable = 524288;
            tableFile = kTableFileHeadSize +
                        static_cast<uint64_t>(r.groups) * (kLayout4GroupHeaderSize + valueTable);
            // A layout-4 entry carries the whole table file after its head; a shorter one
            // would leave the copy reading past the entry.
            if (r.layoutKind == 4 && kCsc2HeadSize + tableFile > n)
                return -3;
            r.positions = r.cursor = At(r, kCsc2HeadSize);
        }
    }
    if (tableFile > UINT32_MAX)
        return -3;
    size = static_cast<uint32_t>(tableFile);
    r.bitPosition = 0;
    r.previous = -1;
    return 0;
}

int SelectValueReader(Csc2Reader& r) {
    if (r.method == 6 || r.method == 22)
        r.readValue = ReadValue10;
    else if (r.method == 8 || r.method == 23)
        r.readValue = ReadValue12;
    else
        return -4;
    return PrimeBits(r);
}

int DecodeLayout2Table(const DataBlock& out, Csc2Reader& r) {
    int result = StartLayout23(out, r, 2);
    if (result != 0)
        return result;
    static const int kShift[3] = {20, 10, 0};
    for (uint32_t n = 0; n < r.outputs; ++n) {
        const uint32_t sub = (n % 6) / 3;
        uint8_t* values = out.data + kTableFileHeadSize + (n / 6) * kLayout2GroupSize +
                          kGroupHeader + sub * kSubTable23;
        r.previous = -1;
        // Values run first axis slowest, as the cells do: value k is cell k.
        for (uint32_t k = 0; k < kPoints * kPoints * kPoints; ++k) {
            // Masked to its field: a value past 10 bits would spill into its neighbour.
            const uint32_t v = r.readValue(r) & 0x3FFu;
            Or32(values + 4 * k, v << kShift[n % 3]);
        }
    }
    return 0;
}

int DecodeLayout3Table(const DataBlock& out, Csc2Reader& r) {
    int result = StartLayout23(out, r, 3);
    if (result != 0)
        return result;
    // A non-zero variant byte means 8 channels in group 0, whatever the channel count says.
    const uint32_t channels = r.variant ? 8 : r.outputs;
    for (uint32_t n = 0; n < channels; ++n) {
        const uint32_t group = r.variant ? 0 : n / 6;
        const uint32_t inGroup = r.variant ? n : n % 6;
        uint8_t* values = out.data + kTableFileHeadSize + group * kLayout3GroupSize + kGroupHeader +
                          (inGroup / 2) * kSubTable23 + (inGroup % 2) * 2;
        r.previous = -1;
        for (uint32_t k = 0; k < kPoints * kPoints * kPoints; ++k)
            StoreBE16(values + 4 * k, r.readValue(r));
    }
    return 0;
}

int DecodeLayout4Table(const DataBlock& out, Csc2Reader& r) {
    if (r.method != 22)
        return -3;
    if (!out.data)
        return -3;
    uint32_t valueTable;
    uint32_t subTables;
    uint32_t points;
    if (r.inputs == 3 && r.gridPoints == 16) {
        subTables = r.variant;
        valueTable = subTables * kSubTable4;
        points = 16 * 16 * 16;
    } else if (r.inputs == 3 && r.gridPoints == 32) {
        subTables = 1;
        valueTable = 262144;
        points = 32 * 32 * 32;
    } else if (r.inputs == 4 && r.gridPoints == 16) {
        subTables = 1;
        valueTable = 524288;
        points = 16 * 16 * 16 * 16;
    } else {
        return -1;
    }
    const uint32_t groupSize = kLayout4GroupHeaderSize + valueTable;
    const uint64_t need = kTableFileHeadSize + static_cast<uint64_t>(r.groups) * groupSize;
    if (need > out.size || kCsc2HeadSize + need > r.tableSize)
        return -3;
    const uint8_t* image = r.table + kCsc2HeadSize;
    std::memcpy(out.data, image, static_cast<size_t>(need));
    for (uint32_t i = 0; i < r.groups; ++i)
        std::memset(out.data + kTableFileHeadSize + i * groupSize + kLayout4GroupHeaderSize, 0,
                    valueTable);
    r.cursor = image;
    if (SelectValueReader(r) != 0)
        return -1;

    for (uint32_t i = 0; i < r.groups; ++i) {
        const uint32_t valuesAt = kTableFileHeadSize + i * groupSize + kLayout4GroupHeaderSize;
        for (uint32_t j = 0; j < subTables; ++j) {
            // The packed bits of a sub-table sit where its decoded cells go.
            const uint32_t subAt = valuesAt + j * kSubTable4;
            r.cursor = image + subAt;
            if (PrimeBits(r) != 0)
                return -1;
            uint8_t* cells = out.data + subAt;
            for (uint32_t c = 0; c < 6; ++c) {
                r.previous = -1;
                const uint32_t shift = 10 * (c % 3);
                uint8_t* word = cells + 4 * (c / 3);
                for (uint32_t k = 0; k < points; ++k)
                    Or32(word + 8 * k, (r.readValue(r) & 0x3FFu) << shift);
            }
        }
    }
    return 0;
}
