#include "ui/pages/DlgPageTop.h"

#include "ui/WizardFrame.h"

void CDlgPageTop::OnCancel() {
    if (Frame())
        Frame()->EndDialog(IDCANCEL);
    m_focusPosition = 6;
}
