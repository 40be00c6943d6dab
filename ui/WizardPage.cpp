/*
 * Gives wizard pages their common behaviour, driven by the page's entry in the page table. When a
 * page opens, the entry supplies the caption, the banner and the title to make bold; later it
 * tells OnCommand which buttons mean back and cancel. A page without an entry gets none of this,
 * and its commands go straight to CDialog.
 */
#include "ui/WizardPage.h"

#include "ui/WizardFrame.h"
#include "ui/WizardCaption.h"

#include "app/VelloraApp.h"

CWizardPage::CWizardPage(int pageId, CWizardFrame* frame)
    : CDialog(static_cast<UINT>(pageId), frame), pageId_(pageId), frame_(frame) {}

BOOL CWizardPage::OnInitDialog() {
    CDialog::OnInitDialog();
    if (const WizardPageInfo* info = FindWizardPage(pageId_)) {
        SetWizardCaption(frame_, info->captionId, -1);
        if (info->placesBanner)
            PlaceBanner(this, info->bannerId, info->markerId);
        // Every page's title is bold, in the font of its template.
        if (MakeBoldFont(this, info->titleId, titleFont_))
            ::SendMessageA(::GetDlgItem(m_hWnd, info->titleId), WM_SETFONT,
                           reinterpret_cast<WPARAM>(static_cast<HFONT>(titleFont_)), TRUE);
    }
    return TRUE;
}

CVelloraApp* CWizardPage::Application() const {
    return GetVelloraApp();
}

CInfoUserMedia* CWizardPage::UserMedium() const {
    CVelloraApp* app = Application();
    return app ? app->GetUserMedia() : nullptr;
}

int CWizardPage::UiLanguage() const {
    const CVelloraApp* app = Application();
    return app ? app->m_uiLanguage : 0;
}

void CWizardPage::GoBackOnePage() {
    if (frame_)
        frame_->GoBackPage(0);
}

void CWizardPage::PlaceBanner(CWnd* page, int bannerId, int markerId) {
    HWND banner = ::GetDlgItem(page->m_hWnd, bannerId);
    HWND marker = ::GetDlgItem(page->m_hWnd, markerId);
    if (!banner || !marker)
        return;
    CRect place;
    ::GetWindowRect(marker, &place);
    // The banner fills the space above the marker: a marker at left 10, top 60, 300 wide gives a
    // banner at (10, 0) of 300 by 60.
    page->ScreenToClient(&place);
    ::SetWindowPos(banner, nullptr, place.left, 0, place.Width(), place.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CWizardPage::MakeBoldFont(CWnd* page, int controlId, CFont& font) {
    HWND control = ::GetDlgItem(page->m_hWnd, controlId);
    HFONT current =
        control ? reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)) : nullptr;
    LOGFONTA logFont = {};
    // WM_GETFONT gives null for a control using the system font; the title then stays as it is.
    if (!current || !::GetObjectA(current, sizeof logFont, &logFont))
        return false;
    logFont.lfWeight = FW_BOLD;
    font.DeleteObject();
    return font.CreateFontIndirect(&logFont) != FALSE;
}

BOOL CWizardPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const WizardPageInfo* info = FindWizardPage(pageId_);
    if (info && HIWORD(wParam) == BN_CLICKED) {
        int id = LOWORD(wParam);
        // A backId of 0 means the page has no back button.
        if (info->backId && id == info->backId) {
            GoBackOnePage();
            return TRUE;
        }
        if (id == info->cancelId) {
            OnCancel();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
