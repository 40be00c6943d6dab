// Page 299, the roll paper page. So far the page shows its template with the wizard's caption and
// banner.
#pragma once

#include "ui/pages/UserMediaPage.h"

class CDlgPageSetRollPaper : public CUserMediaPage {
public:
    explicit CDlgPageSetRollPaper(CWizardFrame* frame) : CUserMediaPage(299, frame) {}
};
