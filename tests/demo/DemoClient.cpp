/*
 * Runs the simulator's control client with its output and error streams sent to a file in the
 * scratch folder, waits for it, and returns what the file then holds. The file's handle is made
 * inheritable, since the child could not write through it otherwise.
 */
#include "tests/demo/DemoClient.h"

#include "tests/demo/DemoFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <windows.h>

namespace testing_support {

std::string DemoPrinterView(uint16_t port, const std::string& scratchFolder, unsigned* exitCode) {
    *exitCode = 999;
    const std::string out = scratchFolder + "client.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = file;
    std::string command = "\"" + BinFile("printer-sim-ctl.exe") + "\" --port " +
                          std::to_string(port) + " --printer \"" + kDemoQueue + "\"";
    PROCESS_INFORMATION info = {};
    if (StartTestProcess(&command[0], TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info)) {
        // Stays 999 if the client is still running after 30 seconds; it is not ended then, and the
        // output caught so far is returned.
        DWORD code = 999;
        if (WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(info.hProcess, &code);
        *exitCode = code;
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(file);
    return ReadFileBytes(out);
}

} // namespace testing_support
