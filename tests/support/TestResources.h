// The tests' own resource library VLRTESTRES.DLL from the tests' folder, made the current
// resource handle for as long as a TestResources lives.
#pragma once

#include <windows.h>

namespace testing_support {

class TestResources {
public:
    TestResources();  // loads the library and makes it the resource handle
    ~TestResources(); // puts the previous handle back and frees the library
    TestResources(const TestResources&) = delete;
    TestResources& operator=(const TestResources&) = delete;

    HMODULE Module() const { return module_; }

private:
    HMODULE module_ = nullptr;
    HINSTANCE previous_ = nullptr;
};

// Activation and the keyboard focus are shared by every process on the display: a test
// that shows a window and asserts where the focus is holds this lock meanwhile, so that
// window tests running in parallel do not take the foreground from each other.
class DisplayFocusLock {
public:
    DisplayFocusLock();
    ~DisplayFocusLock();
    DisplayFocusLock(const DisplayFocusLock&) = delete;
    DisplayFocusLock& operator=(const DisplayFocusLock&) = delete;

private:
    HANDLE mutex_ = nullptr;
    bool owned_ = false;
};

// Dispatches every message waiting for this thread, through IsDialogMessage for dialog.
void PumpMessages(HWND dialog = nullptr);

} // namespace testing_support
