// Page 141, the update confirmation page, the last page of every operation that changes
// media: the printer that will be written and, where the operation allows it, the choice of
// updating only this computer. Execute applies the operation and leaves the page by mode;
// Cancel abandons the operation (the media-list operation asks before its edits go).
#pragma once

#include "ui/controls/MyStatic.h"
#include "ui/WizardPage.h"

#include "classlib/Controls.h"
#include "classlib/Gdi.h"

class CVelloraApp;

class CDlgPageEntryUpdateConfirmation : public CWizardPage {
public:
    explicit CDlgPageEntryUpdateConfirmation(CWizardFrame* frame);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedExecute();

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;
    CButton m_computerOnly;
    CButton m_printerToo;
    CStatic m_optionsLabel;
    CStatic m_printerNote;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowPrinter();
    void EndWizard(int result);
};
