/*
 * Runs a simulated printer in a process of its own and binds a device object to the client library
 * that talks to it. Start writes the MIT and state files, launches the simulator, writes the
 * library's file with the port the simulator took, and only then loads the library. Connect needs
 * a finished Start. The control calls go past the library, straight to the simulator at port_, so
 * a test can set, break or inspect the printer without using the device object.
 */
#include "tests/support/SimHarness.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace testing_support {

const char kSimPrinter[] = "VJ-628 Office";
const char kSimQueue[] = "Office Queue";

std::string ComputerName() {
    char name[256] = {};
    // The length goes in as the buffer size and comes back as the number of characters without the
    // terminator, which is what the string below is cut to.
    DWORD length = 255;
    GetComputerNameA(name, &length);
    return std::string(name, length);
}

SimHarness::~SimHarness() {
    // The device object goes first: it was built on entry points that lie in the library, so the
    // library must still be loaded while it is destroyed.
    device_.reset();
    sim_.Stop();
    if (library_)
        FreeLibrary(library_);
    // A null value deletes the variable, so the path into this harness's folder does not reach a
    // later test in the same process.
    SetEnvironmentVariableA("OVWNDX6_INI", nullptr);
}

void SimHarness::Start(const std::string& mitImage, const std::string& extraState,
                       const SimIdentity& identity) {
    printer_ = identity.name;
    folder_ = MakeScratchFolder("sim");
    const std::string mitPath = folder_ + "printer.mit";
    WriteFileBytes(mitPath, mitImage);
    const std::string statePath = folder_ + "state.ini";
    WriteFileBytes(statePath, "[Printer1]\r\nName=" + identity.name +
                                  "\r\nModel=" + identity.model + "\r\nPort=" + identity.port +
                                  "\r\nAddress=" + identity.address + "\r\nMit=" + mitPath +
                                  "\r\n" + extraState);
    // A fatal failure inside sim_.Start returns only from that function; the wrapper makes it end
    // this one too, before a port that was never learned is written out.
    ASSERT_NO_FATAL_FAILURE(sim_.Start(folder_, statePath));
    identity_ = identity;
    // Needs both identity_ and the running simulator: the name and address come from the one, the
    // port from the other.
    WriteLibraryFile();
    ASSERT_TRUE(SetEnvironmentVariableA("OVWNDX6_INI", (folder_ + "ovwndx6.ini").c_str()));
    library_ = LoadLibraryA((std::string(VLR_TEST_BIN_DIR) + NDX_LIBRARY_FILE_NAME).c_str());
    ASSERT_NE(library_, nullptr);
    ASSERT_TRUE(ResolveNdxEntryPoints(library_, api_));
    device_.reset(new CCommunicatePrinter(api_));
    ASSERT_TRUE(device_->IsLibraryBound());
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

void SimHarness::WriteLibraryFile() {
    port_ = sim_.Port();
    const std::string p = std::to_string(port_);
    WriteFileBytes(
        folder_ + "ovwndx6.ini",
        "[Network]\r\nPort=" + p + "\r\n[Queues]\r\n" + kSimQueue + "=127.0.0.1," + p + "," +
            identity_.name +
            (identity_.port == "Local" ? "\r\n[Local]\r\n" + identity_.address + "=127.0.0.1," + p
                                       : std::string()) +
            "\r\n[Timeouts]\r\nConnectMs=5000\r\nReplyMs=" + std::to_string(replyTimeoutMs_) +
            "\r\n");
}

void SimHarness::Restart() {
    ASSERT_TRUE(sim_.Stop());
    // The log and port file of the one before may still be held for a moment: the new one
    // keeps its own beside them, and the state file stays the printer's.
    const std::string again = folder_ + "restart" + std::to_string(++restarts_) + "\\";
    ASSERT_TRUE(CreateDirectoryA(again.c_str(), nullptr));
    ASSERT_NO_FATAL_FAILURE(sim_.Start(again, folder_ + "state.ini"));
    // The library and the device object stay as they are; this moves port_, and with it the
    // control calls, to the new simulator.
    WriteLibraryFile();
}

void SimHarness::Connect() {
    ASSERT_EQ(device_->ConnectByAddress(kSimQueue), 0);
    ASSERT_EQ(device_->OpenAdmin(), 1);
}

// Opens and closes a connection for each request. The failures here are not fatal, so the caller
// goes on with whatever status SimCall left, -1 if it set none. The reply is handed over whole,
// with the leading byte and 32-bit value that the readers below step over.
int32_t SimHarness::Control(const SimWriter& request, std::vector<uint8_t>* reply) {
    SOCKET s = SimConnect("127.0.0.1", port_, 5000);
    EXPECT_NE(s, INVALID_SOCKET);
    std::vector<uint8_t> body;
    int32_t status = -1;
    EXPECT_TRUE(SimCall(s, request, 5000, body, status));
    closesocket(s);
    if (reply)
        *reply = body;
    return status;
}

void SimHarness::SetInt(const char* attribute, int32_t value) {
    EXPECT_EQ(Control(SimWriter(kSimOpCtlSetInt).Str(printer_).Str(attribute).I32(value)), 0);
}

bool SimHarness::GetInt(const char* attribute, int32_t* value) {
    std::vector<uint8_t> reply;
    if (Control(SimWriter(kSimOpCtlGetInt).Str(printer_).Str(attribute), &reply) != 0)
        return false;
    SimReader r(reply);
    r.U8();
    r.I32();
    *value = r.I32();
    return true;
}

void SimHarness::Fault(const char* target, SimFaultKind kind, int32_t value, uint32_t skip) {
    EXPECT_EQ(Control(SimWriter(kSimOpCtlFault).Str("").Str(target).U8(kind).I32(value).U32(skip)),
              0);
}

std::vector<SimRequest> SimHarness::Requests(bool reset, uint32_t* waitingFaults) {
    std::vector<uint8_t> reply;
    EXPECT_EQ(Control(SimWriter(kSimOpCtlRequests).Str(printer_).U8(reset ? 1 : 0), &reply), 0);
    SimReader r(reply);
    r.U8();
    r.I32();
    const uint32_t waiting = r.U32();
    if (waitingFaults)
        *waitingFaults = waiting;
    // A count beyond the reply's size stops the reading (and the check below fails).
    std::vector<SimRequest> requests;
    for (uint32_t n = r.U32(); n > 0 && n <= reply.size() && r.Ok(); --n) {
        SimRequest q;
        for (uint32_t k = r.U32(); k > 0 && k <= reply.size() && r.Ok(); --k)
            q.targets.push_back(r.Str());
        for (uint32_t k = r.U32(); k > 0 && k <= reply.size() && r.Ok(); --k) {
            // Read into a local first because the name stands before its size in the reply.
            const std::string name = r.Str();
            q.blocks.push_back({name, r.U32()});
        }
        requests.push_back(q);
    }
    EXPECT_TRUE(r.Ok() && r.AtEnd());
    // A reply that broke off gives an empty list rather than the requests read up to there.
    return r.Ok() ? requests : std::vector<SimRequest>();
}

std::vector<uint8_t> SimHarness::DumpMit() {
    std::vector<uint8_t> reply;
    EXPECT_EQ(Control(SimWriter(kSimOpCtlDumpMit).Str(printer_), &reply), 0);
    SimReader r(reply);
    r.U8();
    r.I32();
    return r.Bytes();
}

// The simulator must save before the file is read, or the value would be that of an earlier save.
// Restart keeps using the same state.ini, so this also holds afterwards. A missing key reads as
// empty, and a value is cut at 4095 characters.
std::string SimHarness::HeldValue(const char* key) {
    EXPECT_EQ(Control(SimWriter(kSimOpCtlSave).Str(printer_)), 0);
    char value[4096] = {};
    const DWORD n = GetPrivateProfileStringA("Printer1", key, "", value, sizeof value,
                                             (folder_ + "state.ini").c_str());
    return std::string(value, n);
}

uint32_t SimHarness::JobCount() {
    std::vector<uint8_t> reply;
    // The index 0xFFFFFFFF is not meant to name a job: only the number ahead of the job's own
    // fields is wanted, the one JobBytes skips.
    Control(SimWriter(kSimOpCtlJob).Str(printer_).U32(0xFFFFFFFFu), &reply);
    SimReader r(reply);
    r.U8();
    r.I32();
    return r.U32();
}

std::string SimHarness::JobBytes(uint32_t index) {
    std::vector<uint8_t> reply;
    if (Control(SimWriter(kSimOpCtlJob).Str(printer_).U32(index), &reply) != 0)
        return std::string();
    SimReader r(reply);
    r.U8();
    r.I32();
    r.U32();
    r.Str();
    const std::vector<uint8_t> bytes = r.Bytes();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace testing_support
