/*
 * Fetches a measurement block through a read function the caller supplies, and lays blocks out as
 * the parameter structures of two table builders. The chart step fills the intermediate buffer
 * that the sensor step takes as input, so ComputeChartTables has to succeed before
 * ComputeSensorTables is called. The structures point into the callers' vectors, which must
 * therefore stay unchanged in size while a builder runs.
 */
#include "device/MeasurementBlocks.h"
#include "base/ResultCodes.h"

#include <cstring>

namespace {

// A measurement block is a few tens of kilobytes; a printer reporting more is not believed.
constexpr uint32_t kMeasurementBlockLimit = 16u * 1024u * 1024u;

int CalibrationCode(int computed) {
    switch (computed) {
    case kCalibOk:
        return 0;
    case kCalibValidationFailed:
        return kResultCalibrationInvalid;
    case kCalibContrastTooLow:
        return kResultContrastTooLow;
    default:
        return kResultCalibrationNotComputed;
    }
}

} // namespace

int ReadMeasurementBlock(const MeasurementRead& read, uint32_t needed,
                         std::vector<uint8_t>& block) {
    uint32_t size = 0;
    if (read(nullptr, &size) != 0 || size < needed || size > kMeasurementBlockLimit)
        return kResultPrinterRead;
    block.assign(size, 0);
    // got goes in as the room and comes back as the bytes read. A short read passes while it
    // covers needed: with size 600 and needed 500, 550 bytes are kept and 450 are refused. The
    // resize then drops the zero tail.
    uint32_t got = size;
    if (read(block.data(), &got) != 0 || got < needed || got > size)
        return kResultPrinterRead;
    block.resize(got);
    return 0;
}

int ComputeChartTables(const std::vector<uint8_t>& block, int32_t modelFlag, bool setting407,
                       int32_t targetSet, uint8_t (&thresholds)[kCalibrationThresholdBytes],
                       uint8_t (&calibrationTable)[kTableBytes],
                       std::vector<uint8_t>& intermediate) {
    if (block.size() < kChartMeasurementOffset + kChartMeasurementBytes)
        return kResultPrinterRead;
    intermediate.assign(kIntermediateBytes, 0);
    CalibrationParams params = {kTableRows,
                                kTablePatches,
                                {kChartMeasurementBytes, block.data() + kChartMeasurementOffset},
                                targetSet};
    return CalibrationCode(BuildCalibrationTable(&params, {kCalibrationThresholdBytes, thresholds},
                                                 modelFlag == 1 ? 0 : 1, setting407 ? 1 : 2,
                                                 {kTableBytes, calibrationTable},
                                                 {kIntermediateBytes, intermediate.data()}));
}

int ComputeSensorTables(const std::vector<uint8_t>& block, int32_t modelFlag, int32_t levelSet,
                        int32_t targetSet, const std::vector<uint8_t>& intermediate,
                        const TargetCurveTable& targets,
                        uint8_t (&linearizationTable)[kLinearizationBytes],
                        uint8_t (&curveTable)[kCurveTableBytes]) {
    // With the two records of 512 bytes behind the copy, model flag 1 needs 360 + 1024 = 1384
    // bytes and any other value 480 + 1024 = 1504.
    const uint32_t copyBytes = modelFlag == 1 ? kSensorCopyBytes12 : kSensorCopyBytes8;
    if (block.size() < copyBytes + 2 * kSensorRecordBytes ||
        intermediate.size() < kIntermediateBytes)
        return kResultPrinterRead;
    // The builder is told of 480 bytes for both models; after a copy of 360 the last 120 stay zero
    // instead of holding stack contents.
    uint8_t current[kSensorCopyBuffer] = {};
    std::memcpy(current, block.data(), copyBytes);
    const uint8_t* sensors = block.data() + copyBytes;
    LinearizationParams params = {modelFlag == 1 ? 12u : 8u,
                                  kLinearizationSteps,
                                  kTablePatches,
                                  {kSensorRecordBytes, sensors},
                                  {kSensorRecordBytes, sensors + kSensorRecordBytes},
                                  {kSensorCopyBuffer, current},
                                  {kIntermediateBytes, intermediate.data()},
                                  2,
                                  levelSet,
                                  targetSet};
    // Every builder failure becomes one code here, whereas the chart step keeps low contrast and
    // failed validation apart.
    return BuildLinearizationTable(&params, {kLinearizationBytes, linearizationTable},
                                   {kCurveTableBytes, curveTable}, targets) == 0
               ? 0
               : kResultCalibrationNotComputed;
}
