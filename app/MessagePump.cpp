#include "app/MessagePump.h"

#include "classlib/CWinApp.h"

void PumpMessagesUntilEnded(HANDLE thread, HWND dialogWindow) {
    CWaitCursor wait;
    for (;;) {
        const DWORD woken =
            ::MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken != WAIT_OBJECT_0 + 1) {
            // Ended, or the wait itself failed: then only the thread's end can be awaited.
            ::WaitForSingleObject(thread, INFINITE);
            return;
        }
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                ::WaitForSingleObject(thread, INFINITE);
                return;
            }
            if (dialogWindow && ::IsDialogMessageA(dialogWindow, &msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}
