// A parallel port opened past the spooler: a DOS device "NONSPOOLED_<port>" of our own is
// pointed at the port's device and opened directly; plain synchronous I/O on its handle.
#pragma once

#include "portio/IoPort.h"

class CLptIoPort final : public CIoPort {
public:
    CLptIoPort() : CIoPort(kLptIoPort) {}
    ~CLptIoPort() = default;

    BOOL Open(const char* portName, DWORD desiredAccess) override;
    BOOL Open2(const char* portName, const char* monitorFile, DWORD desiredAccess) override;
    BOOL Close(HANDLE native) override;
    BOOL Read(HANDLE native, void* buffer, DWORD size, DWORD* count) override;
    BOOL Write(HANDLE native, const void* buffer, DWORD size, DWORD* count) override;
    BOOL IoControl(HANDLE native, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                   DWORD* count) override;
    BOOL SetTimeouts(HANDLE native, COMMTIMEOUTS* timeouts) override;

private:
    BOOL OpenNonSpooled(const char* name, DWORD desiredAccess, bool nt4);
    void RemoveNonSpooledDevice(const char* name);

    int m_osClass = 0;
};
