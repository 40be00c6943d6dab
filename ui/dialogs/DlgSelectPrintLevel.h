// CDlgSelectPrintLevel (template 298): after an ink test print, which of the six printed
// patterns the operator finds best. Pattern i is level i (0 the base medium's colour data),
// named by its level text.
#pragma once

#include "classlib/CDialog.h"

class CDlgSelectPrintLevel : public CDialog {
public:
    explicit CDlgSelectPrintLevel(CWnd* parent = nullptr);

    // 0 to 5, the pattern checked when OK was pressed; -1 before.
    virtual int GetLevel() const { return level_; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int level_ = -1;
};
