// Sensor spectrum records, 2 nm resampling and level blending.
#include "colour/SensorReadings.h"

#include "colour/CubicSpline.h"
#include "colour/CurveCoding.h"

namespace {

constexpr uint8_t kReverse = 255;
constexpr uint32_t kMaxRecordKind = 16;
constexpr uint32_t kDataOffsetByte = 16;
constexpr uint32_t kSectionHeadersAt = 17;
constexpr uint32_t kSectionHeaderBytes = 4;
// 17 + 3 x 4 = 29 bytes, so all three section headers can be read once a record is this long.
constexpr uint32_t kRecordHeadBytes = kSectionHeadersAt + kSensorSections * kSectionHeaderBytes;
constexpr uint32_t kFirstWavelength = 380;

} // namespace

// The output needs room for 128 values. The bytes 100, 5, 255, 3 give 100, 105, 102: the reversal
// produces no value, so the result can be shorter than the input.
int DecodeSpectrumDeltas(uint32_t count, const uint8_t* bytes, uint32_t* values) {
    if (count == 0)
        return 0;
    uint32_t produced = 0;
    // The first byte is taken as a value even when it is 255.
    int32_t value = bytes[0];
    bool upward = true;
    values[produced++] = static_cast<uint32_t>(value);
    for (uint32_t i = 1; i < count; ++i) {
        if (bytes[i] == kReverse) {
            upward = !upward;
            continue;
        }
        // Tested only when a value is about to be written, so reversals after the 128th value are
        // still accepted.
        if (produced == kMaxSectionValues)
            return -1;
        value += upward ? bytes[i] : -int32_t(bytes[i]);
        // The limits act on the running value, so the next step starts from the limited one.
        if (value < 0)
            value = 0;
        if (value > kCurveMax)
            value = kCurveMax;
        values[produced++] = static_cast<uint32_t>(value);
    }
    return static_cast<int>(produced);
}

int DecodeSensorSpectrum(uint32_t section, CalibInput record, uint32_t* spectrum) {
    if (section >= kSensorSections || record.data == nullptr || spectrum == nullptr)
        return kCalibBadArgument;
    const uint8_t* r = record.data;
    if (record.size < kRecordHeadBytes || r[0] >= kMaxRecordKind)
        return kCalibCurveFailed;
    // The sections' data follow each other: this one starts after the lengths before it.
    uint64_t start = r[kDataOffsetByte];
    // Adds up the lengths of the earlier sections without checking their other header fields.
    for (uint32_t s = 0; s < section; ++s)
        start += r[kSectionHeadersAt + s * kSectionHeaderBytes];
    const uint8_t* header = r + kSectionHeadersAt + section * kSectionHeaderBytes;
    const uint32_t length = header[0];
    const uint32_t wavelength = header[1] | (header[2] << 8);
    if (header[3] != 2 || wavelength < kFirstWavelength || start + length > record.size)
        return kCalibCurveFailed;

    uint32_t values[kMaxSectionValues] = {};
    const int count = DecodeSpectrumDeltas(length, r + start, values);
    // 400 nm gives position 10; an odd wavelength falls to the position below it.
    const uint32_t position = (wavelength - kFirstWavelength) / 2;
    if (count < 0 || uint64_t(position) + uint32_t(count) > kSpectrumPoints)
        return kCalibCurveFailed;
    // Written only after every check, so a refusal leaves the spectrum untouched. Positions
    // outside the section are not cleared here, which is why the caller must zero them.
    for (int i = 0; i < count; ++i)
        spectrum[position + i] = values[i];
    return kCalibOk;
}

int ResampleCurveTo2nm(const int32_t* curve, uint32_t* spectrum) {
    double x[kCurvePoints], y[kCurvePoints], m[kCurvePoints];
    for (uint32_t i = 0; i < kCurvePoints; ++i) {
        x[i] = kFirstWavelength + 10.0 * i;
        y[i] = curve[i];
    }
    if (SplineCoefficients(kCurvePoints, x, y, m) != 0)
        return kCalibCurveFailed;
    for (uint32_t j = 0; j < kSpectrumPoints; ++j) {
        // The last point, 380 + 2 x 175 = 730, is also the last knot, so the spline is never read
        // outside its curve.
        double v = SplineValue(kFirstWavelength + 2.0 * j, kCurvePoints, x, y, m);
        if (v < 0.0)
            v = 0.0;
        spectrum[j] = SaturateToUnsigned(v + 0.5);
    }
    return kCalibOk;
}

// Four steps lead from one anchor to the next. Step 6 gives q = 1 and s = 2, the mean of curves 1
// and 2.
void BlendLevelCurve(uint32_t step, const int32_t* curves, int32_t* blended) {
    const uint32_t anchors = kLevelCurves + 1;
    const uint32_t q = step / 4, s = step % 4;
    // Both indexes stop at the last anchor, so step 16, whose next curve would be a sixth, reads
    // only the fifth.
    const int32_t* a = curves + (q < anchors ? q : anchors - 1) * kCurvePoints;
    const int32_t* b = curves + (q + 1 < anchors ? q + 1 : anchors - 1) * kCurvePoints;
    for (uint32_t i = 0; i < kCurvePoints; ++i) {
        int32_t v = a[i];
        if (s == 1)
            v = (3 * a[i] + b[i]) / 4;
        else if (s == 2)
            v = (a[i] + b[i]) / 2;
        else if (s == 3)
            v = (a[i] + 3 * b[i]) / 4;
        // Only the upper limit is applied; negative values pass through.
        blended[i] = v > kCurveMax ? kCurveMax : v;
    }
}

// Each value is scaled so that 1023 becomes 1; two full-scale spectra give 176.
double WeightedSpectrumSum(const uint32_t* a, const uint32_t* b) {
    double sum = 0.0;
    for (uint32_t i = 0; i < kSpectrumPoints; ++i)
        sum += (a[i] / 1023.0) * (b[i] / 1023.0);
    return sum;
}
