// vlrclean.exe: started by the uninstaller with a command line, shows nothing and always
// ends with exit code 0, whatever the clean-up met.
#include "cleanup/Cleanup.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // No "insert a disk" or crash box may wait for someone during an uninstall.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
    try {
        vlrclean::RunCleanup(commandLine);
    } catch (...) {
        // Out of memory is one more failure that only ends the clean-up.
    }
    return 0;
}
