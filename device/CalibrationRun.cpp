/*
 * Drives a medium's calibration from the printed chart to the stored tables. RunCalibration keeps
 * one admin session object in scope while RunStep runs each printer step, then fetches that step's
 * measurement block and computes from it. The chart step's intermediate data feeds the sensor
 * step, so their order is fixed. One result code gates the stages: once it is non-zero, the later
 * ones are skipped and nothing is stored. CalibrationThreadProc runs all this on a worker thread
 * and reports through the run parameters. The target curves are process-wide state, read by both
 * the check before printing and the linearization.
 */
#include "device/CalibrationRun.h"

#include "device/AdminSession.h"
#include "device/PrinterOperation.h"

#include "base/FileReplace.h"
#include "base/WorkerBody.h"
#include "classlib/Seams.h"
#include "mediadata/MitImage.h"
#include "resources/ResourceIds.h"
#include "base/ResultCodes.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Holds a pointer, not a copy: the installed table must outlive its use here. The atomic covers
// the swap of the pointer, not changes to the table's contents.
std::atomic<const TargetCurveTable*> g_targetCurves{nullptr};

const TargetCurveTable& TargetCurves() {
    // Loaded once into a local, so that the null test and the dereference see the same pointer.
    const TargetCurveTable* table = g_targetCurves.load();
    return table ? *table : BuiltInTargetCurves();
}

void DumpBlock(const ICalibrationDumpPaths* paths, const char* key,
               const std::vector<uint8_t>& block) {
    // Without a paths object, or with a null or empty path, the dump is simply skipped.
    const char* path = paths ? paths->DumpPath(key) : nullptr;
    if (path && *path)
        ReplaceFileContent(path, block.data(), block.size()); // a dump that fails is not reported
}

// Keeps the low 16 bits only: 2024 (0x07E8) is written as 07 E8, whatever the host's byte order.
void PutU16BE(uint8_t* p, unsigned v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

// Writes six words, so date needs room for 12 bytes. The last word is a constant: 14:05:59 is
// stored as 14, 5, 0.
void StoreDateNow(uint8_t* date) {
    SYSTEMTIME now = {};
    GetSystemTime(&now);
    PutU16BE(date + 0, now.wYear);
    PutU16BE(date + 2, now.wMonth);
    PutU16BE(date + 4, now.wDay);
    PutU16BE(date + 6, now.wHour);
    PutU16BE(date + 8, now.wMinute);
    PutU16BE(date + 10, 0);
}

// Runs one printer step; cancels the printer's operation when the operator cancelled through
// the progress dialog. The cancel flag of the run.
int RunStep(int kind, CCommunicatePrinter* device, uint32_t expected, uint32_t timeout, int start,
            int end, HWND parent, const ProgressThreadContext* context, int& status) {
    int32_t stepStatus = 0;
    const int cancelled = RunPrinterOperation(kind, device, expected, timeout, start, end, parent,
                                              IDS_CONFIRM_CANCEL_OPERATION, &stepStatus, context);
    // The cancel request goes out only when the status and the return value both say cancelled.
    // Its own result is ignored, so the caller still sees kResultCancelled.
    if (stepStatus == kResultCancelled && cancelled == 1)
        device->CancelTestPrintEx(kind);
    // Only the general operation failure is translated into the calibration's own code; every
    // other status passes through unchanged.
    status =
        stepStatus == kResultPrinterOperationFailed ? kResultCalibrationPrinterFailed : stepStatus;
    return cancelled;
}

} // namespace

bool TargetCurvesAvailable(uint32_t channels, int32_t targetSet) {
    // targetSet counts from 1. This test must come first, because 0 would wrap to a huge row
    // number in the unsigned arithmetic below.
    if (targetSet < 1 || targetSet > static_cast<int32_t>(kTargetSets) || channels > kChannelCount)
        return false;
    const TargetCurveTable& table = TargetCurves();
    for (uint32_t c = 0; c < channels; ++c) {
        // Each set takes kTargetRowsPerSet rows: set 1 starts at row 0, set 2 at row
        // kTargetRowsPerSet, and ChannelWorkRow picks the channel's row within the set.
        const uint32_t row =
            static_cast<uint32_t>(targetSet - 1) * kTargetRowsPerSet + ChannelWorkRow(c);
        if (!IsUsableTargetCurve(table.rows[row]))
            return false;
    }
    return true;
}

// Change the table only between runs: a run loads the pointer once for the check and again for the
// computation.
void SetCalibrationTargetCurves(const TargetCurveTable* table) {
    g_targetCurves.store(table);
}

// The return value is only the cancel flag; success or failure is told by *status alone. A failed
// run can therefore return 0, the same as a successful one.
int CCommunicatePrinter::RunCalibration(ICalibrationMedium* medium,
                                        const ICalibrationDumpPaths* dumpPaths,
                                        const uint8_t* userRecord, const uint8_t* referenceRecord,
                                        int32_t modelFlag, HWND parent, int32_t* status,
                                        const ProgressThreadContext* context) {
    if (!medium || !userRecord || !referenceRecord) {
        if (status)
            *status = 184;
        return 0;
    }
    AdminSession session(*this);
    if (!session.IsOpen()) {
        if (status)
            *status = kResultPrinterRead;
        return 0;
    }
    const bool twoSteps = userRecord[MedMediaRecord::kCalibrationMode] == 2;
    const MitParams& base = medium->BaseMedia().mitParams;
    const int32_t targetSet = base.levelFirst;
    const int32_t levelSet = base.levelSecond;
    // Every modelFlag other than 1 means 8 channels.
    const uint32_t channels = modelFlag == 1 ? 12u : 8u;

    int result = 0;
    int cancelled = 0;
    // Known before anything is printed: a linearization without its target curves would
    // waste the chart and could only fail afterwards.
    if (twoSteps && !TargetCurvesAvailable(channels, targetSet))
        result = kResultNoTargetCurves;

    // The run's own buffers: the medium gets them only when everything succeeded.
    std::unique_ptr<CalibrationResults> results;
    std::vector<uint8_t> intermediate;
    if (result == 0) {
        try {
            // The parentheses zero the whole structure, so a one-step run hands over linearized as
            // false and its two tables as zeros. Allocating here also reveals a shortage of memory
            // for these buffers before the chart is printed.
            results.reset(new CalibrationResults());
            intermediate.assign(kIntermediateBytes, 0);
        } catch (const std::bad_alloc&) {
            result = kResultOutOfMemory;
        }
    }

    // The progress bar covers 0 to 75 when a second step follows, and 0 to 100 when the chart is
    // the only step.
    if (result == 0)
        cancelled = RunStep(2, this, kChartExpectedMs, kChartTimeoutMs, 0,
                            twoSteps ? kSecondStepProgress : 100, parent, context, result);
    if (result == 0) {
        try {
            std::vector<uint8_t> block;
            // The size argument is the offset plus the length of the measurements, that is, where
            // they end within the block.
            result = ReadMeasurementBlock(
                [this](void* buffer, uint32_t* size) { return AcquireResource(buffer, size); },
                kChartMeasurementOffset + kChartMeasurementBytes, block);
            if (result == 0) {
                // The thresholds come from the base medium's record and must be in place before
                // ComputeChartTables, which is passed the same array.
                std::memcpy(results->thresholds,
                            referenceRecord + MedMediaRecord::kContrastThresholds,
                            kCalibrationThresholdBytes);
                // Dumped before the computation, so that a block the computation rejects can still
                // be examined.
                DumpBlock(dumpPaths, "CALIB_SP_OUT_PATH", block);
                result = ComputeChartTables(
                    block, modelFlag, userRecord[MedMediaRecord::kSetting407] == 1, targetSet,
                    results->thresholds, results->calibrationTable, intermediate);
            }
        } catch (const std::bad_alloc&) {
            result = kResultOutOfMemory;
        }
    }

    if (result == 0 && twoSteps) {
        cancelled = RunStep(3, this, kSensorExpectedMs, kSensorTimeoutMs, kSecondStepProgress, 100,
                            parent, context, result);
        if (result == 0) {
            try {
                // The expected size depends on the model: the 12-channel or 8-channel part,
                // followed by two sensor records.
                const uint32_t copyBytes = modelFlag == 1 ? kSensorCopyBytes12 : kSensorCopyBytes8;
                std::vector<uint8_t> block;
                result = ReadMeasurementBlock(
                    [this](void* buffer, uint32_t* size) {
                        return GetMultiSensorInfo(buffer, size);
                    },
                    copyBytes + 2 * kSensorRecordBytes, block);
                if (result == 0) {
                    DumpBlock(dumpPaths, "CALIB_MS_OUT_PATH", block);
                    // Must precede ComputeSensorTables: the run's copy starts as zeros, and
                    // storing it would otherwise wipe the slots the computation leaves alone.
                    medium->ReadCurveTable(results->curveTable);
                    result = ComputeSensorTables(block, modelFlag, levelSet, targetSet,
                                                 intermediate, TargetCurves(),
                                                 results->linearizationTable, results->curveTable);
                    results->linearized = result == 0;
                }
            } catch (const std::bad_alloc&) {
                result = -1;
            }
        }
    }

    // The only place where the medium is changed. The date is taken here, so it marks the end of
    // the run rather than its start.
    if (result == 0 && results) {
        StoreDateNow(results->date);
        medium->StoreCalibration(*results);
    }
    if (status)
        *status = result;
    return cancelled;
}

// Returns 1 for a cancelled run, 0 for any other run and kWorkerNoParams when there is no device
// to run on. Whether the calibration succeeded must be read from params->status.
unsigned __stdcall CalibrationThreadProc(void* argument) {
    auto* context = static_cast<ProgressThreadContext*>(argument);
    auto* params = context ? static_cast<CalibrationRunParams*>(context->userData) : nullptr;
    unsigned result = kWorkerNoParams;
    if (params && params->device) {
        const int cancelled = RunWorkerBody(kWorkerFault, [params, context] {
            return params->device->RunCalibration(
                params->medium, params->dumpPaths, params->userRecord, params->referenceRecord,
                params->modelFlag, params->parent, &params->status, context);
        });
        // RunCalibration writes the status only on its way out, so after a fault it has to be set
        // here.
        if (cancelled == kWorkerFault)
            params->status = kWorkerFault;
        result = cancelled == 1 ? 1u : 0u;
    } else if (params)
        params->status = 184;
    // Comes last, so that the status is already in place when the dialog hears of the end. It is
    // also called when the parameters were missing.
    if (context && context->DoneCallback)
        context->DoneCallback(static_cast<int>(result), context->dialog);
    return result;
}
