// Shared pieces of the calibration arithmetic (calibration table, linearization table): the
// {size, pointer} pairs in which the caller hands over its measurements and output buffers, and
// the result codes. The computations never allocate the caller's memory and never write past
// the sizes given here. No Windows headers.
#pragma once

#include <cstdint>

// A caller-owned input the computation only reads.
struct CalibInput {
    uint64_t size;
    const uint8_t* data;
};

// A caller-owned buffer the computation writes (and, for the thresholds, also reads).
struct CalibOutput {
    uint64_t size;
    uint8_t* data;
};

constexpr int kCalibOk = 0;
constexpr int kCalibValidationFailed = -1; // the validation row of dark and white patches
constexpr int kCalibContrastTooLow = -2;   // a table row spans less than its threshold
constexpr int kCalibCurveFailed = -7;      // a curve, sensor record or fit that cannot be used
constexpr int kCalibBadArgument = -11;     // missing/short buffer, wrong size, allocation failure
constexpr int kCalibOutOfRange = -12;      // a count, mode, level set or target set out of range

// A double to an unsigned 32-bit value: above 4294967295 gives 4294967295, below 0 (and a NaN,
// which no comparison lets through) gives 0, else the integer part.
uint32_t SaturateToUnsigned(double x);
