/*
 * Shows what the last Add brought in as a three-column list and lets the operator accept or cancel
 * it. The page holds no data of its own: OnInitDialog points ComposeConfirmationRows at the lists
 * of the frame's add page and of the application. Next drops the add page's chosen files and goes
 * to the media list; Cancel has the add page restore its lists first. Both ways out depend on the
 * add page still being found through the frame.
 */
#include "ui/pages/DlgAddMediaConfirmation.h"

#include "ui/pages/AddMediaFiles.h"
#include "ui/pages/DlgPageEditAddMedia.h"
#include "ui/WizardFrame.h"

#include "app/ParamMap.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <vector>

namespace {

// Other kinds give an empty text, which leaves empty brackets behind the file name.
CString PackageKindText(int kind) {
    CString text;
    if (kind == kItemSetupPackage)
        text.LoadString(IDS_FILEKIND_SETUP_PACKAGE);
    else if (kind == kItemAddPackage)
        text.LoadString(IDS_FILEKIND_PACKAGE);
    return text;
}

} // namespace

CDlgAddMediaConfirmation::CDlgAddMediaConfirmation(CWizardFrame* frame)
    : CWizardPage(IDD_PAGE_ADD_MEDIA_CONFIRMATION, frame) {}

// Ties the members to their controls; the list cannot be filled before this has run.
void CDlgAddMediaConfirmation::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ADDCONF_LIST, m_lines);
    DDX_Control(dx, IDC_ADDCONF_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_ADDCONF_BANNER, m_banner);
}

BOOL CDlgAddMediaConfirmation::OnInitDialog() {
    CWizardPage::OnInitDialog(); // caption 176 and the banner
    // A file's line and a medium's two names each stand under a caption: two names side by
    // side ("Bond Bond") do not say which is which.
    const UINT captions[] = {IDS_ADD_COLUMN_NAME, IDS_MEDIA_COLUMN_NAME, IDS_MEDIA_COLUMN_PANEL};
    // Starts with the caption widths, so a column never gets narrower than its caption. The index
    // is the size after the push less one: 0 for the first.
    std::vector<int> widest;
    for (UINT caption : captions) {
        CString text;
        text.LoadString(caption);
        widest.push_back(StringWidth(text));
        m_lines.InsertColumn(static_cast<int>(widest.size()) - 1, text, LVCFMT_LEFT, widest.back());
    }
    m_lines.SetExtendedStyle(m_lines.GetExtendedStyle() | LVS_EX_FULLROWSELECT);

    CDlgPageEditAddMedia* addPage = CDlgPageEditAddMedia::OfFrame(Frame());
    CVelloraApp* app = Application();
    // Without the add page or the application the list keeps its captions and stays empty; TRUE
    // leaves the focus to the dialog manager.
    if (!addPage || !app)
        return TRUE;
    AddConfirmationInput input;
    // The input only points at these lists. It is used up within this method, while their owners
    // exist.
    input.chosen = &addPage->m_chosenFiles;
    input.added = &addPage->m_addedMedia;
    input.supportFiles = &app->Media().archiveItems[kItemsSupportFiles];
    input.regionCode = app->m_regionCode;
    input.uiLanguage = app->m_uiLanguage;
    input.describe = [](const char* path) { return GetIccProfileDescription(path); };
    input.kindText = PackageKindText;
    for (const ConfirmationRow& line : ComposeConfirmationRows(input)) {
        const int row = m_lines.InsertItem(m_lines.GetItemCount(), line.file);
        // A row that could not be inserted has no cells to fill and must not widen a column.
        if (row < 0)
            continue;
        m_lines.SetItemText(row, 1, line.mediaName);
        m_lines.SetItemText(row, 2, line.panelName);
        const CString* cells[] = {&line.file, &line.mediaName, &line.panelName};
        // A caption of 60 pixels with cells of 45 and 130 ends at 130.
        for (size_t column = 0; column < widest.size(); ++column)
            widest[column] = std::max(widest[column], StringWidth(*cells[column]));
    }
    // Set once after the last row, when the widest cell of each column is known.
    for (size_t column = 0; column < widest.size(); ++column)
        m_lines.SetColumnWidth(static_cast<int>(column), widest[column]);
    m_lines.Invalidate();
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_ADDCONF_NEXT));
    return FALSE; // the focus is set
}

// The message measures the bare text in the list's font, without the margins a cell needs; the
// five added spaces make that room, or the widest text would be cut short.
int CDlgAddMediaConfirmation::StringWidth(const CString& text) {
    const CString drawn = text + "     ";
    return static_cast<int>(
        m_lines.SendMessage(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(drawn.GetString())));
}

// Only the chosen files and the add path are dropped. The lists are not restored here, so the
// added media stay in them.
void CDlgAddMediaConfirmation::OnBnClickedNext() {
    if (CDlgPageEditAddMedia* addPage = CDlgPageEditAddMedia::OfFrame(Frame()))
        addPage->m_chosenFiles.clear();
    if (CVelloraApp* app = Application())
        app->GetParamMap()->RemoveParam(kParamAddPath);
    if (Frame())
        Frame()->GoBackPage(IDD_PAGE_EDIT_MEDIA_LIST);
}

// The lists are restored before the page changes, so the page shown next does not find the
// cancelled media in them.
void CDlgAddMediaConfirmation::OnCancel() {
    if (CDlgPageEditAddMedia* addPage = CDlgPageEditAddMedia::OfFrame(Frame()))
        addPage->RestoreMediaLists();
    if (Frame())
        Frame()->GoBackPage(0);
}

// Handles the click on Next alone; every other command goes to the base class.
BOOL CDlgAddMediaConfirmation::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ADDCONF_NEXT) {
        OnBnClickedNext();
        return TRUE;
    }
    return CWizardPage::OnCommand(wParam, lParam);
}
