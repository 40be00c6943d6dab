/*
 * Gathers the device, spooler and registry calls of the ports behind one replaceable table and
 * builds the lookups on it. The functions fetch the table through Calls(), so swapping
 * g_deviceCalls redirects them together; values of an opened registry key are still read directly.
 * The setupapi.dll entries start out null: LoadSetupApi must fill them before FindUsbInterface can
 * walk the printers, and ReleaseSetupApi empties them again. g_system and g_setupApi change
 * together in those two functions.
 */
#include "portio/PortDevices.h"

#include <cstring>

namespace portdev {
namespace {

// The order must follow the fields of DeviceCalls, since the initializer is positional. The five
// nulls at the end are the setupapi.dll functions.
DeviceCalls g_system = {&::CreateFileA,
                        &::ReadFile,
                        &::WriteFile,
                        &::DeviceIoControl,
                        &::GetOverlappedResult,
                        &::CancelIo,
                        &::CloseHandle,
                        &::QueryDosDeviceA,
                        &::DefineDosDeviceA,
                        &::EnumPortsA,
                        &::RegOpenKeyExA,
                        &::GetVersionExA,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr};
HMODULE g_setupApi = nullptr;

const GUID kUsbPrintClass = {
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};

// Returns false only when the interface's key cannot be opened. A value that is missing or has the
// wrong type just leaves its flag false, and the caller decides whether it can do without it.
bool ReadInterfaceValues(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, UsbInterface& info) {
    HKEY key = Calls().openInterfaceKey(set, data, 0, KEY_READ);
    if (key == INVALID_HANDLE_VALUE || key == nullptr)
        return false;
    DWORD type = 0, number = 0, size = sizeof(number);
    info.hasPortNumber =
        RegQueryValueExA(key, "Port Number", nullptr, &type, reinterpret_cast<BYTE*>(&number),
                         &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof(number);
    info.portNumber = number;
    char base[MAX_PATH] = {};
    // One byte is held back so that the zeroed buffer stays terminated even if the registry string
    // was stored without its zero. A longer value fails with ERROR_MORE_DATA and counts as no base
    // name.
    size = sizeof(base) - 1;
    info.hasBaseName = RegQueryValueExA(key, "Base Name", nullptr, &type,
                                        reinterpret_cast<BYTE*>(base), &size) == ERROR_SUCCESS &&
                       (type == REG_SZ || type == REG_EXPAND_SZ);
    if (info.hasBaseName)
        info.baseName.assign(base, strnlen(base, sizeof(base)));
    RegCloseKey(key);
    return true;
}

// Stores the address even when it is null, so a failed bind leaves fn empty; callers bind into a
// copy of the table for that reason.
template <typename Fn> bool Bind(HMODULE module, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return fn != nullptr;
}

} // namespace

const DeviceCalls* g_deviceCalls = &g_system;

DeviceCalls& SystemCalls() {
    return g_system;
}

// Asks twice: first for the size, then for the data. The output is cleared at the start, so a
// failure leaves it empty, and a system without ports gives TRUE with an empty list. If the list
// grows between the two calls, the second one fails and so does the listing.
BOOL ListPorts(std::vector<PortInfo>& ports) {
    ports.clear();
    DWORD needed = 0, count = 0;
    if (!Calls().enumPorts(nullptr, 2, nullptr, 0, &needed, &count) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return FALSE;
    if (needed == 0)
        return TRUE;
    std::vector<BYTE> buffer(needed, 0);
    if (!Calls().enumPorts(nullptr, 2, buffer.data(), needed, &needed, &count))
        return FALSE;
    // The buffer holds the array of structures and, behind it, the strings they point to. The
    // names are therefore copied into PortInfo before the buffer goes away.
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

// The driver string is written only on success. A value that exists but is not a string gives
// ERROR_INVALID_DATA.
LONG ReadMonitorDriver(const char* monitor, std::string& driver) {
    std::string path =
        std::string("System\\CurrentControlSet\\Control\\Print\\Monitors\\") + monitor;
    HKEY key = nullptr;
    LONG rc = Calls().regOpenKey(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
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
    const DeviceCalls& calls = Calls();
    if (!calls.getClassDevs)
        return ERROR_MOD_NOT_FOUND;
    HDEVINFO set = calls.getClassDevs(&kUsbPrintClass, nullptr, nullptr,
                                      DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD result = ERROR_NO_MORE_ITEMS;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data = {};
        data.cbSize = sizeof(data);
        if (!calls.enumInterfaces(set, nullptr, &kUsbPrintClass, index, &data)) {
            // Any failure ends the walk; the interface data of this index is never read.
            result = GetLastError();
            break;
        }
        UsbInterface info;
        // An interface without a readable key or port number cannot be matched to a port name; it
        // is passed over and the walk goes on.
        if (!ReadInterfaceValues(set, &data, info) || !info.hasPortNumber)
            continue;
        if (!match(info))
            continue;
        // This call is expected to fail for lack of a buffer; only the size it reports matters. A
        // size below the fixed structure means that the query itself failed.
        DWORD needed = 0;
        calls.interfaceDetail(set, &data, nullptr, 0, &needed, nullptr);
        if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
            result = GetLastError();
            break;
        }
        // The two extra zero bytes lie beyond the size given to the call, so the path is
        // terminated whatever the call writes.
        std::vector<char> buffer(needed + 2, 0);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
        // setupapi wants the size of the fixed structure here, not that of the whole buffer.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (!calls.interfaceDetail(set, &data, detail, needed, nullptr, nullptr)) {
            result = GetLastError();
            break;
        }
        devicePath = detail->DevicePath;
        result = ERROR_SUCCESS;
        break;
    }
    // The result was fixed before this point, so destroying the list cannot disturb the error that
    // is returned.
    calls.destroyInfoList(set);
    return result;
}

bool LoadSetupApi() {
    // A stand-in machine brings its own interfaces.
    if (g_deviceCalls != &g_system)
        return g_deviceCalls->getClassDevs != nullptr;
    if (g_setupApi)
        return true;
    // SetErrorMode returns the old mode only while setting a new one. The second call puts the old
    // flags back beside ours: an old mode of 0x8000 becomes 0x8001. The mode belongs to the whole
    // process, so it is restored right after the load.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    SetErrorMode(oldMode | SEM_FAILCRITICALERRORS);
    // Only the system directory is searched, so a setupapi.dll beside the program is not picked
    // up.
    HMODULE module = LoadLibraryExA("setupapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetErrorMode(oldMode);
    if (!module)
        return false;
    // The functions are bound in a copy and published only when all five are there. Otherwise a
    // table with getClassDevs but without a later entry would pass FindUsbInterface's check and
    // end in a call through null.
    DeviceCalls bound = g_system;
    if (!Bind(module, "SetupDiOpenDeviceInterfaceRegKey", bound.openInterfaceKey) ||
        !Bind(module, "SetupDiGetClassDevsA", bound.getClassDevs) ||
        !Bind(module, "SetupDiEnumDeviceInterfaces", bound.enumInterfaces) ||
        !Bind(module, "SetupDiGetDeviceInterfaceDetailA", bound.interfaceDetail) ||
        !Bind(module, "SetupDiDestroyDeviceInfoList", bound.destroyInfoList)) {
        FreeLibrary(module);
        return false;
    }
    g_system = bound;
    g_setupApi = module;
    return true;
}

// With the entries null again, FindUsbInterface answers ERROR_MOD_NOT_FOUND instead of calling
// into an unloaded module, and a later LoadSetupApi starts afresh.
void ReleaseSetupApi() {
    if (g_setupApi)
        FreeLibrary(g_setupApi);
    g_setupApi = nullptr;
    g_system.openInterfaceKey = nullptr;
    g_system.getClassDevs = nullptr;
    g_system.enumInterfaces = nullptr;
    g_system.interfaceDetail = nullptr;
    g_system.destroyInfoList = nullptr;
}

// The outputs are left untouched when the call fails. The structure's size must be set beforehand,
// or GetVersionExA refuses it.
bool GetVersion(DWORD& platformId, DWORD& major) {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!Calls().getVersion(&version))
        return false;
    platformId = version.dwPlatformId;
    major = version.dwMajorVersion;
    return true;
}

} // namespace portdev
