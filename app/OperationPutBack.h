// What an unfinished operation left on the printer, given back as its record says through
// the printer's put-back service (device/PrinterPutBack.h): the temporary definition taken
// off the panel, the edited medium shown there again, the entry saved before a page changed
// the printer, the trays set to the definition, the custom-medium settings an adjustment
// could not give back. The record changes only for the parts the printer took, so that a
// later try puts back what is still left; what stays is kept with the model's files for the
// next start, which puts back what it can.
#pragma once

#include "app/OperationRecord.h"
#include "app/PrinterBehind.h"
#include "app/VelloraApp.h"
#include "device/PrinterPutBack.h"

// The layout id of the current model's MIT (0 without a model).
uint8_t CurrentMitId(CVelloraApp& app);

// The name of the user medium the operation works on, as the operator knows it: the name
// typed, the edited medium's or its panel name; empty without one.
CString OperationMediumName(CVelloraApp& app);

// What a put-back ended with.
struct PutBackOutcome {
    bool tried = false;            // something was to be put back
    unsigned failed = 0;           // the parts that could not be put back (PutBackPart bits)
    unsigned notKnown = 0;         // of those, the parts only possibly on the printer (not known)
    bool definitionHidden = false; // the definition stood on the panel and is off now
    int traysSetBack = 0;
};

// Puts back what the operation's record holds of the printer's. With keepChangedEntry the
// entry saved before a change is not sent back (the model's files keep the change, and the
// printer is to get them with the next table). The record loses what went back.
PutBackOutcome PutOperationBack(CVelloraApp& app, bool keepChangedEntry);

// The trays alone, as a failed registration gives them back before its page stays.
PutBackOutcome PutTraysBack(CVelloraApp& app);

// What the record holds of ours on the printer, as the current printer's entry of the
// model's file keeps it (its behind-the-files part is kept as the file holds it). False, with
// the cause in *cause, when the file could not be written.
bool KeepWhatPrinterOwes(CVelloraApp& app, CString* cause);

// The current printer's entry of the model's file: what an earlier run left on it. The
// parts of ours put back now go out of the entry; *outcome tells what stays, *owed holds
// what the entry owes now. The read's state and cause come back as the file's (an entry that
// could not be read is left alone); *writeCause is set (never empty) when the entry could
// not be rewritten.
OwedFileRead PutOwedBack(CVelloraApp& app, PrinterOwed* owed, PutBackOutcome* outcome,
                         CString* writeCause);
