// Page 244, the add-media confirmation page: as text lines under column captions, what the
// last Add of the add-media page brought in, file by file. Next keeps the addition and returns to
// the media list page; Cancel undoes it through the add-media page's backups and returns there.
#pragma once

#include "ui/controls/MyListCtrlNoSel.h"
#include "ui/controls/MyStatic.h"
#include "ui/WizardPage.h"

#include "classlib/Gdi.h"

class CDlgAddMediaConfirmation : public CWizardPage {
public:
    explicit CDlgAddMediaConfirmation(CWizardFrame* frame);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedNext();

    CMyListCtrlNoSel m_lines;
    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The width the list draws the text in, with room to spare.
    int StringWidth(const CString& text);
};
