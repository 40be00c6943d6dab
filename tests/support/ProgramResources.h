// The program's own language library VLRRESEN.DLL from the program folder, made the resource
// handle for as long as a ProgramResources lives; and a screenshot of the display for tests
// that show what a window looks like.
#pragma once

#include "tests/support/TestResources.h"

#include <windows.h>

#include <string>

namespace testing_support {

class ProgramResources : public ResourceLibraryScope {
public:
    ProgramResources();
};

// A string of the current resource library; empty when it lacks it.
std::string LoadedText(unsigned id);

// Writes the screen area of the window as a 24-bit BMP file; false when it cannot.
bool SaveWindowScreenshot(HWND window, const std::string& path);

} // namespace testing_support
