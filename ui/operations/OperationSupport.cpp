/*
 * Gives the wizard operations their message boxes and a connection progress window bound to a
 * scope. The main window is looked up afresh for each box, so a box shown without one has a null
 * owner.
 */
#include "ui/operations/OperationSupport.h"

#include "base/ResourceText.h"

#include "resources/ResourceIds.h"

#include "classlib/Seams.h"

HWND MainWindow() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

void Notice(const CString& text) {
    Seams().MessageBox(MainWindow(), text, LoadText(IDS_CAPTION_NOTICE),
                       MB_OK | MB_ICONINFORMATION);
}

void Warning(const CString& text) {
    Seams().MessageBox(MainWindow(), text, LoadText(IDS_CAPTION_WARNING), MB_OK | MB_ICONWARNING);
}

int Ask(const CString& text, UINT captionId, UINT icon) {
    return Seams().MessageBox(MainWindow(), text, LoadText(captionId), MB_OKCANCEL | icon);
}

ConnectionProgress::ConnectionProgress(CVelloraApp& app) {
    if (CProgressWindowFactory* factory = app.GetProgressWindows())
        host_ = factory->MakeConnectionProgress();
    CWnd* main = AfxGetMainWnd();
    if (host_ && host_->Create(main)) {
        HWND window = host_->Window();
        ::ShowWindow(window, SW_SHOW);
        ::UpdateWindow(window);
        host_->Progress()->SetProgressPos(0);
    }
    // Done whether or not a progress window came up; the handle is kept so that the destructor
    // enables the same window that was disabled here.
    disabled_ = MainWindow();
    if (disabled_)
        ::EnableWindow(disabled_, FALSE);
}

ConnectionProgress::~ConnectionProgress() {
    host_.reset();
    if (disabled_)
        ::EnableWindow(disabled_, TRUE);
}

IConnectionProgress* ConnectionProgress::Progress() {
    // Null without a host or a window, so a caller must allow for that.
    return host_ && host_->Window() ? host_->Progress() : nullptr;
}
