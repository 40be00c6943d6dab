/*
 * Drives Windows services through the service control manager and checks when the print spooler
 * has really let go of its program file. Starting and stopping both end in WaitServiceState, which
 * polls QueryServiceState; for a stopped spooler it goes on to watch the process list, using the
 * program name read from the service's configuration. Nothing is kept between calls: each function
 * opens its own manager and service handles and closes them on return. Because stopping a service
 * also stops its active dependents, GetRunningDependentServices has to run before NetStopService
 * if RestartServices is to bring them back later.
 */
#include "device/SpoolerControl.h"

#include "classlib/Seams.h"

#include <cstring>
#include <vector>

namespace {

// The loops below count in steps of this length: 150 state polls are about 15 s, 600 process polls
// about 60 s and 100 file retries about 10 s.
constexpr DWORD kPollMs = 100;
constexpr int kStatePolls = 150;
constexpr int kMissingAnswersLimit = 10;
constexpr int kStatusQueryAttempts = 1500;
constexpr int kProcessEndPolls = 600;
constexpr int kFileFreeRetries = 100;
constexpr int kStartTries = 3;
constexpr DWORD kMaxProcessIds = 1024;
constexpr char kSpoolerService[] = "SPOOLER";

// A service manager or service handle, closed through the seam table.
class ServiceHandle {
public:
    explicit ServiceHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ServiceHandle() {
        if (m_handle)
            Seams().CloseServiceHandle(m_handle);
    }
    // A copy would close the same handle twice, so an instance stays in the scope that opened it.
    // Where a manager and a service are declared together, the service is closed first, in reverse
    // order of declaration.
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    // Lets an instance be passed straight to the seam calls and be tested with ! for a failed
    // open.
    operator SC_HANDLE() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

SC_HANDLE OpenManager() {
    return Seams().OpenSCManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
}

struct DependentService {
    CString name;
    DWORD state;
};

// The active services that depend on service, in the manager's order (the reverse of their
// start order, so they can be stopped in it). False when they cannot be listed.
bool ListActiveDependents(SC_HANDLE service, std::vector<DependentService>& out) {
    out.clear();
    // A one-byte buffer cannot hold a record, so this call succeeds only when there is nothing to
    // list; otherwise it fails with ERROR_MORE_DATA and leaves the size required in needed.
    ENUM_SERVICE_STATUSA probe{};
    DWORD needed = 0, count = 0;
    if (Seams().EnumDependentServices(service, SERVICE_ACTIVE, &probe, 1, &needed, &count))
        return true; // none
    if (::GetLastError() != ERROR_MORE_DATA || needed == 0)
        return false;
    // Records of pointers into the same buffer: keep it aligned for them.
    std::vector<ENUM_SERVICE_STATUSA> buffer(needed / sizeof(ENUM_SERVICE_STATUSA) + 1);
    // Rounded up to whole records, so never less than needed. With 48-byte records, 100 bytes
    // needed give 100 / 48 + 1 = 3 records, or 144 bytes; the room past the records themselves
    // holds the strings they point to.
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(ENUM_SERVICE_STATUSA));
    if (!Seams().EnumDependentServices(service, SERVICE_ACTIVE, buffer.data(), bytes, &needed,
                                       &count))
        return false;
    for (DWORD i = 0; i < count && i < buffer.size(); ++i) {
        // The name is copied into a CString because the pointer leads into buffer, which is gone
        // once this function returns.
        if (buffer[i].lpServiceName)
            out.push_back({buffer[i].lpServiceName, buffer[i].ServiceStatus.dwCurrentState});
    }
    return true;
}

// The program path of a service configuration's command line: the quoted part, or the text
// up to its ".exe" when unquoted (arguments may follow either).
CString ProgramOfCommandLine(const char* commandLine) {
    CString text(commandLine ? commandLine : "");
    text.Trim();
    if (!text.IsEmpty() && text[0] == '"') {
        const int close = text.Find('"', 1);
        // For "C:\x.exe" -k the closing quote is at index 9, so Mid(1, 8) yields C:\x.exe. With no
        // closing quote, all the text after the opening one is taken.
        return close < 0 ? text.Mid(1) : text.Mid(1, close - 1);
    }
    // The search runs on a lower-case copy so that .EXE is found too, while the result keeps its
    // own case. For C:\x.exe -k the match is at 4 and Left(8) drops the argument.
    CString lower = text;
    lower.MakeLower();
    const int exe = lower.Find(".exe");
    return exe < 0 ? text : text.Left(exe + 4);
}

bool IsSpooler(const char* serviceName) {
    return serviceName && ::lstrcmpiA(serviceName, kSpoolerService) == 0;
}

// The service manager can report the spooler as stopped while its process is still shutting down
// and holding its program file. This polls the process list until the name has gone; 0 means it
// was still there after the last poll.
int WaitSpoolerProcessEnd(const char* serviceName) {
    CString program;
    GetServiceBinaryName(serviceName, program);
    for (int i = 0; i < kProcessEndPolls; ++i) {
        if (!IsProcessRunning(program))
            return 1;
        Seams().Sleep(kPollMs);
    }
    return 0;
}

} // namespace

int AnyLocalPrinterHasJobs() {
    const DWORD flags = PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_LOCAL;
    DWORD needed = 0, count = 0;
    // Called without a buffer just to learn the size; it fails by design, so its result is not
    // looked at and only needed counts.
    Seams().EnumPrinters(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0)
        return 0;
    std::vector<PRINTER_INFO_2A> buffer(needed / sizeof(PRINTER_INFO_2A) + 1);
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(PRINTER_INFO_2A));
    if (!Seams().EnumPrinters(flags, nullptr, 2, reinterpret_cast<BYTE*>(buffer.data()), bytes,
                              &needed, &count))
        return 0;
    for (DWORD i = 0; i < count && i < buffer.size(); ++i) {
        const PRINTER_INFO_2A& printer = buffer[i];
        // A port such as \\server\queue is a share on another machine. Such a printer can lack a
        // server name, so both fields are tested before it counts as local.
        const bool remotePort =
            printer.pPortName && std::strncmp(printer.pPortName, "\\\\", 2) == 0;
        const bool local = (!printer.pServerName || !*printer.pServerName) && !remotePort;
        if (local && printer.cJobs != 0)
            return 1;
    }
    return 0;
}

int GetRunningDependentServices(CStringArray& list) {
    ServiceHandle manager(
        Seams().OpenSCManager(nullptr, nullptr, GENERIC_READ | SC_MANAGER_ALL_ACCESS));
    if (!manager)
        return 0;
    ServiceHandle spooler(Seams().OpenService(manager, kSpoolerService, SERVICE_ALL_ACCESS));
    if (!spooler)
        return 0;
    std::vector<DependentService> dependents;
    if (!ListActiveDependents(spooler, dependents))
        return 0;
    // Emptied only once the listing has succeeded, so on a return of 0 the caller's list still has
    // its former contents.
    list.RemoveAll();
    for (const DependentService& d : dependents) {
        // The active services also include paused ones and those on their way to pausing or
        // stopping; these are left out, so a later restart does not start them.
        if (d.state == SERVICE_START_PENDING || d.state == SERVICE_RUNNING ||
            d.state == SERVICE_CONTINUE_PENDING)
            list.Add(d.name);
    }
    return 1;
}

DWORD QueryServiceState(const char* serviceName) {
    ServiceHandle manager(OpenManager());
    if (!manager)
        return 0;
    ServiceHandle service(Seams().OpenService(manager, serviceName, SERVICE_QUERY_STATUS));
    // The error is read while the return value is formed, before the manager handle's destructor
    // makes another system call that could replace it.
    if (!service)
        return ::GetLastError() == kServiceMissing ? kServiceMissing : 0;
    // The first query comes at once and later ones after a pause, so a service that stays
    // unreadable holds the caller for about 150 s before 0 is returned.
    for (int attempt = 0; attempt < kStatusQueryAttempts; ++attempt) {
        if (attempt > 0)
            Seams().Sleep(kPollMs);
        SERVICE_STATUS status{};
        if (Seams().QueryServiceStatus(service, &status))
            return status.dwCurrentState;
    }
    return 0;
}

int WaitServiceState(const char* serviceName, int mode) {
    if (mode != kWaitServiceStopped && mode != kWaitServiceRunning)
        return 1;
    int missing = 0;
    bool reached = false;
    for (int poll = 0; poll < kStatePolls && !reached; ++poll) {
        Seams().Sleep(kPollMs);
        const DWORD state = QueryServiceState(serviceName);
        // The count is not reset by other answers in between; the tenth missing answer in total
        // ends the wait.
        if (state == kServiceMissing && ++missing >= kMissingAnswersLimit)
            return 0;
        // The two modes are not mirror images: a paused service counts as stopped, but pending
        // states satisfy neither mode.
        if (mode == kWaitServiceRunning)
            reached = state == SERVICE_RUNNING;
        else
            reached = state == SERVICE_STOPPED || state == SERVICE_PAUSED;
    }
    if (!reached)
        return 0;
    if (mode == kWaitServiceStopped && IsSpooler(serviceName))
        return WaitSpoolerProcessEnd(serviceName);
    return 1;
}

int NetStartService(const char* serviceName) {
    {
        // The inner block closes both handles before the wait, which opens its own for each poll.
        ServiceHandle manager(OpenManager());
        if (!manager)
            return 0;
        ServiceHandle service(
            Seams().OpenService(manager, serviceName, SERVICE_START | SERVICE_QUERY_STATUS));
        if (!service)
            return 0;
        // A service that is already running is no failure; it goes on to the same wait, which then
        // confirms its state.
        if (!Seams().StartService(service, 0, nullptr) &&
            ::GetLastError() != ERROR_SERVICE_ALREADY_RUNNING)
            return 0;
    }
    return WaitServiceState(serviceName, kWaitServiceRunning);
}

int NetStopService(const char* serviceName) {
    {
        ServiceHandle manager(OpenManager());
        if (!manager)
            return 0;
        ServiceHandle service(Seams().OpenService(manager, serviceName,
                                                  SERVICE_STOP | SERVICE_QUERY_STATUS |
                                                      SERVICE_ENUMERATE_DEPENDENTS));
        if (!service)
            return 0;
        // A service with running dependants refuses to stop: they go first, the last
        // started first, as the manager lists them.
        std::vector<DependentService> dependents;
        // The result can be ignored: a failed listing leaves dependents empty, and the stop
        // request below then decides the outcome.
        ListActiveDependents(service, dependents);
        for (const DependentService& d : dependents) {
            ServiceHandle dependent(Seams().OpenService(manager, d.name, SERVICE_STOP));
            SERVICE_STATUS status{};
            // A dependent that cannot be opened or refuses the stop is passed over without a wait.
            // If it keeps running, the manager turns down the stop of the main service and 0 is
            // returned.
            if (dependent && Seams().ControlService(dependent, SERVICE_CONTROL_STOP, &status))
                WaitServiceState(d.name, kWaitServiceStopped);
        }
        SERVICE_STATUS status{};
        // A service that was not running already has the wanted state, so this error counts as
        // success.
        if (!Seams().ControlService(service, SERVICE_CONTROL_STOP, &status) &&
            ::GetLastError() != ERROR_SERVICE_NOT_ACTIVE)
            return 0;
    }
    // A stop whose wait runs out still counts: the caller's file wait guards what follows.
    WaitServiceState(serviceName, kWaitServiceStopped);
    return 1;
}

int RestartServices(const CStringArray& list) {
    int all = 1;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        int started = 0;
        // A service that fails all its tries lowers the overall result but does not keep the later
        // ones from being started. An empty list gives 1.
        for (int attempt = 0; attempt < kStartTries && !started; ++attempt)
            started = NetStartService(list[i]);
        if (!started)
            all = 0;
    }
    return all;
}

int WaitSpoolerFileFree() {
    // The program file itself, wherever the service runs it from: a bare name would be
    // looked for in the current folder, where it normally is not, and always seem free.
    CString path;
    if (!GetServiceProgramPath(kSpoolerService, path)) {
        char name[MAX_PATH];
        char system[MAX_PATH];
        const UINT n = ::GetSystemDirectoryA(system, MAX_PATH);
        // GetSystemDirectoryA returns 0 on failure and the size it would need when the buffer is
        // too small. With no usable path the answer is 1, the same as a file still in use.
        if (!GetSpoolerFileName(name, sizeof name) || n == 0 || n >= MAX_PATH)
            return 1;
        path.Format("%s\\%s", system, name);
    }
    // Checks first and sleeps after, so a free file costs no delay; a file that stays locked is
    // checked 101 times with 100 pauses between.
    for (int retry = 0; IsFileLocked(path); ++retry) {
        if (retry >= kFileFreeRetries)
            return 1;
        Seams().Sleep(kPollMs);
    }
    return 0;
}

int IsFileLocked(const char* path) {
    // A share mode of 0 makes the open fail while anyone else has the file open, and asking for
    // write access makes it fail while the program is running. OPEN_EXISTING keeps the test from
    // creating the file.
    HANDLE file = ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Only these two errors mean that another holder is in the way; a file that does not
        // exist, for one, gives 0.
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? 1 : 0;
    }
    ::CloseHandle(file);
    return 0;
}

int GetServiceProgramPath(const char* serviceName, CString& out) {
    ServiceHandle manager(OpenManager());
    if (!manager)
        return 0;
    ServiceHandle service(Seams().OpenService(manager, serviceName, SERVICE_QUERY_CONFIG));
    if (!service)
        return 0;
    DWORD needed = 0;
    Seams().QueryServiceConfig(service, nullptr, 0, &needed);
    if (needed == 0)
        return 0;
    // The structure and the strings it points to share one block, so a vector of the structure
    // type gives both the alignment and enough bytes.
    std::vector<QUERY_SERVICE_CONFIGA> buffer(needed / sizeof(QUERY_SERVICE_CONFIGA) + 1);
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(QUERY_SERVICE_CONFIGA));
    if (!Seams().QueryServiceConfig(service, buffer.data(), bytes, &needed))
        return 0;
    const CString program = ProgramOfCommandLine(buffer[0].lpBinaryPathName);
    char expanded[MAX_PATH];
    const DWORD n = ::ExpandEnvironmentStringsA(program, expanded, sizeof expanded);
    // The returned length counts the terminating null, and a value above the buffer size means the
    // text did not fit; the path is then handed back with its variables unexpanded.
    out = n > 0 && n <= sizeof expanded ? CString(expanded) : program;
    return 1;
}

int GetServiceBinaryName(const char* serviceName, CString& out) {
    CString path;
    if (!GetServiceProgramPath(serviceName, path))
        return 0;
    // C:\x\spoolsv.exe becomes spoolsv.exe, the form in which process names are compared; a path
    // without a backslash is returned whole.
    const int slash = path.ReverseFind('\\');
    out = slash < 0 ? path : path.Mid(slash + 1);
    return 1;
}

int IsProcessRunning(const char* moduleBaseName) {
    std::vector<DWORD> ids(kMaxProcessIds);
    DWORD bytes = 0;
    if (!Seams().EnumProcesses(ids.data(), kMaxProcessIds * sizeof(DWORD), &bytes))
        return 0;
    const DWORD count = bytes / sizeof(DWORD);
    for (DWORD i = 0; i < count && i < kMaxProcessIds; ++i) {
        char name[MAX_PATH] = {};
        // A process whose name cannot be read is skipped, which is usual for system processes or
        // ones that ended after the listing.
        if (Seams().GetProcessBaseName(ids[i], name, sizeof name) &&
            ::lstrcmpA(name, moduleBaseName ? moduleBaseName : "") == 0)
            return 1;
    }
    return 0;
}

int GetSpoolerFileName(char* out, size_t size) {
    static const char kName[] = "spoolsv.exe";
    // The size includes the terminating null: 12 bytes are enough, 11 give 0 and leave the buffer
    // untouched.
    if (!out || size < sizeof kName)
        return 0;
    std::memcpy(out, kName, sizeof kName);
    return 1;
}
