// Page 299, the roll paper page (roll paper only): roll-paper cut, borderless print and ink
// drying time of the user medium, as the texts of their choices. For some base media not
// cutting the paper is advised, and choosing otherwise says so.
#pragma once

#include "ui/controls/MyStatic.h"
#include "ui/pages/UserMediaPage.h"

#include "classlib/Controls.h"

#include <cstdint>

// The base media for which the roll paper is best left uncut.
extern const uint32_t RollPaperCutMediaIds[11];
bool IsRollPaperCutAdvised(uint32_t baseMediaId);

class CDlgPageSetRollPaper : public CUserMediaPage {
public:
    explicit CDlgPageSetRollPaper(CWizardFrame* frame);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    virtual void FillChoiceCombos();
    virtual void SaveChoices();
    virtual void SelectCurrentChoices();

    void OnBnClickedNext();
    void OnRollPaperCutChanged();

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;
    CComboBox m_rollPaperCut;
    CComboBox m_borderless;
    CComboBox m_dryingTime;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
