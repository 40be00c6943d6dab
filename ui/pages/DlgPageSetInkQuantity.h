// Page 257, the ink quantity page. So far the page shows its template with the wizard's caption and
// banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageSetInkQuantity : public CWizardPage {
public:
    explicit CDlgPageSetInkQuantity(CWizardFrame* frame) : CWizardPage(257, frame) {}
};
