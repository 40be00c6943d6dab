// The linearization: argument checks and their codes, the packed curve table and linearization
// table of a synthetic calibration whose arithmetic can be followed by hand, the mapping of
// single values through a response curve, and hostile inputs that must be refused.
#include "colour/CubicSpline.h"
#include "colour/CurveCoding.h"
#include "colour/LinearizationTable.h"
#include "tests/colour/CalibrationBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace calib_tests;

namespace {

// Target curves rising evenly from 0 to 4095 over the 27 patches, for every set and row.
std::unique_ptr<TargetCurveTable> EvenTargets() {
    auto t = std::make_unique<TargetCurveTable>();
    for (auto& row : t->rows)
        for (size_t p = 0; p < 27; ++p)
            row[p] = uint16_t(std::lround(p * 4095.0 / 26.0));
    return t;
}

// Reflectance falling evenly with the ink: 1.0 without ink, 0.2 at full ink, the same at every
// wavelength. A level curve at ink level L is then (1 - 0.8 L / 4095) x 1023.
uint16_t EvenInk(size_t, size_t patch, size_t) {
    return uint16_t(std::lround(10000.0 * (1.0 - 0.8 * patch / 26.0)));
}

// Flat sensor sections covering 380 to 634 nm.
std::vector<uint8_t> FlatSensor(uint8_t level) {
    std::vector<uint8_t> data(128, 0);
    data[0] = level;
    return BuildSensorRecord({{380, data}, {380, data}, {380, data}});
}

struct Linearization {
    std::unique_ptr<TargetCurveTable> targets = EvenTargets();
    std::vector<uint8_t> first = FlatSensor(200), second = FlatSensor(90);
    std::vector<uint8_t> intermediate = BuildIntermediate(EvenInk);
    std::vector<uint8_t> current;
    Guarded table{360, 0x11};
    Guarded packed{2354, 0xAB};
    LinearizationParams params{};
    explicit Linearization(uint32_t channels, uint32_t steps = 15) {
        current.resize(channels * steps * 2);
        for (size_t c = 0; c < channels; ++c)
            for (size_t s = 0; s < steps; ++s)
                PutBE16(current, 2 * (c * steps + s), uint16_t(CurrentValue(c, s)));
        params.channels = channels;
        params.steps = steps;
        params.patches = 27;
        params.mode = 2;
        params.levelSet = 1;
        params.targetSet = 1;
    }
    static uint32_t CurrentValue(size_t c, size_t s) { return 1000 + 2000 * s + 10 * c; }
    LinearizationParams& Params() {
        params.firstSensor = {first.size(), first.data()};
        params.secondSensor = {second.size(), second.data()};
        params.currentValues = {current.size(), current.data()};
        params.intermediate = {intermediate.size(), intermediate.data()};
        return params;
    }
    int Build() {
        return BuildLinearizationTable(&Params(), table.Output(), packed.Output(), *targets);
    }
    uint16_t SlotFirstValue(size_t offset) const {
        return uint16_t(packed.bytes[offset] | (packed.bytes[offset + 1] << 8));
    }
    uint16_t LevelFirstValue(size_t channel, size_t level) const {
        return SlotFirstValue(50 + 192 * channel + 48 * level);
    }
};

TEST(LinearizationTable, ValidationCodesLastFailingCheckDecides) {
    struct Case {
        const char* what;
        void (*change)(LinearizationParams&, CalibOutput& table, CalibOutput& packed);
        int expected;
    } cases[] = {
        {"all good", [](LinearizationParams&, CalibOutput&, CalibOutput&) {}, 0},
        {"channels 9", [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.channels = 9; },
         -12},
        {"steps 0", [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.steps = 0; }, -12},
        {"steps 16", [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.steps = 16; }, -12},
        {"patches 28", [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.patches = 28; },
         -12},
        {"no first sensor",
         [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.firstSensor.data = nullptr; },
         -11},
        {"empty second sensor",
         [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.secondSensor.size = 0; }, -11},
        {"no current values",
         [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.currentValues.size = 0; }, -11},
        {"no intermediate",
         [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.intermediate.data = nullptr; },
         -11},
        {"mode 3", [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.mode = 3; }, -12},
        {"mode -1 passes here",
         [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.mode = -1; }, 0},
        {"level set 5", [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.levelSet = 5; },
         -12},
        {"target set 0",
         [](LinearizationParams& p, CalibOutput&, CalibOutput&) { p.targetSet = 0; }, -12},
        {"packed 2353", [](LinearizationParams&, CalibOutput&, CalibOutput& k) { k.size = 2353; },
         -11},
        {"table 359", [](LinearizationParams&, CalibOutput& t, CalibOutput&) { t.size = 359; },
         -11},
        {"channels 9, then packed missing",
         [](LinearizationParams& p, CalibOutput&, CalibOutput& k) {
             p.channels = 9;
             k.data = nullptr;
         },
         -11},
        {"no sensor, then target set 11",
         [](LinearizationParams& p, CalibOutput&, CalibOutput&) {
             p.firstSensor.size = 0;
             p.targetSet = 11;
         },
         -12},
    };
    for (const Case& c : cases) {
        Linearization run(12);
        CalibOutput table = run.table.Output(), packed = run.packed.Output();
        LinearizationParams& params = run.Params();
        c.change(params, table, packed);
        EXPECT_EQ(ValidateLinearizationParams(&params, table, packed), c.expected) << c.what;
    }
    EXPECT_EQ(ValidateLinearizationParams(nullptr, {360, nullptr}, {2354, nullptr}), -11);
}

TEST(LinearizationTable, TwelveChannelsByHand) {
    Linearization run(12);
    ASSERT_EQ(run.Build(), 0);
    // Format 1, and the zero-level curve: patch 1 holds 10000 everywhere, 10000 x 0.1023 = 1023.
    EXPECT_EQ(run.packed.bytes[0], 1);
    EXPECT_EQ(run.packed.bytes[1], 0);
    EXPECT_EQ(run.SlotFirstValue(2), 1023);
    // Level curves (1 - 0.8 L / 4095) x 1023 + 0.5: table A of level set 1 (channel 0) has
    // levels 3597, 1542, 514, 128; table B (channel 5) 3597, 2056, 1028, 257.
    const int expectedA[4] = {304, 715, 920, 997};
    const int expectedB[4] = {304, 612, 818, 972};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(run.LevelFirstValue(0, k), expectedA[k], 1) << k;
        EXPECT_NEAR(run.LevelFirstValue(11, k), expectedA[k], 1) << k;
        EXPECT_NEAR(run.LevelFirstValue(5, k), expectedB[k], 1) << k;
        // Flat curves: every step byte is 0.
        for (size_t i = 2; i < 46; ++i)
            ASSERT_EQ(run.packed.bytes[50 + 48 * k + i], 0) << k << " " << i;
        EXPECT_EQ(run.packed.bytes[50 + 48 * k + 46], 0xAB); // not written
    }
    // With flat curves both sensors see the same ratios, so the response is the identity and
    // each value comes back (within rounding).
    for (size_t c = 0; c < 12; ++c)
        for (size_t s = 0; s < 15; ++s)
            EXPECT_NEAR(run.table.BE16(c * 15 + s), Linearization::CurrentValue(c, s), 1)
                << c << " " << s;
    EXPECT_TRUE(run.table.GuardsIntact());
    EXPECT_TRUE(run.packed.GuardsIntact());

    // A value of 0 becomes 104, and a value above 1.0 becomes 32768.
    PutBE16(run.current, 0, 0);
    PutBE16(run.current, 2, 65535);
    ASSERT_EQ(run.Build(), 0);
    EXPECT_EQ(run.table.BE16(0), 104);
    EXPECT_EQ(run.table.BE16(1), 32768);
}

TEST(LinearizationTable, EightChannelsCopyIntoTheLastFour) {
    Linearization run(8, 4);
    ASSERT_EQ(run.Build(), 0);
    const size_t sources[4] = {2, 5, 6, 7};
    for (size_t i = 0; i < 4; ++i)
        for (size_t s = 0; s < 4; ++s) {
            EXPECT_EQ(run.table.BE16((8 + i) * 4 + s), run.table.BE16(sources[i] * 4 + s));
            EXPECT_NEAR(run.table.BE16((8 + i) * 4 + s), Linearization::CurrentValue(sources[i], s),
                        1);
        }
    // Steps beyond the twelve channels' four are 0.
    for (size_t i = 48; i < 180; ++i)
        EXPECT_EQ(run.table.BE16(i), 0) << i;
    // The packed slots of channels 8 to 11 keep what the buffer held.
    for (size_t i = 50 + 192 * 8; i < 2354; ++i)
        ASSERT_EQ(run.packed.bytes[i], 0xAB) << i;
    EXPECT_NE(run.packed.bytes[50 + 192 * 7], 0xAB);
}

TEST(LinearizationTable, TheResponseComparesWhatEachSensorSees) {
    // The ink absorbs more at long wavelengths. The first sensor (the response's y) looks at
    // short wavelengths, where a level curve stays closer to the zero-level curve, the second
    // (its x) at long ones: so a value is mapped upwards.
    Linearization run(12);
    run.intermediate = BuildIntermediate([](size_t, size_t patch, size_t v) -> uint16_t {
        const double strength = 0.4 + 0.4 * v / 30.0;
        return uint16_t(std::lround(10000.0 * (1.0 - strength * patch / 26.0)));
    });
    std::vector<uint8_t> flat(64, 0);
    flat[0] = 200;
    run.first = BuildSensorRecord({{380, flat}, {380, flat}, {380, flat}});
    run.second = BuildSensorRecord({{540, flat}, {540, flat}, {540, flat}});
    ASSERT_EQ(run.Build(), 0);
    for (size_t c = 0; c < 12; ++c)
        for (size_t s = 2; s < 15; ++s)
            EXPECT_GT(run.table.BE16(c * 15 + s), Linearization::CurrentValue(c, s) + 100)
                << c << " " << s;
    // The curves now change along the wavelengths: their step bytes are no longer all 0.
    bool stepped = false;
    for (size_t i = 2; i < 46; ++i)
        stepped = stepped || run.packed.bytes[50 + i] != 0;
    EXPECT_TRUE(stepped);
}

TEST(LinearizationTable, FailuresAfterThePackedTableLeaveTheTableUnwritten) {
    {
        // mode -1 passes the validation; the response computation refuses it.
        Linearization run(12);
        run.params.mode = -1;
        EXPECT_EQ(run.Build(), -12);
        EXPECT_EQ(run.packed.bytes[0], 1);
        EXPECT_TRUE(run.table.AllEqual(0x11));
    }
    {
        // A sensor that decodes to all zeros gives nothing to compare against.
        Linearization run(12);
        run.first = BuildSensorRecord({{380, {}}, {380, {}}, {380, {}}});
        EXPECT_EQ(run.Build(), -7);
        EXPECT_TRUE(run.table.AllEqual(0x11));
    }
    {
        // Current values shorter than channels x steps.
        Linearization run(12);
        run.current.resize(12 * 15 * 2 - 1);
        EXPECT_EQ(run.Build(), -11);
        EXPECT_TRUE(run.table.AllEqual(0x11));
    }
    {
        Linearization run(12);
        run.first = BuildSensorRecord({{380, {1}, 4}});
        EXPECT_EQ(run.Build(), -7);
        EXPECT_TRUE(run.table.AllEqual(0x11));
    }
}

TEST(LinearizationTable, HostileInputsAreRefusedBeforeAnyWrite) {
    {
        // An intermediate shorter than 18,414 bytes is not read past its end.
        Linearization run(12);
        run.intermediate.resize(18413);
        EXPECT_EQ(run.Build(), -11);
        EXPECT_TRUE(run.packed.AllEqual(0xAB));
        EXPECT_TRUE(run.table.AllEqual(0x11));
    }
    {
        // Spectra that jump between nothing and everything give curves that cannot be limited.
        Linearization run(12);
        run.intermediate = BuildIntermediate(
            [](size_t, size_t p, size_t v) -> uint16_t { return (v / 3 + p) % 2 ? 65535 : 0; });
        EXPECT_EQ(run.Build(), -7);
        EXPECT_TRUE(run.packed.AllEqual(0xAB));
        EXPECT_TRUE(run.table.AllEqual(0x11));
    }
    {
        // A target curve that does not rise cannot be fitted.
        Linearization run(12);
        run.targets->rows[3][5] = run.targets->rows[3][4];
        EXPECT_EQ(run.Build(), -7);
        EXPECT_TRUE(run.packed.AllEqual(0xAB));
    }
    {
        // The built-in target curves hold only some rows; a calibration that needs another is
        // refused rather than computed from an empty curve.
        Linearization run(12);
        EXPECT_EQ(BuildLinearizationTable(&run.Params(), run.table.Output(), run.packed.Output()),
                  -7);
        EXPECT_TRUE(run.packed.AllEqual(0xAB));
    }
}

TEST(LinearizationTable, BuiltInTargetCurves) {
    const TargetCurveTable& t = BuiltInTargetCurves();
    EXPECT_EQ(t.rows[0][1], 22);
    EXPECT_EQ(t.rows[0][26], 4095);
    EXPECT_EQ(t.rows[1][25], 3285);
    EXPECT_EQ(t.rows[11][1], 42);
    EXPECT_EQ(t.rows[109][26], 2457);
    for (size_t row : {0, 1, 11, 109})
        EXPECT_TRUE(IsUsableTargetCurve(t.rows[row])) << row;
    EXPECT_FALSE(IsUsableTargetCurve(t.rows[2]));
}

TEST(LinearizationTable, ChannelResponseArguments) {
    Linearization run(12);
    ASSERT_EQ(run.Build(), 0);
    const CalibInput first{run.first.size(), run.first.data()};
    const CalibInput second{run.second.size(), run.second.data()};
    const CalibInput packed{2354, run.packed.bytes.data()};
    double response[kResponseValues];
    EXPECT_EQ(ComputeChannelResponse(2, 11, first, second, packed, response), 0);
    EXPECT_EQ(ComputeChannelResponse(3, 0, first, second, packed, response), -12);
    EXPECT_EQ(ComputeChannelResponse(-1, 0, first, second, packed, response), -12);
    // Only twelve channels have constants.
    EXPECT_EQ(ComputeChannelResponse(2, 12, first, second, packed, response), -12);
    EXPECT_EQ(ComputeChannelResponse(2, 0, first, second, {2353, packed.data}, response), -11);
    EXPECT_EQ(ComputeChannelResponse(2, 0, {0, first.data}, second, packed, response), -11);
    EXPECT_EQ(ComputeChannelResponse(2, 0, first, second, packed, nullptr), -11);
}

// A response of 17 points x[t] = 0.1 + 0.05 t with y = f(x), fitted as the library fits it.
std::vector<double> Response(double (*f)(double)) {
    std::vector<double> r(kResponseValues);
    for (size_t t = 0; t < 17; ++t) {
        r[t] = 0.1 + 0.05 * t;
        r[17 + t] = f(r[t]);
    }
    EXPECT_EQ(SplineCoefficients(17, r.data(), r.data() + 17, r.data() + 34), 0);
    return r;
}

TEST(LinearizationTable, ApplyChannelResponse) {
    const std::vector<double> half = Response([](double x) { return x / 2; });
    struct Case {
        uint16_t value, expected;
    } cases[] = {
        {16384, 8192},  // v = 0.5, d = 0.25
        {1638, 819},    // below x[0]: v x y[0] / x[0] = v / 2
        {32000, 14746}, // above x[16]: y[16] = 0.45 -> 14745.6 + 0.5
        {0, 104},       // raised to 0.00316
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyChannelResponse(half.data(), c.value), c.expected) << c.value;

    const std::vector<double> twice = Response([](double x) { return 2 * x; });
    EXPECT_EQ(ApplyChannelResponse(twice.data(), 20000), 32768); // 1.22 is lowered to 1.0
    EXPECT_EQ(ApplyChannelResponse(nullptr, 1234), 1234);

    std::vector<double> hostile(kResponseValues, std::nan(""));
    EXPECT_EQ(ApplyChannelResponse(hostile.data(), 5000), 104);
}

} // namespace
