/*
 * Answers the port library's system calls from a machine that a test describes, so that no real
 * port or printer is needed. A test resets the machine with a registry key, describes devices,
 * ports and ioctl answers through the setters, and gives the library the table from Calls(). The
 * functions in that table carry no object pointer, so they reach the one shared machine through
 * Get(). Handles and pipe traffic are real; ioctls and the USB interface list are answered from
 * the machine alone, and several other calls go on to Windows when the test has set nothing for
 * them. The journal and the call list record what the library did.
 */
#include "tests/portio/StandInMachine.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace porttest {
namespace {

const char kMonitorsKey[] = "System\\CurrentControlSet\\Control\\Print\\Monitors\\";
const GUID kUsbPrintClass = {
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};
// No real list stands behind this value; it is only handed out and compared, and must never reach
// the real SetupAPI.
const HDEVINFO kInterfaceList = reinterpret_cast<HDEVINFO>(static_cast<ULONG_PTR>(0x5E7));
// The real GetOverlappedResult reports this status as ERROR_OPERATION_ABORTED.
const ULONG_PTR kStatusCancelled = 0xC0000120;

// DOS device names ignore case, so names pass through here both when stored and when looked up:
// "lpt1" and "LPT1" meet at one key. Only ASCII letters change, whatever the locale.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A DOS device names a pipe "\Device\NamedPipe\x"; CreateFile knows it as "\\.\pipe\x".
std::string Win32Path(const std::string& target) {
    static const char kPipeDevice[] = "\\Device\\NamedPipe\\";
    if (_strnicmp(target.c_str(), kPipeDevice, sizeof(kPipeDevice) - 1) == 0)
        return "\\\\.\\pipe\\" + target.substr(sizeof(kPipeDevice) - 1);
    return target;
}

// Creates any missing keys on the path as well. For a REG_SZ value the size has to count the
// terminating zero.
void SetValue(const std::string& key, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY h = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(h, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(h);
}

} // namespace

struct StandInCalls {
    static StandInMachine& M() { return StandInMachine::Get(); }
    // Called before the real work, so a call that then fails is in the list too, in the order the
    // library made it.
    static void Record(const char* name, HANDLE h) { M().calls.push_back({name, h}); }

    static HANDLE WINAPI CreateFile(LPCSTR path, DWORD access, DWORD share,
                                    LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                    HANDLE model) {
        // Only names in the "\\.\" form are looked up among the definitions. If LPT9 is defined as
        // "\Device\NamedPipe\x", opening "\\.\LPT9" opens "\\.\pipe\x"; a name without a
        // definition goes to Windows unchanged.
        std::string target = path;
        if (strncmp(path, "\\\\.\\", 4) == 0) {
            auto it = M().m_defined.find(Upper(path + 4));
            if (it != M().m_defined.end()) {
                // A definition with an empty target exists but leads nowhere, so the open fails
                // without asking Windows.
                if (it->second.empty()) {
                    SetLastError(ERROR_PATH_NOT_FOUND);
                    return INVALID_HANDLE_VALUE;
                }
                target = Win32Path(it->second);
            }
        }
        HANDLE h =
            ::CreateFileA(target.c_str(), access, share, security, disposition, flags, model);
        // A failed open leaves the previous device in place.
        if (h != INVALID_HANDLE_VALUE)
            M().lastDevice = h;
        return h;
    }

    static BOOL WINAPI ReadFile(HANDLE h, LPVOID buffer, DWORD size, LPDWORD done,
                                LPOVERLAPPED overlapped) {
        Record("ReadFile", h);
        // Counted before the hook runs, so the first read is number 1 and reads that the hook
        // fails are counted as well.
        int read = ++M().m_reads;
        if (M().beforeRead) {
            DWORD error = M().beforeRead(read);
            // A nonzero error fails this read without touching the pipe, so bytes waiting there
            // remain for a later read. Zero lets the read go ahead.
            if (error != 0) {
                SetLastError(error);
                return FALSE;
            }
        }
        return ::ReadFile(h, buffer, size, done, overlapped);
    }

    static BOOL WINAPI WriteFile(HANDLE h, LPCVOID buffer, DWORD size, LPDWORD done,
                                 LPOVERLAPPED overlapped) {
        Record("WriteFile", h);
        return ::WriteFile(h, buffer, size, done, overlapped);
    }

    static BOOL WINAPI DeviceIoControl(HANDLE h, DWORD code, LPVOID, DWORD inSize, LPVOID out,
                                       DWORD outSize, LPDWORD returned, LPOVERLAPPED overlapped) {
        Record("DeviceIoControl", h);
        char line[96];
        // Code 0x1234 with no input and 64 bytes of output gives "ioctl 1234 in=0 out=64". The
        // line is written before the answer is looked up, so refused ioctls appear in the journal
        // too.
        snprintf(line, sizeof(line), "ioctl %lX in=%lu out=%lu\n", static_cast<unsigned long>(code),
                 static_cast<unsigned long>(inSize), static_cast<unsigned long>(outSize));
        M().journal += line;
        auto it = M().m_ioctls.find(code);
        // A code the test has not set is refused, as by a driver that does not know it.
        if (it == M().m_ioctls.end()) {
            SetLastError(ERROR_INVALID_FUNCTION);
            return FALSE;
        }
        const StandInMachine::Ioctl& answer = it->second;
        if (answer.kind == StandInMachine::Ioctl::kError) {
            SetLastError(answer.error);
            return FALSE;
        }
        if (answer.kind == StandInMachine::Ioctl::kHangs) {
            // An ioctl can only be left pending when the caller gave an OVERLAPPED to follow it
            // with.
            if (!overlapped) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            // STATUS_PENDING makes the real GetOverlappedResult see an unfinished request, and the
            // event is left unsignalled. The pointer is kept for CancelIo to write through, so the
            // caller's OVERLAPPED must stay alive until then.
            overlapped->Internal = STATUS_PENDING;
            overlapped->InternalHigh = 0;
            M().m_pending.push_back(overlapped);
            SetLastError(ERROR_IO_PENDING);
            return FALSE;
        }
        // A reply longer than the output buffer is cut to fit and still succeeds: 10 bytes into a
        // buffer of 4 gives 4.
        DWORD n = static_cast<DWORD>(answer.reply.size() < outSize ? answer.reply.size() : outSize);
        if (n > 0)
            memcpy(out, answer.reply.data(), n);
        if (returned)
            *returned = n;
        // The request is finished at once, but its status, byte count and event are filled in as
        // well, so a caller that goes on to GetOverlappedResult gets the same answer.
        if (overlapped) {
            overlapped->Internal = 0;
            overlapped->InternalHigh = n;
            if (overlapped->hEvent)
                SetEvent(overlapped->hEvent);
        }
        return TRUE;
    }

    static BOOL WINAPI GetOverlappedResult(HANDLE h, LPOVERLAPPED overlapped, LPDWORD done,
                                           BOOL wait) {
        Record("GetOverlappedResult", h);
        // The real call serves for ioctls too, because it reads the status and byte count that
        // DeviceIoControl and CancelIo wrote into the OVERLAPPED.
        return ::GetOverlappedResult(h, overlapped, done, wait);
    }

    static BOOL WINAPI CancelIo(HANDLE h) {
        Record("CancelIo", h);
        bool hadPending = !M().m_pending.empty();
        // Finishes the hanging ioctls by hand, since Windows knows nothing of them. The status
        // must be written before the event is set, or a thread woken by the event could still read
        // the request as pending.
        for (OVERLAPPED* overlapped : M().m_pending) {
            overlapped->Internal = kStatusCancelled;
            overlapped->InternalHigh = 0;
            SetEvent(overlapped->hEvent);
        }
        M().m_pending.clear();
        // The real call stands first so that it runs every time and cancels pipe requests as well.
        // With the operands swapped, a hanging ioctl would leave those running.
        return ::CancelIo(h) || hadPending;
    }

    static BOOL WINAPI CloseHandle(HANDLE h) {
        Record("CloseHandle", h);
        return ::CloseHandle(h);
    }

    static DWORD WINAPI QueryDosDevice(LPCSTR name, LPSTR targets, DWORD size) {
        std::string list;
        auto listed = M().m_dosTargets.find(Upper(name));
        auto defined = M().m_defined.find(Upper(name));
        // Targets listed by the test win over a definition made through DefineDosDevice, and only
        // a name with neither goes to Windows.
        if (listed != M().m_dosTargets.end()) {
            for (const std::string& t : listed->second)
                list += t + '\0';
        } else if (defined != M().m_defined.end()) {
            list = defined->second + '\0';
        } else {
            return ::QueryDosDeviceA(name, targets, size);
        }
        // The list ends with a second zero: targets "A" and "B" become A, 0, B, 0, 0, and the
        // result is 5, both closing zeros counted.
        list += '\0';
        if (list.size() > size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        memcpy(targets, list.data(), list.size());
        return static_cast<DWORD>(list.size());
    }

    // Definitions stay inside the machine: a test never changes the prefix's DOS devices.
    static BOOL WINAPI DefineDosDevice(DWORD flags, LPCSTR name, LPCSTR target) {
        if (flags & DDD_REMOVE_DEFINITION) {
            M().journal += std::string("remove ") + name + "\n";
            // The journal already has its line here, so an attempt to remove an unknown name shows
            // up there even though it fails.
            if (M().m_defined.erase(Upper(name)) == 0) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return FALSE;
            }
            return TRUE;
        }
        M().journal += std::string("define ") + name + " " + (target ? target : "") + "\n";
        // A new definition replaces the old one for the same name, so one removal is enough to
        // drop it. A null target is stored as an empty one, which CreateFile refuses.
        M().m_defined[Upper(name)] = target ? target : "";
        return TRUE;
    }

    static BOOL WINAPI EnumPorts(LPSTR server, DWORD level, LPBYTE buffer, DWORD size,
                                 LPDWORD needed, LPDWORD returned) {
        const auto& ports = M().m_ports;
        // Without ports of the test's own, the library sees those of the system.
        if (ports.empty())
            return ::EnumPortsA(server, level, buffer, size, needed, returned);
        if (level != 2) {
            SetLastError(ERROR_INVALID_LEVEL);
            return FALSE;
        }
        // The buffer holds all the structures first and then their strings. One port "LPT1:" with
        // monitor "Mon" needs one structure plus 6 and 4 bytes; an absent string takes no room.
        DWORD need = static_cast<DWORD>(ports.size() * sizeof(PORT_INFO_2A));
        for (const auto& p : ports)
            need += static_cast<DWORD>((p.hasName ? p.name.size() + 1 : 0) +
                                       (p.hasMonitor ? p.monitor.size() + 1 : 0));
        *needed = need;
        *returned = 0;
        // The needed size is already set at this point, so a caller can ask with no buffer and
        // come back with one large enough.
        if (!buffer || size < need) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        auto* info = reinterpret_cast<PORT_INFO_2A*>(buffer);
        char* text = reinterpret_cast<char*>(buffer + ports.size() * sizeof(PORT_INFO_2A));
        // Copies a string with its zero into the text area and moves on past it, so the strings
        // lie in the order in which they are placed.
        auto place = [&text](const std::string& s) {
            memcpy(text, s.c_str(), s.size() + 1);
            char* at = text;
            text += s.size() + 1;
            return at;
        };
        for (size_t i = 0; i < ports.size(); ++i) {
            // Clearing the structure leaves null pointers for a name or monitor the test gave as
            // null.
            info[i] = PORT_INFO_2A();
            if (ports[i].hasName)
                info[i].pPortName = place(ports[i].name);
            if (ports[i].hasMonitor)
                info[i].pMonitorName = place(ports[i].monitor);
        }
        *returned = static_cast<DWORD>(ports.size());
        return TRUE;
    }

    // The monitors' keys are the test's own, below its registry key.
    static LONG WINAPI RegOpenKeyEx(HKEY root, LPCSTR subKey, DWORD options, REGSAM access,
                                    PHKEY key) {
        // Once a monitor has been set, the prefix is exchanged and the rest kept:
        // "...\Print\Monitors\Foo" under HKEY_LOCAL_MACHINE opens "<registry key>\Monitors\Foo"
        // under HKEY_CURRENT_USER. The comparison ignores case, as the registry does.
        const size_t n = sizeof(kMonitorsKey) - 1;
        if (M().m_monitors && root == HKEY_LOCAL_MACHINE && subKey &&
            _strnicmp(subKey, kMonitorsKey, n) == 0)
            return ::RegOpenKeyExA(HKEY_CURRENT_USER,
                                   (M().m_registryKey + "\\Monitors\\" + (subKey + n)).c_str(),
                                   options, access, key);
        return ::RegOpenKeyExA(root, subKey, options, access, key);
    }

    static BOOL WINAPI GetVersionEx(LPOSVERSIONINFOA version) {
        if (!M().m_os)
            return ::GetVersionExA(version);
        // Only the platform and major version are written; the other fields stay as the caller
        // left them.
        version->dwPlatformId = M().m_platformId;
        version->dwMajorVersion = M().m_major;
        return TRUE;
    }

    static HDEVINFO WINAPI GetClassDevs(const GUID* classGuid, PCSTR, HWND, DWORD flags) {
        // Answers only the request for USB printer interfaces that are present, with exactly these
        // two flags.
        if (!classGuid || memcmp(classGuid, &kUsbPrintClass, sizeof(GUID)) != 0 ||
            flags != (DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        return kInterfaceList;
    }

    static BOOL WINAPI EnumInterfaces(HDEVINFO set, PSP_DEVINFO_DATA, const GUID* classGuid,
                                      DWORD index, PSP_DEVICE_INTERFACE_DATA data) {
        if (set != kInterfaceList || memcmp(classGuid, &kUsbPrintClass, sizeof(GUID)) != 0 ||
            data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (index >= M().m_usbPaths.size()) {
            // The code that ends the list comes from usbEnd, so a test can make the enumeration
            // stop with another error.
            SetLastError(M().usbEnd);
            return FALSE;
        }
        data->InterfaceClassGuid = kUsbPrintClass;
        data->Flags = SPINT_ACTIVE;
        // Reserved carries the position to OpenInterfaceKey and InterfaceDetail, which take the 1
        // off again. The first interface gets 1 and leads to key "Usb\0" and path 0.
        data->Reserved = index + 1;
        return TRUE;
    }

    static HKEY WINAPI OpenInterfaceKey(HDEVINFO, PSP_DEVICE_INTERFACE_DATA data, DWORD,
                                        REGSAM access) {
        HKEY key = nullptr;
        std::string path = M().m_registryKey + "\\Usb\\" + std::to_string(data->Reserved - 1);
        // Failure is INVALID_HANDLE_VALUE rather than null, as with the SetupAPI call this stands
        // for.
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &key) != ERROR_SUCCESS)
            return static_cast<HKEY>(INVALID_HANDLE_VALUE);
        return key;
    }

    static BOOL WINAPI InterfaceDetail(HDEVINFO, PSP_DEVICE_INTERFACE_DATA data,
                                       PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD size,
                                       PDWORD required, PSP_DEVINFO_DATA) {
        // The structure must come from a successful EnumInterfaces, since the position in it is
        // used without a check.
        const std::string& path = M().m_usbPaths[data->Reserved - 1];
        DWORD need = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) +
                                        path.size() + 1);
        if (required)
            *required = need;
        // The size question is answered before cbSize is looked at, because a caller asking for
        // the size may pass no structure at all.
        if (!detail || size < need) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
            SetLastError(ERROR_INVALID_USER_BUFFER);
            return FALSE;
        }
        memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
        return TRUE;
    }

    static BOOL WINAPI DestroyInfoList(HDEVINFO set) { return set == kInterfaceList; }
};

// There is one machine per process, and its address never changes, so references to it outlive a
// Reset.
StandInMachine& StandInMachine::Get() {
    static StandInMachine machine;
    return machine;
}

const portdev::DeviceCalls& StandInMachine::Calls() {
    // The entries are matched to the table's fields by position. Some share a signature, such as
    // CancelIo and CloseHandle, so swapping them would still compile. The table is static because
    // the library keeps the pointer it is given.
    static const portdev::DeviceCalls calls = {
        &StandInCalls::CreateFile,          &StandInCalls::ReadFile,
        &StandInCalls::WriteFile,           &StandInCalls::DeviceIoControl,
        &StandInCalls::GetOverlappedResult, &StandInCalls::CancelIo,
        &StandInCalls::CloseHandle,         &StandInCalls::QueryDosDevice,
        &StandInCalls::DefineDosDevice,     &StandInCalls::EnumPorts,
        &StandInCalls::RegOpenKeyEx,        &StandInCalls::GetVersionEx,
        &StandInCalls::OpenInterfaceKey,    &StandInCalls::GetClassDevs,
        &StandInCalls::EnumInterfaces,      &StandInCalls::InterfaceDetail,
        &StandInCalls::DestroyInfoList};
    return calls;
}

void StandInMachine::Reset(const std::string& registryKey) {
    // The old key must be deleted before the assignment that follows, which wipes its name. The
    // test for an empty name keeps RegDeleteTreeA to keys of the test's own.
    if (!m_registryKey.empty())
        RegDeleteTreeA(HKEY_CURRENT_USER, m_registryKey.c_str());
    *this = StandInMachine();
    // The new key is cleared as well, in case an earlier process with the same id left values
    // there. An empty name, as at the end of a test, only cleans up.
    m_registryKey = registryKey;
    if (!m_registryKey.empty())
        RegDeleteTreeA(HKEY_CURRENT_USER, m_registryKey.c_str());
}

void StandInMachine::AddUsb(const char* baseName, long portNumber, const std::string& devicePath) {
    // The key takes the number the path is about to get in m_usbPaths, so the path must be added
    // last. The first interface uses "Usb\0".
    std::string key = m_registryKey + "\\Usb\\" + std::to_string(m_usbPaths.size());
    // The interface's key exists even when it holds neither value.
    SetValue(key, "Present", REG_DWORD, "\1\0\0\0", 4);
    // A negative port number means that the value is missing, and so does a null base name; zero
    // is a real port number.
    if (portNumber >= 0) {
        DWORD number = static_cast<DWORD>(portNumber);
        SetValue(key, "Port Number", REG_DWORD, &number, sizeof(number));
    }
    if (baseName)
        SetValue(key, "Base Name", REG_SZ, baseName, static_cast<DWORD>(strlen(baseName) + 1));
    m_usbPaths.push_back(devicePath);
}

void StandInMachine::SetDosTargets(const std::string& name,
                                   const std::vector<std::string>& targets) {
    m_dosTargets[Upper(name)] = targets;
}

void StandInMachine::AddPort(const char* name, const char* monitor) {
    // A null name or monitor is remembered as absent, which is not the same as an empty string:
    // EnumPorts gives a null pointer for the first and "" for the second.
    m_ports.push_back(
        Port{name != nullptr, monitor != nullptr, name ? name : "", monitor ? monitor : ""});
}

void StandInMachine::SetMonitorDriver(const std::string& monitor, const std::string& driver) {
    // From here on, all lookups below the monitors' key go to the test's registry key, so the
    // system's own monitors are no longer found there. Reset must have set that key first.
    m_monitors = true;
    SetValue(m_registryKey + "\\Monitors\\" + monitor, "Driver", REG_SZ, driver.c_str(),
             static_cast<DWORD>(driver.size() + 1));
}

void StandInMachine::SetOs(DWORD platformId, DWORD major) {
    m_os = true;
    m_platformId = platformId;
    m_major = major;
}

void StandInMachine::SetIoctlReply(DWORD code, const std::string& reply) {
    // Each code has one answer, and setting another, of whatever kind, replaces it.
    m_ioctls[code] = Ioctl{Ioctl::kReply, reply, 0};
}

void StandInMachine::SetIoctlError(DWORD code, DWORD error) {
    m_ioctls[code] = Ioctl{Ioctl::kError, std::string(), error};
}

void StandInMachine::SetIoctlHangs(DWORD code) {
    // The request stays pending until the library calls CancelIo.
    m_ioctls[code] = Ioctl{Ioctl::kHangs, std::string(), 0};
}

} // namespace porttest
