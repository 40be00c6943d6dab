// Starting the tests' own helper processes (printer-sim, VLR.exe, the command-line tools).
#pragma once

#include <windows.h>

namespace testing_support {

// CreateProcessA with the arguments the tests use. Under a heavy parallel load Wine now and
// then loses a new process while it starts: the call fails with ERROR_INTERNAL_ERROR and
// the program never ran a line. Such a start says nothing of the program, so it is made
// again (three tries in all); any other failure is returned as it is.
BOOL StartTestProcess(char* command, BOOL inheritHandles, DWORD flags, void* environment,
                      const char* folder, STARTUPINFOA* startup, PROCESS_INFORMATION* process);

} // namespace testing_support
