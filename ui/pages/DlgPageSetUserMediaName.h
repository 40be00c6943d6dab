// Page 252, the user media names page. So far the page shows its template with the wizard's caption
// and banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageSetUserMediaName : public CWizardPage {
public:
    explicit CDlgPageSetUserMediaName(CWizardFrame* frame) : CWizardPage(252, frame) {}
};
