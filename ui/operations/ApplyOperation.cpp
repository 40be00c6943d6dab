#include "ui/operations/OperationSupport.h"
#include "ui/operations/WizardOperations.h"

#include "app/ApplyFiles.h"
#include "app/ErrorMessage.h"
#include "app/PrinterBehind.h"
#include "app/PrinterTransfer.h"
#include "base/ResultCodes.h"
#include "base/FileUtil.h"
#include "device/AdminSession.h"
#include "device/PrinterState.h"
#include "resources/ResourceIds.h"

namespace {

int CheckPrinterReady(CCommunicatePrinter& device) {
    AdminSession session(device);
    if (!session.IsOpen())
        return kResultPrinterWrite;
    return ::CheckPrinterReady(device, kResultUpdateCommunication);
}

int RunApplyStep(CFunction& function, int mode, CInfoUserMedia* userMedia) {
    switch (mode) {
    case kModeEditMediaList:
        return function.ApplyMediaListEdit();
    case kModeImportArchive:
    case kModeImportCommandLine:
        return function.ImportArchiveMedia();
    case kModeAddUserMedia:
    case kModeEditUserMedia:
        return function.CommitUserMedia();
    case kModeDeleteUserMedia:
        return function.DeleteUserMedia();
    case kModeCalibrateUserMedia:
        return function.ApplyCalibrationToMedia(userMedia);
    default:
        return 0;
    }
}

// The printer marked behind the files, or the mark cleared once a table reached it; a mark
// that cannot be written or cleared is said, since once the program has ended nothing would
// warn of it, or the next start would warn falsely.
void MarkBehind(CVelloraApp& app, bool behind) {
    CString cause;
    if (MarkCurrentPrinterBehindFiles(app, behind, &cause)) {
        app.GetOperationRecord().markedBehind = behind;
        return;
    }
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    const CString path = model ? PrinterBehindFilesPath(*model) : CString();
    CString text;
    if (behind)
        text.Format(LoadText(IDS_BEHIND_NOT_MARKED), path.GetString());
    else
        text.Format(LoadText(IDS_BEHIND_NOT_CLEARED), path.GetString(), cause.GetString());
    Warning(text);
}

// What an earlier operation left on the printer that the files do not hold, as the printer's
// note says (a note that cannot be read may hide it).
bool PrinterHoldsOurs(CVelloraApp& app) {
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    PrinterOwed owed;
    return model &&
           (!ReadPrinterOwed(*model, app.m_currentPrinter.name, &owed).Ok() || owed.HoldsOurs());
}

int Apply(CVelloraApp& app, int mode, bool updatePrinter, bool* tableCurrent, int* registration) {
    CFunction* function = app.GetFunction();
    if (!function)
        return kResultGeneric;
    CCommunicatePrinter& device = *app.GetPrinter();
    if (updatePrinter) {
        const int ready = CheckPrinterReady(device);
        if (ready != 0)
            return ready;
    }
    if (mode == kModeEditMediaList || mode == kModeDeleteUserMedia ||
        mode == kModeCalibrateUserMedia) {
        MediaIdKey request = {};
        int reconciled;
        {
            StepProgressWindow window(app.GetProgressWindows(), AfxGetMainWnd());
            reconciled = function->ReconcileCustomMediaIds(&request, 1, app.Media().list,
                                                           app.Media().added, true);
        }
        // Only the computer is updated: a printer that cannot be read does not matter.
        if (reconciled == kResultUpdateCommunication && mode == kModeEditMediaList &&
            !updatePrinter)
            reconciled = 0;
        if (reconciled != 0)
            return reconciled;
    }
    OperationRecord& record = app.GetOperationRecord();
    const FileStamp baseBefore = BaseMedStamp(app);
    const int applied = RunApplyStep(*function, mode, app.GetUserMedia());
    // The files the step wrote are not taken back: whatever it ended with, they hold the
    // operation's changes from now on.
    if (BaseMedStamp(app) != baseBefore)
        record.filesRewritten |= kRecordedBaseMed;
    // Only the computer is updated: the operator chose to leave the printer as it is.
    const bool sendsTable = mode != kModeEditMediaList || updatePrinter;
    if (applied != 0) {
        // A step that failed after it rewrote the base ".med" (a calibration whose medium's
        // own file could not be written) has put the files ahead of the printer.
        if (sendsTable && record.FilesAhead())
            MarkBehind(app, true);
        return applied;
    }

    if (sendsTable) {
        // A printer that could take the files' table but did not get it is behind them until
        // the next Execute sends it. The mark outlives the program.
        const auto leftBehind = [&](int code) {
            record.table = TableSent::kFailed;
            if (record.FilesAhead() && code != kResultMitFormatLevel &&
                code != kResultMediaFileInvalid)
                MarkBehind(app, true);
        };
        int differs = 0;
        int checked = app.RunPrinterTransfer(kTransferCheck, MainWindow(), &differs,
                                             app.Media().list, nullptr);
        if (checked == kResultConnectFailed)
            checked = kResultUpdateCommunication;
        if (checked != 0) {
            leftBehind(checked);
            return checked;
        }
        // Something of an earlier operation's still on the printer is not "up to date".
        if (tableCurrent)
            *tableCurrent = differs == 0 && !PrinterHoldsOurs(app);
        // A printer that reports the files' table has it: nothing of it is to be sent.
        if (differs == 0)
            record.table = TableSent::kSent;
        const MediaList kept = app.Media().list;
        if (updatePrinter) {
            const int sent = app.RunPrinterTransfer(kTransferSync, MainWindow(), nullptr,
                                                    app.Media().list, nullptr);
            if (sent != 0) {
                if (mode != kModeEditMediaList)
                    app.Media().list = kept;
                if (differs != 0)
                    leftBehind(sent);
                return sent;
            }
            record.table = TableSent::kSent;
            if (IsCurrentPrinterBehindFiles(app))
                MarkBehind(app, false);
        }
    }

    c_printer_model* model = app.FindPrinterModel(nullptr);
    if (!model)
        return kResultInvalidArgument;
    const CString basePath = model->ModelDataPath(kModelBaseMed);
    // The deleted identifiers are what the next synchronisation takes off the printer: they
    // go only once the printer has been brought in step, whatever the files' steps do next.
    if (updatePrinter)
        DeleteFileA(model->ModelDataPath(kModelDeletedIdList));
    const int marked = MarkBaseMedApplied(basePath);
    if (marked != 0)
        return marked;
    const int copied = CopyBaseMedToDriverFolder(basePath, *model);
    if (copied != 0)
        return copied;
    record.filesRewritten |= kRecordedDriverCopy;
    if (!app.m_currentPrinter.driverName.IsEmpty())
        *registration = function->AddDriverDependentFile(app.m_currentPrinter, *model);
    return InstallMediaProfiles(basePath, app.Media().list);
}

} // namespace

int ApplyOperationToPrinter(int mode, bool updatePrinter, bool* tableCurrent) {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultGeneric;
    CWaitCursor wait;
    int registration = 0;
    const int result = Apply(*app, mode, updatePrinter, tableCurrent, &registration);
    // The printer and the files are in step by now, and the operator learns what the driver
    // did not take, also when a later step fails: the caller reports that failure after it.
    if (registration != 0) {
        CString text;
        text.Format(LoadText(IDS_DRIVER_REGISTRATION_FAILED),
                    app->m_currentPrinter.name.GetString());
        const CString reason = GetErrorMessageText(registration);
        if (!reason.IsEmpty())
            text += "\n\n" + reason;
        Warning(text);
    }
    return result;
}
