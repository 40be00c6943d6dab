// Page 300, the edited medium confirmation page: it opens the edit of a user medium with the
// medium's current settings, in the user medium confirmation's summary, and goes on to the
// names page. It has no Back.
#pragma once

#include "ui/pages/DlgPageConfirmUserMediaSetting.h"

#include "resources/ResourceIds.h"

class CDlgPageConfirmEditMediaSetting : public CDlgPageConfirmUserMediaSetting {
public:
    explicit CDlgPageConfirmEditMediaSetting(CWizardFrame* frame)
        : CDlgPageConfirmUserMediaSetting(frame, IDD_PAGE_CONFIRM_EDIT_MEDIA) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnBnClickedNext();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
