// What the wizard operations share: the application object, the main window that owns their
// message boxes, the boxes themselves (through the seam) and the connection progress window
// made through the application's factory while the main window is disabled.
#pragma once

#include "app/VelloraApp.h"
#include "ui/dialogs/BaseClipCopy.h"

#include "base/ResourceText.h"

#include "classlib/CString.h"

#include <memory>

HWND MainWindow();
// A notice (caption 288, information icon) and a failure or warning (caption 10000, warning
// icon), with OK only.
void Notice(const CString& text);
void Warning(const CString& text);
// An OK/Cancel question with that caption and icon; the button chosen.
int Ask(const CString& text, UINT captionId, UINT icon);

// The connection progress window for as long as the object lives, bar at 0, with the main
// window disabled meanwhile; without a factory or a window the work goes on without one.
class ConnectionProgress {
public:
    explicit ConnectionProgress(CVelloraApp& app);
    ~ConnectionProgress();
    ConnectionProgress(const ConnectionProgress&) = delete;
    ConnectionProgress& operator=(const ConnectionProgress&) = delete;

    IConnectionProgress* Progress();

private:
    std::unique_ptr<CConnectionProgressHost> host_;
    HWND disabled_ = nullptr;
};
