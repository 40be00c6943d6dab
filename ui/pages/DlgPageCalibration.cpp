#include "ui/pages/DlgPageCalibration.h"

#include "ui/operations/OperationSupport.h"
#include "ui/ProgressDlg.h"
#include "ui/WizardCaption.h"
#include "ui/WizardFrame.h"

#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/ByteReader.h"
#include "device/AdminSession.h"
#include "device/CalibrationRun.h"
#include "device/PrinterOperation.h"
#include "mediadata/MedFile.h"
#include "resources/ResourceIds.h"

#include "classlib/CWinApp.h"

#include <cstring>

namespace {

constexpr int kHelpTopicCalibration = 3;

constexpr uint32_t kPrinterReady = 6;
constexpr uint32_t kPrinterStoppedState = 8;
constexpr uint16_t kRollPaperSource = 201;

// Bytes of the medium's entry that ask for the calibration and its second step.
constexpr uint8_t kCalibrationSupported = 2;
constexpr uint8_t kSecondStep = 2;

// The printer's preparation for the charts, the first of the two dialogs.
constexpr int kPrepareKind = 1;
constexpr uint32_t kPrepareExpectedMs = 300000;
constexpr uint32_t kPrepareTimeoutMs = 600000;
constexpr int32_t kPrepareStartDelayMs = 10000;
// Minutes the dialogs announce.
constexpr int kPrepareMinutes = 5;
constexpr int kChartMinutes = 25;
constexpr int kTwoStepMinutes = 30;

// The model whose measurement blocks carry 12 channels, by "PrinterModel" of "vlr_info".
constexpr char kTwelveChannelModel[] = "F";

static_assert(kTableBytes == CInfoUserMedia::kCalibrationTableSize, "calibration table");
static_assert(kCalibrationThresholdBytes == CInfoUserMedia::kMeasurementSize, "thresholds");
static_assert(kLinearizationBytes == CInfoUserMedia::kLinearizationTableSize, "linearization");
static_assert(kCurveTableBytes == CInfoUserMedia::kCurveTableSize, "packed curve table");

// The user medium under definition as the calibration run fills it.
class UserMediumResults : public ICalibrationMedium {
public:
    explicit UserMediumResults(CInfoUserMedia& user) : user_(user) {}
    const MediaEntry& BaseMedia() const override { return user_.baseMedia; }
    void ReadCurveTable(uint8_t* table) const override {
        std::memcpy(table, user_.curveTable, sizeof user_.curveTable);
    }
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
    const char* DumpPath(const char* key) const override {
        return params_ ? static_cast<const char*>(params_->GetParam(key)) : nullptr;
    }

private:
    const ParamMap* params_;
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
    dialog.SetThreadParam(record);
    dialog.SetTitle(LoadText(IDS_CALIB_PROGRESS_TITLE));
    CString text;
    text.Format(LoadText(textId), minutes);
    dialog.SetText(text);
    dialog.SetCancelable(1);
    dialog.SetShowProgressBar(1);
    dialog.SetCancelConfirm(LoadText(IDS_CONFIRM_CANCEL_OPERATION), LoadText(IDS_CAPTION_WARNING),
                            MB_OKCANCEL | MB_ICONWARNING);
    return dialog.DoModal();
}

// The printer's, the user medium's and its base medium's entries of one run.
struct CalibrationEntries {
    MedMediaRecord printer; // as the printer holds it before the run changes it
    MedMediaRecord user;    // from the model's base ".med", prepared and sent
    MedMediaRecord base;
};

// The medium's entry made ready for the calibration: the printer's media id, and the
// calibration state the medium's support asks for.
void PrepareUserEntry(CalibrationEntries& entries) {
    uint8_t* u = entries.user.bytes;
    std::memcpy(u + MedMediaRecord::kMediaId, entries.printer.bytes + MedMediaRecord::kMediaId, 4);
    const uint8_t support = u[MedMediaRecord::kCalibrationSupport];
    const bool secondStep = u[MedMediaRecord::kCalibrationMode] == kSecondStep;
    if (support == kCalibrationSupported)
        u[MedMediaRecord::kCalibrationByte4938] = kCalibrationSupported;
    if (support == 0)
        u[MedMediaRecord::kCalibrationState] = 0;
    else if (secondStep)
        u[MedMediaRecord::kCalibrationState] = kSecondStep;
}

// Whether the printer reads 12 channels of measurement.
int ModelFlag(const CVelloraApp& app) {
    return app.m_infoFile.GetValue("PrinterModel").CompareNoCase(kTwelveChannelModel) == 0 ? 1 : 0;
}

// Steps inside the admin session: the printer's entry, the prepared entry sent, the two runs.
int CalibrateInSession(CWnd* page, CVelloraApp& app, CInfoUserMedia& user, CMEDFile& baseMed,
                       uint8_t mitId, CalibrationEntries& entries) {
    CCommunicatePrinter& device = *app.GetPrinter();
    const MediaEntry& medium = *user.editedMedia;
    int32_t state = 0;
    if (device.GetPrinterState(&state) != 0)
        return kResultPrinterRead;
    const uint32_t ready = static_cast<uint32_t>(state) >> 16;
    if (ready != kPrinterReady)
        return ready == kPrinterStoppedState ? kResultPrinterNotReadyState8
                                             : kResultPrinterNotReady;

    GUID key;
    std::memcpy(&key, medium.mitParams.mediaKey.bytes, sizeof key);
    int result = device.AppointMediaByKey(key, entries.printer.bytes);
    if (result == kResultKeyNotOnPrinter)
        return kResultMediaNotLoaded;
    if (result != 0)
        return result;
    result = device.IsMediaLoaded(kRollPaperSource,
                                  static_cast<int32_t>(LoadU32BE(entries.printer.bytes)));
    if (result != 0)
        return result;
    if (!baseMed.FindMitEntry(medium.mediaId, &entries.user))
        return kResultModelDataInvalid;
    PrepareUserEntry(entries);

    const bool twoSteps = entries.user.bytes[MedMediaRecord::kCalibrationMode] == kSecondStep;
    const int modelFlag = ModelFlag(app);
    // Known before the printer is touched: a linearization without its target curves could
    // only fail after half an hour of printing.
    if (twoSteps &&
        !TargetCurvesAvailable(modelFlag == 1 ? 12u : 8u, user.baseMedia.mitParams.levelFirst))
        return kResultNoTargetCurves;

    // Saved before the send: a send that reached the printer and still failed must be
    // undone too, while one that never went out leaves nothing to undo. Later runs keep the
    // entry of the first.
    OperationRecord& record = app.GetOperationRecord();
    if (record.savedEntries.empty())
        record.savedEntries.push_back(entries.printer);
    if (record.entryChanged == OnPrinter::kNo)
        record.entryChanged = OnPrinter::kNotKnown;
    result = device.SendMediaInfoJob(entries.user.bytes, mitId, 1);
    if (result != 0)
        return result;
    record.entryChanged = OnPrinter::kYes;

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
    if (prepared == IDCANCEL)
        device.CancelTestPrintEx(kPrepareKind);
    result = ProgressRunResult(prepared, prepare.status);
    if (result != 0)
        return result;

    if (!baseMed.FindMitEntry(medium.mitParams.baseMediaId, &entries.base))
        return kResultModelDataInvalid;
    UserMediumResults results(user);
    ParamDumpPaths dumps(app.GetParamMap());
    CalibrationRunParams run = {&device,   &results, &dumps, entries.user.bytes, entries.base.bytes,
                                modelFlag, nullptr,  0};
    const INT_PTR measured =
        RunProgress(page, CalibrationThreadProc, &run, &run.parent, IDS_CALIB_MEASURE_TEXT,
                    twoSteps ? kTwoStepMinutes : kChartMinutes);
    return ProgressRunResult(measured, run.status);
}

// The report's text of a failure.
CString FailureText(int result, const CInfoUserMedia* user) {
    struct Row {
        int result;
        UINT text;
    };
    static const Row kRows[] = {
        {kResultPrinterRead, IDS_ERR_PRINTER_IO},
        {kResultPrinterNotReady, IDS_ERR_PRINTER_NOT_READY},
        {kResultPrinterNotReadyState8, IDS_ERR_PRINTER_STATE},
        {kResultCalibrationInvalid, IDS_CALIB_CHART_INVALID},
        {kResultCalibrationNotComputed, IDS_CALIB_COMPUTE_FAILED},
        {kResultPrinterOperationFailed, IDS_TEST_PRINT_FAILED},
        {kResultContrastTooLow, IDS_CALIB_CONTRAST_LOW},
        {kResultNoTargetCurves, IDS_ERR_NO_TARGET_CURVES},
    };
    if (result == kResultMediaNotLoaded) {
        CString text;
        text.Format(LoadText(IDS_LOAD_USER_MEDIUM), user ? user->panelName.GetString() : "");
        return text;
    }
    for (const Row& row : kRows)
        if (row.result == result)
            return LoadText(row.text);
    return LoadText(IDS_CALIB_FAILED);
}

} // namespace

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

CDlgPageCalibration::CDlgPageCalibration(CWizardFrame* frame)
    : CUserMediaPage(IDD_PAGE_CALIBRATION, frame) {}

void CDlgPageCalibration::DoDataExchange(CDataExchange* dx) {
    CUserMediaPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAGE_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
    DDX_Control(dx, IDC_CALIB_NEXT, m_next);
}

BOOL CDlgPageCalibration::OnInitDialog() {
    CUserMediaPage::OnInitDialog(); // caption 426 and the banner
    CVelloraApp* app = GetVelloraApp();
    const CInfoUserMedia* user = app ? app->GetUserMedia() : nullptr;
    CString format;
    m_title.GetWindowText(format);
    CString title;
    title.Format(format, user ? user->panelName.GetString() : "");
    m_title.SetWindowText(title);
    m_next.EnableWindow(user && user->calibrationDone ? TRUE : FALSE);
    return TRUE;
}

void CDlgPageCalibration::OnBnClickedRun() {
    CWaitCursor wait;
    CVelloraApp* app = GetVelloraApp();
    CInfoUserMedia* user = app ? app->GetUserMedia() : nullptr;
    c_printer_model* model = app ? app->FindPrinterModel(nullptr) : nullptr;
    CalibrationEntries entries;
    std::memset(&entries, 0, sizeof entries);
    int result = kResultInvalidArgument;
    if (user && user->editedMedia && model) {
        CMEDFile baseMed(model->ModelDataPath(kModelBaseMed));
        const uint8_t mitId = static_cast<uint8_t>(model->GetInfo().GetMitId());
        AdminSession session(*app->GetPrinter());
        result = session.IsOpen() ? CalibrateInSession(this, *app, *user, baseMed, mitId, entries)
                                  : kResultPrinterWrite;
    }

    if (result == kResultCancelled)
        return;
    if (result != 0) {
        Warning(FailureText(result, user));
        return;
    }
    user->calibrationDone = 1;
    if (entries.user.bytes[MedMediaRecord::kCalibrationMode] == kSecondStep)
        user->secondStepDone = 1;
    m_next.EnableWindow(TRUE);
    Notice(LoadText(IDS_CALIB_DONE));
}

void CDlgPageCalibration::OnBnClickedNext() {
    if (Frame())
        Frame()->GoToPage(IDD_PAGE_UPDATE_CONFIRMATION);
}

void CDlgPageCalibration::OnHelp() {
    OpenHelpPage(this, kHelpTopicCalibration);
}

BOOL CDlgPageCalibration::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_CALIB_RUN:
            OnBnClickedRun();
            return TRUE;
        case IDC_CALIB_NEXT:
            OnBnClickedNext();
            return TRUE;
        case IDC_CALIB_HELP:
            OnHelp();
            return TRUE;
        default:
            break;
        }
    }
    return CUserMediaPage::OnCommand(wParam, lParam);
}
