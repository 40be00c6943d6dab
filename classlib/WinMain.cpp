// The program entry of a GUI program built on CWinApp. It is its own object file, so that
// only a program without an entry of its own (not the test programs) links it.
#include "classlib/CWinApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}
