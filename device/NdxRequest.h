// One attribute request on an admin session, as every attribute operation of the device
// object makes it: a request ticket filled with the attributes asked for or the values
// set, a response ticket, one send, the values read back. Each step reports whether the
// library succeeded; the first failure ends the request, and both tickets are disposed of
// (each only when it was created) when the request goes out of scope.
#pragma once

#include "device/NdxApi.h"

#include <cstdint>

class NdxRequest {
public:
    NdxRequest(const NdxEntryPoints& api, NdxAdmin session) : api_(api), session_(session) {}
    ~NdxRequest() {
        if (request_)
            api_.NDX_TicketDispose(request_);
        if (response_)
            api_.NDX_TicketDispose(response_);
    }
    NdxRequest(const NdxRequest&) = delete;
    NdxRequest& operator=(const NdxRequest&) = delete;

    bool CreateRequest() { return Create(request_); }
    bool CreateResponse() { return Create(response_); }

    bool Ask(const char* name, int32_t type) {
        return api_.NDX_TicketSetAttribute(request_, name, type) == 0;
    }
    bool AskMember(const char* className, const char* member, int32_t type) {
        return api_.NDX_TicketSet2ClassAttribute(request_, className, member, type) == 0;
    }
    bool Set(const char* name, int32_t value) {
        return api_.NDX_TicketSetSInt32(request_, name, value) == 0;
    }

    // Creates the response ticket when it is not there yet, then sends.
    bool Get() { return Send(api_.NDX_AdminGetInfo); }
    bool Write() { return Send(api_.NDX_AdminSetInfo); }
    bool Control() { return Send(api_.NDX_AdminControlInfo); }

    bool GetSInt32(const char* name, int32_t* value) {
        return api_.NDX_TicketGetSInt32(response_, name, value) == 0;
    }
    bool GetData(const char* name, void* buffer, uint32_t* size) {
        return api_.NDX_TicketGetData(response_, name, buffer, size) == 0;
    }
    bool GetArray(const char* name, NdxArray* array) {
        return api_.NDX_TicketGetArray(response_, name, array) == 0;
    }
    bool GetMemberArray(const char* className, const char* member, NdxArray* array) {
        return api_.NDX_TicketGet2ClassArray(response_, className, member, array) == 0;
    }
    bool GetMemberSInt32(const char* className, const char* member, int32_t* value) {
        return api_.NDX_TicketGet2ClassSInt32(response_, className, member, value) == 0;
    }

private:
    bool Create(NdxTicket& ticket) {
        NdxTicket made = nullptr;
        if (api_.NDX_TicketCreate(&made) != 0)
            return false;
        ticket = made;
        return true;
    }
    bool Send(int32_t (*send)(NdxAdmin, NdxTicket, NdxTicket)) {
        if (!response_ && !CreateResponse())
            return false;
        return send(session_, request_, response_) == 0;
    }

    const NdxEntryPoints& api_;
    NdxAdmin session_;
    NdxTicket request_ = nullptr;
    NdxTicket response_ = nullptr;
};
