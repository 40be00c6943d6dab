/*
 * Runs a printer simulator as a child process and points a client library, loaded into the test
 * process, at it. Start does the setup in a fixed order: state files, simulator, port number, ini
 * file, library, device; Connect then opens the simulated printer through that device. Control and
 * the methods built on it bypass the device: each request goes over a socket of its own to port_,
 * so they too need Start to have succeeded. The destructor takes things down in reverse.
 */
#include "tests/standins/SimHarness.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace testing_support {

const char kSimPrinter[] = "VJ-628 Office";
const char kSimQueue[] = "Office Queue";

std::string ComputerName() {
    char name[256] = {};
    // On success the call replaces length with the number of characters without the closing zero,
    // so the string built below ends exactly at the name.
    DWORD length = 255;
    GetComputerNameA(name, &length);
    return std::string(name, length);
}

SimHarness::~SimHarness() {
    // The device was built on entry points inside library_, so it has to go before FreeLibrary
    // unmaps their code.
    device_.reset();
    if (process_.hProcess) {
        TerminateProcess(process_.hProcess, 1);
        // TerminateProcess only starts the ending of the process; the wait, of at most 10 seconds,
        // lets it finish.
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    if (library_)
        FreeLibrary(library_);
    // A null value deletes the variable, so a later test does not inherit the path of this scratch
    // folder.
    SetEnvironmentVariableA("OVWNDX6_INI", nullptr);
}

void SimHarness::Start(const std::string& mitImage, const std::string& extraState) {
    folder_ = MakeScratchFolder("sim");
    const std::string mitPath = folder_ + "printer.mit";
    WriteFileBytes(mitPath, mitImage);
    const std::string statePath = folder_ + "state.ini";
    WriteFileBytes(statePath, std::string("[Printer1]\r\nName=") + kSimPrinter +
                                  "\r\nModel=VJ-628\r\nPort=TCPIP\r\nAddress=127.0.0.1\r\nMit=" +
                                  mitPath + "\r\n" + extraState);
    const std::string portFile = folder_ + "port.txt";
    // The quotes keep each path a single argument even if a folder name contains spaces.
    std::string command = std::string("\"") + VLR_TEST_BIN_DIR + "printer-sim.exe\" --state \"" +
                          statePath + "\" --port-file \"" + portFile + "\"";
    // The simulator writes into a log of its own, never into the test's output pipe.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE log = CreateFileA((folder_ + "printer-sim.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(log, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    // The log handle reaches the child only because it was created inheritable and CreateProcessA
    // is called with handle inheritance on.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = log;
    startup.hStdOutput = log;
    startup.hStdError = log;
    const BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process_);
    // The child keeps its inherited copy. Closing ours before the assertion also covers the case
    // where the process did not start.
    CloseHandle(log);
    ASSERT_TRUE(started);
    // The port file is written through a temporary file: one that exists is whole.
    for (int i = 0; i < 600 && port_ == 0; ++i) {
        // While the file is missing, each round waits up to 50 ms on the process, so 600 rounds
        // allow about 30 seconds. A simulator that exits early ends the loop at once, with port_
        // still 0.
        if (GetFileAttributesA(portFile.c_str()) != INVALID_FILE_ATTRIBUTES)
            port_ = static_cast<uint16_t>(std::stoul(ReadFileBytes(portFile)));
        else if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0)
            break;
    }
    ASSERT_NE(port_, 0) << "the simulator did not start";
    const std::string p = std::to_string(port_);
    const std::string iniPath = folder_ + "ovwndx6.ini";
    WriteFileBytes(iniPath, "[Network]\r\nPort=" + p + "\r\n[Queues]\r\n" + kSimQueue +
                                "=127.0.0.1," + p + "," + kSimPrinter +
                                "\r\n[Timeouts]\r\nConnectMs=5000\r\nReplyMs=5000\r\n");
    // Set before the library loads, so the path is in place even if it is read during loading.
    ASSERT_TRUE(SetEnvironmentVariableA("OVWNDX6_INI", iniPath.c_str()));
    library_ = LoadLibraryA((std::string(VLR_TEST_BIN_DIR) + NDX_LIBRARY_FILE_NAME).c_str());
    ASSERT_NE(library_, nullptr);
    ASSERT_TRUE(ResolveNdxEntryPoints(library_, api_));
    device_.reset(new CCommunicatePrinter(api_));
    ASSERT_TRUE(device_->IsLibraryBound());
    // Control opens sockets directly from this process, which Winsock permits only after
    // WSAStartup.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

void SimHarness::Connect() {
    // The ini file from Start ties this queue name to the simulator's address and port. The two
    // calls report success differently: 0 here, 1 below.
    ASSERT_EQ(device_->ConnectByAddress(kSimQueue), 0);
    ASSERT_EQ(device_->OpenAdmin(), 1);
}

int32_t SimHarness::Control(const SimWriter& request, std::vector<uint8_t>* reply) {
    SOCKET s = SimConnect("127.0.0.1", port_, 5000);
    EXPECT_NE(s, INVALID_SOCKET);
    std::vector<uint8_t> body;
    // The status starts at -1, a value that differs from the 0 callers expect. EXPECT is used here
    // since the ASSERT macros cannot return from a non-void function.
    int32_t status = -1;
    EXPECT_TRUE(SimCall(s, request, 5000, body, status));
    closesocket(s);
    if (reply)
        *reply = body;
    return status;
}

void SimHarness::SetInt(const char* attribute, int32_t value) {
    EXPECT_EQ(Control(SimWriter(kSimOpCtlSetInt).Str(kSimPrinter).Str(attribute).I32(value)), 0);
}

void SimHarness::Fault(const char* target, SimFaultKind kind, int32_t value) {
    EXPECT_EQ(Control(SimWriter(kSimOpCtlFault).Str("").Str(target).U8(kind).I32(value)), 0);
}

std::vector<uint8_t> SimHarness::DumpMit() {
    std::vector<uint8_t> reply;
    EXPECT_EQ(Control(SimWriter(kSimOpCtlDumpMit).Str(kSimPrinter), &reply), 0);
    SimReader r(reply);
    // The reply opens with one byte and a 32-bit number; both must be read past, in this order, to
    // reach the byte block.
    r.U8();
    r.I32();
    return r.Bytes();
}

uint32_t SimHarness::JobCount() {
    std::vector<uint8_t> reply;
    Control(SimWriter(kSimOpCtlJob).Str(kSimPrinter).U32(0xFFFFFFFFu), &reply);
    SimReader r(reply);
    r.U8();
    r.I32();
    return r.U32();
}

} // namespace testing_support
