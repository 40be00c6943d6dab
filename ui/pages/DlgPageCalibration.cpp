/*
 * Runs the calibration of the user medium from one page and reports how it ended. Run hands the
 * whole work to CalibrateUserMedium and turns its result code into a message, while Next stays
 * disabled until the medium has a finished calibration. The state lives in the user medium, not in
 * the page, so reopening the page after a successful run finds Next enabled again.
 */
#include "ui/pages/DlgPageCalibration.h"

#include "ui/operations/OperationSupport.h"
#include "ui/WizardCaption.h"
#include "ui/WizardFrame.h"

#include "app/InfoUserMedia.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"

#include "classlib/CWinApp.h"

namespace {

constexpr int kHelpTopicCalibration = 3;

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
    // Kept out of the table because its text is a format that takes the medium's panel name;
    // without a medium the name is left blank.
    if (result == kResultMediaNotLoaded) {
        CString text;
        text.Format(LoadText(IDS_LOAD_USER_MEDIUM), user ? user->panelName.GetString() : "");
        return text;
    }
    for (const Row& row : kRows)
        if (row.result == result)
            return LoadText(row.text);
    // A code with no row still gets a message, the general one.
    return LoadText(IDS_CALIB_FAILED);
}

} // namespace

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
    const CInfoUserMedia* user = UserMedium();
    // The template's title is itself the format string, so it has to be read before the finished
    // title overwrites it.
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
    CVelloraApp* app = Application();
    const int result = app ? CalibrateUserMedium(this, *app) : kResultInvalidArgument;
    // The operator ended the run, so nothing is reported and Next keeps the state it had.
    if (result == kResultCancelled)
        return;
    if (result != 0) {
        Warning(FailureText(result, UserMedium()));
        return;
    }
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

// Clicks on the page's own three buttons end here; other commands go on to the base page.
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
