// The printer search the search dialogs start: the device worker runs on a thread of its own,
// over the application's parameter map (the kind of search and the address) with the model
// names as search keys, while the caller waits for it with the wait cursor up and without
// dispatching messages (the dialog does not repaint meanwhile).
#pragma once

#include "device/DeviceRecords.h"

// The worker's result (0 when the search ran); 184 without an application, 194 when no
// thread could be started. found receives the printers found.
int RunPrinterSearch(PrinterEntryList* found);
