// What each printer still owes the model's files, kept per printer in the model's folder
// beside the files it speaks of, so that the program started again still knows it: the
// printer is behind the files (an Execute changed them and their media table did not reach
// it), or an operation left something on it that could not be put back (the temporary
// definition on the panel, the edited medium off it, the trays naming the definition, the
// custom-medium settings of an adjustment). The file is rewritten whole through a temporary
// file and read as bytes; one that cannot be read or does not parse counts as "the printer
// may be behind", never as "in step", and one printer's update keeps the other printers'
// entries.
#pragma once

#include "app/VelloraApp.h"
#include "device/DeviceRecords.h"
#include "mediadata/MediaEntry.h"

#include <vector>

// What one printer owes.
struct PrinterOwed {
    bool behindFiles = false; // the model's files hold a table the printer has not got
    bool definition = false;  // the temporary definition may stand on the panel
    // The edited medium taken off the panel for the definition, shown again once it is off.
    bool hasEditedMedium = false;
    MediaKey editedMedium = {};
    // The user medium the definition, the trays or the settings belong to, for the operator.
    CString mediumName;
    std::vector<LoadedMediaRecord> trays; // the trays to set back as they stood
    bool hasSettings = false;
    CustomMediaSettings settings = {}; // the custom-medium settings to set back

    // Something of ours stands on the printer that the files do not hold.
    bool HoldsOurs() const {
        return definition || hasEditedMedium || !trays.empty() || hasSettings;
    }
    bool Any() const { return behindFiles || HoldsOurs(); }
};

enum class OwedFileState {
    kRead,       // read and parsed (or absent: nothing is owed)
    kUnreadable, // it could not be opened or read: cause holds the system's message
    kDamaged,    // its bytes do not parse: cause says where
};

struct OwedFileRead {
    OwedFileState state = OwedFileState::kRead;
    CString cause;
    bool Ok() const { return state == OwedFileState::kRead; }
};

// The file of the model's printers, in its folder; empty when the model has no folder.
CString PrinterBehindFilesPath(const c_printer_model& model);

// The entry of the printer. A file that cannot be read or parsed gives its state and cause,
// and *owed has behindFiles set whatever it held (the printer may be behind); what could be
// parsed of the printer's entry is kept in *owed all the same. Without a printer nothing is
// owed.
OwedFileRead ReadPrinterOwed(const c_printer_model& model, const char* printer, PrinterOwed* owed);
// Writes the printer's entry (removed when owed.Any() is false), keeping every other
// printer's entry as it stands; a file with nothing left is emptied. A damaged file is
// rewritten with what could be parsed of it. False, with the cause in *cause (when given),
// when the file could not be read or written, or when the printer's name would break its
// lines (empty, a control character, a blank at either end): the old file is kept then.
bool WritePrinterOwed(const c_printer_model& model, const char* printer, const PrinterOwed& owed,
                      CString* cause = nullptr);

// The behind-the-files part alone: true when the printer is behind or the file cannot be
// trusted to say it is not.
bool IsPrinterBehindFiles(const c_printer_model& model, const char* printer);
// Sets or clears the printer's behind-the-files part, keeping the rest of its entry; false
// (cause given) when the file could not be read or written.
bool MarkPrinterBehindFiles(const c_printer_model& model, const char* printer, bool behind,
                            CString* cause = nullptr);

// The same for the application's current printer and model; without a model nothing is
// behind.
bool IsCurrentPrinterBehindFiles(CVelloraApp& app);
bool MarkCurrentPrinterBehindFiles(CVelloraApp& app, bool behind, CString* cause = nullptr);
