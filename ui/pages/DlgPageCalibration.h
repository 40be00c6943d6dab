// Page 302, the calibration page. So far the page shows its template with the wizard's caption and
// banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageCalibration : public CWizardPage {
public:
    explicit CDlgPageCalibration(CWizardFrame* frame) : CWizardPage(302, frame) {}
};
