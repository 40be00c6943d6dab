// The printer's MIT and trays as they stood before an operation changed them, read medium by
// medium, so that the operation can give the printer back exactly that when a later step
// fails (PutPrinterBack, PrinterPutBack.h): the whole MIT goes back as one job, and the trays
// that showed the user medium under definition show it again.
#pragma once

#include "device/CommunicatePrinter.h"

#include <cstdint>
#include <vector>

// The MIT's slots, each copied whether it holds a medium or not.
constexpr size_t kMitCopySlots = 128;

struct PrinterMitCopy {
    std::vector<uint8_t> head;    // the 64-byte MIT head
    std::vector<uint8_t> entries; // the 128 entries, the printer's media in its order
    std::vector<LoadedMediaRecord> trays;
};

// Needs the admin session. 0; 151 the printer could not be read.
int ReadPrinterMitCopy(CCommunicatePrinter& device, PrinterMitCopy& copy);

// The trays as they stand. Needs the admin session. 0; 151.
int ReadPrinterTrays(CCommunicatePrinter& device, std::vector<LoadedMediaRecord>& trays);
