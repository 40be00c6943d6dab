#include "ui/pages/DlgAddMediaConfirmation.h"

#include "ui/pages/AddMediaFiles.h"
#include "ui/pages/DlgPageEditAddMedia.h"
#include "ui/WizardFrame.h"

#include "app/ParamMap.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"

#include <algorithm>

namespace {

// The room the column leaves for the scroll bar and the borders.
constexpr int kColumnMargin = 6;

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

void CDlgAddMediaConfirmation::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ADDCONF_LIST, m_lines);
    DDX_Control(dx, IDC_ADDCONF_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_ADDCONF_BANNER, m_banner);
}

BOOL CDlgAddMediaConfirmation::OnInitDialog() {
    CWizardPage::OnInitDialog(); // caption 176 and the banner
    CRect outer;
    m_lines.GetWindowRect(&outer);
    m_lines.InsertColumn(0, "", LVCFMT_LEFT,
                         outer.Width() - GetSystemMetrics(SM_CXVSCROLL) - kColumnMargin);
    m_lines.SetExtendedStyle(m_lines.GetExtendedStyle() | LVS_EX_FULLROWSELECT);

    CDlgPageEditAddMedia* addPage = CDlgPageEditAddMedia::OfFrame(Frame());
    CVelloraApp* app = GetVelloraApp();
    if (!addPage || !app)
        return TRUE;
    AddConfirmationInput input;
    input.chosen = &addPage->m_chosenFiles;
    input.added = &addPage->m_addedMedia;
    input.supportFiles = &app->m_archiveItems[kItemsSupportFiles];
    input.regionCode = app->m_regionCode;
    input.uiLanguage = app->m_uiLanguage;
    input.describe = [](const char* path) { return GetIccProfileDescription(path); };
    input.kindText = PackageKindText;
    int widest = 0;
    for (const CString& line : ComposeConfirmationLines(input)) {
        m_lines.InsertItem(m_lines.GetItemCount(), line);
        const CString drawn = line + "     ";
        widest = std::max(
            widest, static_cast<int>(m_lines.SendMessage(
                        LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(drawn.GetString()))));
    }
    m_lines.SetColumnWidth(0, widest);
    m_lines.Invalidate();
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_ADDCONF_NEXT));
    return FALSE; // the focus is set
}

void CDlgAddMediaConfirmation::OnBnClickedNext() {
    if (CDlgPageEditAddMedia* addPage = CDlgPageEditAddMedia::OfFrame(Frame()))
        addPage->m_chosenFiles.clear();
    if (CVelloraApp* app = GetVelloraApp())
        app->GetParamMap()->RemoveParam(kParamAddPath);
    if (Frame())
        Frame()->GoBackPage(IDD_PAGE_EDIT_MEDIA_LIST);
}

void CDlgAddMediaConfirmation::OnCancel() {
    if (CDlgPageEditAddMedia* addPage = CDlgPageEditAddMedia::OfFrame(Frame()))
        addPage->RestoreMediaLists();
    if (Frame())
        Frame()->GoBackPage(0);
}

BOOL CDlgAddMediaConfirmation::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ADDCONF_NEXT) {
        OnBnClickedNext();
        return TRUE;
    }
    return CWizardPage::OnCommand(wParam, lParam);
}
