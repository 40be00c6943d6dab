/*
 * Turns a csc1 or csc2 colour table into one self-contained lookup object inside a block the
 * caller supplies. A call without a block only measures; a call with one measures again, clears
 * the block, and then fills in the head, axis tables, nodes, white value and converter. Measuring
 * and building take their layout from the same plan, so they must use the same normalised flags
 * and node stride, or the offsets would run past the measured size. Grid positions are checked
 * only while building, so a table that measures well can still be refused. The input type can be
 * changed later without a rebuild.
 */
#include "colour/ByteOrder.h"
#include "colour/ColorLut.h"
#include "colour/LutObject.h"

#include <cstring>

namespace {

constexpr uint32_t kCsc1 = 0x63736331;    // "csc1"
constexpr uint32_t kCsc2 = 0x63736332;    // "csc2"
constexpr uint32_t kNewest = 0x3030317A;  // "001z"
constexpr uint32_t kGray = 0x67726179;    // "gray"
constexpr uint32_t kThrough = 0x74687268; // "thrh"
constexpr uint32_t kBlack = 0x626C636B;   // "blck"

constexpr uint32_t kHeadSize = 12;
constexpr uint32_t kShortestTable = 13;

// Value codings of the node tables.
enum class Coding { Bits16, Bits12, Bits10, Bits8 };

// Rounds up to the next multiple of 32, leaving multiples alone: 33 gives 64 and 64 stays 64. The
// mask works only while the alignment is a power of two.
uint64_t Pad(uint64_t n) {
    return (n + kLutAlignment - 1) & ~static_cast<uint64_t>(kLutAlignment - 1);
}

// Applying this twice gives the same result, so the measuring entry points and Create can each
// call it. Wide samples force high precision here, which in turn decides the map size and so the
// object's size.
uint32_t Normalise(uint32_t flags) {
    flags &= ~kLutIgnored;
    if (flags & (kLutWideInput | kLutWideOutput))
        flags |= kLutHighPrecision;
    return flags;
}

// One entry for each value of the working precision: 14 bits in high precision, otherwise 8.
uint32_t MapEntries(uint32_t flags) {
    return flags & kLutHighPrecision ? 16384 : 256;
}

// Where the arrays of a table object go, as offsets from the object's start.
struct Plan {
    uint32_t positionsAt[kLutAxes];
    uint32_t nodesAt;
    uint32_t mapsAt[kLutAxes];
    uint32_t reciprocalsAt[kLutAxes];
    uint32_t stepsAt[kLutAxes];
    uint64_t end;
};

// Needs at least two points, since the reciprocals take g - 1 entries. The running offset is
// 64-bit and the stored ones are 32-bit, so a plan holds only when its end passes the UINT32_MAX
// check in Measure.
Plan PlanTable(uint32_t points, uint32_t nodeStride, uint32_t flags) {
    const uint32_t mapEntries = MapEntries(flags);
    Plan plan{};
    uint64_t at = Pad(sizeof(LutObject));
    const uint64_t g = points;
    for (uint32_t k = 0; k < kLutAxes; ++k) {
        plan.positionsAt[k] = static_cast<uint32_t>(at);
        at += Pad(4 * g);
    }
    plan.nodesAt = static_cast<uint32_t>(at);
    // Two bytes for each value: 17 points with a stride of 4 take 4913 x 8 = 39,304 bytes, padded
    // to 39,328.
    at += Pad(2 * g * g * g * nodeStride);
    for (uint32_t k = 0; k < kLutAxes; ++k) {
        plan.mapsAt[k] = static_cast<uint32_t>(at);
        at += Pad(mapEntries);
    }
    for (uint32_t k = 0; k < kLutAxes; ++k) {
        plan.reciprocalsAt[k] = static_cast<uint32_t>(at);
        at += Pad(4 * (g - 1));
    }
    // Step tables are indexed by an 8-bit sample, so wide input gets none and its stepsAt offsets
    // stay 0.
    if (!(flags & kLutWideInput)) {
        for (uint32_t k = 0; k < kLutAxes; ++k) {
            plan.stepsAt[k] = static_cast<uint32_t>(at);
            at += Pad(sizeof(LutSampleStep) * kLutSampleValues);
        }
    }
    plan.end = at;
    return plan;
}

// The node table's length as each method codes it: csc1 methods 1 and 2 are one bit stream
// whose last part is padded to 16 bits; method 7 is as long as the table makes it.
uint64_t NodeTableBytes(bool csc1, const LutHead& h) {
    const uint64_t nodes = static_cast<uint64_t>(h.points) * h.points * h.points;
    if (!csc1)
        return nodes * h.outputs * 2;
    switch (h.method) {
    case 0:
        return nodes * 6;
    case 1:
        // Two nodes are six 12-bit values, 72 bits or 9 bytes. An odd last node has 36 bits and
        // takes 6 bytes.
        return nodes / 2 * 9 + nodes % 2 * 6;
    case 2:
        // Four nodes are twelve 10-bit values, 120 bits or 15 bytes. One node left over has 30
        // bits in 4 bytes; three have 90 bits in 12.
        return nodes / 4 * 15 + nodes % 4 * 4;
    case 3:
        return nodes * 3;
    // Method 7 adds nothing to the required size, because its length is unknown until it is
    // decoded; DeltaStream bounds its own reads.
    default:
        return 0;
    }
}

// LutHead checks in the order that gives each refusal its code; the size the object needs.
int64_t Measure(const DataBlock& table, uint32_t flags, bool csc1, LutHead& h) {
    h = LutHead{};
    const uint8_t* t = table.data;
    if (!t || table.size < 4)
        return kLutWrongMagic;
    h.magic = LoadBE32(t);
    if (h.magic != (csc1 ? kCsc1 : kCsc2))
        return kLutWrongMagic;
    if (table.size < 8)
        return kLutBadTable;
    h.version = LoadBE32(t + 4);
    // These kinds are recognised by the version word alone and need just the first 8 bytes. Their
    // object is the fixed part without arrays, plus the alignment slack.
    if (csc1 && (h.version == kGray || h.version == kThrough || h.version == kBlack)) {
        h.kind = h.version == kGray ? LutKind::Gray
                                    : (h.version == kBlack ? LutKind::Black : LutKind::Through);
        h.inputs = 3;
        h.outputs = h.kind == LutKind::Through ? 3 : 1;
        return static_cast<int64_t>(kLutAlignment + Pad(sizeof(LutObject)));
    }
    if (h.version > kNewest)
        return kLutVersionTooNew;
    // Guarantees that the four head bytes at offsets 8 to 11 can be read below.
    if (table.size < kShortestTable)
        return kLutBadTable;
    h.kind = LutKind::Table;
    h.inputs = t[8];
    h.outputs = t[9];
    h.points = t[10];
    h.method = t[11];
    if (h.inputs != 3)
        return kLutBadTable;
    if (csc1 ? h.outputs != 3 : (h.outputs < 1 || h.outputs > kLutMaxOutputs))
        return kLutBadTable;
    const bool methodKnown =
        csc1 ? (h.method <= 3 || h.method == 7) : (h.method == 0 || h.method == 4 || h.method == 5);
    if (!methodKnown)
        return kLutBadTable;
    // One grid point has no interval to interpolate in.
    if (h.points < 2)
        return kLutBadTable;
    // The head, the positions and the node table must all be there before the build reads
    // them; method 7 reads only as far as its stream goes.
    const uint64_t need = kHeadSize + 6ull * h.points + NodeTableBytes(csc1, h);
    if (table.size < need)
        return kLutBadTable;
    // The stride must be the one Create stores: csc1 nodes take four slots although they have
    // three outputs.
    const Plan plan = PlanTable(h.points, csc1 ? 4 : h.outputs, Normalise(flags));
    const uint64_t size = kLutAlignment + plan.end;
    if (size > UINT32_MAX)
        return kLutBadTable;
    return static_cast<int64_t>(size);
}

// Brings a value to 14 or 8 bits. Widening repeats the top bits in the low ones so that full scale
// stays full scale: 8-bit 255 becomes 16320 | 63 = 16383. Narrowing drops the low bits. The value
// must already fit its coding, or the repeated bits would mix with stray ones.
uint16_t ToPrecision(uint32_t v, Coding coding, bool high) {
    switch (coding) {
    case Coding::Bits16:
        return static_cast<uint16_t>(high ? v >> 2 : v >> 8);
    case Coding::Bits12:
        return static_cast<uint16_t>(high ? (v << 2 | v >> 10) : v >> 4);
    case Coding::Bits10:
        return static_cast<uint16_t>(high ? (v << 4 | v >> 6) : v >> 2);
    case Coding::Bits8:
    default:
        return static_cast<uint16_t>(high ? (v << 6 | v >> 2) : v);
    }
}

// width bits at a bit offset of a stream read most significant bit first; bytes past the
// stream read as 0.
uint32_t PeekBits(const uint8_t* p, uint64_t size, uint64_t bit, int width) {
    uint32_t window = 0;
    for (uint64_t i = 0; i < 3; ++i) {
        const uint64_t at = (bit >> 3) + i;
        window = window << 8 | (at < size ? p[at] : 0u);
    }
    return window >> (24 - static_cast<int>(bit & 7) - width) & ((1u << width) - 1);
}

// The difference-coded stream of csc1 method 7: 32-bit big-endian words, a two-word window,
// and a refill only from words that lie wholly inside the stream (past its end the last
// word read stays in the window).
class DeltaStream {
public:
    DeltaStream(const uint8_t* data, uint64_t length) : data_(data), length_(length) {
        bits_ = static_cast<uint64_t>(Word()) << 32;
        bits_ |= Word();
    }
    // The width must be at least 1, as a shift by 64 is undefined. Bits are taken from the top of
    // the window, beyond the position_ bits already used.
    uint32_t Take(int width) {
        const uint32_t v = static_cast<uint32_t>((bits_ << position_) >> (64 - width));
        position_ += width;
        return v;
    }
    // Must follow each decoded value. A value takes at most 12 bits and starts with position_
    // below 32, so it ends by bit 43 of the 64, and dropping one word is enough to get below 32
    // again.
    void Refill() {
        if (position_ < 32)
            return;
        const uint32_t low = static_cast<uint32_t>(bits_);
        bits_ = static_cast<uint64_t>(low) << 32 | (next_ + 4 <= length_ ? Word() : low);
        position_ -= 32;
    }

private:
    uint32_t Word() {
        // Only the constructor can get this 0, for a stream shorter than 8 bytes; Refill checks
        // the length before calling.
        if (next_ + 4 > length_)
            return 0;
        const uint32_t w = LoadBE32(data_ + next_);
        next_ += 4;
        return w;
    }
    // Borrowed from the table, which must outlive the reader.
    const uint8_t* data_;
    uint64_t length_;
    uint64_t next_ = 0;
    uint64_t bits_ = 0;
    int position_ = 0;
};

// The stream holds all nodes of one channel before the next, each channel starting with a plain
// 8-bit value. The output is interleaved four slots to a node, and the fourth keeps the 0 from
// Create's clearing.
void ReadDeltaNodes(const uint8_t* stream, uint64_t length, uint32_t nodes, bool high,
                    uint16_t* out) {
    DeltaStream s(stream, length);
    for (uint32_t ch = 0; ch < 3; ++ch) {
        uint32_t value = s.Take(8);
        s.Refill();
        out[ch] = ToPrecision(value, Coding::Bits8, high);
        for (uint32_t n = 1; n < nodes; ++n) {
            int32_t d;
            // The prefix selects the difference: 1 with 5 bits covers -16 to 15, 01 with 6 bits
            // the ranges just outside that, 001 with 9 bits -256 to 255, and 000 means no change.
            if (s.Take(1)) {
                d = static_cast<int32_t>(s.Take(5)) - 16;
            } else if (s.Take(1)) {
                const int32_t p = static_cast<int32_t>(s.Take(6));
                // Skips what the short form already covers: 0 to 47 give -64 to -17, and 48 to 63
                // give 16 to 31.
                d = p >= 48 ? p - 32 : p - 64;
            } else if (s.Take(1)) {
                d = static_cast<int32_t>(s.Take(9)) - 256;
            } else {
                d = 0;
            }
            s.Refill();
            // The difference is subtracted and the result wraps within 8 bits: 10 with -16 gives
            // 26, and 5 with 10 gives 251.
            value = static_cast<uint32_t>(static_cast<int32_t>(value) - d) & 0xFF;
            out[static_cast<uint64_t>(n) * 4 + ch] = ToPrecision(value, Coding::Bits8, high);
        }
    }
}

// Relies on Measure having accepted the table: for the methods other than 7 the reads here are not
// checked against the table's length.
void ReadNodes(const DataBlock& table, const LutHead& h, bool csc1, bool high, uint16_t* out) {
    const uint8_t* t = table.data + kHeadSize + 6u * h.points;
    const uint64_t length = table.size - (kHeadSize + 6u * h.points);
    const uint32_t nodes = static_cast<uint32_t>(h.points) * h.points * h.points;
    if (!csc1) {
        // 12-bit and 10-bit values sit in the low bits of their 16-bit fields.
        const Coding coding =
            h.method == 4 ? Coding::Bits12 : (h.method == 5 ? Coding::Bits10 : Coding::Bits16);
        // Clears bits above the coded width, which ToPrecision would otherwise carry into the
        // result.
        const uint32_t mask = h.method == 4 ? 0xFFF : (h.method == 5 ? 0x3FF : 0xFFFF);
        const uint64_t values = static_cast<uint64_t>(nodes) * h.outputs;
        for (uint64_t i = 0; i < values; ++i)
            out[i] = ToPrecision(LoadBE16(t + 2 * i) & mask, coding, high);
        return;
    }
    if (h.method == 7) {
        ReadDeltaNodes(t, length, nodes, high, out);
        return;
    }
    for (uint64_t n = 0; n < nodes; ++n) {
        for (uint32_t ch = 0; ch < 3; ++ch) {
            // Values are packed in threes in the table but stored in fours, so the read and write
            // indexes differ.
            const uint64_t i = n * 3 + ch;
            uint16_t v;
            if (h.method == 0)
                v = ToPrecision(LoadBE16(t + 2 * i), Coding::Bits16, high);
            else if (h.method == 1)
                v = ToPrecision(PeekBits(t, length, 12 * i, 12), Coding::Bits12, high);
            else if (h.method == 2)
                v = ToPrecision(PeekBits(t, length, 10 * i, 10), Coding::Bits10, high);
            else
                v = ToPrecision(t[i], Coding::Bits8, high);
            out[n * 4 + ch] = v;
        }
    }
}

// Takes a working value to the output width. Wide output repeats the top bits, so 16383 becomes
// 65532 | 3 = 65535.
uint16_t ToOutput(uint32_t v, uint32_t flags) {
    if (!(flags & kLutHighPrecision))
        return static_cast<uint16_t>(v & 0xFF);
    if (!(flags & kLutWideOutput))
        return static_cast<uint16_t>((v >> 6) & 0xFF);
    return static_cast<uint16_t>(v << 2 | v >> 12);
}

// Grid positions, index maps and reciprocals of the three axes; false when an axis's
// positions do not rise strictly.
bool BuildAxes(LutObject& lut, const Plan& plan, const uint8_t* positions, bool high) {
    const uint32_t g = lut.head.points;
    for (uint32_t k = 0; k < kLutAxes; ++k) {
        int32_t* p = LutArray<int32_t>(lut, plan.positionsAt[k]);
        for (uint32_t i = 0; i < g; ++i)
            p[i] = ToPrecision(LoadBE16(positions + 2 * (k * g + i)), Coding::Bits16, high);
        // Compared after the reduction to working precision, so 0x1000 and 0x1080 count as equal
        // at 8 bits and refuse the table. Strict rise also keeps the reciprocal's divisor from
        // being 0.
        for (uint32_t i = 0; i + 1 < g; ++i)
            if (p[i + 1] <= p[i])
                return false;
        // Values at or above the last position stay in the last interval: the map never
        // names the last grid point as a lower corner.
        uint8_t* map = LutArray<uint8_t>(lut, plan.mapsAt[k]);
        uint32_t interval = 0;
        for (uint32_t v = 0; v < lut.mapEntries; ++v) {
            // One step per value suffices because positions are whole numbers that rise by at
            // least 1. With positions 0, 64, 128 and 255, the value 64 enters interval 1, 128
            // enters interval 2, and 255 stays there.
            if (interval + 2 < g && static_cast<int32_t>(v) >= p[interval + 1])
                ++interval;
            map[v] = static_cast<uint8_t>(interval);
        }
        int32_t* reciprocal = LutArray<int32_t>(lut, plan.reciprocalsAt[k]);
        const int32_t unit = high ? 4194304 : 65536;
        // The division rounds down, so a distance within the interval times its reciprocal never
        // exceeds unit. At 8 bits an interval of 64 gives 1024, and a distance of 32 gives 32768,
        // half of unit.
        for (uint32_t i = 0; i + 1 < g; ++i)
            reciprocal[i] = unit / (p[i + 1] - p[i]);
        // With no step tables planned, stepsAt is 0 and writing there would overwrite the object's
        // fixed part.
        if (lut.flags & kLutWideInput)
            continue;
        LutSampleStep* steps = LutArray<LutSampleStep>(lut, plan.stepsAt[k]);
        for (uint32_t sample = 0; sample < kLutSampleValues; ++sample) {
            const int32_t c = ToPrecision(sample, Coding::Bits8, high);
            const uint32_t i = map[c];
            // Below the first position a value is taken as lying on it.
            const int32_t delta = c > p[i] ? c - p[i] : 0;
            // Already multiplied by the axis stride, so the three axes' cells can simply be added
            // to find the lower corner node.
            steps[sample].cell = static_cast<int32_t>(i) * lut.axisStride[k];
            // Multiplied in 64 bits: a sample far above the last position can have a distance of
            // 16383 and a reciprocal of 4194304, too much for 32 bits.
            steps[sample].product = static_cast<int64_t>(delta) * reciprocal[i];
        }
    }
    return true;
}

void SetInputType(LutObject& lut, int type) {
    // Each row gives the sample read for each axis. Types 1 and 2 share an order and differ in
    // pixel size; type 3 passes over sample 0.
    static const uint8_t kSampleAt[4][3] = {{0, 1, 2}, {2, 1, 0}, {2, 1, 0}, {1, 2, 3}};
    if (type < 0 || type > 3)
        type = 0;
    lut.inputType = static_cast<uint32_t>(type);
    lut.samplesPerPixel = type >= 2 ? 4 : 3;
    for (uint32_t k = 0; k < kLutAxes; ++k)
        lut.sampleAt[k] = kSampleAt[type][k];
}

// Returns the size in bytes, or 0 for any refusal; the refusal's code is available only from the
// measuring functions.
uint32_t Create(const DataBlock* table, uint32_t flags, void* object, bool csc1) {
    if (!table)
        return 0;
    flags = Normalise(flags);
    LutHead h;
    const int64_t size = Measure(*table, flags, csc1, h);
    if (size <= 0)
        return 0;
    if (!object)
        return static_cast<uint32_t>(size);
    // Everything not written later depends on this: unused offsets, the csc1 nodes' fourth slot
    // and the converter of a build that stops early all read as 0.
    std::memset(object, 0, static_cast<size_t>(size));
    LutObject& lut = *LutAt(object);
    lut.flags = flags;
    lut.head = h;
    lut.csc1 = csc1;
    lut.mapEntries = MapEntries(flags);
    SetInputType(lut, 0);
    // Other kinds have no arrays, and their offsets stay 0.
    if (h.kind == LutKind::Table) {
        const bool high = flags & kLutHighPrecision;
        lut.nodeStride = csc1 ? 4 : h.outputs;
        const Plan plan = PlanTable(h.points, lut.nodeStride, flags);
        const uint64_t slack =
            static_cast<uint64_t>(reinterpret_cast<uint8_t*>(&lut) - static_cast<uint8_t*>(object));
        // Aligning skips at most 31 bytes of the 32 that Measure added.
        if (slack + plan.end > static_cast<uint64_t>(size))
            return 0;
        std::memcpy(lut.positionsAt, plan.positionsAt, sizeof plan.positionsAt);
        lut.nodesAt = plan.nodesAt;
        std::memcpy(lut.mapsAt, plan.mapsAt, sizeof plan.mapsAt);
        std::memcpy(lut.reciprocalsAt, plan.reciprocalsAt, sizeof plan.reciprocalsAt);
        std::memcpy(lut.stepsAt, plan.stepsAt, sizeof plan.stepsAt);
        const int32_t g = h.points;
        // The last axis varies fastest. With 17 points and a stride of 4 the strides are 4, 68 and
        // 1156.
        lut.axisStride[2] = static_cast<int32_t>(lut.nodeStride);
        lut.axisStride[1] = g * lut.axisStride[2];
        lut.axisStride[0] = g * lut.axisStride[1];
        if (!BuildAxes(lut, plan, table->data + kHeadSize, high))
            return 0;
        uint16_t* nodes = LutArray<uint16_t>(lut, plan.nodesAt);
        ReadNodes(*table, h, csc1, high, nodes);
        // The node at the top end of all three axes.
        const uint16_t* last =
            nodes + static_cast<uint64_t>(g) * g * g * lut.nodeStride - lut.nodeStride;
        for (uint32_t ch = 0; ch < h.outputs; ++ch)
            lut.white[ch] = ToOutput(last[ch], flags);
    }
    // Comes last, once the kind and flags that the choice depends on are in place.
    lut.convert = SelectLutConverter(lut);
    return static_cast<uint32_t>(size);
}

} // namespace

// Gives a positive size or the code of the refusal; Create treats zero and below as refusal.
int64_t Csc2LutMeasure(const DataBlock& table, uint32_t flags) {
    LutHead h;
    return Measure(table, Normalise(flags), false, h);
}
int64_t Csc1LutMeasure(const DataBlock& table, uint32_t flags) {
    LutHead h;
    return Measure(table, Normalise(flags), true, h);
}

uint32_t Csc2LutCreate(const DataBlock* table, uint32_t flags, void* object) {
    return Create(table, flags, object, false);
}
uint32_t Csc1LutCreate(const DataBlock* table, uint32_t flags, void* object) {
    return Create(table, flags, object, true);
}

// Gives the normalised flags, so high precision can be set although the caller asked only for wide
// samples. The block must hold a built object.
uint32_t Csc2LutGetFlags(const void* object) {
    return object ? LutAt(object)->flags : 0;
}
uint32_t Csc1LutGetFlags(const void* object) {
    return Csc2LutGetFlags(object);
}

// Changes only the sample order and pixel size; the chosen converter stays.
void Csc2LutSetInputType(void* object, int type) {
    if (object)
        SetInputType(*LutAt(object), type);
}
void Csc1LutSetInputType(void* object, int type) {
    Csc2LutSetInputType(object, type);
}

// Nothing to free: the object lies wholly in the caller's block and owns no other memory.
void Csc2LutRelease(void*) {}
void Csc1LutRelease(void*) {}
