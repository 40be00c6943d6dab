// Page 302, the calibration page. Run prepares the printer's entry of the user medium for the
// calibration, has the printer print and measure the calibration charts behind two progress
// dialogs and leaves the tables computed from the measurements in the user medium; Next goes
// on to the update confirmation, which writes them into the medium. Cancel abandons the
// operation, which puts the printer's entry back as it was before the first run.
#pragma once

#include "ui/controls/MyStatic.h"
#include "ui/operations/CalibrationOperation.h"
#include "ui/pages/UserMediaPage.h"

#include "classlib/Controls.h"
#include "classlib/Gdi.h"

class CDlgPageCalibration : public CUserMediaPage {
public:
    explicit CDlgPageCalibration(CWizardFrame* frame);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedRun();
    void OnBnClickedNext();
    void OnHelp();

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;
    CButton m_next;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
};
