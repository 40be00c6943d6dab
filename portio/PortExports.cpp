// ovwport6's exports: the handle table that stands between the callers' opaque handles and
// the port objects, the choice of a port class by the port's name, and the entry point.
#include "portio/ExtIoPort.h"
#include "portio/IoPort.h"
#include "portio/LptIoPort.h"
#include "portio/PortDevices.h"
#include "portio/PortNames.h"
#include "portio/StdUsbIoPort.h"

#include <new>
#include <vector>

namespace {

// Pairs a caller's handle with its port object. The table does not delete the object when an entry
// goes; whoever takes the entry out has to.
struct PortEntry {
    HANDLE handle;
    CIoPort* port;
};

// The table lives from load to unload; ports still open at unload are left as they are.
// The lock only keeps the table itself whole when calls overlap: a port must still not be
// closed while another thread works on it.
std::vector<PortEntry>* g_table = nullptr;
// Handles are running numbers, not addresses, so a closed handle is simply not found instead of
// leading to freed memory.
ULONG_PTR g_nextHandle = 1;
SRWLOCK g_tableLock = SRWLOCK_INIT;

// The name decides first, the system class only for the remaining names. "LPT1:" gets CLptIoPort
// and "USB001" gets CStdUsbIoPort, while "USB1" and "USBPRN01" do not fit the three-digit pattern
// and go to the Ext classes. Null means that memory ran out.
CIoPort* NewPortFor(const char* name) {
    if (IsLptPortName(name))
        return new (std::nothrow) CLptIoPort();
    if (IsUsbPortName(name))
        return new (std::nothrow) CStdUsbIoPort();
    int os = GetOsClass();
    if (os == 2 || os == 3)
        return new (std::nothrow) CExtIoPortNT();
    return new (std::nothrow) CExtIoPort();
}

// On FALSE the port still belongs to the caller, who must close and destroy it. A table that could
// not be created at load is reported as lack of memory too.
BOOL AddToTable(CIoPort* port, HANDLE* handle) {
    AcquireSRWLockExclusive(&g_tableLock);
    BOOL ok = FALSE;
    if (g_table) {
        // The exception is caught here so that the lock is released and nothing is thrown through
        // the C exports.
        try {
            HANDLE value = reinterpret_cast<HANDLE>(g_nextHandle);
            g_table->push_back(PortEntry{value, port});
            // Zero is skipped when the counter wraps, because the lookups treat a null handle as
            // no handle.
            if (++g_nextHandle == 0)
                g_nextHandle = 1;
            *handle = value;
            ok = TRUE;
        } catch (const std::bad_alloc&) {
        }
    }
    ReleaseSRWLockExclusive(&g_tableLock);
    if (!ok)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return ok;
}

// Lookups share the lock and drop it before the port is used, so a long read on one port does not
// hold up opening or closing others.
CIoPort* FindPort(HANDLE handle) {
    CIoPort* port = nullptr;
    AcquireSRWLockShared(&g_tableLock);
    if (g_table && handle)
        for (const PortEntry& e : *g_table)
            if (e.handle == handle) {
                port = e.port;
                break;
            }
    ReleaseSRWLockShared(&g_tableLock);
    if (!port)
        SetLastError(ERROR_INVALID_PARAMETER);
    return port;
}

// Finding and erasing happen under one exclusive lock, so of two closes of the same handle only
// one gets the port; the other fails with ERROR_INVALID_PARAMETER.
CIoPort* TakePort(HANDLE handle) {
    CIoPort* port = nullptr;
    AcquireSRWLockExclusive(&g_tableLock);
    if (g_table && handle)
        for (auto it = g_table->begin(); it != g_table->end(); ++it)
            if (it->handle == handle) {
                port = it->port;
                g_table->erase(it);
                break;
            }
    ReleaseSRWLockExclusive(&g_tableLock);
    if (!port)
        SetLastError(ERROR_INVALID_PARAMETER);
    return port;
}

BOOL OpenAny(const char* name, const char* monitorFile, bool open2, DWORD access, HANDLE* handle) {
    if (!name || !handle || (open2 && !monitorFile)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *handle = nullptr;
    CIoPort* port = NewPortFor(name);
    if (!port) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    BOOL opened = open2 ? port->Open2(name, monitorFile, access) : port->Open(name, access);
    // From here the table entry stands for the port, and Au1284_ClosePort is what ends it.
    if (opened && AddToTable(port, handle))
        return TRUE;
    // Close and DestroyPort may change the last error, so the one that explains the failure is
    // saved first. Close is needed only when the port did open but found no place in the table.
    DWORD error = GetLastError();
    if (opened)
        port->Close(port->NativeHandle());
    DestroyPort(port);
    SetLastError(error);
    return FALSE;
}

} // namespace

extern "C" {

BOOL WINAPI Au1284_OpenPort(const char* portName, DWORD desiredAccess, HANDLE* handle) {
    return OpenAny(portName, nullptr, false, desiredAccess, handle);
}

BOOL WINAPI Au1284_OpenPort2(const char* portName, const char* monitorFile, DWORD desiredAccess,
                             HANDLE* handle) {
    return OpenAny(portName, monitorFile, true, desiredAccess, handle);
}

// The count is required and is zeroed before the lookup, so an unknown handle also reports no
// bytes. The write and control exports keep the same order.
BOOL WINAPI Au1284_ReadPort(HANDLE handle, void* buffer, DWORD size, DWORD* count) {
    if (!count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *count = 0;
    CIoPort* port = FindPort(handle);
    return port ? port->Read(port->NativeHandle(), buffer, size, count) : FALSE;
}

BOOL WINAPI Au1284_WritePort(HANDLE handle, const void* buffer, DWORD size, DWORD* count) {
    if (!count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *count = 0;
    CIoPort* port = FindPort(handle);
    return port ? port->Write(port->NativeHandle(), buffer, size, count) : FALSE;
}

BOOL WINAPI Au1284_IoControlPort(HANDLE handle, DWORD code, void* in, DWORD inSize, void* out,
                                 DWORD outSize, DWORD* count) {
    if (!count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *count = 0;
    CIoPort* port = FindPort(handle);
    return port ? port->IoControl(port->NativeHandle(), code, in, inSize, out, outSize, count)
                : FALSE;
}

// A null structure is left to the port to judge: the parallel port refuses it, while the USB port
// keeps its timeouts and returns TRUE.
BOOL WINAPI Au1284_SetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts) {
    CIoPort* port = FindPort(handle);
    return port ? port->SetTimeouts(port->NativeHandle(), timeouts) : FALSE;
}

BOOL WINAPI Au1284_ClosePort(HANDLE handle) {
    // The entry leaves the table before the port is closed, so no new call can find a port that is
    // being taken down.
    CIoPort* port = TakePort(handle);
    if (!port)
        return FALSE;
    // Whatever Close returns, the object is destroyed and the handle is gone; a caller cannot try
    // again after FALSE.
    BOOL ok = port->Close(port->NativeHandle());
    DWORD error = GetLastError();
    DestroyPort(port);
    SetLastError(error);
    return ok;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        SetGlobalNamespaceFlag(NeedsGlobalNamespace());
        // If this allocation fails the library still loads, but opens then fail with
        // ERROR_NOT_ENOUGH_MEMORY and lookups find nothing.
        g_table = new (std::nothrow) std::vector<PortEntry>();
    } else if (reason == DLL_PROCESS_DETACH) {
        // At process exit the system takes everything down itself; only an unload by
        // FreeLibrary gives back setupapi.dll and the table.
        if (!reserved) {
            portdev::ReleaseSetupApi();
            delete g_table;
            g_table = nullptr;
        }
    }
    return TRUE;
}

} // extern "C"
