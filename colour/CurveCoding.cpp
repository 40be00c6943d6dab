// Step limiting and delta coding of the packed spectral curves.
#include "colour/CurveCoding.h"

#include "colour/CalibrationTypes.h"

#include <cstdlib>

namespace {

// Turns a 36-value curve into a first value plus direction-relative step bytes, stores such runs
// in fixed 48-byte slots, and reads them back. Smoothing and step limiting change a curve in place
// so that it has fewer direction changes and smaller steps, which is what the encoder needs.
// Encoded curves pass between encoder and packer as 16-bit entries, and the unpacker decodes
// straight from the slot bytes. Encoder and decoder both start upward, so the direction is never
// stored.
constexpr uint8_t kReverse = 255;
constexpr int32_t kMaxStep = 254;

// For example 100, 103, 103, 101 becomes 100, 3, 0, 255, 2. On failure the entries written so far
// stay in the output.
int EncodeCurve(const int32_t* curve, uint16_t* encoded) {
    for (uint32_t i = 0; i < kEncodedCurveEntries; ++i)
        encoded[i] = 0;
    if (curve[0] < 0 || curve[0] > kCurveMax)
        return kCalibCurveFailed;
    encoded[0] = static_cast<uint16_t>(curve[0]);
    uint32_t used = 0;
    bool upward = true;
    for (uint32_t k = 1; k < kCurvePoints; ++k) {
        const int32_t d = curve[k] - curve[k - 1];
        const int32_t size = std::abs(d);
        // 255 is the reversal marker, so 254 is the largest step a byte can carry.
        if (size > kMaxStep)
            return kCalibCurveFailed;
        // A zero step has no direction and keeps the current one, so a flat stretch costs no
        // marker.
        const bool reverse = d != 0 && (d > 0) != upward;
        // The 35 steps take 35 of the 44 entries, which leaves room for nine reversals.
        if (used + (reverse ? 2 : 1) > kMaxStepBytes)
            return kCalibCurveFailed;
        if (reverse) {
            encoded[1 + used++] = kReverse;
            upward = !upward;
        }
        encoded[1 + used++] = static_cast<uint16_t>(size);
    }
    return kCalibOk;
}

} // namespace

void SmoothCurve3(uint32_t n, uint32_t* values) {
    if (values == nullptr || n < 3)
        return;
    // Keeps the unsmoothed left neighbour, since values[i - 1] is already overwritten: 10, 20, 60,
    // 30 gives 10, 30, 37, 30.
    uint32_t previous = values[0];
    for (uint32_t i = 1; i + 1 < n; ++i) {
        const uint32_t current = values[i];
        const double mean = (double(previous) + double(current) + double(values[i + 1])) / 3.0;
        values[i] = SaturateToUnsigned(mean + 0.5);
        previous = current;
    }
}

int LimitCurveSteps(int32_t* curve) {
    if (curve == nullptr)
        return kCalibBadArgument;
    int32_t* c = curve;
    // Flattens single-point bumps, 5, 6, 5 to 5, 5, 5, because every reversal costs an extra byte.
    // Changes are made in place, so the next point sees them.
    for (uint32_t k = 1; k <= 34; ++k) {
        const int32_t d1 = c[k] - c[k - 1], d2 = c[k + 1] - c[k];
        if (d1 == 1 && d2 == -1)
            --c[k];
        else if (d1 == -1 && d2 == 1)
            ++c[k];
    }
    // Lopsided peaks and dips lose their reversal too: 5, 7, 6 becomes 5, 6, 6.
    for (uint32_t k = 1; k <= 34; ++k) {
        const int32_t d1 = c[k] - c[k - 1], d2 = c[k + 1] - c[k];
        if ((d1 == 2 && d2 == -1) || (d1 == 1 && d2 == -2))
            --c[k];
        else if ((d1 == -1 && d2 == 2) || (d1 == -2 && d2 == 1))
            ++c[k];
    }
    // Two-point plateaus such as 5, 6, 6, 5 become level. k ends at 33 because c[k + 2] is read.
    for (uint32_t k = 1; k <= 33;) {
        const int32_t d1 = c[k] - c[k - 1], d3 = c[k + 2] - c[k + 1];
        const bool flat = c[k + 1] == c[k];
        if (flat && d1 == 1 && d3 == -1) {
            --c[k];
            --c[k + 1];
            k += 4;
        } else if (flat && d1 == -1 && d3 == 1) {
            ++c[k];
            ++c[k + 1];
            k += 4;
        } else {
            k += 1;
        }
    }
    // Runs last and in order, because each split changes the step tested next. 100, 400, 420
    // becomes 100, 354, 466: the excess of 46 is added to 420.
    for (uint32_t k = 1; k <= 34; ++k) {
        const int32_t d = c[k] - c[k - 1];
        const int32_t size = std::abs(d);
        if (size >= 512)
            return kCalibCurveFailed;
        if (size < 255)
            continue;
        // The step keeps 254 and hands its excess on to the next value.
        if (d > 0) {
            c[k + 1] = c[k + 1] + d - kMaxStep;
            if (c[k + 1] > kCurveMax)
                c[k + 1] = kCurveMax;
            c[k] = c[k - 1] + kMaxStep;
        } else {
            c[k + 1] = c[k + 1] + d + kMaxStep;
            if (c[k + 1] < 0)
                c[k + 1] = 0;
            c[k] = c[k - 1] - kMaxStep;
        }
    }
    for (uint32_t k = 0; k < kCurvePoints; ++k)
        if (c[k] > kCurveMax)
            c[k] = kCurveMax;
    return kCalibOk;
}

int EncodeCurveDeltas(uint32_t channels, const int32_t* zeroLevelCurve, const int32_t* levelCurves,
                      uint16_t* encodedZeroLevel, uint16_t* encodedLevels) {
    if (zeroLevelCurve == nullptr || levelCurves == nullptr || encodedZeroLevel == nullptr ||
        encodedLevels == nullptr)
        return kCalibBadArgument;
    if (channels > kMaxChannels)
        return kCalibOutOfRange;
    int rc = EncodeCurve(zeroLevelCurve, encodedZeroLevel);
    // Stops at the first curve that fails, leaving the outputs of later curves untouched.
    for (uint32_t i = 0; rc == kCalibOk && i < channels * kLevelCurves; ++i)
        rc = EncodeCurve(levelCurves + i * kCurvePoints, encodedLevels + i * kEncodedCurveEntries);
    return rc;
}

// Mirrors EncodeCurve: bytes 100, 0, 3, 0, 255, 2 start the curve 100, 103, 103, 101. On failure
// the values decoded so far remain in curve.
int DecodeCurveDeltas(const uint8_t* slot, int32_t* curve) {
    if (slot == nullptr || curve == nullptr)
        return kCalibBadArgument;
    int32_t value = slot[0] | (slot[1] << 8);
    if (value > kCurveMax)
        return kCalibCurveFailed;
    curve[0] = value;
    bool upward = true;
    uint32_t at = 2;
    for (uint32_t k = 1; k < kCurvePoints; ++k) {
        if (at >= kCurveSlotUsedBytes)
            return kCalibCurveFailed;
        uint8_t step = slot[at++];
        if (step == kReverse) {
            // A marker may be the last used byte, so the bound is checked again before its step is
            // read.
            if (at >= kCurveSlotUsedBytes)
                return kCalibCurveFailed;
            step = slot[at++];
            // A step of 255 is never encoded, so two markers in a row mean a damaged slot.
            if (step == kReverse)
                return kCalibCurveFailed;
            upward = !upward;
        }
        value += upward ? step : -int32_t(step);
        if (value < 0 || value > kCurveMax)
            return kCalibCurveFailed;
        curve[k] = value;
    }
    return kCalibOk;
}

// The step entries must already fit a byte, as EncodeCurve ensures; higher bits would be dropped.
void PackCurve(uint8_t* slot, const uint16_t* encoded) {
    slot[0] = static_cast<uint8_t>(encoded[0]);
    slot[1] = static_cast<uint8_t>(encoded[0] >> 8);
    for (uint32_t i = 0; i < kMaxStepBytes; ++i)
        slot[2 + i] = static_cast<uint8_t>(encoded[1 + i]);
}

int PackCurveTable(uint32_t channels, uint8_t* packedTable, const uint16_t* encodedZeroLevel,
                   const uint16_t* encodedLevels) {
    if (channels > kMaxChannels)
        return kCalibOutOfRange;
    if (packedTable == nullptr || encodedZeroLevel == nullptr || encodedLevels == nullptr)
        return kCalibBadArgument;
    packedTable[0] = 1;
    packedTable[1] = 0;
    PackCurve(packedTable + kZeroLevelSlotOffset, encodedZeroLevel);
    // Channel 1, curve 2 goes to byte 50 + 192 + 96 = 338 and comes from entry (4 + 2) x 45 = 270.
    // Twelve channels end exactly at byte 2354.
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t k = 0; k < kLevelCurves; ++k)
            PackCurve(packedTable + kChannelSlotsOffset + c * kChannelSlotBytes +
                          k * kCurveSlotBytes,
                      encodedLevels + (c * kLevelCurves + k) * kEncodedCurveEntries);
    return kCalibOk;
}

int UnpackCurveTable(uint32_t channel, const uint8_t* packedTable, int32_t* curves) {
    if (channel >= kMaxChannels || packedTable == nullptr || curves == nullptr)
        return kCalibBadArgument;
    if ((packedTable[0] | (packedTable[1] << 8)) != 1)
        return kCalibCurveFailed;
    for (uint32_t k = 0; k < kLevelCurves; ++k) {
        const int rc = DecodeCurveDeltas(packedTable + kChannelSlotsOffset +
                                             channel * kChannelSlotBytes + k * kCurveSlotBytes,
                                         curves + k * kCurvePoints);
        if (rc != kCalibOk)
            return rc;
    }
    // The zero-level curve is stored first but returned last, at curves + 144.
    return DecodeCurveDeltas(packedTable + kZeroLevelSlotOffset,
                             curves + kLevelCurves * kCurvePoints);
}
