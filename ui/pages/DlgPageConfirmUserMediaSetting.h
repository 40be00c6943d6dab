// Page 296, the user medium confirmation page: the names, base medium and settings of the user
// medium as a two-column summary before the update confirmation page writes it to the
// printer. The edited medium confirmation page (300) shows the same summary.
#pragma once

#include "ui/controls/MyStatic.h"
#include "ui/pages/UserMediaPage.h"

#include "classlib/Controls.h"

struct SummaryColumn {
    unsigned headingId;
    int width;
};
extern const SummaryColumn SummaryColumnTable[2];

class CDlgPageConfirmUserMediaSetting : public CUserMediaPage {
public:
    explicit CDlgPageConfirmUserMediaSetting(CWizardFrame* frame, int pageId = 296);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The summary rows of the user medium; none without one.
    virtual void FillSummaryList();

    void OnBnClickedNext();

    CListCtrl m_summary;
    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void InsertSummaryColumns();
};
