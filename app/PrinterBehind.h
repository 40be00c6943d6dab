// The printers that are behind the model's files: an Execute changed the files and their
// media table did not reach the printer. The mark is kept per printer in the model's folder,
// beside the files it speaks of, and rewritten whole through a temporary file, so that the
// program started again still knows it: the media-list page warns, leaving asks, and the next
// table sent to the printer clears it.
#pragma once

#include "app/VelloraApp.h"

// The file of the marks in the model's folder, one printer name a line; empty when the model
// has no folder.
CString PrinterBehindFilesPath(const c_printer_model& model);

bool IsPrinterBehindFiles(const c_printer_model& model, const char* printer);
// Sets or clears the printer's mark; false when the file could not be written (the old one
// is kept then).
bool MarkPrinterBehindFiles(const c_printer_model& model, const char* printer, bool behind);

// The same for the application's current printer and model; without a model nothing is
// behind.
bool IsCurrentPrinterBehindFiles(CVelloraApp& app);
bool MarkCurrentPrinterBehindFiles(CVelloraApp& app, bool behind);
