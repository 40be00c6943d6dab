// Ports that belong to a print monitor: the monitor's library is loaded and the port is
// driven through the monitor's own function table, so the caller talks to the port without
// printing through the spooler. CExtIoPortNT serves the NT-based systems; CExtIoPort stands
// for the Windows 95 family, which a 64-bit system never reports.
#pragma once

#include "portio/IoPort.h"

// The monitor's function table as the monitor hands it out: its size, then 14 entries.
struct MonitorTable {
    using OpenPortFn = BOOL(WINAPI*)(LPWSTR name, PHANDLE port);
    using StartDocPortFn = BOOL(WINAPI*)(HANDLE port, LPWSTR printer, DWORD job, DWORD level,
                                         LPBYTE docInfo);
    using TransferFn = BOOL(WINAPI*)(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD count);
    using PortFn = BOOL(WINAPI*)(HANDLE port);
    using GetDataFn = BOOL(WINAPI*)(HANDLE port, DWORD code, LPWSTR valueName, LPWSTR in,
                                    DWORD inSize, LPWSTR out, DWORD outSize, LPDWORD returned);
    using SetTimeoutsFn = BOOL(WINAPI*)(HANDLE port, LPCOMMTIMEOUTS timeouts, DWORD reserved);

    void* enumPorts;
    OpenPortFn openPort;
    void* openPortEx;
    StartDocPortFn startDocPort;
    TransferFn writePort;
    TransferFn readPort;
    PortFn endDocPort;
    PortFn closePort;
    void* addPort;
    void* addPortEx;
    void* configurePort;
    void* deletePort;
    GetDataFn getPrinterDataFromPort;
    SetTimeoutsFn setPortTimeOuts;
};
static_assert(sizeof(MonitorTable) == 112, "a monitor table holds 14 pointers");

struct MonitorTableEx {
    DWORD size;
    MonitorTable table;
};

class CExtIoPortNT final : public CIoPort {
public:
    CExtIoPortNT() : CIoPort(kExtIoPortNT) {}
    ~CExtIoPortNT() = default;

    BOOL Open(const char* portName, DWORD desiredAccess) override;
    BOOL Open2(const char* portName, const char* monitorFile, DWORD desiredAccess) override;
    BOOL Close(HANDLE native) override;
    BOOL Read(HANDLE native, void* buffer, DWORD size, DWORD* count) override;
    BOOL Write(HANDLE native, const void* buffer, DWORD size, DWORD* count) override;
    BOOL IoControl(HANDLE native, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                   DWORD* count) override;
    BOOL SetTimeouts(HANDLE native, COMMTIMEOUTS* timeouts) override;

private:
    BOOL OpenWithMonitor(const char* portName, const char* monitorFile);
    void Unload();

    HMODULE m_library = nullptr;
    MonitorTable m_table = {};
};

// Finds the library of the monitor that owns a port: the spooler's port list names the
// monitor, the monitor's registry key its "Driver". FALSE with the last error.
BOOL FindMonitorDll(const char* portName, char (&library)[MAX_PATH]);

// The Windows 95 family's monitors are not served: every slot fails as the base class does.
class CExtIoPort final : public CIoPort {
public:
    CExtIoPort() : CIoPort(kExtIoPort) {}
    ~CExtIoPort() = default;
};
