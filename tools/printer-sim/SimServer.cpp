// printer-sim.exe: the printer simulator. It loads its printers from a state file, listens
// on 127.0.0.1 and ::1 (one port for both; port 0 lets the system choose), writes the port
// it got into the file the caller named, and serves every connection on a thread of its
// own: the requests of the stand-in library and the control requests of the tests.
//
//   printer-sim.exe --state <file> --port-file <file> [--port <n>]
#include "standins/ovwndx6/SimProtocol.h"
#include "tools/printer-sim/SimPrinter.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Within a frame every wait is bounded; between frames a session may idle for long.
constexpr uint32_t kFrameTimeoutMs = 10000;
constexpr uint32_t kIdleTimeoutMs = 24u * 3600u * 1000u;

struct Fault {
    std::string printer; // empty: any printer
    std::string target;  // empty: any request
    uint8_t kind = 0;
    int32_t value = 0;
};

std::mutex g_mutex; // over everything below
std::vector<SimPrinter> g_printers;
std::vector<Fault> g_faults;
std::string g_statePath;

SimPrinter* FindPrinter(const std::string& name) {
    for (SimPrinter& p : g_printers)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Takes the first fault that matches the request (printer, targets it names).
bool TakeFault(const std::string& printer, const std::vector<std::string>& targets, Fault& out,
               bool dataOnly = false) {
    for (size_t i = 0; i < g_faults.size(); ++i) {
        const Fault& f = g_faults[i];
        if ((f.kind == kSimFaultShorten) != dataOnly)
            continue;
        if (!f.printer.empty() && f.printer != printer)
            continue;
        bool hit = f.target.empty();
        for (const std::string& t : targets)
            hit = hit || t == f.target;
        if (!hit)
            continue;
        out = f;
        g_faults.erase(g_faults.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

// ---- state file ----

std::string Get(const std::string& section, const char* key, const char* fallback = "") {
    std::vector<char> buffer(4096);
    const DWORD n =
        GetPrivateProfileStringA(section.c_str(), key, fallback, buffer.data(),
                                 static_cast<DWORD>(buffer.size()), g_statePath.c_str());
    return std::string(buffer.data(), n);
}
int32_t GetInt(const std::string& section, const char* key, int32_t fallback) {
    const std::string text = Get(section, key);
    return text.empty() ? fallback : static_cast<int32_t>(std::strtoul(text.c_str(), nullptr, 0));
}
std::vector<int32_t> Numbers(const std::string& text, char separator) {
    std::vector<int32_t> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(separator, at);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(
            static_cast<int32_t>(std::strtoul(text.substr(at, end - at).c_str(), nullptr, 0)));
        at = end + 1;
    }
    return out;
}

const char* const kCustomValues[8] = {
    "qelvo.KTXcMediaHeadHeightValue",      "qelvo.KTXcMediaHeadHeightAuto",
    "qelvo.KTXcMediaAdsorptionPowerValue", "qelvo.KTXcMediaAdsorptionPowerAuto",
    "qelvo.KTXcMediaRollPaperCutValue",    "qelvo.KTXcMediaRollPaperCutAuto",
    "qelvo.KTXcMediaBoderlessPrintValue",  "qelvo.KTXcMediaInkDryingTimeValue",
};

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i);
    return bytes;
}

bool LoadState() {
    std::vector<char> names(65536);
    const DWORD n = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()),
                                                   g_statePath.c_str());
    for (DWORD i = 0; i < n;) {
        const std::string section(names.data() + i);
        i += static_cast<DWORD>(section.size()) + 1;
        if (section.compare(0, 7, "Printer") != 0)
            continue;
        SimPrinter p;
        p.section = section;
        p.name = Get(section, "Name");
        p.model = Get(section, "Model");
        p.port = Get(section, "Port", "TCPIP");
        p.address = Get(section, "Address");
        if (p.port == "Local") {
            p.addressBytes.assign(p.address.begin(), p.address.end());
        } else {
            uint8_t bytes[16] = {};
            const bool v6 = p.port == "TCPIP_V6";
            if (inet_pton(v6 ? AF_INET6 : AF_INET, p.address.c_str(), bytes) == 1)
                p.addressBytes.assign(bytes, bytes + (v6 ? 16 : 4));
        }
        p.mitFile = Get(section, "Mit");
        if (!p.mitFile.empty() && !LoadMitFile(p.mitFile, p.mit))
            std::fprintf(stderr, "printer-sim: cannot read the MIT of %s\n", p.name.c_str());
        p.ints["qelvo.PrinterStateAndReason"] = GetInt(section, "State", 0x00060000);
        p.ints["qelvo.SpectrophotometerState"] = GetInt(section, "Spectrophotometer", 0);
        p.ints["qelvo.FirmVersion"] = GetInt(section, "FirmVersion", 100);
        p.ints["qelvo.KTXTestPrint2Status"] = GetInt(section, "TestPrintStatus", 0);
        p.ints["qelvo.KTXTestPrint2ExStatus"] = GetInt(section, "TestPrintExStatus", 0);
        const std::vector<int32_t> custom = Numbers(Get(section, "Custom", "0,0,0,0,0,0,0,0"), ',');
        for (size_t k = 0; k < 8; ++k)
            p.ints[kCustomValues[k]] = k < custom.size() ? custom[k] & 0xFF : 0;
        const std::string trays = Get(section, "Trays");
        size_t at = 0;
        while (at < trays.size()) {
            size_t end = trays.find(';', at);
            if (end == std::string::npos)
                end = trays.size();
            const std::vector<int32_t> t = Numbers(trays.substr(at, end - at), ':');
            if (t.size() == 3)
                p.trays.push_back({t[0], t[1], t[2]});
            at = end + 1;
        }
        p.jobPolls = GetInt(section, "JobPolls", 1);
        p.jobStatus = GetInt(section, "JobStatus", 3);
        p.jobReason = GetInt(section, "JobReason", 0);
        p.mitVersionDelay = GetInt(section, "MitVersionDelay", 0);
        p.data["qelvo.MultiSensorInfo"] =
            Pattern(static_cast<size_t>(GetInt(section, "MultiSensorSize", 256)) & 0xFFFFF, 0x10);
        p.data["qelvo.AcquireResource"] = Pattern(
            static_cast<size_t>(GetInt(section, "AcquireResourceSize", 512)) & 0xFFFFF, 0x80);
        g_printers.push_back(std::move(p));
    }
    return !g_printers.empty();
}

// Writes the state back: every key of every printer, into a temporary file first.
bool SaveState() {
    const std::string temp = g_statePath + ".simtmp";
    DeleteFileA(temp.c_str());
    auto put = [&](const std::string& section, const char* key, const std::string& value) {
        return WritePrivateProfileStringA(section.c_str(), key, value.c_str(), temp.c_str()) != 0;
    };
    bool ok = true;
    for (const SimPrinter& p : g_printers) {
        ok = ok && put(p.section, "Name", p.name) && put(p.section, "Model", p.model) &&
             put(p.section, "Port", p.port) && put(p.section, "Address", p.address) &&
             put(p.section, "Mit", p.mitFile);
        char text[32];
        std::snprintf(text, sizeof(text), "0x%08X",
                      static_cast<unsigned>(p.ints.at("qelvo.PrinterStateAndReason")));
        ok = ok && put(p.section, "State", text);
        ok = ok && put(p.section, "Spectrophotometer",
                       std::to_string(p.ints.at("qelvo.SpectrophotometerState")));
        ok = ok && put(p.section, "FirmVersion", std::to_string(p.ints.at("qelvo.FirmVersion")));
        std::string custom, trays;
        for (size_t k = 0; k < 8; ++k)
            custom += (k ? "," : "") + std::to_string(p.ints.at(kCustomValues[k]));
        for (const SimTray& t : p.trays)
            trays += (trays.empty() ? "" : ";") + std::to_string(t.alias) + ":" +
                     std::to_string(t.loadStatus) + ":" + std::to_string(t.mediumCode);
        ok = ok && put(p.section, "Custom", custom) && put(p.section, "Trays", trays) &&
             put(p.section, "JobPolls", std::to_string(p.jobPolls)) &&
             put(p.section, "JobStatus", std::to_string(p.jobStatus)) &&
             put(p.section, "JobReason", std::to_string(p.jobReason)) &&
             put(p.section, "MitVersionDelay", std::to_string(p.mitVersionDelay));
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, temp.c_str()); // flush
    if (!ok || !MoveFileExA(temp.c_str(), g_statePath.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        DeleteFileA(temp.c_str());
        return false;
    }
    return true;
}

// ---- one connection ----

struct Client {
    SOCKET socket;
    std::string session; // printer of the open admin session
    std::string job;     // printer of the open job
    std::string jobClient;
    std::vector<uint8_t> jobData;
};

enum class Action { kReply, kWithhold, kDrop };

struct Outcome {
    SimWriter reply = SimReply(0);
    Action action = Action::kReply;
    uint32_t delayMs = 0;
};

// Applies the faults that match a request; true when the request is not to run.
bool Inject(const std::string& printer, const std::vector<std::string>& targets, Outcome& out) {
    Fault f;
    if (!TakeFault(printer, targets, f))
        return false;
    switch (f.kind) {
    case kSimFaultFail:
        out.reply = SimReply(f.value ? f.value : 1);
        return true;
    case kSimFaultDelay:
        out.delayMs = static_cast<uint32_t>(f.value);
        return false;
    case kSimFaultWithhold:
        out.action = Action::kWithhold;
        return true;
    case kSimFaultDrop:
        out.action = Action::kDrop;
        return true;
    default:
        return false;
    }
}

void WriteValues(SimWriter& w, const std::vector<SimValue>& values) {
    w.U32(static_cast<uint32_t>(values.size()));
    for (const SimValue& v : values) {
        w.Str(v.name).Str(v.member).I32(v.type);
        if (v.type == kSimTypeSInt32) {
            w.I32(v.number);
        } else if (v.type == kSimTypeData) {
            w.Bytes(v.data);
        } else if (v.type == kSimTypeSInt32Array) {
            w.U32(static_cast<uint32_t>(v.numbers.size()));
            for (int32_t n : v.numbers)
                w.I32(n);
        } else {
            w.U32(static_cast<uint32_t>(v.blocks.size()));
            for (const auto& b : v.blocks)
                w.Bytes(b);
        }
    }
}

Outcome Handle(Client& c, const std::vector<uint8_t>& body) {
    Outcome out;
    SimReader r(body);
    const uint8_t op = r.U8();
    std::lock_guard<std::mutex> guard(g_mutex);
    auto malformed = [&]() {
        out.reply = SimReply(kSimErrMalformed);
        return out;
    };
    switch (op) {
    case kSimOpSearch: {
        const std::string port = r.Str();
        const std::vector<uint8_t> address = r.Bytes();
        const uint32_t count = r.U32();
        std::vector<std::string> keys;
        for (uint32_t i = 0; i < count && r.Ok(); ++i)
            keys.push_back(r.Str());
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        if (Inject("", {SIM_TARGET_SEARCH}, out))
            return out;
        std::vector<std::string> found;
        for (const SimPrinter& p : g_printers) {
            if (p.port != port || p.addressBytes != address)
                continue;
            bool match = keys.empty();
            for (const std::string& k : keys)
                match = match || p.model == k || p.name.compare(0, k.size(), k) == 0;
            if (match)
                found.push_back(p.name);
        }
        out.reply.U32(static_cast<uint32_t>(found.size()));
        for (const std::string& name : found)
            out.reply.Str(name);
        return out;
    }
    case kSimOpOpenSession: {
        const std::string name = r.Str();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        if (Inject(name, {SIM_TARGET_OPEN_SESSION}, out))
            return out;
        if (!FindPrinter(name)) {
            out.reply = SimReply(kSimErrNoPrinter);
            return out;
        }
        c.session = name;
        return out;
    }
    case kSimOpCloseSession:
        c.session.clear();
        return out;
    case kSimOpGetInfo:
    case kSimOpSetInfo:
    case kSimOpControl: {
        std::vector<SimItem> items;
        std::vector<std::string> targets;
        const uint32_t count = r.U32();
        for (uint32_t i = 0; i < count && r.Ok(); ++i) {
            SimItem item;
            item.kind = r.U8();
            item.name = r.Str();
            item.member = r.Str();
            item.value = r.I32();
            targets.push_back(item.name);
            if (!item.member.empty())
                targets.push_back(item.member);
            items.push_back(item);
        }
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        SimPrinter* p = FindPrinter(c.session);
        if (!p) {
            out.reply = SimReply(kSimErrNoSession);
            return out;
        }
        if (Inject(p->name, targets, out))
            return out;
        std::vector<SimValue> values;
        const int32_t status = p->Answer(op, items, values);
        if (status != 0) {
            out.reply = SimReply(status);
            return out;
        }
        for (SimValue& v : values) {
            Fault f;
            if (v.type == kSimTypeData && TakeFault(p->name, {v.name, v.member}, f, true) &&
                static_cast<size_t>(f.value) < v.data.size())
                v.data.resize(static_cast<size_t>(f.value));
        }
        WriteValues(out.reply, values);
        return out;
    }
    case kSimOpJobOpen: {
        const std::string name = r.Str();
        const std::string client = r.Str();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        if (Inject(name, {SIM_TARGET_JOB_OPEN}, out))
            return out;
        if (!FindPrinter(name)) {
            out.reply = SimReply(kSimErrNoPrinter);
            return out;
        }
        c.job = name;
        c.jobClient = client;
        c.jobData.clear();
        return out;
    }
    case kSimOpJobData: {
        r.U8(); // last-piece flag: the job ends with its close
        const std::vector<uint8_t> data = r.Bytes();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        SimPrinter* p = FindPrinter(c.job);
        if (!p) {
            out.reply = SimReply(kSimErrNoSession);
            return out;
        }
        if (Inject(p->name, {SIM_TARGET_JOB_DATA}, out))
            return out;
        size_t accepted = data.size();
        if (p->acceptPerSend && accepted > p->acceptPerSend)
            accepted = p->acceptPerSend;
        if (c.jobData.size() + accepted > kSimMaxJobSize) {
            out.reply = SimReply(kSimErrTooLarge);
            return out;
        }
        c.jobData.insert(c.jobData.end(), data.begin(),
                         data.begin() + static_cast<std::ptrdiff_t>(accepted));
        out.reply.U32(static_cast<uint32_t>(accepted));
        return out;
    }
    case kSimOpJobClose: {
        SimPrinter* p = FindPrinter(c.job);
        if (!p) {
            out.reply = SimReply(kSimErrNoSession);
            return out;
        }
        if (Inject(p->name, {SIM_TARGET_JOB_CLOSE}, out))
            return out;
        p->TakeJob(c.jobClient, std::move(c.jobData));
        c.job.clear();
        c.jobData.clear();
        return out;
    }
    default:
        break;
    }

    // Control requests: all name a printer first (the fault may name none).
    const std::string name = r.Str();
    SimPrinter* p = FindPrinter(name);
    if (op == kSimOpCtlFault) {
        Fault f;
        f.printer = name;
        f.target = r.Str();
        f.kind = r.U8();
        f.value = r.I32();
        if (!r.Ok() || !r.AtEnd() || f.kind < kSimFaultFail || f.kind > kSimFaultDrop)
            return malformed();
        g_faults.push_back(f);
        return out;
    }
    if (op == kSimOpCtlSave) {
        if (!SaveState())
            out.reply = SimReply(kSimErrBadAttribute);
        return out;
    }
    if (op < kSimOpCtlSetInt || op > kSimOpCtlSave) {
        out.reply = SimReply(kSimErrUnknownOp);
        return out;
    }
    if (!r.Ok())
        return malformed();
    if (!p) {
        out.reply = SimReply(kSimErrNoPrinter);
        return out;
    }
    switch (op) {
    case kSimOpCtlSetInt: {
        const std::string attribute = r.Str();
        const int32_t value = r.I32();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        if (attribute == "sim.JobPolls")
            p->jobPolls = value;
        else if (attribute == "sim.JobStatus")
            p->jobStatus = value;
        else if (attribute == "sim.JobReason")
            p->jobReason = value;
        else if (attribute == "sim.MitVersionDelay")
            p->mitVersionDelay = value;
        else
            p->ints[attribute] = value;
        return out;
    }
    case kSimOpCtlSetData: {
        const std::string attribute = r.Str();
        const std::vector<uint8_t> data = r.Bytes();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        p->data[attribute] = data;
        return out;
    }
    case kSimOpCtlAcceptPerSend:
        p->acceptPerSend = r.U32();
        return r.Ok() && r.AtEnd() ? out : malformed();
    case kSimOpCtlDumpMit:
        if (!r.AtEnd())
            return malformed();
        out.reply.Bytes(p->mit);
        return out;
    case kSimOpCtlSaveMit:
        if (!r.AtEnd())
            return malformed();
        if (p->mitFile.empty() || !SaveMitFile(p->mitFile, p->mit))
            out.reply = SimReply(kSimErrBadAttribute);
        return out;
    case kSimOpCtlJob: {
        const uint32_t index = r.U32();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        if (index >= p->received.size()) {
            out.reply = SimReply(kSimErrBadAttribute);
            out.reply.U32(static_cast<uint32_t>(p->received.size()));
            return out;
        }
        const SimJob& job = p->received[index];
        out.reply.U32(static_cast<uint32_t>(p->received.size())).Str(job.client);
        // A reply stays within its bound: a huge job is reported by its first bytes.
        const size_t shown =
            job.data.size() < kSimMaxFrame / 2 ? job.data.size() : kSimMaxFrame / 2;
        out.reply.Bytes(job.data.data(), shown);
        return out;
    }
    case kSimOpCtlGetInt: {
        const std::string attribute = r.Str();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        auto it = p->written.find(attribute);
        if (it != p->written.end())
            out.reply.I32(it->second);
        else if (p->ints.count(attribute))
            out.reply.I32(p->ints[attribute]);
        else
            out.reply = SimReply(kSimErrBadAttribute);
        return out;
    }
    default:
        out.reply = SimReply(kSimErrUnknownOp);
        return out;
    }
}

void Serve(SOCKET s) {
    Client c;
    c.socket = s;
    for (;;) {
        std::vector<uint8_t> body;
        const SimRecvResult got = SimRecvFrame(s, body, kIdleTimeoutMs, kFrameTimeoutMs);
        if (got == kSimRecvClosed)
            break;
        if (got == kSimRecvTooLarge || body.empty()) {
            // The stream cannot be followed after a bad length: answer and hang up.
            SimSendFrame(
                s, SimReply(got == kSimRecvTooLarge ? kSimErrTooLarge : kSimErrMalformed).Body(),
                kFrameTimeoutMs);
            if (got == kSimRecvTooLarge)
                break;
            continue;
        }
        Outcome out = Handle(c, body);
        if (out.delayMs)
            Sleep(out.delayMs);
        if (out.action == Action::kDrop)
            break;
        if (out.action == Action::kWithhold)
            continue;
        if (!SimSendFrame(s, out.reply.Body(), kFrameTimeoutMs))
            break;
    }
    shutdown(s, SD_BOTH);
    closesocket(s);
}

SOCKET Listen(int family, uint16_t port) {
    SOCKET s = socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return s;
    int ok = 0;
    if (family == AF_INET6) {
        DWORD only = 1;
        setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&only),
                   sizeof(only));
        sockaddr_in6 a = {};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        a.sin6_port = htons(port);
        ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    } else {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    if (!ok || listen(s, SOMAXCONN) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

uint16_t PortOf(SOCKET s) {
    sockaddr_in a = {};
    int length = sizeof(a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin_port);
}

} // namespace

int main(int argc, char** argv) {
    std::string portFile;
    unsigned long wanted = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--state")
            g_statePath = argv[i + 1];
        else if (option == "--port-file")
            portFile = argv[i + 1];
        else if (option == "--port")
            wanted = std::strtoul(argv[i + 1], nullptr, 10);
    }
    if (g_statePath.empty() || wanted > 65535) {
        std::fprintf(stderr, "usage: printer-sim --state <file> --port-file <file> [--port <n>]\n");
        return 2;
    }
    if (!LoadState()) {
        std::fprintf(stderr, "printer-sim: no printer in %s\n", g_statePath.c_str());
        return 3;
    }
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 4;

    // One port for both families: the IPv4 port the system chose must be free on ::1 too.
    SOCKET v4 = INVALID_SOCKET, v6 = INVALID_SOCKET;
    for (int attempt = 0; attempt < 20 && v6 == INVALID_SOCKET; ++attempt) {
        if (v4 != INVALID_SOCKET)
            closesocket(v4);
        v4 = Listen(AF_INET, static_cast<uint16_t>(wanted));
        if (v4 == INVALID_SOCKET)
            break;
        v6 = Listen(AF_INET6, PortOf(v4));
        if (wanted)
            break;
    }
    if (v4 == INVALID_SOCKET) {
        std::fprintf(stderr, "printer-sim: cannot listen\n");
        return 5;
    }
    if (v6 == INVALID_SOCKET)
        std::fprintf(stderr, "printer-sim: no IPv6 loopback; IPv4 only\n");
    const uint16_t port = PortOf(v4);
    const std::string text = std::to_string(port) + "\n";
    if (!portFile.empty() &&
        !ReplaceFileWith(portFile, std::vector<uint8_t>(text.begin(), text.end()))) {
        std::fprintf(stderr, "printer-sim: cannot write %s\n", portFile.c_str());
        return 6;
    }
    std::printf("printer-sim listening on port %u\n", port);
    std::fflush(stdout);

    for (;;) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(v4, &set);
        if (v6 != INVALID_SOCKET)
            FD_SET(v6, &set);
        if (select(0, &set, nullptr, nullptr, nullptr) <= 0)
            continue;
        for (SOCKET l : {v4, v6}) {
            if (l == INVALID_SOCKET || !FD_ISSET(l, &set))
                continue;
            SOCKET s = accept(l, nullptr, nullptr);
            if (s != INVALID_SOCKET)
                std::thread(Serve, s).detach();
        }
    }
}
