/*
 * Lets the operator pick one of a run of radio buttons and turns the checked one into a number.
 * OnInitDialog labels the buttons and checks the first, so OK is usable at once; OnOK then stores
 * the choice for GetLevel. Both rely on consecutive control ids in level order.
 */
#include "ui/dialogs/DlgSelectPrintLevel.h"

#include "base/CodeTables.h"
#include "base/DialogUtil.h"
#include "resources/ResourceIds.h"

CDlgSelectPrintLevel::CDlgSelectPrintLevel(CWnd* parent)
    : CDialog(IDD_SELECT_PRINT_LEVEL, parent) {}

BOOL CDlgSelectPrintLevel::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the window it is modal to, not where the template or the screen puts it.
    CenterWindow();
    for (int level = 0; level <= IDC_LEVEL_LAST - IDC_LEVEL_FIRST; ++level) {
        CString text;
        text.LoadString(TestPrintLevelTextId(level));
        SetDlgItemText(IDC_LEVEL_FIRST + level, text);
    }
    ::CheckRadioButton(m_hWnd, IDC_LEVEL_FIRST, IDC_LEVEL_LAST, IDC_LEVEL_FIRST);
    EnableDlgItem(this, IDOK, true);
    return TRUE;
}

void CDlgSelectPrintLevel::OnOK() {
    level_ = -1;
    // The level is the distance from the first id, so IDC_LEVEL_FIRST + 3 gives 3; with no button
    // checked, level_ stays -1.
    for (int id = IDC_LEVEL_FIRST; id <= IDC_LEVEL_LAST; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            level_ = id - IDC_LEVEL_FIRST;
    EndDialog(IDOK);
}

BOOL CDlgSelectPrintLevel::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (id >= IDC_LEVEL_FIRST && id <= IDC_LEVEL_LAST) {
        if (HIWORD(wParam) == BN_CLICKED)
            EnableDlgItem(this, IDOK, true);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
