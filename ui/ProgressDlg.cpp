/*
 * Runs a worker thread under a modal dialog. OnInitDialog sets up the controls, clears old state
 * and starts the worker, which reports through the two callbacks in its context. The done message
 * and the signalled thread handle both lead to OnThreadDone, which reads the exit code, releases
 * the thread and ends the dialog. The dialog owns handle and context, and the context must outlive
 * the worker.
 */
#include "ui/ProgressDlg.h"

#include "app/MessagePump.h"

#include "resources/ResourceIds.h"

#include <process.h>

#include <new>

// Returns 1 to go on and 0 once cancelling was requested.
int ProgressCallback(int percent, const char* text, HWND dialog) {
    if (!dialog)
        return 1;
    // Setting the text sends a message and returns after the dialog's thread has handled it, so
    // the buffer need not outlive the call.
    if (text)
        ::SetDlgItemTextA(dialog, IDC_PROGRESS_TEXT, text);
    ::PostMessageA(dialog, WM_PROGRESS_SETPOS, static_cast<WPARAM>(percent), 0);
    // Sent, so the flag is read on the dialog's own thread.
    return ::SendMessageA(dialog, WM_PROGRESS_QUERYCANCEL, 0, 0) ? 0 : 1;
}

void DoneCallback(int result, HWND dialog) {
    // No timer from here: a timer cannot be set for another thread's window. Should the
    // message be lost, the dialog sees the thread end all the same.
    if (dialog)
        ::PostMessageA(dialog, WM_PROGRESS_DONE, static_cast<WPARAM>(result), 0);
}

CProgressDlg::CProgressDlg(CWnd* parent) : CDialog(IDD_PROGRESS, parent) {}

CProgressDlg::~CProgressDlg() {
    // The worker may still be reading its context: it goes only after the worker.
    if (m_hThread)
        ::WaitForSingleObject(m_hThread, INFINITE);
    CloseThread();
}

void CProgressDlg::SetCancelConfirm(const char* text, const char* caption, int style) {
    m_confirmText = text ? text : "";
    m_confirmCaption = caption ? caption : "";
    m_confirmStyle = style;
}

int CProgressDlg::StartThread() {
    if (!m_threadProc)
        return 0;
    delete m_context;
    m_context = new (std::nothrow)
        ProgressThreadContext{&ProgressCallback, &DoneCallback, m_hWnd, m_threadParam};
    if (!m_context)
        return 0;
    // _beginthreadex reports failure as 0 and leaves closing the handle to its caller, here
    // CloseThread or Reset.
    m_hThread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, m_threadProc, m_context, 0, &m_threadId));
    if (!m_hThread) {
        delete m_context;
        m_context = nullptr;
        m_threadId = 0;
        return 0;
    }
    return 1;
}

// Handles messages while waiting: the worker may be inside a SendMessage to this dialog and could
// not end if this thread just blocked.
unsigned CProgressDlg::WaitThread() {
    if (!m_hThread)
        return 0;
    // Only once the worker has ended may its context go.
    PumpMessagesUntilEnded(m_hThread, nullptr);
    DWORD code = 0;
    if (!::GetExitCodeThread(m_hThread, &code))
        return 0x40000000;
    return code;
}

// Call only with no worker running, since the context is freed here.
void CProgressDlg::Reset() {
    m_cancelRequested = 0;
    if (m_hThread)
        ::CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_threadId = 0;
    delete m_context;
    m_context = nullptr;
    m_result = 0;
    m_text = m_initialText;
    if (m_progress.m_hWnd)
        m_progress.SetPos(0);
}

// Closing the handle does not stop the thread, so wait for it first. m_result stays readable.
void CProgressDlg::CloseThread() {
    m_cancelRequested = 0;
    if (m_hThread)
        ::CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_threadId = 0;
    delete m_context;
    m_context = nullptr;
}

int CProgressDlg::IsThreadRunning() {
    DWORD code = 0;
    // STILL_ACTIVE is 259, so a worker that returned 259 would still count as running.
    return m_hThread && ::GetExitCodeThread(m_hThread, &code) && code == STILL_ACTIVE;
}

void CProgressDlg::ArrangeControls() {
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (!m_cancelable && m_progress.m_hWnd) {
        // Converting 7000 units instead of 7 keeps the fraction for rounding up: 10500 gives
        // (10500 + 999) / 1000 = 11 pixels.
        CRect margin(0, 0, 7000, 0);
        MapDialogRect(&margin);
        int pixels = (margin.right + 999) / 1000;
        CRect bar;
        m_progress.GetWindowRect(&bar);
        CRect window;
        GetWindowRect(&window);
        SetWindowPos(nullptr, 0, 0, bar.right + pixels - window.left, window.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate();
    }
    if (cancel) {
        cancel->EnableWindow(TRUE);
        cancel->ShowWindow(m_cancelable ? SW_SHOW : SW_HIDE);
    }
}

BOOL CProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    m_progress.SubclassDlgItem(IDC_PROGRESS_BAR, this);
    m_progress.SetRange(0, 100);
    if (CWnd* ok = GetDlgItem(IDOK)) {
        ok->EnableWindow(FALSE);
        ok->ShowWindow(SW_HIDE);
    }
    ArrangeControls();
    m_progress.ShowWindow(m_showBar ? SW_SHOW : SW_HIDE);
    // A running worker still uses its context, which Reset would free.
    if (IsThreadRunning())
        return TRUE;
    Reset();
    SetDlgItemText(IDC_PROGRESS_TEXT, m_text);
    if (!StartThread())
        EndDialog(-1);
    return TRUE;
}

BOOL CProgressDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PROGRESS_SETPOS:
        m_progress.SetPos(static_cast<int>(wParam));
        *result = 0;
        return TRUE;
    case WM_PROGRESS_QUERYCANCEL:
        *result = m_cancelRequested;
        return TRUE;
    case WM_PROGRESS_DONE:
        OnThreadDone();
        *result = 0;
        return TRUE;
    default:
        return CDialog::OnWndMsg(message, wParam, lParam, result);
    }
}

void CProgressDlg::OnThreadDone() {
    // The done message and the end of the thread both lead here; the first one ends it.
    if (!m_hThread)
        return;
    // The exit code decides the result, not the value posted with the done message.
    unsigned result = WaitThread();
    CloseThread();
    m_result = static_cast<int>(result);
    EndDialog(result == 0 ? IDOK : result == 1 ? IDCANCEL : 3);
}

void CProgressDlg::OnCancel() {
    if (!m_cancelable)
        return;
    if (m_confirmStyle) {
        int answer = MessageBox(m_confirmText, m_confirmCaption, static_cast<UINT>(m_confirmStyle));
        // Accepts the agreeing button of both OK/Cancel and Yes/No boxes.
        if (answer != IDOK && answer != IDYES)
            return;
    }
    // Only a request: the dialog stays until the worker asks, gets 0 from ProgressCallback and
    // ends.
    m_cancelRequested = 1;
}
