#include "ui/pages/DlgPageEntryUpdateConfirmation.h"

#include "ui/dialogs/BaseClipCopy.h"
#include "ui/operations/OperationSupport.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardFrame.h"

#include "app/ErrorMessage.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "mediadata/MediaList.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"

#include "classlib/Seams.h"

#include <algorithm>

namespace {

// A base medium whose calibration the user medium's copy supports.
constexpr uint8_t kCalibrationSupported = 2;

} // namespace

CDlgPageEntryUpdateConfirmation::CDlgPageEntryUpdateConfirmation(CWizardFrame* frame)
    : CWizardPage(IDD_PAGE_UPDATE_CONFIRMATION, frame) {}

void CDlgPageEntryUpdateConfirmation::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_UPDATE_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_UPDATE_BANNER, m_banner);
    DDX_Control(dx, IDC_UPDATE_COMPUTER_ONLY, m_computerOnly);
    DDX_Control(dx, IDC_UPDATE_PRINTER_TOO, m_printerToo);
    DDX_Control(dx, IDC_UPDATE_OPTIONS_LABEL, m_optionsLabel);
    DDX_Control(dx, IDC_UPDATE_PRINTER_NOTE, m_printerNote);
}

BOOL CDlgPageEntryUpdateConfirmation::OnInitDialog() {
    CWizardPage::OnInitDialog(); // caption 27 and the banner
    // Without the application's state (the window alone, as the main window's tests show
    // it) the page stays as its template made it.
    if (!Application())
        return TRUE;
    CVelloraApp& app = App();
    const int mode = CurrentOperationMode();

    // An added medium deleted again must leave the printer too: the options go then.
    bool addedThenDeleted = false;
    if (mode == kModeEditMediaList)
        for (const MediaEntry& added : app.Media().added) {
            // A deleted medium of the list is recorded there too; only one that was added
            // counts.
            MediaEntry found;
            if (added.editState != kEditDeleted &&
                FindMediaById(added.mediaId, app.Media().list, found) < 0)
                addedThenDeleted = true;
        }
    const bool printerAlways = mode == kModeAddUserMedia || mode == kModeDeleteUserMedia ||
                               mode == kModeEditUserMedia || mode == kModeCalibrateUserMedia ||
                               (mode == kModeEditMediaList && addedThenDeleted);
    const int show = printerAlways ? SW_HIDE : SW_SHOW;
    m_optionsLabel.ShowWindow(show);
    m_computerOnly.ShowWindow(show);
    m_printerToo.ShowWindow(show);
    if (printerAlways) {
        // The note takes the place of the options, leaving no empty band above it.
        CRect label, note;
        m_optionsLabel.GetWindowRect(&label);
        m_printerNote.GetWindowRect(&note);
        ScreenToClient(&label);
        ScreenToClient(&note);
        m_printerNote.SetWindowPos(nullptr, note.left, label.top, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    if (mode == kModeCalibrateUserMedia)
        m_title.SetWindowText(LoadText(IDS_TITLE_CALIBRATION_UPDATE));

    ShowPrinter();

    // Only files that need no printer update were added: only the computer is updated.
    bool computerOnly = false;
    if (mode == kModeEditMediaList) {
        const std::vector<ArchiveItem>* lists = app.Media().archiveItems;
        computerOnly = !lists[1].empty() && lists[0].empty() && lists[2].empty() &&
                       !app.Media().Edited() &&
                       std::none_of(lists[1].begin(), lists[1].end(),
                                    [](const ArchiveItem& item) { return item.kind == kItemMed; });
    }
    m_computerOnly.SetCheck(computerOnly ? BST_CHECKED : BST_UNCHECKED);
    m_printerToo.SetCheck(computerOnly ? BST_UNCHECKED : BST_CHECKED);
    m_printerNote.ShowWindow(computerOnly ? SW_HIDE : SW_SHOW);

    GotoDlgCtrl(GetDlgItem(IDC_UPDATE_EXECUTE));
    // Straight from the user-media hub (a deletion) there is no page of the operation to go
    // back to.
    const bool fromHub = Frame() && Frame()->GetPreviousPageId() == IDD_PAGE_USER_MEDIA;
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_UPDATE_BACK), fromHub ? SW_HIDE : SW_SHOW);
    return FALSE; // the focus is set
}

void CDlgPageEntryUpdateConfirmation::ShowPrinter() {
    // Long names end in an ellipsis, and "&" is shown as it is.
    for (int id : {IDC_UPDATE_NAME, IDC_UPDATE_DRIVER, IDC_UPDATE_PORT}) {
        HWND control = ::GetDlgItem(m_hWnd, id);
        ::SetWindowLongA(control, GWL_STYLE,
                         ::GetWindowLongA(control, GWL_STYLE) | SS_ENDELLIPSIS | SS_NOPREFIX);
    }
    const PrinterEntry& printer = App().m_currentPrinter;
    if (!printer.driverName.IsEmpty()) {
        SetDlgItemText(IDC_UPDATE_NAME, printer.name);
        SetDlgItemText(IDC_UPDATE_DRIVER, printer.driverName);
        SetDlgItemText(IDC_UPDATE_PORT, printer.portName);
        return;
    }
    // A printer found by a search is named "<printer> (<model>...)".
    const int open = printer.name.Find('(');
    const CString before = open >= 0 ? printer.name.Left(open) : CString();
    const CString from = open >= 0 ? printer.name.Mid(open) : printer.name;
    SetDlgItemText(IDC_UPDATE_NAME_LABEL, LoadText(IDS_SELECT_FOUND_MODEL));
    SetDlgItemText(IDC_UPDATE_NAME, before);
    SetDlgItemText(IDC_UPDATE_DRIVER_LABEL, LoadText(IDS_FOUND_ADDRESS_LABEL));
    SetDlgItemText(IDC_UPDATE_DRIVER, from);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_UPDATE_PORT_LABEL), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_UPDATE_PORT), SW_HIDE);
}

void CDlgPageEntryUpdateConfirmation::EndWizard(int result) {
    if (Frame())
        Frame()->EndDialog(result);
}

void CDlgPageEntryUpdateConfirmation::OnBnClickedExecute() {
    CVelloraApp& app = App();
    const int mode = CurrentOperationMode();
    const bool updatePrinter = m_computerOnly.GetCheck() != BST_CHECKED;
    bool tableCurrent = false;
    const int result = ApplyOperationToPrinter(mode, updatePrinter, &tableCurrent);

    if (result == 0) {
        CString text = LoadText(!updatePrinter ? IDS_UPDATED_COMPUTER
                                : tableCurrent ? IDS_UPDATED_TABLE_CURRENT
                                               : IDS_UPDATED_TABLE_SENT);
        const CInfoUserMedia* user = app.GetUserMedia();
        const c_printer_model* model = app.FindPrinterModel(nullptr);
        if ((mode == kModeAddUserMedia || mode == kModeEditUserMedia) && user && model &&
            model->GetInfo().GetValue("CalibTargetButton") == "1" &&
            user->baseMedia.mitParams.calibrationSupport == kCalibrationSupported) {
            CString next;
            next.Format(LoadText(IDS_CALIBRATE_NEXT), user->panelName.GetString());
            text += next;
        }
        Seams().MessageBox(m_hWnd, text, LoadText(IDS_CAPTION_NOTICE), MB_OK | MB_ICONINFORMATION);
    } else if (result != kResultCancelled) {
        ShowErrorMessage(m_hWnd, result, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                         app.m_uiLanguage);
        // The page stays for Execute, which sends what the printer did not get.
        if (app.GetOperationRecord().markedBehind)
            Seams().MessageBox(m_hWnd, LoadText(IDS_PRINTER_NOT_UPDATED),
                               LoadText(IDS_CAPTION_WARNING), MB_OK | MB_ICONWARNING);
    }

    if (result == kResultCancelled)
        return;
    if (result == kResultMediaFileInvalid) {
        app.GetParamMap()->RemoveParam(kParamOperationMode);
        app.GetOperationRecord().Clear();
        EndWizard(IDCANCEL);
        return;
    }
    if (result == 0 && mode == kModeImportCommandLine) {
        EndWizard(IDOK);
        return;
    }
    if (result != 0 && result != kResultMitFormatLevel)
        return;
    // The operation is over: the start page and the hub begin the next one afresh, and the
    // list read again from the files is what they show.
    const int ended = EndOperation();
    if (ended != 0)
        ShowErrorMessage(m_hWnd, ended, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                         app.m_uiLanguage);
    Frame()->GoBackPage(mode == kModeEditMediaList ? IDD_PAGE_TOP : IDD_PAGE_USER_MEDIA);
}

void CDlgPageEntryUpdateConfirmation::OnCancel() {
    if (!Application())
        return;
    CWaitCursor wait;
    const int mode = CurrentOperationMode();
    if (LeaveOperation(LeaveWay::kPage) == LeaveAnswer::kLeft && Frame())
        Frame()->GoBackPage(mode == kModeEditMediaList ? IDD_PAGE_TOP : IDD_PAGE_USER_MEDIA);
}

BOOL CDlgPageEntryUpdateConfirmation::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (!Application())
        return CWizardPage::OnCommand(wParam, lParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_UPDATE_EXECUTE:
            OnBnClickedExecute();
            return TRUE;
        case IDC_UPDATE_COMPUTER_ONLY:
            m_printerNote.ShowWindow(SW_HIDE);
            return TRUE;
        case IDC_UPDATE_PRINTER_TOO:
            m_printerNote.ShowWindow(SW_SHOW);
            return TRUE;
        default:
            break;
        }
    }
    return CWizardPage::OnCommand(wParam, lParam);
}
