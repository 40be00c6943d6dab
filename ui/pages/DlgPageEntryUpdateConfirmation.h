// Page 141, the update confirmation page. So far the page shows its template with the wizard's
// caption and banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageEntryUpdateConfirmation : public CWizardPage {
public:
    explicit CDlgPageEntryUpdateConfirmation(CWizardFrame* frame) : CWizardPage(141, frame) {}
};
