#include "portio/PortDevices.h"

#include <setupapi.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace portdev {
namespace {

// ---- the device script --------------------------------------------------------------------

using Fields = std::vector<std::string>;

struct Script {
    std::vector<Fields> lines;
    std::string journal;

    bool Has(const char* kind) const {
        for (const Fields& f : lines)
            if (f[0] == kind)
                return true;
        return false;
    }
};

Fields SplitFields(const std::string& line) {
    Fields fields;
    size_t start = 0;
    for (;;) {
        size_t bar = line.find('|', start);
        fields.push_back(
            line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return fields;
        start = bar + 1;
    }
}

// Read anew at every call, so a caller may change the script between two operations.
bool LoadScript(Script& script) {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("OVWPORT6_DEVICE_SCRIPT", path, sizeof(path));
    if (n == 0 || n >= sizeof(path))
        return false;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0)
        text.append(chunk, got);
    CloseHandle(file);

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        Fields f = SplitFields(line);
        if (f[0] == "journal" && f.size() >= 2)
            script.journal = f[1];
        else
            script.lines.push_back(f);
    }
    return true;
}

void Journal(const Script& script, const std::string& line) {
    if (script.journal.empty())
        return;
    HANDLE file = CreateFileA(script.journal.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

bool ParseHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        char pair[3] = {hex[i], hex[i + 1], 0};
        char* end = nullptr;
        unsigned long v = strtoul(pair, &end, 16);
        if (*end != 0)
            return false;
        bytes.push_back(static_cast<char>(v));
    }
    return true;
}

// DOS devices defined while a script stands for the machine; names upper-cased.
SRWLOCK g_dosLock = SRWLOCK_INIT;
std::map<std::string, std::string>& DosTable() {
    static std::map<std::string, std::string> table;
    return table;
}

bool LookUpDefined(const std::string& name, std::string& target) {
    AcquireSRWLockShared(&g_dosLock);
    auto it = DosTable().find(Upper(name));
    bool found = it != DosTable().end();
    if (found)
        target = it->second;
    ReleaseSRWLockShared(&g_dosLock);
    return found;
}

// ---- setupapi.dll, bound by name ------------------------------------------------------------

using GetClassDevsFn = HDEVINFO(WINAPI*)(const GUID*, PCSTR, HWND, DWORD);
using EnumInterfacesFn = BOOL(WINAPI*)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD,
                                       PSP_DEVICE_INTERFACE_DATA);
using InterfaceDetailFn = BOOL(WINAPI*)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA,
                                        PSP_DEVICE_INTERFACE_DETAIL_DATA_A, DWORD, PDWORD,
                                        PSP_DEVINFO_DATA);
using OpenInterfaceKeyFn = HKEY(WINAPI*)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA, DWORD, REGSAM);
using DestroyListFn = BOOL(WINAPI*)(HDEVINFO);

struct SetupApi {
    HMODULE module = nullptr;
    OpenInterfaceKeyFn openKey = nullptr;
    GetClassDevsFn getClassDevs = nullptr;
    EnumInterfacesFn enumInterfaces = nullptr;
    InterfaceDetailFn interfaceDetail = nullptr;
    DestroyListFn destroyList = nullptr;
} g_setupApi;

const GUID kUsbPrintClass = {
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};

bool ReadInterfaceValues(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, UsbInterface& info) {
    HKEY key = g_setupApi.openKey(set, data, 0, KEY_READ);
    if (key == INVALID_HANDLE_VALUE || key == nullptr)
        return false;
    DWORD type = 0, number = 0, size = sizeof(number);
    info.hasPortNumber =
        RegQueryValueExA(key, "Port Number", nullptr, &type, reinterpret_cast<BYTE*>(&number),
                         &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof(number);
    info.portNumber = number;
    char base[MAX_PATH] = {};
    size = sizeof(base) - 1;
    info.hasBaseName = RegQueryValueExA(key, "Base Name", nullptr, &type,
                                        reinterpret_cast<BYTE*>(base), &size) == ERROR_SUCCESS &&
                       (type == REG_SZ || type == REG_EXPAND_SZ);
    if (info.hasBaseName)
        info.baseName.assign(base, strnlen(base, sizeof(base)));
    RegCloseKey(key);
    return true;
}

DWORD FindRealUsbInterface(const std::function<bool(const UsbInterface&)>& match,
                           std::string& devicePath) {
    if (!g_setupApi.module)
        return ERROR_MOD_NOT_FOUND;
    HDEVINFO set = g_setupApi.getClassDevs(&kUsbPrintClass, nullptr, nullptr,
                                           DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD result = ERROR_NO_MORE_ITEMS;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data = {};
        data.cbSize = sizeof(data);
        if (!g_setupApi.enumInterfaces(set, nullptr, &kUsbPrintClass, index, &data)) {
            // Any failure ends the walk; the interface data of this index is never read.
            result = GetLastError();
            break;
        }
        UsbInterface info;
        if (!ReadInterfaceValues(set, &data, info) || !info.hasPortNumber)
            continue;
        if (!match(info))
            continue;
        DWORD needed = 0;
        g_setupApi.interfaceDetail(set, &data, nullptr, 0, &needed, nullptr);
        if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
            result = GetLastError();
            break;
        }
        std::vector<char> buffer(needed + 2, 0);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (!g_setupApi.interfaceDetail(set, &data, detail, needed, nullptr, nullptr)) {
            result = GetLastError();
            break;
        }
        devicePath = detail->DevicePath;
        result = ERROR_SUCCESS;
        break;
    }
    g_setupApi.destroyList(set);
    return result;
}

std::string DeviceTarget(const std::string& target) {
    static const char kPipeDevice[] = "\\Device\\NamedPipe\\";
    if (_strnicmp(target.c_str(), kPipeDevice, sizeof(kPipeDevice) - 1) == 0)
        return "\\\\.\\pipe\\" + target.substr(sizeof(kPipeDevice) - 1);
    return target;
}

} // namespace

HANDLE OpenDevice(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    Script script;
    if (LoadScript(script) && strncmp(path, "\\\\.\\", 4) == 0) {
        std::string target;
        if (LookUpDefined(path + 4, target)) {
            if (target.empty()) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return INVALID_HANDLE_VALUE;
            }
            return CreateFileA(DeviceTarget(target).c_str(), access, share, nullptr, disposition,
                               flags, nullptr);
        }
    }
    return CreateFileA(path, access, share, nullptr, disposition, flags, nullptr);
}

DWORD QueryDosTargets(const char* name, char* targets, DWORD size) {
    Script script;
    if (LoadScript(script)) {
        std::string list;
        bool found = false;
        for (const Fields& f : script.lines) {
            if (f[0] == "dos" && f.size() >= 2 && Upper(f[1]) == Upper(name)) {
                for (size_t i = 2; i < f.size(); ++i)
                    list += f[i] + '\0';
                found = true;
                break;
            }
        }
        std::string defined;
        if (!found && LookUpDefined(name, defined)) {
            list = defined + '\0';
            found = true;
        }
        if (found) {
            list += '\0';
            if (list.size() > size) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            memcpy(targets, list.data(), list.size());
            return static_cast<DWORD>(list.size());
        }
    }
    return QueryDosDeviceA(name, targets, size);
}

BOOL DefineDevice(DWORD flags, const char* name, const char* target) {
    Script script;
    if (!LoadScript(script))
        return DefineDosDeviceA(flags, name, target);
    AcquireSRWLockExclusive(&g_dosLock);
    BOOL ok = TRUE;
    if (flags & DDD_REMOVE_DEFINITION) {
        ok = DosTable().erase(Upper(name)) > 0;
        Journal(script, std::string("remove ") + name);
    } else {
        DosTable()[Upper(name)] = target ? target : "";
        Journal(script, std::string("define ") + name + " " + (target ? target : ""));
    }
    ReleaseSRWLockExclusive(&g_dosLock);
    if (!ok)
        SetLastError(ERROR_FILE_NOT_FOUND);
    return ok;
}

BOOL DeviceControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                   DWORD* returned, OVERLAPPED* overlapped) {
    Script script;
    if (!LoadScript(script) || !script.Has("ioctl"))
        return DeviceIoControl(device, code, in, inSize, out, outSize, returned, overlapped);

    char line[96];
    snprintf(line, sizeof(line), "ioctl %lX in=%lu out=%lu", static_cast<unsigned long>(code),
             static_cast<unsigned long>(inSize), static_cast<unsigned long>(outSize));
    Journal(script, line);
    for (const Fields& f : script.lines) {
        if (f[0] != "ioctl" || f.size() < 3 || strtoul(f[1].c_str(), nullptr, 16) != code)
            continue;
        if (f[2].compare(0, 6, "error=") == 0) {
            SetLastError(strtoul(f[2].c_str() + 6, nullptr, 10));
            return FALSE;
        }
        std::string reply;
        if (!ParseHex(f[2], reply))
            break;
        DWORD n =
            static_cast<DWORD>(reply.size()) < outSize ? static_cast<DWORD>(reply.size()) : outSize;
        if (n > 0)
            memcpy(out, reply.data(), n);
        if (returned)
            *returned = n;
        if (overlapped) {
            overlapped->Internal = 0;
            overlapped->InternalHigh = n;
            if (overlapped->hEvent)
                SetEvent(overlapped->hEvent);
        }
        return TRUE;
    }
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL ListPorts(std::vector<PortInfo>& ports) {
    ports.clear();
    Script script;
    if (LoadScript(script) && script.Has("port")) {
        for (const Fields& f : script.lines) {
            if (f[0] != "port" || f.size() < 3)
                continue;
            PortInfo p;
            p.hasName = f[1] != "*";
            p.name = p.hasName ? f[1] : "";
            p.hasMonitor = f[2] != "*";
            p.monitor = p.hasMonitor ? f[2] : "";
            ports.push_back(p);
        }
        return TRUE;
    }
    DWORD needed = 0, count = 0;
    if (!EnumPortsA(nullptr, 2, nullptr, 0, &needed, &count) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return FALSE;
    if (needed == 0)
        return TRUE;
    std::vector<BYTE> buffer(needed, 0);
    if (!EnumPortsA(nullptr, 2, buffer.data(), needed, &needed, &count))
        return FALSE;
    const auto* info = reinterpret_cast<const PORT_INFO_2A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        PortInfo p;
        p.hasName = info[i].pPortName != nullptr;
        p.name = p.hasName ? info[i].pPortName : "";
        p.hasMonitor = info[i].pMonitorName != nullptr;
        p.monitor = p.hasMonitor ? info[i].pMonitorName : "";
        ports.push_back(p);
    }
    return TRUE;
}

LONG ReadMonitorDriver(const char* monitor, std::string& driver) {
    Script script;
    if (LoadScript(script) && script.Has("monitor")) {
        for (const Fields& f : script.lines)
            if (f[0] == "monitor" && f.size() >= 3 && Upper(f[1]) == Upper(monitor)) {
                driver = f[2];
                return ERROR_SUCCESS;
            }
        return ERROR_FILE_NOT_FOUND;
    }
    std::string path =
        std::string("System\\CurrentControlSet\\Control\\Print\\Monitors\\") + monitor;
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    char value[MAX_PATH] = {};
    DWORD type = 0, size = sizeof(value) - 1;
    rc = RegQueryValueExA(key, "Driver", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    driver.assign(value, strnlen(value, sizeof(value)));
    return ERROR_SUCCESS;
}

DWORD FindUsbInterface(const std::function<bool(const UsbInterface&)>& match,
                       std::string& devicePath) {
    Script script;
    if (!LoadScript(script) || !(script.Has("usb") || script.Has("usberror")))
        return FindRealUsbInterface(match, devicePath);
    DWORD end = ERROR_NO_MORE_ITEMS;
    for (const Fields& f : script.lines) {
        if (f[0] == "usberror" && f.size() >= 2)
            end = strtoul(f[1].c_str(), nullptr, 10);
        if (f[0] != "usb" || f.size() < 4)
            continue;
        UsbInterface info;
        info.hasBaseName = f[1] != "*";
        info.baseName = info.hasBaseName ? f[1] : "";
        info.hasPortNumber = f[2] != "*";
        info.portNumber = strtoul(f[2].c_str(), nullptr, 10);
        if (!info.hasPortNumber || !match(info))
            continue;
        devicePath = DeviceTarget(f[3]);
        return ERROR_SUCCESS;
    }
    return end;
}

bool LoadSetupApi() {
    if (g_setupApi.module)
        return true;
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    SetErrorMode(oldMode | SEM_FAILCRITICALERRORS);
    HMODULE module = LoadLibraryExA("setupapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetErrorMode(oldMode);
    if (!module)
        return false;
    SetupApi api;
    api.module = module;
    api.openKey = reinterpret_cast<OpenInterfaceKeyFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "SetupDiOpenDeviceInterfaceRegKey")));
    api.getClassDevs = reinterpret_cast<GetClassDevsFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "SetupDiGetClassDevsA")));
    api.enumInterfaces = reinterpret_cast<EnumInterfacesFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "SetupDiEnumDeviceInterfaces")));
    api.interfaceDetail = reinterpret_cast<InterfaceDetailFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "SetupDiGetDeviceInterfaceDetailA")));
    api.destroyList = reinterpret_cast<DestroyListFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "SetupDiDestroyDeviceInfoList")));
    if (!api.openKey || !api.getClassDevs || !api.enumInterfaces || !api.interfaceDetail ||
        !api.destroyList) {
        FreeLibrary(module);
        return false;
    }
    g_setupApi = api;
    return true;
}

void ReleaseSetupApi() {
    if (g_setupApi.module)
        FreeLibrary(g_setupApi.module);
    g_setupApi = SetupApi();
}

bool GetVersion(DWORD& platformId, DWORD& major) {
    Script script;
    if (LoadScript(script)) {
        for (const Fields& f : script.lines)
            if (f[0] == "os" && f.size() >= 3) {
                platformId = strtoul(f[1].c_str(), nullptr, 10);
                major = strtoul(f[2].c_str(), nullptr, 10);
                return true;
            }
    }
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version))
        return false;
    platformId = version.dwPlatformId;
    major = version.dwMajorVersion;
    return true;
}

} // namespace portdev
