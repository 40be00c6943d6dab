// Page 255, the device adjustment page: Run lets the printer adjust itself to the medium being
// defined (head-height code 1 set and confirmed, the medium checked in its paper source, the
// adjustment run behind the progress dialog); Next goes on to the roll paper page for roll
// paper, else to the ink quantity page with the roll-paper settings at their defaults.
#pragma once

#include "ui/controls/MyStatic.h"
#include "ui/pages/UserMediaPage.h"

#include "device/PrinterOperation.h"

#include <cstdint>

// The adjustment's expected minutes and its worker record for a paper source.
int AdjustmentMinutes(uint16_t paperSource);
PrinterOperationParams MakeAdjustmentRecord(uint16_t paperSource, CCommunicatePrinter* device,
                                            HWND owner);

// Reads of the custom-media settings that may fail after an unconfirmed first read before the
// confirmation gives up.
constexpr int kHeadHeightPollRetries = 10;
// Waits for the printer to take the head-height code just written: 0 once it confirms (or at
// the second successful read); the failure code of the first read, or of the last retry.
int ConfirmHeadHeightWritten(CCommunicatePrinter& device);

class CDlgPageSetMITParameter : public CUserMediaPage {
public:
    explicit CDlgPageSetMITParameter(CWizardFrame* frame);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnBnClickedRun();
    void OnBnClickedNext();

    // The adjustment with everything around it; 0 or the code the report shows.
    // putBackFailed: set when the printer's settings could not be given back their head height.
    int RunAdjustment(bool* putBackFailed);

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
