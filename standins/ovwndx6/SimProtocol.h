// The wire protocol between the printer I/O stand-in (ovwndx6.dll), the printer simulator
// (printer-sim.exe) and the tests that steer the simulator: length-prefixed frames over TCP
// on loopback. A frame is a 32-bit little-endian body length and the body; a request body
// starts with its operation byte, a reply body with kSimOpReply and a 32-bit status (0 ok).
// Strings and byte blocks travel as a 32-bit length and the bytes. Every length is checked
// against the frame before it is used, frames are bounded, and every read has a time-out.
// Shared by both ends; it depends on Winsock and the C++ standard headers only. The frame
// bodies themselves are SimFrame.h.
#pragma once

#include "standins/ovwndx6/SimFrame.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Waits until the socket can be read (or written); false on time-out or error.
inline bool SimWaitSocket(SOCKET s, bool forWrite, uint32_t timeoutMs) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv;
    tv.tv_sec = static_cast<long>(timeoutMs / 1000);
    tv.tv_usec = static_cast<long>((timeoutMs % 1000) * 1000);
    const int r =
        forWrite ? select(0, nullptr, &set, nullptr, &tv) : select(0, &set, nullptr, nullptr, &tv);
    return r == 1;
}

inline bool SimSendAll(SOCKET s, const void* data, size_t size, uint32_t timeoutMs) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (!SimWaitSocket(s, true, timeoutMs))
            return false;
        const int piece = size > 0x10000 ? 0x10000 : static_cast<int>(size);
        const int sent = send(s, p, piece, 0);
        if (sent <= 0)
            return false;
        p += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Reads exactly size bytes, each wait bounded by the time-out.
inline bool SimRecvAll(SOCKET s, void* data, size_t size, uint32_t timeoutMs) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        if (!SimWaitSocket(s, false, timeoutMs))
            return false;
        const int piece = size > 0x10000 ? 0x10000 : static_cast<int>(size);
        const int got = recv(s, p, piece, 0);
        if (got <= 0)
            return false;
        p += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

inline bool SimSendFrame(SOCKET s, const std::vector<uint8_t>& body, uint32_t timeoutMs) {
    if (body.size() > kSimMaxFrame)
        return false;
    uint8_t head[4];
    const uint32_t size = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i)
        head[i] = static_cast<uint8_t>(size >> (8 * i));
    return SimSendAll(s, head, 4, timeoutMs) && SimSendAll(s, body.data(), body.size(), timeoutMs);
}

enum SimRecvResult { kSimRecvOk, kSimRecvClosed, kSimRecvTooLarge };

// One frame; headTimeoutMs bounds the wait for its first byte, timeoutMs every later wait.
inline SimRecvResult SimRecvFrame(SOCKET s, std::vector<uint8_t>& body, uint32_t headTimeoutMs,
                                  uint32_t timeoutMs) {
    uint8_t head[4];
    if (!SimWaitSocket(s, false, headTimeoutMs))
        return kSimRecvClosed;
    if (!SimRecvAll(s, head, 4, timeoutMs))
        return kSimRecvClosed;
    const uint32_t size = static_cast<uint32_t>(head[0]) | (static_cast<uint32_t>(head[1]) << 8) |
                          (static_cast<uint32_t>(head[2]) << 16) |
                          (static_cast<uint32_t>(head[3]) << 24);
    if (size > kSimMaxFrame)
        return kSimRecvTooLarge;
    body.resize(size);
    return SimRecvAll(s, body.data(), size, timeoutMs) ? kSimRecvOk : kSimRecvClosed;
}

// Opens a TCP connection to a numeric host (IPv4 or IPv6) and port, bounded by the time-out.
inline SOCKET SimConnect(const std::string& host, uint16_t port, uint32_t timeoutMs) {
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return INVALID_SOCKET;
    SOCKET s = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    bool ok = false;
    if (s != INVALID_SOCKET) {
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        if (connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0)
            ok = true;
        else if (WSAGetLastError() == WSAEWOULDBLOCK && SimWaitSocket(s, true, timeoutMs)) {
            int error = 0;
            int length = sizeof(error);
            ok = getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) ==
                     0 &&
                 error == 0;
        }
        // select() makes every later wait; the socket itself may block again.
        nonBlocking = 0;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        if (!ok) {
            closesocket(s);
            s = INVALID_SOCKET;
        }
    }
    freeaddrinfo(found);
    return s;
}

// One request and its reply; false when the connection failed or timed out, or the reply is
// not a reply frame. On true, the reader stands after the status.
inline bool SimCall(SOCKET s, const SimWriter& request, uint32_t timeoutMs,
                    std::vector<uint8_t>& reply, int32_t& status) {
    if (!SimSendFrame(s, request.Body(), timeoutMs))
        return false;
    if (SimRecvFrame(s, reply, timeoutMs, timeoutMs) != kSimRecvOk)
        return false;
    SimReader r(reply);
    if (r.U8() != kSimOpReply)
        return false;
    status = r.I32();
    return r.Ok();
}
