// The program's own language library VLRRESEN.DLL from the program folder, made the resource
// handle for as long as a ProgramResources lives; and a screenshot of the display for tests
// that show what a window looks like.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

class ProgramResources {
public:
    ProgramResources();
    ~ProgramResources();
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;

    HMODULE Module() const { return module_; }

private:
    HMODULE module_ = nullptr;
    HINSTANCE previous_ = nullptr;
};

// Writes the screen area of the window as a 24-bit BMP file; false when it cannot.
bool SaveWindowScreenshot(HWND window, const std::string& path);

} // namespace testing_support
