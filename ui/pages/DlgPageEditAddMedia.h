// Page 146, the add-media page. So far the page shows its template with the wizard's caption and
// banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageEditAddMedia : public CWizardPage {
public:
    explicit CDlgPageEditAddMedia(CWizardFrame* frame) : CWizardPage(146, frame) {}
};
