// The progress windows as the application's long operations see them. The windows belong to
// the user interface, a layer above: the program's entry hands in a factory that makes them,
// as it does for the main window.
#pragma once

#include "device/Progress.h"

#include "classlib/CWnd.h"

#include <windows.h>

#include <memory>

// The modeless connection progress window (template 110). Destroying the object removes
// the window.
class CConnectionProgressHost {
public:
    virtual ~CConnectionProgressHost() = default;
    // Makes the window as a popup of parent; false when it cannot be made.
    virtual bool Create(CWnd* parent) = 0;
    // The window, or null while there is none.
    virtual HWND Window() = 0;
    // The bar and text the workers move.
    virtual IConnectionProgress* Progress() = 0;
};

// How the modal progress dialog shows itself: its caption and text (null: the template's),
// whether the operator may cancel and whether its bar shows.
struct ModalProgressLook {
    const char* caption = nullptr;
    const char* text = nullptr;
    bool cancelable = false;
    bool showBar = true;
};

class CProgressWindowFactory {
public:
    virtual ~CProgressWindowFactory() = default;
    virtual std::unique_ptr<CConnectionProgressHost> MakeConnectionProgress() = 0;
    // Runs worker behind the modal progress dialog (template 308), which hands it a
    // ProgressThreadContext with param; the dialog's end code: 1 for the worker's result 0,
    // 2 for 1, 3 for any other, -1 when the worker could not be started.
    virtual INT_PTR RunModalProgress(CWnd* parent, unsigned(__stdcall* worker)(void*), void* param,
                                     const ModalProgressLook& look) = 0;
};

// The connection progress window of a media step that shows only a caption and a text: made
// as a popup of the owner with its bar removed, the owner disabled until the window is
// closed (at the latest when the object goes). Without a factory no window is made, but the
// owner is still disabled and enabled again.
class StepProgressWindow {
public:
    StepProgressWindow(CProgressWindowFactory* factory, CWnd* owner);
    ~StepProgressWindow() { Close(); }
    StepProgressWindow(const StepProgressWindow&) = delete;
    StepProgressWindow& operator=(const StepProgressWindow&) = delete;

    // Caption and text from the language library's strings.
    void SetTexts(UINT captionId, UINT textId);
    // The window (for its dialog messages while a worker runs), null when there is none.
    HWND Window() { return m_host ? m_host->Window() : nullptr; }
    void Close();

private:
    std::unique_ptr<CConnectionProgressHost> m_host;
    HWND m_owner = nullptr;
};
