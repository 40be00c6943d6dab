// The names a user medium carries in its MIT record and in its CLIP record, as the user-media
// operations write them: one name field of the record per UI language (20 ANSI bytes for
// languages 1 to 6, 20 UTF-16 big-endian units for 7 to 9) and one 64-byte CLIP name slot
// per UI language.
#pragma once

#include "mediadata/MitImage.h"

// The longest name a record's name field takes, its terminating zero aside (bytes in the ANSI
// fields, UTF-16 units in the others).
constexpr int kMitNameLimit = 19;
// The longest name a CLIP name slot takes, in bytes.
constexpr int kClipNameLimit = 64;
constexpr int kClipNameSlotCount = 9;

// Clears the nine name fields of a stored (big-endian) record and fills every one with
// asciiPanelName, then the UI language's field (English's for any other value) with
// panelName. Each name is cut so that a zero ends it inside its field: 19 bytes on a character
// boundary in the ANSI fields, 19 UTF-16 units in the others, converted from the ANSI code
// page. The CLIP name slot of a UI language is ClipNameSlotOfLanguage's (MedMediaList.h).
void WriteMitNameFields(MedMediaRecord& record, const char* asciiPanelName, const char* panelName,
                        int uiLanguage);
