// Composition of a table file with a csc1 correction: the size queries, the work area's
// sample points, identity and channel-swapping corrections on every layout, the resampled
// layout-4 frame, and the refusals of sources that are short, 8-channel variants or
// otherwise unfit.
#include "colour/ColorCompose.h"
#include "colour/ColorLut.h"
#include "tests/colour/ExtractHelpers.h"
#include "tests/support/LutBuilders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace testing_support;
using namespace colour_tests;

namespace {

constexpr uint32_t kL2 = 32988, kL3 = 65760;

DataBlock Block(std::string& t) {
    return DataBlock{static_cast<uint32_t>(t.size()), reinterpret_cast<uint8_t*>(&t[0])};
}

struct Composition {
    uint32_t work = 0;   // the size query's answer
    uint32_t size = 0;   // the result size it wrote
    uint32_t filled = 0; // the fill call's answer
    bool guardsIntact = true;
    std::vector<uint8_t> result;
    std::vector<uint8_t> area;
};

Composition Compose(std::string correction, std::string source, uint8_t target) {
    Composition c;
    DataBlock corr = Block(correction), src = Block(source), result{0, nullptr};
    c.work = ComposeColorTable(&corr, &src, &result, target, nullptr);
    c.size = result.size;
    if (!c.work)
        return c;
    c.area.assign(c.work, 0xEE);
    std::vector<uint8_t> buffer(c.size + kGuardBytes, 0);
    std::memset(buffer.data() + c.size, kGuard, kGuardBytes);
    result.data = buffer.data();
    c.filled = ComposeColorTable(&corr, &src, &result, target, c.area.data());
    for (size_t i = c.size; i < buffer.size(); ++i)
        c.guardsIntact = c.guardsIntact && buffer[i] == kGuard;
    buffer.resize(c.size);
    c.result = std::move(buffer);
    return c;
}

// Fields of the result, read as the layouts define them.
uint32_t Layout2Field(const std::vector<uint8_t>& t, uint32_t n, uint32_t a, uint32_t b,
                      uint32_t c) {
    static const int shift[3] = {20, 10, 0};
    const size_t at = 16 + (n / 6) * kL2 + 96 + ((n % 6) / 3) * 16384 + a * 1024 + b * 64 + c * 4;
    return U32(t, at) >> shift[n % 3] & 0x3FF;
}
uint32_t Layout3Field(const std::vector<uint8_t>& t, uint32_t n, uint32_t a, uint32_t b,
                      uint32_t c) {
    return U16(t, 16 + (n / 6) * kL3 + 96 + ((n % 6) / 2) * 16384 + a * 1024 + b * 64 + c * 4 +
                      (n % 2) * 2);
}
uint32_t Layout4Field(const std::vector<uint8_t>& t, uint32_t points, uint32_t subTables,
                      uint32_t n, uint32_t j, uint32_t a, uint32_t b, uint32_t c) {
    const uint32_t group = 80 + (points == 32 ? 262144 : subTables * 32768);
    const size_t cell =
        points == 32 ? a * 8192 + b * 256 + c * 8 : j * 32768 + a * 2048 + b * 128 + c * 8;
    return U32(t, 16 + (n / 6) * group + 80 + cell + 4 * ((n % 6) / 3)) >> (10 * (n % 3)) & 0x3FF;
}

// A source linear in the node indices, different on every axis, channel and sub-table, so a
// swapped axis, channel or sub-table shows; scale keeps it inside 10 or 12 bits.
double Linear(uint32_t n, uint32_t j, double a, double b, double c, double scale) {
    return scale * (12 * a + 3 * b + 1 * c + 2 * n + 5 * j);
}
TableFileValue LinearValue(double scale) {
    return [scale](uint32_t n, uint32_t j, uint32_t a, uint32_t b, uint32_t c) {
        return static_cast<uint16_t>(Linear(n, j, a, b, c, scale) + 0.5);
    };
}

// A csc1 correction that sends (x, y, z) to (z, y, x).
std::string SwapCorrection() {
    std::vector<uint16_t> nodes;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c)
                for (int v : {c, b, a})
                    nodes.push_back(static_cast<uint16_t>(v * 65535));
    return BuildCsc1Lut({SpacedPositions(2), SpacedPositions(2), SpacedPositions(2)}, 0, nodes);
}

TEST(ComposeColorTable, SizeQueriesFollowTheLayoutAndTargetGrid) {
    const std::string thrh = BuildCsc1Fixed("thrh");
    const TableFileValue zero = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
        return uint16_t(0);
    };
    const struct {
        const char* what;
        std::string source;
        uint8_t target;
        uint32_t size; // 0: refused
    } cases[] = {
        {"layout 2, 16", BuildLayout2File(1, zero), 16, 16 + kL2},
        {"layout 2, 32", BuildLayout2File(1, zero), 32, 0},
        {"layout 3, 16", BuildLayout3File(2, zero), 16, 16 + 2 * kL3},
        {"layout 3, 32", BuildLayout3File(1, zero), 32, 0},
        {"layout 4, 2 sub-tables, 16", BuildLayout4File(1, 16, 2, zero), 16, 16 + 65616},
        {"layout 4, 2 sub-tables, 2 groups, 16", BuildLayout4File(2, 16, 2, zero), 16,
         16 + 2 * 65616},
        {"layout 4, 2 sub-tables, 32", BuildLayout4File(1, 16, 2, zero), 32, 0},
        {"layout 4, 4 sub-tables, 16", BuildLayout4File(1, 16, 4, zero), 16, 16 + 131152},
        {"layout 4, 1 sub-table, 32", BuildLayout4File(2, 16, 1, zero), 32, 16 + 2 * 262224},
        {"layout 4, 32 points, 16", BuildLayout4File(1, 32, 1, zero), 16, 16 + 32848},
        {"layout 4, 32 points, 32", BuildLayout4File(1, 32, 1, zero), 32, 16 + 262224},
        {"layout 4, 8", BuildLayout4File(1, 16, 1, zero), 8, 0},
    };
    for (const auto& c : cases) {
        std::string correction = thrh, source = c.source;
        DataBlock corr = Block(correction), src = Block(source), result{0, nullptr};
        const uint32_t work = ComposeColorTable(&corr, &src, &result, c.target, nullptr);
        EXPECT_EQ(work != 0, c.size != 0) << c.what;
        if (c.size)
            EXPECT_EQ(result.size, c.size) << c.what;
    }
}

// The work area holds its parts in order; the sample points of a 16-point target are the
// multiples of 4,369, axis 0 slowest.
TEST(ComposeColorTable, SamplesTheTargetGridAtItsGridValues) {
    std::string thrh = BuildCsc1Fixed("thrh");
    const Composition c = Compose(thrh, BuildLayout3File(1, LinearValue(15)), 16);
    ASSERT_NE(c.filled, 0u);
    EXPECT_EQ(c.filled, c.work);
    DataBlock corr = Block(thrh);
    const uint32_t correction = Csc1LutCreate(&corr, 0x07, nullptr);
    // One output-channel object for 6 channels over 16 points, measured on a head.
    uint8_t head[12] = {'c', 's', 'c', '2', '0', '0', '1', '0', 3, 6, 16, 0};
    const uint32_t unpacked = 12 + 96 + 12 * 4096;
    const DataBlock h{unpacked, head};
    const uint32_t object = Csc2LutCreate(&h, 0x07, nullptr);
    const size_t samples = correction + object + unpacked;
    ASSERT_EQ(c.work, samples + 2 * 4096 * 6 + 4096 * 12);
    for (uint32_t p = 0; p < 4096; ++p) {
        uint16_t v[3];
        std::memcpy(v, &c.area[samples + 6 * p], 6);
        EXPECT_EQ(v[0], 4369 * (p / 256)) << p;
        EXPECT_EQ(v[1], 4369 * (p / 16 % 16)) << p;
        ASSERT_EQ(v[2], 4369 * (p % 16)) << p;
    }
}

// "thrh" leaves every node where it is, so the result is the source up to the truncations:
// exact on the nodes, within one unit where a coordinate is the last (the products there
// fall one short of the full step).
TEST(ComposeColorTable, AnIdentityCorrectionGivesTheSourceBack) {
    struct Case {
        const char* what;
        std::string source;
        int layout;
        uint32_t points, subTables, groups;
    };
    const Case cases[] = {
        {"layout 2", BuildLayout2File(2, LinearValue(3)), 2, 16, 1, 2},
        {"layout 3", BuildLayout3File(2, LinearValue(15)), 3, 16, 1, 2},
        {"layout 4, 2 sub-tables", BuildLayout4File(1, 16, 2, LinearValue(3)), 4, 16, 2, 1},
        {"layout 4, 32 points", BuildLayout4File(1, 32, 1, LinearValue(1.5)), 4, 32, 1, 1},
    };
    for (const Case& k : cases) {
        const Composition c = Compose(BuildCsc1Fixed("thrh"), k.source, k.points);
        ASSERT_NE(c.filled, 0u) << k.what;
        EXPECT_TRUE(c.guardsIntact) << k.what;
        const std::vector<uint8_t> src(k.source.begin(), k.source.end());
        ASSERT_EQ(c.result.size(), src.size()) << k.what;
        // The frame is the source's.
        EXPECT_TRUE(std::equal(src.begin(), src.begin() + 112, c.result.begin())) << k.what;
        const uint32_t last = k.points - 1;
        for (uint32_t j = 0; j < k.subTables; ++j)
            for (uint32_t n = 0; n < 6 * k.groups; ++n)
                for (uint32_t a = 0; a < k.points; ++a)
                    for (uint32_t b = 0; b < k.points; ++b)
                        for (uint32_t cc = 0; cc < k.points; ++cc) {
                            uint32_t got, want;
                            if (k.layout == 2) {
                                got = Layout2Field(c.result, n, a, b, cc);
                                want = Layout2Field(src, n, a, b, cc);
                            } else if (k.layout == 3) {
                                got = Layout3Field(c.result, n, a, b, cc);
                                want = Layout3Field(src, n, a, b, cc);
                            } else {
                                got = Layout4Field(c.result, k.points, k.subTables, n, j, a, b, cc);
                                want = Layout4Field(src, k.points, k.subTables, n, j, a, b, cc);
                            }
                            const bool edge = a == last || b == last || cc == last;
                            const uint32_t slack = edge && !(a == last && b == last && cc == last);
                            ASSERT_LE(std::abs(int(got) - int(want)), int(slack))
                                << k.what << " j " << j << " n " << n << " at " << a << " " << b
                                << " " << cc;
                        }
    }
}

// result(x) = source(correction(x)): through a correction that swaps axes 0 and 2, node
// (a, b, c) of the result holds the source near (c, b, a), also on a layout-4 table with a
// 16-point target (its sub-tables packed back one by one), when resampling to 32 points, and
// in the second group (channels 6 to 11), which a copied frame would otherwise leave as the
// source had it.
TEST(ComposeColorTable, TheCorrectionIsAppliedBeforeTheSource) {
    struct Case {
        const char* what;
        std::string source;
        int layout;
        uint32_t points, subTables, target;
        double scale;
        uint32_t groups;
    };
    const Case cases[] = {
        {"layout 2", BuildLayout2File(1, LinearValue(3)), 2, 16, 1, 16, 3, 1},
        {"layout 3", BuildLayout3File(1, LinearValue(15)), 3, 16, 1, 16, 15, 1},
        {"layout 4, 3 sub-tables", BuildLayout4File(1, 16, 3, LinearValue(3)), 4, 16, 3, 16, 3, 1},
        {"layout 4, 16 to 32", BuildLayout4File(1, 16, 1, LinearValue(3)), 4, 16, 1, 32, 3, 1},
        {"layout 2, 2 groups", BuildLayout2File(2, LinearValue(3)), 2, 16, 1, 16, 3, 2},
        {"layout 3, 2 groups", BuildLayout3File(2, LinearValue(15)), 3, 16, 1, 16, 15, 2},
        {"layout 4, 2 groups, 16 to 32", BuildLayout4File(2, 16, 1, LinearValue(3)), 4, 16, 1, 32,
         3, 2},
    };
    for (const Case& k : cases) {
        const Composition c = Compose(SwapCorrection(), k.source, k.target);
        ASSERT_NE(c.filled, 0u) << k.what;
        EXPECT_TRUE(c.guardsIntact) << k.what;
        // The correction's own interpolation moves a point by up to about 2% of a node
        // step (its fractions come in steps of 16 of 16,383); the steepest axis rises by
        // 12 x scale per step. A swapped axis or channel is far outside that.
        const double tolerance = 1.0 + 0.25 * k.scale;
        const double toSource = (k.points - 1.0) / (k.target - 1.0);
        for (uint32_t j = 0; j < k.subTables; ++j)
            for (uint32_t n = 0; n < 6 * k.groups; ++n)
                for (uint32_t a = 0; a < k.target; a += 3)
                    for (uint32_t b = 0; b < k.target; b += 2)
                        for (uint32_t cc = 0; cc < k.target; ++cc) {
                            uint32_t got;
                            if (k.layout == 2)
                                got = Layout2Field(c.result, n, a, b, cc);
                            else if (k.layout == 3)
                                got = Layout3Field(c.result, n, a, b, cc);
                            else
                                got = Layout4Field(c.result, k.target, k.subTables, n, j, a, b, cc);
                            // Axes 0 and 2 swapped, in source node units.
                            const double want =
                                Linear(n, j, cc * toSource, b * toSource, a * toSource, k.scale);
                            ASSERT_NEAR(got, want, tolerance)
                                << k.what << " j " << j << " n " << n << " at " << a << " " << b
                                << " " << cc;
                        }
    }
}

// A new grid gets new group headers: the new size, the carried words, the grid mark.
TEST(ComposeColorTable, ResamplingWritesNewGroupHeaders) {
    const std::string source = BuildLayout4File(2, 16, 1, LinearValue(3));
    const Composition up = Compose(BuildCsc1Fixed("thrh"), source, 32);
    ASSERT_NE(up.filled, 0u);
    const std::vector<uint8_t> src(source.begin(), source.end());
    EXPECT_TRUE(std::equal(src.begin(), src.begin() + 16, up.result.begin()));
    for (uint32_t i = 0; i < 2; ++i) {
        const size_t to = 16 + i * 262224, from = 16 + i * 32848;
        EXPECT_EQ(U32(up.result, to), 18u);
        EXPECT_EQ(U32(up.result, to + 4), 262224u);
        EXPECT_EQ(U32(up.result, to + 8), 1u);
        EXPECT_EQ(U32(up.result, to + 12), U32(src, from + 12));
        EXPECT_TRUE(std::equal(src.begin() + from + 32, src.begin() + from + 44,
                               up.result.begin() + to + 32));
        EXPECT_EQ(U32(up.result, to + 64), 1u);
        EXPECT_EQ(U32(up.result, to + 68), 0u);
    }
    const Composition down =
        Compose(BuildCsc1Fixed("thrh"), BuildLayout4File(1, 32, 1, LinearValue(1.5)), 16);
    ASSERT_NE(down.filled, 0u);
    EXPECT_EQ(U32(down.result, 16 + 4), 32848u);
    EXPECT_EQ(U32(down.result, 16 + 64), 0u);
    // Node (1, 2, 3) of the 16-point grid lies at (2.07, 4.13, 6.2) of the 32-point source.
    EXPECT_NEAR(Layout4Field(down.result, 16, 1, 0, 0, 1, 2, 3),
                Linear(0, 0, 31.0 / 15, 62.0 / 15, 93.0 / 15, 1.5), 1.5);
}

TEST(ComposeColorTable, RefusesSourcesItCannotReadWhole) {
    const std::string thrh = BuildCsc1Fixed("thrh");
    const TableFileValue v = LinearValue(3);
    const std::string l2 = BuildLayout2File(1, v), l3 = BuildLayout3File(2, LinearValue(15));
    const std::string l4 = BuildLayout4File(1, 16, 2, v);
    std::string badByte0 = l3, badWord16 = l3, noGroups = l3;
    badByte0[0] = 1;
    badWord16[19] = 17;
    noGroups[11] = 0;
    std::string longer2 = l2 + std::string(4, '\0');
    // 43 groups would be 258 channels, 2 once counted in the unpacked table's head byte.
    const std::string manyGroups = BuildLayout2File(43, v);
    const struct {
        const char* what;
        std::string source;
    } cases[] = {
        {"layout 2 a byte short", l2.substr(0, l2.size() - 1)},
        {"layout 3 a byte short", l3.substr(0, l3.size() - 1)},
        {"layout 3 missing its second group", l3.substr(0, 16 + kL3)},
        {"layout 4 a byte short", l4.substr(0, l4.size() - 1)},
        {"head and first group header only", l3.substr(0, 112)},
        {"shorter than a group header", l4.substr(0, 95)},
        {"variant word at group offset 24", BuildLayout3File(1, v, 24)},
        {"variant word at group offset 28", BuildLayout3File(1, v, 28)},
        {"byte 0 not 0", badByte0},
        {"group word not 18", badWord16},
        {"no groups", noGroups},
        {"layout 2 longer than its groups", longer2},
        {"three groups", BuildLayout3File(3, v)},
        {"43 groups", manyGroups},
    };
    for (const auto& c : cases) {
        std::string correction = thrh, source = c.source;
        DataBlock corr = Block(correction), src = Block(source), result{0, nullptr};
        EXPECT_EQ(ComposeColorTable(&corr, &src, &result, 16, nullptr), 0u) << c.what;
    }
    // A bad correction, and a result buffer smaller than the result.
    std::string source = l3, correction = thrh;
    DataBlock corr = Block(correction), src = Block(source), result{0, nullptr};
    for (const char* version : {"none", "gray", "blck"}) {
        std::string badCorrection = BuildCsc1Fixed(version);
        DataBlock bad = Block(badCorrection);
        EXPECT_EQ(ComposeColorTable(&bad, &src, &result, 16, nullptr), 0u) << version;
    }
    const uint32_t work = ComposeColorTable(&corr, &src, &result, 16, nullptr);
    ASSERT_NE(work, 0u);
    std::vector<uint8_t> area(work), buffer(result.size);
    DataBlock small{result.size - 1, buffer.data()};
    EXPECT_EQ(ComposeColorTable(&corr, &src, &small, 16, area.data()), 0u);
}

// A layout-4 source longer than its groups: the copy stops at the result's size.
TEST(ComposeColorTable, CopiesAtMostTheResultSize) {
    const std::string source = BuildLayout4File(1, 16, 1, LinearValue(3)) + std::string(100, 'x');
    const Composition c = Compose(BuildCsc1Fixed("thrh"), source, 16);
    ASSERT_NE(c.filled, 0u);
    EXPECT_EQ(c.size, 16u + 32848);
    EXPECT_TRUE(c.guardsIntact);
}

} // namespace
