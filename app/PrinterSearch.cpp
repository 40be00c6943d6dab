/*
 * Packs the device, parameter map and model names into a context on the stack, lends it to a
 * worker thread and returns that thread's exit code.
 */
#include "app/PrinterSearch.h"

#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "device/SetupWorkers.h"

#include "classlib/CWinApp.h"

#include <process.h>

int RunPrinterSearch(PrinterEntryList* found) {
    CVelloraApp* app = GetVelloraApp();
    if (!app || !found)
        return kResultInvalidArgument;
    SearchPrintersContext context;
    context.device = app->GetPrinter();
    context.params = app->GetParamMap();
    for (const CString& name : app->GetModelNames())
        context.keys.Add(name);
    context.printers = found;
    CWaitCursor wait;
    const uintptr_t started =
        _beginthreadex(nullptr, 0, SearchPrintersThreadProc, &context, 0, nullptr);
    if (started == 0)
        return kResultOutOfMemory;
    // The wait has no time limit because the worker uses context, which lives in this stack frame:
    // returning earlier would leave it a dangling pointer.
    HANDLE thread = reinterpret_cast<HANDLE>(started);
    ::WaitForSingleObject(thread, INFINITE);
    DWORD result = 0;
    if (!::GetExitCodeThread(thread, &result))
        result = static_cast<DWORD>(kResultGeneric);
    ::CloseHandle(thread);
    return static_cast<int>(result);
}
