/*
 * Drives a printer port directly through the function table of the print monitor that owns it.
 * Opening takes the port mutex, finds or accepts the monitor's library, loads it, copies its table
 * and starts a document on the port; reads, writes and control calls then go straight through the
 * copied table. Library, table and mutex are held together from a successful open until Close, and
 * a failed open gives all of them back. Transfers need an open port, because the table is empty
 * before opening and after closing.
 */
#include "portio/ExtIoPort.h"

#include "portio/PortDevices.h"
#include "portio/PortNames.h"

#include <string>
#include <vector>

namespace {

using InitializePrintMonitorFn = MonitorTableEx*(WINAPI*)(LPWSTR registryRoot);

// Has the layout of the Win32 DOC_INFO_1 structure, which is why startDocPort is called with level
// 1.
struct DocInfo1 {
    LPWSTR docName;
    LPWSTR outputFile;
    LPWSTR dataType;
};

// "C:\mon.dll" and "\\host\share\mon.dll" count as absolute. "C:mon.dll" and "\mon.dll" do not,
// since they still depend on the current folder or drive.
bool IsAbsolutePath(const char* path) {
    return (path[0] != 0 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           (path[0] == '\\' && path[1] == '\\');
}

// A monitor named by its file alone comes from the program or the system folder, never from
// the current folder or along PATH; a full path is taken as it stands.
HMODULE LoadMonitorLibrary(const char* file) {
    // The altered search path makes Windows look for the library's own dependencies in the
    // library's folder; the flag is only defined for absolute paths.
    if (IsAbsolutePath(file))
        return LoadLibraryExA(file, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return LoadLibraryExA(file, nullptr,
                          LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

} // namespace

BOOL FindMonitorDll(const char* portName, char (&library)[MAX_PATH]) {
    std::vector<portdev::PortInfo> ports;
    if (!portdev::ListPorts(ports))
        return FALSE;
    const portdev::PortInfo* found = nullptr;
    for (const portdev::PortInfo& p : ports) {
        // Port names are compared without regard to case, and the first match wins. Entries
        // without a name are skipped.
        if (p.hasName && lstrcmpiA(p.name.c_str(), portName) == 0) {
            found = &p;
            break;
        }
    }
    if (!found || !found->hasMonitor || found->monitor.empty()) {
        SetLastError(ERROR_UNKNOWN_PORT);
        return FALSE;
    }
    // The system's USB port monitor registers its ports under the local monitor's name.
    std::string monitor = found->monitor;
    if (IsUsbPrnPortName(portName) && lstrcmpiA(monitor.c_str(), "Local Port") == 0)
        monitor = "SYSFMON";
    std::string driver;
    LONG rc = portdev::ReadMonitorDriver(monitor.c_str(), driver);
    if (rc != ERROR_SUCCESS) {
        // The registry read returns its error code, so it is put into the last error, where
        // callers of this function look.
        SetLastError(static_cast<DWORD>(rc));
        return FALSE;
    }
    // Cuts the name to 259 characters plus the terminating NUL if it is longer.
    lstrcpynA(library, driver.c_str(), MAX_PATH);
    return TRUE;
}

BOOL CExtIoPortNT::Open(const char* portName, DWORD) {
    // The mutex comes first, so a busy port is refused before any port list is read or library
    // loaded.
    if (!CreatePortMutex(portName))
        return FALSE;
    char library[MAX_PATH];
    if (!FindMonitorDll(portName, library)) {
        // The error is saved because closing the mutex handle may overwrite it.
        DWORD error = GetLastError();
        ClosePortMutex();
        SetLastError(error);
        return FALSE;
    }
    // No cleanup is needed here: on failure OpenWithMonitor releases the mutex itself.
    return OpenWithMonitor(portName, library);
}

BOOL CExtIoPortNT::Open2(const char* portName, const char* monitorFile, DWORD) {
    if (!CreatePortMutex(portName))
        return FALSE;
    return OpenWithMonitor(portName, monitorFile);
}

BOOL CExtIoPortNT::OpenWithMonitor(const char* portName, const char* monitorFile) {
    BOOL ok = FALSE;
    HANDLE port = nullptr;
    do {
        if (!m_library)
            m_library = LoadMonitorLibrary(monitorFile);
        if (!m_library)
            break;
        auto initialize = reinterpret_cast<InitializePrintMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(m_library, "InitializePrintMonitor")));
        if (!initialize)
            break;
        MonitorTableEx* table = initialize(nullptr);
        // The table must cover all 14 entries, 112 bytes on a 64-bit system; copying a shorter one
        // would read past its end.
        if (!table || table->size < sizeof(MonitorTable)) {
            SetLastError(ERROR_INVALID_DATA);
            break;
        }
        m_table = table->table;
        // setPortTimeOuts is left out of this check because a monitor may lack it; SetTimeouts
        // tests for it at each call.
        if (!m_table.openPort || !m_table.closePort || !m_table.startDocPort ||
            !m_table.endDocPort || !m_table.readPort || !m_table.writePort ||
            !m_table.getPrinterDataFromPort) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            break;
        }
        WCHAR wideName[520];
        if (!MultiByteToWideChar(CP_ACP, 0, portName, -1, wideName, 520))
            break;
        if (!m_table.openPort(wideName, &port))
            break;
        // A monitor may report success and still give no handle. The open then succeeds with a
        // null native handle and no document, and Close skips the matching calls when it gets
        // null.
        if (port) {
            DocInfo1 doc = {nullptr, nullptr, nullptr};
            if (!m_table.startDocPort(port, nullptr, 0, 1, reinterpret_cast<LPBYTE>(&doc))) {
                DWORD error = GetLastError();
                m_table.closePort(port);
                SetLastError(error);
                break;
            }
        }
        ok = TRUE;
    } while (false);

    if (!ok) {
        // The cleanup calls can change the last error, so the cause of the failure is saved and
        // restored around them. The mutex goes last, so the port stays reserved until the library
        // is released.
        DWORD error = GetLastError();
        Unload();
        ClosePortMutex();
        m_native = nullptr;
        SetLastError(error);
        return FALSE;
    }
    m_native = port;
    StorePortName(portName);
    return TRUE;
}

void CExtIoPortNT::Unload() {
    if (m_library)
        FreeLibrary(m_library);
    m_library = nullptr;
    // The entries point into the library just released, so they must not outlive it.
    m_table = MonitorTable();
}

BOOL CExtIoPortNT::Close(HANDLE native) {
    // A loaded library is the mark of an open port, so a second Close fails here instead of
    // calling through an empty table.
    if (!m_library) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (native) {
        // Undoes the open in reverse: the document ends before its port is closed, and both happen
        // while the library is still loaded.
        m_table.endDocPort(native);
        m_table.closePort(native);
    }
    Unload();
    ClosePortMutex();
    m_native = nullptr;
    return TRUE;
}

BOOL CExtIoPortNT::Read(HANDLE native, void* buffer, DWORD size, DWORD* count) {
    return m_table.readPort(native, static_cast<LPBYTE>(buffer), size, count);
}

BOOL CExtIoPortNT::Write(HANDLE native, const void* buffer, DWORD size, DWORD* count) {
    // The monitor's signature takes a non-const buffer; it only reads from it.
    return m_table.writePort(native, static_cast<LPBYTE>(const_cast<void*>(buffer)), size, count);
}

BOOL CExtIoPortNT::IoControl(HANDLE native, DWORD code, void* in, DWORD inSize, void* out,
                             DWORD outSize, DWORD* count) {
    // Both sizes are passed on unchanged; the casts to wide strings only satisfy the monitor's
    // signature and convert no data.
    return m_table.getPrinterDataFromPort(native, code, nullptr, static_cast<LPWSTR>(in), inSize,
                                          static_cast<LPWSTR>(out), outSize, count);
}

BOOL CExtIoPortNT::SetTimeouts(HANDLE native, COMMTIMEOUTS* timeouts) {
    if (!m_table.setPortTimeOuts) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (!timeouts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return m_table.setPortTimeOuts(native, timeouts, 0);
}
