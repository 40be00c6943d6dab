// Page 140, the printer selection page. So far the page shows its template with the wizard's
// caption and banner.
#pragma once

#include "ui/WizardPage.h"

class CDlgPageEntryPrinterSelect : public CWizardPage {
public:
    explicit CDlgPageEntryPrinterSelect(CWizardFrame* frame) : CWizardPage(140, frame) {}
};
