// Page 296, the user medium confirmation page. So far the page shows its template with the wizard's
// caption and banner.
#pragma once

#include "ui/pages/UserMediaPage.h"

class CDlgPageConfirmUserMediaSetting : public CUserMediaPage {
public:
    explicit CDlgPageConfirmUserMediaSetting(CWizardFrame* frame, int pageId = 296)
        : CUserMediaPage(pageId, frame) {}
};
