// The linearization: spectral fits at fixed ink levels, packed curves, and per-channel response
// curves through which the printer's current linearization values are mapped.
#include "colour/LinearizationTable.h"

#include "colour/CalibrationTable.h"
#include "colour/CubicSpline.h"
#include "colour/CurveCoding.h"
#include "colour/SensorReadings.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kResponsePoints = 17;
// The floor ApplyChannelResponse puts under a mapped value: 0.00316 x 32768 + 0.5 is about 104.05,
// which gives the lowest table entry, 104.
constexpr double kMinimumResponse = 0.00316;
constexpr double kFullScale = 32768.0;
// Curve values are 10-bit once limited; before that a fit may overshoot, but never by this much
// unless the input is hostile, and it must still fit a signed 32-bit value.
constexpr uint32_t kCurveCeiling = 1u << 20;

bool Missing(const CalibInput& b) {
    return b.size == 0 || b.data == nullptr;
}

// Callers add 0.5 before the call to round. The ceiling of 1,048,576 keeps the cast to a signed
// value from ever turning negative.
int32_t ToCurveValue(double v) {
    const uint32_t u = SaturateToUnsigned(v);
    return static_cast<int32_t>(u > kCurveCeiling ? kCurveCeiling : u);
}

// Positions 2..32 hold 400..700 nm; the ends copy the nearest measured value.
void FillCurveEnds(int32_t* curve) {
    // Both copies need positions 2 and 32 filled already, so callers finish their wavelength loop
    // first.
    curve[0] = curve[1] = curve[2];
    curve[33] = curve[34] = curve[35] = curve[32];
}

// Spectra lie patch after patch inside a row, 27 x 31 = 837 values: row 1, patch 2 starts at 837 +
// 62 = 899. Nothing is range-checked here.
uint32_t* PatchSpectrum(uint32_t* workArray, uint32_t row, uint32_t patch) {
    return workArray + row * kIntermediateRowValues + patch * kSpectralValues;
}

// Turns the intermediate into the packed table: load, smooth, average the zero level, fit each
// channel's ink levels, limit, encode, pack. The parameters must have been checked before: a
// target set of 0 would index outside the target curves.
int ComputeCurves(const LinearizationParams& params, CalibOutput packedTable,
                  const TargetCurveTable& targets) {
    const uint32_t channels = params.channels;
    const uint32_t rowsUsed = channels - 1;
    // Every needed target curve is checked before any work, so a refusal leaves the packed table
    // untouched. Target set 3 with work row 4 selects row 2 x 11 + 4 = 26.
    for (uint32_t c = 0; c < channels; ++c)
        if (!IsUsableTargetCurve(
                targets.rows[(params.targetSet - 1) * kTargetRowsPerSet + ChannelWorkRow(c)]))
            return kCalibCurveFailed;

    std::vector<uint32_t> work(size_t(kWorkArrayRows) * kIntermediateRowValues, 0);
    int rc = LoadIntermediateSpectra(&params, work.data());
    if (rc != kCalibOk)
        return rc;
    // Smoothing changes the spectra in place and has to come before both the zero-level average
    // and the fits, so that the two rest on the same values.
    for (uint32_t r = 0; r < rowsUsed; ++r)
        for (uint32_t p = 0; p < kTablePatches; ++p)
            SmoothCurve3(kSpectralValues, PatchSpectrum(work.data(), r, p));

    std::vector<int32_t> zeroLevel(kCurvePoints, 0);
    // The zero level is the mean of patch 0 over the used rows, patch 0 being the one a usable
    // target curve puts at ink amount 0. The factor 0.1023 takes 10000 to 1023.
    for (uint32_t w = 0; w < kSpectralValues; ++w) {
        double sum = 0.0;
        for (uint32_t r = 0; r < rowsUsed; ++r)
            sum += PatchSpectrum(work.data(), r, 0)[w];
        zeroLevel[w + 2] = ToCurveValue(sum / rowsUsed * 0.1023 + 0.5);
    }
    FillCurveEnds(zeroLevel.data());

    // Curves are ordered by channel, then by ink level: channel 2, level 1 is curve 2 x 4 + 1 = 9.
    std::vector<int32_t> levels(size_t(channels) * kLevelCurves * kCurvePoints, 0);
    for (uint32_t c = 0; c < channels; ++c) {
        const uint32_t r = ChannelWorkRow(c);
        const uint16_t* target = targets.rows[(params.targetSet - 1) * kTargetRowsPerSet + r];
        const uint16_t* ink = ChannelInkLevels(c, uint32_t(params.levelSet));
        double x[kTargetPoints], y[kTargetPoints], m[kTargetPoints];
        // Each wavelength gets its own spline over the 27 patches, with ink amount as x and the
        // measured value as y. The curve check above guarantees that x rises strictly from 0.
        for (uint32_t w = 0; w < kSpectralValues; ++w) {
            for (uint32_t p = 0; p < kTargetPoints; ++p) {
                x[p] = target[p] / 4095.0;
                y[p] = PatchSpectrum(work.data(), r, p)[w] / 10000.0;
            }
            if (SplineCoefficients(kTargetPoints, x, y, m) != 0)
                return kCalibCurveFailed;
            for (uint32_t k = 0; k < kLevelCurves; ++k) {
                double v = SplineValue(ink[k] / 4095.0, kTargetPoints, x, y, m);
                // A spline can swing below zero between its points, so negative results are cut
                // off before scaling to 10 bits.
                if (v < 0.0)
                    v = 0.0;
                levels[(c * kLevelCurves + k) * kCurvePoints + w + 2] =
                    ToCurveValue(v * 1023.0 + 0.5);
            }
        }
        for (uint32_t k = 0; k < kLevelCurves; ++k)
            FillCurveEnds(&levels[(c * kLevelCurves + k) * kCurvePoints]);
    }

    // Limiting changes the curves in place and must precede the delta encoding. The first failure
    // ends the loop through its condition and is returned below.
    rc = LimitCurveSteps(zeroLevel.data());
    for (uint32_t i = 0; rc == kCalibOk && i < channels * kLevelCurves; ++i)
        rc = LimitCurveSteps(&levels[i * kCurvePoints]);
    if (rc != kCalibOk)
        return rc;
    std::vector<uint16_t> encodedZero(kEncodedCurveEntries, 0);
    std::vector<uint16_t> encodedLevels(size_t(channels) * kLevelCurves * kEncodedCurveEntries, 0);
    rc = EncodeCurveDeltas(channels, zeroLevel.data(), levels.data(), encodedZero.data(),
                           encodedLevels.data());
    if (rc != kCalibOk)
        return rc;
    // The caller's buffer is first touched here, after every fit, limit and encoding has
    // succeeded.
    return PackCurveTable(channels, packedTable.data, encodedZero.data(), encodedLevels.data());
}

// The order is fixed: the channel responses are computed from the packed table that ComputeCurves
// has just written, not from the unpacked curves.
int BuildTables(const LinearizationParams& params, CalibOutput linearizationTable,
                CalibOutput packedTable, const TargetCurveTable& targets) {
    int rc = ComputeCurves(params, packedTable, targets);
    if (rc != kCalibOk)
        return rc;
    std::vector<uint16_t> current(kCurrentValueSlots, 0);
    rc = ReadCurrentLinearization(&params, current.data());
    if (rc != kCalibOk)
        return rc;
    // A read-only view of the caller's output buffer, which therefore has to stay intact until the
    // channel loop ends.
    const CalibInput packed{packedTable.size, packedTable.data};
    std::vector<uint16_t> values(kLinearizationValues, 0);
    double response[kResponseValues];
    for (uint32_t c = 0; c < params.channels; ++c) {
        rc = ComputeChannelResponse(params.mode, c, params.firstSensor, params.secondSensor, packed,
                                    response);
        if (rc != kCalibOk)
            return rc;
        // Rows are as long as the step count, not always 15: with 10 steps, channel 3 starts at
        // value 30 and the entries after the last row stay zero.
        for (uint32_t s = 0; s < params.steps; ++s)
            values[c * params.steps + s] =
                ApplyChannelResponse(response, current[c * params.steps + s]);
    }
    if (params.channels == 8) {
        // The eight-channel printers use the table's last four channels as copies.
        const uint32_t sources[4] = {2, 5, 6, 7};
        // Channels 8, 9, 10 and 11 take the values of 2, 5, 6 and 7, all computed by the loop
        // above. With 15 steps the last index written is 11 x 15 + 14 = 179, the end of the table.
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t s = 0; s < params.steps; ++s)
                values[(8 + i) * params.steps + s] = values[sources[i] * params.steps + s];
    }
    return StoreLinearizationTable(linearizationTable, values.data());
}

} // namespace

int BuildLinearizationTable(const LinearizationParams* params, CalibOutput linearizationTable,
                            CalibOutput packedTable) {
    return BuildLinearizationTable(params, linearizationTable, packedTable, BuiltInTargetCurves());
}

int BuildLinearizationTable(const LinearizationParams* params, CalibOutput linearizationTable,
                            CalibOutput packedTable, const TargetCurveTable& targets) {
    const int rc = ValidateLinearizationParams(params, linearizationTable, packedTable);
    if (rc != kCalibOk)
        return rc;
    // The work arrays are vectors, so running out of memory surfaces as an exception; it is turned
    // into an error code here and reported like a bad buffer.
    try {
        return BuildTables(*params, linearizationTable, packedTable, targets);
    } catch (const std::bad_alloc&) {
        return kCalibBadArgument;
    }
}

int ValidateLinearizationParams(const LinearizationParams* params, CalibOutput linearizationTable,
                                CalibOutput packedTable) {
    // A null pointer has to return at once, because all later checks read through it.
    if (params == nullptr)
        return kCalibBadArgument;
    // Each check overwrites the previous one's code: the last failing check decides.
    int rc = kCalibOk;
    // The order of the checks is part of the result: 9 channels with a missing first sensor gives
    // -11, and a mode of 3 on top of that gives -12.
    if (params->channels != 8 && params->channels != 12)
        rc = kCalibOutOfRange;
    if (params->steps < 1 || params->steps > kLinearizationSteps)
        rc = kCalibOutOfRange;
    if (params->patches < 1 || params->patches > kTablePatches)
        rc = kCalibOutOfRange;
    if (Missing(params->firstSensor))
        rc = kCalibBadArgument;
    if (Missing(params->secondSensor))
        rc = kCalibBadArgument;
    if (Missing(params->currentValues))
        rc = kCalibBadArgument;
    if (Missing(params->intermediate))
        rc = kCalibBadArgument;
    if (params->mode > 2)
        rc = kCalibOutOfRange;
    if (params->levelSet < 1 || params->levelSet > int32_t(kLevelSets))
        rc = kCalibOutOfRange;
    if (params->targetSet < 1 || params->targetSet > int32_t(kTargetSets))
        rc = kCalibOutOfRange;
    // The size must match exactly here, while ComputeLinearizationCurves also accepts a larger
    // buffer.
    if (packedTable.size != kPackedTableBytes || packedTable.data == nullptr)
        rc = kCalibBadArgument;
    if (linearizationTable.size != kLinearizationBytes || linearizationTable.data == nullptr)
        rc = kCalibBadArgument;
    return rc;
}

int ComputeLinearizationCurves(const LinearizationParams* params, CalibOutput packedTable,
                               const TargetCurveTable& targets) {
    if (params == nullptr || packedTable.data == nullptr || packedTable.size < kPackedTableBytes)
        return kCalibBadArgument;
    // Checks just what ComputeCurves uses as counts and indices. The patch count and the
    // intermediate are checked by LoadIntermediateSpectra; sensors, steps and current values play
    // no part in this path.
    if ((params->channels != 8 && params->channels != 12) || params->levelSet < 1 ||
        params->levelSet > int32_t(kLevelSets) || params->targetSet < 1 ||
        params->targetSet > int32_t(kTargetSets))
        return kCalibOutOfRange;
    try {
        return ComputeCurves(*params, packedTable, targets);
    } catch (const std::bad_alloc&) {
        return kCalibBadArgument;
    }
}

// Predicts what each sensor record would give for 17 blends of the channel's level curves,
// relative to the zero-level curve, and fits a spline from the second record's ratios to the
// first's. The result is laid out for ApplyChannelResponse.
int ComputeChannelResponse(int32_t mode, uint32_t channel, CalibInput firstRecord,
                           CalibInput secondRecord, CalibInput packedTable, double* response) {
    // Only twelve channels have constants: a higher one would read past them.
    if (mode < 0 || mode > 2 || channel >= kChannelCount)
        return kCalibOutOfRange;
    if (Missing(firstRecord) || Missing(secondRecord) || packedTable.data == nullptr ||
        packedTable.size < kPackedTableBytes || response == nullptr)
        return kCalibBadArgument;

    const uint32_t section = ChannelSensorSection(channel, uint32_t(mode));
    uint32_t s1[kSpectrumPoints] = {}, s2[kSpectrumPoints] = {};
    int rc = DecodeSensorSpectrum(section, firstRecord, s1);
    if (rc == kCalibOk)
        rc = DecodeSensorSpectrum(section, secondRecord, s2);
    if (rc != kCalibOk)
        return rc;
    // Points are 2 nm apart from 380 nm, so index 110, 600 nm, is the last one kept. Clearing the
    // sensor spectra before any sum removes the range from the ratios' numerators and denominators
    // alike.
    if (mode == 2 && channel == 9)
        for (uint32_t i = 111; i < kSpectrumPoints; ++i)
            s1[i] = s2[i] = 0; // 602 to 730 nm

    int32_t curves[(kLevelCurves + 1) * kCurvePoints];
    rc = UnpackCurveTable(channel, packedTable.data, curves);
    if (rc != kCalibOk)
        return rc;

    uint32_t z[kSpectrumPoints];
    // The zero-level curve follows the four level curves in the unpacked array.
    rc = ResampleCurveTo2nm(curves + kLevelCurves * kCurvePoints, z);
    if (rc != kCalibOk)
        return rc;
    // These sums are the divisors for all ratios below. The negated comparisons that follow also
    // refuse a NaN, which a plain test for <= 0 would let through.
    const double b1 = WeightedSpectrumSum(s1, z), b2 = WeightedSpectrumSum(s2, z);
    // A sensor that sees nothing of the zero-level curve gives no scale to measure against.
    if (!(b1 > 0.0) || !(b2 > 0.0))
        return kCalibCurveFailed;

    double* x = response;
    double* y = response + kResponsePoints;
    double* m = response + 2 * kResponsePoints;
    for (uint32_t t = 0; t < kResponsePoints; ++t) {
        int32_t blended[kCurvePoints];
        uint32_t p[kSpectrumPoints];
        BlendLevelCurve(t, curves, blended);
        rc = ResampleCurveTo2nm(blended, p);
        if (rc != kCalibOk)
            return rc;
        // The second record supplies x and the first y, so a value looked up in the response goes
        // from the second sensor's scale to the first's. Swapping them would invert the
        // correction.
        const double xs = WeightedSpectrumSum(s2, p) / b2;
        const double ys = WeightedSpectrumSum(s1, p) / b1;
        // A blend that yields more than the zero-level curve is held at 1.0, the top of the
        // linearization scale.
        x[t] = xs < 1.0 ? xs : 1.0;
        y[t] = ys < 1.0 ? ys : 1.0;
    }
    if (SplineCoefficients(kResponsePoints, x, y, m) != 0)
        return kCalibCurveFailed;
    return kCalibOk;
}

uint16_t ApplyChannelResponse(const double* response, uint16_t value) {
    if (response == nullptr)
        return value;
    const double* x = response;
    const double* y = response + kResponsePoints;
    const double* m = response + 2 * kResponsePoints;
    // Values above 32768 are possible in 16 bits: 65535 becomes almost 2.0, lies beyond the last
    // x, and takes the last y.
    const double v = value / kFullScale;
    double d;
    // Below the first point the response is a straight line through the origin: with x[0] = 0.1
    // and y[0] = 0.12, v = 0.05 gives 0.06. The 1e-20 test keeps the division away from a
    // vanishing x[0].
    if (v < x[0])
        d = x[0] > 1e-20 ? v * y[0] / x[0] : kMinimumResponse;
    else if (v > x[kResponsePoints - 1])
        d = y[kResponsePoints - 1];
    else
        d = SplineValue(v, kResponsePoints, x, y, m);
    if (!(d >= kMinimumResponse)) // also a NaN from a hostile response
        d = kMinimumResponse;
    if (d > 1.0)
        d = 1.0;
    // With both limits applied, the argument lies between about 104.05 and 32768.5, so the
    // narrowing to 16 bits loses nothing.
    return static_cast<uint16_t>(SaturateToUnsigned(d * kFullScale + 0.5));
}

int LoadIntermediateSpectra(const LinearizationParams* params, uint32_t* workArray) {
    if (params == nullptr || workArray == nullptr ||
        (params->channels != 8 && params->channels != 12))
        return kCalibBadArgument;
    if (params->patches < 1 || params->patches > kTablePatches)
        return kCalibOutOfRange;
    // We read whole intermediate rows, so the buffer must hold the full intermediate.
    if (params->intermediate.data == nullptr || params->intermediate.size < kIntermediateBytes)
        return kCalibBadArgument;
    const uint8_t* in = params->intermediate.data;
    // Rows and patches that are not copied below read as zero, and ComputeCurves still runs its
    // fits over all 27 patches.
    for (uint32_t i = 0; i < kWorkArrayRows * kIntermediateRowValues; ++i)
        workArray[i] = 0;
    for (uint32_t r = 0; r + 1 < params->channels; ++r)
        for (uint32_t p = 0; p < params->patches; ++p)
            for (uint32_t v = 0; v < kSpectralValues; ++v) {
                // Source and destination share one layout, so one index serves both: row 1, patch
                // 2, value 3 is index 902, read from bytes 1804 and 1805, high byte first. Twelve
                // channels use 11 rows, exactly the 18,414 bytes.
                const uint32_t index = r * kIntermediateRowValues + p * kSpectralValues + v;
                workArray[index] = uint32_t(in[2 * index] << 8) | in[2 * index + 1];
            }
    return kCalibOk;
}

int ReadCurrentLinearization(const LinearizationParams* params, uint16_t* values) {
    if (params == nullptr || values == nullptr || params->currentValues.data == nullptr)
        return kCalibBadArgument;
    // These limits keep the count within 16 x 15 = 240, the slots the caller provides.
    if (params->channels > 16 || params->steps > kLinearizationSteps)
        return kCalibOutOfRange;
    const uint64_t count = uint64_t(params->channels) * params->steps;
    if (params->currentValues.size < count * 2)
        return kCalibBadArgument;
    const uint8_t* in = params->currentValues.data;
    for (uint64_t i = 0; i < count; ++i)
        values[i] = static_cast<uint16_t>((in[2 * i] << 8) | in[2 * i + 1]);
    return kCalibOk;
}

int StoreLinearizationTable(CalibOutput linearizationTable, const uint16_t* values) {
    if (linearizationTable.data == nullptr || linearizationTable.size < kLinearizationBytes)
        return kCalibBadArgument;
    // Always writes all 180 values whatever the channel and step counts, so the source array must
    // be that long.
    return StoreBigEndian16(kLinearizationValues, values, linearizationTable.data);
}
