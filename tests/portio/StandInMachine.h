// The parts of a machine the test platform cannot give, standing in for the system's device
// calls of the test build of ovwport6.dll: USB printing-class interfaces, what a parallel
// port's DOS device points at, the spooler's port list, print monitors' registry keys, the
// system version and a printer's answers to device control. Devices themselves are named
// pipes; every call the library makes on a device handle is recorded and then goes to the
// system, unless a test asked for it to fail.
#pragma once

#include "portio/PortDevices.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace porttest {

class StandInMachine {
public:
    // The calls' table has no context, so there is one machine per test process.
    static StandInMachine& Get();
    static const portdev::DeviceCalls& Calls();

    // Forgets everything; registry values live under HKCU\<registryKey>.
    void Reset(const std::string& registryKey);

    // A USB printing-class interface, in enumeration order. A null base name or a negative
    // port number leaves that registry value out.
    void AddUsb(const char* baseName, long portNumber, const std::string& devicePath);
    // The error that ends the interface list.
    DWORD usbEnd = ERROR_NO_MORE_ITEMS;

    // What QueryDosDevice gives for a name; other names go to the system.
    void SetDosTargets(const std::string& name, const std::vector<std::string>& targets);
    // The spooler's port list (null: no name, no monitor). Without any, the system's list.
    void AddPort(const char* name, const char* monitor);
    // A print monitor's "Driver" value. Without any, the system's monitor keys.
    void SetMonitorDriver(const std::string& monitor, const std::string& driver);
    // The system version the library sees.
    void SetOs(DWORD platformId, DWORD major);

    // A device's answer to a control code, its error, or no answer until cancelled.
    void SetIoctlReply(DWORD code, const std::string& reply);
    void SetIoctlError(DWORD code, DWORD error);
    void SetIoctlHangs(DWORD code);

    // Called before every device read (counted from 1): an error fails that read with it,
    // 0 lets it go to the device. A test may also make the device send from here.
    std::function<DWORD(int read)> beforeRead;

    struct Call {
        std::string name; // "ReadFile", "CloseHandle", ...
        HANDLE handle;
    };
    // The library's calls on device handles, in order.
    std::vector<Call> calls;
    // The handle of the last device the library opened.
    HANDLE lastDevice = INVALID_HANDLE_VALUE;
    // DOS-device definitions and device control requests, one line each.
    std::string journal;

private:
    friend struct StandInCalls;

    struct Port {
        bool hasName, hasMonitor;
        std::string name, monitor;
    };
    struct Ioctl {
        enum { kReply, kError, kHangs } kind;
        std::string reply;
        DWORD error;
    };

    std::string m_registryKey;
    std::vector<std::string> m_usbPaths;
    std::map<std::string, std::vector<std::string>> m_dosTargets; // names upper-cased
    std::map<std::string, std::string> m_defined;                 // DOS devices defined
    std::vector<Port> m_ports;
    bool m_monitors = false;
    bool m_os = false;
    DWORD m_platformId = 0, m_major = 0;
    std::map<DWORD, Ioctl> m_ioctls;
    std::vector<OVERLAPPED*> m_pending;
    int m_reads = 0;
};

} // namespace porttest
