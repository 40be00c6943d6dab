// Loading the media that only the printer holds. Once the model's media list has been read
// from its base ".med" and the printer is connected, LoadPrinterMediaList asks the printer
// for its media, and every medium the model's list lacks is fetched in full from the
// printer and turned into a media-list entry, while the connection progress window shows
// how far it got. Runs on the user-interface thread behind that window and is then the
// only user of the device object.
#pragma once

#include "device/CommunicatePrinter.h"
#include "device/Progress.h"

#include "mediadata/MediaEntry.h"

#include <cstdint>

// Fills printerOnly (emptied first) with an entry for each printer medium that the current
// list lacks: a user medium (kind 50) whose 16-byte key no entry holds, or another medium
// with a non-zero id that no entry holds. A user medium whose key is all 0xFF (a definition
// only tried on the printer) is never taken; it sets *trialFlag (0 at the start) to 1.
// uiLanguage (1 to 9) picks the panel name. progress (or null) is moved by 100 / n for each
// of the n printer media and set to 100 on success.
// 0; 152 when no admin session can be opened; 151 when the printer's media list cannot be
// read; otherwise the failure of the first medium whose definition cannot be read (151 or
// 184). On failure printerOnly is left empty. A session this call opened is closed again.
int LoadPrinterMediaList(CCommunicatePrinter& device, const MediaList& current,
                         MediaList& printerOnly, IConnectionProgress* progress, int32_t* trialFlag,
                         int uiLanguage);

// The entry of a printer medium from its full MIT entry as the printer sends it
// (big-endian), with the media id the printer's media list gives. A panel name of
// languages 7 to 9 that cannot be converted to the ANSI code page is left empty.
MediaEntry MakePrinterOnlyEntry(const MedMediaRecord& stored, uint32_t mediaId, int uiLanguage);
