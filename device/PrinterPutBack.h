// The one way the program gives a printer back what an unfinished operation left on it: the
// temporary definition 0x9999 taken off the panel, the edited medium shown there again, an MIT
// entry saved before the printer was changed, the whole MIT as it stood, the trays and the
// custom-medium settings. Every part goes over one admin session (AdminSession: opened or
// renewed, one more try over a new session, closed when it opened it), and the answer names
// exactly the parts that could not be put back, so that the operator hears what the printer
// still holds.
#pragma once

#include "device/CommunicatePrinter.h"
#include "device/PrinterMitCopy.h"
#include "mediadata/MediaEntry.h"
#include "mediadata/MitImage.h"

#include <cstdint>
#include <vector>

enum PutBackPart : unsigned {
    kPutBackMit = 0x01,          // the whole MIT as it stood
    kPutBackDefinition = 0x02,   // the temporary definition off the panel
    kPutBackEditedMedium = 0x04, // the edited medium on the panel again
    kPutBackSavedEntry = 0x08,   // the entry saved before the printer was changed
    kPutBackTrays = 0x10,        // the trays as they stood
    kPutBackSettings = 0x20,     // the custom-medium settings as they stood
};

// What is to be put back; the parts left null or false are not touched.
struct PrinterPutBack {
    uint8_t mitId = 0;                   // the layout of the model's MIT, for the entries sent
    const PrinterMitCopy* mit = nullptr; // its trays too, once its MIT is back
    bool hideDefinition = false;
    // Shown only once the definition is off the panel (or was not to be hidden): the two
    // are never shown side by side, and a definition that stays keeps it off the panel.
    const MediaKey* editedMedium = nullptr;
    const MedMediaRecord* savedEntry = nullptr;
    const std::vector<LoadedMediaRecord>* trays = nullptr;
    const CustomMediaSettings* settings = nullptr;
};

// The medium of that key shown on the printer's panel or taken off it: its entry as the
// printer holds it, sent back with the panel flag set or cleared. A medium the printer does
// not hold is left alone. Needs the admin session. 0 or the failure.
// *sent (when given): the entry went out to the printer.
int ShowMediumOnPanel(CCommunicatePrinter& device, const MediaKey& key, uint8_t mitId, bool shown,
                      bool* sent = nullptr);

// The parts asked for that could not be put back (PutBackPart bits); 0 when all were.
// *traysSetBack: how many trays were set back (when given); *definitionHidden: the temporary
// definition stood on the panel and was taken off (when given), as against a printer that
// did not hold it. A part whose put-back failed is asked after: one the printer holds as put
// back all the same (its answer was lost) counts as put back, and one it cannot tell of is
// named in *notKnown (when given), so that the operator hears it only may be so.
unsigned PutPrinterBack(CCommunicatePrinter& device, const PrinterPutBack& what,
                        int* traysSetBack = nullptr, bool* definitionHidden = nullptr,
                        unsigned* notKnown = nullptr);
