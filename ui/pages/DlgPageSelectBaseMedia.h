// Page 253, the base medium selection page. So far the page shows its template with the wizard's
// caption and banner.
#pragma once

#include "ui/pages/UserMediaPage.h"

class CDlgPageSelectBaseMedia : public CUserMediaPage {
public:
    explicit CDlgPageSelectBaseMedia(CWizardFrame* frame) : CUserMediaPage(253, frame) {}
};
