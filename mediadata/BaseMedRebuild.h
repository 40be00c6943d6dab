// RebuildBaseMed writes an edited media list back into a model's base ".med": media deleted,
// imported, reordered, renamed, shown or hidden in the CLIP data, the MIT section rebuilt from
// the records of the listed media, the header brought up to date. All work happens in
// temporary files; the target is replaced, through the one temp-file replace, only when the
// new file is valid and its content (from byte 100 on) differs from the target's. The media
// operations run it on a worker thread through RebuildBaseMedThreadProc.
#pragma once

#include "classlib/CString.h"
#include "mediadata/MediaEntry.h"
#include "base/ResultCodes.h"

#include <cstdint>

// Results beyond 0: kResultMediaFileInvalid (the new file fails the check), kResultMedRead,
// kResultMedWrite (a CLIP not extracted), kResultMediaListFull, kResultIccNotInstalled (a copy
// that fails) and the codes of the file functions.

// Rebuilds the base ".med" at medPath from list (the edited list in its new order) and
// removedList (deleted entries and the former versions of changed ones). targetPath (null or
// empty: medPath) is the file that is replaced; a target that does not exist yet is made.
// regionId goes into the header and the CLIP data; uiLanguage (1 to 9, any other value
// English) is the language whose panel-name field and CLIP name slot renamed media change.
// *changedOut is 0, and 1 once the target was replaced. On any failure the target keeps its
// old content and no work file remains.
int RebuildBaseMed(const char* medPath, const char* targetPath, const MediaList& list,
                   const MediaList& removedList, int regionId, int* changedOut, int uiLanguage);

// What the starter of the worker fills; the worker borrows it until it ends.
struct RebuildBaseMedContext {
    CString medPath;
    CString targetPath; // empty: medPath
    MediaList list;
    MediaList removedList;
    int32_t regionId = 0;
    int32_t uiLanguage = 0;
};

// Thread procedure (the C run-time's thread start) over a RebuildBaseMedContext: the result
// of RebuildBaseMed is the thread's exit code (184 without a context).
unsigned __stdcall RebuildBaseMedThreadProc(void* context);
