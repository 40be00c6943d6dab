#include "portio/StdUsbIoPort.h"

#include "portio/PortDevices.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

const DWORD kQueryDeviceIdCode = 17;
const DWORD kIoctlParQueryDeviceId = 0x16000C;
const LONG kStatusCancelled = static_cast<LONG>(0xC0000120);

// The errors with which a USB printer tells that it is gone or failing.
bool IsDeviceError(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_CRC || error == ERROR_GEN_FAILURE ||
           error == ERROR_DEVICE_NOT_CONNECTED;
}

DWORD TotalTimeout(DWORD size, DWORD multiplier, DWORD constant) {
    uint64_t ms = static_cast<uint64_t>(size) * multiplier + constant;
    return ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
}

uint64_t RoundUp(uint64_t n, uint64_t block) {
    return (n + block - 1) / block * block;
}

} // namespace

void UsbPortName(const char* baseName, unsigned portNumber, char (&out)[MAX_PATH]) {
    snprintf(out, MAX_PATH, "%s%03u", baseName, portNumber);
}

CStdUsbIoPort::CStdUsbIoPort() : CIoPort(kStdUsbIoPort) {
    m_timeouts.ReadIntervalTimeout = 0;
    m_timeouts.ReadTotalTimeoutMultiplier = 0;
    m_timeouts.ReadTotalTimeoutConstant = 3000;
    m_timeouts.WriteTotalTimeoutMultiplier = 0;
    m_timeouts.WriteTotalTimeoutConstant = 5000;
    memset(m_carry, 0, sizeof(m_carry));
}

BOOL CStdUsbIoPort::Open(const char* portName, DWORD) {
    if (!portdev::LoadSetupApi()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (!CreatePortMutex(portName))
        return FALSE;

    // The spooler's port names take any case ("usb001" is the port USB001).
    std::string path;
    DWORD error = portdev::FindUsbInterface(
        [portName](const portdev::UsbInterface& usb) {
            char name[MAX_PATH];
            UsbPortName(usb.hasBaseName ? usb.baseName.c_str() : "USB", usb.portNumber, name);
            return lstrcmpiA(name, portName) == 0;
        },
        path);
    HANDLE device = INVALID_HANDLE_VALUE;
    if (error == ERROR_SUCCESS) {
        device = portdev::Calls().createFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (device == INVALID_HANDLE_VALUE)
            error = GetLastError();
    }
    if (device == INVALID_HANDLE_VALUE) {
        ClosePortMutex();
        SetLastError(error);
        return FALSE;
    }
    m_native = device;
    m_carryFill = 0;
    m_open = true;
    StorePortName(portName);
    return TRUE;
}

BOOL CStdUsbIoPort::Open2(const char* portName, const char*, DWORD desiredAccess) {
    return Open(portName, desiredAccess);
}

BOOL CStdUsbIoPort::Close(HANDLE) {
    if (m_open && m_native && m_native != INVALID_HANDLE_VALUE)
        portdev::Calls().closeHandle(m_native);
    m_open = false;
    m_native = nullptr;
    ClosePortMutex();
    return TRUE;
}

// The handle's value goes with it: the system may hand the same value to another file at
// once, and nothing of this port may reach that file.
void CStdUsbIoPort::DeviceFailed(DWORD error) {
    if (m_open)
        portdev::Calls().closeHandle(m_native);
    m_open = false;
    m_native = INVALID_HANDLE_VALUE;
    SetLastError(error);
}

// Ends an overlapped operation the device has pending, waiting at most `waitMs`. One that runs
// out of time is cancelled and then waited for, because its buffer and OVERLAPPED belong to it
// until it has really ended; `timedOut` tells so, `done` gets what it moved.
BOOL CStdUsbIoPort::AwaitPending(OVERLAPPED& overlapped, DWORD waitMs, DWORD* done,
                                 bool* timedOut) {
    const portdev::DeviceCalls& calls = portdev::Calls();
    *timedOut = false;
    WaitForSingleObject(overlapped.hEvent, waitMs);
    BOOL ok = calls.getOverlappedResult(m_native, &overlapped, done, FALSE);
    if (ok || GetLastError() != ERROR_IO_INCOMPLETE)
        return ok;
    *timedOut = true;
    calls.cancelIo(m_native);
    ok = calls.getOverlappedResult(m_native, &overlapped, done, TRUE);
    DWORD error = GetLastError();
    *done = static_cast<DWORD>(overlapped.InternalHigh);
    SetLastError(error);
    return ok;
}

// An overlapped read or write that may take `waitMs`. When it has not ended by then it is
// cancelled; bytes it moved before that count as done.
BOOL CStdUsbIoPort::Transfer(bool write, void* buffer, DWORD size, DWORD waitMs, DWORD* done) {
    *done = 0;
    if (!m_open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!event)
        return FALSE;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event;
    const portdev::DeviceCalls& calls = portdev::Calls();
    DWORD n = 0;
    BOOL ok = write ? calls.writeFile(m_native, buffer, size, &n, &overlapped)
                    : calls.readFile(m_native, buffer, size, &n, &overlapped);
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    if (!ok && error == ERROR_IO_PENDING) {
        bool timedOut = false;
        ok = AwaitPending(overlapped, waitMs, &n, &timedOut);
        error = ok ? ERROR_SUCCESS : GetLastError();
        if (!ok && timedOut && static_cast<LONG>(overlapped.Internal) == kStatusCancelled &&
            n > 0) {
            ok = TRUE;
            error = ERROR_SUCCESS;
        }
    }
    CloseHandle(event);
    if (ok) {
        *done = n;
        return TRUE;
    }
    if (IsDeviceError(error))
        DeviceFailed(error);
    SetLastError(error);
    return FALSE;
}

BOOL CStdUsbIoPort::Write(HANDLE, const void* buffer, DWORD size, DWORD* count) {
    *count = 0;
    if (!m_open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!buffer && size > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD wait = TotalTimeout(size, m_timeouts.WriteTotalTimeoutMultiplier,
                              m_timeouts.WriteTotalTimeoutConstant);
    return Transfer(true, const_cast<void*>(buffer), size, wait, count);
}

DWORD CStdUsbIoPort::TakeFromCarry(BYTE* out, DWORD wanted) {
    DWORD n = wanted < m_carryFill ? wanted : m_carryFill;
    memcpy(out, m_carry, n);
    memmove(m_carry, m_carry + n, m_carryFill - n);
    m_carryFill -= n;
    return n;
}

BOOL CStdUsbIoPort::Read(HANDLE, void* buffer, DWORD size, DWORD* count) {
    BYTE* out = static_cast<BYTE*>(buffer);
    BOOL ok = ReadPass(out, size, count);
    if (ok && *count == 0)
        ok = ReadPass(out, size, count);
    return ok;
}

BOOL CStdUsbIoPort::ReadPass(BYTE* buffer, DWORD size, DWORD* count) {
    *count = 0;
    if (!m_open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (size == 0)
        return TRUE;
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // One timeout for the whole pass: a printer that hands over part of an answer and then
    // falls silent ends the pass when it runs out, not one timeout later.
    const DWORD start = GetTickCount();
    const DWORD timeout = TotalTimeout(size, m_timeouts.ReadTotalTimeoutMultiplier,
                                       m_timeouts.ReadTotalTimeoutConstant);
    for (;;) {
        const DWORD wanted = size - *count;
        BYTE* out = buffer + *count;
        DWORD got = 0;
        BOOL ok = FALSE;
        bool deviceRead = false;
        if (m_carryFill < wanted) {
            const DWORD missing = wanted - m_carryFill;
            // Whole blocks, as the device hands them out; what goes beyond the request
            // (less than one block) waits in the carry buffer.
            uint64_t blockSize = RoundUp(missing, kCarrySize);
            if (blockSize > 0xFFFFFE00u)
                blockSize = 0xFFFFFE00u;
            BYTE* block = new (std::nothrow) BYTE[blockSize];
            if (block) {
                deviceRead = true;
                const DWORD elapsed = GetTickCount() - start;
                const DWORD wait = elapsed < timeout ? timeout - elapsed : 0;
                DWORD n = 0;
                ok = Transfer(false, block, static_cast<DWORD>(blockSize), wait, &n);
                if (ok) {
                    got = TakeFromCarry(out, m_carryFill);
                    DWORD use = n < wanted - got ? n : wanted - got;
                    memcpy(out + got, block, use);
                    got += use;
                    DWORD rest = n - use;
                    if (rest > kCarrySize)
                        rest = kCarrySize;
                    memcpy(m_carry, block + use, rest);
                    m_carryFill = rest;
                } else if (m_carryFill > 0) {
                    got = TakeFromCarry(out, wanted);
                    ok = TRUE;
                }
                delete[] block;
            }
        }
        if (!deviceRead) {
            got = TakeFromCarry(out, wanted);
            ok = got > 0;
            if (!ok)
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        }
        *count += got;
        // Bytes already in the caller's buffer are a success, however the device read after
        // them ended; a device that failed is closed, and its next call says so.
        if (!ok)
            return *count > 0;
        if (*count == size || got == 0 || !m_open)
            return TRUE;
        if (GetTickCount() - start >= m_timeouts.ReadTotalTimeoutConstant)
            return TRUE;
    }
}

BOOL CStdUsbIoPort::IoControl(HANDLE, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                              DWORD* count) {
    *count = 0;
    if (!m_open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if ((!out && outSize > 0) || (!in && inSize > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (code == kQueryDeviceIdCode)
        code = kIoctlParQueryDeviceId;

    // The driver answers in whole 8-byte units; the caller gets at most what it asked for.
    uint64_t replySize = outSize > 0 ? RoundUp(outSize, 8) : 0;
    BYTE* reply = nullptr;
    if (replySize > 0) {
        reply = new (std::nothrow) BYTE[replySize]();
        if (!reply) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!event) {
        delete[] reply;
        return FALSE;
    }
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event;
    DWORD returned = 0;
    BOOL ok = portdev::Calls().deviceIoControl(
        m_native, code, in, inSize, reply, static_cast<DWORD>(replySize), &returned, &overlapped);
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    if (!ok && error == ERROR_IO_PENDING) {
        // A request is something sent to the printer: it gets the time a write would get.
        bool timedOut = false;
        ok = AwaitPending(overlapped,
                          TotalTimeout(inSize, m_timeouts.WriteTotalTimeoutMultiplier,
                                       m_timeouts.WriteTotalTimeoutConstant),
                          &returned, &timedOut);
        error = ok ? ERROR_SUCCESS : GetLastError();
        if (!ok && timedOut && error == ERROR_OPERATION_ABORTED)
            error = ERROR_TIMEOUT;
    }
    CloseHandle(event);
    if (ok && returned > 0) {
        if (returned > outSize)
            returned = outSize;
        memcpy(out, reply, returned);
        *count = returned;
    }
    delete[] reply;
    if (!ok) {
        if (IsDeviceError(error))
            DeviceFailed(error);
        SetLastError(error);
    }
    return ok;
}

BOOL CStdUsbIoPort::SetTimeouts(HANDLE, COMMTIMEOUTS* timeouts) {
    if (timeouts)
        m_timeouts = *timeouts;
    return TRUE;
}
