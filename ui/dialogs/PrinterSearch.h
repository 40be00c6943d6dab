// The printer search of the search dialogs: the device worker runs on a thread of its own,
// over the application's parameter map (the kind of search and the address) with the model
// names as search keys, while the dialog waits for it with the wait cursor up and without
// dispatching messages (the dialog does not repaint meanwhile).
#pragma once

#include "device/DeviceRecords.h"

#include <windows.h>

// The worker's result (0 when the search ran); 184 without an application, 194 when no
// thread could be started. found receives the printers found.
int RunPrinterSearch(PrinterEntryList* found);

// A search that found nothing: the text of textId (the address, or the local ports) and the
// hints of a printer that does not answer, in a warning box owned by the dialog.
void ShowSearchFoundNothing(HWND dialog, UINT textId);
