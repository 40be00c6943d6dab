// The device access of every port kind in one place: opening a device path, DOS-device
// definitions, device control, the spooler's port list, a print monitor's library entry in
// the registry, the USB printing-class interfaces and the operating-system version.
//
// Each call goes to the real system unless the environment variable OVWPORT6_DEVICE_SCRIPT
// names a script file; the script then stands for the parts of the machine a test platform
// cannot give (a parallel port behind a DOS device, a USB printer, a print monitor's port)
// and keeps a journal of what the library asked of them. Script lines, fields split by '|':
//   usb|<base name or *>|<port number or *>|<device path>   a USB printing-class interface
//   usberror|<error>                      the interface list ends with this error
//   dos|<name>|<target>|<target>...       what QueryDosDevice gives for a name
//   port|<port name>|<monitor name or *>  an entry of the spooler's port list
//   monitor|<monitor>|<driver file>       the "Driver" value of a print monitor
//   ioctl|<code, hex>|<reply bytes, hex>  or ioctl|<code>|error=<n>: device control answers
//   os|<platform id>|<major version>      the system version the library sees
//   journal|<file>                        where DOS-device definitions and device control
//                                         requests are written, one line each
// A DOS device defined while a script is in use lives only inside the library; opening
// "\\.\<name>" then opens its target, with "\Device\NamedPipe\x" read as "\\.\pipe\x".
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace portdev {

HANDLE OpenDevice(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);

DWORD QueryDosTargets(const char* name, char* targets, DWORD size);
BOOL DefineDevice(DWORD flags, const char* name, const char* target);

BOOL DeviceControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                   DWORD* returned, OVERLAPPED* overlapped);

struct PortInfo {
    std::string name;    // empty when the spooler gave none
    std::string monitor; // empty when the spooler gave none
    bool hasName = false;
    bool hasMonitor = false;
};
// The spooler's ports at level 2; FALSE with the last error of the listing.
BOOL ListPorts(std::vector<PortInfo>& ports);

// The "Driver" value of a print monitor's key; a registry error code, 0 on success.
LONG ReadMonitorDriver(const char* monitor, std::string& driver);

struct UsbInterface {
    bool hasPortNumber = false;
    DWORD portNumber = 0;
    bool hasBaseName = false;
    std::string baseName;
};
// Walks the present USB printing-class interfaces in order. When match() accepts one, its
// device path is stored and ERROR_SUCCESS returned; otherwise the error that ended the list
// (normally ERROR_NO_MORE_ITEMS). The real walk needs setupapi.dll to be loaded.
DWORD FindUsbInterface(const std::function<bool(const UsbInterface&)>& match,
                       std::string& devicePath);

// Binds setupapi.dll once (critical-error boxes suppressed); false when it or one of its
// five functions is missing. ReleaseSetupApi unloads it when the library goes away.
bool LoadSetupApi();
void ReleaseSetupApi();

// GetVersionExA's platform and major version.
bool GetVersion(DWORD& platformId, DWORD& major);

} // namespace portdev
