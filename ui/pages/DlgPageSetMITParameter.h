// Page 255, the device adjustment page. So far the page shows its template with the wizard's
// caption and banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageSetMITParameter : public CWizardPage {
public:
    explicit CDlgPageSetMITParameter(CWizardFrame* frame) : CWizardPage(255, frame) {}
};
