// A printer on the system's USB printing-class driver, found by the spooler's port name
// (USB001) among the class's device interfaces and driven directly with overlapped I/O:
// timeouts of its own, a carry buffer for reads in whole 512-byte blocks, and a device that
// fails is closed until the port is opened again.
#pragma once

#include "portio/IoPort.h"

class CStdUsbIoPort final : public CIoPort {
public:
    CStdUsbIoPort();
    ~CStdUsbIoPort() = default;

    BOOL Open(const char* portName, DWORD desiredAccess) override;
    BOOL Open2(const char* portName, const char* monitorFile, DWORD desiredAccess) override;
    BOOL Close(HANDLE native) override;
    BOOL Read(HANDLE native, void* buffer, DWORD size, DWORD* count) override;
    BOOL Write(HANDLE native, const void* buffer, DWORD size, DWORD* count) override;
    BOOL IoControl(HANDLE native, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                   DWORD* count) override;
    BOOL SetTimeouts(HANDLE native, COMMTIMEOUTS* timeouts) override;

    static const DWORD kCarrySize = 512;

private:
    BOOL ReadPass(BYTE* buffer, DWORD size, DWORD* count);
    // One overlapped transfer bounded by `waitMs`; see the source for the rules.
    BOOL Transfer(bool write, void* buffer, DWORD size, DWORD waitMs, DWORD* done);
    BOOL AwaitPending(OVERLAPPED& overlapped, DWORD waitMs, DWORD* done, bool* timedOut);
    DWORD TakeFromCarry(BYTE* out, DWORD wanted);
    void DeviceFailed(DWORD error);

    bool m_open = false;
    COMMTIMEOUTS m_timeouts;
    BYTE m_carry[kCarrySize];
    DWORD m_carryFill = 0;
};

// "%s%03u" of an interface's base name and port number, as the spooler names USB ports.
void UsbPortName(const char* baseName, unsigned portNumber, char (&out)[MAX_PATH]);
