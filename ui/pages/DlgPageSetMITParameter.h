// Page 255, the device adjustment page. So far the page shows its template with the wizard's
// caption and banner.
#pragma once

#include "ui/pages/UserMediaPage.h"

class CDlgPageSetMITParameter : public CUserMediaPage {
public:
    explicit CDlgPageSetMITParameter(CWizardFrame* frame) : CUserMediaPage(255, frame) {}
};
