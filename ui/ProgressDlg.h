// CProgressDlg: the modal progress dialog. It starts its worker itself when it opens, hands
// it a ProgressThreadContext, moves its bar and text as the worker reports, answers the
// worker's question whether the operator cancelled, and ends when the worker has ended: 1
// (OK) for the worker's result 0, 2 (Cancel) for 1, 3 for any other result, -1 when the
// worker cannot be started. Besides the worker's done message, the dialog's own thread
// watches the worker's handle, so the dialog ends even when that message is lost.
#pragma once

#include "classlib/CDialog.h"
#include "classlib/Controls.h"
#include "device/Progress.h"

// A worker procedure: gets the ProgressThreadContext, returns its result as its thread
// exit code (the C runtime's thread start).
typedef unsigned(__stdcall* ProgressThreadProc)(void* context);

// Private messages from the worker to the dialog.
constexpr UINT WM_PROGRESS_SETPOS = 0x7401;
constexpr UINT WM_PROGRESS_QUERYCANCEL = 0x7402;
constexpr UINT WM_PROGRESS_DONE = 0x7403;

// The worker's side; both are called on the worker thread.
int ProgressCallback(int percent, const char* text, HWND dialog);
void DoneCallback(int result, HWND dialog);

class CProgressDlg : public CDialog {
public:
    explicit CProgressDlg(CWnd* parent = nullptr);
    ~CProgressDlg() override;

    virtual void SetThreadProc(ProgressThreadProc proc) { m_threadProc = proc; }
    virtual void SetThreadParam(void* param) { m_threadParam = param; }
    virtual void SetTitle(const char* title) { m_title = title ? title : ""; }
    virtual void SetText(const char* text) { m_initialText = text ? text : ""; }
    virtual void SetCancelable(int cancelable) { m_cancelable = cancelable; }
    virtual void SetShowProgressBar(int show) { m_showBar = show; }
    // The worker's result once the dialog has ended.
    virtual int GetResult() const { return m_result; }
    // A confirmation before Cancel takes effect; style 0: none.
    virtual void SetCancelConfirm(const char* text, const char* caption, int style);
    virtual int StartThread();
    virtual unsigned WaitThread();
    virtual void Reset();
    virtual void CloseThread();
    virtual int IsThreadRunning();
    virtual void ArrangeControls();

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

    CProgressCtrl m_progress;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnClose() override {}
    HANDLE ModalWaitHandle() override { return m_hThread; }
    void OnModalWaitSignalled() override { OnThreadDone(); }

    void OnThreadDone();

    CString m_title;
    CString m_text; // shown in the text control
    CString m_initialText;
    CString m_confirmText;
    CString m_confirmCaption;
    int m_confirmStyle = 0;
    int m_result = 0;
    unsigned m_threadId = 0;
    HANDLE m_hThread = nullptr;
    ProgressThreadContext* m_context = nullptr;
    int m_cancelRequested = 0;
    int m_cancelable = 0;
    int m_showBar = 1;
    ProgressThreadProc m_threadProc = nullptr;
    void* m_threadParam = nullptr;
};
