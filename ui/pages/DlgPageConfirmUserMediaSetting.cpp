/*
 * Shows the settings of the user medium as rows of label and value, for both the new and the
 * edited medium confirmation pages. Each page attaches its controls, adds the two columns and then
 * fills the rows from the current user medium. The edited medium page derives from the other but
 * calls CUserMediaPage directly in its overrides, so it shares the summary and not the title
 * handling or the way Next leads.
 */
#include "ui/pages/DlgPageConfirmUserMediaSetting.h"

#include "ui/pages/DlgPageConfirmEditMediaSetting.h"

#include "ui/operations/OperationSupport.h"
#include "ui/WizardFrame.h"

#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"

#include <vector>

const SummaryColumn SummaryColumnTable[2] = {
    {IDS_SUMMARY_COLUMN_SETTING, 200},
    {IDS_SUMMARY_COLUMN_VALUE, 300},
};

CDlgPageConfirmUserMediaSetting::CDlgPageConfirmUserMediaSetting(CWizardFrame* frame, int pageId)
    : CUserMediaPage(pageId, frame) {}

void CDlgPageConfirmUserMediaSetting::DoDataExchange(CDataExchange* dx) {
    CUserMediaPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SUMMARY_LIST, m_summary);
    DDX_Control(dx, IDC_PAGE_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
}

void CDlgPageConfirmUserMediaSetting::InsertSummaryColumns() {
    for (int column = 0; column < 2; ++column)
        m_summary.InsertColumn(column, LoadText(SummaryColumnTable[column].headingId), LVCFMT_LEFT,
                               SummaryColumnTable[column].width);
}

BOOL CDlgPageConfirmUserMediaSetting::OnInitDialog() {
    CUserMediaPage::OnInitDialog(); // caption 24 and the banner
    InsertSummaryColumns();
    FillSummaryList();
    return TRUE;
}

void CDlgPageConfirmUserMediaSetting::FillSummaryList() {
    // Emptying first lets the list be filled again without doubling its rows, and leaves it blank
    // when there is no user medium.
    m_summary.DeleteAllItems();
    CVelloraApp* app = Application();
    const CInfoUserMedia* medium = UserMedium();
    if (!medium)
        return;
    struct Row {
        unsigned labelId;
        CString value;
    };
    std::vector<Row> rows = {
        {IDS_SUMMARY_MEDIA_NAME, medium->mediaName},
        {IDS_SUMMARY_PANEL_NAME, medium->panelName},
        {IDS_SUMMARY_ASCII_PANEL_NAME, medium->asciiPanelName},
        {IDS_SUMMARY_BASE_MEDIUM, medium->baseMedia.panelName},
        {IDS_TEST_PRINT_HEAD_HEIGHT, medium->headHeightText},
        {IDS_TEST_PRINT_ADSORPTION, medium->adsorptionText},
        {IDS_SUMMARY_ROLL_CUT, medium->rollPaperCutText},
        {IDS_SUMMARY_BORDERLESS, medium->borderlessText},
        {IDS_SUMMARY_DRYING_TIME, medium->dryingTimeText},
        {IDS_SUMMARY_INK_LEVEL, medium->inkLevelText},
    };
    // The vendor's media id appears as an eleventh row in vendor mode only.
    if (app->GetParamMap()->IsVendorMode()) {
        CString id;
        id.Format("%d", static_cast<int>(medium->vendorMediaId));
        rows.push_back({IDS_SUMMARY_VENDOR_ID, id});
    }
    for (const Row& row : rows) {
        // Inserting at the current count appends, so the rows keep the order of the table. A row
        // that could not be inserted gets no value, and the rest still follow.
        const int at = m_summary.InsertItem(m_summary.GetItemCount(), LoadText(row.labelId));
        if (at >= 0)
            m_summary.SetItemText(at, 1, row.value);
    }
}

void CDlgPageConfirmUserMediaSetting::OnBnClickedNext() {
    if (Frame())
        Frame()->GoToPage(IDD_PAGE_UPDATE_CONFIRMATION);
}

BOOL CDlgPageConfirmUserMediaSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_USER_MEDIA_NEXT && HIWORD(wParam) == BN_CLICKED) {
        OnBnClickedNext();
        return TRUE;
    }
    return CUserMediaPage::OnCommand(wParam, lParam);
}

void CDlgPageConfirmEditMediaSetting::DoDataExchange(CDataExchange* dx) {
    // The title and banner stay where the template placed them; the banner is still drawn by
    // the page's own control, which copies the picture without the dotted look the plain
    // static's stretching gives it.
    CUserMediaPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SUMMARY_LIST, m_summary);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
}

BOOL CDlgPageConfirmEditMediaSetting::OnInitDialog() {
    // The parent's version is passed over on purpose: it inserts the columns and fills the list
    // itself, so calling it here would give the summary four columns.
    CUserMediaPage::OnInitDialog(); // caption 23
    InsertSummaryColumns();
    FillSummaryList();
    return TRUE;
}

void CDlgPageConfirmEditMediaSetting::OnBnClickedNext() {
    if (Frame())
        Frame()->GoToPage(IDD_PAGE_USER_MEDIA_NAME);
}

// OnBnClickedNext is not virtual, so the parent's OnCommand would call the parent's and go to the
// update confirmation. This override catches the click first and leads to the names page.
BOOL CDlgPageConfirmEditMediaSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_USER_MEDIA_NEXT && HIWORD(wParam) == BN_CLICKED) {
        OnBnClickedNext();
        return TRUE;
    }
    return CUserMediaPage::OnCommand(wParam, lParam);
}
