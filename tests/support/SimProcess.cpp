#include "tests/support/SimProcess.h"

#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testing_support {

void SimProcess::Start(const std::string& folder, const std::string& statePath) {
    const std::string portFile = folder + "port.txt";
    // A simulator started again in the same folder writes its port anew: the port and the
    // port file of the one before are not its own.
    DeleteFileA(portFile.c_str());
    port_ = 0;
    std::string command = std::string("\"") + VLR_TEST_BIN_DIR + "printer-sim.exe\" --state \"" +
                          statePath + "\" --port-file \"" + portFile + "\"";
    // The simulator writes into a log of its own: it must not hold the test's output pipe,
    // or the test run would wait for it.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE log = CreateFileA((folder + "printer-sim.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(log, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = log;
    startup.hStdOutput = log;
    startup.hStdError = log;
    const BOOL started = StartTestProcess(&command[0], TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                          &startup, &process_);
    const DWORD error = GetLastError();
    CloseHandle(log);
    ASSERT_TRUE(started) << error;
    // The port file is written through a temporary file, so one that is there is whole; but
    // a read may still meet the file in the middle of its replace (a sharing refusal reads as
    // nothing), so only a number ends the wait.
    for (int i = 0; i < 600 && port_ == 0; ++i) {
        if (GetFileAttributesA(portFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
            const std::string text = ReadFileBytes(portFile);
            port_ = static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 10));
        }
        if (port_ == 0 && WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0)
            break;
    }
    ASSERT_NE(port_, 0) << "the simulator did not start";
}

bool SimProcess::Stop() {
    if (!process_.hProcess)
        return true;
    TerminateProcess(process_.hProcess, 1);
    const bool ended = WaitForSingleObject(process_.hProcess, 10000) == WAIT_OBJECT_0;
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
    return ended;
}

} // namespace testing_support
