// Page 257, the ink quantity page. So far the page shows its template with the wizard's caption and
// banner.
#pragma once

#include "ui/pages/UserMediaPage.h"

class CDlgPageSetInkQuantity : public CUserMediaPage {
public:
    explicit CDlgPageSetInkQuantity(CWizardFrame* frame) : CUserMediaPage(257, frame) {}
};
