// Our stand-in for the printer I/O-system library: the 39 NDX_* entry points. Tickets,
// arrays, key lists and printer lists live here; searches, admin sessions, attribute
// requests and jobs go to a printer simulator over TCP (see SimProtocol.h and
// StandInConfig.h). Every handle is checked against the set of live handles, so a stale or
// foreign handle fails instead of being followed.
#include "standins/ovwndx6/SimProtocol.h"
#include "standins/ovwndx6/StandInConfig.h"

#include "device/NdxApi.h"

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>

// extern "C" keeps C++ name mangling out of the exports, so a program that loads the library can
// look up NDX_AdminOpen and the others by their plain names.
#define NDX_EXPORT extern "C" __declspec(dllexport)

namespace {

constexpr uint32_t kVersion = 0x300;

// One attribute value, as ReadValues takes it from a reply. The type field says which of the other
// fields is filled: kSimTypeSInt32 uses number, kSimTypeData uses data, kSimTypeSInt32Array uses
// numbers and kSimTypeDataArray uses blocks. Getters must check type first, since the unused
// fields just hold zero or nothing.
struct Value {
    int32_t type = 0;
    int32_t number = 0;
    std::vector<uint8_t> data;
    std::vector<int32_t> numbers;
    std::vector<std::vector<uint8_t>> blocks;
};

// One line of an attribute request. With kSimItemAsk, value is the type code wanted; with
// kSimItemSet it is the number to store. The member stays empty for attributes named by a single
// name.
struct Item {
    uint8_t kind;
    std::string name, member;
    int32_t value; // type code asked for, or the value set
};

// Serves both sides of an exchange: items is what a request ticket sends, values is what a
// response ticket received. Values are keyed by name and member, with an empty member for
// single-name attributes, so the plain getters and the 2Class getters search the same map.
struct Ticket {
    std::vector<Item> items;
    std::map<std::pair<std::string, std::string>, Value> values;
};

struct Array {
    Value value;
};

// A printer that can be reached: where its simulator listens and the name it goes by there.
// Creating one opens no connection; that waits for NDX_AdminOpen or NDX_JobOpen.
struct Address {
    SimEndpoint endpoint;
    std::string printer;
};

// One connection to a simulator, for an admin session or a job.
struct Connection {
    // Owned by this object and closed by the destructor. A plain copy of a Connection would leave
    // two owners closing one socket, so the open functions hand the socket over with a swap
    // instead.
    SOCKET socket = INVALID_SOCKET;
    uint32_t replyTimeoutMs = 10000;
    ~Connection() {
        if (socket != INVALID_SOCKET)
            closesocket(socket);
    }
    // One request: its status, or kNdxErrConnection when the connection failed (it is then
    // closed, and every later request fails at once).
    int32_t Call(const SimWriter& request, std::vector<uint8_t>& reply) {
        if (socket == INVALID_SOCKET)
            return kNdxErrConnection;
        int32_t status = 0;
        // After a failed or timed-out call the stream can't be used again: a reply arriving late
        // would be taken for the answer to the next request. Closing the socket rules that out.
        if (!SimCall(socket, request, replyTimeoutMs, reply, status)) {
            closesocket(socket);
            socket = INVALID_SOCKET;
            return kNdxErrConnection;
        }
        // A nonzero status here is the simulator's own answer. The connection stays open, and a
        // further request may follow on it.
        return status;
    }
};

// A reader over a reply's body: past the operation byte and the status that Call has
// already taken.
SimReader ReplyBody(const std::vector<uint8_t>& reply) {
    // The reader keeps a pointer into reply and copies nothing, so the vector must outlive the
    // reader and stay unchanged. The two reads below skip 1 + 4 = 5 bytes.
    SimReader r(reply);
    r.U8();
    r.I32();
    return r;
}

// Deleting an Admin or a Job closes its socket through the Connection destructor, so Release also
// ends the connection.
struct Admin {
    Connection connection;
};
struct Job {
    Connection connection;
};
struct KeyList {
    std::vector<std::string> keys;
};
struct PrinterList {
    std::vector<Address> printers;
};

// The live handles of every kind. The program calls from one thread at a time, but a lock
// keeps the sets sound if it ever does not.
std::mutex g_lock;
// A handle is the object's own address, and handles of every kind share this one set. Membership
// means the object is owned here until Release. The lock covers the set, not the contents of the
// objects.
std::set<void*> g_live;

// Creates an object and registers it as live. The caller gets the pointer as a handle and must
// give it back through the matching dispose or close call, which is what deletes it.
template <class T> T* Make() {
    T* object = new T();
    std::lock_guard<std::mutex> guard(g_lock);
    g_live.insert(object);
    return object;
}
// Turns a handle back into its object, or gives nullptr for a null handle or one not in the set.
// The handle is only compared, not followed, until the set has confirmed it. The lock is released
// on return, so the pointer holds good until the handle is released.
template <class T> T* Live(void* handle) {
    std::lock_guard<std::mutex> guard(g_lock);
    return handle && g_live.count(handle) ? static_cast<T*>(handle) : nullptr;
}
template <class T> int32_t Release(void* handle) {
    {
        // The handle leaves the set before the object is deleted, so releasing it a second time
        // finds nothing to erase and reports kNdxErrBadHandle. The lock ends with this block,
        // which keeps the destructor, and any socket it closes, outside it.
        std::lock_guard<std::mutex> guard(g_lock);
        if (!handle || !g_live.erase(handle))
            return kNdxErrBadHandle;
    }
    delete static_cast<T*>(handle);
    return 0;
}

// Has to run before the first SimConnect, as Windows sockets fail until WSAStartup has been
// called. Open and NDX_PrinterListCreate call it themselves, so they work even if the program
// skipped NDX_Initialize.
void EnsureWinsock() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

// A connection to a printer of a simulator, opened with its first request.
int32_t Open(Connection& connection, const Address& address, const SimWriter& hello) {
    EnsureWinsock();
    const StandInConfig config = ReadConfig();
    // Must be set before the hello request below, because Call waits for its reply with this
    // timeout.
    connection.replyTimeoutMs = config.replyTimeoutMs;
    connection.socket =
        SimConnect(address.endpoint.host, address.endpoint.port, config.connectTimeoutMs);
    if (connection.socket == INVALID_SOCKET)
        return kNdxErrConnect;
    std::vector<uint8_t> reply;
    // If the simulator refuses the hello, its status is returned and the socket is still open. The
    // caller's temporary object closes it when it goes out of scope.
    return connection.Call(hello, reply);
}

// Copies a block into a caller's buffer whose capacity *size gives: a null buffer learns
// the size; a buffer too small fails and learns the size needed; nothing is written past
// the capacity.
int32_t CopyBlock(const std::vector<uint8_t>& block, void* buffer, uint32_t* size) {
    // size is both input and output, so nothing can be reported without it. Example: for a 10-byte
    // block, a buffer with *size 4 gives kNdxErrTooSmall and *size 10; a retry with 10 copies the
    // block and leaves *size at 10.
    if (!size)
        return kNdxErrBadArgument;
    const uint32_t length = static_cast<uint32_t>(block.size());
    if (!buffer) {
        *size = length;
        return 0;
    }
    if (*size < length) {
        *size = length;
        return kNdxErrTooSmall;
    }
    // An empty vector may give a null data pointer, which memcpy must not receive even for a
    // length of zero.
    if (length)
        std::memcpy(buffer, block.data(), length);
    *size = length;
    return 0;
}

// As CopyBlock for text, which needs room for its terminator as well.
int32_t CopyText(const std::vector<uint8_t>& block, char* buffer, uint32_t* size) {
    if (!size)
        return kNdxErrBadArgument;
    size_t length = 0;
    // The text ends at the first zero byte, or at the end of the block if it has none. A block of
    // 'a', 'b', 0, 'c' gives length 2 and needed 3, so a 2-byte buffer is too small.
    while (length < block.size() && block[length] != 0)
        ++length;
    const uint32_t needed = static_cast<uint32_t>(length + 1);
    // Asking for the size and offering too small a buffer both report the size with the terminator
    // counted; they differ in the status alone, 0 for the null buffer.
    if (!buffer || *size < needed) {
        *size = needed;
        return buffer ? kNdxErrTooSmall : 0;
    }
    std::memcpy(buffer, block.data(), length);
    buffer[length] = '\0';
    *size = needed;
    return 0;
}

// Looks up a received value. A dead ticket, a null name and an absent attribute all come back as
// nullptr, which is why the getters report each of them as kNdxErrNotFound. The pointer leads into
// the ticket's map and lasts until the ticket is disposed of or a later exchange replaces its
// values.
const Value* Find(NdxTicket ticket, const char* name, const char* member) {
    Ticket* t = Live<Ticket>(ticket);
    if (!t || !name || !member)
        return nullptr;
    auto it = t->values.find({name, member});
    return it == t->values.end() ? nullptr : &it->second;
}

int32_t GetSInt32(NdxTicket ticket, const char* name, const char* member, int32_t* value) {
    const Value* v = Find(ticket, name, member);
    if (!value)
        return kNdxErrBadArgument;
    // A value of another type counts as not found; nothing is converted. *value is left untouched
    // on failure.
    if (!v || v->type != kSimTypeSInt32)
        return kNdxErrNotFound;
    *value = v->number;
    return 0;
}

int32_t GetArray(NdxTicket ticket, const char* name, const char* member, NdxArray* array) {
    const Value* v = Find(ticket, name, member);
    if (!array)
        return kNdxErrBadArgument;
    if (!v || (v->type != kSimTypeSInt32Array && v->type != kSimTypeDataArray))
        return kNdxErrNotFound;
    // The array gets its own copy of the value, so it stays usable after the ticket is disposed of
    // or refilled. The caller must release it with NDX_ArrayDispose.
    Array* made = Make<Array>();
    made->value = *v;
    *array = reinterpret_cast<NdxArray>(made);
    return 0;
}

// Parses a count, then that many entries of name, member, type and payload. On failure response
// may already hold some entries, so Exchange passes a scratch ticket.
bool ReadValues(SimReader& r, Ticket& response) {
    const uint32_t count = r.U32();
    // The count comes from the reply and may be larger than the data behind it. Checking Ok on
    // each pass ends the loop at the first read past the end; the inner loops do the same.
    for (uint32_t i = 0; i < count && r.Ok(); ++i) {
        const std::string name = r.Str();
        const std::string member = r.Str();
        Value v;
        v.type = r.I32();
        if (v.type == kSimTypeSInt32) {
            v.number = r.I32();
        } else if (v.type == kSimTypeData) {
            v.data = r.Bytes();
        } else if (v.type == kSimTypeSInt32Array) {
            const uint32_t n = r.U32();
            for (uint32_t k = 0; k < n && r.Ok(); ++k)
                v.numbers.push_back(r.I32());
        } else if (v.type == kSimTypeDataArray) {
            const uint32_t n = r.U32();
            for (uint32_t k = 0; k < n && r.Ok(); ++k)
                v.blocks.push_back(r.Bytes());
        } else {
            // The length of an unknown type can't be known, so the rest of the reply can't be read
            // either. A reply cut off before the type also ends here, because the reader then
            // yields 0, which matches none of the four codes.
            return false;
        }
        // If a reply repeats a name and member, the later value replaces the earlier one.
        response.values[{name, member}] = std::move(v);
    }
    return r.Ok();
}

// The shared path of the three NDX_Admin...Info calls, which differ in the operation byte alone.
// It sends the request ticket's items in the order they were added and puts the answer into the
// response ticket. The items stay in the request, so using it again sends them again.
int32_t Exchange(NdxAdmin session, NdxTicket request, NdxTicket response, uint8_t op) {
    Admin* admin = Live<Admin>(session);
    Ticket* in = Live<Ticket>(request);
    Ticket* out = Live<Ticket>(response);
    if (!admin || !in || !out)
        return kNdxErrBadHandle;
    SimWriter w(op);
    w.U32(static_cast<uint32_t>(in->items.size()));
    for (const Item& item : in->items)
        w.U8(item.kind).Str(item.name).Str(item.member).I32(item.value);
    std::vector<uint8_t> reply;
    const int32_t status = admin->connection.Call(w, reply);
    if (status != 0)
        return status;
    SimReader r = ReplyBody(reply);
    // Parsed into a scratch ticket first: a refused request or a damaged reply leaves the
    // response's earlier values as they were. Success replaces the whole map and doesn't merge old
    // and new.
    Ticket received;
    if (!ReadValues(r, received))
        return kNdxErrConnection;
    out->values = std::move(received.values);
    return 0;
}

std::string ComputerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // On input the size includes room for the terminator; on success GetComputerNameA sets it to
    // the length without it, which is the length the string needs. On failure the name is sent
    // empty.
    DWORD size = sizeof(name);
    return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

// Asks one simulator for the printers it holds on a port; appends them with their endpoint.
int32_t SearchOne(const SimEndpoint& endpoint, const char* portName,
                  const std::vector<uint8_t>& address, const KeyList& keys,
                  const StandInConfig& config, PrinterList& list) {
    // A search has its own short-lived connection, which the destructor closes on every return
    // below.
    Connection connection;
    connection.replyTimeoutMs = config.replyTimeoutMs;
    connection.socket = SimConnect(endpoint.host, endpoint.port, config.connectTimeoutMs);
    // Kept apart from the other failures: NDX_PrinterListCreate takes kNdxErrConnect as "no
    // printer here" and goes on, while any other status fails the search.
    if (connection.socket == INVALID_SOCKET)
        return kNdxErrConnect;
    SimWriter w(kSimOpSearch);
    w.Str(portName).Bytes(address).U32(static_cast<uint32_t>(keys.keys.size()));
    for (const std::string& key : keys.keys)
        w.Str(key);
    std::vector<uint8_t> reply;
    const int32_t status = connection.Call(w, reply);
    if (status != 0)
        return status;
    SimReader r = ReplyBody(reply);
    const uint32_t count = r.U32();
    // Names are gathered apart from the list, so a truncated reply adds none of them.
    std::vector<Address> found;
    for (uint32_t i = 0; i < count && r.Ok(); ++i)
        found.push_back({endpoint, r.Str()});
    if (!r.Ok())
        return kNdxErrConnection;
    list.printers.insert(list.printers.end(), found.begin(), found.end());
    return 0;
}

// Where a name cut to at most limit bytes may end without splitting a double-byte
// character of the ANSI code page.
size_t CutLength(const std::string& name, size_t limit) {
    if (name.size() <= limit)
        return name.size();
    size_t i = 0;
    // i stands on a character boundary throughout. Example: a one-byte character followed by a
    // two-byte one, with limit 2: i goes to 1, the next step would reach 3, so the loop stops and
    // the name is cut to 1 byte, not to half a character.
    while (i < limit) {
        const size_t step = IsDBCSLeadByte(static_cast<BYTE>(name[i])) ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

} // namespace

NDX_EXPORT int32_t NDX_Initialize() {
    EnsureWinsock();
    return 0;
}

// Releases nothing: live handles remain valid, and each still needs its own dispose or close call.
NDX_EXPORT int32_t NDX_Terminate() {
    return 0;
}

NDX_EXPORT uint32_t NDX_GetVersion() {
    return kVersion;
}

NDX_EXPORT int32_t NDX_AdminOpen(NdxAdmin* session, NdxAddress printer, int32_t) {
    Address* address = Live<Address>(printer);
    if (!session || !address)
        return kNdxErrBadArgument;
    // Opened in a temporary object, so a failed open registers no handle, closes any socket and
    // leaves *session unchanged.
    std::unique_ptr<Admin> admin(new Admin());
    const int32_t status =
        Open(admin->connection, *address, SimWriter(kSimOpOpenSession).Str(address->printer));
    if (status != 0)
        return status;
    Admin* made = Make<Admin>();
    // Hands the socket to the registered object. The temporary receives INVALID_SOCKET in
    // exchange, so its destructor closes nothing.
    std::swap(made->connection.socket, admin->connection.socket);
    made->connection.replyTimeoutMs = admin->connection.replyTimeoutMs;
    *session = reinterpret_cast<NdxAdmin>(made);
    return 0;
}

NDX_EXPORT int32_t NDX_AdminClose(NdxAdmin session) {
    Admin* admin = Live<Admin>(session);
    if (!admin)
        return kNdxErrBadHandle;
    // The session ends here whatever the simulator says; a broken connection has nothing
    // left to close.
    std::vector<uint8_t> reply;
    admin->connection.Call(SimWriter(kSimOpCloseSession), reply);
    return Release<Admin>(session);
}

NDX_EXPORT int32_t NDX_AdminGetInfo(NdxAdmin session, NdxTicket request, NdxTicket response) {
    return Exchange(session, request, response, kSimOpGetInfo);
}
NDX_EXPORT int32_t NDX_AdminSetInfo(NdxAdmin session, NdxTicket request, NdxTicket response) {
    return Exchange(session, request, response, kSimOpSetInfo);
}
NDX_EXPORT int32_t NDX_AdminControlInfo(NdxAdmin session, NdxTicket request, NdxTicket response) {
    return Exchange(session, request, response, kSimOpControl);
}

NDX_EXPORT int32_t NDX_PrinterAddressCreate(int32_t, const char* printerName, int32_t, int32_t,
                                            NdxAddress* address) {
    if (!printerName || !address)
        return kNdxErrBadArgument;
    SimEndpoint endpoint;
    std::string printer;
    // Only the name is resolved here. A simulator that isn't running shows up later, as
    // kNdxErrConnect from the open call.
    if (!ResolveQueue(printerName, endpoint, printer))
        return kNdxErrNoEndpoint;
    Address* made = Make<Address>();
    made->endpoint = endpoint;
    made->printer = printer;
    *address = reinterpret_cast<NdxAddress>(made);
    return 0;
}

NDX_EXPORT int32_t NDX_PrinterAddressDispose(NdxAddress address) {
    return Release<Address>(address);
}

NDX_EXPORT int32_t NDX_TicketCreate(NdxTicket* ticket) {
    if (!ticket)
        return kNdxErrBadArgument;
    *ticket = reinterpret_cast<NdxTicket>(Make<Ticket>());
    return 0;
}

NDX_EXPORT int32_t NDX_TicketDispose(NdxTicket ticket) {
    return Release<Ticket>(ticket);
}

NDX_EXPORT int32_t NDX_TicketGetData(NdxTicket ticket, const char* name, void* buffer,
                                     uint32_t* size) {
    // Single-name attributes are stored with an empty member, so the lookup must pass "" to match
    // them.
    const Value* v = Find(ticket, name, "");
    if (!v || v->type != kSimTypeData)
        return kNdxErrNotFound;
    return CopyBlock(v->data, buffer, size);
}

NDX_EXPORT int32_t NDX_TicketSetAttribute(NdxTicket ticket, const char* name, int32_t type) {
    Ticket* t = Live<Ticket>(ticket);
    if (!t || !name)
        return kNdxErrBadArgument;
    // Only queued here; nothing is sent until the ticket is passed to an NDX_Admin...Info call.
    // Repeated names aren't merged, so asking twice sends two items.
    t->items.push_back({kSimItemAsk, name, "", type});
    return 0;
}

NDX_EXPORT int32_t NDX_TicketSetSInt32(NdxTicket ticket, const char* name, int32_t value) {
    Ticket* t = Live<Ticket>(ticket);
    if (!t || !name)
        return kNdxErrBadArgument;
    t->items.push_back({kSimItemSet, name, "", value});
    return 0;
}

NDX_EXPORT int32_t NDX_JobOpen(NdxJob* job, NdxAddress printer, int32_t, int32_t) {
    Address* address = Live<Address>(printer);
    if (!job || !address)
        return kNdxErrBadArgument;
    std::unique_ptr<Job> opened(new Job());
    const int32_t status = Open(opened->connection, *address,
                                SimWriter(kSimOpJobOpen).Str(address->printer).Str(ComputerName()));
    if (status != 0)
        return status;
    Job* made = Make<Job>();
    // The same handover as in NDX_AdminOpen: the temporary ends up without a socket, and its
    // destructor leaves the open connection alone.
    std::swap(made->connection.socket, opened->connection.socket);
    made->connection.replyTimeoutMs = opened->connection.replyTimeoutMs;
    *job = reinterpret_cast<NdxJob>(made);
    return 0;
}

NDX_EXPORT int32_t NDX_JobSend(NdxJob job, const void* data, uint32_t* count, uint8_t lastPiece,
                               void*) {
    Job* j = Live<Job>(job);
    // Null data is accepted when *count is 0, so a call can carry the lastPiece flag with no
    // bytes.
    if (!j || !count || (*count && !data))
        return kNdxErrBadArgument;
    // One call sends at most kSimMaxJobChunk bytes. With *count at 3,000,000 the piece is
    // 1,048,576 bytes, and the caller has to send the rest in further calls, going by the count it
    // gets back.
    const uint32_t piece = *count < kSimMaxJobChunk ? *count : kSimMaxJobChunk;
    SimWriter w(kSimOpJobData);
    w.U8(lastPiece).Bytes(data, piece);
    std::vector<uint8_t> reply;
    const int32_t status = j->connection.Call(w, reply);
    if (status != 0)
        return status;
    SimReader r = ReplyBody(reply);
    const uint32_t accepted = r.U32();
    // The simulator may take less than it was offered, but a count above the piece would move the
    // caller past data that was not sent, so it is treated as a broken reply. On this and the
    // other failures *count keeps its old value.
    if (!r.Ok() || accepted > piece)
        return kNdxErrConnection;
    *count = accepted;
    return 0;
}

NDX_EXPORT int32_t NDX_JobClose(NdxJob job, int32_t, int32_t) {
    Job* j = Live<Job>(job);
    if (!j)
        return kNdxErrBadHandle;
    std::vector<uint8_t> reply;
    // The status is saved before Release deletes the job. The handle is gone even when the close
    // failed, so the caller can't retry with it; the status is its one sign that the job may not
    // have ended properly.
    const int32_t status = j->connection.Call(SimWriter(kSimOpJobClose), reply);
    Release<Job>(job);
    return status;
}

NDX_EXPORT int32_t NDX_SearchKeyListCreate(NdxKeyList* keys) {
    if (!keys)
        return kNdxErrBadArgument;
    *keys = reinterpret_cast<NdxKeyList>(Make<KeyList>());
    return 0;
}

NDX_EXPORT int32_t NDX_SearchKeyListAppend(NdxKeyList keys, const char* key) {
    KeyList* list = Live<KeyList>(keys);
    if (!list || !key)
        return kNdxErrBadArgument;
    list->keys.push_back(key);
    return 0;
}

NDX_EXPORT int32_t NDX_PrinterListCreate(const char* portName, const void* searchRecord,
                                         NdxKeyList keys, NdxPrinterList* printers) {
    KeyList* keyList = Live<KeyList>(keys);
    if (!portName || !keyList || !printers)
        return kNdxErrBadArgument;
    EnsureWinsock();
    const StandInConfig config = ReadConfig();
    // Results gather in a temporary list, so an early return frees them and leaves *printers
    // unchanged. Finding no printers is a success with an empty list.
    std::unique_ptr<PrinterList> list(new PrinterList());
    const std::string port = portName;
    if (port == "Local") {
        // Every simulated local port is asked; a port with no simulator behind it holds no
        // printer, but a simulator that answers with a failure fails the search.
        for (const auto& local : ReadLocalPorts()) {
            // For a local port, the port's name takes the place of the network address in the
            // search request.
            const std::vector<uint8_t> name(local.first.begin(), local.first.end());
            const int32_t status = SearchOne(local.second, portName, name, *keyList, config, *list);
            if (status != 0 && status != kNdxErrConnect)
                return status;
        }
    } else if (port == "TCPIP" || port == "TCPIP_V6") {
        const bool v6 = port == "TCPIP_V6";
        if (!searchRecord)
            return kNdxErrBadArgument;
        const uint8_t* record = static_cast<const uint8_t*>(searchRecord);
        uint32_t word0 = 0, word1 = 0;
        // Copied out with memcpy because the caller's record need not be aligned for 32-bit reads.
        // The record must hold at least 12 bytes for TCPIP and 24 for TCPIP_V6: these two words
        // and then the address.
        std::memcpy(&word0, record, 4);
        std::memcpy(&word1, record + 4, 4);
        if (word0 != kNdxSearchRecordWord0 || word1 != kNdxSearchRecordWord1)
            return kNdxErrBadArgument;
        if (config.networkPort == 0)
            return kNdxErrNoEndpoint;
        // The record holds the address in network order (IPv6 groups high byte first).
        const std::vector<uint8_t> address(record + 8, record + 8 + (v6 ? 16 : 4));
        // The address is needed in two forms: as text to connect to, and as raw bytes inside the
        // search request. INET6_ADDRSTRLEN is large enough for the text of either family.
        char text[INET6_ADDRSTRLEN] = {};
        if (!inet_ntop(v6 ? AF_INET6 : AF_INET, const_cast<uint8_t*>(address.data()), text,
                       sizeof(text)))
            return kNdxErrBadArgument;
        const int32_t status =
            SearchOne({text, config.networkPort}, portName, address, *keyList, config, *list);
        // Nobody listening at the address: no printer there.
        if (status != 0 && status != kNdxErrConnect)
            return status;
    } else {
        return kNdxErrBadArgument;
    }
    PrinterList* made = Make<PrinterList>();
    made->printers = std::move(list->printers);
    *printers = reinterpret_cast<NdxPrinterList>(made);
    return 0;
}

NDX_EXPORT int32_t NDX_SearchKeyListDispose(NdxKeyList keys) {
    return Release<KeyList>(keys);
}

NDX_EXPORT uint32_t NDX_PrinterListGetCount(NdxPrinterList printers) {
    PrinterList* list = Live<PrinterList>(printers);
    // A dead handle gives 0, the same as an empty list, since the return value has no room for an
    // error.
    return list ? static_cast<uint32_t>(list->printers.size()) : 0;
}

NDX_EXPORT int32_t NDX_PrinterListGetAddress(NdxPrinterList printers, uint32_t index, char* name,
                                             NdxAddress* address) {
    PrinterList* list = Live<PrinterList>(printers);
    if (!list || !name || !address)
        return kNdxErrBadArgument;
    if (index >= list->printers.size())
        return kNdxErrNotFound;
    const Address& found = list->printers[index];
    // The caller's buffer holds kNdxPrinterNameSize bytes and no size is passed: a longer
    // name is cut so that it and its terminator fit.
    const size_t length = CutLength(found.printer, kNdxPrinterNameSize - 1);
    std::memcpy(name, found.printer.data(), length);
    name[length] = '\0';
    // Each call makes a new Address handle, even for the same index. It is a copy, so it outlives
    // the printer list, and the caller must dispose of it separately.
    Address* made = Make<Address>();
    *made = found;
    *address = reinterpret_cast<NdxAddress>(made);
    return 0;
}

NDX_EXPORT int32_t NDX_PrinterListDispose(NdxPrinterList printers) {
    return Release<PrinterList>(printers);
}

NDX_EXPORT int32_t NDX_TicketGetBoolean(NdxTicket ticket, const char* name, int32_t* value) {
    // Read into a local first, so *value stays unchanged on failure and becomes exactly 0 or 1 on
    // success: a stored 5 gives 1.
    int32_t number = 0;
    const int32_t status = GetSInt32(ticket, name, "", &number);
    if (status == 0 && value)
        *value = number != 0;
    return value ? status : kNdxErrBadArgument;
}

NDX_EXPORT int32_t NDX_TicketGetArray(NdxTicket ticket, const char* name, NdxArray* array) {
    return GetArray(ticket, name, "", array);
}

NDX_EXPORT int32_t NDX_TicketGetSInt32(NdxTicket ticket, const char* name, int32_t* value) {
    return GetSInt32(ticket, name, "", value);
}

NDX_EXPORT int32_t NDX_ArrayGetSInt32(NdxArray array, int32_t index, int32_t* value) {
    Array* a = Live<Array>(array);
    if (!a || !value)
        return kNdxErrBadArgument;
    // The negative test must come before the cast: -1 as size_t would be a huge number. The type
    // test keeps a data array from being read as numbers.
    if (a->value.type != kSimTypeSInt32Array || index < 0 ||
        static_cast<size_t>(index) >= a->value.numbers.size())
        return kNdxErrNotFound;
    *value = a->value.numbers[static_cast<size_t>(index)];
    return 0;
}

NDX_EXPORT int32_t NDX_ArrayGetData(NdxArray array, int32_t index, void* buffer, uint32_t* size) {
    Array* a = Live<Array>(array);
    if (!a)
        return kNdxErrBadArgument;
    if (a->value.type != kSimTypeDataArray || index < 0 ||
        static_cast<size_t>(index) >= a->value.blocks.size())
        return kNdxErrNotFound;
    return CopyBlock(a->value.blocks[static_cast<size_t>(index)], buffer, size);
}

NDX_EXPORT int32_t NDX_ArrayGetCString(NdxArray array, int32_t index, char* buffer,
                                       uint32_t* size) {
    Array* a = Live<Array>(array);
    if (!a)
        return kNdxErrBadArgument;
    if (a->value.type != kSimTypeDataArray || index < 0 ||
        static_cast<size_t>(index) >= a->value.blocks.size())
        return kNdxErrNotFound;
    // Text has no type code of its own in a reply: an element is a data block, and CopyText reads
    // it up to its first zero byte.
    return CopyText(a->value.blocks[static_cast<size_t>(index)], buffer, size);
}

NDX_EXPORT int32_t NDX_ArrayDispose(NdxArray array) {
    return Release<Array>(array);
}

NDX_EXPORT int32_t NDX_ArrayGetCount(NdxArray array) {
    Array* a = Live<Array>(array);
    if (!a)
        return 0;
    // GetArray makes arrays of two types only, so whatever isn't a number array holds its elements
    // in blocks.
    const size_t n =
        a->value.type == kSimTypeSInt32Array ? a->value.numbers.size() : a->value.blocks.size();
    return static_cast<int32_t>(n);
}

NDX_EXPORT int32_t NDX_TicketSet2ClassAttribute(NdxTicket ticket, const char* className,
                                                const char* memberName, int32_t type) {
    Ticket* t = Live<Ticket>(ticket);
    if (!t || !className || !memberName)
        return kNdxErrBadArgument;
    // The class name takes the place of the attribute name and the member is filled in, so the
    // answer is found by the 2Class getters under the same pair.
    t->items.push_back({kSimItemAsk, className, memberName, type});
    return 0;
}

NDX_EXPORT int32_t NDX_TicketGet2ClassBoolean(NdxTicket ticket, const char* className,
                                              const char* memberName, int32_t* value) {
    int32_t number = 0;
    const int32_t status = GetSInt32(ticket, className, memberName, &number);
    if (status == 0 && value)
        *value = number != 0;
    return value ? status : kNdxErrBadArgument;
}

NDX_EXPORT int32_t NDX_TicketGet2ClassCString(NdxTicket ticket, const char* className,
                                              const char* memberName, char* buffer,
                                              uint32_t* size) {
    const Value* v = Find(ticket, className, memberName);
    if (!v || v->type != kSimTypeData)
        return kNdxErrNotFound;
    return CopyText(v->data, buffer, size);
}

NDX_EXPORT int32_t NDX_TicketGet2ClassData(NdxTicket ticket, const char* className,
                                           const char* memberName, void* buffer, uint32_t* size) {
    const Value* v = Find(ticket, className, memberName);
    if (!v || v->type != kSimTypeData)
        return kNdxErrNotFound;
    return CopyBlock(v->data, buffer, size);
}

NDX_EXPORT int32_t NDX_TicketGet2ClassSInt32(NdxTicket ticket, const char* className,
                                             const char* memberName, int32_t* value) {
    return GetSInt32(ticket, className, memberName, value);
}

NDX_EXPORT int32_t NDX_TicketGet2ClassArray(NdxTicket ticket, const char* className,
                                            const char* memberName, NdxArray* array) {
    return GetArray(ticket, className, memberName, array);
}

// Each export has exactly the signature the shared contract declares.
#define NDX_SAME(name, type) static_assert(std::is_same<decltype(&name), type>::value, #name)
// A mismatch stops the build and shows the export's name. The check matters because an extern "C"
// name doesn't carry the parameter types, so a caller that looks the function up by name would not
// notice a changed signature.
NDX_SAME(NDX_Initialize, NdxInitializeFn);
NDX_SAME(NDX_Terminate, NdxTerminateFn);
NDX_SAME(NDX_AdminOpen, NdxAdminOpenFn);
NDX_SAME(NDX_AdminClose, NdxAdminCloseFn);
NDX_SAME(NDX_AdminGetInfo, NdxAdminGetInfoFn);
NDX_SAME(NDX_AdminSetInfo, NdxAdminSetInfoFn);
NDX_SAME(NDX_AdminControlInfo, NdxAdminControlInfoFn);
NDX_SAME(NDX_PrinterAddressCreate, NdxPrinterAddressCreateFn);
NDX_SAME(NDX_PrinterAddressDispose, NdxPrinterAddressDisposeFn);
NDX_SAME(NDX_TicketCreate, NdxTicketCreateFn);
NDX_SAME(NDX_TicketDispose, NdxTicketDisposeFn);
NDX_SAME(NDX_TicketGetData, NdxTicketGetDataFn);
NDX_SAME(NDX_TicketSetAttribute, NdxTicketSetAttributeFn);
NDX_SAME(NDX_TicketSetSInt32, NdxTicketSetSInt32Fn);
NDX_SAME(NDX_JobOpen, NdxJobOpenFn);
NDX_SAME(NDX_JobSend, NdxJobSendFn);
NDX_SAME(NDX_JobClose, NdxJobCloseFn);
NDX_SAME(NDX_SearchKeyListCreate, NdxSearchKeyListCreateFn);
NDX_SAME(NDX_SearchKeyListAppend, NdxSearchKeyListAppendFn);
NDX_SAME(NDX_PrinterListCreate, NdxPrinterListCreateFn);
NDX_SAME(NDX_SearchKeyListDispose, NdxSearchKeyListDisposeFn);
NDX_SAME(NDX_PrinterListGetCount, NdxPrinterListGetCountFn);
NDX_SAME(NDX_PrinterListGetAddress, NdxPrinterListGetAddressFn);
NDX_SAME(NDX_PrinterListDispose, NdxPrinterListDisposeFn);
NDX_SAME(NDX_GetVersion, NdxGetVersionFn);
NDX_SAME(NDX_TicketGetBoolean, NdxTicketGetBooleanFn);
NDX_SAME(NDX_TicketGetArray, NdxTicketGetArrayFn);
NDX_SAME(NDX_TicketGetSInt32, NdxTicketGetSInt32Fn);
NDX_SAME(NDX_ArrayGetSInt32, NdxArrayGetSInt32Fn);
NDX_SAME(NDX_ArrayGetData, NdxArrayGetDataFn);
NDX_SAME(NDX_ArrayGetCString, NdxArrayGetCStringFn);
NDX_SAME(NDX_ArrayDispose, NdxArrayDisposeFn);
NDX_SAME(NDX_ArrayGetCount, NdxArrayGetCountFn);
NDX_SAME(NDX_TicketSet2ClassAttribute, NdxTicketSet2ClassAttributeFn);
NDX_SAME(NDX_TicketGet2ClassBoolean, NdxTicketGet2ClassBooleanFn);
NDX_SAME(NDX_TicketGet2ClassCString, NdxTicketGet2ClassCStringFn);
NDX_SAME(NDX_TicketGet2ClassData, NdxTicketGet2ClassDataFn);
NDX_SAME(NDX_TicketGet2ClassSInt32, NdxTicketGet2ClassSInt32Fn);
NDX_SAME(NDX_TicketGet2ClassArray, NdxTicketGet2ClassArrayFn);
