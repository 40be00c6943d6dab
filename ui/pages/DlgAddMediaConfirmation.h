// Page 244, the add-media confirmation page. So far the page shows its template with the wizard's
// caption and banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgAddMediaConfirmation : public CWizardPage {
public:
    explicit CDlgAddMediaConfirmation(CWizardFrame* frame) : CWizardPage(244, frame) {}
};
