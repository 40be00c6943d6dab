#include "ui/pages/DlgPageSetRollPaper.h"

#include "ui/operations/OperationSupport.h"
#include "ui/WizardFrame.h"

#include "app/InfoUserMedia.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"

#include <algorithm>

const uint32_t RollPaperCutMediaIds[11] = {37, 60, 211, 292, 293, 231, 35, 299, 70, 258, 259};

bool IsRollPaperCutAdvised(uint32_t baseMediaId) {
    return std::find(std::begin(RollPaperCutMediaIds), std::end(RollPaperCutMediaIds),
                     baseMediaId) != std::end(RollPaperCutMediaIds);
}

bool SelectChoiceText(CComboBox& combo, const char* text) {
    // The combo box's own search takes an empty text for a prefix of every item; a choice
    // that was never stored must fall back instead.
    const int found = text && *text ? combo.FindString(-1, text) : CB_ERR;
    combo.SetCurSel(found >= 0 ? found : 0);
    return found >= 0;
}

namespace {

void FillCombo(CComboBox& combo, int choiceTable) {
    combo.ResetContent();
    int count = 0;
    const ChoiceRow* rows = GetChoiceTable(choiceTable, count);
    for (int i = 0; rows && i < count; ++i)
        combo.AddString(GetChoiceText(rows[i]));
}

void SaveSelected(const CComboBox& combo, CString& text) {
    const int selected = combo.GetCurSel();
    if (selected >= 0)
        combo.GetLBText(selected, text);
}

} // namespace

CDlgPageSetRollPaper::CDlgPageSetRollPaper(CWizardFrame* frame)
    : CUserMediaPage(IDD_PAGE_ROLL_PAPER, frame) {}

void CDlgPageSetRollPaper::DoDataExchange(CDataExchange* dx) {
    CUserMediaPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAGE_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
    DDX_Control(dx, IDC_ROLL_CUT, m_rollPaperCut);
    DDX_Control(dx, IDC_ROLL_BORDERLESS, m_borderless);
    DDX_Control(dx, IDC_ROLL_DRYING, m_dryingTime);
}

BOOL CDlgPageSetRollPaper::OnInitDialog() {
    CUserMediaPage::OnInitDialog(); // caption 115 and the banner
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_USER_MEDIA_NEXT));
    if (GetVelloraApp() && GetVelloraApp()->GetUserMedia()) {
        FillChoiceCombos();
        SelectCurrentChoices();
    }
    return FALSE; // the focus is set
}

void CDlgPageSetRollPaper::FillChoiceCombos() {
    FillCombo(m_rollPaperCut, kChoiceRollPaperCut);
    FillCombo(m_borderless, kChoiceBorderlessPrint);
    FillCombo(m_dryingTime, kChoiceInkDryingTime);
}

void CDlgPageSetRollPaper::SelectCurrentChoices() {
    const CInfoUserMedia& medium = *GetVelloraApp()->GetUserMedia();
    if (!SelectChoiceText(m_rollPaperCut, medium.rollPaperCutText) &&
        IsRollPaperCutAdvised(medium.baseMedia.mediaId))
        SelectChoiceText(m_rollPaperCut, LoadText(IDS_ROLL_CUT_NONE));
    SelectChoiceText(m_borderless, medium.borderlessText);
    SelectChoiceText(m_dryingTime, medium.dryingTimeText);
}

void CDlgPageSetRollPaper::SaveChoices() {
    CInfoUserMedia& medium = *GetVelloraApp()->GetUserMedia();
    SaveSelected(m_dryingTime, medium.dryingTimeText);
    SaveSelected(m_borderless, medium.borderlessText);
    SaveSelected(m_rollPaperCut, medium.rollPaperCutText);
}

void CDlgPageSetRollPaper::OnRollPaperCutChanged() {
    if (!IsRollPaperCutAdvised(GetVelloraApp()->GetUserMedia()->baseMedia.mediaId))
        return;
    CString selected;
    SaveSelected(m_rollPaperCut, selected);
    if (selected.CompareNoCase(LoadText(IDS_ROLL_CUT_NONE)) != 0)
        Notice(LoadText(IDS_ROLL_CUT_ADVISED));
}

void CDlgPageSetRollPaper::OnBnClickedNext() {
    SaveChoices();
    if (Frame())
        Frame()->GoToPage(IDD_PAGE_INK_QUANTITY);
}

BOOL CDlgPageSetRollPaper::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (GetVelloraApp() && GetVelloraApp()->GetUserMedia()) {
        if (LOWORD(wParam) == IDC_USER_MEDIA_NEXT && HIWORD(wParam) == BN_CLICKED) {
            OnBnClickedNext();
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_ROLL_CUT && HIWORD(wParam) == CBN_SELCHANGE) {
            OnRollPaperCutChanged();
            return TRUE;
        }
    }
    return CUserMediaPage::OnCommand(wParam, lParam);
}
