// Page 100, the start page. Cancel and Esc end the wizard; the rest of the page is still its
// template with the wizard's caption and banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageTop : public CWizardPage {
public:
    explicit CDlgPageTop(CWizardFrame* frame) : CWizardPage(100, frame) {}

    // Ends the main window with Cancel.
    void OnCancel() override;

    // The button that had the focus last (6: Cancel).
    int m_focusPosition = 1;
};
