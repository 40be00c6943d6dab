#include "device/DeviceAdjustment.h"

#include "device/PrinterPutBack.h"
#include "device/PrinterState.h"

#include "classlib/Seams.h"

namespace {

constexpr uint32_t kAdjustmentTimeout = 600000;
constexpr DWORD kHeadHeightPollInterval = 500;
// The head-height code the adjustment runs with (the first choice of the head height).
constexpr uint8_t kAdjustmentHeadHeight = 1;

// Waits for the printer to take the head-height code just written: 0 once it confirms (or at
// the second successful read); the failure code of the first read, or of the last retry.
int ConfirmHeadHeightWritten(CCommunicatePrinter& device) {
    CustomMediaSettings read = {};
    Seams().Sleep(kHeadHeightPollInterval);
    int result = device.GetCustomMediaSettings(&read);
    if (result != 0 || read.headHeightAuto == 1)
        return result;
    // Unconfirmed: the next successful read ends the wait whatever it shows, but a printer
    // that stops answering must not keep the page waiting for ever.
    for (int retry = 0; retry < kHeadHeightPollRetries; ++retry) {
        Seams().Sleep(kHeadHeightPollInterval);
        result = device.GetCustomMediaSettings(&read);
        if (result == 0)
            return 0;
    }
    return result;
}

} // namespace

int AdjustmentMinutes(uint16_t paperSource) {
    return paperSource == kTrayRoll ? 5 : 7;
}

PrinterOperationParams MakeAdjustmentRecord(uint16_t paperSource, CCommunicatePrinter* device,
                                            HWND owner) {
    PrinterOperationParams record = {};
    record.kind = kAdjustmentKind;
    record.device = device;
    record.expectedDuration = static_cast<uint32_t>(AdjustmentMinutes(paperSource)) * 60000u;
    record.timeout = kAdjustmentTimeout;
    record.progressStart = 0;
    record.progressEnd = 100;
    record.startDelay = 0;
    record.parent = owner;
    record.confirmationStringId = 0;
    record.status = 0;
    return record;
}

int PrepareDeviceAdjustment(CCommunicatePrinter& device, uint16_t paperSource,
                            const CustomMediaSettings* outstanding, AdjustmentSettings* found) {
    int result = CheckPrinterReady(device, kResultPrinterRead);
    if (result == 0)
        result = device.GetCustomMediaSettings(&found->settings);
    if (result != 0)
        return result;
    found->read = true;
    found->headHeight = outstanding ? outstanding->headHeight : found->settings.headHeight;
    found->settings.headHeight = kAdjustmentHeadHeight;
    result = device.SetCustomMediaSettings(&found->settings);
    if (result == 0)
        result = ConfirmHeadHeightWritten(device);
    if (result == 0)
        result = device.IsMediaLoaded(paperSource, kTemporaryMediaId);
    return result;
}

bool GiveBackHeadHeight(CCommunicatePrinter& device, AdjustmentSettings& found, bool* notKnown) {
    *notKnown = false;
    if (!HeadHeightToGiveBack(found))
        return false;
    found.settings.headHeight = found.headHeight;
    PrinterPutBack what;
    what.settings = &found.settings;
    unsigned unknown = 0;
    const bool failed = PutPrinterBack(device, what, nullptr, nullptr, &unknown) != 0;
    *notKnown = failed && unknown != 0;
    return failed;
}
