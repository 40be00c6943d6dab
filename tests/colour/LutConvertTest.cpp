// Colour-table conversion compared with a plain tetrahedral interpolation written in the
// test (tests/colour/LutReference.h) on random tables and pixels, for every flag set, input
// type and node coding; then the rules one by one: white, the last interval, ties between
// the products, arrangements, the mask, the fixed transforms and 14-bit values far beyond
// the grid.
#include "colour/ColorLut.h"
#include "tests/colour/LutReference.h"
#include "tests/support/LutBuilders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace testing_support;
using namespace colour_tests;

namespace {

// Bit 0 makes the input samples 16 bits wide, bit 1 the output samples, and bit 2 selects the
// 14-bit calculation. In these sets a wide input or output comes only together with bit 2, so the
// 8-bit calculation is tested with 8-bit samples alone.
const uint32_t kFlagSets[] = {0x00, 0x04, 0x06, 0x07, 0x05};
// Indexed by input type, then colour channel, giving the sample within a pixel that holds the
// channel. Types 1 and 2 share the reversed order but differ in pixel size, 3 against 4 samples:
// type 2 leaves out sample 3, type 3 leaves out sample 0.
const int kSampleAt[4][3] = {{0, 1, 2}, {2, 1, 0}, {2, 1, 0}, {1, 2, 3}};

// Drives both table kinds through one interface, with csc1 choosing the function family. Build
// must succeed before SetType or Convert, because both work on the block it fills.
struct Object {
    std::string table;
    std::vector<uint8_t> block;
    bool csc1 = false;
    bool Build(bool isCsc1, std::string t, uint32_t flags) {
        csc1 = isCsc1;
        table = std::move(t);
        DataBlock b{static_cast<uint32_t>(table.size()), reinterpret_cast<uint8_t*>(&table[0])};
        // With a null destination the create call only reports the size of the block; a size of 0
        // means that the table was refused.
        const uint32_t size =
            csc1 ? Csc1LutCreate(&b, flags, nullptr) : Csc2LutCreate(&b, flags, nullptr);
        if (size == 0)
            return false;
        // The block gets exactly the reported size, and the second call must report that size
        // again, or Build fails.
        block.assign(size, 0);
        return (csc1 ? Csc1LutCreate(&b, flags, block.data())
                     : Csc2LutCreate(&b, flags, block.data())) == size;
    }
    // Tests that skip this call run with the type a newly created object starts with.
    void SetType(int type) {
        csc1 ? Csc1LutSetInputType(block.data(), type) : Csc2LutSetInputType(block.data(), type);
    }
    // Only the Csc1 conversion takes a mask. For a Csc2 object the argument is dropped, so callers
    // pass null there.
    int Convert(const void* in, const uint8_t* mask, uint32_t count, void* out) {
        return csc1 ? Csc1LutConvert(block.data(), in, mask, count, out)
                    : Csc2LutConvert(block.data(), in, count, out);
    }
};

// Samples of a row: uint16 values whatever the width, written out as 8 or 16 bits.
std::vector<uint8_t> Pack(const std::vector<uint16_t>& samples, bool wide) {
    // Wide samples are copied in the machine's own byte order. Narrow ones keep only their low
    // byte, so callers must hold 8-bit samples within 0 to 255.
    std::vector<uint8_t> bytes(samples.size() * (wide ? 2 : 1));
    for (size_t i = 0; i < samples.size(); ++i) {
        if (wide)
            std::memcpy(&bytes[2 * i], &samples[i], 2);
        else
            bytes[i] = static_cast<uint8_t>(samples[i]);
    }
    return bytes;
}
// The index counts samples, not bytes: wide sample 3 is read from bytes 6 and 7. Copying the two
// bytes avoids any alignment demand on the buffer.
uint16_t SampleAt(const std::vector<uint8_t>& bytes, size_t i, bool wide) {
    if (!wide)
        return bytes[i];
    uint16_t v;
    std::memcpy(&v, &bytes[2 * i], 2);
    return v;
}

// Grid positions that rise strictly at both precisions (distinct high bytes); some grids
// start above 0 and end below the top, so that inputs fall below and beyond them.
std::vector<uint16_t> RandomAxis(std::mt19937& rng, int points, bool fullRange) {
    // The set sorts the high bytes and drops duplicates, which is what makes the axis rise
    // strictly. The filling loop ends only if points is at most 256, and a full-range axis has at
    // least 2 points, since both ends go in first.
    std::set<int> highBytes;
    if (fullRange) {
        highBytes.insert(0);
        highBytes.insert(255);
    }
    while (static_cast<int>(highBytes.size()) < points)
        highBytes.insert(static_cast<int>(rng() % 256));
    // A random low byte cannot upset the order, because neighbours already differ in the high
    // byte: 0x12FF still lies below 0x1300, and their 8-bit forms 0x12 and 0x13 differ too.
    std::vector<uint16_t> axis;
    for (int hb : highBytes)
        axis.push_back(static_cast<uint16_t>(hb << 8 | rng() % 256));
    // High bytes 0 and 255 are surely present here, so moving the ends to 0 and 65535 keeps the
    // order and makes the grid cover the whole input range.
    if (fullRange) {
        axis.front() = 0;
        axis.back() = 65535;
    }
    return axis;
}

// A row that has what the shortcuts look for: runs of one pixel, neighbours in one cell,
// white pixels, values on grid positions and ties between the axes.
std::vector<uint16_t> RandomRow(std::mt19937& rng, size_t pixels, int spp, bool wideIn,
                                const LutPositions& positions) {
    const uint32_t top = wideIn ? 65535 : 255;
    std::vector<uint16_t> s(pixels * spp);
    // Starts at zero, so a first pixel that repeats its predecessor comes out as 0 in its samples.
    uint16_t last[4] = {0, 0, 0, 0};
    for (size_t p = 0; p < pixels; ++p) {
        uint16_t* px = &s[p * spp];
        // Drawn once per pixel, so that its samples follow one pattern: 0 and 1 repeat the last
        // pixel, 2 and 3 move a little from it, 4 is white, 5 takes grid positions, 6 makes the
        // samples equal, and 7 to 9 stay random.
        const int kind = static_cast<int>(rng() % 10);
        for (int k = 0; k < spp; ++k) {
            uint32_t v = rng() % (top + 1);
            if (kind == 0 || kind == 1) {
                v = last[k];
            } else if (kind == 2 || kind == 3) {
                // The move is -2 to +2 steps, so at most 4 in 8 bits or 600 in 16 bits, which
                // often stays in the same cell. It is computed signed and then clamped: from 1, a
                // move of -4 gives -3 and becomes 0.
                const int step = wideIn ? 300 : 2;
                const int moved =
                    static_cast<int>(last[k]) + static_cast<int>(rng() % 5) * step - 2 * step;
                v = static_cast<uint32_t>(moved < 0 ? 0 : (moved > int(top) ? int(top) : moved));
            } else if (kind == 4) {
                v = top;
            } else if (kind == 5) {
                // The remainder gives the fourth sample of a wide pixel an axis too, as there are
                // only three. An 8-bit sample takes the position's high byte.
                const auto& axis = positions[k % 3];
                const uint16_t at = axis[rng() % axis.size()];
                v = wideIn ? at : at >> 8;
            } else if (kind == 6) {
                // Sample 0 was stored in the first pass of this loop, so the later samples can
                // copy it.
                v = k == 0 ? v : px[0];
            }
            px[k] = static_cast<uint16_t>(v);
        }
        // Kept for the next pixel after the samples are complete, whatever their kind, so runs and
        // small moves can follow a white or a random pixel.
        std::memcpy(last, px, spp * sizeof(uint16_t));
    }
    return s;
}

// Converts one random row through the object and checks every pixel against the reference,
// and against converting each pixel in a call of its own (no remembered pixel, cell or
// tetrahedron).
void CheckRow(Object& o, const ReferenceTable& ref, uint32_t flags, int type, std::mt19937& rng,
              const LutPositions& positions, size_t pixels) {
    const bool wideIn = flags & 1, wideOut = flags & 2, high = flags & 4;
    const int spp = type >= 2 ? 4 : 3;
    const int outputs = ref.outputs;
    // A Csc1 object writes its three results into pixels laid out like the input, 4 samples for
    // types 2 and 3. A Csc2 object packs its outputs tightly, whatever the input type.
    const int outSpp = o.csc1 ? spp : outputs;
    const std::vector<uint16_t> samples = RandomRow(rng, pixels, spp, wideIn, positions);
    const std::vector<uint8_t> in = Pack(samples, wideIn);
    std::vector<uint8_t> mask((pixels + 7) / 8);
    // Combining two draws sets a bit with a chance of one in four, so masked pixels occur but most
    // are expected to be converted.
    for (uint8_t& m : mask)
        m = o.csc1 ? static_cast<uint8_t>(rng() & rng()) : 0;
    const size_t outBytes = pixels * outSpp * (wideOut ? 2 : 1);
    // The 16 spare bytes reveal writes past the row, and the same filler later shows whether the
    // sample left out of a 4-sample pixel was touched.
    std::vector<uint8_t> out(outBytes + 16, 0xA5);
    o.SetType(type);
    ASSERT_EQ(o.Convert(in.data(), o.csc1 ? mask.data() : nullptr, pixels, out.data()), 1);
    for (size_t i = outBytes; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xA5) << "written past the row";
    // Same size and filler as the row's buffer, so the whole buffers can be compared, including
    // bytes that neither conversion should write.
    std::vector<uint8_t> single(out.size(), 0xA5);
    const size_t inPixel = spp * (wideIn ? 2 : 1), outPixel = outSpp * (wideOut ? 2 : 1);
    for (size_t p = 0; p < pixels; ++p) {
        // Mask bits run from the highest bit down. The pixel's own bit is moved to the top, where
        // a one-pixel call looks for it: pixel 10 uses mask byte 1 shifted left by 2.
        uint8_t m = (mask[p / 8] << (p % 8)) & 0x80;
        o.Convert(&in[p * inPixel], o.csc1 ? &m : nullptr, 1, &single[p * outPixel]);
    }
    ASSERT_EQ(out, single) << "flags " << flags << " type " << type;

    for (size_t p = 0; p < pixels; ++p) {
        int32_t c[3];
        // The reference works on channels in their own order, so the arrangement is undone here
        // and the input brought to the precision of the calculation.
        for (int k = 0; k < 3; ++k)
            c[k] = InputAtPrecision(samples[p * spp + kSampleAt[type][k]], wideIn, high);
        // A masked pixel keeps the zeros that expect starts with; the reference is not consulted
        // for it.
        const bool masked = o.csc1 && (mask[p / 8] & (0x80 >> (p % 8)));
        std::vector<uint16_t> expect(outputs, 0);
        if (!masked) {
            const std::vector<uint16_t> v = ReferenceConvert(ref, c);
            for (int ch = 0; ch < outputs; ++ch)
                expect[ch] = OutputSample(v[ch], high, wideOut);
        }
        for (int ch = 0; ch < outputs; ++ch) {
            // Csc1 results go back to the positions their channels were read from, while Csc2
            // results stand in channel order. The lookup holds three entries, which suffices
            // because Csc1 tables have three outputs.
            const size_t slot = p * outSpp + (o.csc1 ? kSampleAt[type][ch] : ch);
            ASSERT_EQ(SampleAt(out, slot, wideOut), expect[ch])
                << "flags " << flags << " type " << type << " pixel " << p << " channel " << ch
                << " in " << c[0] << " " << c[1] << " " << c[2];
        }
        // The fourth sample belongs to no channel, at the end of the pixel for type 2 and at its
        // start for type 3, and must still hold the filler.
        if (o.csc1 && spp == 4) {
            const size_t untouched = p * outSpp + (type == 2 ? 3 : 0);
            ASSERT_EQ(SampleAt(out, untouched, wideOut), wideOut ? 0xA5A5 : 0xA5);
        }
    }
}

TEST(LutConvert, Csc2MatchesAPlainInterpolationOnRandomTables) {
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 24; ++trial) {
        // The first trial uses a 17-point grid; the others stay at 2 to 7 points, as the node
        // count grows with the cube.
        const int points = trial == 0 ? 17 : 2 + static_cast<int>(rng() % 6);
        const uint8_t outputs = static_cast<uint8_t>(1 + rng() % 12);
        const uint8_t method = static_cast<uint8_t>(std::vector<int>{0, 4, 5}[trial % 3]);
        // Node values are limited to the bits their coding can hold, 12 for method 4 and 10 for
        // method 5, so that the table and the reference start from the same numbers.
        const uint16_t mask = method == 0 ? 0xFFFF : (method == 4 ? 0xFFF : 0x3FF);
        const Width width =
            method == 0 ? Width::Bits16 : (method == 4 ? Width::Bits12 : Width::Bits10);
        // Alternating by 2 while the method cycles by 3 pairs the three methods with both full and
        // partial grids within six trials.
        const bool full = trial % 2 == 0;
        LutPositions positions;
        for (int k = 0; k < 3; ++k)
            positions.push_back(RandomAxis(rng, points, full));
        std::vector<uint16_t> values(static_cast<size_t>(points) * points * points * outputs);
        for (uint16_t& v : values)
            v = static_cast<uint16_t>(rng() & mask);
        const std::string table = BuildCsc2Lut(positions, outputs, method, values);
        for (uint32_t flags : kFlagSets) {
            Object o;
            ASSERT_TRUE(o.Build(false, table, flags)) << trial;
            const ReferenceTable ref = MakeReference(flags & 4, positions, outputs, values, width);
            for (int type = 0; type < 4; ++type)
                CheckRow(o, ref, flags, type, rng, positions, 120);
        }
    }
}

TEST(LutConvert, Csc1MatchesAPlainInterpolationForEveryNodeCoding) {
    std::mt19937 rng(77);
    // Methods 3 and 7 both carry 8-bit node values, so they share the mask and the reference
    // width.
    const struct {
        uint8_t method;
        uint16_t mask;
        Width width;
    } codings[] = {{0, 0xFFFF, Width::Bits16},
                   {1, 0xFFF, Width::Bits12},
                   {2, 0x3FF, Width::Bits10},
                   {3, 0xFF, Width::Bits8},
                   {7, 0xFF, Width::Bits8}};
    for (const auto& coding : codings) {
        for (int points : {2, 3, 5}) {
            LutPositions positions;
            // Only the 5-point grids may start above 0 or end below the top, which brings in
            // inputs outside the grid.
            for (int k = 0; k < 3; ++k)
                positions.push_back(RandomAxis(rng, points, points != 5));
            const size_t nodes = static_cast<size_t>(points) * points * points;
            std::vector<uint16_t> values(nodes * 3);
            for (uint16_t& v : values)
                v = static_cast<uint16_t>(rng() & coding.mask);
            const std::string table = BuildCsc1Lut(positions, coding.method, values);
            for (uint32_t flags : kFlagSets) {
                Object o;
                ASSERT_TRUE(o.Build(true, table, flags)) << int(coding.method);
                const ReferenceTable ref =
                    MakeReference(flags & 4, positions, 3, values, coding.width);
                for (int type = 0; type < 4; ++type)
                    CheckRow(o, ref, flags, type, rng, positions, 96);
            }
        }
    }
}

// A fixture cell: 2 points per axis over the full range, distinct node values per channel.
std::vector<uint16_t> CellValues(int outputs) {
    // The squared term keeps the nodes from lying on a plane. In channel 0 the steps from node 0
    // to nodes 1 and 2 are 0x1040 and 0x2100, together 0x3140, but node 3 lies 0x3240 above node
    // 0, so a wrong path shows in the result.
    std::vector<uint16_t> v;
    for (int node = 0; node < 8; ++node)
        for (int ch = 0; ch < outputs; ++ch)
            v.push_back(
                static_cast<uint16_t>(0x1000 * (node + 1) + 0x123 * ch + 0x40 * node * node));
    return v;
}

TEST(LutConvert, WhiteGivesTheLastNodeExactly) {
    // Last node of channel 0: 0x8000 + 0x40 * 49 = 0x8C40; channel 1: 0x8D63.
    const std::string table = BuildCsc2Lut(
        {SpacedPositions(2), SpacedPositions(2), SpacedPositions(2)}, 2, 0, CellValues(2));
    // With flag 4 the value passes through 14 bits: 0x8C40 >> 2 = 0x2310, and (0x2310 << 2) |
    // (0x2310 >> 12) = 0x8C42. Channel 1 loses its low bits the same way, from 0x8D63 to 0x8D62.
    const struct {
        uint32_t flags;
        uint16_t white;
        uint16_t expect[2];
    } cases[] = {{0x00, 255, {0x8C, 0x8D}},
                 {0x04, 255, {0x8C, 0x8D}},
                 {0x06, 255, {0x8C42, 0x8D62}},
                 {0x07, 65535, {0x8C42, 0x8D62}},
                 {0x05, 65535, {0x8C, 0x8D}}};
    for (const auto& c : cases) {
        Object o;
        ASSERT_TRUE(o.Build(false, table, c.flags));
        const bool wideIn = c.flags & 1, wideOut = c.flags & 2;
        const std::vector<uint8_t> in = Pack({c.white, c.white, c.white}, wideIn);
        std::vector<uint8_t> out(4, 0);
        ASSERT_EQ(o.Convert(in.data(), nullptr, 1, out.data()), 1);
        EXPECT_EQ(SampleAt(out, 0, wideOut), c.expect[0]) << c.flags;
        EXPECT_EQ(SampleAt(out, 1, wideOut), c.expect[1]) << c.flags;
    }
}

// Inputs at and beyond the last grid position stay in the last interval: the last position
// gives the last node, further out the values run on along the last interval's slope.
TEST(LutConvert, TheLastGridPointIsNeverALowerCorner) {
    const std::vector<uint16_t> axis = {0, 32768, 49152}; // 8-bit: 0, 128, 192
    LutPositions positions = {axis, axis, axis};
    // Along the first axis, with the others at 0, the high bytes are 10, 30 and 90. The slopes of
    // 20 and 60 differ, so a result shows which interval it came from.
    std::vector<uint16_t> values;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 3; ++c)
                values.push_back(static_cast<uint16_t>((10 + 20 * a * a + 3 * b + c) << 8));
    Object o;
    ASSERT_TRUE(o.Build(false, BuildCsc2Lut(positions, 1, 0, values), 0));
    const uint8_t in[] = {192, 0, 0, 250, 0, 0, 255, 0, 0, 128, 0, 0};
    uint8_t out[4] = {};
    ASSERT_EQ(o.Convert(in, nullptr, 4, out), 1);
    // Input 192 is handled as the far end of interval 1: f = (64 x 1024) >> 9 = 128, a full step,
    // so 30 + 60 = 90.
    EXPECT_EQ(out[0], 10 + 80); // node (2, 0, 0)
    // Interval 1 (from 128, step 64, reciprocal 1024): f = (122 x 1024) >> 9 = 244.
    EXPECT_EQ(out[1], 30 + ((244 * 60) >> 7));
    // Input 255 lies 127 above 128, so f = 254 and the result is 30 + 119 = 149, well beyond the
    // last node's 90.
    EXPECT_EQ(out[2], 30 + ((254 * 60) >> 7));
    EXPECT_EQ(out[3], 30); // node (1, 0, 0)
}

// Equal products on two or three axes: the lower axis counts as the larger, so the
// tetrahedron is that of the first matching case. A tie sent down a path that does not
// belong to the order of the products gives a different result.
TEST(LutConvert, TiesBetweenTheProductsTakeTheFirstMatchingCase) {
    const LutPositions positions = {SpacedPositions(2), SpacedPositions(2), SpacedPositions(2)};
    // The corner values rise unevenly, so the six paths through the cell differ. On a tie the node
    // between the two equal axes cancels out: for (100, 100, 40), going through 0x2000 or 0x1000
    // to 0x4000 gives the same sum before rounding.
    std::vector<uint16_t> values = {0x0000, 0x6000, 0x1000, 0xF000, 0x2000, 0x9000, 0x4000, 0xFF00};
    const std::string table = BuildCsc2Lut(positions, 1, 0, values);
    const ReferenceTable ref = MakeReference(false, positions, 1, values, Width::Bits16);
    Object o;
    ASSERT_TRUE(o.Build(false, table, 0));
    // Ties of all three axes, of the two larger products and of the two smaller ones, for each
    // pair of axes, and finally a pixel whose products are all 0.
    const uint8_t pixels[][3] = {{100, 100, 100}, {100, 100, 40}, {100, 40, 40}, {100, 40, 100},
                                 {40, 100, 100},  {40, 100, 40},  {40, 40, 100}, {0, 0, 0}};
    for (const auto& px : pixels) {
        uint8_t out = 0;
        ASSERT_EQ(o.Convert(px, nullptr, 1, &out), 1);
        const int32_t c[3] = {px[0], px[1], px[2]};
        EXPECT_EQ(out, ReferenceConvert(ref, c)[0])
            << int(px[0]) << " " << int(px[1]) << " " << int(px[2]);
    }
    // All three equal: V0 + f x (V3 - V0) with f = (100 x 257) >> 9 = 50.
    uint8_t out = 0;
    o.Convert(pixels[0], nullptr, 1, &out);
    // Only the two end corners count here, 0 and 0xFF, which gives 12750 >> 7 = 99.
    EXPECT_EQ(out, (50 * 0xFF) >> 7);
}

TEST(LutConvert, Csc1Type3With8BitSamplesLeavesTheFirstByteOfEachPixel) {
    const LutPositions positions = {SpacedPositions(2), SpacedPositions(2), SpacedPositions(2)};
    Object o;
    ASSERT_TRUE(o.Build(true, BuildCsc1Lut(positions, 3, CellValues(3)), 0));
    o.SetType(3);
    const uint8_t in[8] = {0x11, 255, 0, 0, 0x22, 0, 0, 255};
    // The first byte of each pixel has its own marker, so a swap between pixels would show too,
    // and the ninth byte guards the end of the row.
    uint8_t out[9] = {0xA1, 0, 0, 0, 0xA2, 0, 0, 0, 0xEE};
    ASSERT_EQ(o.Convert(in, nullptr, 2, out), 1);
    EXPECT_EQ(out[0], 0xA1);
    EXPECT_EQ(out[4], 0xA2);
    EXPECT_EQ(out[8], 0xEE);
    // Type 3 reads c0, c1, c2 from bytes 1 to 3 and writes them back there.
    std::vector<uint16_t> v = CellValues(3);
    // The 8-bit nodes keep the low byte of the fixture's values, so the reference must be cut down
    // likewise: node 1 of channel 0 goes from 0x2040 to 0x40.
    for (uint16_t& x : v)
        x &= 0xFF;
    const ReferenceTable ref = MakeReference(false, positions, 3, v, Width::Bits8);
    const int32_t first[3] = {255, 0, 0}, second[3] = {0, 0, 255};
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(out[1 + ch], ReferenceConvert(ref, first)[ch]) << ch;
        EXPECT_EQ(out[5 + ch], ReferenceConvert(ref, second)[ch]) << ch;
    }
    // Makes sure that the channels really differ at this pixel, since equal ones would hide a
    // wrong output order.
    EXPECT_NE(out[5], out[6]);
}

TEST(LutConvert, AMaskBitMasksOnlyItsOwnPixel) {
    const LutPositions positions = {SpacedPositions(3), SpacedPositions(3), SpacedPositions(3)};
    std::vector<uint16_t> values;
    for (int i = 0; i < 27 * 3; ++i)
        values.push_back(static_cast<uint16_t>(0x100 + i * 0x2F1));
    Object o;
    ASSERT_TRUE(o.Build(true, BuildCsc1Lut(positions, 0, values), 0));
    // The first nine pixels are identical and pixel 0 is masked, so pixel 1 must get the converted
    // colour and not the zeros of its equal predecessor. The other pixels differ, up to 20 + 105 +
    // 100 = 225.
    std::vector<uint8_t> in;
    for (int p = 0; p < 16; ++p)
        for (int k = 0; k < 3; ++k)
            in.push_back(static_cast<uint8_t>(p < 9 ? 90 : 20 + p * 7 + k * 50));
    std::vector<uint8_t> plain(48), masked(48);
    ASSERT_EQ(o.Convert(in.data(), nullptr, 16, plain.data()), 1);
    // The top bit of byte 0 is pixel 0 and the lowest bit of byte 1 is pixel 15, the two ends of
    // the row.
    const uint8_t mask[2] = {0x80, 0x01};
    ASSERT_EQ(o.Convert(in.data(), mask, 16, masked.data()), 1);
    for (int p = 0; p < 16; ++p)
        for (int k = 0; k < 3; ++k) {
            const bool off = p == 0 || p == 15;
            EXPECT_EQ(masked[p * 3 + k], off ? 0 : plain[p * 3 + k]) << p;
        }
    // Without this, a conversion that gave 0 anyway would make the masked pixel 0 prove nothing.
    EXPECT_NE(plain[0], 0);
}

// Converts one pixel with a fixed transform and returns the output sample at slot, counted in
// samples. The 8 filler bytes hold four wide samples, the largest pixel, and a slot that was not
// written reads as 0xA5. The checks are EXPECT ones because ASSERT needs a function that returns
// void.
uint16_t RunFixed(const char* version, uint32_t flags, int type, std::vector<uint16_t> px,
                  const uint8_t* mask = nullptr, size_t slot = 0) {
    Object o;
    EXPECT_TRUE(o.Build(true, BuildCsc1Fixed(version), flags));
    o.SetType(type);
    const std::vector<uint8_t> in = Pack(px, flags & 1);
    std::vector<uint8_t> out(8, 0xA5);
    EXPECT_EQ(o.Convert(in.data(), mask, 1, out.data()), 1);
    return SampleAt(out, slot, flags & 2);
}

TEST(LutFixed, GrayWeighsTheChannelsAndInverts) {
    // 8-bit: (307 x 200 + 615 x 100 + 102 x 50) >> 10 = 125.
    EXPECT_EQ(RunFixed("gray", 0, 0, {200, 100, 50}), 125);
    EXPECT_EQ(RunFixed("gray", 0x10, 0, {200, 100, 50}), 255 - 125);
    // Type 1 reads c2, c1, c0.
    EXPECT_EQ(RunFixed("gray", 0, 1, {50, 100, 200}), 125);
    // 14-bit: 200 -> 12850, 100 -> 6425, 50 -> 3212; (19661 x 12850 + 39322 x 6425 +
    // 6553 x 3212) >> 16 = 8031, to 8 bits 125; inverted: ~8031 & 0xFFFF = 57504 -> 898,
    // whose low byte is 130.
    EXPECT_EQ(RunFixed("gray", 0x04, 0, {200, 100, 50}), 125);
    EXPECT_EQ(RunFixed("gray", 0x14, 0, {200, 100, 50}), 130);
    // 16-bit out: (8031 << 2 | 8031 >> 12) = 32125.
    EXPECT_EQ(RunFixed("gray", 0x06, 0, {200, 100, 50}), 32125);
    const uint8_t mask = 0x80;
    // The mask wins over the inversion: the same pixel unmasked gives 130.
    EXPECT_EQ(RunFixed("gray", 0x10, 0, {200, 100, 50}, &mask), 0);
}

TEST(LutFixed, ThroughWritesTheInputsBackInTheirArrangement) {
    EXPECT_EQ(RunFixed("thrh", 0, 0, {10, 20, 30}, nullptr, 2), 30);
    // Type 2 reverses the channels on reading and again on writing, so the sample comes back to
    // its own place.
    EXPECT_EQ(RunFixed("thrh", 0, 2, {10, 20, 30, 40}, nullptr, 0), 10);
    EXPECT_EQ(RunFixed("thrh", 0, 2, {10, 20, 30, 40}, nullptr, 3), 0xA5);
    EXPECT_EQ(RunFixed("thrh", 0, 3, {10, 20, 30, 40}, nullptr, 0), 0xA5);
    EXPECT_EQ(RunFixed("thrh", 0, 3, {10, 20, 30, 40}, nullptr, 3), 40);
    // 16-bit in and out: v >> 2, then (v << 2) | (v >> 12).
    EXPECT_EQ(RunFixed("thrh", 0x07, 0, {0x1234, 0xFFFF, 0}, nullptr, 0), 0x1234);
    // 0xFFFF becomes 0x3FFF, and refilling the two low bits from the top gives 0xFFFC | 3 =
    // 0xFFFF. For 0x1234 the refill adds 0, and its two low bits were 0 already.
    EXPECT_EQ(RunFixed("thrh", 0x07, 0, {0x1234, 0xFFFF, 0}, nullptr, 1), 0xFFFF);
    const uint8_t mask = 0x80;
    EXPECT_EQ(RunFixed("thrh", 0, 0, {10, 20, 30}, &mask, 1), 0);
}

TEST(LutFixed, BlackMarksWhiteInputAndInvertsWithFlag0x10) {
    EXPECT_EQ(RunFixed("blck", 0, 0, {255, 255, 255}), 255);
    EXPECT_EQ(RunFixed("blck", 0, 0, {255, 254, 255}), 0);
    EXPECT_EQ(RunFixed("blck", 0x10, 0, {255, 255, 255}), 0);
    EXPECT_EQ(RunFixed("blck", 0x10, 0, {255, 254, 255}), 255);
    EXPECT_EQ(RunFixed("blck", 0x10, 0, {0, 0, 0}), 255);
    EXPECT_EQ(RunFixed("blck", 0x16, 0, {0, 0, 0}), 0xFFFF);
    // White is judged after the reduction to 14 bits: 65532 >> 2 and 65535 >> 2 are both 16383, so
    // the middle channel still counts as white.
    EXPECT_EQ(RunFixed("blck", 0x07, 0, {65535, 65532, 65535}), 0xFFFF);
    const uint8_t mask = 0x80;
    // Unmasked, this inverted pixel would give 255; the mask still forces 0.
    EXPECT_EQ(RunFixed("blck", 0x10, 0, {0, 0, 0}, &mask), 0);
}

// A 14-bit object whose grid ends far below the top, with a last step of 1 (reciprocal
// 4,194,304): inputs out there give products beyond 2^31, and sums beyond it too.
TEST(LutConvert, FourteenBitValuesFarBeyondTheGridMatchThe64BitReference) {
    const std::vector<uint16_t> axis = {0, 3996, 4000}; // 14-bit: 0, 999, 1000
    const LutPositions positions = {axis, axis, {0, 2000, 4000}};
    std::vector<uint16_t> values;
    // Values above 65535 wrap, for instance 26 x 2311 + 17333 = 77419 to 11883, so slopes are both
    // rising and falling.
    for (int n = 0; n < 27; ++n)
        for (int ch = 0; ch < 2; ++ch)
            values.push_back(static_cast<uint16_t>((n * 2311 + ch * 17333) & 0xFFFF));
    const std::string table = BuildCsc2Lut(positions, 2, 0, values);
    for (uint32_t flags : {0x04u, 0x06u, 0x07u, 0x05u}) {
        Object o;
        ASSERT_TRUE(o.Build(false, table, flags));
        const ReferenceTable ref = MakeReference(true, positions, 2, values, Width::Bits16);
        const bool wideIn = flags & 1, wideOut = flags & 2;
        // Input 255 becomes 16383, which is 15384 above the lower corner 999, and 15384 x
        // 4,194,304 is about 6.5 x 10^10. Inputs 16 and 15 become 1028 and 963, just beyond the
        // last position and just below 999.
        const std::vector<std::vector<uint16_t>> pixels = {
            {255, 0, 0}, {255, 254, 0}, {254, 255, 255}, {100, 200, 30}, {16, 15, 255}};
        for (std::vector<uint16_t> px : pixels) {
            // Multiplying by 257 repeats the byte in both halves, so both widths reach the same
            // 14-bit value: 200 becomes 51400, and 51400 >> 2 = 12850.
            if (wideIn)
                for (uint16_t& v : px)
                    v = static_cast<uint16_t>(v * 257);
            const std::vector<uint8_t> in = Pack(px, wideIn);
            std::vector<uint8_t> out(4);
            ASSERT_EQ(o.Convert(in.data(), nullptr, 1, out.data()), 1);
            int32_t c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = InputAtPrecision(px[k], wideIn, true);
            const std::vector<uint16_t> expect = ReferenceConvert(ref, c);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ(SampleAt(out, ch, wideOut), OutputSample(expect[ch], true, wideOut))
                    << flags << " " << px[0] << " " << px[1] << " " << px[2];
        }
    }
}

// Below a grid's first position the value is taken as lying on it.
TEST(LutConvert, InputsBelowTheFirstPositionAreHeldOnIt) {
    const std::vector<uint16_t> axis = {0x4000, 0x8000, 0xC000};
    Object o;
    std::vector<uint16_t> values;
    for (int n = 0; n < 27; ++n)
        values.push_back(static_cast<uint16_t>(0x0800 + n * 0x0700));
    ASSERT_TRUE(o.Build(false, BuildCsc2Lut({axis, axis, axis}, 1, 0, values), 0));
    // In 8 bits the grid starts at 0x40, so the first pixel lies below it and the second exactly
    // on it. Both must give the first node, 0x0800, while running on along the slope would give
    // the first pixel less.
    const uint8_t in[6] = {0, 0, 0, 0x40, 0x40, 0x40};
    uint8_t out[2] = {};
    ASSERT_EQ(o.Convert(in, nullptr, 2, out), 1);
    EXPECT_EQ(out[0], 0x08);
    EXPECT_EQ(out[1], 0x08);
}

TEST(LutConvert, MethodFourAndFiveReadOnlyTheLowBitsOfTheirFields) {
    const LutPositions positions = {SpacedPositions(2), SpacedPositions(2), SpacedPositions(2)};
    // The two tables differ only in the top four bits of their fields, which lie outside both the
    // 12-bit and the 10-bit values, so the objects must convert alike.
    std::vector<uint16_t> dirty(8, 0xF000), clean(8, 0);
    dirty[7] = 0xFABC;
    clean[7] = 0x0ABC;
    for (uint8_t method : {4, 5}) {
        Object a, b;
        ASSERT_TRUE(a.Build(false, BuildCsc2Lut(positions, 1, method, dirty), 0x06));
        ASSERT_TRUE(b.Build(false, BuildCsc2Lut(positions, 1, method, clean), 0x06));
        // The white pixel reads the last node, where the fields hold 0xFABC and 0x0ABC; the second
        // pixel mixes several nodes, which brings in the 0xF000 fields.
        const uint8_t in[6] = {255, 255, 255, 100, 50, 25};
        uint16_t x[2], y[2];
        a.Convert(in, nullptr, 2, x);
        b.Convert(in, nullptr, 2, y);
        EXPECT_EQ(x[0], y[0]) << int(method);
        EXPECT_EQ(x[1], y[1]) << int(method);
    }
}

} // namespace
