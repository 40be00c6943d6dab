// Page 299, the roll paper page. So far the page shows its template with the wizard's caption and
// banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageSetRollPaper : public CWizardPage {
public:
    explicit CDlgPageSetRollPaper(CWizardFrame* frame) : CWizardPage(299, frame) {}
};
