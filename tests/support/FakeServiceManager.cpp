/*
 * Plays the Windows service control manager in memory by installing handlers in a recorder.
 * OpenService turns a name into a numbered handle, and the later calls lead that handle back to
 * its service through Find and read or change its state. Refusals follow the Win32 manner: FALSE,
 * with the reason left in SetLastError. The handlers capture this object, so it must stay alive
 * and in place for as long as they can be called.
 */
#include "tests/support/FakeServiceManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace testing_support {

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Service handles count up from 1, so they stay apart from this value (1472) until that many have
// been opened.
SC_HANDLE const kManager = reinterpret_cast<SC_HANDLE>(static_cast<INT_PTR>(0x5C0));

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

} // namespace

FakeServiceManager::FakeServiceManager(SeamRecorder& recorder) {
    SystemSeams& h = recorder.handlers;
    h.OpenSCManager = [](const char*, const char*, DWORD) { return kManager; };
    h.OpenService = [this](SC_HANDLE manager, const char* name, DWORD) -> SC_HANDLE {
        const std::string key = Upper(name ? name : "");
        if (manager != kManager || !services_.count(key)) {
            SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
            return nullptr;
        }
        // Every open adds an entry, even for a name already open, and closing removes none, so
        // numbers are not reused. The first open returns 1, which Find reads as handles_[0].
        handles_.push_back(key);
        return reinterpret_cast<SC_HANDLE>(static_cast<INT_PTR>(handles_.size()));
    };
    h.CloseServiceHandle = [](SC_HANDLE) { return TRUE; };
    h.QueryServiceStatus = [this](SC_HANDLE handle, SERVICE_STATUS* status) {
        FakeService* s = Find(handle);
        if (!s)
            return Fail(ERROR_INVALID_HANDLE);
        *status = SERVICE_STATUS{};
        status->dwCurrentState = s->state;
        return TRUE;
    };
    h.QueryServiceConfig = [this](SC_HANDLE handle, QUERY_SERVICE_CONFIGA* config, DWORD bytes,
                                  DWORD* needed) {
        FakeService* s = Find(handle);
        if (!s)
            return Fail(ERROR_INVALID_HANDLE);
        *needed = static_cast<DWORD>(sizeof *config + s->binaryPath.size() + 1);
        // The size is stored before this test, so a first call without a buffer learns how much to
        // allocate. The default path of 28 characters needs the structure plus 29 bytes.
        if (!config || bytes < *needed)
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        *config = QUERY_SERVICE_CONFIGA{};
        // The path is copied right behind the structure in the caller's buffer, so
        // lpBinaryPathName is valid only as long as that buffer.
        char* text = reinterpret_cast<char*>(config + 1);
        std::memcpy(text, s->binaryPath.c_str(), s->binaryPath.size() + 1);
        config->lpBinaryPathName = text;
        return TRUE;
    };
    h.EnumDependentServices = [this](SC_HANDLE handle, DWORD wanted, ENUM_SERVICE_STATUSA* out,
                                     DWORD bytes, DWORD* needed, DWORD* count) {
        FakeService* s = Find(handle);
        if (!s)
            return Fail(ERROR_INVALID_HANDLE);
        std::vector<std::string> listed;
        for (const std::string& name : s->dependents) {
            // A dependent that was never added is created here by Service, stopped, and so counts
            // as inactive.
            const bool active = Service(name).state != SERVICE_STOPPED;
            if ((wanted & SERVICE_ACTIVE && active) || (wanted & SERVICE_INACTIVE && !active))
                listed.push_back(name);
        }
        DWORD size = 0;
        for (const std::string& name : listed)
            size += static_cast<DWORD>(sizeof(ENUM_SERVICE_STATUSA) + name.size() + 1);
        *needed = size;
        *count = 0;
        // An empty list has size 0 and passes even with a zero-length buffer, giving success and a
        // count of 0.
        if (bytes < size)
            return Fail(ERROR_MORE_DATA);
        // The names are packed one after another behind the last array element, in the space that
        // the size above reserved for them.
        char* text = reinterpret_cast<char*>(out + listed.size());
        for (size_t i = 0; i < listed.size(); ++i) {
            std::memcpy(text, listed[i].c_str(), listed[i].size() + 1);
            out[i] = ENUM_SERVICE_STATUSA{};
            out[i].lpServiceName = text;
            out[i].lpDisplayName = text;
            out[i].ServiceStatus.dwCurrentState = Service(listed[i]).state;
            text += listed[i].size() + 1;
        }
        *count = static_cast<DWORD>(listed.size());
        return TRUE;
    };
    h.StartService = [this](SC_HANDLE handle, DWORD, const char**) {
        FakeService* s = Find(handle);
        if (!s)
            return Fail(ERROR_INVALID_HANDLE);
        // Recorded before the checks below, so a refused start appears among the requests too. The
        // name is the upper-case key, whatever case the caller used.
        requests_.push_back("start " + handles_[reinterpret_cast<INT_PTR>(handle) - 1]);
        if (s->failsToStart)
            return Fail(ERROR_SERVICE_DISABLED);
        if (s->state == SERVICE_RUNNING)
            return Fail(ERROR_SERVICE_ALREADY_RUNNING);
        s->state = SERVICE_RUNNING;
        return TRUE;
    };
    h.ControlService = [this](SC_HANDLE handle, DWORD control, SERVICE_STATUS* status) {
        FakeService* s = Find(handle);
        if (!s)
            return Fail(ERROR_INVALID_HANDLE);
        if (control != SERVICE_CONTROL_STOP)
            return Fail(ERROR_INVALID_SERVICE_CONTROL);
        requests_.push_back("stop " + handles_[reinterpret_cast<INT_PTR>(handle) - 1]);
        if (s->state == SERVICE_STOPPED)
            return Fail(ERROR_SERVICE_NOT_ACTIVE);
        // A stop is refused while a direct dependent is in any state but stopped, so callers must
        // stop the dependents first.
        for (const std::string& name : s->dependents) {
            if (Service(name).state != SERVICE_STOPPED)
                return Fail(ERROR_DEPENDENT_SERVICES_RUNNING);
        }
        // With ignoresStop the call still succeeds, and the status shows the unchanged state; a
        // caller has to look at the state, not just the result.
        if (!s->ignoresStop)
            s->state = SERVICE_STOPPED;
        *status = SERVICE_STATUS{};
        status->dwCurrentState = s->state;
        return TRUE;
    };
}

void FakeServiceManager::Add(const std::string& name, FakeService service) {
    // A service already held under the same name in any case is replaced.
    services_[Upper(name)] = std::move(service);
}

FakeService& FakeServiceManager::Service(const std::string& name) {
    // An unknown name gets a default, stopped service. References stay valid when others are
    // added, as std::map does not move its elements.
    return services_[Upper(name)];
}

FakeService* FakeServiceManager::Find(SC_HANDLE handle) {
    const INT_PTR n = reinterpret_cast<INT_PTR>(handle);
    if (n < 1 || static_cast<size_t>(n) > handles_.size())
        return nullptr;
    return &services_[handles_[n - 1]];
}

} // namespace testing_support
