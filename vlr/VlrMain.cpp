// The entry of VLR.exe: the one application object, and the main window handed to it.
// The application object lives in a layer below the user interface, so it is told here
// how to make the main window, before the class library's entry runs start-up.
#include "app/VelloraApp.h"
#include "ui/DlgMainFrame.h"
#include "ui/ProgramProgressWindows.h"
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

CProgramProgressWindows theProgressWindows;

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    theApp.SetMainWindowFactory(
        [](CVelloraApp& app) { return std::make_unique<MainFrameHost>(app); });
    theApp.SetProgressWindows(&theProgressWindows);
    return AfxWinMain(instance, previous, commandLine, show);
}
