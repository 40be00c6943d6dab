/*
 * Loads the warning caption, adds the connection hints to the caller's text and shows both through
 * Seams().
 */
#include "ui/dialogs/PrinterSearch.h"

#include "app/ErrorMessage.h"
#include "resources/ResourceIds.h"

#include "classlib/CString.h"
#include "classlib/Seams.h"

void ShowSearchFoundNothing(HWND dialog, UINT textId) {
    CString caption;
    caption.LoadString(IDS_CAPTION_WARNING);
    Seams().MessageBox(dialog, WithConnectionHints(textId), caption, MB_OK | MB_ICONWARNING);
}
