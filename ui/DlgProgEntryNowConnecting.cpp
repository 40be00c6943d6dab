/*
 * A progress window for a long task, used without a modal loop. Its setters only store position,
 * caption, text and progress, and OnInitDialog applies them, so they must be called before Create.
 * Afterwards the bar and the text are changed through window handles, and WaitForWorker keeps the
 * window alive until the worker thread ends.
 */
#include "ui/DlgProgEntryNowConnecting.h"

#include "app/MessagePump.h"

#include "classlib/CWinApp.h"
#include "resources/ResourceIds.h"

CDlgProgEntryNowConnecting::CDlgProgEntryNowConnecting(CWnd* parent)
    : CDialog(IDD_PROGRESS_CONNECTING, parent) {}

void CDlgProgEntryNowConnecting::SetInitialPosition(int x, int y) {
    initialX_ = x;
    initialY_ = y;
}

void CDlgProgEntryNowConnecting::SetInitialProgress(int position) {
    initialProgress_ = position;
}

void CDlgProgEntryNowConnecting::SetInitialCaption(const char* caption) {
    initialCaption_ = caption ? caption : "";
}

void CDlgProgEntryNowConnecting::SetInitialText(const char* text) {
    initialText_ = text ? text : "";
}

BOOL CDlgProgEntryNowConnecting::Create(CWnd* parent) {
    return CDialog::Create(IDD_PROGRESS_CONNECTING, parent);
}

BOOL CDlgProgEntryNowConnecting::OnInitDialog() {
    CDialog::OnInitDialog();
    m_progress.SubclassDlgItem(IDC_PROGRESS_BAR, this);
    // Only -1 for both means the position of the template; with one of them set, the other is used
    // as given, even if it is -1.
    if (initialX_ != -1 || initialY_ != -1)
        SetWindowPos(nullptr, initialX_, initialY_, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!initialCaption_.IsEmpty())
        SetWindowText(initialCaption_);
    if (!initialText_.IsEmpty())
        SetDlgItemText(IDC_PROGRESS_TEXT, initialText_);
    // Needs the bar attached by SubclassDlgItem above.
    m_progress.SetPos(initialProgress_);
    return TRUE;
}

void CDlgProgEntryNowConnecting::SetProgressPos(int percent) {
    // Through the handle, not the object: from a worker this is a message to the UI thread.
    HWND bar = ::GetDlgItem(m_hWnd, IDC_PROGRESS_BAR);
    if (!bar)
        return;
    ::SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    // Painted at once, so that the bar moves while the UI thread is busy with the work.
    ::InvalidateRect(bar, nullptr, FALSE);
    ::UpdateWindow(bar);
}

// Gives 0 when the window or its bar does not exist.
int CDlgProgEntryNowConnecting::GetProgressPos() {
    HWND bar = ::GetDlgItem(m_hWnd, IDC_PROGRESS_BAR);
    return bar ? static_cast<int>(::SendMessageA(bar, PBM_GETPOS, 0, 0)) : 0;
}

void CDlgProgEntryNowConnecting::SetProgressText(const char* text) {
    ::SetDlgItemTextA(m_hWnd, IDC_PROGRESS_TEXT, text ? text : "");
}

// The UI thread must handle messages while it waits: SetProgressPos on the worker uses
// SendMessage, which returns only once this thread has answered, so a plain wait would block both.
// The result is the thread's exit code, or kWorkerCodeUnknown if it cannot be read. The handle
// stays open.
DWORD CDlgProgEntryNowConnecting::WaitForWorker(HANDLE thread) {
    PumpMessagesUntilEnded(thread, m_hWnd);
    DWORD code = 0;
    return ::GetExitCodeThread(thread, &code) ? code : kWorkerCodeUnknown;
}
