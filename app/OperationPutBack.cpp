#include "app/OperationPutBack.h"

namespace {

bool MayStand(OnPrinter state) {
    return state != OnPrinter::kNo;
}

// The record's parts settled by a put-back: what the printer took is no longer the
// operation's to give back.
void Settle(OperationRecord& record, const PrinterPutBack& what, unsigned failed) {
    if (what.hideDefinition && !(failed & kPutBackDefinition)) {
        record.definition = OnPrinter::kNo;
        // The edited medium waits for the definition: it may be hidden from now on.
        if (!what.editedMedium)
            record.editedHidden = OnPrinter::kNo;
    }
    if (what.editedMedium && !(failed & (kPutBackDefinition | kPutBackEditedMedium)))
        record.editedHidden = OnPrinter::kNo;
    // Kept until it is back on the printer, so that the next try sends it again.
    if (what.savedEntry && !(failed & kPutBackSavedEntry)) {
        record.savedEntries.pop_back();
        if (record.savedEntries.empty())
            record.entryChanged = OnPrinter::kNo;
    }
    if (what.trays && !(failed & kPutBackTrays))
        record.traysChanged = false;
    if (what.settings && !(failed & kPutBackSettings))
        record.settings = OnPrinter::kNo;
}

// Of the failed parts, those the record holds only as "may be there": a put-back that could
// not reach the printer leaves them so.
unsigned NotKnown(const OperationRecord& record, unsigned failed) {
    unsigned parts = 0;
    if (record.definition == OnPrinter::kNotKnown)
        parts |= kPutBackDefinition;
    if (record.editedHidden == OnPrinter::kNotKnown)
        parts |= kPutBackEditedMedium;
    if (record.entryChanged == OnPrinter::kNotKnown)
        parts |= kPutBackSavedEntry;
    if (record.settings == OnPrinter::kNotKnown)
        parts |= kPutBackSettings;
    return failed & parts;
}

const MediaKey* EditedKey(CVelloraApp& app) {
    CInfoUserMedia* user = app.GetUserMedia();
    return user && user->editedMedia ? &user->editedMedia->mitParams.mediaKey : nullptr;
}

PutBackOutcome Run(CVelloraApp& app, const PrinterPutBack& what) {
    PutBackOutcome outcome;
    if (!what.hideDefinition && !what.editedMedium && !what.savedEntry && !what.trays &&
        !what.settings)
        return outcome;
    OperationRecord& record = app.GetOperationRecord();
    outcome.tried = true;
    outcome.failed = PutPrinterBack(*app.GetPrinter(), what, &outcome.traysSetBack,
                                    &outcome.definitionHidden, &outcome.notKnown);
    outcome.notKnown |= NotKnown(record, outcome.failed);
    Settle(record, what, outcome.failed);
    // A put-back that went out unanswered, the printer unable to say since, may have taken:
    // the next way out must not say the part stays.
    const auto mayBeBack = [&](unsigned bit, OnPrinter& state) {
        if (outcome.notKnown & bit)
            state = OnPrinter::kNotKnown;
    };
    mayBeBack(kPutBackDefinition, record.definition);
    mayBeBack(kPutBackEditedMedium, record.editedHidden);
    mayBeBack(kPutBackSavedEntry, record.entryChanged);
    mayBeBack(kPutBackSettings, record.settings);
    return outcome;
}

} // namespace

CString OperationMediumName(CVelloraApp& app) {
    const CInfoUserMedia* user = app.GetUserMedia();
    if (!user)
        return CString();
    if (!user->mediaName.IsEmpty())
        return user->mediaName;
    if (user->editedMedia && !user->editedMedia->mediaName.IsEmpty())
        return user->editedMedia->mediaName;
    return user->panelName;
}

uint8_t CurrentMitId(CVelloraApp& app) {
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    return model ? static_cast<uint8_t>(model->GetInfo().GetMitId() & 0xFF) : 0;
}

PutBackOutcome PutOperationBack(CVelloraApp& app, bool keepChangedEntry) {
    OperationRecord& record = app.GetOperationRecord();
    PrinterPutBack what;
    what.mitId = CurrentMitId(app);
    // A definition not known to be there is looked for: only one the printer shows is hidden.
    what.hideDefinition = MayStand(record.definition);
    // The edited medium left the panel for the definition; it comes back once that is gone.
    if (MayStand(record.editedHidden) || MayStand(record.definition))
        what.editedMedium = EditedKey(app);
    if (!keepChangedEntry && !record.savedEntries.empty() && MayStand(record.entryChanged))
        what.savedEntry = &record.savedEntries.back();
    if (record.traysChanged && !record.traysBefore.empty())
        what.trays = &record.traysBefore;
    if (MayStand(record.settings))
        what.settings = &record.settingsBefore;
    return Run(app, what);
}

PutBackOutcome PutTraysBack(CVelloraApp& app) {
    OperationRecord& record = app.GetOperationRecord();
    PrinterPutBack what;
    if (record.traysChanged && !record.traysBefore.empty())
        what.trays = &record.traysBefore;
    return Run(app, what);
}

bool KeepWhatPrinterOwes(CVelloraApp& app, CString* cause) {
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    const char* printer = app.m_currentPrinter.name;
    if (!model || !*printer)
        return true;
    const OperationRecord& record = app.GetOperationRecord();
    PrinterOwed owed;
    const OwedFileRead read = ReadPrinterOwed(*model, printer, &owed);
    if (read.state == OwedFileState::kUnreadable) {
        if (cause)
            *cause = read.cause;
        return false;
    }
    // A file that cannot be trusted left the printer behind (the read says so): it stays so
    // until a table reaches the printer.
    PrinterOwed now;
    now.behindFiles = owed.behindFiles;
    now.definition = MayStand(record.definition);
    const MediaKey* edited = EditedKey(app);
    now.hasEditedMedium = edited && (MayStand(record.editedHidden) || now.definition);
    if (now.hasEditedMedium)
        now.editedMedium = *edited;
    if (record.traysChanged)
        now.trays = record.traysBefore;
    now.hasSettings = MayStand(record.settings);
    now.settings = record.settingsBefore;
    // A changed entry is the printer's table differing from the files: the next table sent
    // gives it back.
    if (!record.savedEntries.empty() && MayStand(record.entryChanged))
        now.behindFiles = true;
    if (now.HoldsOurs())
        now.mediumName = OperationMediumName(app);
    if (read.Ok() && !now.HoldsOurs() && !owed.HoldsOurs() && now.behindFiles == owed.behindFiles)
        return true;
    return WritePrinterOwed(*model, printer, now, cause);
}

OwedFileRead PutOwedBack(CVelloraApp& app, PrinterOwed* owed, PutBackOutcome* outcome,
                         CString* writeCause) {
    *outcome = PutBackOutcome();
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    const char* printer = app.m_currentPrinter.name;
    if (!model || !*printer)
        return OwedFileRead();
    const OwedFileRead read = ReadPrinterOwed(*model, printer, owed);
    if (read.state == OwedFileState::kUnreadable || !owed->HoldsOurs())
        return read;
    PrinterPutBack what;
    what.mitId = CurrentMitId(app);
    what.hideDefinition = owed->definition;
    if (owed->hasEditedMedium)
        what.editedMedium = &owed->editedMedium;
    if (!owed->trays.empty())
        what.trays = &owed->trays;
    if (owed->hasSettings)
        what.settings = &owed->settings;
    outcome->tried = true;
    outcome->failed = PutPrinterBack(*app.GetPrinter(), what, &outcome->traysSetBack,
                                     &outcome->definitionHidden, &outcome->notKnown);
    if (!(outcome->failed & kPutBackDefinition))
        owed->definition = false;
    if (!(outcome->failed & (kPutBackDefinition | kPutBackEditedMedium)))
        owed->hasEditedMedium = false;
    if (!(outcome->failed & kPutBackTrays))
        owed->trays.clear();
    if (!(outcome->failed & kPutBackSettings))
        owed->hasSettings = false;
    // The medium's name stays in *owed for the operator; the note keeps it only while a part
    // of it stays.
    PrinterOwed left = *owed;
    if (!left.HoldsOurs())
        left.mediumName.Empty();
    if (!WritePrinterOwed(*model, printer, left, writeCause) && writeCause->IsEmpty())
        *writeCause = PrinterBehindFilesPath(*model);
    return read;
}
