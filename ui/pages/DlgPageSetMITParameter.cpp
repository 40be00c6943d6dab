#include "ui/pages/DlgPageSetMITParameter.h"

#include "ui/operations/OperationSupport.h"
#include "ui/WizardFrame.h"

#include "app/InfoUserMedia.h"
#include "app/ProgressWindows.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "device/AdminSession.h"
#include "device/PrinterPutBack.h"
#include "resources/ResourceIds.h"

#include "classlib/CWinApp.h"
#include "classlib/Seams.h"

namespace {

constexpr int kAdjustmentKind = 1;
constexpr uint32_t kAdjustmentTimeout = 600000;
constexpr DWORD kHeadHeightPollInterval = 500;
// The printer's state while it is ready, and the one it reports with its cover or lever open.
constexpr int kStateReady = 6;
constexpr int kStateNotReady8 = 8;
// The medium being defined, as the printer knows it until it is fixed.
constexpr int32_t kDefinitionMedium = 0x9999;
// The head-height code the adjustment runs with (the first choice of the head height).
constexpr uint8_t kAdjustmentHeadHeight = 1;

// The progress dialog's end codes.
constexpr INT_PTR kProgressNotStarted = -1;
constexpr INT_PTR kProgressCancelled = 2;

} // namespace

int AdjustmentMinutes(uint16_t paperSource) {
    return paperSource == kPaperSourceRollPaper ? 5 : 7;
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

CDlgPageSetMITParameter::CDlgPageSetMITParameter(CWizardFrame* frame)
    : CUserMediaPage(IDD_PAGE_MIT_PARAMETER, frame) {}

void CDlgPageSetMITParameter::DoDataExchange(CDataExchange* dx) {
    CUserMediaPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAGE_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
}

BOOL CDlgPageSetMITParameter::OnInitDialog() {
    CUserMediaPage::OnInitDialog(); // caption 274 and the banner
    m_title.SetWindowText(LoadText(IDS_ADJUST_TITLE));
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_ADJUST_RUN));
    return FALSE; // the focus is set
}

int CDlgPageSetMITParameter::RunAdjustment(bool* putBackFailed) {
    *putBackFailed = false;
    CVelloraApp& app = *GetVelloraApp();
    CInfoUserMedia& medium = *app.GetUserMedia();
    OperationRecord& progress = app.GetOperationRecord();
    CCommunicatePrinter* device = app.GetPrinter();
    AdminSession session(*device);
    if (!session.IsOpen())
        return kResultPrinterWrite;

    int result = 0;
    bool settingsRead = false;
    CustomMediaSettings settings = {};
    uint8_t headHeight = 0;
    int32_t state = 0;
    if (device->GetPrinterState(&state) != 0) {
        result = kResultPrinterRead;
    } else {
        const int high = static_cast<int>((static_cast<uint32_t>(state) >> 16) & 0xFFFF);
        if (high == kStateNotReady8)
            result = kResultPrinterNotReadyState8;
        else if (high != kStateReady)
            result = kResultPrinterNotReady;
    }
    if (result == 0)
        result = device->GetCustomMediaSettings(&settings);
    if (result == 0) {
        settingsRead = true;
        // After a run that could not give the settings back the printer shows that run's own
        // code: the one to give back is still the code from before it.
        headHeight = progress.settings != OnPrinter::kNo ? progress.settingsBefore.headHeight
                                                         : settings.headHeight;
        settings.headHeight = kAdjustmentHeadHeight;
        result = device->SetCustomMediaSettings(&settings);
    }
    if (result == 0)
        result = ConfirmHeadHeightWritten(*device);
    if (result == 0)
        result = device->IsMediaLoaded(medium.paperSource, kDefinitionMedium);
    if (result == 0) {
        HWND owner = Frame() ? Frame()->m_hWnd : MainWindow();
        PrinterOperationParams record = MakeAdjustmentRecord(medium.paperSource, device, owner);
        const CString caption = LoadText(IDS_ADJUST_PROGRESS_CAPTION);
        const CString text = LoadText(IDS_ADJUST_PROGRESS_TEXT);
        ModalProgressLook look;
        look.caption = caption;
        look.text = text;
        look.cancelable = false;
        look.showBar = true;
        CProgressWindowFactory* windows = app.GetProgressWindows();
        const INT_PTR end =
            windows ? windows->RunModalProgress(this, PrinterOperationThreadProc, &record, look)
                    : kProgressNotStarted;
        if (end == kProgressNotStarted) {
            result = -1;
        } else if (end == kProgressCancelled) {
            device->CancelTestPrintEx(kAdjustmentKind);
            result = kResultCancelled;
        } else if (record.status != 0) {
            result = record.status;
        } else if (end != IDOK) {
            // The worker ended without running the adjustment (it never got its record):
            // nothing was adjusted, whatever the record still says.
            result = kResultPrinterOperationFailed;
        }
    }
    // The printer keeps code 1 for a medium whose code was 0; any other code goes back, on
    // every way out.
    if (settingsRead && headHeight != 0) {
        settings.headHeight = headHeight;
        PrinterPutBack what;
        what.settings = &settings;
        unsigned notKnown = 0;
        *putBackFailed = PutPrinterBack(*device, what, nullptr, nullptr, &notKnown) != 0;
        progress.settings = !*putBackFailed ? OnPrinter::kNo
                            : notKnown      ? OnPrinter::kNotKnown
                                            : OnPrinter::kYes;
        if (*putBackFailed)
            progress.settingsBefore = settings;
    }
    return result;
}

void CDlgPageSetMITParameter::OnBnClickedRun() {
    CWaitCursor wait;
    CInfoUserMedia& medium = *GetVelloraApp()->GetUserMedia();
    CString question;
    question.Format(LoadText(IDS_ADJUST_QUESTION), AdjustmentMinutes(medium.paperSource));
    if (Ask(question, IDS_CAPTION_NOTICE, MB_ICONINFORMATION) == IDCANCEL)
        return;
    bool putBackFailed = false;
    const int result = RunAdjustment(&putBackFailed);
    if (putBackFailed) {
        // The settings stay changed: the operator hears that before the cause of any failure,
        // and a run that did end well is not taken as done.
        Warning(LoadText(GetVelloraApp()->GetOperationRecord().settings == OnPrinter::kNotKnown
                             ? IDS_ADJUST_SETTINGS_MAY_NOT_BE_PUT_BACK
                             : IDS_ADJUST_SETTINGS_NOT_PUT_BACK));
        if (result == 0)
            return;
    }
    if (result == kResultCancelled)
        return;
    if (result == 0) {
        medium.adjustmentDone = 1;
        Notice(LoadText(IDS_ADJUST_DONE));
        return;
    }
    CString text;
    switch (result) {
    case kResultPrinterRead:
        text = LoadText(IDS_ERR_PRINTER_IO);
        break;
    case kResultMediaNotLoaded:
        text.Format(LoadText(IDS_LOAD_USER_MEDIUM), medium.panelName.GetString());
        break;
    case kResultPrinterNotReady:
        text = LoadText(IDS_ERR_PRINTER_NOT_READY);
        break;
    case kResultPrinterNotReadyState8:
        text = LoadText(IDS_ERR_PRINTER_STATE);
        break;
    default:
        text = LoadText(IDS_TEST_PRINT_FAILED);
        break;
    }
    Warning(text);
}

void CDlgPageSetMITParameter::OnBnClickedNext() {
    CInfoUserMedia& medium = *GetVelloraApp()->GetUserMedia();
    if (medium.adjustmentDone == 0 &&
        Ask(LoadText(IDS_ADJUST_NOT_RUN), IDS_CAPTION_WARNING, MB_ICONWARNING) == IDCANCEL)
        return;
    if (!Frame())
        return;
    if (medium.paperSource == kPaperSourceRollPaper) {
        Frame()->GoToPage(IDD_PAGE_ROLL_PAPER);
        return;
    }
    // Without roll paper the roll-paper settings keep their defaults.
    medium.dryingTimeText = LoadText(IDS_DRYING_NONE);
    medium.rollPaperCutText = LoadText(IDS_ROLL_CUT_NORMAL);
    medium.borderlessText = LoadText(IDS_BORDERLESS_OFF);
    Frame()->GoToPage(IDD_PAGE_INK_QUANTITY);
}

BOOL CDlgPageSetMITParameter::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (GetVelloraApp() && GetVelloraApp()->GetUserMedia() && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ADJUST_RUN:
            OnBnClickedRun();
            return TRUE;
        case IDC_USER_MEDIA_NEXT:
            OnBnClickedNext();
            return TRUE;
        default:
            break;
        }
    }
    return CUserMediaPage::OnCommand(wParam, lParam);
}
