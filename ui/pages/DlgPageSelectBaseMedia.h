// Page 253, the base medium selection page. So far the page shows its template with the wizard's
// caption and banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageSelectBaseMedia : public CWizardPage {
public:
    explicit CDlgPageSelectBaseMedia(CWizardFrame* frame) : CWizardPage(253, frame) {}
};
