// What the running operation has done so far, written by its steps at the moment each changes
// something, so that every way out (Cancel, Back, the close box, a failed step) asks the true
// question and puts back exactly what was changed, and what could not be put back is kept
// with the model's files for the next start. The application holds one; it starts empty with
// each operation.
#pragma once

#include "device/DeviceRecords.h"
#include "mediadata/MediaEntry.h"
#include "mediadata/MitImage.h"

#include <vector>

// The model's files an operation may rewrite.
enum RecordedFile : unsigned {
    kRecordedBaseMed = 0x01,      // the base ".med"
    kRecordedMiniMed = 0x02,      // a mini ".med" of "AddedminiMED"
    kRecordedMediaNameDef = 0x04, // "MediaName.def"
    kRecordedDriverCopy = 0x08,   // the base ".med"'s copy in the driver folder
};

// Whether something of the operation's stands on the printer. An answer that was lost leaves
// it not known, which counts as "may be there" until the printer has been asked again.
enum class OnPrinter { kNo, kYes, kNotKnown };

// The media table of the model's files, as the printer got it.
enum class TableSent { kNotTried, kSent, kFailed };

struct OperationRecord {
    unsigned filesRewritten = 0; // RecordedFile bits
    TableSent table = TableSent::kNotTried;
    // The apply marked the printer behind the files, for a table it could not send.
    bool markedBehind = false;

    // The temporary definition 0x9999 on the panel.
    OnPrinter definition = OnPrinter::kNo;
    // The edited medium taken off the panel for the definition (not known when the answer to
    // its hiding was lost).
    OnPrinter editedHidden = OnPrinter::kNo;
    // The trays as they stood before the registration (read before it changes them), and
    // whether a request that sets them has gone out since: they may name the definition then.
    std::vector<LoadedMediaRecord> traysBefore;
    bool traysChanged = false;
    // The custom-medium settings an adjustment changed and could not give back (not known when
    // the printer could not say whether its put-back took): the values to set back.
    OnPrinter settings = OnPrinter::kNo;
    CustomMediaSettings settingsBefore = {};
    // The printer's entries as they were before a page changed them, the last one first to go
    // back; entryChanged says whether the printer may hold the changed one (an entry is saved
    // before it is sent).
    std::vector<MedMediaRecord> savedEntries;
    OnPrinter entryChanged = OnPrinter::kNo;

    // The files hold what the printer has not got: a rewrite whose table did not reach it.
    bool FilesAhead() const { return filesRewritten != 0 && table != TableSent::kSent; }
    // Something of the operation's may stand on the printer that a way out must take back.
    bool PrinterChanged() const {
        return definition != OnPrinter::kNo || editedHidden != OnPrinter::kNo || traysChanged ||
               settings != OnPrinter::kNo ||
               (!savedEntries.empty() && entryChanged != OnPrinter::kNo);
    }
    void Clear() { *this = OperationRecord(); }
};
