// Resource libraries made the current resource handle for as long as a scope object lives:
// the tests' own VLRTESTRES.DLL from the tests' folder (TestResources), and helpers for
// window tests.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

class ResourceLibraryScope {
public:
    explicit ResourceLibraryScope(const std::string& path); // loads it, makes it the handle
    ~ResourceLibraryScope(); // puts the previous handle back and frees the library
    ResourceLibraryScope(const ResourceLibraryScope&) = delete;
    ResourceLibraryScope& operator=(const ResourceLibraryScope&) = delete;

    HMODULE Module() const { return module_; }

private:
    HMODULE module_ = nullptr;
    HINSTANCE previous_ = nullptr;
};

class TestResources : public ResourceLibraryScope {
public:
    TestResources();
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
