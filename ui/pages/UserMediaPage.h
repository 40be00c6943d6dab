// CUserMediaPage: a page of a user-media operation (adding, editing or calibrating one user
// medium). Its Cancel abandons the operation, which undoes what the operation left on the
// printer, and goes back to the user-media hub; an operator who declines the question stays.
#pragma once

#include "ui/WizardPage.h"

class CUserMediaPage : public CWizardPage {
public:
    using CWizardPage::CWizardPage;

    void OnCancel() override { CancelToUserMediaHub(); }

    // The operation's leave decision, then back to page 249 once it has ended; false when the
    // page stays.
    bool CancelToUserMediaHub();
};
