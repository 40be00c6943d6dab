// CWizardPage: what every wizard page shares. A page is a child dialog of the main window,
// made from the template of its id each time it is shown, while the object keeps its data
// between visits. The page sets the wizard's caption, places its banner and makes its title
// bold when it opens;
// Back goes back one page and Cancel (and Esc) reach the page's own OnCancel. Enter never
// ends a page: OnOK does nothing here, and a page's default button does the page's work.
#pragma once

#include "classlib/CDialog.h"
#include "classlib/Gdi.h"
#include "ui/WizardPageTable.h"

class CInfoUserMedia;
class CVelloraApp;
class CWizardFrame;

class CWizardPage : public CDialog {
public:
    CWizardPage(int pageId, CWizardFrame* frame);

    int PageId() const { return pageId_; }
    CWizardFrame* Frame() const { return frame_; }

    BOOL OnInitDialog() override;
    void OnOK() override {}
    // What Cancel and Esc do on this page; a page without its own answer stays.
    void OnCancel() override {}

    // The Back buttons' handler: one page back.
    void GoBackOnePage();

    // Moves the banner to the left edge and width of the marker control, from the page's
    // top down to the marker's top.
    static void PlaceBanner(CWnd* page, int bannerId, int markerId);
    // A bold form of a control's font into font (deleting the one it held); false when the
    // control or its font is missing.
    static bool MakeBoldFont(CWnd* page, int controlId, CFont& font);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The application state a page works on is reached here, so pages name no global of
    // their own. Null while no program runs (a page shown on its own).
    CVelloraApp* Application() const;
    // The same where the page is only reached with the program running.
    CVelloraApp& App() const { return *Application(); }
    // The user medium of the operation under way; null when none is held.
    CInfoUserMedia* UserMedium() const;
    // The language of the program's texts; 0 while no program runs.
    int UiLanguage() const;

private:
    int pageId_;
    CWizardFrame* frame_;
    CFont titleFont_;
};
