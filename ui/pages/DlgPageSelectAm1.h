// Page 304, the archive import page. So far the page shows its template with the wizard's caption
// and banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageSelectAm1 : public CWizardPage {
public:
    explicit CDlgPageSelectAm1(CWizardFrame* frame) : CWizardPage(304, frame) {}
};
