// printer-sim.exe: the printer simulator. It loads its printers from a state file, listens
// on 127.0.0.1 and ::1 (one port for both; port 0 lets the system choose), writes the port
// it got into the file the caller named, and serves every connection on a thread of its
// own: the requests of the stand-in library and the control requests of the tests.
//
//   printer-sim.exe --state <file> --port-file <file> [--port <n>]
#include "standins/ovwndx6/SimProtocol.h"
#include "tools/printer-sim/SimMeasurement.h"
#include "tools/printer-sim/SimPrinter.h"
#include "tools/printer-sim/SimRequests.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Within a frame every wait is bounded; between frames a session may idle for long.
constexpr uint32_t kFrameTimeoutMs = 10000;
// This is 24 hours, 86,400,000 ms, which fits in 32 bits. It bounds the wait for a frame to begin,
// while kFrameTimeoutMs bounds the rest of it.
constexpr uint32_t kIdleTimeoutMs = 24u * 3600u * 1000u;

// Shared by the connection threads. Serve holds its mutex around SaveChanges, which takes no lock
// itself, since std::mutex must not be locked twice by one thread.
SimWorld g_world;
std::string g_statePath;

// ---- state file ----

std::string Get(const std::string& section, const char* key, const char* fallback = "") {
    // The count returned leaves out the terminator, so the string holds exactly the characters
    // copied. A key that is absent gives the fallback.
    std::vector<char> buffer(4096);
    const DWORD n =
        GetPrivateProfileStringA(section.c_str(), key, fallback, buffer.data(),
                                 static_cast<DWORD>(buffer.size()), g_statePath.c_str());
    return std::string(buffer.data(), n);
}
// Base 0 takes decimal, 0x hex and leading-zero octal. The unsigned parse lets 0x80000000 and
// above through as a bit pattern, where a signed 32-bit parse would stop at 0x7FFFFFFF. An empty
// value gives the fallback, but text that is no number gives 0.
int32_t GetInt(const std::string& section, const char* key, int32_t fallback) {
    const std::string text = Get(section, key);
    return text.empty() ? fallback : static_cast<int32_t>(std::strtoul(text.c_str(), nullptr, 0));
}
// An empty field counts as 0 and a separator at the end adds nothing: "1,,3" gives 1, 0, 3 and
// "1,2," gives 1, 2. Empty text gives an empty list.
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

// The order is the file format: the k-th number of the Custom key belongs to the k-th name, both
// in LoadState and in StateText. Reordering the names would give the values in existing state
// files to other settings.
const char* const kCustomValues[8] = {
    "qelvo.KTXcMediaHeadHeightValue",      "qelvo.KTXcMediaHeadHeightAuto",
    "qelvo.KTXcMediaAdsorptionPowerValue", "qelvo.KTXcMediaAdsorptionPowerAuto",
    "qelvo.KTXcMediaRollPaperCutValue",    "qelvo.KTXcMediaRollPaperCutAuto",
    "qelvo.KTXcMediaBoderlessPrintValue",  "qelvo.KTXcMediaInkDryingTimeValue",
};

// Predictable filler: byte i is seed + i modulo 256. With seed 0x80, byte 127 is 0xFF and byte 128
// starts again at 0x00.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i);
    return bytes;
}

// The keys of the state file the simulator never changes, kept as they were loaded so that
// a rewritten file still holds them.
const char* const kKeptKeys[] = {"MultiSensorSize", "AcquireResourceSize"};
// Section name, then key, then the value as text. Keeping the text rather than the parsed number
// writes a value back in the notation it had.
std::map<std::string, std::map<std::string, std::string>> g_keptKeys;

// Declared ahead because LoadState calls it, while its body needs JobFilePath further down.
void LoadJobs(SimPrinter& p, const std::string& list);

bool LoadState() {
    std::vector<char> names(65536);
    const DWORD n = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()),
                                                   g_statePath.c_str());
    // The buffer holds the section names one after another, each ended by a zero. Building a
    // string stops at that zero, and adding its size plus one moves to the next name.
    for (DWORD i = 0; i < n;) {
        const std::string section(names.data() + i);
        i += static_cast<DWORD>(section.size()) + 1;
        // Sections whose names begin with "Printer" are taken, so "Printer1" and "PrinterLab" both
        // count. The comparison is case-sensitive.
        if (section.compare(0, 7, "Printer") != 0)
            continue;
        SimPrinter p;
        p.section = section;
        p.name = Get(section, "Name");
        p.model = Get(section, "Model");
        p.port = Get(section, "Port", "TCPIP");
        p.address = Get(section, "Address");
        // A local port keeps the characters of its address as the bytes. The TCP/IP kinds hold the
        // binary address, 4 or 16 bytes, and addressBytes stays as it was when the text does not
        // parse.
        if (p.port == "Local") {
            p.addressBytes.assign(p.address.begin(), p.address.end());
        } else {
            uint8_t bytes[16] = {};
            const bool v6 = p.port == "TCPIP_V6";
            if (inet_pton(v6 ? AF_INET6 : AF_INET, p.address.c_str(), bytes) == 1)
                p.addressBytes.assign(bytes, bytes + (v6 ? 16 : 4));
        }
        p.mitFile = Get(section, "Mit");
        // An unreadable MIT is only reported; the printer is still added to the world.
        if (!p.mitFile.empty() && !LoadMitFile(p.mitFile, p.mit))
            std::fprintf(stderr, "printer-sim: cannot read the MIT of %s\n", p.name.c_str());
        // StateText reads these entries back with at(), which throws on a missing key. Each one
        // therefore gets a value here, even when the file has none.
        p.ints["qelvo.PrinterStateAndReason"] = GetInt(section, "State", 0x00060000);
        p.ints["qelvo.SpectrophotometerState"] = GetInt(section, "Spectrophotometer", 0);
        p.ints["qelvo.FirmVersion"] = GetInt(section, "FirmVersion", 100);
        p.ints["qelvo.KTXTestPrint2Status"] = GetInt(section, "TestPrintStatus", 0);
        p.ints["qelvo.KTXTestPrint2ExStatus"] = GetInt(section, "TestPrintExStatus", 0);
        // Values are cut to one byte, so 300 becomes 44, and positions missing at the end of the
        // list become 0.
        const std::vector<int32_t> custom = Numbers(Get(section, "Custom", "0,0,0,0,0,0,0,0"), ',');
        for (size_t k = 0; k < 8; ++k)
            p.ints[kCustomValues[k]] = k < custom.size() ? custom[k] & 0xFF : 0;
        // Trays are separated by ';' and written as alias:loadStatus:mediumCode. "1:0:5;2:1:7"
        // gives two trays; an item without exactly three numbers is left out.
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
        // The mask keeps a size from the file within 0 to 1,048,575 bytes, so even a negative
        // number cannot ask for a huge buffer.
        p.data["qelvo.MultiSensorInfo"] =
            Pattern(static_cast<size_t>(GetInt(section, "MultiSensorSize", 256)) & 0xFFFFF, 0x10);
        p.data["qelvo.AcquireResource"] = Pattern(
            static_cast<size_t>(GetInt(section, "AcquireResourceSize", 512)) & 0xFFFFF, 0x80);
        // Only keys with a value are remembered, so StateText does not add a key that the file
        // left out.
        for (const char* key : kKeptKeys) {
            const std::string value = Get(section, key);
            if (!value.empty())
                g_keptKeys[section][key] = value;
        }
        // LoadJobs builds its file paths from p.section and moves p.nextJobId on, so it needs the
        // section set and must run before p is moved into the world.
        LoadJobs(p, Get(section, "Jobs"));
        const std::string scripts = Get(section, "Operations");
        if (!scripts.empty() && !ParseOperationScripts(scripts, p.operationScripts))
            std::fprintf(stderr, "printer-sim: bad operation scripts for %s\n", p.name.c_str());
        p.modelChannels = GetInt(section, "MeasurementChannels", 0);
        p.chartMode = GetInt(section, "ChartMode", 2);
        // Comes after the model, the MIT, the channel count and the chart mode have been loaded
        // into p.
        ApplyModelMeasurements(p);
        g_world.printers.push_back(std::move(p));
    }
    return !g_world.printers.empty();
}

// What was last written, so that only a change writes again.
std::string g_savedState;
// Both maps are keyed by section name, so two printers must not share one. main fills them after
// loading, so that the first request does not write every file again.
std::map<std::string, std::vector<uint8_t>> g_savedMits;
// The number of jobs already dealt with, used by SaveChanges as the index of the next one to
// write. This relies on new jobs being added at the end of the received list.
std::map<std::string, size_t> g_savedJobs;

// A received job's bytes lie in the "jobs" folder beside the state file, one file each.
std::string JobFilePath(const std::string& section, uint32_t id) {
    // For a state file C:\sim\state.ini, job 3 of Printer1 lies in C:\sim\jobs\Printer1-3.job. A
    // state path without a folder gives a path relative to the current directory.
    const size_t slash = g_statePath.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : g_statePath.substr(0, slash + 1);
    return folder + "jobs\\" + section + "-" + std::to_string(id) + ".job";
}

// "id:computer;..." of the jobs received; each job's bytes come from its file.
void LoadJobs(SimPrinter& p, const std::string& list) {
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(';', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(at, end - at);
        at = end + 1;
        const size_t colon = item.find(':');
        SimJob job;
        // Without a colon the whole item is the id and the client stays empty. Id 0, which is also
        // what unreadable text parses to, marks an item to skip.
        job.id = static_cast<uint32_t>(std::strtoul(item.substr(0, colon).c_str(), nullptr, 10));
        if (job.id == 0)
            continue;
        job.client = colon == std::string::npos ? "" : item.substr(colon + 1);
        job.pollsLeft = 0;
        // A job whose file cannot be read stays in the list, so its id remains taken and the next
        // state file still names it.
        if (!ReadSimFile(JobFilePath(p.section, job.id), job.data))
            std::fprintf(stderr, "printer-sim: job %u of %s has no data\n", job.id, p.name.c_str());
        // Keeps the next id above every loaded one, whatever their order: after jobs 7 and 3 it is
        // at least 8. A repeated id would make a new job overwrite the file of an old one.
        if (job.id >= p.nextJobId)
            p.nextJobId = job.id + 1;
        p.received.push_back(std::move(job));
    }
}

// The scripts {1,2} and {3} become "1,2;3".
std::string OperationScriptsText(const std::vector<std::vector<int32_t>>& scripts) {
    std::string text;
    for (const std::vector<int32_t>& script : scripts) {
        text += text.empty() ? "" : ";";
        for (size_t i = 0; i < script.size(); ++i)
            text += (i ? "," : "") + std::to_string(script[i]);
    }
    return text;
}

// The state file's text: every key of every printer, as LoadState reads it back.
std::string StateText() {
    // SaveChanges compares this text with the last one written, so equal state must give equal
    // text. Anything that varies between calls, such as a time, would cause a write after every
    // request.
    std::string text;
    auto put = [&text](const char* key, const std::string& value) {
        text += std::string(key) + "=" + value + "\r\n";
    };
    for (const SimPrinter& p : g_world.printers) {
        text += "[" + p.section + "]\r\n";
        put("Name", p.name);
        put("Model", p.model);
        put("Port", p.port);
        put("Address", p.address);
        put("Mit", p.mitFile);
        char state[32];
        // Written as eight hex digits with the 0x prefix, which GetInt needs to read it as hex
        // again.
        std::snprintf(state, sizeof(state), "0x%08X",
                      static_cast<unsigned>(p.ints.at("qelvo.PrinterStateAndReason")));
        put("State", state);
        put("Spectrophotometer", std::to_string(p.ints.at("qelvo.SpectrophotometerState")));
        put("FirmVersion", std::to_string(p.ints.at("qelvo.FirmVersion")));
        put("TestPrintStatus", std::to_string(p.ints.at("qelvo.KTXTestPrint2Status")));
        put("TestPrintExStatus", std::to_string(p.ints.at("qelvo.KTXTestPrint2ExStatus")));
        std::string custom, trays, jobs;
        for (size_t k = 0; k < 8; ++k)
            custom += (k ? "," : "") + std::to_string(p.ints.at(kCustomValues[k]));
        for (const SimTray& t : p.trays)
            trays += (trays.empty() ? "" : ";") + std::to_string(t.alias) + ":" +
                     std::to_string(t.loadStatus) + ":" + std::to_string(t.mediumCode);
        for (const SimJob& job : p.received)
            jobs += (jobs.empty() ? "" : ";") + std::to_string(job.id) + ":" + job.client;
        put("Custom", custom);
        put("Trays", trays);
        put("JobPolls", std::to_string(p.jobPolls));
        put("JobStatus", std::to_string(p.jobStatus));
        put("JobReason", std::to_string(p.jobReason));
        put("MitVersionDelay", std::to_string(p.mitVersionDelay));
        put("MeasurementChannels", std::to_string(p.modelChannels));
        put("ChartMode", std::to_string(p.chartMode));
        const auto kept = g_keptKeys.find(p.section);
        for (const char* key : kKeptKeys)
            if (kept != g_keptKeys.end() && kept->second.count(key))
                put(key, kept->second.at(key));
        // Left out when there are no scripts, as LoadState treats an absent key and an empty one
        // alike.
        if (!p.operationScripts.empty())
            put("Operations", OperationScriptsText(p.operationScripts));
        put("Jobs", jobs);
    }
    return text;
}

// Writes what changed since the last write, each file through a temporary file: the jobs
// received since, the MIT of each printer whose MIT changed, and the state file. A printer
// keeps what it was sent when it is switched off. Called under the world's lock.
bool SaveChanges(bool force) {
    // A failed write does not stop the others; it only turns the result false.
    bool ok = true;
    for (const SimPrinter& p : g_world.printers) {
        // A section not yet in the map starts at 0, so all of its jobs would be written.
        size_t& saved = g_savedJobs[p.section];
        for (; saved < p.received.size(); ++saved) {
            const SimJob& job = p.received[saved];
            const std::string path = JobFilePath(p.section, job.id);
            // The result is ignored because the folder usually exists already; if it could not be
            // made, the write below fails and is counted.
            CreateDirectoryA(path.substr(0, path.find_last_of('\\')).c_str(), nullptr);
            // The write stands before "&& ok" so that it still runs after an earlier failure.
            ok = ReplaceFileWith(path, job.data) && ok;
        }
        std::vector<uint8_t>& mit = g_savedMits[p.section];
        // A printer without an MIT file is passed over. The saved copy is updated only after a
        // successful write, so a failed one is tried again at the next save.
        if (!p.mitFile.empty() && (force || mit != p.mit)) {
            if (SaveMitFile(p.mitFile, p.mit))
                mit = p.mit;
            else
                ok = false;
        }
    }
    // The state file comes after the job files, so that a job is listed only once the write of its
    // data has been tried.
    const std::string text = StateText();
    if (force || text != g_savedState) {
        if (ReplaceFileWith(g_statePath, std::vector<uint8_t>(text.begin(), text.end())))
            g_savedState = text;
        else
            ok = false;
    }
    return ok;
}

// Runs on the connection's own thread and owns the socket until it closes it. The SimClient lives
// as long as the loop, so an open session or job belongs to one connection and is gone with it.
void Serve(SOCKET s) {
    SimClient c;
    for (;;) {
        std::vector<uint8_t> body;
        const SimRecvResult got = SimRecvFrame(s, body, kIdleTimeoutMs, kFrameTimeoutMs);
        if (got == kSimRecvClosed)
            break;
        // An empty body is answered as malformed but leaves the stream in step, so the connection
        // goes on. This check also keeps the promise to SimHandleRequest that a body is never
        // empty.
        if (got == kSimRecvTooLarge || body.empty()) {
            // The stream cannot be followed after a bad length: answer and hang up.
            SimSendFrame(
                s, SimReply(got == kSimRecvTooLarge ? kSimErrTooLarge : kSimErrMalformed).Body(),
                kFrameTimeoutMs);
            if (got == kSimRecvTooLarge)
                break;
            continue;
        }
        // The outcome is only acted on further down, after the save. A client that has its reply
        // can therefore count on the write having been tried.
        SimOutcome out = SimHandleRequest(g_world, c, body);
        {
            std::lock_guard<std::mutex> guard(g_world.mutex);
            if (!SaveChanges(false))
                std::fprintf(stderr, "printer-sim: cannot write the state to %s\n",
                             g_statePath.c_str());
        }
        // The delay runs outside the lock, so a slow answer on one connection does not hold up the
        // others.
        if (out.delayMs)
            Sleep(out.delayMs);
        // A dropped request closes the connection without a reply, while a withheld one leaves it
        // open and waits for the next frame. In both cases what the request changed has already
        // been saved.
        if (out.action == SimAction::kDrop)
            break;
        if (out.action == SimAction::kWithhold)
            continue;
        if (!SimSendFrame(s, out.reply.Body(), kFrameTimeoutMs))
            break;
    }
    shutdown(s, SD_BOTH);
    closesocket(s);
}

// Binds to the loopback address of the family. Returns a listening socket that the caller owns, or
// INVALID_SOCKET with nothing left open.
SOCKET Listen(int family, uint16_t port) {
    SOCKET s = socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return s;
    int ok = 0;
    if (family == AF_INET6) {
        // Limits this socket to IPv6, so that it can use the same port number as the separate IPv4
        // socket.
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
    // listen is tried only when bind succeeded.
    if (!ok || listen(s, SOMAXCONN) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// For IPv4 sockets. Asks the socket itself, since port 0 is replaced by a real number at bind.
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
    // Options come in pairs. A last option without a value is ignored, and an unknown one is
    // skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--state")
            g_statePath = argv[i + 1];
        else if (option == "--port-file")
            portFile = argv[i + 1];
        else if (option == "--port")
            wanted = std::strtoul(argv[i + 1], nullptr, 10);
    }
    // The exit codes tell the failures apart: 2 usage, 3 no printer loaded, 4 Winsock, 5 no IPv4
    // listener, 6 port file not written.
    if (g_statePath.empty() || wanted > 65535) {
        std::fprintf(stderr, "usage: printer-sim --state <file> --port-file <file> [--port <n>]\n");
        return 2;
    }
    // Save writes everything again, whether or not it changed.
    g_world.saveState = [] { return SaveChanges(true); };
    // Does not touch g_savedMits, so after a change the next SaveChanges still sees a difference
    // and writes that MIT file once more.
    g_world.saveMit = [](const SimPrinter& p) { return SaveMitFile(p.mitFile, p.mit); };
    if (!LoadState()) {
        std::fprintf(stderr, "printer-sim: no printer in %s\n", g_statePath.c_str());
        return 3;
    }
    {
        // What the file held is what was written last: only a change writes again.
        std::lock_guard<std::mutex> guard(g_world.mutex);
        // Taken from StateText and not from the file, so that notation alone is no change:
        // State=393216 in the file and 0x00060000 here are the same state.
        g_savedState = StateText();
        for (const SimPrinter& p : g_world.printers) {
            g_savedMits[p.section] = p.mit;
            g_savedJobs[p.section] = p.received.size();
        }
    }
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 4;

    // One port for both families: the IPv4 port the system chose must be free on ::1 too.
    SOCKET v4 = INVALID_SOCKET, v6 = INVALID_SOCKET;
    // With port 0, each pass takes a new IPv4 port and tries the same number on ::1, up to 20
    // times. A port given by the caller gets one pass. The old IPv4 socket is closed at the start
    // of the next pass, so after the last failure it is still open and serves alone.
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
    // Written only once the sockets listen, so whoever waits for this file can connect as soon as
    // it appears.
    if (!portFile.empty() &&
        !ReplaceFileWith(portFile, std::vector<uint8_t>(text.begin(), text.end()))) {
        std::fprintf(stderr, "printer-sim: cannot write %s\n", portFile.c_str());
        return 6;
    }
    std::printf("printer-sim listening on port %u\n", port);
    // Output to a pipe is buffered, and this process does not end by itself; without the flush a
    // parent might not see the line.
    std::fflush(stdout);

    for (;;) {
        // select overwrites the set with the sockets that are ready, so it is built again for each
        // wait.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(v4, &set);
        if (v6 != INVALID_SOCKET)
            FD_SET(v6, &set);
        if (select(0, &set, nullptr, nullptr, nullptr) <= 0)
            continue;
        // Both sockets may be ready after one wait, so each is checked.
        for (SOCKET l : {v4, v6}) {
            if (l == INVALID_SOCKET || !FD_ISSET(l, &set))
                continue;
            SOCKET s = accept(l, nullptr, nullptr);
            // The thread is detached because nothing joins it; Serve closes the socket when its
            // loop ends.
            if (s != INVALID_SOCKET)
                std::thread(Serve, s).detach();
        }
    }
}
