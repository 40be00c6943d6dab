// Page 296, the user medium confirmation page. So far the page shows its template with the wizard's
// caption and banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageConfirmUserMediaSetting : public CWizardPage {
public:
    explicit CDlgPageConfirmUserMediaSetting(CWizardFrame* frame, int pageId = 296)
        : CWizardPage(pageId, frame) {}
};
