// csc2 tables through the container: encoder -> container -> ExtractColorTable, for every
// header form and table-file layout, the sizes, the refusals, and the bit-stream rules.
#include "colour/ColorContainer.h"
#include "colour/Csc2Table.h"
#include "tests/colour/ExtractHelpers.h"
#include "tests/support/Csc2Builders.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;
using namespace colour_tests;

namespace {

using Channels = std::vector<std::vector<uint16_t>>;

// Grid cells in one channel: 16 points along each of 3 inputs, 4096 in all. Layouts 2 and 3 spend
// 4 bytes per cell in each value block, which gives the 16384-byte blocks used below.
constexpr size_t kCells = 16 * 16 * 16;
// Bytes in one layout-2 group: 96 header + 2 * 16384 values + 16 * 4 positions + 15 * 4 steps =
// 32988.
constexpr uint32_t kL2Group = 32988;
// Bytes in one layout-3 group: 96 header + 4 * 16384 values + 64 positions + 60 steps + one
// closing zero word = 65760.
constexpr uint32_t kL3Group = 65760;

// Gives each channel its own seed, 31 apart, so that a decoder which swaps or repeats channels
// yields values that differ from the expected ones.
Channels MakeChannels(size_t count, size_t values, int maxValue, uint32_t seed) {
    Channels c;
    for (size_t n = 0; n < count; ++n)
        c.push_back(Walk(seed + static_cast<uint32_t>(n) * 31, values, maxValue));
    return c;
}

// The table goes in behind a plain entry, so a decoder that took offsets from the start of the
// container instead of the start of the entry would fail. It is also the last entry, which makes
// the end of the table the end of the container data.
std::string InContainer(const std::string& table) {
    return BuildColorContainer({{"x_08", "plain"}, {"x_std", table}});
}

// Field of channel n at cell k, as the layouts define it.
uint32_t Layout2Field(const std::vector<uint8_t>& t, size_t n, size_t k) {
    // A group holds six channels in two blocks, three channels to a word with the first in the
    // highest bits. Channel 10 at cell 2 lies in group 1, second block, shift 10: 16 + 32988 + 96
    // + 16384 + 8 = byte 49492.
    const size_t at = 16 + (n / 6) * kL2Group + 96 + ((n % 6) / 3) * 16384 + 4 * k;
    static const int shift[3] = {20, 10, 0};
    return (U32(t, at) >> shift[n % 3]) & 0x3FF;
}
// Layout 3 stores two 16-bit fields per word, so a pair of channels shares a block. The caller
// passes the group and the place in it separately because a variant table puts eight channels in
// group 0, where n / 6 would be wrong. Place 3 at cell 0 is byte 16 + 96 + 16384 + 2 = 16498.
uint16_t Layout3Field(const std::vector<uint8_t>& t, size_t group, size_t inGroup, size_t k) {
    return U16(t, 16 + group * kL3Group + 96 + (inGroup / 2) * 16384 + 4 * k + (inGroup % 2) * 2);
}

// The head and every group's header and position block of a layout-2/3 table file.
void ExpectLayout23Frame(const std::vector<uint8_t>& t, int layout, uint8_t gridCode,
                         uint32_t groups, uint32_t parameter, uint8_t variant,
                         const std::vector<uint32_t>& scaled) {
    // The group size and the value-table size are the two numbers in which the layouts' frames
    // differ. Positions start right after the values, so both offsets below follow from them.
    const uint32_t g = layout == 2 ? kL2Group : kL3Group;
    const uint32_t values = layout == 2 ? 32768 : 65536;
    // The size comes first because the reads below index into the table without a check of their
    // own. ASSERT_EQ returns from the enclosing function, which is why this helper must return
    // void.
    ASSERT_EQ(t.size(), 16 + groups * g);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], gridCode);
    EXPECT_EQ(U16(t, 2), 0);
    // The size word counts the whole file including its 16-byte head: 16 + 2 * 32988 = 65992 for
    // two layout-2 groups.
    EXPECT_EQ(U32(t, 4), t.size());
    EXPECT_EQ(U32(t, 8), groups);
    EXPECT_EQ(U32(t, 12), 0u);
    for (uint32_t i = 0; i < groups; ++i) {
        // The expected header starts as zeros and is compared as a whole 96-byte block, so a stray
        // byte in a field that is not set here fails the test too.
        std::vector<uint8_t> header(96, 0);
        // Writes a word high byte first, whatever the byte order of the host: the layout-2 group
        // size 32988 becomes 00 00 80 DC.
        auto put = [&](size_t at, uint32_t v) {
            for (int b = 0; b < 4; ++b)
                header[at + b] = uint8_t(v >> (24 - 8 * b));
        };
        put(0, 18);
        put(4, parameter);
        put(8, g);
        put(16, 1);
        // Groups are numbered from 1 in their headers, while the loop and the file offsets count
        // from 0.
        put(20, i + 1);
        if (layout == 2) {
            put(24, 0xE0000000);
        } else {
            put(24, 0xC8000000);
            // In the header the variant changes this word alone. The test asks only whether it is
            // nonzero, so variants 1 and 3 expect the same value.
            put(28, variant ? 0x27000002 : 0x05A00000);
            put(32, 0x8000FFFF);
            put(36, 0x8000FFFF);
            put(52, 0x8000FFFF);
        }
        const size_t at = 16 + i * g;
        EXPECT_EQ(std::vector<uint8_t>(t.begin() + at, t.begin() + at + 96), header) << i;
        // Sixteen scaled positions follow the value table, one word each. The step words after
        // them are not checked here but in StepWordsUseTheScaledDistances.
        for (size_t k = 0; k < 16; ++k)
            EXPECT_EQ(U32(t, at + 96 + values + 4 * k), scaled[k]) << i << " " << k;
        // Layout 3 ends each group with a zero word after its 15 steps. In layout 2 the last word
        // of the group is a step, so the check would not hold there.
        if (layout == 3) {
            EXPECT_EQ(U32(t, at + g - 4), 0u);
        }
    }
}

// Expected positions for an evenly spaced grid, scaled so that the last one becomes 1023 or 4095
// and rounded to the nearest integer. In layout 2, k = 1 gives 68.2, hence 68, and k = 8 gives
// 545.6, hence 546; in layout 3 the spacing is exactly 273.
std::vector<uint32_t> EvenScaled(int layout) {
    std::vector<uint32_t> s;
    for (uint32_t k = 0; k < 16; ++k)
        s.push_back(uint32_t(double(k * 4369) / 65535.0 * (layout == 2 ? 1023 : 4095) + 0.5));
    return s;
}

// One layout-2 round trip. For form A the method never reaches the table builder; it only tells
// the test which code width to encode with.
struct Layout2Case {
    const char* label;
    bool formA;
    uint8_t outputs;
    uint8_t method; // form B only; form A "0011" is method 6
    uint8_t gridCode;
};

TEST(Csc2Decode, Layout2RoundTrips) {
    // The channel counts cover a full group (6), two full groups (12), a second group with a
    // single channel (7) and a partly filled group (4). The cases also go through each of the four
    // grid codes of kind 2.
    const Layout2Case cases[] = {{"A 0011, 6 channels", true, 6, 6, 0x25},
                                 {"A 0011, 12 channels", true, 12, 6, 0x48},
                                 {"B 10-bit, 7 channels", false, 7, 22, 0x26},
                                 {"B 12-bit, 4 channels", false, 4, 23, 0x49}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const bool twelve = c.method == 23;
        const Channels channels = MakeChannels(c.outputs, kCells, twelve ? 4095 : 1023, c.outputs);
        const std::string stream =
            EncodeCsc2Stream(twelve ? Csc2Code::Bits12 : Csc2Code::Bits10, channels);
        // An arbitrary pattern of four different bytes: it must turn up unchanged in each group
        // header, and a swapped or dropped byte would show.
        const uint32_t parameter = 0xA1B2C3D4;
        // Form B gets a 16-bit grid code with 0x12 in its high byte, yet the frame check expects
        // only the low byte in the file and zeros after it. The high byte must neither leak into
        // the output nor cause a refusal.
        const std::string table =
            c.formA ? BuildCsc2FormA(false, c.outputs, c.gridCode, parameter, 0,
                                     EvenGridPositions(), stream)
                    : BuildCsc2FormB("0020", c.outputs, c.method, 0x1200 | c.gridCode, 2, 0,
                                     parameter, EvenGridPositions(), stream);
        auto e = Extract(InContainer(table), "x_std");
        ASSERT_TRUE(e.sized);
        ASSERT_TRUE(e.filled);
        EXPECT_TRUE(e.guardsIntact);
        const uint32_t groups = c.outputs > 6 ? 2 : 1;
        ExpectLayout23Frame(e.table, 2, c.gridCode, groups, parameter, 0, EvenScaled(2));
        // Mismatches are counted rather than reported one by one, since a broken decoder could
        // miss up to 49152 cells. The 12-bit values do not fit a layout-2 field, so the comparison
        // keeps their low 10 bits: 3000 is expected back as 952.
        size_t wrong = 0;
        for (size_t n = 0; n < c.outputs; ++n)
            for (size_t k = 0; k < kCells; ++k)
                wrong += Layout2Field(e.table, n, k) != (channels[n][k] & 0x3FFu);
        EXPECT_EQ(wrong, 0u);
        // Channels a table does not have stay 0, and so do the two bits above each cell.
        for (size_t n = c.outputs; n < groups * 6; ++n)
            EXPECT_EQ(Layout2Field(e.table, n, 100), 0u) << n;
        // A sample is enough here: every 97th cell, 43 in all, taken from the first value block.
        for (size_t k = 0; k < kCells; k += 97)
            EXPECT_EQ(U32(e.table, 16 + 96 + 4 * k) >> 30, 0u);
    }
}

// One layout-3 round trip. A nonzero variant changes where the channels go and how many the stream
// must supply, but not the number of groups.
struct Layout3Case {
    const char* label;
    bool formA;
    uint8_t outputs;
    uint8_t method; // form A "0012" is method 8
    uint8_t gridCode;
    uint8_t variant;
};

TEST(Csc2Decode, Layout3RoundTrips) {
    // The two variant cases differ in their group count: 6 channels make one group, while 12 make
    // two, of which only the first receives values.
    const Layout3Case cases[] = {{"A 0012, 4 channels", true, 4, 8, 0x30, 0},
                                 {"A 0012, 9 channels", true, 9, 8, 0x5D, 0},
                                 {"B 12-bit, 12 channels", false, 12, 23, 0x36, 0},
                                 {"B 10-bit, 5 channels", false, 5, 22, 0x50, 0},
                                 {"B variant, 6 channels", false, 6, 23, 0x5A, 3},
                                 {"A 0012 variant, 12 channels", true, 12, 8, 0x5E, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Method 22 is the only 10-bit one in this list. The fields are 16 bits wide, so unlike in
        // layout 2 both widths are compared without a mask.
        const bool twelve = c.method != 22;
        // A variant table carries 8 channels whatever its channel count says.
        const size_t carried = c.variant ? 8 : c.outputs;
        const Channels channels = MakeChannels(carried, kCells, twelve ? 4095 : 1023, 7 + carried);
        const std::string stream =
            EncodeCsc2Stream(twelve ? Csc2Code::Bits12 : Csc2Code::Bits10, channels);
        const uint32_t parameter = 0x00C0FFEE;
        const std::string table =
            c.formA ? BuildCsc2FormA(true, c.outputs, c.gridCode, parameter, c.variant,
                                     EvenGridPositions(), stream)
                    : BuildCsc2FormB("002z", c.outputs, c.method, c.gridCode, 3, c.variant,
                                     parameter, EvenGridPositions(), stream);
        auto e = Extract(InContainer(table), "x_std");
        ASSERT_TRUE(e.filled);
        EXPECT_TRUE(e.guardsIntact);
        const uint32_t groups = c.outputs > 6 ? 2 : 1;
        ExpectLayout23Frame(e.table, 3, c.gridCode, groups, parameter, c.variant, EvenScaled(3));
        size_t wrong = 0;
        for (size_t n = 0; n < carried; ++n)
            for (size_t k = 0; k < kCells; ++k) {
                // Without a variant, channel 7 is the second channel of group 1. With one it stays
                // in group 0 as the eighth channel, in the low half of the fourth block.
                const size_t group = c.variant ? 0 : n / 6;
                const size_t inGroup = c.variant ? n : n % 6;
                wrong += Layout3Field(e.table, group, inGroup, k) != channels[n][k];
            }
        EXPECT_EQ(wrong, 0u);
        if (c.variant && groups == 2) {
            // Group 1 of a variant table keeps an all-zero value table.
            const size_t at = 16 + kL3Group + 96;
            EXPECT_EQ(std::vector<uint8_t>(e.table.begin() + at, e.table.begin() + at + 65536),
                      std::vector<uint8_t>(65536, 0));
        }
    }
}

// One layout-4 round trip. The sub-table count matters only for 3 inputs with 16 points; the other
// cases pass 0 and still expect one table per group.
struct Layout4Case {
    const char* label;
    uint8_t inputs;
    uint8_t points;
    uint8_t subTables;
    uint8_t outputs;
    uint32_t expectedSize;
};

TEST(Csc2Decode, Layout4RoundTrips) {
    // A cell takes 8 bytes, so a table is 4096 * 8 = 32768 bytes for 16 points, 262144 for 32
    // points and 65536 * 8 = 524288 for 4 inputs. The second case adds up to 16 + 2 * (80 + 32768)
    // = 65712.
    const Layout4Case cases[] = {
        {"3 inputs, 16 points, 2 sub-tables", 3, 16, 2, 6, 16 + 80 + 65536},
        {"3 inputs, 16 points, 12 channels", 3, 16, 1, 12, 65712},
        {"3 inputs, 32 points", 3, 32, 0, 4, 16 + 80 + 262144},
        {"4 inputs, 16 points, 12 channels", 4, 16, 0, 12, 16 + 2 * (80 + 524288)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const size_t points = c.inputs == 4 ? 65536 : size_t(c.points) * c.points * c.points;
        const size_t perGroup = c.inputs == 3 && c.points == 16 ? c.subTables : 1;
        const size_t groups = c.outputs > 6 ? 2 : 1;
        std::vector<Channels> tables;
        // Tables are made group by group, with the sub-tables of one group next to each other; the
        // check below indexes them in the same order.
        for (size_t t = 0; t < groups * perGroup; ++t)
            tables.push_back(MakeChannels(6, points, 1023, uint32_t(100 + t * 7)));
        // The length is given because the head contains zero bytes. Its second word is 0x12345678
        // rather than the file size: layout 4 must hand the head through as it stands, whereas the
        // head of layouts 2 and 3 carries the size.
        std::string head("\x00\x25\x00\x00\x12\x34\x56\x78\x00\x00\x00\x02\xAB\xCD\xEF\x01", 16);
        // The 80 bytes run from 1 to 238 in steps of 3 and are all different, so a shifted or
        // shortened copy cannot pass.
        std::string groupHeader;
        for (int b = 0; b < 80; ++b)
            groupHeader += char(b * 3 + 1);
        const std::string image = BuildLayout4Image(c.inputs, c.points, c.subTables,
                                                    uint8_t(groups), head, groupHeader, tables);
        const std::string table =
            BuildCsc2FormC("0030", c.inputs, c.outputs, c.points, 0x25, 4, c.subTables, image);
        auto e = Extract(InContainer(table), "x_std");
        ASSERT_TRUE(e.sized);
        EXPECT_EQ(e.size, c.expectedSize);
        ASSERT_TRUE(e.filled);
        EXPECT_TRUE(e.guardsIntact);
        EXPECT_EQ(std::string(e.table.begin(), e.table.begin() + 16), head);
        const size_t groupSize = (e.table.size() - 16) / groups;
        size_t wrong = 0;
        for (size_t g = 0; g < groups; ++g) {
            const size_t at = 16 + g * groupSize;
            EXPECT_EQ(std::string(e.table.begin() + at, e.table.begin() + at + 80), groupHeader);
            for (size_t j = 0; j < perGroup; ++j) {
                const Channels& ch = tables[g * perGroup + j];
                // Each sub-table spans 32768 bytes. With a single table per group j stays 0, so
                // the larger tables need no other stride.
                const size_t cells = at + 80 + j * 32768;
                for (size_t k = 0; k < points; ++k) {
                    // The two words of a cell lie side by side, and the first channel of each word
                    // sits in the lowest bits, the reverse of layout 2. Channel values 1, 2, 3
                    // give 1 + 2048 + 3145728 = 0x300801.
                    const uint32_t w0 = U32(e.table, cells + 8 * k);
                    const uint32_t w1 = U32(e.table, cells + 8 * k + 4);
                    const uint32_t expect0 = ch[0][k] | ch[1][k] << 10 | uint32_t(ch[2][k]) << 20;
                    const uint32_t expect1 = ch[3][k] | ch[4][k] << 10 | uint32_t(ch[5][k]) << 20;
                    wrong += (w0 != expect0) + (w1 != expect1);
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(Csc2Decode, TableFileSizes) {
    // Three values are no complete table, but they will do: only the size is checked, and whether
    // the decoding succeeds is left open.
    const std::string stream = EncodeCsc2Stream(Csc2Code::Bits10, {{1, 2, 3}});
    struct Case {
        const char* label;
        std::string table;
        uint32_t size;
    } cases[] = {
        {"0011, 4", BuildCsc2FormA(false, 4, 0x25, 0, 0, EvenGridPositions(), stream), 33004},
        {"0011, 6", BuildCsc2FormA(false, 6, 0x25, 0, 0, EvenGridPositions(), stream), 33004},
        {"0011, 7", BuildCsc2FormA(false, 7, 0x25, 0, 0, EvenGridPositions(), stream), 65992},
        {"0011, 12", BuildCsc2FormA(false, 12, 0x25, 0, 0, EvenGridPositions(), stream), 65992},
        {"0012, 4", BuildCsc2FormA(true, 4, 0x30, 0, 0, EvenGridPositions(), stream), 65776},
        {"0012, 6", BuildCsc2FormA(true, 6, 0x30, 0, 0, EvenGridPositions(), stream), 65776},
        {"0012, 7", BuildCsc2FormA(true, 7, 0x30, 0, 0, EvenGridPositions(), stream), 131536},
        {"0012, 12", BuildCsc2FormA(true, 12, 0x30, 0, 0, EvenGridPositions(), stream), 131536},
        {"B kind 2, 8", BuildCsc2FormB("0021", 8, 22, 0, 2, 0, 0, EvenGridPositions(), stream),
         65992},
        {"B kind 3, 5", BuildCsc2FormB("0021", 5, 22, 0, 3, 0, 0, EvenGridPositions(), stream),
         65776},
        {"C 1 sub-table, 6",
         BuildCsc2FormC("0031", 3, 6, 16, 0, 4, 1, std::string(16 + 80 + 32768, '\0')), 32864},
        {"C 1 sub-table, 12",
         BuildCsc2FormC("0031", 3, 12, 16, 0, 4, 1, std::string(16 + 2 * (80 + 32768), '\0')),
         65712},
        // A form B table with method 21, 24 or 25 has a size but no decoder.
        {"B method 21", BuildCsc2FormB("0020", 6, 21, 0, 2, 0, 0, EvenGridPositions(), stream),
         33004},
        {"B method 25", BuildCsc2FormB("0020", 6, 25, 0, 3, 0, 0, EvenGridPositions(), stream),
         65776},
    };
    for (const auto& c : cases) {
        auto e = Extract(InContainer(c.table), "x_std");
        EXPECT_TRUE(e.sized) << c.label;
        EXPECT_EQ(e.size, c.size) << c.label;
    }
}

// Each case spoils one thing in a table that would otherwise be accepted, so the code returned can
// be put down to that one field or length.
TEST(Csc2Decode, BadHeadersAreRefused) {
    const std::string stream = EncodeCsc2Stream(Csc2Code::Bits10, {{1, 2, 3}});
    auto formB = [&](const char* version, uint8_t outputs, uint8_t method, uint8_t kind) {
        return BuildCsc2FormB(version, outputs, method, 0, kind, 0, 0, EvenGridPositions(), stream);
    };
    // The form B builder takes no input or point count, so these two tables are patched in place:
    // byte 8 holds the inputs and byte 10 the points.
    std::string inputs4 = formB("0020", 6, 22, 2);
    inputs4[8] = 4;
    std::string points32 = formB("0020", 6, 22, 2);
    points32[10] = 32;
    // The code tells the causes apart: -3 for an entry that is too short or a form A grid code
    // without a kind, -4 for a version, count, method or layout kind that is not supported.
    struct Case {
        const char* label;
        std::string table;
        int code;
    } cases[] = {
        {"A grid code without a kind",
         BuildCsc2FormA(false, 6, 0x27, 0, 0, EvenGridPositions(), stream), -3},
        {"B layout kind 4", formB("0020", 6, 22, 4), -4},
        {"B layout kind 1", formB("0020", 6, 22, 1), -4},
        {"version 0013", formB("0013", 6, 22, 2), -4},
        {"version 0010", formB("0010", 6, 22, 2), -4},
        {"3 channels", formB("0020", 3, 22, 2), -4},
        {"13 channels", formB("0020", 13, 22, 2), -4},
        {"B method 26", formB("0020", 6, 26, 2), -4},
        {"B 4 inputs", inputs4, -4},
        {"B 32 points", points32, -4},
        {"C layout kind 1", BuildCsc2FormC("0030", 3, 6, 16, 0, 1, 1, std::string(40000, 0)), -4},
        {"B head only", formB("0020", 6, 22, 2).substr(0, 32), -3},
        {"csc2 head cut at 10", formB("0020", 6, 22, 2).substr(0, 10), -3},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.table.begin(), c.table.end());
        DataBlock block{uint32_t(bytes.size()), bytes.data()};
        // The size works both ways: it goes in as the length of the entry and, after a successful
        // parse, comes back as the size of the table file.
        uint32_t size = block.size;
        Csc2Reader reader;
        EXPECT_EQ(ParseCsc2Header(block, 0, size, reader), c.code) << c.label;
        // The same table must also fail through the container, where the caller sees no code, only
        // that no size was reported.
        EXPECT_FALSE(Extract(InContainer(c.table), "x_std").sized) << c.label;
    }
}

// Positions with raw last value 1023 (layout 2) or 4095 (layout 3) scale to themselves.
std::vector<uint16_t> PositionsFromDistances(const std::vector<uint16_t>& d) {
    // Fifteen distances give sixteen positions, since the list starts with 0. Each position is the
    // running sum of the distances before it.
    std::vector<uint16_t> p{0};
    for (uint16_t step : d)
        p.push_back(uint16_t(p.back() + step));
    return p;
}

TEST(Csc2Decode, StepWordsUseTheScaledDistances) {
    const std::string stream10 =
        EncodeCsc2Stream(Csc2Code::Bits10, MakeChannels(6, kCells, 1023, 1));
    // Layout 2: (655360 / d + 5) / 10.
    std::vector<uint16_t> d2 = {1, 100, 70};
    // Twelve distances of 71 fill the list up: 1 + 100 + 70 + 12 * 71 = 1023, so scaling leaves
    // every position as it is and the steps can be worked out by hand.
    d2.resize(15, 71);
    auto e2 = Extract(
        InContainer(BuildCsc2FormA(false, 6, 0x25, 0, 0, PositionsFromDistances(d2), stream10)),
        "x_std");
    ASSERT_TRUE(e2.filled);
    // The step words come after the file head, the group header, the value table and the 16
    // position words.
    const size_t steps2 = 16 + 96 + 32768 + 64;
    // Integer division at both stages: d = 1 gives 655365 / 10 = 65536, d = 100 gives 6558 / 10 =
    // 655, d = 70 gives 9367 / 10 = 936 and d = 71 gives 9235 / 10 = 923.
    EXPECT_EQ(U32(e2.table, steps2 + 0), 65536u);
    EXPECT_EQ(U32(e2.table, steps2 + 4), 655u);
    EXPECT_EQ(U32(e2.table, steps2 + 8), 936u);
    EXPECT_EQ(U32(e2.table, steps2 + 56), 923u);
    EXPECT_EQ(U32(e2.table, steps2 - 4), 1023u); // the last position

    // Layout 3: one range each, marked in the high half.
    std::vector<uint16_t> d3 = {100, 200, 300, 600};
    // Ten distances of 263 and one of 265 bring the sum from 1200 to 4095, the full layout-3
    // scale. The first four distances each fall in a different range.
    d3.resize(14, 263);
    d3.push_back(265);
    const std::string stream12 =
        EncodeCsc2Stream(Csc2Code::Bits12, MakeChannels(4, kCells, 4095, 2));
    auto e3 = Extract(
        InContainer(BuildCsc2FormA(true, 4, 0x30, 0, 0, PositionsFromDistances(d3), stream12)),
        "x_std");
    ASSERT_TRUE(e3.filled);
    const size_t steps3 = 16 + 96 + 65536 + 64;
    // With mark m in the high half, the low half equals 2^(22 - m) / d, rounded. For d = 100, m =
    // 3: 524288 / 100 gives 5243 = 0x147B; for d = 200, m = 2 it is 5243 again; for d = 600, m =
    // 0: 4194304 / 600 gives 6991 = 0x1B4F.
    const uint32_t expected[] = {0x3147B, 0x2147B, 0x11B4F, 0x1B4F, 0x11F26};
    for (size_t k = 0; k < 5; ++k)
        EXPECT_EQ(U32(e3.table, steps3 + 4 * k), expected[k]) << k;
    // The last distance is 265, so 2097152 / 265 rounds to 7914 = 0x1EEA under mark 1.
    EXPECT_EQ(U32(e3.table, steps3 + 4 * 14), 0x11EEAu);

    // Even positions 0..65535: raw distances of 4369 lie in no range, scaled ones (273) do.
    auto even = Extract(
        InContainer(BuildCsc2FormA(true, 4, 0x30, 0, 0, EvenGridPositions(), stream12)), "x_std");
    ASSERT_TRUE(even.filled);
    // All 15 distances are 273 after scaling, so each step is 2097152 / 273, rounded to 7682 =
    // 0x1E02, with mark 1.
    for (size_t k = 0; k < 15; ++k)
        EXPECT_EQ(U32(even.table, steps3 + 4 * k), 0x11E02u) << k;
}

// A step divides by the distance between neighbours and the scaling divides by the last position,
// so a list in which either is zero, or which falls, has no valid result. The decoders must report
// this instead of dividing.
TEST(Csc2Decode, PositionListsWithoutStepsAreRefused) {
    const std::string stream10 =
        EncodeCsc2Stream(Csc2Code::Bits10, MakeChannels(6, kCells, 1023, 1));
    const std::string stream12 =
        EncodeCsc2Stream(Csc2Code::Bits12, MakeChannels(6, kCells, 4095, 1));
    std::vector<uint16_t> equalInside = EvenGridPositions();
    equalInside[5] = equalInside[4];
    std::vector<uint16_t> equalAtEnd = EvenGridPositions();
    equalAtEnd[14] = equalAtEnd[15];
    std::vector<uint16_t> falling = EvenGridPositions();
    // Position 7 takes the value of position 9, so the list rises as far as position 7 and then
    // drops at position 8.
    falling[7] = falling[9];
    const std::vector<uint16_t> zeros(16, 0);
    struct Case {
        const char* label;
        std::string table;
    } cases[] = {
        {"layout 2, equal neighbours", BuildCsc2FormA(false, 6, 0x25, 0, 0, equalInside, stream10)},
        {"layout 2, falling", BuildCsc2FormA(false, 6, 0x25, 0, 0, falling, stream10)},
        {"layout 2, last position 0", BuildCsc2FormA(false, 6, 0x25, 0, 0, zeros, stream10)},
        {"layout 3, equal at the end", BuildCsc2FormA(true, 6, 0x30, 0, 0, equalAtEnd, stream12)},
        {"layout 3, last position 0", BuildCsc2FormA(true, 6, 0x30, 0, 0, zeros, stream12)},
    };
    for (const auto& c : cases) {
        auto e = Extract(InContainer(c.table), "x_std");
        EXPECT_TRUE(e.sized) << c.label; // the head is sound; the decoding fails
        EXPECT_FALSE(e.filled) << c.label;
        EXPECT_TRUE(e.guardsIntact) << c.label;

        // Extract shows only that nothing was filled, so the decoder is called directly as well to
        // pin its return code. The parse has to come first: it sets up the reader and supplies the
        // size of the output buffer.
        std::vector<uint8_t> bytes(c.table.begin(), c.table.end());
        DataBlock block{uint32_t(bytes.size()), bytes.data()};
        uint32_t size = block.size;
        Csc2Reader reader;
        ASSERT_EQ(ParseCsc2Header(block, 0, size, reader), 0);
        std::vector<uint8_t> out(size);
        DataBlock target{size, out.data()};
        // The grid code picks the decoder: 0x25 is kind 2 and 0x30 is kind 3, the two codes used
        // in the cases above.
        EXPECT_EQ(GridCodeKind(uint8_t(reader.gridCode)) == 2 ? DecodeLayout2Table(target, reader)
                                                              : DecodeLayout3Table(target, reader),
                  -1)
            << c.label;
    }
}

TEST(Csc2Decode, DecodersStayInsideTheTableFile) {
    // Here the size of the file and the layout to be written disagree. A layout-3 file with one
    // group takes 65776 bytes and the buffer has only 33004, so the decoder must refuse; the
    // guards show that nothing was written outside the buffer.
    const std::string stream10 =
        EncodeCsc2Stream(Csc2Code::Bits10, MakeChannels(6, kCells, 1023, 3));
    // "0011" sizes the file for layout 2, but grid code 0x30 names layout 3.
    auto a = Extract(
        InContainer(BuildCsc2FormA(false, 6, 0x30, 0, 0, EvenGridPositions(), stream10)), "x_std");
    EXPECT_TRUE(a.sized);
    EXPECT_EQ(a.size, 33004u);
    EXPECT_FALSE(a.filled);
    EXPECT_TRUE(a.guardsIntact);

    // A form C table laid out as layout 2 or 3 has no 16-point cells to fill when it has 32
    // points; with 16 points it has them, and only as far as its own size.
    const std::string image32(16 + 80 + 262144, '\x11');
    auto c32 = Extract(InContainer(BuildCsc2FormC("0030", 3, 6, 32, 0x30, 3, 0, image32)), "x_std");
    EXPECT_TRUE(c32.sized);
    EXPECT_FALSE(c32.filled);
    EXPECT_TRUE(c32.guardsIntact);
    auto c16 = Extract(InContainer(BuildCsc2FormC("0030", 3, 6, 16, 0x30, 3, 1,
                                                  std::string(16 + 80 + 32768, '\0'))),
                       "x_std");
    EXPECT_TRUE(c16.sized);
    EXPECT_EQ(c16.size, 32864u); // smaller than one layout-3 group
    EXPECT_FALSE(c16.filled);
    EXPECT_TRUE(c16.guardsIntact);
}

TEST(Csc2Decode, Layout4EntryMustHoldTheWholeImage) {
    const std::vector<Channels> tables = {MakeChannels(6, kCells, 1023, 9)};
    const std::string image =
        BuildLayout4Image(3, 16, 1, 1, std::string(16, '\0'), std::string(80, '\0'), tables);
    const std::string table = BuildCsc2FormC("0030", 3, 6, 16, 0x25, 4, 1, image);
    // The complete entry is the control case: it proves that the refusals below come from the
    // missing byte and the raised count. Its grid code is of kind 2, yet layout kind 4 decides how
    // the table is read.
    EXPECT_TRUE(Extract(InContainer(table), "x_std").filled);
    auto cut = Extract(InContainer(table.substr(0, table.size() - 1)), "x_std");
    EXPECT_FALSE(cut.sized);
    // More sub-tables than the entry carries.
    std::string more = table;
    // Byte 19 is the sub-table count of form C. Two sub-tables would need 32768 more bytes than
    // the image holds, so the head is refused before any size is reported.
    more[19] = 2;
    EXPECT_FALSE(Extract(InContainer(more), "x_std").sized);
}

TEST(Csc2Decode, ValuesAreMaskedToTheirTenBitField) {
    // The value wraps to 16 bits, not to 10: 1100 in a 10-bit field keeps its low 10 bits and
    // leaves its neighbours alone.
    std::vector<uint16_t> ch0(kCells, 1100), ch1(kCells, 2000), ch2(kCells, 5);
    // Cell 0 stays within 10 bits as a reference; the values that are too wide begin at cell 1.
    ch0[0] = 1000;
    ch1[0] = 1023;
    const Channels channels = {ch0, ch1, ch2, ch2, ch2, ch2};
    const std::string stream = EncodeCsc2Stream(Csc2Code::Bits10, channels);
    auto e = Extract(
        InContainer(BuildCsc2FormB("0020", 6, 22, 0x25, 2, 0, 0, EvenGridPositions(), stream)),
        "x_std");
    ASSERT_TRUE(e.filled);
    EXPECT_EQ(U32(e.table, 16 + 96), 1000u << 20 | 1023u << 10 | 5u);
    // 1100 keeps 76 and 2000 keeps 976. Without the mask, bit 10 of channel 1 would spill into the
    // field of channel 0.
    EXPECT_EQ(U32(e.table, 16 + 96 + 4), (1100u & 0x3FF) << 20 | (2000u & 0x3FF) << 10 | 5u);

    // Layout 4 masks the same way.
    const std::vector<Channels> tables = {channels};
    const std::string image =
        BuildLayout4Image(3, 16, 1, 1, std::string(16, '\0'), std::string(80, '\0'), tables);
    auto e4 = Extract(InContainer(BuildCsc2FormC("0030", 3, 6, 16, 0x25, 4, 1, image)), "x_std");
    ASSERT_TRUE(e4.filled);
    // Cell 1 starts 8 bytes in, not 4, because a layout-4 cell has two words. Channel 0 is now in
    // the lowest bits.
    EXPECT_EQ(U32(e4.table, 16 + 80 + 8), (1100u & 0x3FF) | (2000u & 0x3FF) << 10 | 5u << 20);
}

TEST(Csc2Decode, StreamEndingAtTheEntryEndIsReadToItsLastWord) {
    // Form B puts the stream last: its final word is the last 4 bytes of the entry, and the
    // refill takes a word whenever all 4 of its bytes lie inside the table.
    Channels channels = MakeChannels(6, kCells, 1023, 21);
    // The last 40 values of the last channel become a plain ramp from 56 to 95. They sit at the
    // very end of the stream, so a refill that stopped one word short would spoil them.
    for (size_t k = kCells - 40; k < kCells; ++k)
        channels[5][k] = uint16_t(k % 1000);
    const std::string stream = EncodeCsc2Stream(Csc2Code::Bits10, channels);
    auto e = Extract(
        InContainer(BuildCsc2FormB("0020", 6, 22, 0x25, 2, 0, 0, EvenGridPositions(), stream)),
        "x_std");
    ASSERT_TRUE(e.filled);
    for (size_t k = kCells - 40; k < kCells; ++k)
        EXPECT_EQ(Layout2Field(e.table, 5, k), channels[5][k]) << k;
}

TEST(Csc2Decode, StreamThatEndsEarlyStillDecodes) {
    const Channels channels = MakeChannels(6, kCells, 1023, 5);
    const std::string stream = EncodeCsc2Stream(Csc2Code::Bits10, channels);
    // Keep a quarter of the stream: the first channel's opening values are in it, the rest
    // are read on from the last word loaded.
    const std::string cut = stream.substr(0, stream.size() / 4 / 4 * 4);
    auto e =
        Extract(InContainer(BuildCsc2FormB("0020", 6, 22, 0x25, 2, 0, 0, EvenGridPositions(), cut)),
                "x_std");
    ASSERT_TRUE(e.filled);
    EXPECT_TRUE(e.guardsIntact);
    // Only the first 200 values of channel 0 are compared. What the decoder makes of the cells
    // past the cut is left open; it just has to finish and stay inside the buffer.
    for (size_t k = 0; k < 200; ++k)
        EXPECT_EQ(Layout2Field(e.table, 0, k), channels[0][k]) << k;
}

TEST(Csc2Decode, FieldStartingInTheSecondWord) {
    // A channel's raw first value is not followed by a refill: when the channel before it
    // ends late in a word, the next field starts in the second word of the bit buffer.
    for (Csc2Code code : {Csc2Code::Bits10, Csc2Code::Bits12}) {
        const bool twelve = code == Csc2Code::Bits12;
        const int raw = twelve ? 12 : 10;
        Channels channels;
        size_t bits = 0;
        // Searches for a first channel of suitable length. The raw value of the next channel
        // starts at bits % 32 and must end 0 to 7 bits into the second word: a 10-bit value
        // starting at bit 25 ends at 35, so the field after it begins at bit 3 of the second word.
        for (uint32_t seed = 1; seed < 200; ++seed) {
            channels = MakeChannels(4, kCells, twelve ? 4095 : 1023, seed);
            Csc2BitWriter w;
            EncodeCsc2Channel(w, code, channels[0]);
            bits = w.BitCount();
            if (bits % 32 + raw >= 32 && bits % 32 + raw < 40)
                break;
        }
        // If no seed had matched, the rest would pass without reaching the case it is meant for,
        // so the test stops here instead.
        ASSERT_GE(bits % 32 + raw, 32u);
        const std::string stream = EncodeCsc2Stream(code, channels);
        auto e = Extract(InContainer(BuildCsc2FormB("0020", 4, twelve ? 23 : 22, 0x30, 3, 0, 0,
                                                    EvenGridPositions(), stream)),
                         "x_std");
        ASSERT_TRUE(e.filled);
        size_t wrong = 0;
        for (size_t n = 0; n < 4; ++n)
            for (size_t k = 0; k < kCells; ++k)
                wrong += Layout3Field(e.table, 0, n, k) != channels[n][k];
        EXPECT_EQ(wrong, 0u) << raw;
    }
}

TEST(Csc2Decode, PackedMethodWithoutReaderFailsAtDecoding) {
    // The stream is complete and well formed, so a failure to fill can only come from the method
    // number.
    const std::string stream = EncodeCsc2Stream(Csc2Code::Bits10, MakeChannels(6, kCells, 1023, 4));
    for (uint8_t method : {21, 24, 25}) {
        auto e = Extract(InContainer(BuildCsc2FormB("0020", 6, method, 0x25, 2, 0, 0,
                                                    EvenGridPositions(), stream)),
                         "x_std");
        EXPECT_TRUE(e.sized) << int(method);
        EXPECT_FALSE(e.filled) << int(method);
        EXPECT_TRUE(e.guardsIntact);
    }
    // Method 7 is set by hand on an empty reader, which tests the selection alone, without a
    // header parse before it.
    Csc2Reader reader{};
    reader.method = 7;
    EXPECT_EQ(SelectValueReader(reader), -4);
}

TEST(Csc2Decode, GridCodeKinds) {
    // The expected table starts at 0, meaning no layout, and the test runs through all 256 codes.
    // Gaps are therefore checked as well: 0x27, 0x37 and 0x5B must give 0 although their
    // neighbours have a kind.
    int kinds[256] = {};
    for (int c : {0x25, 0x26, 0x48, 0x49})
        kinds[c] = 2;
    for (int c = 0x30; c <= 0x36; ++c)
        kinds[c] = 3;
    for (int c = 0x50; c <= 0x5A; ++c)
        kinds[c] = 3;
    kinds[0x5D] = kinds[0x5E] = 3;
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(GridCodeKind(uint8_t(c)), kinds[c]) << c;
}

} // namespace
