#include "device/CalibrationEntry.h"

#include "device/CalibrationRun.h"
#include "device/PrinterState.h"

#include "base/ByteReader.h"

#include <cstring>

namespace {

// Bytes of the medium's entry that ask for the calibration and its second step.
constexpr uint8_t kCalibrationSupported = 2;
constexpr uint8_t kSecondStep = 2;

// The medium's entry made ready for the calibration: the printer's media id, and the
// calibration state the medium's support asks for.
void PrepareUserEntry(CalibrationEntries& entries) {
    uint8_t* u = entries.user.bytes;
    std::memcpy(u + MedMediaRecord::kMediaId, entries.printer.bytes + MedMediaRecord::kMediaId, 4);
    const uint8_t support = u[MedMediaRecord::kCalibrationSupport];
    const bool secondStep = CalibrationHasSecondStep(entries.user);
    if (support == kCalibrationSupported)
        u[MedMediaRecord::kCalibrationByte4938] = kCalibrationSupported;
    if (support == 0)
        u[MedMediaRecord::kCalibrationState] = 0;
    else if (secondStep)
        u[MedMediaRecord::kCalibrationState] = kSecondStep;
}

} // namespace

bool CalibrationHasSecondStep(const MedMediaRecord& entry) {
    return entry.bytes[MedMediaRecord::kCalibrationMode] == kSecondStep;
}

int PrepareCalibrationEntry(CCommunicatePrinter& device, const CalibrationEntryRequest& request,
                            ICalibrationEntryRecord& record, CalibrationEntries& entries) {
    const MediaEntry& medium = *request.medium;
    int result = CheckPrinterReady(device, kResultPrinterRead);
    if (result != 0)
        return result;

    result = AppointMediaByKey(device, medium.mitParams.mediaKey, entries.printer.bytes);
    if (result == kResultKeyNotOnPrinter)
        return kResultMediaNotLoaded;
    if (result != 0)
        return result;
    result =
        device.IsMediaLoaded(kTrayRoll, static_cast<int32_t>(LoadU32BE(entries.printer.bytes)));
    if (result != 0)
        return result;
    if (!request.baseMed->FindMitEntry(medium.mediaId, &entries.user))
        return kResultModelDataInvalid;
    PrepareUserEntry(entries);

    // Known before the printer is touched: a linearization without its target curves could
    // only fail after half an hour of printing.
    if (CalibrationHasSecondStep(entries.user) &&
        !TargetCurvesAvailable(request.modelFlag == 1 ? 12u : 8u, request.targetSet))
        return kResultNoTargetCurves;

    record.EntryToBeReplaced(entries.printer);
    result = device.SendMediaInfoJob(entries.user.bytes, request.mitId, 1);
    if (result != 0)
        return result;
    record.EntryReplaced();
    return 0;
}
