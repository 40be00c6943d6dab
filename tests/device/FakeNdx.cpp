/*
 * Table hands out the functions here as the library's entry points; each writes a line to S().log,
 * and most take their result from S().failures through Call. A request ticket collects asked names
 * and set values, Send carries them to the scripted printer and fills the response ticket, and the
 * getters read from that response. Contents of tickets and arrays stay in maps private to this
 * file, while S() keeps the handles still live, so a test can find what the caller did not
 * release. All state is static, so Reset has to run between tests that must not affect each other.
 */
#include "tests/device/FakeNdx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fake_ndx {

namespace {

// A ticket serves as request or response. asked and set are filled by the caller and keep order
// and repeats; ints, data and arrays are filled by Send and read by the getters.
struct Ticket {
    std::vector<std::pair<std::string, int32_t>> asked;
    std::vector<std::pair<std::string, int32_t>> set;
    std::map<std::string, int32_t> ints;
    std::map<std::string, std::vector<uint8_t>> data;
    std::map<std::string, std::vector<int32_t>> arrays;
};

// Entries stay here after TicketDispose and go only with Reset; whether a ticket may still be used
// is decided by S().liveTickets. Map nodes do not move, so a pointer from FindTicket stays valid
// while other tickets are added.
std::map<int, Ticket>& Tickets() {
    static std::map<int, Ticket> tickets;
    return tickets;
}
std::map<int, std::vector<int32_t>>& Arrays() {
    static std::map<int, std::vector<int32_t>> arrays;
    return arrays;
}

// AdminOpen and JobOpen give out these same handles each time. Send, AdminClose and JobSend log S
// or J when they get them back and ? for any other value.
const uintptr_t kSession = 0x5E55;
const uintptr_t kJob = 0x10B;

// Handles are small numbers cast to the library's handle types and never dereferenced; Id reverses
// the cast, which gives the numbers seen in the log, such as T1.
template <class H> H Handle(int id) {
    return reinterpret_cast<H>(static_cast<uintptr_t>(id));
}
template <class H> int Id(H handle) {
    return static_cast<int>(reinterpret_cast<uintptr_t>(handle));
}

std::string T(NdxTicket t) {
    return "T" + std::to_string(Id(t));
}

// Logs the call; its result is the failure scripted for that line, else 0.
int32_t Call(const std::string& line) {
    // The line is logged before the lookup, so failed calls show too. The whole line must match,
    // ids and arguments included: a failure for "TicketCreate T3" hits only the creation that
    // would make T3.
    S().log.push_back(line);
    auto it = S().failures.find(line);
    return it == S().failures.end() ? 0 : it->second;
}

// Null for an unknown ticket and also for a disposed one, so use after TicketDispose ends in an
// error code instead of old data.
Ticket* FindTicket(NdxTicket t) {
    auto it = Tickets().find(Id(t));
    return it == Tickets().end() || !S().liveTickets.count(Id(t)) ? nullptr : &it->second;
}

int32_t Send(const char* what, NdxAdmin session, NdxTicket request, NdxTicket response,
             bool answer) {
    int32_t r = Call(std::string(what) + (session == Handle<NdxAdmin>(kSession) ? " S " : " ? ") +
                     T(request) + " " + T(response));
    Ticket* req = FindTicket(request);
    Ticket* resp = FindTicket(response);
    // A scripted failure returns before anything is written or answered, so neither the printer
    // nor the response changes.
    if (r != 0)
        return r;
    if (!req || !resp || session != Handle<NdxAdmin>(kSession))
        return 12;
    // Runs for both get and set requests. Values are applied in the order they were set, so a name
    // set twice ends with the later value.
    for (const auto& s : req->set)
        S().written[s.first] = s.second;
    if (answer) {
        // An attribute is answered only when the type asked for matches the map that holds it.
        // Otherwise it is left out without an error here, and the getter returns 5 later.
        for (const auto& a : req->asked) {
            const std::string& name = a.first;
            if (a.second == kNdxTypeSInt32 && S().ints.count(name))
                resp->ints[name] = S().ints[name];
            if (a.second == kNdxTypeData && S().data.count(name))
                resp->data[name] = S().data[name];
            if (a.second == kNdxTypeSInt32Array && S().arrays.count(name))
                resp->arrays[name] = S().arrays[name];
        }
    }
    return 0;
}

int32_t Initialize() {
    return Call("Initialize");
}
int32_t Terminate() {
    return Call("Terminate");
}
uint32_t GetVersion() {
    S().log.push_back("GetVersion");
    return S().version;
}

int32_t AdminOpen(NdxAdmin* session, NdxAddress printer, int32_t reserved) {
    int32_t r = Call("AdminOpen P" + std::to_string(Id(printer)) + " " + std::to_string(reserved));
    if (r == 0)
        *session = Handle<NdxAdmin>(kSession);
    return r;
}
int32_t AdminClose(NdxAdmin session) {
    return Call(session == Handle<NdxAdmin>(kSession) ? "AdminClose S" : "AdminClose ?");
}
int32_t AdminGetInfo(NdxAdmin s, NdxTicket req, NdxTicket resp) {
    return Send("AdminGetInfo", s, req, resp, true);
}
int32_t AdminSetInfo(NdxAdmin s, NdxTicket req, NdxTicket resp) {
    return Send("AdminSetInfo", s, req, resp, false);
}
int32_t AdminControlInfo(NdxAdmin s, NdxTicket req, NdxTicket resp) {
    int32_t r = Call("AdminControlInfo S " + T(req) + " " + T(resp));
    if (r != 0)
        return r;
    Ticket* t = FindTicket(req);
    if (!t || !FindTicket(resp) || s != Handle<NdxAdmin>(kSession))
        return 12;
    // Controls go to their own list as "name=value", in order and with repeats, and do not touch
    // S().written.
    for (const auto& v : t->set)
        S().controls.push_back(v.first + "=" + std::to_string(v.second));
    return 0;
}

int32_t PrinterAddressCreate(int32_t r1, const char* name, int32_t r2, int32_t r3,
                             NdxAddress* address) {
    int32_t r = Call("PrinterAddressCreate " + std::to_string(r1) + " " + name + " " +
                     std::to_string(r2) + " " + std::to_string(r3));
    if (r == 0) {
        // Addresses, tickets and arrays share one counter, so numbers in the log depend on the
        // order of creation: an address made first is P1 and the next ticket is T2. A failed
        // creation takes no number.
        int id = S().nextId++;
        S().liveAddresses.insert(id);
        *address = Handle<NdxAddress>(id);
    }
    return r;
}
int32_t PrinterAddressDispose(NdxAddress address) {
    // The handle leaves the live set before the result is looked up, so a dispose scripted to fail
    // still counts as released. The other dispose functions keep the same order.
    S().liveAddresses.erase(Id(address));
    return Call("PrinterAddressDispose P" + std::to_string(Id(address)));
}

int32_t TicketCreate(NdxTicket* ticket) {
    // The number is only looked at here and taken on success, so that the log line, and with it a
    // scripted failure, can name the ticket to come. After a failure the next attempt has the same
    // number and hence fails by the same script entry.
    const int id = S().nextId;
    int32_t r = Call("TicketCreate T" + std::to_string(id));
    if (r == 0) {
        S().nextId++;
        Tickets()[id] = Ticket();
        S().liveTickets.insert(id);
        *ticket = Handle<NdxTicket>(id);
    }
    return r;
}
int32_t TicketDispose(NdxTicket ticket) {
    S().liveTickets.erase(Id(ticket));
    return Call("TicketDispose " + T(ticket));
}
int32_t TicketSetAttribute(NdxTicket ticket, const char* name, int32_t type) {
    int32_t r = Call("TicketSetAttribute " + T(ticket) + " " + name + " " + std::to_string(type));
    Ticket* t = FindTicket(ticket);
    if (r == 0 && t)
        t->asked.push_back({name, type});
    // A scripted failure comes first; otherwise 12 reports a ticket that is unknown or disposed.
    return r ? r : (t ? 0 : 12);
}
int32_t TicketSetSInt32(NdxTicket ticket, const char* name, int32_t value) {
    int32_t r = Call("TicketSetSInt32 " + T(ticket) + " " + name + " " + std::to_string(value));
    Ticket* t = FindTicket(ticket);
    if (r == 0 && t)
        t->set.push_back({name, value});
    return r ? r : (t ? 0 : 12);
}
int32_t TicketGetSInt32(NdxTicket ticket, const char* name, int32_t* value) {
    int32_t r = Call("TicketGetSInt32 " + T(ticket) + " " + name);
    if (r != 0)
        return r;
    Ticket* t = FindTicket(ticket);
    // 5 covers both a dead ticket and an attribute that the response did not receive.
    if (!t || !t->ints.count(name))
        return 5;
    *value = t->ints[name];
    return 0;
}
int32_t TicketGetData(NdxTicket ticket, const char* name, void* buffer, uint32_t* size) {
    // The size offered is part of the line, "null" for a size query, so a test can tell the two
    // calls of the size protocol apart and fail just one.
    int32_t r = Call("TicketGetData " + T(ticket) + " " + name + " " +
                     (buffer ? std::to_string(*size) : std::string("null")));
    if (r != 0)
        return r;
    Ticket* t = FindTicket(ticket);
    if (!t || !t->data.count(name))
        return 5;
    const std::vector<uint8_t>& block = t->data[name];
    // With a null buffer only the size is reported. A buffer that is too small gives 6 and leaves
    // *size as it was: a 10-byte block with *size 8 copies nothing.
    if (buffer) {
        if (*size < block.size())
            return 6;
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (!block.empty())
            std::memcpy(buffer, block.data(), block.size());
    }
    *size = static_cast<uint32_t>(block.size());
    return 0;
}
int32_t TicketGetArray(NdxTicket ticket, const char* name, NdxArray* array) {
    const int id = S().nextId;
    int32_t r = Call("TicketGetArray " + T(ticket) + " " + name + " R" + std::to_string(id));
    if (r != 0)
        return r;
    Ticket* t = FindTicket(ticket);
    if (!t || !t->arrays.count(name))
        return 5;
    S().nextId++;
    // The array is a copy, so it stays readable after the ticket it came from is disposed.
    Arrays()[id] = t->arrays[name];
    S().liveArrays.insert(id);
    *array = Handle<NdxArray>(id);
    return 0;
}
int32_t ArrayGetCount(NdxArray array) {
    // Logged without Call, because this function returns a count and has no result code; an entry
    // in failures has no effect on it. GetVersion and PrinterListGetCount do the same.
    S().log.push_back("ArrayGetCount R" + std::to_string(Id(array)));
    return static_cast<int32_t>(Arrays()[Id(array)].size());
}
int32_t ArrayGetSInt32(NdxArray array, int32_t index, int32_t* value) {
    int32_t r = Call("ArrayGetSInt32 R" + std::to_string(Id(array)) + " " + std::to_string(index));
    const std::vector<int32_t>& values = Arrays()[Id(array)];
    if (r != 0)
        return r;
    // The sign is tested first, since a negative index would turn into a huge value in the cast.
    if (index < 0 || static_cast<size_t>(index) >= values.size())
        return 7;
    *value = values[index];
    return 0;
}
int32_t ArrayDispose(NdxArray array) {
    S().liveArrays.erase(Id(array));
    return Call("ArrayDispose R" + std::to_string(Id(array)));
}

int32_t JobOpen(NdxJob* job, NdxAddress, int32_t, int32_t) {
    int32_t r = Call("JobOpen");
    if (r == 0)
        *job = Handle<NdxJob>(kJob);
    return r;
}
int32_t JobSend(NdxJob job, const void* data, uint32_t* count, uint8_t last, void* context) {
    // Counted even when the send then fails, so the numbers passed to sendResult and accept run
    // from 1 over all attempts.
    const int call = ++S().sends;
    S().log.push_back("JobSend " + std::string(job == Handle<NdxJob>(kJob) ? "J" : "?") + " " +
                      std::to_string(*count) + " " + std::to_string(last) +
                      (context ? " ctx" : " null"));
    // A non-zero result ends the send with *count unchanged and nothing added to received.
    if (S().sendResult) {
        int32_t r = S().sendResult(call);
        if (r != 0)
            return r;
    }
    const uint32_t offered = *count;
    const uint32_t accepted = S().accept ? S().accept(call, offered) : offered;
    // The script may claim more than was offered. Only the offered bytes are copied, as the
    // caller's buffer need hold no more, but *count returns the claimed number so the caller's
    // handling of it can be tested.
    const uint32_t kept = std::min(accepted, offered);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    S().received.insert(S().received.end(), bytes, bytes + kept);
    *count = accepted;
    return 0;
}
int32_t JobClose(NdxJob, int32_t, int32_t) {
    return Call("JobClose");
}

int32_t SearchKeyListCreate(NdxKeyList* keys) {
    int32_t r = Call("SearchKeyListCreate");
    if (r == 0) {
        // The handle is the same each time, so lists are counted instead of tracked by id: a leak
        // leaves the counter above 0, a second dispose takes it below.
        S().liveKeyLists++;
        *keys = Handle<NdxKeyList>(0x4B);
    }
    return r;
}
int32_t SearchKeyListAppend(NdxKeyList, const char* key) {
    return Call(std::string("SearchKeyListAppend ") + key);
}
int32_t SearchKeyListDispose(NdxKeyList) {
    S().liveKeyLists--;
    return Call("SearchKeyListDispose");
}
int32_t PrinterListCreate(const char* portName, const void* record, NdxKeyList,
                          NdxPrinterList* printers) {
    std::string recordText = "null";
    // The port name decides how many bytes are read: "TCPIP_V6" takes the IPv6 record size, any
    // other name the IPv4 size. The record must be at least that long. It is logged as two hex
    // digits per byte.
    if (record) {
        const size_t n = std::strcmp(portName, "TCPIP_V6") == 0 ? kNdxSearchRecordIpv6Size
                                                                : kNdxSearchRecordIpv4Size;
        recordText.clear();
        char hex[4];
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(hex, sizeof hex, "%02x", static_cast<const uint8_t*>(record)[i]);
            recordText += hex;
        }
    }
    int32_t r = Call(std::string("PrinterListCreate ") + portName + " " + recordText);
    if (r == 0) {
        S().livePrinterLists++;
        *printers = Handle<NdxPrinterList>(0x1157);
    }
    return r;
}
uint32_t PrinterListGetCount(NdxPrinterList) {
    S().log.push_back("PrinterListGetCount");
    return static_cast<uint32_t>(S().listed.size());
}
int32_t PrinterListGetAddress(NdxPrinterList, uint32_t index, char* name, NdxAddress* address) {
    int32_t r = Call("PrinterListGetAddress " + std::to_string(index));
    if (r != 0)
        return r;
    // An index scripted as unreadable fails like one out of range, and neither takes an address
    // number.
    if (index >= S().listed.size() || S().failingIndexes.count(index))
        return 8;
    // The contract: at most kNdxPrinterNameSize bytes, the terminator only when it fits.
    const std::string& listed = S().listed[index];
    // A listed name of kNdxPrinterNameSize bytes or more fills the buffer without a terminator, so
    // a caller that treats it as a plain C string reads past the end.
    const size_t n = std::min<size_t>(listed.size(), kNdxPrinterNameSize);
    std::memcpy(name, listed.data(), n);
    if (n < kNdxPrinterNameSize)
        name[n] = 0;
    int id = S().nextId++;
    S().liveAddresses.insert(id);
    *address = Handle<NdxAddress>(id);
    return 0;
}
int32_t PrinterListDispose(NdxPrinterList) {
    S().livePrinterLists--;
    return Call("PrinterListDispose");
}

// Entry points the device object resolves but does not call.
int32_t TicketGetBoolean(NdxTicket, const char*, int32_t*) {
    // The result of Call is dropped, so the 99 comes back whatever failures holds; a use of this
    // entry point shows in the log and as an error.
    Call("TicketGetBoolean");
    return 99;
}
int32_t ArrayGetData(NdxArray, int32_t, void*, uint32_t*) {
    Call("ArrayGetData");
    return 99;
}
int32_t ArrayGetCString(NdxArray, int32_t, char*, uint32_t*) {
    Call("ArrayGetCString");
    return 99;
}
int32_t TicketSet2ClassAttribute(NdxTicket ticket, const char* c, const char* m, int32_t type) {
    // Only logged: nothing is added to the ticket's asked list, so Send never answers such an
    // attribute.
    return Call("TicketSet2ClassAttribute " + T(ticket) + " " + c + " " + m + " " +
                std::to_string(type));
}
int32_t TicketGet2ClassBoolean(NdxTicket, const char*, const char*, int32_t*) {
    Call("TicketGet2ClassBoolean");
    return 99;
}
int32_t TicketGet2ClassCString(NdxTicket, const char*, const char*, char*, uint32_t*) {
    Call("TicketGet2ClassCString");
    return 99;
}
int32_t TicketGet2ClassData(NdxTicket, const char*, const char*, void*, uint32_t*) {
    Call("TicketGet2ClassData");
    return 99;
}
int32_t TicketGet2ClassSInt32(NdxTicket, const char*, const char*, int32_t*) {
    Call("TicketGet2ClassSInt32");
    return 99;
}
int32_t TicketGet2ClassArray(NdxTicket, const char*, const char*, NdxArray*) {
    Call("TicketGet2ClassArray");
    return 99;
}

} // namespace

State& S() {
    static State state;
    return state;
}

void Reset() {
    // A new State also sets nextId back to 1, so each test's log starts at number 1. The private
    // maps are cleared with it, because those numbers are then used again.
    S() = State();
    Tickets().clear();
    Arrays().clear();
}

std::vector<std::string> LogFrom(size_t from) {
    // The start is capped at the log's length, so an index past the end gives an empty result.
    const std::vector<std::string>& log = S().log;
    return std::vector<std::string>(log.begin() + std::min(from, log.size()), log.end());
}

NdxEntryPoints Table() {
    // Fields start as null and are set by name; an entry point added to NdxEntryPoints stays null
    // until it gets a line here.
    NdxEntryPoints t = {};
    t.NDX_Initialize = Initialize;
    t.NDX_Terminate = Terminate;
    t.NDX_AdminOpen = AdminOpen;
    t.NDX_AdminClose = AdminClose;
    t.NDX_AdminGetInfo = AdminGetInfo;
    t.NDX_AdminSetInfo = AdminSetInfo;
    t.NDX_AdminControlInfo = AdminControlInfo;
    t.NDX_PrinterAddressCreate = PrinterAddressCreate;
    t.NDX_PrinterAddressDispose = PrinterAddressDispose;
    t.NDX_TicketCreate = TicketCreate;
    t.NDX_TicketDispose = TicketDispose;
    t.NDX_TicketGetData = TicketGetData;
    t.NDX_TicketSetAttribute = TicketSetAttribute;
    t.NDX_TicketSetSInt32 = TicketSetSInt32;
    t.NDX_JobOpen = JobOpen;
    t.NDX_JobSend = JobSend;
    t.NDX_JobClose = JobClose;
    t.NDX_SearchKeyListCreate = SearchKeyListCreate;
    t.NDX_SearchKeyListAppend = SearchKeyListAppend;
    t.NDX_PrinterListCreate = PrinterListCreate;
    t.NDX_SearchKeyListDispose = SearchKeyListDispose;
    t.NDX_PrinterListGetCount = PrinterListGetCount;
    t.NDX_PrinterListGetAddress = PrinterListGetAddress;
    t.NDX_PrinterListDispose = PrinterListDispose;
    t.NDX_GetVersion = GetVersion;
    t.NDX_TicketGetBoolean = TicketGetBoolean;
    t.NDX_TicketGetArray = TicketGetArray;
    t.NDX_TicketGetSInt32 = TicketGetSInt32;
    t.NDX_ArrayGetSInt32 = ArrayGetSInt32;
    t.NDX_ArrayGetData = ArrayGetData;
    t.NDX_ArrayGetCString = ArrayGetCString;
    t.NDX_ArrayDispose = ArrayDispose;
    t.NDX_ArrayGetCount = ArrayGetCount;
    t.NDX_TicketSet2ClassAttribute = TicketSet2ClassAttribute;
    t.NDX_TicketGet2ClassBoolean = TicketGet2ClassBoolean;
    t.NDX_TicketGet2ClassCString = TicketGet2ClassCString;
    t.NDX_TicketGet2ClassData = TicketGet2ClassData;
    t.NDX_TicketGet2ClassSInt32 = TicketGet2ClassSInt32;
    t.NDX_TicketGet2ClassArray = TicketGet2ClassArray;
    return t;
}

} // namespace fake_ndx
