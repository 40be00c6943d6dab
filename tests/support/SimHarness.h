// A printer simulator of the test's own: one printer ("VJ-628 Office" behind the queue
// "Office Queue" on 127.0.0.1) with the MIT the test gives, the real ovwndx6.dll from the
// program folder, a device object bound to it, and control requests straight to the
// simulator.
#pragma once

#include "device/CommunicatePrinter.h"
#include "standins/ovwndx6/SimProtocol.h"
#include "tests/support/SimProcess.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

extern const char kSimPrinter[]; // the printer's name in control requests
extern const char kSimQueue[];   // the queue the device object connects by

// Who the simulated printer is and where it is reached.
struct SimIdentity {
    std::string name = kSimPrinter;
    std::string model = "VJ-628";
    std::string port = "TCPIP";        // "TCPIP", "TCPIP_V6" or "Local"
    std::string address = "127.0.0.1"; // the local port's name for "Local"
};

// One request of the stand-in library as the simulator received it: the targets a fault may
// name, and the data blocks (name, size) its reply carried.
struct SimRequest {
    std::vector<std::string> targets;
    std::vector<std::pair<std::string, uint32_t>> blocks;
};

class SimHarness {
public:
    SimHarness() = default;
    ~SimHarness();
    SimHarness(const SimHarness&) = delete;
    SimHarness& operator=(const SimHarness&) = delete;

    // Starts the simulator with the MIT image (752,704 bytes) and extra state lines of the
    // printer's section ("Key=Value\r\n" each). Fatal failures end the calling test.
    void Start(const std::string& mitImage, const std::string& extraState = "",
               const SimIdentity& identity = SimIdentity());
    // The simulator ended and started again on the state it wrote (a printer switched off and
    // on): what it was sent stays, its job list is empty. Its port may change: the stand-in
    // library's file names the new one for the processes started afterwards. Fatal failures
    // end the calling test.
    void Restart();
    // How long the stand-in library waits for a reply (5 s unless set before Start).
    void SetReplyTimeout(uint32_t ms) { replyTimeoutMs_ = ms; }

    CCommunicatePrinter& Device() { return *device_; }
    // The stand-in library's entry points, for a device object of the test's own.
    const NdxEntryPoints& Api() const { return api_; }
    // Connects by the queue and opens the admin session.
    void Connect();

    int32_t Control(const SimWriter& request, std::vector<uint8_t>* reply = nullptr);
    void SetInt(const char* attribute, int32_t value);
    // The printer's integer attribute as last written or set; false when it holds none.
    bool GetInt(const char* attribute, int32_t* value);
    // The fault at the next request naming target, after skip such requests (for a
    // shorten: data blocks of that name) passed.
    void Fault(const char* target, SimFaultKind kind, int32_t value = 0, uint32_t skip = 0);
    // The library's requests received so far, and how many faults still wait; reset forgets
    // both.
    std::vector<SimRequest> Requests(bool reset, uint32_t* waitingFaults = nullptr);
    std::vector<uint8_t> DumpMit();
    // A key of the printer's section of the state file ("Trays", "Custom", ...) as the
    // printer holds it now: Save writes the file whole first. Control requests only, so it
    // answers while the printer is gone.
    std::string HeldValue(const char* key);
    // How many jobs the printer has received, and the bytes of one (empty when there is no
    // such job).
    uint32_t JobCount();
    std::string JobBytes(uint32_t index);

    const std::string& Folder() const { return folder_; }

private:
    void WriteLibraryFile();

    std::string folder_;
    SimIdentity identity_;
    std::string printer_ = kSimPrinter;
    SimProcess sim_;
    uint16_t port_ = 0;
    int restarts_ = 0;
    uint32_t replyTimeoutMs_ = 5000;
    HMODULE library_ = nullptr;
    NdxEntryPoints api_ = {};
    std::unique_ptr<CCommunicatePrinter> device_;
};

// This computer's name, as the job wait compares it.
std::string ComputerName();

} // namespace testing_support
