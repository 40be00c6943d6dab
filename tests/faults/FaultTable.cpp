#include "tests/faults/FaultTable.h"

#include "device/CommunicatePrinter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testing_support {

namespace {

// One row: the fault and the request of the clean run it meets (the skip passes the earlier
// requests naming the same target).
struct FaultRow {
    size_t request = 0;
    std::string target;
    uint32_t skip = 0;
    SimFaultKind kind = kSimFaultFail;
    int32_t value = 0;
};

const SimFaultKind kKinds[] = {kSimFaultFail, kSimFaultShorten, kSimFaultDelay, kSimFaultWithhold,
                               kSimFaultDrop};

const char* KindName(SimFaultKind kind) {
    switch (kind) {
    case kSimFaultFail:
        return "fail";
    case kSimFaultShorten:
        return "shorten";
    case kSimFaultDelay:
        return "delay";
    case kSimFaultWithhold:
        return "withhold";
    default:
        return "drop";
    }
}

std::string Describe(const FaultRow& row) {
    return "request " + std::to_string(row.request) + " (" + row.target +
           (row.skip ? " #" + std::to_string(row.skip + 1) : std::string()) + "), " +
           KindName(row.kind) +
           (row.kind == kSimFaultShorten ? " to " + std::to_string(row.value) : std::string());
}

bool Names(const SimRequest& request, const std::string& target) {
    return std::find(request.targets.begin(), request.targets.end(), target) !=
           request.targets.end();
}

// Every row of the clean run's requests: the four kinds that meet a request at its first
// target, and a shorten (by one byte) of each data block its reply carried.
std::vector<FaultRow> AllRows(const std::vector<SimRequest>& log) {
    std::vector<FaultRow> rows;
    for (size_t i = 0; i < log.size(); ++i) {
        const SimRequest& q = log[i];
        if (q.targets.empty())
            continue;
        const std::string& target = q.targets[0];
        uint32_t skip = 0;
        for (size_t j = 0; j < i; ++j)
            skip += Names(log[j], target) ? 1 : 0;
        for (SimFaultKind kind : kKinds) {
            if (kind == kSimFaultShorten)
                continue;
            rows.push_back({i, target, skip, kind,
                            kind == kSimFaultFail    ? 9
                            : kind == kSimFaultDelay ? static_cast<int32_t>(kFaultDelayMs)
                                                     : 0});
        }
        for (size_t b = 0; b < q.blocks.size(); ++b) {
            const auto& block = q.blocks[b];
            if (block.second == 0)
                continue;
            uint32_t earlier = 0;
            for (size_t j = 0; j <= i; ++j)
                for (size_t k = 0; k < (j == i ? b : log[j].blocks.size()); ++k)
                    earlier += log[j].blocks[k].first == block.first ? 1 : 0;
            rows.push_back({i, block.first, earlier, kSimFaultShorten,
                            static_cast<int32_t>(block.second - 1)});
        }
    }
    return rows;
}

// Each kind once, spread over the run: kind k at the (2k + 1)/10 point of its rows.
std::vector<FaultRow> SampleRows(const std::vector<FaultRow>& all) {
    std::vector<FaultRow> sample;
    for (size_t k = 0; k < sizeof kKinds / sizeof kKinds[0]; ++k) {
        std::vector<const FaultRow*> ofKind;
        for (const FaultRow& row : all)
            if (row.kind == kKinds[k])
                ofKind.push_back(&row);
        if (!ofKind.empty())
            sample.push_back(*ofKind[ofKind.size() * (2 * k + 1) / 10]);
    }
    return sample;
}

FaultSnapshot Snap(FaultOperation& op) {
    FaultSnapshot s;
    s.mit = op.Sim().DumpMit();
    s.printerState = op.PrinterState();
    for (const std::string& path : op.Files())
        s.files.push_back(PathExists(path) ? ReadFileBytes(path) : std::string("<none>"));
    return s;
}

// The media ids of the MIT's slots that differ between two images.
std::string DifferingSlots(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    constexpr size_t kHead = 64, kEntry = 5880;
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size());
    std::string out;
    if (!std::equal(a.begin(), a.begin() + kHead, b.begin()))
        out += " head";
    for (size_t at = kHead; at + kEntry <= a.size(); at += kEntry) {
        if (std::equal(a.begin() + at, a.begin() + at + kEntry, b.begin() + at))
            continue;
        auto id = [at](const std::vector<uint8_t>& image) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%X",
                          (static_cast<unsigned>(image[at]) << 24) |
                              (static_cast<unsigned>(image[at + 1]) << 16) |
                              (static_cast<unsigned>(image[at + 2]) << 8) | image[at + 3]);
            return std::string(text);
        };
        out += " slot " + std::to_string((at - kHead) / kEntry) + " (" + id(a) + "/" + id(b) + ")";
    }
    return out;
}

struct CleanRun {
    FaultSnapshot before, after, undone;
    bool hasUndo = false;
    std::vector<SimRequest> requests;
};

template <class T> bool OneOf(const T& value, const CleanRun& clean, T FaultSnapshot::*part) {
    return value == clean.before.*part || value == clean.after.*part ||
           (clean.hasUndo && value == clean.undone.*part);
}

// The problems of one row; empty when it went well. *absorbed: the run ended with 0 and left
// everything as a clean run does (a request the operation tries again met the fault).
std::string RunRow(const FaultOperationFactory& make, const FaultRow& row, const CleanRun& clean,
                   bool* absorbed) {
    *absorbed = false;
    std::unique_ptr<FaultOperation> op = make();
    op->SetUp();
    if (testing::Test::HasFatalFailure())
        return "the set-up failed";
    std::string problems;
    auto problem = [&](const std::string& text) { problems += "\n    - " + text; };
    if (!(Snap(*op) == clean.before))
        return "the printer or the files before the run differ from the clean run's";

    SimHarness& sim = op->Sim();
    sim.Requests(true);
    sim.Fault(row.target.c_str(), row.kind, row.value, row.skip);
    const auto start = std::chrono::steady_clock::now();
    const int result = op->Run();
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    uint32_t waiting = 0;
    sim.Requests(true, &waiting);
    const FaultSnapshot after = Snap(*op);
    if (waiting != 0)
        problem("the fault never met its request (the run went another way)");
    // Success is the truth only when the printer and the files are all as a clean run leaves
    // them; anything less is a failure reported as success.
    if (result == 0 && after == clean.after)
        *absorbed = true;
    else if (result == 0)
        problem("ended with 0, but the printer or the files are not as after a clean run");
    if (ms > kFaultRowBoundMs)
        problem("took " + std::to_string(ms) + " ms");
    if (!OneOf(after.mit, clean, &FaultSnapshot::mit))
        problem("printer-sim's MIT is neither the old one nor the complete new one: against the "
                "old," +
                DifferingSlots(clean.before.mit, after.mit) + "; against the new," +
                DifferingSlots(clean.after.mit, after.mit));
    if (!OneOf(after.printerState, clean, &FaultSnapshot::printerState))
        problem(
            "the printer's state is neither the old one nor the new one: " + after.printerState +
            " (old " + clean.before.printerState + ", new " + clean.after.printerState + ")");
    for (size_t i = 0; i < after.files.size() && i < clean.before.files.size(); ++i) {
        const std::string& now = after.files[i];
        if (!(now == clean.before.files[i] || now == clean.after.files[i] ||
              (clean.hasUndo && now == clean.undone.files[i])))
            problem("file " + op->Files()[i] + " is neither as before nor completely updated");
    }
    const std::string failure = op->CheckFailure(result);
    if (!failure.empty())
        problem(failure);

    const int retried = op->Retry();
    if (retried != 0) {
        problem("the retry ended with " + std::to_string(retried));
    } else {
        const FaultSnapshot again = Snap(*op);
        if (again.mit != clean.after.mit)
            problem("after the retry the MIT differs from a clean run's:" +
                    DifferingSlots(clean.after.mit, again.mit));
        if (again.printerState != clean.after.printerState)
            problem("after the retry the printer's state differs from a clean run's: " +
                    again.printerState + " (clean " + clean.after.printerState + ")");
        for (size_t i = 0; i < again.files.size() && i < clean.after.files.size(); ++i)
            if (again.files[i] != clean.after.files[i])
                problem("after the retry file " + op->Files()[i] + " differs from a clean run's");
    }
    return problems;
}

} // namespace

void RunFaultTable(const char* name, const FaultOperationFactory& make) {
    CleanRun clean;
    {
        std::unique_ptr<FaultOperation> op = make();
        ASSERT_NO_FATAL_FAILURE(op->SetUp());
        clean.before = Snap(*op);
        op->Sim().Requests(true);
        ASSERT_EQ(op->Run(), 0) << "the clean run";
        clean.requests = op->Sim().Requests(true);
        clean.after = Snap(*op);
        ASSERT_FALSE(clean.requests.empty());
        clean.hasUndo = op->Undo();
        if (clean.hasUndo)
            clean.undone = Snap(*op);
    }
    const char* mode = std::getenv("VLR_FAULT_TABLE");
    const bool full = mode && std::string(mode) == "full";
    const std::vector<FaultRow> all = AllRows(clean.requests);
    const std::vector<FaultRow> rows = full ? all : SampleRows(all);
    size_t failed = 0;
    size_t absorbed = 0;
    for (const FaultRow& row : rows) {
        bool ended = false;
        const std::string problems = RunRow(make, row, clean, &ended);
        absorbed += ended && problems.empty() ? 1 : 0;
        if (problems.empty())
            continue;
        ++failed;
        ADD_FAILURE() << name << ", " << Describe(row) << ":" << problems;
    }
    const std::string outcome =
        std::string("fault table ") + name + ": " + std::to_string(clean.requests.size()) +
        " requests, " + std::to_string(all.size()) + " rows, " + std::to_string(rows.size()) +
        " run (" + (full ? "full" : "sample") + "), " + std::to_string(rows.size() - failed) +
        " passed (" + std::to_string(absorbed) + " ended as a clean run), " +
        std::to_string(failed) + " failed";
    std::printf("%s\n", outcome.c_str());
    std::fflush(stdout);
}

std::string TraysAndSettings(SimHarness& sim) {
    CCommunicatePrinter probe(sim.Api());
    if (probe.ConnectByAddress(kSimQueue) != 0 || probe.OpenAdmin() == 0)
        return "<unreadable>";
    std::string out = "trays";
    LoadedMediaRecord* raw = nullptr;
    const int count = probe.GetLoadedMedia(&raw);
    std::unique_ptr<LoadedMediaRecord[]> trays(raw);
    for (int i = 0; i < count; ++i)
        out += " " + std::to_string(trays[i].trayAlias) + ":" +
               std::to_string(trays[i].loadStatus) + ":" + std::to_string(trays[i].mediumCode);
    CustomMediaSettings settings = {};
    if (probe.GetCustomMediaSettings(&settings) == 0) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&settings);
        out += "; settings";
        for (size_t i = 0; i < sizeof settings; ++i)
            out += " " + std::to_string(bytes[i]);
    }
    probe.CloseAdmin();
    return out;
}

} // namespace testing_support
