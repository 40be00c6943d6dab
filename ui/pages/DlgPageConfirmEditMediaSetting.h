// Page 300, the edited medium confirmation page: it shares the user medium confirmation's summary
// and is made from its own template.
#pragma once

#include "ui/pages/DlgPageConfirmUserMediaSetting.h"

class CDlgPageConfirmEditMediaSetting : public CDlgPageConfirmUserMediaSetting {
public:
    explicit CDlgPageConfirmEditMediaSetting(CWizardFrame* frame)
        : CDlgPageConfirmUserMediaSetting(frame, 300) {}
};
