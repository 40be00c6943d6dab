// The two-step colour calibration of a user medium: the printer prints and measures the
// calibration chart (step 1) and, when the medium asks for it, measures for the linearization
// (step 2); the measurements are fetched, optionally dumped to files, and the calibration
// tables are computed from them. Everything is computed into the run's own buffers and handed
// to the user medium in one piece, only when the whole run succeeded: a failed run leaves the
// medium as it was.
#pragma once

#include "device/CommunicatePrinter.h"
#include "device/MeasurementBlocks.h"
#include "device/Progress.h"

#include "colour/CalibrationTable.h"
#include "colour/LinearizationData.h"
#include "colour/LinearizationTable.h"
#include "mediadata/MediaEntry.h"

#include <cstdint>

constexpr uint32_t kCalibrationDateBytes = 12;

// The timing of the two steps.
constexpr uint32_t kChartExpectedMs = 1500000;
constexpr uint32_t kChartTimeoutMs = 1800000;
constexpr uint32_t kSensorExpectedMs = 360000;
constexpr uint32_t kSensorTimeoutMs = 600000;
constexpr int kSecondStepProgress = 75;

// What a calibration run produces, in the user medium's layout.
struct CalibrationResults {
    uint8_t calibrationTable[kTableBytes];
    uint8_t thresholds[kCalibrationThresholdBytes];
    bool linearized; // step 2 ran: the two tables below are new
    uint8_t linearizationTable[kLinearizationBytes];
    uint8_t curveTable[kCurveTableBytes];
    // UTC: year, month, day, hour, minute, 0 as big-endian 16-bit words.
    uint8_t date[kCalibrationDateBytes];
};

// The user medium under definition, as the run reads and fills it.
class ICalibrationMedium {
public:
    // Its base medium: the level set (byte 4944) and target set (byte 4945) of its MIT
    // parameters choose the computations' tables.
    virtual const MediaEntry& BaseMedia() const = 0;
    // The medium's packed curve table as it stands: the slots of channels a printer does
    // not have keep what they hold.
    virtual void ReadCurveTable(uint8_t* table) const = 0;
    // Takes the results of a successful run, all at once.
    virtual void StoreCalibration(const CalibrationResults& results) = 0;

protected:
    ~ICalibrationMedium() = default;
};

// Where the measurement dumps go ("CALIB_SP_OUT_PATH", "CALIB_MS_OUT_PATH"), from the
// application's parameters.
class ICalibrationDumpPaths {
public:
    // The path stored under key, or null when there is none.
    virtual const char* DumpPath(const char* key) const = 0;

protected:
    ~ICalibrationDumpPaths() = default;
};

struct CalibrationRunParams {
    CCommunicatePrinter* device;
    ICalibrationMedium* medium;
    const ICalibrationDumpPaths* dumpPaths; // may be null
    const uint8_t* userRecord;              // 5,880 bytes as sent to the printer
    const uint8_t* referenceRecord;         // 5,880 bytes of the base medium from the model's file
    int32_t modelFlag;                      // 1: the measurement block carries 12 channels
    HWND parent;
    int32_t status;
};

// Whether the linearization can be computed for the channels and target set with the target
// curves in force.
bool TargetCurvesAvailable(uint32_t channels, int32_t targetSet);

// The target curves the linearization uses; null puts the program's own back. For tests,
// which supply a table of their own.
void SetCalibrationTargetCurves(const TargetCurveTable* table);

// Worker of the progress dialog; its user data is a CalibrationRunParams.
unsigned __stdcall CalibrationThreadProc(void* context);
