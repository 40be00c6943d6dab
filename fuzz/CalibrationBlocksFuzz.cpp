// The measurement blocks of a calibration run as a printer hands them over (parts: the run's
// settings, the chart block, the sensor block, the target curves): each block is read in the
// two calls of the printer side, whose answers the settings bend (a size too small or too
// large, a second read that brings fewer or more bytes, a failing call), and the tables of
// both steps are computed from what was read.
#include "device/MeasurementBlocks.h"
#include "fuzz/FuzzCurves.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A printer holding `bytes`: how its answers are bent is `how` (low bits: the size call,
// high bits: the read).
MeasurementRead Printer(const FuzzPart& bytes, uint8_t how) {
    return [bytes, how](void* buffer, uint32_t* size) -> int {
        const uint32_t held = static_cast<uint32_t>(bytes.size);
        if (!buffer) {
            static const int64_t kSizeBends[] = {0, 0, 0, -1, 1, 1 << 24, -int64_t(held), 0};
            if ((how & 7) == 7)
                return 1;
            *size = static_cast<uint32_t>(held + kSizeBends[how & 7]);
            return 0;
        }
        const uint32_t room = *size;
        std::memcpy(buffer, bytes.data, std::min(room, held));
        switch ((how >> 3) & 3) {
        case 1:
            return 1;
        case 2:
            *size = std::min(room, held) ? std::min(room, held) - 1 : 0;
            break;
        case 3:
            *size = room + 1; // more than there was room for
            break;
        default:
            *size = std::min(room, held);
            break;
        }
        return 0;
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FuzzPart> parts = SplitFuzzParts(data, size, 4);
    uint8_t p[6] = {};
    for (size_t i = 0; i < parts[0].size && i < sizeof p; ++i)
        p[i] = parts[0].data[i];
    const int32_t modelFlag = p[0] & 1;
    const bool setting407 = (p[0] & 2) != 0;
    const int32_t targetSet = p[1] % 12;
    const int32_t levelSet = p[2] % 6;

    std::vector<uint8_t> chart;
    if (ReadMeasurementBlock(Printer(parts[1], p[3]),
                             kChartMeasurementOffset + kChartMeasurementBytes, chart) != 0)
        return 0;
    if (chart.size() < kChartMeasurementOffset + kChartMeasurementBytes)
        std::abort();
    uint8_t thresholds[kCalibrationThresholdBytes];
    std::memset(thresholds, p[5] % 16, sizeof thresholds);
    uint8_t calibrationTable[kTableBytes];
    std::vector<uint8_t> intermediate;
    if (ComputeChartTables(chart, modelFlag, setting407, targetSet, thresholds, calibrationTable,
                           intermediate) != 0)
        return 0;

    const uint32_t copyBytes = modelFlag == 1 ? kSensorCopyBytes12 : kSensorCopyBytes8;
    std::vector<uint8_t> sensor;
    if (ReadMeasurementBlock(Printer(parts[2], p[4]), copyBytes + 2 * kSensorRecordBytes, sensor) !=
        0)
        return 0;
    static TargetCurveTable targets;
    FillTargetCurves(parts[3], targets);
    uint8_t linearizationTable[kLinearizationBytes];
    uint8_t curveTable[kCurveTableBytes] = {};
    ComputeSensorTables(sensor, modelFlag, levelSet, targetSet, intermediate, targets,
                        linearizationTable, curveTable);
    return 0;
}
