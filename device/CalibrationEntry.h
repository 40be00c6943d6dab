// The calibration's preparation of the printer: the user medium's entry as the printer holds
// it, and the medium's entry of the model's base ".med" made ready for the calibration (the
// printer's media id, the calibration state its support asks for) and sent in its place. The
// operation's record hears of the change as it happens, through a small interface the caller
// implements.
#pragma once

#include "device/CommunicatePrinter.h"

#include "mediadata/MedFile.h"
#include "mediadata/MediaEntry.h"
#include "mediadata/MitImage.h"

#include <cstdint>

// The printer's, the user medium's and its base medium's entries of one run.
struct CalibrationEntries {
    MedMediaRecord printer; // as the printer holds it before the run changes it
    MedMediaRecord user;    // from the model's base ".med", prepared and sent
    MedMediaRecord base;
};

// What the caller keeps of the change: an entry is saved before it is sent, since a send that
// reached the printer and still failed must be undone too.
class ICalibrationEntryRecord {
public:
    // The printer's entry the prepared one is about to replace.
    virtual void EntryToBeReplaced(const MedMediaRecord& printerEntry) = 0;
    // The printer took the prepared entry.
    virtual void EntryReplaced() = 0;

protected:
    ~ICalibrationEntryRecord() = default;
};

struct CalibrationEntryRequest {
    const MediaEntry* medium; // its key names the printer's entry, its media id the file's
    CMEDFile* baseMed;        // the model's base ".med"
    uint8_t mitId;            // the layout of the model's MIT
    int32_t modelFlag;        // 1: the printer measures 12 channels
    int32_t targetSet;        // of the base medium, for the linearization's target curves
};

// Inside the admin session: the printer ready, its entry of the medium (by key) into
// entries.printer, the medium on the roll, the file's entry prepared into entries.user and
// sent. 0; 151 the state cannot be read; 180, 181 not ready; 176 the printer no longer holds
// the medium or the roll does not; 149 the file has no entry of the medium; 206 the
// linearization could not be computed (known before the printer is changed); or the failure
// of the read or the send.
int PrepareCalibrationEntry(CCommunicatePrinter& device, const CalibrationEntryRequest& request,
                            ICalibrationEntryRecord& record, CalibrationEntries& entries);

// The medium's entry asks for the linearization's second step.
bool CalibrationHasSecondStep(const MedMediaRecord& entry);
