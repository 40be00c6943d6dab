/*
 * Starts a helper process, waiting half a second before each new try after the one error worth
 * repeating.
 */
#include "tests/support/TestProcess.h"

namespace testing_support {

BOOL StartTestProcess(char* command, BOOL inheritHandles, DWORD flags, void* environment,
                      const char* folder, STARTUPINFOA* startup, PROCESS_INFORMATION* process) {
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessA(nullptr, command, nullptr, nullptr, inheritHandles, flags, environment,
                           folder, startup, process))
            return TRUE;
        // Read at once, before another call can replace it; on a final failure the caller can
        // still fetch it with GetLastError.
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == 3)
            return FALSE;
        Sleep(500);
    }
}

} // namespace testing_support
