// Page 302, the calibration page. So far the page shows its template with the wizard's caption and
// banner.
#pragma once

#include "ui/pages/UserMediaPage.h"

class CDlgPageCalibration : public CUserMediaPage {
public:
    explicit CDlgPageCalibration(CWizardFrame* frame) : CUserMediaPage(302, frame) {}
};
