/*
 * Holds what the port kinds share: default operations that fail, the named mutex that reserves a
 * port, destruction by kind and the tests for the running Windows version. A derived port takes
 * the mutex before it touches the device and drops it on closing or on a failed open. The mutex is
 * never waited on; the mere existence of its name marks the port as busy. The namespace flag is
 * shared by the whole process and shapes each mutex name, so it has to be set before the first
 * port is opened.
 */
#include "portio/IoPort.h"

#include "portio/ExtIoPort.h"
#include "portio/LptIoPort.h"
#include "portio/PortDevices.h"
#include "portio/StdUsbIoPort.h"

#include <cstdio>
#include <cstring>

namespace {
bool g_globalNames = false;
}

BOOL CIoPort::Open(const char*, DWORD) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}
BOOL CIoPort::Open2(const char*, const char*, DWORD) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}
BOOL CIoPort::Close(HANDLE) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}
BOOL CIoPort::Read(HANDLE, void*, DWORD, DWORD*) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}
BOOL CIoPort::Write(HANDLE, const void*, DWORD, DWORD*) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}
BOOL CIoPort::IoControl(HANDLE, DWORD, void*, DWORD, void*, DWORD, DWORD*) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}
BOOL CIoPort::SetTimeouts(HANDLE, COMMTIMEOUTS*) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

void CIoPort::StorePortName(const char* name) {
    // Longer names are cut to 259 characters, and the result is NUL-terminated in either case.
    lstrcpynA(m_portName, name, sizeof(m_portName));
}

BOOL CIoPort::CreatePortMutex(const char* portName) {
    char name[MAX_PATH + 32];
    // The name is used as given, so "LPT1" and "LPT1:" lead to different mutexes and callers must
    // agree on one spelling.
    snprintf(name, sizeof(name), g_globalNames ? "Global\\NBLOCALT_%s" : "NBLOCALT_%s", portName);

    // Everyone may take the mutex, so callers in other sessions and accounts see the port
    // as busy too.
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
    SECURITY_DESCRIPTOR descriptor;
    alignas(DWORD) BYTE acl[1024];
    PSID world = nullptr;
    SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    // The steps run in order and stop at the first failure, which leaves the descriptor null and
    // the mutex with default security. With default security, another account could be denied
    // access to the existing mutex; it would get no handle and take the port for free.
    if (GetOsClass() >= 2 &&
        AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                 &world) &&
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        InitializeAcl(reinterpret_cast<PACL>(acl), sizeof(acl), ACL_REVISION) &&
        AddAccessAllowedAce(reinterpret_cast<PACL>(acl), ACL_REVISION, 0x1F0001, world) &&
        SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<PACL>(acl), FALSE))
        attributes.lpSecurityDescriptor = &descriptor;

    HANDLE mutex = CreateMutexA(&attributes, FALSE, name);
    // Read at once, because FreeSid may change the last error and this value tells a new mutex
    // from an existing one.
    DWORD error = GetLastError();
    if (world)
        FreeSid(world);
    if (mutex && error == ERROR_ALREADY_EXISTS) {
        // For an existing name CreateMutexA still returns a handle. Keeping it would hold the
        // name, and so the port, busy after the real holder is done.
        CloseHandle(mutex);
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // May be null when creation failed; the port then opens without a reservation, and
    // ClosePortMutex has nothing to close.
    m_mutex = mutex;
    return TRUE;
}

void CIoPort::ClosePortMutex() {
    if (m_mutex)
        CloseHandle(m_mutex);
    m_mutex = nullptr;
}

void DestroyPort(CIoPort* port) {
    if (!port)
        return;
    // The base destructor is not virtual, so the cast picks the right one, and a new port kind
    // needs its own case here. Destroying a CExtIoPortNT does not close it, so Close has to come
    // first.
    switch (port->Kind()) {
    case kExtIoPort:
        delete static_cast<CExtIoPort*>(port);
        break;
    case kExtIoPortNT:
        delete static_cast<CExtIoPortNT*>(port);
        break;
    case kLptIoPort:
        delete static_cast<CLptIoPort*>(port);
        break;
    case kStdUsbIoPort:
        delete static_cast<CStdUsbIoPort*>(port);
        break;
    }
}

int GetOsClass() {
    DWORD platform = 0, major = 0;
    if (!portdev::GetVersion(platform, major))
        return 0;
    // Platform and major version are tested together because 4 occurs in both families: Windows 95
    // gives 1, NT 4 gives 2. NT 10 gives 3, and NT 3 falls through to 0.
    if (platform == VER_PLATFORM_WIN32_WINDOWS && major == 4)
        return 1;
    if (platform == VER_PLATFORM_WIN32_NT && major == 4)
        return 2;
    if (platform == VER_PLATFORM_WIN32_NT && major >= 5)
        return 3;
    return 0;
}

bool NeedsGlobalNamespace() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return false;
    if (version.dwMajorVersion >= 5)
        return true;
    if (version.dwMajorVersion != 4)
        return false;
    // NT 4 has a global namespace only in its terminal-server edition.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char suite[256] = {};
    // Two bytes are held back from the zeroed buffer, so the text stays terminated even if the
    // stored value is not.
    DWORD size = sizeof(suite) - 2, type = 0;
    LONG rc = RegQueryValueExA(key, "ProductSuite", nullptr, &type, reinterpret_cast<BYTE*>(suite),
                               &size);
    RegCloseKey(key);
    // Only the first eight characters are compared, without regard to case, so "Terminal Server"
    // matches. A missing value, or one too long for the buffer, gives false.
    return rc == ERROR_SUCCESS && _strnicmp(suite, "Terminal", 8) == 0;
}

void SetGlobalNamespaceFlag(bool global) {
    g_globalNames = global;
}

void PortNameWithoutColon(const char* name, char (&out)[MAX_PATH]) {
    lstrcpynA(out, name, MAX_PATH);
    size_t n = strlen(out);
    // Only one colon is removed, so "LPT1::" becomes "LPT1:". The length test keeps an empty name
    // from being read before its start.
    if (n > 0 && out[n - 1] == ':')
        out[n - 1] = 0;
}
