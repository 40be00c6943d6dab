// A printer-sim process of the test's own, started from the program folder with a state
// file: its output goes to a log in the test's folder (never into the test's own pipe), its
// port comes from the port file it writes, and it is terminated when the test ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace testing_support {

class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess() { Stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the simulator on statePath, with its log and port file in folder, and waits
    // (bounded, ending early when the process dies) for its port. A fatal failure ends the
    // calling test.
    void Start(const std::string& folder, const std::string& statePath);
    uint16_t Port() const { return port_; }
    // Terminates the simulator; true when it has ended (or never ran).
    bool Stop();

private:
    PROCESS_INFORMATION process_ = {};
    uint16_t port_ = 0;
};

} // namespace testing_support
