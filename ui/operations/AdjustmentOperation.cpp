#include "ui/operations/AdjustmentOperation.h"

#include "ui/operations/OperationSupport.h"

#include "app/InfoUserMedia.h"
#include "app/ProgressWindows.h"
#include "base/ResultCodes.h"
#include "device/AdminSession.h"
#include "resources/ResourceIds.h"

namespace {

// The progress window's end codes.
constexpr INT_PTR kProgressNotStarted = -1;
constexpr INT_PTR kProgressCancelled = 2;

// The printer's adjustment behind the progress window: 0 or the code of its end.
int RunAdjustment(CWnd* page, HWND owner, CVelloraApp& app, CCommunicatePrinter& device,
                  uint16_t paperSource) {
    PrinterOperationParams record = MakeAdjustmentRecord(paperSource, &device, owner);
    const CString caption = LoadText(IDS_ADJUST_PROGRESS_CAPTION);
    const CString text = LoadText(IDS_ADJUST_PROGRESS_TEXT);
    ModalProgressLook look;
    look.caption = caption;
    look.text = text;
    look.cancelable = false;
    look.showBar = true;
    CProgressWindowFactory* windows = app.GetProgressWindows();
    const INT_PTR end =
        windows ? windows->RunModalProgress(page, PrinterOperationThreadProc, &record, look)
                : kProgressNotStarted;
    if (end == kProgressNotStarted)
        return -1;
    if (end == kProgressCancelled) {
        device.CancelTestPrintEx(kAdjustmentKind);
        return kResultCancelled;
    }
    if (record.status != 0)
        return record.status;
    // The worker ended without running the adjustment (it never got its record): nothing was
    // adjusted, whatever the record still says.
    return end == IDOK ? 0 : kResultPrinterOperationFailed;
}

} // namespace

int AdjustUserMedium(CWnd* page, HWND owner, CVelloraApp& app, bool* putBackFailed) {
    *putBackFailed = false;
    const CInfoUserMedia& medium = *app.GetUserMedia();
    OperationRecord& progress = app.GetOperationRecord();
    CCommunicatePrinter& device = *app.GetPrinter();
    AdminSession session(device);
    if (!session.IsOpen())
        return kResultPrinterWrite;

    // After a run that could not give the settings back the printer shows that run's own
    // code: the one to give back is still the code from before it.
    AdjustmentSettings found;
    int result = PrepareDeviceAdjustment(
        device, medium.paperSource,
        progress.settings != OnPrinter::kNo ? &progress.settingsBefore : nullptr, &found);
    if (result == 0)
        result = RunAdjustment(page, owner, app, device, medium.paperSource);
    // The printer keeps code 1 for a medium whose code was 0; any other code goes back, on
    // every way out.
    if (HeadHeightToGiveBack(found)) {
        bool notKnown = false;
        *putBackFailed = GiveBackHeadHeight(device, found, &notKnown);
        progress.settings = !*putBackFailed ? OnPrinter::kNo
                            : notKnown      ? OnPrinter::kNotKnown
                                            : OnPrinter::kYes;
        if (*putBackFailed)
            progress.settingsBefore = found.settings;
    }
    return result;
}
