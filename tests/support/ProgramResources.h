// The program's own language library VLRRESEN.DLL from the program folder, made the resource
// handle for as long as a ProgramResources lives; and a screenshot of the display for tests
// that show what a window looks like.
#pragma once

#include "tests/support/TestResources.h"

#include "classlib/CString.h"

#include <windows.h>

#include <string>

namespace testing_support {

class ProgramResources : public ResourceLibraryScope {
public:
    ProgramResources();
};

// A string of the current resource library; empty when it lacks it.
std::string LoadedText(unsigned id);

inline const char* FormatArgument(const std::string& text) {
    return text.c_str();
}
template <typename T> T FormatArgument(T value) {
    return value;
}

// That string formatted with the arguments as the program formats its messages; a text
// argument may be a std::string.
template <typename... Args> std::string LoadedFormat(unsigned id, const Args&... args) {
    CString text;
    text.Format(LoadedText(id).c_str(), FormatArgument(args)...);
    return text.str();
}

// Writes the window's picture, its client area from the screen under a caption drawn with its
// title (no window manager draws one here), as a PNG file through GDI+ when the path ends in
// ".png", else as a 24-bit BMP file; false when it cannot.
bool SaveWindowScreenshot(HWND window, const std::string& path);

} // namespace testing_support
