/*
 * Scoped helpers for tests that need dialogs: one swaps the module resources are loaded from, one
 * lets a single test process at a time use the display, and PumpMessages works off the waiting
 * window messages.
 */
#include "tests/support/TestResources.h"

#include "classlib/ResourceHandle.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

ResourceLibraryScope::ResourceLibraryScope(const std::string& path) {
    module_ = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module_) {
        ADD_FAILURE() << "cannot load " << path << " (error " << GetLastError() << ")";
        return;
    }
    // Kept so that nested scopes restore each other in reverse order.
    previous_ = AfxGetResourceHandle();
    AfxSetResourceHandle(module_);
}

ResourceLibraryScope::~ResourceLibraryScope() {
    // A failed load never changed the resource handle, so there is nothing to put back.
    if (!module_)
        return;
    // Put back before the library is freed, so the handle never names an unloaded module.
    AfxSetResourceHandle(previous_);
    FreeLibrary(module_);
}

TestResources::TestResources()
    : ResourceLibraryScope(std::string(VLR_TEST_RES_DIR) + "VLRTESTRES.DLL") {}

DisplayFocusLock::DisplayFocusLock() {
    mutex_ = CreateMutexA(nullptr, FALSE, "Local\\VlrTestDisplayFocus");
    if (!mutex_) {
        ADD_FAILURE() << "cannot make the display lock (error " << GetLastError() << ")";
        return;
    }
    // A holder that crashed leaves the mutex abandoned, which hands it on all the same.
    DWORD wait = WaitForSingleObject(mutex_, 60000);
    owned_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (!owned_)
        ADD_FAILURE() << "the display lock was not released within a minute";
}

DisplayFocusLock::~DisplayFocusLock() {
    // Only the thread that took the mutex may release it; after a timeout just the handle is
    // closed.
    if (owned_)
        ReleaseMutex(mutex_);
    if (mutex_)
        CloseHandle(mutex_);
}

// Returns once the queue is empty and does not wait for more. A message the dialog has handled
// must not be dispatched a second time.
void PumpMessages(HWND dialog) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (dialog && IsDialogMessageA(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

} // namespace testing_support
