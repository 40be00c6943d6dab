// The curve arithmetic of the linearization: natural cubic splines, smoothing, step limiting,
// delta coding and the packed curve table, sensor spectrum records and the blend of level
// curves.
#include "colour/CubicSpline.h"
#include "colour/CurveCoding.h"
#include "colour/SensorReadings.h"
#include "tests/colour/CalibrationBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace calib_tests;

namespace {

// A 36-value curve that starts with `head` and repeats its last value.
std::vector<int32_t> Curve(std::vector<int32_t> head) {
    // The head must hold at least one value, since back() on an empty vector is undefined.
    // Curve({0, 600}) is 0 followed by 35 times 600, so its one step lies inside the head and the
    // flat tail adds none.
    std::vector<int32_t> c(head);
    c.resize(kCurvePoints, head.back());
    return c;
}

TEST(CubicSpline, HandComputedNaturalSpline) {
    // Through (0,0), (1,1), (2,0): m1 = -0.5 (a sixth of the second derivative -3), and the
    // first segment is 1.5 x - 0.5 x^3, so S(0.5) = 0.6875.
    const double x[3] = {0, 1, 2}, y[3] = {0, 1, 0};
    // SplineCoefficients fills m, and SplineValue needs it together with the same points. The end
    // entries are 0 because a natural spline has no curvature at its ends.
    double m[3];
    ASSERT_EQ(SplineCoefficients(3, x, y, m), 0);
    EXPECT_DOUBLE_EQ(m[0], 0.0);
    EXPECT_DOUBLE_EQ(m[1], -0.5);
    EXPECT_DOUBLE_EQ(m[2], 0.0);
    EXPECT_DOUBLE_EQ(SplineValue(0.5, 3, x, y, m), 0.6875);
    // The points mirror each other about x = 1, so 1.5 must give the same value as 0.5 although it
    // lies in the other segment.
    EXPECT_DOUBLE_EQ(SplineValue(1.5, 3, x, y, m), 0.6875);
    EXPECT_DOUBLE_EQ(SplineValue(1.0, 3, x, y, m), 1.0);

    // Points on a line give the line, also outside the points (extrapolation by the end
    // segments).
    const double lx[5] = {0.0, 0.1, 0.35, 0.6, 1.0};
    // The gaps between the points are uneven (0.1, 0.25, 0.25, 0.4), so the line comes back only
    // if the interval widths enter the equations correctly.
    double ly[5], lm[5];
    for (int i = 0; i < 5; ++i)
        ly[i] = 2.0 * lx[i] + 1.0;
    ASSERT_EQ(SplineCoefficients(5, lx, ly, lm), 0);
    for (double at : {-0.5, 0.05, 0.5, 0.99, 1.7})
        EXPECT_NEAR(SplineValue(at, 5, lx, ly, lm), 2.0 * at + 1.0, 1e-12) << at;
}

TEST(CubicSpline, RefusesPointsThatDoNotRise) {
    // NaN compares false with everything, so a plain test for x[i + 1] <= x[i] would let it
    // through. The NaN rows hold the refusal to that case as well.
    const double nan = std::nan("");
    struct Case {
        const char* what;
        double x[3];
        double y[3];
    } cases[] = {{"equal x", {0, 1, 1}, {0, 1, 2}},
                 {"falling x", {0, 2, 1}, {0, 1, 2}},
                 {"x closer than 1e-20", {0, 1e-21, 1}, {0, 1, 2}},
                 {"NaN x", {0, nan, 1}, {0, 1, 2}},
                 {"NaN y", {0, 1, 2}, {0, nan, 2}},
                 {"infinite y", {0, 1, 2}, {0, INFINITY, 2}}};
    for (const Case& c : cases) {
        // The 7s make the zeros below meaningful: a refused call has to clear the coefficients
        // itself, not leave what the caller had there.
        double m[3] = {7, 7, 7};
        EXPECT_EQ(SplineCoefficients(3, c.x, c.y, m), -1) << c.what;
        EXPECT_EQ(m[0], 0.0);
        EXPECT_EQ(m[1], 0.0);
        EXPECT_EQ(m[2], 0.0);
    }
}

TEST(CurveCoding, SmoothCurve3UsesTheValuesBeforeSmoothing) {
    uint32_t v[4] = {0, 3, 5, 10};
    SmoothCurve3(4, v);
    // (0+3+5)/3 = 2.67 -> 3; (3+5+10)/3 = 6 -> 6; the ends stay.
    EXPECT_EQ(v[0], 0u);
    // The mean is rounded to nearest; truncation would give 2 here.
    EXPECT_EQ(v[1], 3u);
    EXPECT_EQ(v[2], 6u);
    EXPECT_EQ(v[3], 10u);
}

// A step may be 254 at most, and the excess moves on to the next value. From 0 to 300 the excess
// is 46, so the values become 254 and 300 + 46 = 346. In the capped row 1010 + 46 = 1056 is cut to
// 1023. The small bumps matter because each change of direction costs the encoder an extra byte.
TEST(CurveCoding, LimitCurveSteps) {
    struct Case {
        const char* what;
        std::vector<int32_t> in, expected; // the heads of 36-value curves
        int rc;
    } cases[] = {
        {"big step is split", {0, 300, 300, 300}, {0, 254, 346, 300}, 0},
        {"falling big step", {600, 300, 300, 300}, {600, 346, 254, 300}, 0},
        {"excess capped at 1023", {700, 1000, 1010}, {700, 954, 1023, 1010}, 0},
        {"single bump flattened", {100, 101, 100}, {100, 100, 100}, 0},
        {"single dip filled", {100, 99, 100}, {100, 100, 100}, 0},
        {"two-one wiggle", {100, 102, 101}, {100, 101, 101}, 0},
        {"flat-topped bump", {100, 101, 101, 100}, {100, 100, 100, 100}, 0},
        {"values above 1023 capped", {1100}, {1023}, 0},
    };
    for (const Case& c : cases) {
        // LimitCurveSteps works in place, so each case gets its own 36-value copy.
        std::vector<int32_t> curve = Curve(c.in);
        ASSERT_EQ(LimitCurveSteps(curve.data()), c.rc) << c.what;
        // Only the head is compared; the repeated tail behind it is not checked.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(curve[i], c.expected[i]) << c.what << " at " << i;
    }
    // Carrying the excess on does not help here: 254 at index 1 leaves 346 over, which would lift
    // index 2 to 946, again far more than 254 away.
    std::vector<int32_t> tooSteep = Curve({0, 600});
    EXPECT_EQ(LimitCurveSteps(tooSteep.data()), -7);
    std::vector<int32_t> steepDown = Curve({700, 100});
    EXPECT_EQ(LimitCurveSteps(steepDown.data()), -7);
    // The last step is not limited: it is left for the encoder to refuse.
    std::vector<int32_t> lastStep = Curve({0});
    // The step from index 34 to 35 has no later value that could take its excess, so the 400 comes
    // back unchanged with a return of 0.
    lastStep[35] = 400;
    ASSERT_EQ(LimitCurveSteps(lastStep.data()), 0);
    EXPECT_EQ(lastStep[35], 400);
}

TEST(CurveCoding, EncodeAndDecodeSteps) {
    std::vector<int32_t> zero = Curve({10, 20, 15, 15, 30});
    std::vector<int32_t> levels(4 * kCurvePoints, 512);
    uint16_t encodedZero[kEncodedCurveEntries], encodedLevels[4 * kEncodedCurveEntries];
    ASSERT_EQ(EncodeCurveDeltas(1, zero.data(), levels.data(), encodedZero, encodedLevels), 0);
    // The first entry is the value itself, then come the step sizes, with 255 before each change
    // of direction. The steps +10, -5, 0, +15 give 10, 255 5, 0, 255 15. The zero step keeps the
    // falling direction, so it needs no 255 of its own.
    const uint16_t expected[] = {10, 10, 255, 5, 0, 255, 15};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(encodedZero[i], expected[i]) << i;
    // These zeros are both the 31 flat steps of the repeated 30 and the unused entries after them.
    // The 35 steps and two reversals take 37 of the 44 step bytes.
    for (size_t i = 7; i < kEncodedCurveEntries; ++i)
        EXPECT_EQ(encodedZero[i], 0) << i;

    // Packed and decoded again, the curve comes back.
    uint8_t slot[kCurveSlotBytes];
    // The fill value shows which bytes PackCurve writes: the last two of the 48 must keep it.
    for (uint8_t& b : slot)
        b = 0xEE;
    PackCurve(slot, encodedZero);
    // The first value takes two bytes, low byte first, so the step codes start at byte 2 with one
    // byte each.
    EXPECT_EQ(slot[0], 10);
    EXPECT_EQ(slot[1], 0);
    EXPECT_EQ(slot[2], 10);
    EXPECT_EQ(slot[3], 255);
    EXPECT_EQ(slot[46], 0xEE);
    EXPECT_EQ(slot[47], 0xEE);
    int32_t decoded[kCurvePoints];
    ASSERT_EQ(DecodeCurveDeltas(slot, decoded), 0);
    for (size_t i = 0; i < kCurvePoints; ++i)
        EXPECT_EQ(decoded[i], zero[i]) << i;

    // A step of 255, or a zigzag needing more than 44 step bytes, cannot be encoded.
    std::vector<int32_t> big = Curve({0, 255});
    // 255 is the reversal mark, which makes 254 the largest step that can be stored. The flat
    // level curves were accepted above, so the refusal comes from the zero-level curve.
    EXPECT_EQ(EncodeCurveDeltas(0, big.data(), levels.data(), encodedZero, encodedLevels), -7);
    std::vector<int32_t> zigzag(kCurvePoints);
    for (size_t i = 0; i < kCurvePoints; ++i)
        zigzag[i] = i % 2 ? 5 : 0;
    // The 35 steps alternate in direction, so all but the first need a reversal: 35 + 34 = 69
    // bytes, against room for 44.
    EXPECT_EQ(EncodeCurveDeltas(0, zigzag.data(), levels.data(), encodedZero, encodedLevels), -7);
    // A level curve is encoded as well as the zero-level one.
    levels[3 * kCurvePoints + 10] = 1000;
    // The fourth level curve now jumps from 512 to 1000 at point 10, a step of 488.
    EXPECT_EQ(EncodeCurveDeltas(1, zero.data(), levels.data(), encodedZero, encodedLevels), -7);
}

TEST(CurveCoding, BadSlotsAreRefused) {
    int32_t curve[kCurvePoints];
    uint8_t slot[kCurveSlotBytes] = {};
    // First value 1024.
    slot[0] = 0x00;
    // Low byte first, 0x00 0x04 is 1024, one above the largest value. The steps are all zero and
    // cannot be the cause.
    slot[1] = 0x04;
    EXPECT_EQ(DecodeCurveDeltas(slot, curve), -7);
    // Step bytes that end before 35 steps: every step is a reversal pair.
    uint8_t pairs[kCurveSlotBytes] = {100, 0};
    // Bytes 2 to 45 hold 22 pairs, hence 22 steps of the 35 needed. The values only swing between
    // 99 and 100, so the range check is not what refuses them.
    for (size_t i = 2; i + 1 < kCurveSlotUsedBytes; i += 2) {
        pairs[i] = 255;
        pairs[i + 1] = 1;
    }
    EXPECT_EQ(DecodeCurveDeltas(pairs, curve), -7);
    // A step that leaves 0..1023.
    uint8_t under[kCurveSlotBytes] = {3, 0, 255, 4};
    // 3, a reversal and a step of 4 give -1. Bad contents return -7, while a null slot returns
    // -11.
    EXPECT_EQ(DecodeCurveDeltas(under, curve), -7);
    EXPECT_EQ(DecodeCurveDeltas(nullptr, curve), -11);

    std::vector<uint8_t> table(kPackedTableBytes, 0);
    int32_t curves[5 * kCurvePoints];
    EXPECT_EQ(UnpackCurveTable(0, table.data(), curves), -7); // format 0
    table[0] = 1;
    // The format is made valid first, so that -11 can only come from the channel, which runs from
    // 0 to 11.
    EXPECT_EQ(UnpackCurveTable(12, table.data(), curves), -11);
    EXPECT_EQ(UnpackCurveTable(11, table.data(), curves), 0); // all-flat zero curves
    table[1] = 1;                                             // format 257
    // Bytes 1 and 0 are now both 1. Reading the low byte alone would take this for format 1.
    EXPECT_EQ(UnpackCurveTable(0, table.data(), curves), -7);
}

TEST(CurveCoding, PackedTableLayout) {
    uint16_t zero[kEncodedCurveEntries] = {0x0123, 7};
    std::vector<uint16_t> levels(2 * 4 * kEncodedCurveEntries, 0);
    // Each curve's first value names its place: 103 is channel 1, level curve 3. A mix-up of
    // channel and level order would show at once.
    for (size_t c = 0; c < 2; ++c)
        for (size_t k = 0; k < 4; ++k)
            levels[(c * 4 + k) * kEncodedCurveEntries] = uint16_t(100 * c + k);
    std::vector<uint8_t> table(kPackedTableBytes, 0xAB);
    // The table has room for 12 channels: 2 format bytes, 48 for the zero-level slot and 12 times
    // 4 slots of 48 make 2354.
    EXPECT_EQ(PackCurveTable(13, table.data(), zero, levels.data()), -12);
    ASSERT_EQ(PackCurveTable(2, table.data(), zero, levels.data()), 0);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[1], 0);
    EXPECT_EQ(table[2], 0x23);
    EXPECT_EQ(table[3], 0x01);
    EXPECT_EQ(table[4], 7);
    EXPECT_EQ(table[48], 0xAB); // the slot's last two bytes are not written
    // Channel c, level curve k starts at 50 + 192 c + 48 k, here byte 386.
    EXPECT_EQ(table[50 + 192 + 48 * 3], 103);
    EXPECT_EQ(table[50 + 192 * 2], 0xAB); // channel 2 not written

    int32_t curves[5 * kCurvePoints];
    // Unpacking one channel yields its four level curves and then the shared zero-level curve as
    // the fifth, the order BlendLevelCurve reads as well.
    ASSERT_EQ(UnpackCurveTable(1, table.data(), curves), 0);
    EXPECT_EQ(curves[0], 100);
    EXPECT_EQ(curves[3 * kCurvePoints], 103);
    EXPECT_EQ(curves[4 * kCurvePoints], 0x123);
    EXPECT_EQ(curves[4 * kCurvePoints + 1], 0x123 + 7);
}

TEST(SensorSpectrum, DeltaDecoding) {
    const uint8_t bytes[] = {10, 5, 255, 3, 20, 255, 2};
    uint32_t values[128];
    ASSERT_EQ(DecodeSpectrumDeltas(sizeof bytes, bytes, values), 5);
    // 10, +5, reverse, -3, -20 (kept at 0), reverse, +2.
    const uint32_t expected[] = {10, 15, 12, 0, 2};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
    // 250 and three steps of 254 reach 1012; the fourth would give 1266 and is held at 1023.
    // Spectrum values are clamped at both ends, whereas a curve slot that leaves the range is
    // refused.
    const uint8_t high[] = {250, 254, 254, 254, 254};
    ASSERT_EQ(DecodeSpectrumDeltas(sizeof high, high, values), 5);
    EXPECT_EQ(values[3], 1012u);
    EXPECT_EQ(values[4], 1023u);
    std::vector<uint8_t> tooMany(129, 1);
    EXPECT_EQ(DecodeSpectrumDeltas(129, tooMany.data(), values), -1);
    // Reversal bytes carry no value, so 128 values may take more than 128 bytes.
    std::vector<uint8_t> withReversals(128, 1);
    withReversals.insert(withReversals.begin() + 5, {255, 255});
    // Both 255s in a row count as reversals and cancel out. Were the second one read as a step,
    // there would be 129 values and the result would be -1.
    EXPECT_EQ(DecodeSpectrumDeltas(130, withReversals.data(), values), 128);
}

TEST(SensorSpectrum, SectionsOfARecord) {
    const std::vector<uint8_t> record =
        BuildSensorRecord({{380, {1, 1, 1}}, {400, {50, 10}}, {724, {9, 1, 1, 1}}});
    uint32_t spectrum[kSpectrumPoints] = {};
    // A wavelength maps to index (nm - 380) / 2, so 400 nm lands at 10. The data of the other two
    // sections must not show up.
    ASSERT_EQ(DecodeSensorSpectrum(1, {record.size(), record.data()}, spectrum), 0);
    for (size_t i = 0; i < kSpectrumPoints; ++i)
        EXPECT_EQ(spectrum[i], i == 10 ? 50u : i == 11 ? 60u : 0u) << i;
    uint32_t last[kSpectrumPoints] = {};
    ASSERT_EQ(DecodeSensorSpectrum(2, {record.size(), record.data()}, last), 0);
    // 724 nm is index 172, and four values end exactly at 730 nm, index 175, the last point
    // allowed.
    EXPECT_EQ(last[172], 9u);
    EXPECT_EQ(last[175], 12u);

    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        uint32_t section;
        int expected;
    } cases[] = {
        {"kind 16", BuildSensorRecord({{380, {1}}}, 512, 16), 0, -7},
        {"step 3", BuildSensorRecord({{380, {1}, 3}}), 0, -7},
        {"below 380 nm", BuildSensorRecord({{378, {1}}}), 0, -7},
        {"runs past 730 nm", BuildSensorRecord({{730, {1, 1}}}), 0, -7},
        {"data past the record", BuildSensorRecord({{380, std::vector<uint8_t>(40, 1)}}, 60), 0,
         -7},
        {"too short for its head", std::vector<uint8_t>(20, 0), 0, -7},
        {"section 3", BuildSensorRecord({{380, {1}}}), 3, -11},
    };
    // Faults in the record return -7, a section number beyond 2 returns -11. In the row at 730 nm
    // the first value still fits and the second would fall on 732 nm.
    for (const Case& c : cases) {
        uint32_t s[kSpectrumPoints] = {};
        EXPECT_EQ(DecodeSensorSpectrum(c.section, {c.record.size(), c.record.data()}, s),
                  c.expected)
            << c.what;
    }
    EXPECT_EQ(DecodeSensorSpectrum(0, {record.size(), nullptr}, spectrum), -11);
}

TEST(SensorSpectrum, ResampleAndBlend) {
    // A straight curve resamples onto the straight line at 2 nm.
    int32_t line[kCurvePoints];
    // The curve has a point every 10 nm, so a rise of 10 per point becomes 2 per 2 nm, and 35
    // intervals of five give 176 points.
    for (size_t i = 0; i < kCurvePoints; ++i)
        line[i] = int32_t(10 * i);
    uint32_t spectrum[kSpectrumPoints];
    ASSERT_EQ(ResampleCurveTo2nm(line, spectrum), 0);
    EXPECT_EQ(spectrum[0], 0u);
    EXPECT_EQ(spectrum[1], 2u);
    EXPECT_EQ(spectrum[175], 350u);

    // Anchors: level curves 0..3 hold 400, 300, 200, 100; the zero-level curve 1000.
    std::vector<int32_t> curves(5 * kCurvePoints);
    const int32_t anchor[5] = {400, 300, 200, 100, 1000};
    for (size_t a = 0; a < 5; ++a)
        for (size_t i = 0; i < kCurvePoints; ++i)
            curves[a * kCurvePoints + i] = anchor[a];
    struct Case {
        uint32_t step;
        int32_t value;
    } cases[] = {{0, 400},  {1, 375},  {2, 350},  {3, 325},  {4, 300},
                 {13, 325}, {14, 550}, {15, 775}, {16, 1000}};
    // Four steps lead from one anchor to the next, and steps 12 to 16 run from level curve 3 to
    // the zero-level curve. Step 1 is 400 - 100 / 4 = 375, step 13 is 100 + 900 / 4 = 325.
    for (const Case& c : cases) {
        int32_t blended[kCurvePoints];
        BlendLevelCurve(c.step, curves.data(), blended);
        EXPECT_EQ(blended[0], c.value) << c.step;
        EXPECT_EQ(blended[35], c.value) << c.step;
    }

    uint32_t a[kSpectrumPoints] = {}, b[kSpectrumPoints] = {};
    a[3] = 1023;
    b[3] = 1023;
    a[4] = 1023;
    b[4] = 511;
    // Full scale is 1023 in both spectra, so point 3 adds 1 and point 4 adds 1023 * 511 / 1023^2.
    EXPECT_NEAR(WeightedSpectrumSum(a, b), 1.0 + 511.0 / 1023.0, 1e-12);
}

} // namespace
