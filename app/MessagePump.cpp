#include "app/MessagePump.h"

#include "classlib/CWinApp.h"
#include "classlib/Seams.h"

namespace {

// How often the end of a thread whose handle cannot be waited on is looked at.
constexpr DWORD kLookMs = 20;

bool HasEnded(HANDLE thread) {
    DWORD code = 0;
    // A handle that gives neither its wait nor its exit code tells nothing more.
    return !::GetExitCodeThread(thread, &code) || code != STILL_ACTIVE;
}

void WaitUntilEnded(HANDLE thread) {
    if (::WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0)
        return;
    while (!HasEnded(thread))
        Seams().Sleep(kLookMs);
}

} // namespace

void PumpMessagesUntilEnded(HANDLE thread, HWND dialogWindow) {
    CWaitCursor wait;
    // A wait that fails says nothing about the worker: from then on its exit code is looked
    // at between the messages.
    bool waitable = true;
    for (;;) {
        const DWORD woken = waitable
                                ? ::MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_ALLINPUT,
                                                                MWMO_INPUTAVAILABLE)
                                : ::MsgWaitForMultipleObjectsEx(0, nullptr, kLookMs, QS_ALLINPUT,
                                                                MWMO_INPUTAVAILABLE);
        if (waitable && woken == WAIT_OBJECT_0)
            return;
        if (woken == WAIT_FAILED) {
            if (!waitable) {
                WaitUntilEnded(thread);
                return;
            }
            waitable = false;
        }
        if (!waitable && HasEnded(thread))
            return;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                WaitUntilEnded(thread);
                return;
            }
            if (dialogWindow && ::IsDialogMessageA(dialogWindow, &msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        // A window that set its own cursor meanwhile does not take the wait cursor away.
        wait.Restore();
    }
}
