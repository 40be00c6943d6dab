/*
 * Runs the printer's adjustment for the medium being defined and decides which page follows. The
 * user medium carries the outcome: a run that ends well sets adjustmentDone, and Next asks for
 * confirmation while that field is 0. Both handlers dereference the user medium untested, relying
 * on the check in OnCommand.
 */
#include "ui/pages/DlgPageSetMITParameter.h"

#include "ui/operations/OperationSupport.h"
#include "ui/WizardFrame.h"

#include "app/InfoUserMedia.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"

#include "classlib/CWinApp.h"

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

void CDlgPageSetMITParameter::OnBnClickedRun() {
    CWaitCursor wait;
    CInfoUserMedia& medium = *UserMedium();
    CString question;
    question.Format(LoadText(IDS_ADJUST_QUESTION), AdjustmentMinutes(medium.paperSource));
    // Only a cancel stops here, before anything is sent to the printer.
    if (Ask(question, IDS_CAPTION_NOTICE, MB_ICONINFORMATION) == IDCANCEL)
        return;
    // Kept apart from the result, because a run can end well and still leave the printer's
    // settings changed. Both are therefore looked at below, this one first.
    bool putBackFailed = false;
    HWND owner = Frame() ? Frame()->m_hWnd : MainWindow();
    const int result = AdjustUserMedium(this, owner, App(), &putBackFailed);
    if (putBackFailed) {
        // The settings stay changed: the operator hears that before the cause of any failure,
        // and a run that did end well is not taken as done.
        Warning(LoadText(App().GetOperationRecord().settings == OnPrinter::kNotKnown
                             ? IDS_ADJUST_SETTINGS_MAY_NOT_BE_PUT_BACK
                             : IDS_ADJUST_SETTINGS_NOT_PUT_BACK));
        // adjustmentDone keeps its former value here, so if it was 0 Next still asks.
        if (result == 0)
            return;
    }
    // A cancelled run needs no message of its own; a warning about the settings has been given by
    // now.
    if (result == kResultCancelled)
        return;
    if (result == 0) {
        // The only place on this page that marks the adjustment as done; Next reads it.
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
        // The panel name is put into the text so that the operator knows which medium to load.
        text.Format(LoadText(IDS_LOAD_USER_MEDIUM), medium.panelName.GetString());
        break;
    case kResultPrinterNotReady:
        text = LoadText(IDS_ERR_PRINTER_NOT_READY);
        break;
    case kResultPrinterNotReadyState8:
        text = LoadText(IDS_ERR_PRINTER_STATE);
        break;
    // Any failure without a case of its own gets this general text.
    default:
        text = LoadText(IDS_TEST_PRINT_FAILED);
        break;
    }
    Warning(text);
}

void CDlgPageSetMITParameter::OnBnClickedNext() {
    CInfoUserMedia& medium = *UserMedium();
    // The question comes only when no adjustment is recorded, and a cancel keeps the operator on
    // this page. Any other answer goes on without the adjustment.
    if (medium.adjustmentDone == 0 &&
        Ask(LoadText(IDS_ADJUST_NOT_RUN), IDS_CAPTION_WARNING, MB_ICONWARNING) == IDCANCEL)
        return;
    if (!Frame())
        return;
    // Roll paper leaves before the defaults below are written, so the roll paper page finds the
    // texts the medium already holds.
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
    if (UserMedium() && HIWORD(wParam) == BN_CLICKED) {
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
