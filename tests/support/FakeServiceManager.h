// FakeServiceManager: a service control manager behind a SeamRecorder's service seams. It
// holds services by name (compared without case, as the real manager does) with a state,
// a program path and the services that depend on them; a start makes a service run, a stop
// makes it stop, unless the test says otherwise. Starts and stops are kept in order.
#pragma once

#include "tests/support/SeamRecorder.h"

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct FakeService {
    DWORD state = SERVICE_STOPPED;
    std::string binaryPath = "C:\\windows\\system32\\fake.exe";
    std::vector<std::string> dependents; // in the order the manager lists them
    bool ignoresStop = false;            // stays in its state after a stop request
    bool failsToStart = false;           // StartService fails
};

class FakeServiceManager {
public:
    // Takes over the recorder's service seams.
    explicit FakeServiceManager(SeamRecorder& recorder);

    void Add(const std::string& name, FakeService service);
    FakeService& Service(const std::string& name);

    // "start <name>" and "stop <name>" in the order they were asked for.
    std::vector<std::string> Requests() const { return requests_; }

private:
    FakeService* Find(SC_HANDLE handle);

    std::map<std::string, FakeService> services_; // keys in upper case
    std::vector<std::string> handles_;            // service handle n+1 is handles_[n]
    std::vector<std::string> requests_;
};

} // namespace testing_support
