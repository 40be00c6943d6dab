/*
 * Shows each dialog modally over the parent window, so a call returns only once its dialog is
 * closed.
 */
#include "ui/pages/StartPageDialogs.h"

#include "ui/dialogs/DlgSelectModel.h"
#include "ui/dialogs/DlgVersionInfo.h"

bool CStartPageDialogs::SelectModel(const std::vector<CString>& models, CString& chosen) {
    c_dlg_select_model dialog(models, m_parent);
    // OK without a selected model counts as cancelled, and chosen stays untouched.
    if (dialog.DoModal() != IDOK || dialog.GetSelectedModel().IsEmpty())
        return false;
    chosen = dialog.GetSelectedModel();
    return true;
}

void CStartPageDialogs::ShowVersionInfo(c_printer_model& model) {
    CDlgVersionInfo dialog(&model, m_parent);
    dialog.DoModal();
}
