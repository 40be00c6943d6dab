// CDlgProgEntryNowConnecting: the modeless connection progress window, a text and a bar
// from 0 to 100. Its user creates it, disables the main window and either works on the UI
// thread, moving the bar between steps, or starts a worker that moves it and waits for that
// worker with WaitForWorker. The operator cannot close it: Enter and Esc do nothing.
#pragma once

#include "classlib/CDialog.h"
#include "classlib/Controls.h"
#include "device/Progress.h"

class CDlgProgEntryNowConnecting : public CDialog, public IConnectionProgress {
public:
    explicit CDlgProgEntryNowConnecting(CWnd* parent = nullptr);

    // Before the window is made: position (-1, -1 keeps the template's), bar, caption and
    // text (null or empty keeps the template's).
    void SetInitialPosition(int x, int y);
    void SetInitialProgress(int position);
    void SetInitialCaption(const char* caption);
    void SetInitialText(const char* text);

    // Makes the window from its template as a popup of parent.
    BOOL Create(CWnd* parent);

    // Callable from a worker thread while the UI thread pumps (WaitForWorker) and from the
    // UI thread.
    void SetProgressPos(int percent) override;
    int GetProgressPos() override;
    void SetProgressText(const char* text) override;

    // Waits until the thread has ended, handling every message meanwhile (the window's keys
    // through its dialog processing) with the wait cursor shown; the UI thread sleeps
    // between messages. Callable before the window is made or after it failed. The thread's
    // exit code, or kWorkerCodeUnknown when it cannot be read.
    static constexpr DWORD kWorkerCodeUnknown = 0x40000000;
    DWORD WaitForWorker(HANDLE thread);

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    CProgressCtrl m_progress;

private:
    using CDialog::Create;
    int initialX_ = -1;
    int initialY_ = -1;
    int initialProgress_ = 0;
    CString initialCaption_;
    CString initialText_;
};
