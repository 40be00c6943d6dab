/*
 * Adapts the two progress windows to the application's factory interface, so callers need not know
 * the dialog classes. The modeless window lives inside its host object and goes with it; the modal
 * one lives only for the length of the call.
 */
#include "ui/ProgramProgressWindows.h"

#include "ui/DlgProgEntryNowConnecting.h"
#include "ui/ProgressDlg.h"

namespace {

class ConnectionProgressHost : public CConnectionProgressHost {
public:
    ~ConnectionProgressHost() override {
        if (window_.GetSafeHwnd())
            window_.DestroyWindow();
    }
    bool Create(CWnd* parent) override { return window_.Create(parent) != FALSE; }
    HWND Window() override { return window_.GetSafeHwnd(); }
    IConnectionProgress* Progress() override { return &window_; }

private:
    CDlgProgEntryNowConnecting window_;
};

} // namespace

std::unique_ptr<CConnectionProgressHost> CProgramProgressWindows::MakeConnectionProgress() {
    return std::make_unique<ConnectionProgressHost>();
}

// Returns the dialog's end code, not the worker's own result. The dialog's destructor waits for a
// remaining worker, so param need only live until this returns.
INT_PTR CProgramProgressWindows::RunModalProgress(CWnd* parent, unsigned(__stdcall* worker)(void*),
                                                  void* param, const ModalProgressLook& look) {
    CProgressDlg dialog(parent);
    dialog.SetThreadProc(worker);
    dialog.SetThreadParam(param);
    if (look.caption)
        dialog.SetTitle(look.caption);
    if (look.text)
        dialog.SetText(look.text);
    dialog.SetCancelable(look.cancelable ? 1 : 0);
    dialog.SetShowProgressBar(look.showBar ? 1 : 0);
    return dialog.DoModal();
}
