// What the printer's state attribute says: the high 16 bits of "qelvo.PrinterStateAndReason"
// are the state (the low 16 bits the reason, which no caller reads). Every question about the
// state is asked here, so that "ready" means one thing everywhere.
#pragma once

#include "base/ResultCodes.h"
#include "device/CommunicatePrinter.h"

#include <cstdint>

constexpr uint32_t kPrinterStateReady = 6;
// A state for which the printer shows a message of its own (a cover or lever open): the
// operator is told to look at the panel rather than that the printer is merely not ready.
constexpr uint32_t kPrinterStateOwnMessage = 8;
// The printer has stopped: a job wait ends.
constexpr uint32_t kPrinterStateStopped = 10;
// The states in which a test print may start (ready, and the two beside it).
constexpr uint32_t kPrinterStateTestPrintFirst = 5;
constexpr uint32_t kPrinterStateTestPrintLast = 7;

// The state of a state-and-reason value.
inline uint32_t PrinterStateOf(int32_t stateAndReason) {
    return static_cast<uint32_t>(stateAndReason) >> 16;
}

// Whether the printer is ready for an operation: 0 ready; 181 it shows its own message; 180
// any other state; readFailure when the state cannot be read (each operation names that
// failure itself).
int CheckPrinterReady(CCommunicatePrinter& device, int readFailure);
