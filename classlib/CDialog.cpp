#include "classlib/CDialog.h"

#include "classlib/ResourceHandle.h"

namespace {
// The dialog whose window is being made on this thread: its first messages arrive before
// CreateDialogIndirectParam returns the handle.
thread_local CDialog* t_creating = nullptr;
} // namespace

CDialog::~CDialog() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

INT_PTR CALLBACK CDialog::AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
    CWnd* object = FromHandlePermanent(hWnd);
    if (!object && t_creating) {
        // First message of a window we make: from now on its messages come through our
        // window procedure, with the dialog procedure of the system behind it.
        CDialog* dialog = t_creating;
        t_creating = nullptr;
        dialog->SubclassWindow(hWnd);
        object = dialog;
    }
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* dialog = dynamic_cast<CDialog*>(object);
    return dialog ? dialog->OnInitDialog() : TRUE;
}

HWND CDialog::CreateFromTemplate(UINT templateId, HWND parent) {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5));
    if (!found)
        return nullptr;
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data)
        return nullptr;
    m_nIDHelp = templateId;
    t_creating = this;
    HWND hWnd = ::CreateDialogIndirectParamA(module, static_cast<LPCDLGTEMPLATEA>(data), parent,
                                             &CDialog::AfxDlgProc, reinterpret_cast<LPARAM>(this));
    t_creating = nullptr;
    return hWnd;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_hWnd)
        return FALSE;
    m_pParentWnd = parent;
    m_bModal = FALSE;
    return CreateFromTemplate(templateId, parent ? parent->m_hWnd : nullptr) != nullptr;
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd)
        return -1;
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    // The top-level window that the dialog is modal to; it takes no input meanwhile.
    HWND owner = parent ? ::GetAncestor(parent, GA_ROOT) : nullptr;
    bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    m_bModal = TRUE;
    m_bContinueModal = TRUE;
    m_nModalResult = -1;
    if (ownerWasEnabled)
        ::EnableWindow(owner, FALSE);
    HWND hWnd = CreateFromTemplate(m_nIDHelp, owner);
    if (hWnd && m_bContinueModal) {
        ::ShowWindow(hWnd, SW_SHOWNORMAL);
        RunModalLoop();
    }
    if (ownerWasEnabled) {
        // Enabled again before the dialog goes, so that the activation returns to it.
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
    if (hWnd && ::IsWindow(hWnd)) {
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        ::DestroyWindow(hWnd);
    }
    m_bModal = FALSE;
    return hWnd ? m_nModalResult : -1;
}

BOOL CDialog::PreTranslateChain(MSG* msg) {
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* object = FromHandlePermanent(h)) {
            if (object->PreTranslateMessage(msg))
                return TRUE;
        }
        if (h == m_hWnd)
            return FALSE;
        // A popup's parent is its owner: the walk stops at the first top-level window.
        if (!(::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD))
            return FALSE;
    }
    return FALSE;
}

void CDialog::DispatchModalMessage(MSG& msg) {
    if (msg.message == WM_QUIT) {
        // Leaves the loop and hands the quit on to the loop outside.
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        m_nModalResult = IDCANCEL;
        m_bContinueModal = FALSE;
        return;
    }
    if (!PreTranslateChain(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    DeleteTempMap();
}

void CDialog::RunModalLoop() {
    while (m_bContinueModal) {
        MSG msg;
        HANDLE watched = ModalWaitHandle();
        if (!watched) {
            if (::GetMessageA(&msg, nullptr, 0, 0) == -1)
                break;
            DispatchModalMessage(msg);
            continue;
        }
        DWORD wait =
            ::MsgWaitForMultipleObjectsEx(1, &watched, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (wait == WAIT_OBJECT_0) {
            OnModalWaitSignalled();
            continue;
        }
        if (wait == WAIT_FAILED)
            break;
        while (m_bContinueModal && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchModalMessage(msg);
    }
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    if (m_bModal) {
        m_bContinueModal = FALSE;
        // Wakes the loop should it be waiting.
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    UINT code = HIWORD(wParam);
    if (code != BN_CLICKED && code != 1)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !m_hWnd)
        return FALSE;
    return ::IsDialogMessageA(m_hWnd, msg);
}
