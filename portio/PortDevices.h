// The system calls every port kind makes about devices, in one table: opening a device path
// and its I/O, DOS-device definitions, the spooler's port list, a print monitor's registry key,
// the USB printing-class interfaces and the operating-system version. The shipped library
// only ever uses the system's own calls; a test build of it has an entry that puts a stand-in
// machine in their place (a USB printer, a parallel port behind a DOS device, a print
// monitor's port) and nothing else can.
#pragma once

#include <windows.h>

#include <setupapi.h>
#include <winspool.h>

#include <functional>
#include <string>
#include <vector>

namespace portdev {

struct DeviceCalls {
    decltype(&::CreateFileA) createFile;
    decltype(&::ReadFile) readFile;
    decltype(&::WriteFile) writeFile;
    decltype(&::DeviceIoControl) deviceIoControl;
    decltype(&::GetOverlappedResult) getOverlappedResult;
    decltype(&::CancelIo) cancelIo;
    decltype(&::CloseHandle) closeHandle;
    decltype(&::QueryDosDeviceA) queryDosDevice;
    decltype(&::DefineDosDeviceA) defineDosDevice;
    decltype(&::EnumPortsA) enumPorts;
    decltype(&::RegOpenKeyExA) regOpenKey;
    decltype(&::GetVersionExA) getVersion;
    // setupapi.dll's, bound by name on first use (LoadSetupApi).
    decltype(&::SetupDiOpenDeviceInterfaceRegKey) openInterfaceKey;
    decltype(&::SetupDiGetClassDevsA) getClassDevs;
    decltype(&::SetupDiEnumDeviceInterfaces) enumInterfaces;
    decltype(&::SetupDiGetDeviceInterfaceDetailA) interfaceDetail;
    decltype(&::SetupDiDestroyDeviceInfoList) destroyInfoList;
};

// The system's own calls; the setupapi.dll entries are empty until LoadSetupApi bound them.
DeviceCalls& SystemCalls();
// The calls in force. Only a test build of the library ever points this anywhere else.
extern const DeviceCalls* g_deviceCalls;
inline const DeviceCalls& Calls() {
    return *g_deviceCalls;
}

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
// (normally ERROR_NO_MORE_ITEMS). Needs LoadSetupApi first.
DWORD FindUsbInterface(const std::function<bool(const UsbInterface&)>& match,
                       std::string& devicePath);

// Binds setupapi.dll once (critical-error boxes suppressed); false when it or one of its
// five functions is missing. ReleaseSetupApi unloads it when the library goes away.
bool LoadSetupApi();
void ReleaseSetupApi();

// GetVersionExA's platform and major version.
bool GetVersion(DWORD& platformId, DWORD& major);

} // namespace portdev
