// What makes the printer driver and the system aware of a model's base ".med": the
// driver's "Dependent Files" list (written with the spooler stopped unless a local printer
// has jobs), the media's ICC profiles in the system colour directory, the Windows printers
// that use the models' drivers, and the program folder's region file.
#pragma once

#include "device/DeviceRecords.h"
#include "device/PrinterModel.h"

#include "classlib/Collections.h"
#include "classlib/CString.h"

#include <windows.h>
#include <winspool.h>

// The maker's plug-in printer, never offered as a printer of a model.
constexpr char kPlugInPrinterName[] = "Orvik Tessaline Quillmark";

// Records fileName in the "Dependent Files" list of the driver of the printer of that name:
// 0 recorded or already there; 152 no driver information; -1 the driver's key or value
// cannot be read or written, the value is not a list of names, or the spooler did not let
// go of its program file.
int RegisterDriverDependentFile(const char* printerName, const char* fileName);

// Moves the named profiles (bare file names) from the program's "icc" folder into the
// system colour directory, each replacing the file of its name there whole; names with a
// folder part or without a file in the "icc" folder are passed over. False when the colour
// directory is unknown or a profile could not be put in place: that one stays in the "icc"
// folder and the installed one as it was, and *failed (when given) names the first such
// profile in the colour directory. The other profiles are installed all the same.
bool InstallIccProfiles(const CStringArray& names, CString* failed = nullptr);

// Byte-wise order of two printers' names, for sorting.
int ComparePrinterByName(const PRINTER_INFO_2A& a, const PRINTER_INFO_2A& b);

// Appends a PrinterEntry for each installed printer, in name order, whose driver is one of
// driverNames (any case); the plug-in printer is left out. Non-zero when the printers were
// listed; 0 when there are none or the listing failed, printers then emptied.
int EnumModelPrinters(const CStringArray& driverNames, PrinterEntryList& printers);

// The region identifier of the file's first line (0 for a missing line or an unknown code);
// *flag gets 0 when the second line is exactly "0", else 1. A file that cannot be read fills
// *error when given, and the lines read so far decide.
int ReadRegionFile(const char* path, int* flag, InfoFileErrorDetails* error);
