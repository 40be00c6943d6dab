// The port object family of ovwport6: the base class every port kind derives from, the
// per-port mutex that keeps two callers off one port, and the operating-system class that
// decides how a port is opened.
#pragma once

#include <windows.h>

// Port kinds, stored in every port object; a port is destroyed by its kind.
enum PortKind { kExtIoPort = 0, kExtIoPortNT = 1, kLptIoPort = 2, kStdUsbIoPort = 3 };

class CIoPort {
public:
    explicit CIoPort(int kind) : m_kind(kind) {}

    int Kind() const { return m_kind; }
    HANDLE NativeHandle() const { return m_native; }
    const char* PortName() const { return m_portName; }

    // Every slot fails with ERROR_INVALID_FUNCTION unless the port kind implements it.
    virtual BOOL Open(const char* portName, DWORD desiredAccess);
    virtual BOOL Open2(const char* portName, const char* monitorFile, DWORD desiredAccess);
    virtual BOOL Close(HANDLE native);
    virtual BOOL Read(HANDLE native, void* buffer, DWORD size, DWORD* count);
    virtual BOOL Write(HANDLE native, const void* buffer, DWORD size, DWORD* count);
    virtual BOOL IoControl(HANDLE native, DWORD code, void* in, DWORD inSize, void* out,
                           DWORD outSize, DWORD* count);
    virtual BOOL SetTimeouts(HANDLE native, COMMTIMEOUTS* timeouts);

protected:
    // Not virtual on purpose: DestroyPort deletes an object as its own kind.
    ~CIoPort() = default;

    void StorePortName(const char* name);
    // Creates "NBLOCALT_<port>" (global namespace when needed); FALSE with
    // ERROR_ALREADY_EXISTS when another caller holds the port. A mutex that cannot be made
    // at all is no reason to refuse the port.
    BOOL CreatePortMutex(const char* portName);
    void ClosePortMutex();

    HANDLE m_native = nullptr;
    int m_kind;
    char m_portName[MAX_PATH] = {};
    HANDLE m_mutex = nullptr;
};

// Deletes a port object through its own kind.
void DestroyPort(CIoPort* port);

// 1 Windows 95 family with major version 4, 2 NT 4, 3 NT 5 or later, 0 anything else.
int GetOsClass();

// Whether port mutexes must be named in the global namespace; computed once at load.
bool NeedsGlobalNamespace();
void SetGlobalNamespaceFlag(bool global);

// The port name without one trailing ':' ("LPT1:" -> "LPT1"), cut to fit MAX_PATH.
void PortNameWithoutColon(const char* name, char (&out)[MAX_PATH]);
