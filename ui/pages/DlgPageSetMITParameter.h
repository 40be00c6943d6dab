// Page 255, the device adjustment page: Run lets the printer adjust itself to the medium being
// defined (head-height code 1 set and confirmed, the medium checked in its paper source, the
// adjustment run behind the progress dialog); Next goes on to the roll paper page for roll
// paper, else to the ink quantity page with the roll-paper settings at their defaults.
#pragma once

#include "ui/controls/MyStatic.h"
#include "ui/operations/AdjustmentOperation.h"
#include "ui/pages/UserMediaPage.h"

class CDlgPageSetMITParameter : public CUserMediaPage {
public:
    explicit CDlgPageSetMITParameter(CWizardFrame* frame);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnBnClickedRun();
    void OnBnClickedNext();

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
