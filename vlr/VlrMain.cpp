// The entry of VLR.exe: the one application object, and the main window handed to it.
// The application object lives in a layer below the user interface, so it is told here
// how to make the main window, before the class library's entry runs start-up.
#include "app/VelloraApp.h"
#include "ui/DlgMainFrame.h"
#include "ui/DlgProgEntryNowConnecting.h"
#include "ui/ProgressDlg.h"
#include "ui/WizardCaption.h"

#include <memory>

namespace {

// Constructed before WinMain: its device object binds the printer I/O library then.
CVelloraApp theApp;

class MainFrameHost : public CMainWindowHost {
public:
    explicit MainFrameHost(CVelloraApp& app) : app_(app) {}
    void SetStartPage(int pageId) override { frame_.SetStartPage(pageId); }
    CWnd* Window() override { return &frame_; }
    INT_PTR RunModal() override {
        // The caption's title and the help pages' language are known only now that
        // start-up has read "vlr_info" and the language.
        SetWizardTitle(app_.m_infoFile.GetValue("Title"));
        SetWizardLanguage(app_.m_uiLanguage);
        return frame_.DoModal();
    }

private:
    CVelloraApp& app_;
    CDlgMainFrame frame_;
};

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

class ProgressWindows : public CProgressWindowFactory {
public:
    std::unique_ptr<CConnectionProgressHost> MakeConnectionProgress() override {
        return std::make_unique<ConnectionProgressHost>();
    }
    INT_PTR RunModalProgress(CWnd* parent, unsigned(__stdcall* worker)(void*), void* param,
                             const ModalProgressLook& look) override {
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
};

ProgressWindows theProgressWindows;

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    theApp.SetMainWindowFactory(
        [](CVelloraApp& app) { return std::make_unique<MainFrameHost>(app); });
    theApp.SetProgressWindows(&theProgressWindows);
    return AfxWinMain(instance, previous, commandLine, show);
}
