// Page 150, the media list page. So far the page shows its template with the wizard's caption and
// banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageEditMediaList : public CWizardPage {
public:
    explicit CDlgPageEditMediaList(CWizardFrame* frame) : CWizardPage(150, frame) {}
};
