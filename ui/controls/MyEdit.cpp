/*
 * Filters typed characters and turns keys and the loss of focus into WM_MYEDIT_NOTIFY messages.
 * Enter and a lost focus are sent through SendNotify, whose m_notifying flag stops nesting; other
 * keys are posted after the edit has handled them. Tab and Esc bypass both and go on as ordinary
 * window messages.
 */
#include "ui/controls/MyEdit.h"

namespace {

// The user's decimal separator, shared by every edit and read again as each one is made.
char g_decimalSeparator = '.';

} // namespace

CMyEdit::CMyEdit() {
    char separator[8] = {};
    // The count includes the closing null, so more than 1 means there is a character; on failure
    // the previous separator stays.
    if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) > 1)
        g_decimalSeparator = separator[0];
}

HWND CMyEdit::NotifyWindow() const {
    return m_notifyWnd ? m_notifyWnd->m_hWnd : ::GetParent(m_hWnd);
}

LRESULT CMyEdit::SendNotify(WORD event) {
    // A receiver that opens a message box takes the focus away, and the EN_KILLFOCUS this causes
    // would otherwise send a second notification inside the first.
    if (m_notifying)
        return 0;
    m_notifying = 1;
    LRESULT answer =
        ::SendMessageA(NotifyWindow(), WM_MYEDIT_NOTIFY, MAKEWPARAM(GetDlgCtrlID(), event),
                       reinterpret_cast<LPARAM>(this));
    m_notifying = 0;
    return answer;
}

void CMyEdit::PostNotify(WORD event) {
    ::PostMessageA(NotifyWindow(), WM_MYEDIT_NOTIFY, MAKEWPARAM(GetDlgCtrlID(), event),
                   reinterpret_cast<LPARAM>(this));
}

void CMyEdit::OnChar(UINT character, UINT, UINT) {
    if (m_numericOnly) {
        // Backspace arrives as a character too and has to pass. The separator is compared as
        // unsigned char because a code above 127 may be negative as a char.
        const bool accepted =
            (character >= '0' && character <= '9') || character == '\b' ||
            (m_allowDecimal && character == static_cast<unsigned char>(g_decimalSeparator)) ||
            (m_allowMinus && character == '-');
        if (!accepted)
            return;
    } else if (character == '\t' || character == '\n' || character == '\r') {
        return;
    }
    Default();
}

void CMyEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    switch (key) {
    case VK_TAB:
        ::PostMessageA(NotifyWindow(), WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
        return;
    case VK_RETURN:
        // Done goes first, so the receiver has dealt with the value before it hears of Enter.
        SendNotify(kMyEditDone);
        SendNotify(kMyEditEnter);
        return;
    case VK_ESCAPE: {
        // A child window has no owner, in which case the key goes to the parent.
        HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
        if (!owner)
            owner = ::GetParent(m_hWnd);
        ::PostMessageA(owner, WM_KEYDOWN, VK_ESCAPE, MAKELPARAM(repeat, flags));
        return;
    }
    default:
        Default();
        PostNotify(kMyEditKey);
    }
}

UINT CMyEdit::OnGetDlgCode() {
    UINT code = CEdit::OnGetDlgCode() | DLGC_WANTALLKEYS;
    if (m_undefPushButton)
        code |= DLGC_UNDEFPUSHBUTTON;
    return code;
}

BOOL CMyEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS)
        SendNotify(kMyEditDone);
    return FALSE;
}
