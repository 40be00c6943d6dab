#include "ui/WizardPage.h"

#include "ui/WizardFrame.h"
#include "ui/WizardCaption.h"

CWizardPage::CWizardPage(int pageId, CWizardFrame* frame)
    : CDialog(static_cast<UINT>(pageId), frame), pageId_(pageId), frame_(frame) {}

BOOL CWizardPage::OnInitDialog() {
    CDialog::OnInitDialog();
    if (const WizardPageInfo* info = FindWizardPage(pageId_)) {
        SetWizardCaption(frame_, info->captionId, -1);
        if (info->placesBanner)
            PlaceBanner(this, info->bannerId, info->markerId);
    }
    return TRUE;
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
    page->ScreenToClient(&place);
    ::SetWindowPos(banner, nullptr, place.left, 0, place.Width(), place.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWizardPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const WizardPageInfo* info = FindWizardPage(pageId_);
    if (info && HIWORD(wParam) == BN_CLICKED) {
        int id = LOWORD(wParam);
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

void CWizardPage::SetBoldFont(CWnd& control, CFont& font) {
    LOGFONTA face{};
    font.DeleteObject();
    if (!::GetObjectA(GetFont(), sizeof face, &face))
        return;
    face.lfWeight = FW_BOLD;
    if (font.CreateFontIndirect(&face))
        control.SetFont(font);
}
