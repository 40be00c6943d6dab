// Page 257, the ink quantity of the user medium, its head height and adsorption power, with
// an ink test print that helps to choose the quantity. The combos hold the texts of the
// choice tables and show what the user medium holds, else the base medium's settings; Next
// and Print store the chosen texts back.
#pragma once

#include "ui/controls/MyStatic.h"
#include "ui/pages/UserMediaPage.h"

#include "classlib/Controls.h"
#include "classlib/Gdi.h"

#include <cstdint>

// The head-height and adsorption-power texts (string ids) of a base medium's setting
// bytes; 0 for a byte that names no row.
UINT HeadHeightTextOf(int8_t headHeight);
UINT AdsorptionTextOf(int8_t adsorptionPower);

class CDlgPageSetInkQuantity : public CUserMediaPage {
public:
    explicit CDlgPageSetInkQuantity(CWizardFrame* frame);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    virtual void UpdateButtons();
    virtual void FillChoiceCombos();
    virtual void SaveChoices();
    virtual void SelectCurrentChoices();

    void OnBnClickedNext();
    void OnBnClickedTestPrint();
    void OnHeadHeightChanged();

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;
    CComboBox m_inkLevel;
    CComboBox m_headHeight;
    CComboBox m_adsorption;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
};
