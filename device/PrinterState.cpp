/*
 * Maps one read of the printer's state to 0 or a failure code.
 */
#include "device/PrinterState.h"

int CheckPrinterReady(CCommunicatePrinter& device, int readFailure) {
    int32_t stateAndReason = 0;
    if (device.GetPrinterState(&stateAndReason) != 0)
        return readFailure;
    // A value of 0x00060002 gives state 6, so the low half never affects readiness.
    const uint32_t state = PrinterStateOf(stateAndReason);
    if (state == kPrinterStateReady)
        return 0;
    return state == kPrinterStateOwnMessage ? kResultPrinterNotReadyState8 : kResultPrinterNotReady;
}
