// Page 249, the user-media hub. So far the page shows its template with the wizard's caption and
// banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageEditUserMedia : public CWizardPage {
public:
    explicit CDlgPageEditUserMedia(CWizardFrame* frame) : CWizardPage(249, frame) {}
};
