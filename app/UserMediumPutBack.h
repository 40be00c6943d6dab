// What a user medium under definition left on the printer, given back through the printer's
// put-back service (device/PrinterPutBack.h): its temporary definition taken off the panel,
// the edited medium shown there again, the entry saved before a page changed the printer, the
// trays set to the definition, the custom-media settings a device adjustment could not give
// back. The user medium's marks
// change only for the parts the printer took, so that a later try puts back what is still
// left.
#pragma once

#include "app/InfoUserMedia.h"
#include "app/VelloraApp.h"
#include "device/PrinterPutBack.h"

// The layout id of the current model's MIT (0 without a model).
uint8_t CurrentMitId(CVelloraApp& app);

// The parts that could not be put back (PutBackPart bits); 0 when the printer holds nothing
// of the user medium any more. *definitionHidden: the temporary definition went off the panel
// by this call.
unsigned PutUserMediumBack(CVelloraApp& app, CInfoUserMedia& user, bool* definitionHidden);
