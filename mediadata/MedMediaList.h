// ReadMediaListFromMed: the media list of a ".med" file (base or mini). Each used MIT slot
// becomes one MediaEntry, joined with the medium's record in the file's CLIP data when there
// is one; on the way the media that are not user media can feed the model's media-name
// table. The way back, from an edited list to the file, is the base ".med" rebuild.
#pragma once

#include "classlib/CString.h"
#include "mediadata/MediaEntry.h"
#include "mediadata/MediaNameDef.h"
#include "base/ResultCodes.h"

#include <cstdint>

// Results beyond the low-level file codes (30 to 37) and kResultOutOfMemory: kResultMedWrite (a
// CLIP not extracted), kResultMediaFileInvalid (the MIT fails its check), kResultNoArchiveVersion
// (a CLIP not loaded).

// Fills list (emptied first) from the ".med" at medPath. uiLanguage (1 to 9; any other
// value reads as English) picks the media name and the panel name of each entry. nameTable,
// when given, receives the names of every medium that is not a user medium; sourceText,
// when given, becomes each entry's sourcePath in place of medPath.
// 0; 162 when the CLIP section cannot be taken out; 160 when the MIT section is not one
// whole image (size, entry size or a used-slot count beyond the 128 slots); 186 when the CLIP
// data cannot be loaded; 194 without memory; else the file code of the step that failed.
// On failure the list is to be discarded.
int ReadMediaListFromMed(const char* medPath, MediaList& list, c_medianame_def* nameTable,
                         const char* sourceText, int uiLanguage);

// The panel name of a stored (big-endian) MIT entry for the UI language, as a media list
// shows it: the ANSI field of languages 1 to 6 (any other value takes the English one) up to
// its 20 bytes, or the UTF-16 field of languages 7 to 9 converted to the ANSI code page;
// trailing blanks dropped.
CString GetMitPanelName(const MedMediaRecord& stored, int uiLanguage);

// The way back: writes name into that field of a stored entry. Languages 1 to 6 (and any
// other value, English): the field is cleared and takes at most limit (20 or fewer) bytes of
// the name, the last of them cleared when a double-byte character begins there, so no half
// character is stored. Languages 7 to 9: the name in UTF-16, exactly 20 big-endian units, cut
// at limit and padded with zero units.
void SetMitPanelName(MedMediaRecord& stored, const char* name, int uiLanguage,
                     size_t limit = MedMediaRecord::kPanelNameSize);

// The name slot (0 to 8) of the CLIP data that holds a medium's name in the UI language.
int ClipNameSlotOfLanguage(int uiLanguage);
