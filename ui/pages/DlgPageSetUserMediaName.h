// Page 252, the user media names page. So far the page shows its template with the wizard's caption
// and banner.
#pragma once

#include "ui/pages/UserMediaPage.h"

class CDlgPageSetUserMediaName : public CUserMediaPage {
public:
    explicit CDlgPageSetUserMediaName(CWizardFrame* frame) : CUserMediaPage(252, frame) {}
};
