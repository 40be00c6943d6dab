// The fault table: an operation that changes the printer is run once cleanly against
// printer-sim, which lists the requests it received; then, on a fresh printer and fresh files
// each time, every fault kind is put at each of those requests in turn. Every row must end
// in a failure within a bounded time, leave the printer's MIT, its trays and settings and the
// driver folder's files as they were or as the clean run left them (or as the operation's
// promised undo leaves them), and a retry must then end as the clean run did. A run that
// ends with 0 passes only when it left everything exactly as the clean run does: the
// operation tried the request again and got through.
//
// The CI run takes a sample: each fault kind once in each operation. VLR_FAULT_TABLE=full
// in the environment runs every row (scripts/faults).
#pragma once

#include "tests/support/SimHarness.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The stand-in library's reply timeout in the table, and the delay that outlasts it: a delayed
// reply costs a row this long, not the 5 s of the other tests.
constexpr uint32_t kFaultReplyTimeoutMs = 1500;
constexpr uint32_t kFaultDelayMs = 2000;
// A row that takes longer than this counts as a hang.
constexpr uint32_t kFaultRowBoundMs = 30000;

// What the table compares before and after a run.
struct FaultSnapshot {
    std::vector<uint8_t> mit;
    std::string printerState;       // the operation's own view (trays, settings)
    std::vector<std::string> files; // the bytes of each file, "<none>" when absent
    bool operator==(const FaultSnapshot& other) const {
        return mit == other.mit && printerState == other.printerState && files == other.files;
    }
};

// One operation of the table, made afresh for every run: its printer, application object and
// files are its own.
class FaultOperation {
public:
    virtual ~FaultOperation() = default;
    // Starts the simulator (with the table's reply timeout) and prepares everything the run
    // needs; a fatal failure ends the row.
    virtual void SetUp() = 0;
    virtual SimHarness& Sim() = 0;
    // The operation; 0 or its failure code.
    virtual int Run() = 0;
    // The operator's second try after a failed run; the run itself unless the operation must
    // be prepared again.
    virtual int Retry() { return Run(); }
    // The files the operation changes on the computer.
    virtual std::vector<std::string> Files() { return {}; }
    // The printer's state the operation changes besides the MIT, read outside the run.
    virtual std::string PrinterState() { return std::string(); }
    // What the operation promises to undo after a clean run, when it has such an undo (the
    // table then accepts the undone state too); false when it has none.
    virtual bool Undo() { return false; }
    // After a failed run (result given): a promised undo that did not happen, or anything
    // else the operation's failure must keep; empty when all is well.
    virtual std::string CheckFailure(int /*result*/) { return std::string(); }
};

using FaultOperationFactory = std::function<std::unique_ptr<FaultOperation>()>;

// Runs the operation's table (the sample, or every row with VLR_FAULT_TABLE=full), prints its
// size and outcome and fails the calling test with every row that went wrong.
void RunFaultTable(const char* name, const FaultOperationFactory& make);

// The printer's trays and custom-media settings, read over a session of their own.
std::string TraysAndSettings(SimHarness& sim);

} // namespace testing_support
