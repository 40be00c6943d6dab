// The printer's MIT and trays as they stood before an operation changed them, read medium by
// medium, so that the operation can give the printer back exactly that when a later step
// fails: the whole MIT goes back as one job, and the trays that showed the user medium
// under definition show it again.
#pragma once

#include "device/CommunicatePrinter.h"

#include <cstdint>
#include <vector>

struct PrinterMitCopy {
    std::vector<uint8_t> head;    // the 64-byte MIT head
    std::vector<uint8_t> entries; // the 128 entries, the printer's media in its order
    std::vector<LoadedMediaRecord> trays;
};

// Needs the admin session. 0; 151 the printer could not be read.
int ReadPrinterMitCopy(CCommunicatePrinter& device, PrinterMitCopy& copy);

// The trays as they stand. Needs the admin session. 0; 151.
int ReadPrinterTrays(CCommunicatePrinter& device, std::vector<LoadedMediaRecord>& trays);

// Sets every tray whose medium differs from the one it showed before back to that one, over a
// session of its own when none is open, and over a new one when the first attempt fails. The
// number of trays set back; -1 when they could not be read or set.
int RestorePrinterTrays(CCommunicatePrinter& device, const std::vector<LoadedMediaRecord>& before);

// Sends the copy back, over a session of its own when none is open, and over a new one when
// the first attempt fails. 0; 152 the MIT could not be sent; 151 the trays could not be read
// or set back.
int RestorePrinterMitCopy(CCommunicatePrinter& device, const PrinterMitCopy& copy);
