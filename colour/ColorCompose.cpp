/*
 * Resamples a table file so that it has a colour correction built in. The packed source values are
 * first unpacked into plain csc2 tables, one per sub-table. The target grid points then go through
 * the correction, the corrected points through each unpacked table, and the results are packed
 * back into the source's field format. No index travels with the points: sampling, conversion and
 * packing agree only because the loops run the first axis slowest and the third fastest. The
 * measuring call and the building call run the same size arithmetic, so both arrive at the same
 * work-area layout.
 */
#include "colour/ColorCompose.h"

#include "colour/ByteOrder.h"
#include "colour/ColorLut.h"
#include "colour/Csc2Table.h"

#include <cstring>

namespace {

// Both conversions use 16-bit samples in host order, so the corrector's output can feed the source
// objects directly. Values inside the table files and the unpacked tables are big-endian instead.
constexpr uint32_t kCorrectionFlags = kLutWideInput | kLutWideOutput | kLutHighPrecision;
constexpr uint32_t kChannelsPerGroup = 6;
constexpr uint32_t kLutMaxChannels = 12;
constexpr uint32_t kGroupWord = 18;
constexpr uint32_t kLayout23Values = 96; // value table at group + 96
constexpr uint32_t kSubTable23 = 16384;
constexpr uint32_t kSubTable4 = 32768;
// 262144 is 32 x 32 x 32 cells of 8 bytes, the room of eight 16-point sub-tables. Describe accepts
// at most four of those, so the group size alone tells the two grids apart.
constexpr uint32_t kLayout4Grid32 = kLayout4GroupHeaderSize + 262144;
constexpr uint32_t kEightChannelVariant = 0x27000002;
constexpr uint32_t kUnpackedHead = 12;
constexpr uint32_t kGray = 0x67726179;  // "gray"
constexpr uint32_t kBlack = 0x626C636B; // "blck"

// The fixed transforms "gray" and "blck" give one channel, where the source takes three.
bool GivesThreeChannels(const DataBlock& correction) {
    // The version word lies at bytes 4 to 7, so a shorter block is turned down before it is read.
    if (!correction.data || correction.size < 8)
        return false;
    const uint32_t version = LoadBE32(correction.data + 4);
    return version != kGray && version != kBlack;
}

// Describe fills this from the source alone; the target grid and its group size are passed
// separately. subTables is 1 to 4 for layout 4 with 16 points and 1 otherwise.
struct Shape {
    int layout;
    uint32_t groups;
    uint32_t subTables;
    uint32_t points;    // source grid
    uint32_t groupSize; // source group size
};

uint32_t Layout4GroupSize(uint32_t subTables) {
    return kLayout4GroupHeaderSize + subTables * kSubTable4;
}

// Reads the head and first group header of a table file; false for a file that is none of
// the three layouts or is shorter than its groups.
bool Describe(const DataBlock& source, Shape& s) {
    const uint8_t* t = source.data;
    if (!t || source.size < kTableFileHeadSize + kLayout4GroupHeaderSize)
        return false;
    if (t[0] != 0 || LoadBE32(t + 16) != kGroupWord)
        return false;
    s = Shape{};
    s.groups = t[11];
    const uint32_t word20 = LoadBE32(t + 20);
    // The two range tests come first because the subtraction is unsigned: a word smaller than the
    // header would wrap round. One sub-table gives the header plus 32768, four give the header
    // plus 131072.
    const bool subTableSize = word20 >= Layout4GroupSize(1) && word20 <= Layout4GroupSize(4) &&
                              (word20 - kLayout4GroupHeaderSize) % kSubTable4 == 0;
    if (LoadBE32(t + 24) == 1 && LoadBE32(t + 32) == 0 &&
        (word20 == kLayout4Grid32 || subTableSize)) {
        s.layout = 4;
        s.groupSize = word20;
        s.points = word20 == kLayout4Grid32 ? 32 : 16;
        s.subTables = s.points == 32 ? 1 : (word20 - kLayout4GroupHeaderSize) / kSubTable4;
    } else {
        // Layouts 2 and 3 are told apart by their group size word. StartLayout23 writes it 8 bytes
        // into the group, at file offset 24; offset 36 is tried only when 24 holds neither size.
        uint32_t sizeAt = 24;
        uint32_t size = LoadBE32(t + sizeAt);
        if (size != kLayout2GroupSize && size != kLayout3GroupSize) {
            sizeAt = 36;
            size = LoadBE32(t + sizeAt);
        }
        if (size == kLayout3GroupSize)
            s.layout = 3;
        else if (size == kLayout2GroupSize)
            s.layout = 2;
        else
            return false;
        s.groupSize = size;
        s.points = 16;
        s.subTables = 1;
        // How the 8-channel variant pairs its channels is not known, and its variant word
        // has been seen in two places: such a file is refused rather than half corrected.
        if (s.layout == 3 && (LoadBE32(t + 16 + 24) == kEightChannelVariant ||
                              LoadBE32(t + 16 + 28) == kEightChannelVariant ||
                              LoadBE32(t + sizeAt + 16) == kEightChannelVariant))
            return false;
    }
    if (s.groups == 0)
        return false;
    // Only a minimum is required here, so a longer file passes. ComposeColorTable is stricter for
    // layouts 2 and 3.
    return source.size >= kTableFileHeadSize + static_cast<uint64_t>(s.groups) * s.groupSize;
}

// The grid values of an n-point axis over 0..65,535.
uint16_t GridValue(uint32_t points, uint32_t k) {
    // The 32-point positions come from a fixed integer rule: 0, 2115, 4229 and so on up to 2114 *
    // 31 + 1 = 65535. The 16-point ones are multiples of 4369, ending at 15 * 4369 = 65535. Unpack
    // and the sampling loop both use this function, so source and target positions match when the
    // grids do.
    if (points == 32)
        return static_cast<uint16_t>(k == 0 ? 0 : 2114 * k + 1);
    return static_cast<uint16_t>(static_cast<double>(k) / (points - 1) * 65535.0 + 0.5);
}

// Byte offset of cell (a, b, c) in a value table of the layout and grid.
uint32_t CellAt(int layout, uint32_t points, uint32_t a, uint32_t b, uint32_t c) {
    // The strides follow from the cell size and the points per axis. With 4-byte cells and 16
    // points, c moves 4, b 16 * 4 = 64 and a 16 * 64 = 1024; layout 4 has 8-byte cells, hence the
    // doubled steps.
    if (layout != 4)
        return a * 1024 + b * 64 + c * 4;
    if (points == 32)
        return a * 8192 + b * 256 + c * 8;
    return a * 2048 + b * 128 + c * 8;
}

// The group size is a parameter because source and result groups differ in size when the layout-4
// grid changes.
uint32_t ValuesAt(const Shape& s, uint32_t groupSize, uint32_t group) {
    return kTableFileHeadSize + group * groupSize +
           (s.layout == 4 ? kLayout4GroupHeaderSize : kLayout23Values);
}

// Repeating the top bits at the bottom makes the range reach its end: 0x3FF becomes 0xFFFF, where
// a plain shift would stop at 0xFFC0. Shifting right by 6 gives the original 10 bits back, which
// is what Pack does.
uint16_t Widen10(uint32_t v) {
    return static_cast<uint16_t>(v << 6 | v >> 4);
}

// Channel ch (0..5) of a group at one cell, widened from its field to 16 bits.
uint16_t SourceValue(const uint8_t* t, const Shape& s, uint32_t group, uint32_t subTable,
                     uint32_t cell, uint32_t ch) {
    const uint32_t values = ValuesAt(s, s.groupSize, group);
    if (s.layout == 2) {
        // Layout 2 keeps the first channel of each three in the highest field, while layout 4
        // below keeps it in the lowest. Pack has to use the same two orders.
        static const int kShift[3] = {20, 10, 0};
        const uint32_t word = LoadBE32(t + values + (ch / 3) * kSubTable23 + cell);
        return Widen10(word >> kShift[ch % 3] & 0x3FF);
    }
    if (s.layout == 3) {
        const uint32_t v = LoadBE16(t + values + (ch / 2) * kSubTable23 + cell + (ch % 2) * 2);
        // The same widening for 12 bits: 0xFFF becomes 0xFFF0 | 0xF = 0xFFFF. Bits above the low
        // 12 are dropped.
        return static_cast<uint16_t>((v & 0xFFF) << 4 | (v & 0xFFF) >> 8);
    }
    const uint32_t word = LoadBE32(t + values + subTable * kSubTable4 + cell + 4 * (ch / 3));
    return Widen10(word >> (10 * (ch % 3)) & 0x3FF);
}

// Sub-table j of the source as a csc2 table: method 0, the source grid, every group's six
// channels per node.
void Unpack(const uint8_t* t, const Shape& s, uint32_t j, uint8_t* out) {
    // The bytes written must add up to the unpackedSize of ComposeColorTable: a 12-byte head,
    // three axes of 2-byte positions, then two bytes per channel and node. One group at 16 points
    // takes 12 + 96 + 49152 = 49260 bytes.
    std::memcpy(out, "csc20010", 8);
    out[8] = 3;
    out[9] = static_cast<uint8_t>(kChannelsPerGroup * s.groups);
    out[10] = static_cast<uint8_t>(s.points);
    out[11] = 0;
    uint8_t* p = out + kUnpackedHead;
    for (uint32_t axis = 0; axis < 3; ++axis)
        for (uint32_t k = 0; k < s.points; ++k, p += 2)
            StoreBE16(p, GridValue(s.points, k));
    for (uint32_t a = 0; a < s.points; ++a)
        for (uint32_t b = 0; b < s.points; ++b)
            for (uint32_t c = 0; c < s.points; ++c) {
                const uint32_t cell = CellAt(s.layout, s.points, a, b, c);
                for (uint32_t group = 0; group < s.groups; ++group)
                    for (uint32_t ch = 0; ch < kChannelsPerGroup; ++ch, p += 2)
                        StoreBE16(p, SourceValue(t, s, group, j, cell, ch));
            }
}

// Only the 10 bits at shift change. The neighbouring channels and the top two bits of the word
// keep what the result buffer already held.
void ReplaceField(uint8_t* at, int shift, uint32_t value) {
    const uint32_t mask = 0x3FFu << shift;
    StoreBE32(at, (LoadBE32(at) & ~mask) | (value << shift & mask));
}

// The converted values of sub-table j into the result's value tables. False for a write that
// would leave the result.
bool Pack(uint8_t* r, uint32_t resultSize, const Shape& s, uint32_t targetGroupSize,
          uint32_t target, uint32_t j, const uint8_t* converted) {
    const uint32_t channels = kChannelsPerGroup * s.groups;
    static const int kShift2[3] = {20, 10, 0};
    for (uint32_t a = 0; a < target; ++a)
        for (uint32_t b = 0; b < target; ++b)
            for (uint32_t c = 0; c < target; ++c) {
                const uint32_t cell = CellAt(s.layout, target, a, b, c);
                // The converted values hold the channels of both groups side by side at each
                // point, so n / 6 picks the group and n % 6 the channel in it. n % 2 and n % 3
                // need no reduction first, since 6 is a multiple of both.
                for (uint32_t n = 0; n < channels; ++n, converted += 2) {
                    uint16_t v;
                    std::memcpy(&v, converted, 2);
                    const uint32_t values = ValuesAt(s, targetGroupSize, n / 6);
                    uint64_t at;
                    if (s.layout == 2)
                        at = values + ((n % 6) / 3) * kSubTable23 + cell;
                    else if (s.layout == 3)
                        at = values + ((n % 6) / 2) * kSubTable23 + cell + (n % 2) * 2;
                    else
                        at =
                            values + (target == 16 ? j * kSubTable4 : 0) + cell + 4 * ((n % 6) / 3);
                    // The test asks for four bytes, the width of a layout 2 or 4 word; layout 3
                    // writes only two of them.
                    if (at + 4 > resultSize)
                        return false;
                    // Narrowing cuts the low bits off without rounding: 0x8020 gives 0x200 in a
                    // 10-bit field and 0x802 in a 12-bit one.
                    if (s.layout == 2)
                        ReplaceField(r + at, kShift2[n % 3], v >> 6);
                    else if (s.layout == 3)
                        StoreBE16(r + at, static_cast<uint16_t>(v >> 4));
                    else
                        ReplaceField(r + at, 10 * static_cast<int>(n % 3), v >> 6);
                }
            }
    return true;
}

// The result's head and group headers when the layout-4 grid changes.
void WriteResampledFrame(const uint8_t* t, const Shape& s, uint32_t targetGroupSize,
                         uint32_t target, uint8_t* r) {
    std::memcpy(r, t, kTableFileHeadSize);
    // Words that are not stored here keep the content of the caller's buffer, which is why it has
    // to arrive zero-filled. Describe, for one, expects a zero 16 bytes into the first group of a
    // layout-4 file.
    for (uint32_t i = 0; i < s.groups; ++i) {
        const uint8_t* from = t + kTableFileHeadSize + i * s.groupSize;
        uint8_t* to = r + kTableFileHeadSize + i * targetGroupSize;
        StoreBE32(to, kGroupWord);
        StoreBE32(to + 4, targetGroupSize);
        StoreBE32(to + 8, 1);
        std::memcpy(to + 12, from + 12, 4);
        std::memcpy(to + 32, from + 32, 12);
        StoreBE32(to + 64, target == 32 ? 1 : 0);
        StoreBE32(to + 68, 0);
    }
}

} // namespace

uint32_t ComposeColorTable(const DataBlock* correction, const DataBlock* source, DataBlock* result,
                           uint8_t targetPoints, void* work) {
    if (!correction || !source || !result)
        return 0;
    Shape s;
    if (!Describe(*source, s))
        return 0;
    const uint32_t target = targetPoints;
    uint32_t targetGroupSize;
    // The exact size matters because the copy further down takes resultSize bytes from the source,
    // and here the two are equal.
    if (s.layout != 4) {
        // Layouts 2 and 3 keep their frame, copied whole from the source.
        if (target != 16 || source->size != kTableFileHeadSize + s.groups * s.groupSize)
            return 0;
        targetGroupSize = s.groupSize;
    } else if (target == 16) {
        // A 32-point source counts as one sub-table, so going down to 16 points gives a group with
        // a single sub-table.
        targetGroupSize = Layout4GroupSize(s.subTables);
    } else if (target == 32 && s.subTables == 1) {
        // A 32-point group has room for one value table only, so a source with several sub-tables
        // cannot go to 32 points.
        targetGroupSize = kLayout4Grid32;
    } else {
        return 0;
    }
    const uint32_t resultSize = kTableFileHeadSize + s.groups * targetGroupSize;
    // result->size carries the buffer's capacity in and the needed size out, so the capacity is
    // saved before it is overwritten. A later refusal still leaves the new size there.
    const uint32_t bufferSize = result->size;
    result->size = resultSize;

    // The work area: correction object, one output-channel object per sub-table, the
    // unpacked sub-tables, the sample points, the corrected points, the converted values.
    const uint32_t correctionSize = Csc1LutCreate(correction, kCorrectionFlags, nullptr);
    const uint32_t channels = kChannelsPerGroup * s.groups;
    // An object holds at most 12 output channels: two groups.
    if (channels > kLutMaxChannels || !GivesThreeChannels(*correction))
        return 0;
    const uint64_t g = s.points;
    const uint64_t unpackedSize = kUnpackedHead + 6 * g + 2ull * channels * g * g * g;
    uint8_t head[kUnpackedHead] = {'c',
                                   's',
                                   'c',
                                   '2',
                                   '0',
                                   '0',
                                   '1',
                                   '0',
                                   3,
                                   static_cast<uint8_t>(channels),
                                   static_cast<uint8_t>(g),
                                   0};
    // Only the head is read when measuring; the size says what the unpacked table will hold.
    const DataBlock headOnly{static_cast<uint32_t>(unpackedSize), head};
    const uint32_t objectSize = Csc2LutCreate(&headOnly, kCorrectionFlags, nullptr);
    if (correctionSize == 0 || objectSize == 0)
        return 0;
    const uint64_t points = static_cast<uint64_t>(target) * target * target;
    const uint64_t pointsSize = points * 3 * 2;
    const uint64_t convertedSize = points * channels * 2;
    // The sections follow one another without padding, which the objects allow since they can be
    // built at any address. Offsets are summed in 64 bits so that the limit check below sees the
    // true total.
    const uint64_t objectsAt = correctionSize;
    const uint64_t unpackedAt = objectsAt + s.subTables * static_cast<uint64_t>(objectSize);
    const uint64_t samplesAt = unpackedAt + s.subTables * unpackedSize;
    const uint64_t correctedAt = samplesAt + pointsSize;
    const uint64_t convertedAt = correctedAt + pointsSize;
    const uint64_t total = convertedAt + s.subTables * convertedSize;
    if (total > UINT32_MAX)
        return 0;
    // Measuring ends here, before the result buffer is looked at, so the first call may come with
    // a null result->data.
    if (!work)
        return static_cast<uint32_t>(total);
    if (!result->data || bufferSize < resultSize)
        return 0;

    uint8_t* w = static_cast<uint8_t*>(work);
    std::memset(w, 0, static_cast<size_t>(total));
    const uint8_t* t = source->data;
    for (uint32_t j = 0; j < s.subTables; ++j)
        Unpack(t, s, j, w + unpackedAt + j * unpackedSize);

    // With an unchanged grid the whole file is copied, so headers and other data around the values
    // survive and Pack replaces just the channel fields. With a changed grid the cells no longer
    // line up and only the frame is carried over.
    if (s.layout != 4 || s.points == target)
        std::memcpy(result->data, t, resultSize);
    else
        WriteResampledFrame(t, s, targetGroupSize, target, result->data);

    uint8_t* samples = w + samplesAt;
    for (uint32_t a = 0; a < target; ++a)
        for (uint32_t b = 0; b < target; ++b)
            for (uint32_t c = 0; c < target; ++c) {
                const uint16_t point[3] = {GridValue(target, a), GridValue(target, b),
                                           GridValue(target, c)};
                std::memcpy(samples, point, sizeof point);
                samples += sizeof point;
            }

    // The corrected points are the same for every sub-table: they are computed once.
    void* corrector = w;
    // The object must come out at its measured size, because the next section starts right behind
    // it. From here on a return of 0 leaves a partly written result buffer.
    if (Csc1LutCreate(correction, kCorrectionFlags, corrector) != correctionSize)
        return 0;
    const uint32_t count = static_cast<uint32_t>(points);
    if (!Csc1LutConvert(corrector, w + samplesAt, nullptr, count, w + correctedAt))
        return 0;
    for (uint32_t j = 0; j < s.subTables; ++j) {
        const DataBlock unpacked{static_cast<uint32_t>(unpackedSize),
                                 w + unpackedAt + j * unpackedSize};
        void* object = w + objectsAt + j * static_cast<uint64_t>(objectSize);
        if (Csc2LutCreate(&unpacked, kCorrectionFlags, object) != objectSize)
            return 0;
        uint8_t* converted = w + convertedAt + j * convertedSize;
        // The corrected points go in and the source's channels come out, which gives
        // source(correction(x)). Each sub-table has its own object and its own output section but
        // reads the same points.
        if (!Csc2LutConvert(object, w + correctedAt, count, converted))
            return 0;
        if (!Pack(result->data, resultSize, s, targetGroupSize, target, j, converted))
            return 0;
    }
    return static_cast<uint32_t>(total);
}
