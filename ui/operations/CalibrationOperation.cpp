/*
 * Calibrates the user medium under edit on the printer in one admin session. CalibrateUserMedium
 * checks its inputs and opens the session. CalibrateInSession then sends the prepared entry, runs
 * the printer's preparation behind one progress dialog and the measurement behind a second, and
 * stops at the first non-zero result. Small adapter classes let the device code read and fill the
 * user medium, find dump paths and mark the operation's record without knowing the application.
 * The done flags are raised last, once every step has returned 0.
 */
#include "ui/operations/CalibrationOperation.h"

#include "ui/operations/OperationSupport.h"
#include "ui/ProgressDlg.h"

#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "device/AdminSession.h"
#include "device/CalibrationEntry.h"
#include "device/CalibrationRun.h"
#include "device/PrinterOperation.h"
#include "resources/ResourceIds.h"

#include <cstring>

namespace {

// The printer's preparation for the charts, the first of the two dialogs.
constexpr int kPrepareKind = 1;
// In milliseconds: 300000 is the five minutes the dialog announces, the timeout is twice that, and
// the start delay is ten seconds.
constexpr uint32_t kPrepareExpectedMs = 300000;
constexpr uint32_t kPrepareTimeoutMs = 600000;
constexpr int32_t kPrepareStartDelayMs = 10000;
// Minutes the dialogs announce.
constexpr int kPrepareMinutes = 5;
constexpr int kChartMinutes = 25;
constexpr int kTwoStepMinutes = 30;

// The model whose measurement blocks carry 12 channels, by "PrinterModel" of "vlr_info".
constexpr char kTwelveChannelModel[] = "F";

// StoreCalibration copies by the size of the user medium's arrays, so these sizes must match the
// device code's tables. A mismatch stops the build instead of letting a copy run past a table or
// leave part of it stale.
static_assert(kTableBytes == CInfoUserMedia::kCalibrationTableSize, "calibration table");
static_assert(kCalibrationThresholdBytes == CInfoUserMedia::kMeasurementSize, "thresholds");
static_assert(kLinearizationBytes == CInfoUserMedia::kLinearizationTableSize, "linearization");
static_assert(kCurveTableBytes == CInfoUserMedia::kCurveTableSize, "packed curve table");

// The user medium under definition as the calibration run fills it.
class UserMediumResults : public ICalibrationMedium {
public:
    // Holds a reference only, so the user medium must outlive this object and the run that uses
    // it.
    explicit UserMediumResults(CInfoUserMedia& user) : user_(user) {}
    const MediaEntry& BaseMedia() const override { return user_.baseMedia; }
    void ReadCurveTable(uint8_t* table) const override {
        std::memcpy(table, user_.curveTable, sizeof user_.curveTable);
    }
    // The calibration table, thresholds and date are replaced on every call. The linearization and
    // curve tables are replaced only for a linearized result; otherwise the user medium keeps the
    // ones it had, the same curve table that ReadCurveTable hands out.
    void StoreCalibration(const CalibrationResults& results) override {
        std::memcpy(user_.calibrationTable, results.calibrationTable,
                    sizeof user_.calibrationTable);
        std::memcpy(user_.measurementBytes, results.thresholds, sizeof user_.measurementBytes);
        std::memcpy(user_.calibrationDate, results.date, sizeof user_.calibrationDate);
        if (results.linearized) {
            std::memcpy(user_.linearizationTable, results.linearizationTable,
                        sizeof user_.linearizationTable);
            std::memcpy(user_.curveTable, results.curveTable, sizeof user_.curveTable);
        }
    }

private:
    CInfoUserMedia& user_;
};

// The measurement dumps the command line asked for.
class ParamDumpPaths : public ICalibrationDumpPaths {
public:
    explicit ParamDumpPaths(const ParamMap* params) : params_(params) {}
    // Gives null when there is no parameter map. The cast takes the stored value as a character
    // string, so the key must name a text parameter.
    const char* DumpPath(const char* key) const override {
        return params_ ? static_cast<const char*>(params_->GetParam(key)) : nullptr;
    }

private:
    const ParamMap* params_;
};

// The operation's record as the preparation changes the printer's entry. Later runs keep the
// entry of the first.
class RecordedEntry : public ICalibrationEntryRecord {
public:
    explicit RecordedEntry(OperationRecord& record) : record_(record) {}
    // Marks the change as not known before the new entry is confirmed, so a run that breaks off in
    // between still leaves a trace in the record. A state of kYes from an earlier run is not
    // lowered, since the printer already holds a changed entry.
    void EntryToBeReplaced(const MedMediaRecord& printerEntry) override {
        if (record_.savedEntries.empty())
            record_.savedEntries.push_back(printerEntry);
        if (record_.entryChanged == OnPrinter::kNo)
            record_.entryChanged = OnPrinter::kNotKnown;
    }
    void EntryReplaced() override { record_.entryChanged = OnPrinter::kYes; }

private:
    OperationRecord& record_;
};

// A progress dialog that names itself as the owner of its worker's questions: the record
// gets the window before the worker starts.
class OwnerProgressDlg : public CProgressDlg {
public:
    OwnerProgressDlg(CWnd* parent, HWND* owner) : CProgressDlg(parent), owner_(owner) {}
    BOOL OnInitDialog() override {
        *owner_ = m_hWnd;
        return CProgressDlg::OnInitDialog();
    }

private:
    HWND* owner_;
};

// The worker behind a cancelable dialog whose Cancel asks first; the dialog's result.
INT_PTR RunProgress(CWnd* page, ProgressThreadProc worker, void* record, HWND* owner, UINT textId,
                    int minutes) {
    OwnerProgressDlg dialog(page, owner);
    dialog.SetThreadProc(worker);
    // The worker gets the record as an untyped pointer, so each caller must pair the worker with
    // its own parameter type. The record stays in the caller's frame, which also keeps the owner
    // pointer valid while the dialog is up.
    dialog.SetThreadParam(record);
    dialog.SetTitle(LoadText(IDS_CALIB_PROGRESS_TITLE));
    CString text;
    // The text resource must hold exactly one integer placeholder, for the minutes.
    text.Format(LoadText(textId), minutes);
    dialog.SetText(text);
    dialog.SetCancelable(1);
    dialog.SetShowProgressBar(1);
    dialog.SetCancelConfirm(LoadText(IDS_CONFIRM_CANCEL_OPERATION), LoadText(IDS_CAPTION_WARNING),
                            MB_OKCANCEL | MB_ICONWARNING);
    return dialog.DoModal();
}

// Whether the printer reads 12 channels of measurement.
int ModelFlag(const CVelloraApp& app) {
    // The comparison ignores case, so "f" gives 1 as well; every other model gives 0. The same
    // flag goes into the entry request and the measuring run, which keeps the two in agreement.
    return app.m_infoFile.GetValue("PrinterModel").CompareNoCase(kTwelveChannelModel) == 0 ? 1 : 0;
}

// Steps inside the admin session: the prepared entry sent, then the two runs.
int CalibrateInSession(CWnd* page, CVelloraApp& app, CInfoUserMedia& user, CMEDFile& baseMed,
                       uint8_t mitId, CalibrationEntries& entries) {
    CCommunicatePrinter& device = *app.GetPrinter();
    const MediaEntry& medium = *user.editedMedia;
    const int modelFlag = ModelFlag(app);
    const CalibrationEntryRequest request = {&medium, &baseMed, mitId, modelFlag,
                                             user.baseMedia.mitParams.levelFirst};
    RecordedEntry record(app.GetOperationRecord());
    // Fills entries.user, which the measuring run and the choice of announced minutes read later.
    int result = PrepareCalibrationEntry(device, request, record, entries);
    if (result != 0)
        return result;

    PrinterOperationParams prepare = {kPrepareKind,
                                      &device,
                                      kPrepareExpectedMs,
                                      kPrepareTimeoutMs,
                                      0,
                                      100,
                                      kPrepareStartDelayMs,
                                      nullptr,
                                      IDS_CONFIRM_CANCEL_OPERATION,
                                      0};
    const INT_PTR prepared = RunProgress(page, PrinterOperationThreadProc, &prepare,
                                         &prepare.parent, IDS_CALIB_PREPARE_TEXT, kPrepareMinutes);
    // Closing the dialog does not by itself tell the printer to stop, so the cancel is sent here
    // with the same kind the preparation was started with. ProgressRunResult then turns the answer
    // into the cancelled code.
    if (prepared == IDCANCEL)
        device.CancelTestPrintEx(kPrepareKind);
    result = ProgressRunResult(prepared, prepare.status);
    if (result != 0)
        return result;

    // The base entry is looked up by the edited medium's base media id. Without it the run would
    // have no base bytes to work from, so the operation ends before the charts.
    if (!baseMed.FindMitEntry(medium.mitParams.baseMediaId, &entries.base))
        return kResultModelDataInvalid;
    UserMediumResults results(user);
    ParamDumpPaths dumps(app.GetParamMap());
    CalibrationRunParams run = {&device,   &results, &dumps, entries.user.bytes, entries.base.bytes,
                                modelFlag, nullptr,  0};
    // The announced time follows the prepared entry: 30 minutes when it has a second step, 25 when
    // it has not.
    const INT_PTR measured =
        RunProgress(page, CalibrationThreadProc, &run, &run.parent, IDS_CALIB_MEASURE_TEXT,
                    CalibrationHasSecondStep(entries.user) ? kTwoStepMinutes : kChartMinutes);
    return ProgressRunResult(measured, run.status);
}

} // namespace

// The order decides which outcome wins: a dialog that failed to run comes first, then a cancel,
// then the worker's status. For example, IDCANCEL with a status of 5 gives the cancelled code,
// while IDOK with 5 gives 5.
int ProgressRunResult(INT_PTR modalResult, int32_t status) {
    if (modalResult == -1)
        return kResultGeneric;
    if (modalResult == IDCANCEL)
        return kResultCancelled;
    if (status != 0)
        return status;
    // The dialog could not learn how its worker ended: nothing says the run succeeded.
    return modalResult == IDOK ? 0 : kResultGeneric;
}

int CalibrateUserMedium(CWnd* page, CVelloraApp& app) {
    CInfoUserMedia* user = app.GetUserMedia();
    c_printer_model* model = app.FindPrinterModel(nullptr);
    // CalibrateInSession dereferences the user medium and its edited entry without checking them
    // again, so both must be present from here on.
    if (!user || !user->editedMedia || !model)
        return kResultInvalidArgument;
    CalibrationEntries entries;
    std::memset(&entries, 0, sizeof entries);
    // This value stands when the session does not open; otherwise the session's steps overwrite
    // it.
    int result = kResultPrinterWrite;
    {
        // The inner block ends the session and releases the base MED file before the result is
        // examined and the flags are set.
        CMEDFile baseMed(model->ModelDataPath(kModelBaseMed));
        const uint8_t mitId = static_cast<uint8_t>(model->GetInfo().GetMitId());
        AdminSession session(*app.GetPrinter());
        if (session.IsOpen())
            result = CalibrateInSession(page, app, *user, baseMed, mitId, entries);
    }
    if (result != 0)
        return result;
    // A failed or cancelled run returns above and leaves both flags as they were.
    user->calibrationDone = 1;
    if (CalibrationHasSecondStep(entries.user))
        user->secondStepDone = 1;
    return 0;
}
