#include "ui/dialogs/DlgSelectModel.h"

#include "resources/ResourceIds.h"

c_dlg_select_model::c_dlg_select_model(const std::vector<CString>& modelNames, CWnd* parent)
    : CDialog(IDD_SELECT_MODEL, parent), m_modelNames(modelNames) {}

void c_dlg_select_model::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MODEL_LIST, m_combo);
}

BOOL c_dlg_select_model::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the window it is modal to, not where the template or the screen puts it.
    CenterWindow();
    for (const CString& name : m_modelNames)
        m_combo.AddString(name);
    m_combo.SetCurSel(0);
    return TRUE;
}

void c_dlg_select_model::OnOK() {
    const int selected = m_combo.GetCurSel();
    m_selectedModel.Empty();
    if (selected >= 0)
        m_combo.GetLBText(selected, m_selectedModel);
    EndDialog(IDOK);
}
