/*
 * Lets the operator choose roll-paper cut, borderless print and drying time, which the user medium
 * keeps as texts. Opening the page fills the combos and then selects the stored texts; Next copies
 * the selection back before it changes the page. A fixed list of base media decides both when no
 * cutting is preselected and when a different choice brings up a notice.
 */
#include "ui/pages/DlgPageSetRollPaper.h"

#include "ui/pages/ChoiceCombo.h"

#include "ui/operations/OperationSupport.h"
#include "ui/WizardFrame.h"

#include "app/InfoUserMedia.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"

#include <algorithm>

// Searched from end to end, so the order has no meaning. The header declares the same size, and
// both must change together when an id is added.
const uint32_t RollPaperCutMediaIds[11] = {37, 60, 211, 292, 293, 231, 35, 299, 70, 258, 259};

// Example: 60 is in the list and gives true, 61 is not and gives false.
bool IsRollPaperCutAdvised(uint32_t baseMediaId) {
    return std::find(std::begin(RollPaperCutMediaIds), std::end(RollPaperCutMediaIds),
                     baseMediaId) != std::end(RollPaperCutMediaIds);
}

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
    // Without a user medium the combos stay empty, and OnCommand passes the page's commands on.
    if (UserMedium()) {
        FillChoiceCombos();
        SelectCurrentChoices();
    }
    return FALSE; // the focus is set
}

void CDlgPageSetRollPaper::FillChoiceCombos() {
    FillChoiceCombo(m_rollPaperCut, kChoiceRollPaperCut);
    FillChoiceCombo(m_borderless, kChoiceBorderlessPrint);
    FillChoiceCombo(m_dryingTime, kChoiceInkDryingTime);
}

void CDlgPageSetRollPaper::SelectCurrentChoices() {
    const CInfoUserMedia& medium = *UserMedium();
    // A stored text that can be selected wins over the advice. Only when that fails, for instance
    // with base medium 211 and a text the list does not hold, is no cutting preselected.
    if (!SelectChoiceText(m_rollPaperCut, medium.rollPaperCutText) &&
        IsRollPaperCutAdvised(medium.baseMedia.mediaId))
        SelectChoiceText(m_rollPaperCut, LoadText(IDS_ROLL_CUT_NONE));
    SelectChoiceText(m_borderless, medium.borderlessText);
    SelectChoiceText(m_dryingTime, medium.dryingTimeText);
}

void CDlgPageSetRollPaper::SaveChoices() {
    CInfoUserMedia& medium = *UserMedium();
    StoreSelectedChoice(m_dryingTime, medium.dryingTimeText);
    StoreSelectedChoice(m_borderless, medium.borderlessText);
    StoreSelectedChoice(m_rollPaperCut, medium.rollPaperCutText);
}

void CDlgPageSetRollPaper::OnRollPaperCutChanged() {
    // Base media outside the list may be cut freely, so no notice is due.
    if (!IsRollPaperCutAdvised(UserMedium()->baseMedia.mediaId))
        return;
    // Read into a local string: the user medium changes only in SaveChoices, when Next is clicked.
    CString selected;
    StoreSelectedChoice(m_rollPaperCut, selected);
    // The notice only advises; the operator's choice stays selected.
    if (selected.CompareNoCase(LoadText(IDS_ROLL_CUT_NONE)) != 0)
        Notice(LoadText(IDS_ROLL_CUT_ADVISED));
}

void CDlgPageSetRollPaper::OnBnClickedNext() {
    // Stored before the page changes, while the combos still exist.
    SaveChoices();
    if (Frame())
        Frame()->GoToPage(IDD_PAGE_INK_QUANTITY);
}

BOOL CDlgPageSetRollPaper::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (UserMedium()) {
        if (LOWORD(wParam) == IDC_USER_MEDIA_NEXT && HIWORD(wParam) == BN_CLICKED) {
            OnBnClickedNext();
            return TRUE;
        }
        // CBN_SELCHANGE comes from the operator's own choice, not from a selection made by code,
        // so opening the page does not bring up the notice.
        if (LOWORD(wParam) == IDC_ROLL_CUT && HIWORD(wParam) == CBN_SELCHANGE) {
            OnRollPaperCutChanged();
            return TRUE;
        }
    }
    return CUserMediaPage::OnCommand(wParam, lParam);
}
