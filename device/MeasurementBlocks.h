// The measurement blocks of a calibration run as the printer hands them over, and the tables
// computed from them: a block is read in two calls (its size, then its bytes), the chart block
// holds a header and the measured chart, the sensor block a copy of the printer's current
// linearization values and two sensor records. No Windows headers: the printer side hands in
// its reads.
#pragma once

#include "colour/CalibrationTable.h"
#include "colour/LinearizationData.h"
#include "colour/LinearizationTable.h"
#include "base/ResultCodes.h"

#include <cstdint>
#include <functional>
#include <vector>

constexpr uint32_t kChartMeasurementOffset = 58;
constexpr uint32_t kChartMeasurementBytes = 27144;
constexpr uint32_t kSensorRecordBytes = 512;
constexpr uint32_t kSensorCopyBytes12 = 360; // model flag 1
constexpr uint32_t kSensorCopyBytes8 = 480;  // model flag 0
constexpr uint32_t kSensorCopyBuffer = 480;
constexpr uint32_t kCalibrationThresholdBytes = 11;
constexpr uint32_t kCurveTableBytes = 2354;

// One read of the printer: with a null buffer the block's size into *size, else up to *size
// bytes and the count read into *size; 0 for success.
using MeasurementRead = std::function<int(void* buffer, uint32_t* size)>;

// One block, of at least `needed` bytes; a block larger than a printer could hold is not
// believed. 0 or kResultPrinterRead.
int ReadMeasurementBlock(const MeasurementRead& read, uint32_t needed, std::vector<uint8_t>& block);

// Step 1: the calibration table and the spectral intermediate from the chart block (of at
// least kChartMeasurementOffset + kChartMeasurementBytes bytes). thresholds holds the
// reference medium's contrast thresholds and may be rewritten. 0 or one of the codes above.
int ComputeChartTables(const std::vector<uint8_t>& block, int32_t modelFlag, bool setting407,
                       int32_t targetSet, uint8_t (&thresholds)[kCalibrationThresholdBytes],
                       uint8_t (&calibrationTable)[kTableBytes],
                       std::vector<uint8_t>& intermediate);

// Step 2: the linearization table from the sensor block (of at least the copy for the model
// and two sensor records), the intermediate of step 1 and the medium's curve table, which is
// rewritten. 0 or kResultCalibrationNotComputed.
int ComputeSensorTables(const std::vector<uint8_t>& block, int32_t modelFlag, int32_t levelSet,
                        int32_t targetSet, const std::vector<uint8_t>& intermediate,
                        const TargetCurveTable& targets,
                        uint8_t (&linearizationTable)[kLinearizationBytes],
                        uint8_t (&curveTable)[kCurveTableBytes]);
