// The fault table: an operation that changes the printer is run once cleanly against
// printer-sim, which lists the requests it received; then, on a fresh printer and fresh files
// each time, every fault kind is put at each of those requests in turn (the printer gone
// stays gone for the rest of the row, the way out included, and so does the one whose answer
// was lost after it took the request). Every row must end in a failure
// within a bounded time, leave the printer's MIT, its trays and settings and the files as
// they were or as the clean run left them (or as the operation's promised undo leaves them).
// Then the operator takes the way out: Cancel, then the main window's close box, answering
// so as to leave. The close box must let the program go, and afterwards the printer and the
// files must agree, or the mark of the printer behind its files must say they do not, or the
// operator must have been told what the printer still holds (and nothing told falsely: every
// part a message or the close box says the printer holds is checked in printer-sim). A
// retry, a new operation after the way out, must then end as the clean run did. A run that
// ends with 0 passes only when it left everything exactly as the clean run does: the
// operation tried the request again and got through.
//
// The CI run takes a sample: each fault kind once in each operation. VLR_FAULT_TABLE=full
// in the environment runs every row (scripts/faults).
#pragma once

#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "ui/operations/WizardOperations.h"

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
// A row (its run, and the way out after it) that takes longer than this counts as a hang.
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
    // The seam recorder that answers and records the operation's message boxes.
    virtual SeamRecorder& Seams() = 0;
    // The operation; 0 or its failure code.
    virtual int Run() = 0;
    // The operator's way out after the run, every question answered so as to leave: Cancel
    // on the operation's page (the leave the page's Cancel makes), then the main window's
    // close box. The close box's answer.
    virtual LeaveAnswer LeaveAfterFault();
    // The operator's next try after the way out: the operation begun again and run; the run
    // itself unless the operation must be prepared again.
    virtual int Retry() { return Run(); }
    // The files the operation changes on the computer; the first is the one whose media table
    // the printer is to hold (the printer and it must agree after the way out).
    virtual std::vector<std::string> Files() { return {}; }
    // The bytes of the file of Files() at that index as the table compares them: an
    // operation blanks what it rightly writes anew each time it runs; all count by default.
    virtual std::string Comparable(size_t /*file*/, const std::string& bytes) { return bytes; }
    // The printer's state the operation changes besides the MIT, read outside the run.
    virtual std::string PrinterState() { return std::string(); }
    // The media id of the user medium the operation edits on the printer (its entry may be
    // kept changed or off the panel), so that what the operator is told of it can be checked;
    // 0 when it edits none.
    virtual uint32_t EditedMediumId() { return 0; }
    // What the operation promises to undo after a clean run, when it has such an undo (the
    // table then accepts the undone state too); false when it has none.
    virtual bool Undo() { return false; }
    // After a failed run (result given): a promised undo that did not happen, or anything
    // else the operation's failure must keep; empty when all is well.
    virtual std::string CheckFailure(int /*result*/) { return std::string(); }
    // After the way out, the program and printer-sim started again on the same folders: the
    // application's memory of the operation gone as in a new process, the printer's state kept,
    // and the next start's connection to the printer, which puts back or tells what the
    // model's files say the printer still owes. False when the operation has no model's files
    // to start on (nothing of it could outlive the program).
    virtual bool Restart() { return false; }
    // A media-list Execute of the model's files as they stand; 0 or its failure.
    virtual int ExecuteMediaList() { return 0; }
};

using FaultOperationFactory = std::function<std::unique_ptr<FaultOperation>()>;

// Runs the operation's table (the sample, or every row with VLR_FAULT_TABLE=full), prints its
// size and outcome and fails the calling test with every row that went wrong.
void RunFaultTable(const char* name, const FaultOperationFactory& make);

// The printer's trays and custom-media settings, read over a session of their own.
std::string TraysAndSettings(SimHarness& sim);

} // namespace testing_support
