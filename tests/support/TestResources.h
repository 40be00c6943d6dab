// The tests' own resource library VLRTESTRES.DLL from the program folder, made the current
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

// Dispatches every message waiting for this thread, through IsDialogMessage for dialog.
void PumpMessages(HWND dialog = nullptr);

} // namespace testing_support
