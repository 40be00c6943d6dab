/*
 * Wraps Win32 calls in a table of replaceable functions and keeps one such table for the process.
 * Code that calls through Seams() reaches whatever member is installed at that moment. RealSeams
 * builds a new table of real calls each time, and ResetSeams assigns one over the shared table. No
 * lock guards the table, so members must not be replaced while another thread calls through them.
 */
#include "classlib/Seams.h"

#include <psapi.h>
#include <shellapi.h>
#include <winspool.h>

// The shell exports the check-box message box, but the SDK headers we build with do not
// declare it for every target; the declaration is ours.
extern "C" __declspec(dllimport) int WINAPI
    SHMessageBoxCheckA(HWND owner, LPCSTR text, LPCSTR caption, UINT style, int defaultResult,
                       LPCSTR registryValue);

namespace {

// The name is emptied at the start and again on failure, so a caller with a usable buffer finds a
// terminated string whatever the result.
bool RealProcessBaseName(DWORD processId, char* name, DWORD size) {
    if (!name || size == 0)
        return false;
    name[0] = '\0';
    // EnumProcessModules and GetModuleBaseNameA need both rights, as they read the module list
    // from the other process's memory.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process)
        return false;
    HMODULE first = nullptr;
    DWORD needed = 0;
    // There is room for one handle only, which is enough: the first module is the program file
    // itself. A larger count in needed is no failure.
    bool ok = EnumProcessModules(process, &first, sizeof first, &needed) && needed > 0 &&
              GetModuleBaseNameA(process, first, name, size) > 0;
    CloseHandle(process);
    if (!ok)
        name[0] = '\0';
    return ok;
}

} // namespace

SystemSeams RealSeams() {
    SystemSeams s;
    s.MessageBox = [](HWND owner, const char* text, const char* caption, UINT style) {
        return ::MessageBoxA(owner, text, caption, style);
    };
    s.MessageBoxCheck = [](HWND owner, const char* text, const char* caption, UINT style,
                           int defaultResult, const char* registryValue) {
        return ::SHMessageBoxCheckA(owner, text, caption, style, defaultResult, registryValue);
    };
    // The caller owns the returned item list and releases it with CoTaskMemFree; null means the
    // user cancelled.
    s.BrowseForFolder = [](BROWSEINFOA* info) { return ::SHBrowseForFolderA(info); };
    s.GetOpenFileName = [](OPENFILENAMEA* request) { return ::GetOpenFileNameA(request); };
    s.GetSaveFileName = [](OPENFILENAMEA* request) { return ::GetSaveFileNameA(request); };
    // The result is no real module handle: a value above 32 means success, a lower one is an error
    // code.
    s.ShellExecute = [](HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* folder, int show) {
        return ::ShellExecuteA(owner, verb, file, parameters, folder, show);
    };

    s.Sleep = [](DWORD milliseconds) { ::Sleep(milliseconds); };
    // The count wraps to 0 after about 49.7 days, so elapsed time should be taken as an unsigned
    // difference.
    s.GetTickCount = [] { return ::GetTickCount(); };

    // The nulls passed below give default security and this process's environment. After a success
    // the caller has to close both handles in process.
    s.CreateProcess = [](const char* application, char* commandLine, BOOL inheritHandles,
                         DWORD creationFlags, const char* folder, STARTUPINFOA* startup,
                         PROCESS_INFORMATION* process) {
        return ::CreateProcessA(application, commandLine, nullptr, nullptr, inheritHandles,
                                creationFlags, nullptr, folder, startup, process);
    };
    // A short array is not reported as an error: when bytesNeeded equals bytes, there may be more
    // processes and a larger array is needed.
    s.EnumProcesses = [](DWORD* processIds, DWORD bytes, DWORD* bytesNeeded) {
        return ::EnumProcesses(processIds, bytes, bytesNeeded);
    };
    s.GetProcessBaseName = RealProcessBaseName;

    s.OpenSCManager = [](const char* machine, const char* database, DWORD access) {
        return ::OpenSCManagerA(machine, database, access);
    };
    s.OpenService = [](SC_HANDLE manager, const char* service, DWORD access) {
        return ::OpenServiceA(manager, service, access);
    };
    s.QueryServiceStatus = [](SC_HANDLE service, SERVICE_STATUS* status) {
        return ::QueryServiceStatus(service, status);
    };
    // Meant to be called twice: with too small a buffer it fails and sets bytesNeeded, the size
    // for the second call.
    s.QueryServiceConfig = [](SC_HANDLE service, QUERY_SERVICE_CONFIGA* config, DWORD bytes,
                              DWORD* bytesNeeded) {
        return ::QueryServiceConfigA(service, config, bytes, bytesNeeded);
    };
    s.EnumDependentServices = [](SC_HANDLE service, DWORD state, ENUM_SERVICE_STATUSA* services,
                                 DWORD bytes, DWORD* bytesNeeded, DWORD* count) {
        return ::EnumDependentServicesA(service, state, services, bytes, bytesNeeded, count);
    };
    s.StartService = [](SC_HANDLE service, DWORD argumentCount, const char** arguments) {
        return ::StartServiceA(service, argumentCount, arguments);
    };
    s.ControlService = [](SC_HANDLE service, DWORD control, SERVICE_STATUS* status) {
        return ::ControlService(service, control, status);
    };
    // Serves both manager and service handles, which CloseHandle must not be given.
    s.CloseServiceHandle = [](SC_HANDLE handle) { return ::CloseServiceHandle(handle); };

    s.EnumPrinters = [](DWORD flags, char* name, DWORD level, BYTE* buffer, DWORD bytes,
                        DWORD* bytesNeeded, DWORD* count) {
        return ::EnumPrintersA(flags, name, level, buffer, bytes, bytesNeeded, count);
    };
    return s;
}

SystemSeams& Seams() {
    // A function-local table: global constructors of other modules may already need it.
    static SystemSeams table = RealSeams();
    return table;
}

// Assigns into the existing table, so references obtained from Seams() earlier stay valid and see
// the real calls again.
void ResetSeams() {
    Seams() = RealSeams();
}
