/*
 * Starts a printer operation, follows it by polling the printer's status once a second, and
 * reports progress and the outcome to the caller. PrinterOperationThreadProc runs
 * RunPrinterOperation as a worker; that function opens the admin session, then calls
 * StartOperation and, once the start is confirmed, FollowOperation. Both write their result
 * through the same reference, which ends up in the caller's status, while the return value tells
 * only whether the progress dialog cancelled.
 */
#include "device/PrinterOperation.h"

#include "device/AdminSession.h"
#include "device/PrinterState.h"

#include "base/WorkerBody.h"
#include "classlib/CString.h"
#include "classlib/Seams.h"
#include "resources/ResourceIds.h"

#include <optional>

namespace {

constexpr UINT kQuestionStyle = MB_OKCANCEL | MB_ICONWARNING;

int AskOkCancel(HWND owner, unsigned textId) {
    CString caption, text;
    caption.LoadString(IDS_CAPTION_WARNING);
    text.LoadString(textId);
    return Seams().MessageBox(owner, text, caption, kQuestionStyle);
}

// The operator's answer through the progress dialog: false when a cancel was asked for.
bool KeepGoing(const ProgressThreadContext* context, int percent) {
    // Without a context or callback nobody can cancel, so the work goes on; otherwise a zero from
    // the callback is the cancel.
    if (!context || !context->ProgressCallback)
        return true;
    return context->ProgressCallback(percent, nullptr, context->dialog) != 0;
}

HWND DialogOf(const ProgressThreadContext* context) {
    return context ? context->dialog : nullptr;
}

// The device adjustment reports through the plain test-print status, the others through
// the extended one.
int QueryStatus(CCommunicatePrinter* device, int kind, int32_t* status) {
    return kind == 1 ? device->GetTestPrintStatus(status) : device->GetTestPrintExStatus(status);
}

// The two cancels are kept apart because only the one from the progress dialog makes
// RunPrinterOperation return 1.
enum class StartOutcome { kConfirmed, kFailed, kCancelledByDialog, kCancelledByBox };

// Readiness, the start control and, with a confirmation string, the printer's confirmation
// that the operation began; the whole start again when the operator asks for it.
StartOutcome StartOperation(int kind, CCommunicatePrinter* device, int progressStart, HWND parent,
                            int confirmationStringId, const ProgressThreadContext* context,
                            int& status) {
    for (;;) {
        // Readiness is checked anew on every round, because a restart comes back here and sends
        // the start control again.
        status = device->WaitPrinterReady(parent, confirmationStringId);
        if (status != 0)
            return StartOutcome::kFailed;
        status = device->StartTestPrintEx(kind);
        if (status != 0)
            return StartOutcome::kFailed;
        // Without a confirmation string an accepted start control is enough: no status is polled
        // before the operation is followed.
        if (confirmationStringId == 0)
            return StartOutcome::kConfirmed;
        for (int poll = 0; poll < kOperationStartPolls; ++poll) {
            Seams().Sleep(1000);
            if (!KeepGoing(context, progressStart)) {
                status = kResultCancelled;
                return StartOutcome::kCancelledByDialog;
            }
            int32_t reported = 0;
            status = QueryStatus(device, kind, &reported);
            if (status != 0)
                return StartOutcome::kFailed;
            if (reported == kOperationStarted || reported == kOperationRunning)
                return StartOutcome::kConfirmed;
        }
        if (AskOkCancel(DialogOf(context), IDS_ERR_PRINTER_STATE) == IDOK)
            continue;
        if (AskOkCancel(parent, static_cast<unsigned>(confirmationStringId)) == IDOK) {
            status = kResultCancelled;
            return StartOutcome::kCancelledByBox;
        }
    }
}

// Follows a confirmed operation to its end; true when the operator cancelled through the
// progress dialog.
bool FollowOperation(int kind, CCommunicatePrinter* device, uint32_t expectedDuration,
                     uint32_t timeout, int progressStart, int progressEnd,
                     const ProgressThreadContext* context, int& status) {
    // An operation whose bar has no room to move still runs to its end at the start mark.
    const uint32_t span =
        progressEnd > progressStart ? static_cast<uint32_t>(progressEnd - progressStart) : 0u;
    // Milliseconds per percent: an expected 60000 over marks 10 to 70 gives 60000 / 60 = 1000. The
    // zero span is kept out of the division.
    const uint64_t stepLength = span ? expectedDuration / span : 0;
    int percent = progressStart;
    uint64_t elapsed = 0;
    for (;;) {
        Seams().Sleep(1000);
        if (!KeepGoing(context, percent)) {
            status = kResultCancelled;
            return true;
        }
        // The bar gains at most one percent per pass and stops at progressEnd, however long the
        // operation runs. With 1000 ms per percent and a start at 10, it moves to 11 on the third
        // pass, when elapsed is 2000. The new value is shown on the next pass.
        if (span && elapsed > static_cast<uint64_t>(percent - progressStart + 1) * stepLength &&
            percent < progressEnd)
            ++percent;
        int32_t reported = 0;
        const int query = QueryStatus(device, kind, &reported);
        if (query == 0 && reported == kOperationFailed) {
            status = kResultPrinterOperationFailed;
            return false;
        }
        if (query == 0 && reported == kOperationDone) {
            // The answer is ignored here: the operation has already finished, so a cancel at this
            // point changes nothing.
            KeepGoing(context, progressEnd);
            Seams().Sleep(1000);
            status = 0;
            return false;
        }
        // Counts only the one-second sleeps, not the time spent in status queries or callbacks.
        // With a timeout of 30000 the box appears after the 31st pass.
        elapsed += 1000;
        if (elapsed > timeout) {
            if (AskOkCancel(DialogOf(context), IDS_OPERATION_TIMEOUT) != IDOK) {
                status = kResultCancelled;
                // This cancel came from a box, not the progress dialog, hence false with a
                // cancelled status.
                return false;
            }
            // Both go back together: the step test above compares them, and a bar left ahead of a
            // zeroed elapsed would stand still until the time caught up.
            percent = progressStart;
            elapsed = 0;
        }
        if (query != 0) {
            status = query;
            return false;
        }
    }
}

} // namespace

int CCommunicatePrinter::WaitPrinterReady(HWND parent, int confirmationStringId) {
    for (;;) {
        const int ready = CheckPrinterReady(*this, kResultPrinterRead);
        // A read failure goes straight back to the caller; only a printer that answers but is not
        // ready is put to the operator.
        if (ready == 0 || ready == kResultPrinterRead)
            return ready;
        const unsigned text = ready == kResultPrinterNotReadyState8 ? IDS_PRINTER_NOT_READY_STATE8
                                                                    : IDS_ERR_PRINTER_NOT_READY;
        if (AskOkCancel(parent, text) == IDOK)
            continue;
        if (confirmationStringId == 0)
            return kResultCancelled;
        if (AskOkCancel(parent, static_cast<unsigned>(confirmationStringId)) != IDOK)
            return kResultCancelled;
    }
}

int RunPrinterOperation(int kind, CCommunicatePrinter* device, uint32_t expectedDuration,
                        uint32_t timeout, int progressStart, int progressEnd, HWND parent,
                        int confirmationStringId, int32_t* status,
                        const ProgressThreadContext* context) {
    // A null device still gets the first progress call, and a cancel there replaces the
    // invalid-argument result.
    int result = device ? 0 : kResultInvalidArgument;
    bool cancelledByDialog = false;
    // Held in an optional so that the session opens only after the go-ahead and with a valid
    // device, then lasts through both the start and the follow-up.
    std::optional<AdminSession> session;
    if (!KeepGoing(context, progressStart)) {
        result = kResultCancelled;
        cancelledByDialog = true;
    } else if (result == 0) {
        session.emplace(*device);
        if (!session->IsOpen())
            result = kResultPrinterRead;
    }
    if (result == 0) {
        const StartOutcome start = StartOperation(kind, device, progressStart, parent,
                                                  confirmationStringId, context, result);
        if (start == StartOutcome::kCancelledByDialog)
            cancelledByDialog = true;
        else if (start == StartOutcome::kConfirmed)
            cancelledByDialog = FollowOperation(kind, device, expectedDuration, timeout,
                                                progressStart, progressEnd, context, result);
    }
    if (status)
        *status = result;
    return cancelledByDialog ? 1 : 0;
}

unsigned __stdcall PrinterOperationThreadProc(void* argument) {
    auto* context = static_cast<ProgressThreadContext*>(argument);
    auto* params = context ? static_cast<PrinterOperationParams*>(context->userData) : nullptr;
    unsigned result = kWorkerNoParams;
    if (params) {
        if (params->startDelay > 0)
            Seams().Sleep(static_cast<DWORD>(params->startDelay));
        // The body returns 1 for a dialog cancel and 0 otherwise; kWorkerFault stands apart from
        // both.
        const int cancelled = RunWorkerBody(kWorkerFault, [params, context] {
            return RunPrinterOperation(params->kind, params->device, params->expectedDuration,
                                       params->timeout, params->progressStart, params->progressEnd,
                                       params->parent, params->confirmationStringId,
                                       &params->status, context);
        });
        // After a fault RunPrinterOperation may not have reached its own status write, so it is
        // set here. The exit code is then 0, as after a normal end, and only the status tells them
        // apart.
        if (cancelled == kWorkerFault)
            params->status = kWorkerFault;
        result = cancelled == 1 ? 1u : 0u;
    }
    // Called even when there are no parameters, and after the status is written, so the callback
    // can already rely on it.
    if (context && context->DoneCallback)
        context->DoneCallback(static_cast<int>(result), context->dialog);
    return result;
}
