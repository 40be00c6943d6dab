// Page 305, the archive export page. So far the page shows its template with the wizard's caption
// and banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageSaveAm1 : public CWizardPage {
public:
    explicit CDlgPageSaveAm1(CWizardFrame* frame) : CWizardPage(305, frame) {}
};
