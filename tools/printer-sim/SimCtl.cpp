// printer-sim-ctl.exe: shows what reached a simulated printer, through the simulator's
// control requests: its media table (one line per used MIT slot) and the jobs it received.
//
//   printer-sim-ctl.exe (--port <n> | --port-file <file>) [--printer <name>]
//
// Without --printer it shows every printer a search of 127.0.0.1 finds.
#include "standins/ovwndx6/SimProtocol.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kTimeoutMs = 10000;
// Slots follow the head without a gap, so slot n, counted from 1, begins at byte 64 + (n - 1) *
// 5880, and a full table takes 64 + 128 * 5880 = 752704 bytes.
constexpr size_t kHeadSize = 64;
constexpr size_t kEntrySize = 5880;
constexpr size_t kEntryCount = 128;
constexpr size_t kPanelName = 12;
constexpr size_t kPanelNameSize = 20;
constexpr size_t kShownOnPanel = 402;

// Reads at most four bytes usefully, since earlier ones are shifted out of the 32-bit value; the
// bytes 01 02 give 0x0102.
uint32_t BigEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// One request on its own connection; false (with a message) when it got no answer.
bool Call(uint16_t port, const SimWriter& request, std::vector<uint8_t>& reply, int32_t& status) {
    SOCKET s = SimConnect("127.0.0.1", port, kTimeoutMs);
    if (s == INVALID_SOCKET) {
        std::fprintf(stderr, "printer-sim-ctl: no simulator answers on port %u\n", port);
        return false;
    }
    // The socket is closed before the result is looked at, so both outcomes release it. True only
    // means that a reply came: a refusal by the simulator is in status, which each caller has to
    // test.
    const bool ok = SimCall(s, request, kTimeoutMs, reply, status);
    closesocket(s);
    if (!ok)
        std::fprintf(stderr, "printer-sim-ctl: the simulator on port %u did not answer\n", port);
    return ok;
}

// An empty list stands for a failed call, a refused search and a search without hits alike; main
// ends with code 1 in each case.
std::vector<std::string> PrintersAtLoopback(uint16_t port) {
    std::vector<std::string> names;
    std::vector<uint8_t> reply;
    int32_t status = 0;
    const uint8_t loopback[4] = {127, 0, 0, 1};
    if (!Call(port, SimWriter(kSimOpSearch).Str("TCPIP").Bytes(loopback, 4).U32(0), reply,
              status) ||
        status != 0)
        return names;
    SimReader r(reply);
    // The byte and the 32-bit value that open the reply are read only to move past them, because
    // Call has already handed over the status.
    r.U8();
    r.I32();
    const uint32_t count = r.U32();
    // The count comes from the reply itself, so the reader's state is tested as well; otherwise a
    // large count with few names behind it would keep the loop running.
    for (uint32_t i = 0; i < count && r.Ok(); ++i)
        names.push_back(r.Str());
    return names;
}

// The media table: slot, media id, base media id, media kind, shown on the panel, and the
// first panel name.
bool PrintMediaTable(uint16_t port, const std::string& printer) {
    std::vector<uint8_t> reply;
    int32_t status = 0;
    if (!Call(port, SimWriter(kSimOpCtlDumpMit).Str(printer), reply, status))
        return false;
    SimReader r(reply);
    r.U8();
    r.I32();
    const std::vector<uint8_t> mit = r.Bytes();
    // This size test covers every fixed offset used below, none of which is checked again. A
    // refused request, an unreadable reply and a short table all end in the same message.
    if (status != 0 || !r.Ok() || mit.size() < kHeadSize + kEntryCount * kEntrySize) {
        std::fprintf(stderr, "printer-sim-ctl: no printer \"%s\"\n", printer.c_str());
        return false;
    }
    std::printf("Printer \"%s\"\n", printer.c_str());
    std::printf("Media table (MIT version 0x%04X):\n", BigEndian(mit.data() + 40, 2));
    std::printf("  slot  media id  base id  kind  panel  name\n");
    for (size_t slot = 0; slot < kEntryCount; ++slot) {
        const uint8_t* e = mit.data() + kHeadSize + slot * kEntrySize;
        const uint32_t id = BigEndian(e, 4);
        // Id 0 marks a free slot.
        if (id == 0)
            continue;
        // The name field need not end in a zero byte, so the string is built with its full length
        // and then cut at the first zero; a name that fills all 20 bytes stays whole.
        std::string name(reinterpret_cast<const char*>(e + kPanelName), kPanelNameSize);
        name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
        std::printf("  %4u  0x%04X    0x%04X   %4u  %-5s  %s\n", static_cast<unsigned>(slot + 1),
                    id, BigEndian(e + 4, 4), BigEndian(e + 8, 2), e[kShownOnPanel] ? "shown" : "-",
                    name.c_str());
    }
    return true;
}

// What a job carried: a media definition opens with the definition's own commands, every
// other job (a test print opens with its PJL header) is printed.
const char* JobKind(const std::vector<uint8_t>& data) {
    // Each \x1B is followed by % or $, which are not hex digits, so the escape ends there. A hex
    // digit placed right after it would be drawn into the escape.
    static const std::string opening = "\x1B%-12345X\x1B%0A\x1B$b";
    const std::string bytes(data.begin(), data.end());
    // The sequence may stand anywhere in the job, so bytes in front of it do not hide a
    // definition.
    return bytes.find(opening) != std::string::npos ? "media definition" : "print job";
}

// Asks for job 0, 1, 2 and so on until the simulator refuses an index, which is the normal end and
// not an error. Lines are collected first because the heading above them shows a count taken from
// the replies; if a call gets no answer, none of them is printed.
bool PrintJobs(uint16_t port, const std::string& printer) {
    std::vector<std::string> lines;
    uint32_t count = 0;
    for (uint32_t index = 0;; ++index) {
        std::vector<uint8_t> reply;
        int32_t status = 0;
        if (!Call(port, SimWriter(kSimOpCtlJob).Str(printer).U32(index), reply, status))
            return false;
        SimReader r(reply);
        r.U8();
        r.I32();
        // Read before the status is tested, so the refusing reply that ends the loop sets the
        // count too. With no jobs, that is the only reply there is.
        count = r.U32();
        if (status != 0 || !r.Ok())
            break;
        const std::string client = r.Str();
        const std::vector<uint8_t> data = r.Bytes();
        char line[256];
        std::snprintf(line, sizeof line, "  %4u  %-16s  %-16s  %zu bytes\n", index + 1,
                      JobKind(data), client.c_str(), data.size());
        lines.push_back(line);
    }
    std::printf("Jobs received (%u):\n", count);
    for (const std::string& line : lines)
        std::fputs(line.c_str(), stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    unsigned long port = 0;
    std::string printer;
    // Options are taken in pairs, and the i + 1 bound guarantees that each has a value. A last
    // option without one is ignored, as is an unknown option together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--port") {
            port = std::strtoul(argv[i + 1], nullptr, 10);
        } else if (option == "--port-file") {
            if (FILE* f = std::fopen(argv[i + 1], "r")) {
                // A file that holds no number leaves port 0, which the range test below turns into
                // the usage message, just as --port does with text that has no digits.
                if (std::fscanf(f, "%lu", &port) != 1)
                    port = 0;
                std::fclose(f);
            }
        } else if (option == "--printer") {
            printer = argv[i + 1];
        }
    }
    if (port == 0 || port > 65535) {
        std::fprintf(stderr, "usage: printer-sim-ctl (--port <n> | --port-file <file>) "
                             "[--printer <name>]\n");
        return 2;
    }
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 3;
    // A name given with --printer is not searched for; if the simulator does not know it,
    // PrintMediaTable reports that.
    const std::vector<std::string> printers = printer.empty()
                                                  ? PrintersAtLoopback(static_cast<uint16_t>(port))
                                                  : std::vector<std::string>{printer};
    if (printers.empty()) {
        std::fprintf(stderr, "printer-sim-ctl: no printer at 127.0.0.1\n");
        return 1;
    }
    bool ok = true;
    for (size_t i = 0; i < printers.size(); ++i) {
        if (i)
            std::printf("\n");
        // ok stands last on purpose: placed first, one failure would skip the remaining printers.
        // As it is, each printer is tried, its jobs only after its table succeeded, and an earlier
        // failure still reaches the exit code.
        ok = PrintMediaTable(static_cast<uint16_t>(port), printers[i]) &&
             PrintJobs(static_cast<uint16_t>(port), printers[i]) && ok;
    }
    std::fflush(stdout);
    return ok ? 0 : 1;
}
