// CWizardFrame: what pages, dialogs, controls and operations may ask of the wizard's main
// window. They hold the frame through this class, so they need not know the window that owns
// every page: the main window implements it.
#pragma once

#include "classlib/CDialog.h"

class CWizardFrame : public CDialog {
public:
    using CDialog::CDialog;

    // The page the main window shows first when it opens.
    virtual void SetStartPage(int id) = 0;
    // Shows page id and remembers the page left; 0.
    virtual int GoToPage(int id) = 0;
    // 0: back one page; any other id: back until that page (or the first page left). -1 with
    // an empty history, and nothing changes.
    virtual int GoBackPage(int id) = 0;
    // The page shown before the current one; -1 for none.
    virtual int GetPreviousPageId() const = 0;
};
