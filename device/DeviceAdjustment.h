// The printer's adjustment to the user medium being defined: the head-height code for the
// medium set to 1 (the first choice of the head height) and confirmed, the medium checked in
// its paper source, the adjustment run by the printer behind the progress dialog
// (PrinterOperationThreadProc with the record below), and the head height given back on every
// way out.
#pragma once

#include "device/CommunicatePrinter.h"
#include "device/PrinterOperation.h"

#include <cstdint>

// The adjustment's expected minutes and its worker record for a paper source.
int AdjustmentMinutes(uint16_t paperSource);
PrinterOperationParams MakeAdjustmentRecord(uint16_t paperSource, CCommunicatePrinter* device,
                                            HWND owner);
// The operation kind the printer runs, and cancels when the operator does.
constexpr int kAdjustmentKind = 1;

// Reads of the custom-media settings that may fail after an unconfirmed first read before the
// confirmation gives up.
constexpr int kHeadHeightPollRetries = 10;

// The custom-media settings as the preparation found them, to be given back.
struct AdjustmentSettings {
    bool read = false; // the settings were read: from then on they are to be given back
    CustomMediaSettings settings = {};
    uint8_t headHeight = 0; // the code to give back; 0 stays at the adjustment's 1
};

// Inside the admin session, before the run: the printer ready, the head-height code 1 written
// and confirmed (0 once the printer confirms, or at the second successful read), the
// temporary definition loaded in paperSource. outstanding: the settings an earlier run could
// not give back (null when there are none), whose head height is the one to give back since
// the printer shows that run's code. 0; 151 the state or the settings cannot be read; 180,
// 181 not ready; 176 the medium is not loaded there; the failure of the write or of the
// confirmation's reads.
int PrepareDeviceAdjustment(CCommunicatePrinter& device, uint16_t paperSource,
                            const CustomMediaSettings* outstanding, AdjustmentSettings* found);

// After the run, whatever its end: the head height given back when it was read and was not 0.
// True when it could not be given back; found.settings then holds the values to set back, and
// *notKnown says whether the printer could not tell (its answer was lost) rather than refused.
bool GiveBackHeadHeight(CCommunicatePrinter& device, AdjustmentSettings& found, bool* notKnown);
// Whether GiveBackHeadHeight has anything to give back.
inline bool HeadHeightToGiveBack(const AdjustmentSettings& found) {
    return found.read && found.headHeight != 0;
}
