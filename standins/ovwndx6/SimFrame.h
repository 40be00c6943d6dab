// The frame bodies of the wire protocol between the printer I/O stand-in, the printer
// simulator and the tests (SimProtocol.h carries them over sockets): the operations, faults,
// statuses and value types, and the writer and the bounded reader of a body. No Windows
// headers: the simulator's request handling builds natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest frame body either side sends or accepts (the whole MIT image fits easily).
constexpr uint32_t kSimMaxFrame = 8u * 1024u * 1024u;
// The largest piece of job data one frame carries.
constexpr uint32_t kSimMaxJobChunk = 1024u * 1024u;

enum SimOp : uint8_t {
    kSimOpReply = 0x80,
    // The library's requests.
    kSimOpSearch = 1, // str port name, bytes address, u32 n, n x str key -> u32 n, n x str name
    kSimOpOpenSession = 2,  // str printer
    kSimOpCloseSession = 3, // -
    kSimOpGetInfo = 4,      // items -> values
    kSimOpSetInfo = 5,      // items -> values
    kSimOpControl = 6,      // items -> values
    kSimOpJobOpen = 7,      // str printer, str client (computer name)
    kSimOpJobData = 8,      // u8 last piece, bytes -> u32 accepted
    kSimOpJobClose = 9,     // -
    // Control requests of the tests.
    kSimOpCtlSetInt = 20,  // str printer, str attribute, i32 value
    kSimOpCtlSetData = 21, // str printer, str attribute, bytes
    kSimOpCtlFault = 22,   // str printer (empty: any), str target (empty: any), u8 kind, i32 value
                           // [, u32 matching requests (data blocks to shorten) let pass first]
    kSimOpCtlAcceptPerSend = 23, // str printer, u32 bytes (0: no limit)
    kSimOpCtlDumpMit = 24,       // str printer -> bytes (the MIT image)
    kSimOpCtlSaveMit = 25,       // str printer: the MIT back into its file
    kSimOpCtlJob = 26,           // str printer, u32 index -> u32 count, str client, bytes data
    kSimOpCtlGetInt = 27,        // str printer, str attribute -> i32
    kSimOpCtlSave = 28,          // the whole state back into the simulator's state file
    // str printer (empty: any), u8 reset -> u32 faults still waiting, u32 n, n x request: the
    // library's requests received, in order, each as u32 k, k x str target (what a fault may
    // name), u32 d, d x (str name, u32 size) (the data blocks its reply carried); reset
    // forgets them, drops the waiting faults and brings back the printers gone.
    kSimOpCtlRequests = 29,
};

// Kinds of injected faults; each is used up by the first request it matches.
enum SimFaultKind : uint8_t {
    kSimFaultFail = 1,     // the request fails with the value as its status
    kSimFaultShorten = 2,  // the data block asked for is cut to value bytes
    kSimFaultDelay = 3,    // the reply waits value milliseconds
    kSimFaultWithhold = 4, // no reply at all; the connection stays open
    kSimFaultDrop = 5,     // the connection is closed without a reply
    // The printer is gone from the matching request on: that request and every later one
    // for it, new sessions and jobs included, lose their connection without a reply, and a
    // search no longer finds it. It lasts until a reset of the request list.
    kSimFaultGone = 6,
    // A lost answer: the matching request runs and changes the printer as a clean one would,
    // its reply is withheld (the caller's wait runs out), and the printer is gone from then on
    // as with kSimFaultGone.
    kSimFaultLost = 7,
};

// The names a fault may target besides attribute names.
#define SIM_TARGET_SEARCH "Search"
#define SIM_TARGET_OPEN_SESSION "OpenSession"
#define SIM_TARGET_JOB_OPEN "JobOpen"
#define SIM_TARGET_JOB_DATA "JobData"
#define SIM_TARGET_JOB_CLOSE "JobClose"

// Statuses the simulator answers with.
enum : int32_t {
    kSimErrMalformed = 1001,    // a frame or field that does not parse
    kSimErrUnknownOp = 1002,    // an operation the simulator does not know
    kSimErrNoPrinter = 1003,    // no printer of that name
    kSimErrNoSession = 1004,    // the request needs an open session or job
    kSimErrBadAttribute = 1005, // an attribute that cannot be written or a value refused
    kSimErrTooLarge = 1006,     // a frame or a job beyond the bounds
};

// Results of the stand-in library's own failures.
enum : int32_t {
    kNdxErrBadArgument = 2001,
    kNdxErrBadHandle = 2002,
    kNdxErrTooSmall = 2003,   // the buffer cannot take the block; the size needed is reported
    kNdxErrNotFound = 2004,   // no such attribute in the ticket, no such index
    kNdxErrConnect = 2005,    // no simulator answers at the endpoint
    kNdxErrConnection = 2006, // the connection broke or the reply timed out
    kNdxErrNoEndpoint = 2007, // the configuration names no simulator for this
};

// Items of an attribute request.
enum SimItemKind : uint8_t {
    kSimItemAsk = 0, // name, member, type
    kSimItemSet = 1, // name, member (empty), value
};

// Value types in a reply; the attribute type codes of the library.
enum : int32_t {
    kSimTypeSInt32 = 2,
    kSimTypeData = 8,
    kSimTypeSInt32Array = 258,
    kSimTypeDataArray = 264,
};

// Builds a frame body.
class SimWriter {
public:
    explicit SimWriter(uint8_t op) { U8(op); }
    SimWriter& U8(uint8_t v) {
        body_.push_back(v);
        return *this;
    }
    SimWriter& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            body_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    SimWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    SimWriter& Bytes(const void* data, size_t size) {
        U32(static_cast<uint32_t>(size));
        const uint8_t* p = static_cast<const uint8_t*>(data);
        body_.insert(body_.end(), p, p + size);
        return *this;
    }
    SimWriter& Bytes(const std::vector<uint8_t>& v) { return Bytes(v.data(), v.size()); }
    SimWriter& Str(const std::string& s) { return Bytes(s.data(), s.size()); }
    const std::vector<uint8_t>& Body() const { return body_; }

private:
    std::vector<uint8_t> body_;
};

// Reads a frame body; any read past the end sets the failure flag and yields zeros.
class SimReader {
public:
    SimReader(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    explicit SimReader(const std::vector<uint8_t>& v) : p_(v.data()), n_(v.size()) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return pos_ == n_; }
    uint8_t U8() {
        if (!Need(1))
            return 0;
        return p_[pos_++];
    }
    uint32_t U32() {
        if (!Need(4))
            return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(p_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    std::vector<uint8_t> Bytes() {
        const uint32_t size = U32();
        if (!Need(size))
            return {};
        std::vector<uint8_t> v(p_ + pos_, p_ + pos_ + size);
        pos_ += size;
        return v;
    }
    std::string Str() {
        const uint32_t size = U32();
        if (!Need(size))
            return {};
        std::string s(reinterpret_cast<const char*>(p_ + pos_), size);
        pos_ += size;
        return s;
    }

private:
    bool Need(uint64_t size) {
        if (!ok_ || size > static_cast<uint64_t>(n_ - pos_)) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// A reply body: kSimOpReply, the status, then the payload the caller adds.
inline SimWriter SimReply(int32_t status) {
    SimWriter w(kSimOpReply);
    w.I32(status);
    return w;
}
