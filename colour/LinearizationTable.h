// The second step of a colour calibration: from the spectral intermediate of the calibration
// table (colour/CalibrationTable.h), the printer's current linearization values and two sensor
// spectrum records, the packed curve table (2,354 bytes: per ink channel four spectral curves
// predicted at fixed ink levels, plus one zero-level curve; colour/CurveCoding.h) and the
// linearization table (360 bytes: 12 channels x 15 steps, big-endian, 32768 standing for 1.0,
// each value from 104 to 32768). Results: 0, -7 curve/sensor/fit, -11 buffer, -12 range.
// On a failure after the packed table was written it stays written; the linearization table is
// written only on success. No Windows headers.
#pragma once

#include "colour/CalibrationTypes.h"
#include "colour/LinearizationData.h"

#include <cstdint>

constexpr uint32_t kLinearizationSteps = 15;
constexpr uint32_t kLinearizationValues = kChannelCount * kLinearizationSteps; // 180
constexpr uint32_t kLinearizationBytes = kLinearizationValues * 2;             // 360
constexpr uint32_t kWorkArrayRows = 16;
constexpr uint32_t kCurrentValueSlots = 16 * kLinearizationSteps; // 240
constexpr uint32_t kResponseValues = 51;                          // 17 x, 17 y, 17 coefficients

struct LinearizationParams {
    uint32_t channels;        // 8 or 12
    uint32_t steps;           // 1..15
    uint32_t patches;         // 1..27
    CalibInput firstSensor;   // sensor spectrum record (512 bytes from the printer)
    CalibInput secondSensor;  // sensor spectrum record
    CalibInput currentValues; // channels x steps big-endian u16, channel after channel
    CalibInput intermediate;  // the 18,414-byte spectral intermediate
    int32_t mode;             // 0..2
    int32_t levelSet;         // 1..4
    int32_t targetSet;        // 1..10
};

int BuildLinearizationTable(const LinearizationParams* params, CalibOutput linearizationTable,
                            CalibOutput packedTable);
// The same with target curves supplied by the caller in place of the built-in ones.
int BuildLinearizationTable(const LinearizationParams* params, CalibOutput linearizationTable,
                            CalibOutput packedTable, const TargetCurveTable& targets);
// Every check runs; the last failing one decides the code (0 when none fails).
int ValidateLinearizationParams(const LinearizationParams* params, CalibOutput linearizationTable,
                                CalibOutput packedTable);
// The packed curve table. -7 also when a target curve the channels need is not usable.
int ComputeLinearizationCurves(const LinearizationParams* params, CalibOutput packedTable,
                               const TargetCurveTable& targets);
// The response curve of one channel (mode 0..2, channel 0..11) into 51 doubles. -12 for a mode
// or channel out of range, -11 for a missing record or a packed table shorter than 2,354 bytes,
// -7 for a bad record or packed slot, a sensor spectrum that sees nothing of the zero-level
// curve, or a response that cannot be fitted.
int ComputeChannelResponse(int32_t mode, uint32_t channel, CalibInput firstRecord,
                           CalibInput secondRecord, CalibInput packedTable, double* response);
// A current value mapped through a response; the value unchanged when response is null.
uint16_t ApplyChannelResponse(const double* response, uint16_t value);
// The intermediate's rows 0..channels-2, first `patches` patches, into 16 x 837 values.
int LoadIntermediateSpectra(const LinearizationParams* params, uint32_t* workArray);
// channels x steps values into 240 slots; -11 when the buffer holds fewer.
int ReadCurrentLinearization(const LinearizationParams* params, uint16_t* values);
// 180 values big-endian into the 360-byte table.
int StoreLinearizationTable(CalibOutput linearizationTable, const uint16_t* values);
