// The linearization per channel, with fixtures in which every work-array row, target row,
// wavelength and sensor section differs: each channel's level curves follow its own row, its
// target curve and its ink levels for every level set; each channel is measured in its own
// sensor section in every mode, with the channel-9 cut-off of mode 2; and the modes change
// exactly the channels whose sections they change. The per-channel constants are written out
// here as the linearization defines them.
#include "colour/LinearizationTable.h"
#include "tests/colour/CalibrationBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace calib_tests;

namespace {

const uint32_t kWorkRow[12] = {3, 3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10};
const bool kTableB[12] = {false, false, false, false, false, true,
                          true,  false, true,  false, false, false};
const uint32_t kSection[3][12] = {{2, 2, 0, 1, 2, 0, 1, 2, 2, 2, 0, 1},
                                  {2, 2, 0, 1, 2, 0, 1, 2, 2, 1, 0, 1},
                                  {1, 2, 0, 1, 2, 0, 1, 0, 1, 1, 0, 1}};
const int kLevelsA[4][4] = {
    {3597, 1542, 514, 128}, {3071, 1366, 514, 128}, {2457, 1162, 514, 128}, {2048, 1025, 514, 128}};
const int kLevelsB[4][4] = {{3597, 2056, 1028, 257},
                            {3071, 1771, 1028, 257},
                            {2457, 1548, 1028, 257},
                            {2048, 1399, 1028, 257}};

// The paper reflects 0.95 under every row (a paper that differed between rows would make a
// light ink level brighter than the rows' mean paper); the ink of row r absorbs
// 0.3 + 0.04 r, more at long wavelengths.
double Paper(size_t) {
    return 0.95;
}
double Absorption(size_t row, size_t v) {
    return (0.3 + 0.04 * row) * (0.8 + 0.4 * v / 30.0);
}
uint16_t DistinctInk(size_t row, size_t patch, size_t v) {
    return uint16_t(std::lround(10000.0 * Paper(row) * (1.0 - Absorption(row, v) * patch / 26.0)));
}
// Target row t rises evenly to its own end value.
double TargetEnd(size_t t) {
    return 4095.0 - 7.0 * t;
}
std::unique_ptr<TargetCurveTable> DistinctTargets() {
    auto t = std::make_unique<TargetCurveTable>();
    for (size_t row = 0; row < kTargetRows; ++row)
        for (size_t p = 0; p < 27; ++p)
            t->rows[row][p] = uint16_t(std::lround(p * TargetEnd(row) / 26.0));
    return t;
}

// Section data of a bell of values: the first value, then the steps, 255 before each turn.
std::vector<uint8_t> Bell(size_t count, double centre, double height) {
    std::vector<uint8_t> bytes;
    bool upward = true;
    long previous = 0;
    for (size_t i = 0; i < count; ++i) {
        const long value = 10 + std::lround(height * std::exp(-std::pow((i - centre) / 20.0, 2)));
        if (i == 0) {
            bytes.push_back(uint8_t(value));
        } else {
            const long d = value - previous;
            if ((d > 0 && !upward) || (d < 0 && upward)) {
                bytes.push_back(255);
                upward = !upward;
            }
            bytes.push_back(uint8_t(std::labs(d)));
        }
        previous = value;
    }
    return bytes;
}

// A record whose only section with data is `section`, at the wavelength given.
std::vector<uint8_t> OnlySection(uint32_t section, uint16_t wavelength, size_t count,
                                 double height) {
    std::vector<SensorSection> sections = {{380, {}}, {380, {}}, {380, {}}};
    sections[section] = {wavelength, Bell(count, count / 2.0, height)};
    return BuildSensorRecord(sections);
}

// The 36 values of a packed slot: the first little-endian, then the step bytes.
std::vector<int> DecodeSlot(const uint8_t* slot) {
    std::vector<int> curve{slot[0] | (slot[1] << 8)};
    bool upward = true;
    for (size_t i = 2; i < 46 && curve.size() < 36; ++i) {
        int step = slot[i];
        if (step == 255) {
            upward = !upward;
            step = slot[++i];
        }
        curve.push_back(curve.back() + (upward ? step : -step));
    }
    return curve;
}

struct ChannelRun {
    std::unique_ptr<TargetCurveTable> targets = DistinctTargets();
    std::vector<uint8_t> intermediate = BuildIntermediate(DistinctInk);
    std::vector<uint8_t> first, second, current = std::vector<uint8_t>(360, 0);
    Guarded table{360, 0x11};
    Guarded packed{2354, 0xAB};
    LinearizationParams params{};
    ChannelRun(int32_t mode, int32_t levelSet, int32_t targetSet) {
        // Each section of a record in its own place, and the two records apart.
        first = BuildSensorRecord(
            {{380, Bell(128, 40, 600)}, {450, Bell(128, 60, 500)}, {476, Bell(128, 90, 700)}});
        second = BuildSensorRecord(
            {{476, Bell(128, 70, 650)}, {380, Bell(128, 30, 550)}, {420, Bell(128, 80, 450)}});
        for (size_t k = 0; k < 180; ++k)
            PutBE16(current, 2 * k, uint16_t(1500 + 2100 * (k % 15) + 7 * (k / 15)));
        params = {12, 15, 27, {}, {}, {}, {}, mode, levelSet, targetSet};
    }
    int Build() {
        params.firstSensor = {first.size(), first.data()};
        params.secondSensor = {second.size(), second.data()};
        params.currentValues = {current.size(), current.data()};
        params.intermediate = {intermediate.size(), intermediate.data()};
        return BuildLinearizationTable(&params, table.Output(), packed.Output(), *targets);
    }
};

TEST(LinearizationChannels, LevelCurvesFollowEachChannelsRowTargetAndLevelsInEveryLevelSet) {
    const int32_t targetSet = 3;
    for (int32_t levelSet = 1; levelSet <= 4; ++levelSet) {
        SCOPED_TRACE(levelSet);
        ChannelRun run(2, levelSet, targetSet);
        ASSERT_EQ(run.Build(), 0);
        // The zero-level curve: the paper, x 0.1023.
        double paper = 0;
        for (size_t row = 0; row < 11; ++row)
            paper += std::lround(10000.0 * Paper(row));
        const std::vector<int> zero = DecodeSlot(&run.packed.bytes[2]);
        for (int value : zero)
            EXPECT_NEAR(value, paper / 11 * 0.1023, 1);
        for (uint32_t c = 0; c < 12; ++c) {
            const uint32_t row = kWorkRow[c];
            const double end = TargetEnd((targetSet - 1) * 11 + row);
            const int* levels = kTableB[c] ? kLevelsB[levelSet - 1] : kLevelsA[levelSet - 1];
            for (size_t k = 0; k < 4; ++k) {
                const std::vector<int> curve = DecodeSlot(&run.packed.bytes[50 + 192 * c + 48 * k]);
                ASSERT_EQ(curve.size(), 36u);
                // Positions 2 to 32 are 400 to 700 nm; the ends copy their neighbours.
                for (size_t w = 0; w < 31; ++w) {
                    const double y =
                        Paper(row) * (1.0 - Absorption(row, w) * levels[k] / end) * 1023.0 + 0.5;
                    ASSERT_NEAR(curve[w + 2], std::floor(y), 1) << c << "/" << k << "/" << w;
                }
                EXPECT_EQ(curve[0], curve[2]);
                EXPECT_EQ(curve[35], curve[32]);
            }
        }
    }
}

TEST(LinearizationChannels, EachChannelIsMeasuredInItsSectionWithTheChannel9CutOff) {
    ChannelRun run(2, 1, 1);
    ASSERT_EQ(run.Build(), 0);
    const CalibInput packed = run.packed.Input();
    double response[51];
    for (int32_t mode = 0; mode < 3; ++mode)
        for (uint32_t c = 0; c < 12; ++c)
            for (uint32_t s = 0; s < 3; ++s) {
                // Only the channel's section sees anything: any other reads an empty spectrum
                // and cannot be compared.
                const std::vector<uint8_t> a = OnlySection(s, 400, 100, 600);
                const std::vector<uint8_t> b = OnlySection(s, 420, 100, 500);
                const int result = ComputeChannelResponse(mode, c, {a.size(), a.data()},
                                                          {b.size(), b.data()}, packed, response);
                EXPECT_EQ(result == 0, s == kSection[mode][c])
                    << "mode " << mode << " channel " << c << " section " << s;
            }

    // Channel 9 in mode 2 sees nothing from 602 nm on; at 600 nm it still sees. Channel 3
    // (the same section) and channel 9 in mode 1 see both.
    const std::vector<uint8_t> to600 = OnlySection(1, 562, 20, 400);
    const std::vector<uint8_t> from602 = OnlySection(1, 602, 20, 400);
    auto respond = [&](int32_t mode, uint32_t channel, const std::vector<uint8_t>& record) {
        const std::vector<uint8_t> other = OnlySection(1, record == to600 ? 560 : 604, 20, 300);
        return ComputeChannelResponse(mode, channel, {record.size(), record.data()},
                                      {other.size(), other.data()}, packed, response);
    };
    EXPECT_EQ(0, respond(2, 9, to600));
    EXPECT_NE(0, respond(2, 9, from602));
    EXPECT_EQ(0, respond(1, 9, from602));
    EXPECT_EQ(0, respond(2, 3, from602));
}

TEST(LinearizationChannels, ModesChangeExactlyTheChannelsWhoseSectionsTheyChange) {
    std::vector<std::vector<int>> tables;
    for (int32_t mode = 0; mode < 3; ++mode) {
        ChannelRun run(mode, 2, 1);
        ASSERT_EQ(run.Build(), 0) << mode;
        std::vector<int> values;
        for (size_t k = 0; k < 180; ++k)
            values.push_back(run.table.BE16(k));
        tables.push_back(values);
    }
    for (int m1 = 0; m1 < 3; ++m1)
        for (int m2 = m1 + 1; m2 < 3; ++m2)
            for (uint32_t c = 0; c < 12; ++c) {
                int largest = 0;
                for (size_t s = 0; s < 15; ++s)
                    largest = std::max(largest,
                                       std::abs(tables[m1][c * 15 + s] - tables[m2][c * 15 + s]));
                // Channel 9 keeps section 1 from mode 1 to mode 2 but loses its long waves.
                const bool same = kSection[m1][c] == kSection[m2][c] && !(c == 9 && m2 == 2);
                if (same)
                    EXPECT_EQ(largest, 0) << m1 << "/" << m2 << " channel " << c;
                else
                    EXPECT_GT(largest, 2) << m1 << "/" << m2 << " channel " << c;
            }
}

} // namespace
