// What the search dialogs show of a printer search (app/PrinterSearch.h runs it).
#pragma once

#include "app/PrinterSearch.h"

#include <windows.h>

// A search that found nothing: the text of textId (the address, or the local ports) and the
// hints of a printer that does not answer, in a warning box owned by the dialog.
void ShowSearchFoundNothing(HWND dialog, UINT textId);
