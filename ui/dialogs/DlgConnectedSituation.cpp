/*
 * Offers two ways of searching for printers and ends with OK once the chosen way is done. The
 * address choice hands the work to a nested CDlgIPAddressInput, which fills this dialog's m_found
 * through a pointer; the local port choice records the kind of search in the parameter map and
 * runs the search here. Either way the results gather in m_found, which Found() exposes.
 */
#include "ui/dialogs/DlgConnectedSituation.h"

#include "ui/dialogs/BaseClipCopy.h"
#include "ui/dialogs/DlgIPAddressInput.h"
#include "ui/dialogs/PrinterSearch.h"

#include "app/ErrorMessage.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"

CDlgConnectedSituation::CDlgConnectedSituation(CWnd* parent)
    : CDialog(IDD_CONNECTED_SITUATION, parent) {}

BOOL CDlgConnectedSituation::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the window it is modal to, not where the template or the screen puts it.
    CenterWindow();
    CheckDlgButton(IDC_SEARCH_ADDRESS, BST_CHECKED);
    CheckDlgButton(IDC_SEARCH_LOCAL_PORTS, BST_UNCHECKED);
    return TRUE;
}

INT_PTR CDlgConnectedSituation::RunAddressInput() {
    CDlgIPAddressInput dialog(this, &m_found);
    return dialog.DoModal();
}

void CDlgConnectedSituation::OnBnClickedOk() {
    if (IsDlgButtonChecked(IDC_SEARCH_ADDRESS) == BST_CHECKED) {
        // Cancelling the address dialog leaves this one open, so the other way can still be
        // chosen.
        if (RunAddressInput() == IDCANCEL)
            return;
        EndDialog(IDOK);
        return;
    }
    if (IsDlgButtonChecked(IDC_SEARCH_LOCAL_PORTS) == BST_CHECKED) {
        CVelloraApp* app = GetVelloraApp();
        // RunPrinterSearch is handed just the list, so the kind of search goes into the parameter
        // map before the call.
        if (app)
            app->GetParamMap()->SetParamInt(kParamPrinterType, kSearchLocalPorts);
        RunPrinterSearch(&m_found);
        if (m_found.GetSize() == 0) {
            ShowSearchFoundNothing(m_hWnd, IDS_SEARCH_NONE_ON_LOCAL_PORTS);
            return;
        }
    }
    EndDialog(IDOK);
}

BOOL CDlgConnectedSituation::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_SEARCH_OK:
            OnBnClickedOk();
            return TRUE;
        case IDC_SEARCH_CANCEL:
            OnCancel();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
