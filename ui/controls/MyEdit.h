// CMyEdit: an edit control that tells its notify window when the operator is done with it
// (focus lost or Enter) and of every other key, hands Tab on to the dialog and Esc to its
// owner, and in numeric mode takes digits only (with the decimal separator and the minus
// sign when allowed).
#pragma once

#include "classlib/Controls.h"
#include "ui/controls/ControlMessages.h"

class CMyEdit : public CEdit {
public:
    CMyEdit();

    int m_allowDecimal = 0;
    int m_allowMinus = 0;
    int m_numericOnly = 0;
    int m_notifying = 0;
    BYTE m_undefPushButton = 1;
    CWnd* m_notifyWnd = nullptr; // null: the parent

protected:
    void OnChar(UINT character, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    UINT OnGetDlgCode() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    HWND NotifyWindow() const;
    // Sent; one that comes while another is under way is dropped and answers 0.
    LRESULT SendNotify(WORD event);
    void PostNotify(WORD event);
};
