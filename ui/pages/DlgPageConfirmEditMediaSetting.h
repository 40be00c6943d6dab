// Page 300, the edited medium confirmation page: it shares the user medium confirmation's summary
// and is made from its own template.
#pragma once

#include "ui/DlgPageConfirmUserMediaSetting.h"

class CDlgPageConfirmEditMediaSetting : public CDlgPageConfirmUserMediaSetting {
public:
    explicit CDlgPageConfirmEditMediaSetting(CDlgMainFrame* frame)
        : CDlgPageConfirmUserMediaSetting(frame, 300) {}
};
