// Printer operations that run inside the printer for minutes (the device adjustment, the
// printing and measuring of calibration charts): started with a test-print control, followed
// through the printer's status with a progress bar that advances by the expected duration,
// with bounded waits, time-out questions and cancellation. The worker procedures run them
// behind the modal progress dialog.
#pragma once

#include "device/CommunicatePrinter.h"
#include "device/Progress.h"

#include <cstdint>

// Polls of the status, one second apart, for the printer to confirm that an operation began.
constexpr int kOperationStartPolls = 10;
// Statuses the printer reports for an operation.
constexpr int32_t kOperationDone = 1;
constexpr int32_t kOperationFailed = 2;
constexpr int32_t kOperationStarted = 18;
constexpr int32_t kOperationRunning = 19;

// The result a worker reports when it was started without its parameters (a failed wait to
// the dialog).
constexpr unsigned kWorkerNoParams = 0x40000000u;

struct PrinterOperationParams {
    int32_t kind; // test-print kind 0 to 3
    CCommunicatePrinter* device;
    uint32_t expectedDuration; // ms
    uint32_t timeout;          // ms
    int32_t progressStart;
    int32_t progressEnd;
    int32_t startDelay;           // ms slept before the operation starts
    HWND parent;                  // owner of the readiness and confirmation boxes
    int32_t confirmationStringId; // 0: none (and no start confirmation)
    int32_t status;               // the operation's result code
};

// Runs one operation and writes its result into *status: 0 done; 174 cancelled; 184 no device
// object; 151 no admin session or a status query failed; 201 the printer reported a failed
// operation; or the code of WaitPrinterReady or StartTestPrintEx. 1 when the operator
// cancelled through the progress dialog (the caller then cancels the printer's operation),
// else 0. context (and its callbacks) may be null.
int RunPrinterOperation(int kind, CCommunicatePrinter* device, uint32_t expectedDuration,
                        uint32_t timeout, int progressStart, int progressEnd, HWND parent,
                        int confirmationStringId, int32_t* status,
                        const ProgressThreadContext* context);

// Worker of the progress dialog; its user data is a PrinterOperationParams.
unsigned __stdcall PrinterOperationThreadProc(void* context);
