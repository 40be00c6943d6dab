#include "ui/dialogs/DlgSelectMediaType.h"

#include "base/DialogUtil.h"
#include "resources/ResourceIds.h"

const PaperSourceText PaperSourceTextTable[] = {
    {201, IDS_PAPER_SOURCE_ROLL},
    {101, IDS_PAPER_SOURCE_FRONT},
    {18, IDS_PAPER_SOURCE_CUT},
    {19, IDS_PAPER_SOURCE_MANUAL},
    {0, 0},
};

CDlgSelectMediaType::CDlgSelectMediaType(CWnd* parent) : CDialog(IDD_SELECT_MEDIA_TYPE, parent) {
    for (const PaperSourceText* row = PaperSourceTextTable; row->code != 0; ++row)
        m_texts[row->code] = row->textId;
}

void CDlgSelectMediaType::SetCodeList(const std::vector<uint16_t>& codes) {
    m_codes = codes;
}

void CDlgSelectMediaType::SetCode(uint16_t code) {
    m_code = code;
}

uint16_t CDlgSelectMediaType::GetCode() const {
    return m_code;
}

void CDlgSelectMediaType::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDC_PAPER_SOURCE, m_combo);
}

BOOL CDlgSelectMediaType::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the window it is modal to, not where the template or the screen puts it.
    CenterWindow();
    FillCombo();
    for (int i = 0; i < m_combo.GetCount(); ++i) {
        if (m_combo.GetItemData(i) == m_code) {
            m_combo.SetCurSel(i);
            break;
        }
    }
    // A new medium has no paper source yet, and the printer shows the medium under definition
    // on none before its first one is chosen: when the printer offers a single paper source,
    // that one is the medium's, and OK takes it without a choice that is none.
    if (m_combo.GetCurSel() < 0 && m_combo.GetCount() == 1)
        m_combo.SetCurSel(0);
    UpdateOkButton();
    return TRUE;
}

void CDlgSelectMediaType::FillCombo() {
    m_combo.ResetContent();
    for (uint16_t code : m_codes) {
        auto text = m_texts.find(code);
        if (text == m_texts.end())
            continue;
        CString name;
        name.LoadString(text->second);
        const int at = m_combo.AddString(name);
        if (at >= 0)
            m_combo.SetItemData(at, code);
    }
}

void CDlgSelectMediaType::UpdateOkButton() {
    EnableDlgControl(this, &m_okButton, m_combo.GetCurSel() >= 0);
}

void CDlgSelectMediaType::StoreChoice() {
    const int selected = m_combo.GetCurSel();
    if (selected >= 0)
        m_code = static_cast<uint16_t>(m_combo.GetItemData(selected));
}

void CDlgSelectMediaType::OnSelChange() {
    UpdateOkButton();
}

void CDlgSelectMediaType::OnOK() {
    // Enter reaches here with OK disabled too: without a choice there is nothing to confirm.
    if (m_combo.GetCurSel() < 0)
        return;
    StoreChoice();
    CDialog::OnOK();
}

BOOL CDlgSelectMediaType::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_PAPER_SOURCE) {
        if (HIWORD(wParam) == CBN_SELCHANGE)
            OnSelChange();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
