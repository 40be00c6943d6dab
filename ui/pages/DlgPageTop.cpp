#include "ui/DlgPageTop.h"

#include "ui/DlgMainFrame.h"

void CDlgPageTop::OnCancel() {
    if (Frame())
        Frame()->EndDialog(IDCANCEL);
    m_focusPosition = 6;
}
