/*
 * Opens a parallel port at the device behind the spooler's redirection and then passes I/O
 * straight to that handle. Open chooses by system class: class 1 opens the name as given, the
 * others look up the port's targets, define a device of their own and open that. Close takes the
 * definition away again, so a successful open needs its Close. Device calls go through the portdev
 * table, except SetCommTimeouts.
 */
#include "portio/LptIoPort.h"

#include "portio/PortDevices.h"

#include <string>
#include <vector>

namespace {

const char kSpoolerPipe[] = "\\Device\\NamedPipe\\Spooler\\";

// The strings of a target list, within the count the query returned.
std::vector<std::string> SplitTargets(const char* list, DWORD count) {
    // Each string ends at a zero or at count, so a last string without its zero is still taken.
    // The list's closing zero yields an empty last entry: "A\0B\0\0" with count 5 gives "A", "B"
    // and "".
    std::vector<std::string> targets;
    DWORD start = 0;
    while (start < count) {
        DWORD end = start;
        while (end < count && list[end] != 0)
            ++end;
        targets.emplace_back(list + start, end - start);
        start = end + 1;
    }
    return targets;
}

} // namespace

BOOL CLptIoPort::Open(const char* portName, DWORD desiredAccess) {
    m_osClass = GetOsClass();
    char name[MAX_PATH];
    PortNameWithoutColon(portName, name);
    BOOL ok = FALSE;
    if (m_osClass == 1) {
        m_native = portdev::Calls().createFile(portName, desiredAccess, 0, nullptr, OPEN_EXISTING,
                                               0, nullptr);
        ok = m_native != INVALID_HANDLE_VALUE;
    } else {
        ok = OpenNonSpooled(name, desiredAccess, m_osClass == 2);
    }
    // A failed CreateFile leaves INVALID_HANDLE_VALUE in m_native; it is reset so that a port that
    // is not open holds null.
    if (!ok) {
        m_native = nullptr;
        return FALSE;
    }
    StorePortName(name);
    return TRUE;
}

BOOL CLptIoPort::Open2(const char* portName, const char*, DWORD desiredAccess) {
    return Open(portName, desiredAccess);
}

BOOL CLptIoPort::OpenNonSpooled(const char* name, DWORD desiredAccess, bool nt4) {
    std::vector<char> buffer(MAX_PATH, 0);
    DWORD count =
        portdev::Calls().queryDosDevice(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    // NT 4 reports how long a target list may grow; later systems get one fixed buffer.
    while (nt4 && count == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER &&
           buffer.size() < 0x100000) {
        // Doubling from 260 bytes stops once the size reaches 0x100000, so the last try is made
        // with 1,064,960 bytes.
        buffer.assign(buffer.size() * 2, 0);
        count =
            portdev::Calls().queryDosDevice(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    }
    if (count == 0)
        return FALSE;
    if (count > buffer.size())
        count = static_cast<DWORD>(buffer.size());

    // The spooler points the port at its own pipe; the device is the target after it.
    std::string spoolerTarget = std::string(kSpoolerPipe) + name;
    std::vector<std::string> targets = SplitTargets(buffer.data(), count);
    size_t pick = 0;
    // QueryDosDevice lists the current mapping first and older ones after it. For LPT1 with the
    // spooler's pipe in front of \Device\Parallel0, pick becomes 1. On NT 4 several pipe entries
    // in a row are skipped, elsewhere at most one.
    if (nt4) {
        while (pick < targets.size() &&
               lstrcmpiA(targets[pick].c_str(), spoolerTarget.c_str()) == 0)
            ++pick;
    } else if (!targets.empty() && lstrcmpiA(targets[0].c_str(), spoolerTarget.c_str()) == 0) {
        pick = 1;
    }
    std::string target = pick < targets.size() ? targets[pick] : std::string();

    std::string device = std::string("NONSPOOLED_") + name;
    portdev::Calls().defineDosDevice(DDD_RAW_TARGET_PATH, device.c_str(), target.c_str());
    // Share mode 0 makes the open exclusive, and without FILE_FLAG_OVERLAPPED the handle is
    // synchronous, which is why Read and Write pass no OVERLAPPED.
    m_native = portdev::Calls().createFile(("\\\\.\\" + device).c_str(), desiredAccess, 0, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
    if (m_native == INVALID_HANDLE_VALUE) {
        // Removing the definition makes another system call that may change the last error, so the
        // reason for the failed open is kept across it.
        DWORD error = GetLastError();
        RemoveNonSpooledDevice(name);
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

void CLptIoPort::RemoveNonSpooledDevice(const char* name) {
    std::string device = std::string("NONSPOOLED_") + name;
    portdev::Calls().defineDosDevice(DDD_REMOVE_DEFINITION, device.c_str(), nullptr);
}

BOOL CLptIoPort::Close(HANDLE native) {
    if (native && native != INVALID_HANDLE_VALUE)
        portdev::Calls().closeHandle(native);
    m_native = nullptr;
    // Every open but the Windows 95 one defined a DOS device of ours; it goes with the port.
    if (m_osClass != 1)
        RemoveNonSpooledDevice(m_portName);
    return TRUE;
}

BOOL CLptIoPort::Read(HANDLE native, void* buffer, DWORD size, DWORD* count) {
    return portdev::Calls().readFile(native, buffer, size, count, nullptr);
}

BOOL CLptIoPort::Write(HANDLE native, const void* buffer, DWORD size, DWORD* count) {
    return portdev::Calls().writeFile(native, buffer, size, count, nullptr);
}

BOOL CLptIoPort::IoControl(HANDLE native, DWORD code, void* in, DWORD inSize, void* out,
                           DWORD outSize, DWORD* count) {
    return portdev::Calls().deviceIoControl(native, code, in, inSize, out, outSize, count, nullptr);
}

BOOL CLptIoPort::SetTimeouts(HANDLE native, COMMTIMEOUTS* timeouts) {
    if (!timeouts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return SetCommTimeouts(native, timeouts);
}
