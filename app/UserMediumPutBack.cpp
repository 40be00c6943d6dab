/*
 * Works out from the marks of a user medium what it left on the printer, hands this to
 * PutPrinterBack in one request, and clears the marks of the parts that succeeded. The returned
 * bits name the failed parts, whose marks stay for another call.
 */
#include "app/UserMediumPutBack.h"

uint8_t CurrentMitId(CVelloraApp& app) {
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    return model ? static_cast<uint8_t>(model->GetInfo().GetMitId() & 0xFF) : 0;
}

unsigned PutUserMediumBack(CVelloraApp& app, CInfoUserMedia& user, bool* definitionHidden) {
    *definitionHidden = false;
    PrinterPutBack what;
    what.mitId = CurrentMitId(app);
    what.hideDefinition = user.definitionSent != 0;
    // The edited medium left the panel for the definition; it comes back once that is gone.
    if (user.editedMedia && (user.definitionSent || user.editedMediumHidden))
        what.editedMedium = &user.editedMedia->mitParams.mediaKey;
    if (!user.undoStack.empty())
        what.savedEntry = &user.undoStack.back();
    if (!user.traysBeforeDefinition.empty())
        what.trays = &user.traysBeforeDefinition;
    if (user.adjustmentSettingsLeft)
        what.settings = &user.adjustmentSettings;
    // With nothing left to give back, the printer is not addressed at all.
    if (!what.hideDefinition && !what.editedMedium && !what.savedEntry && !what.trays &&
        !what.settings)
        return 0;

    const unsigned failed = PutPrinterBack(*app.GetPrinter(), what);
    if (what.hideDefinition && !(failed & kPutBackDefinition)) {
        user.definitionSent = 0;
        // Set before the next check, which clears it if the medium came back too. If that part
        // failed, the mark stays at 1 and a later call still sends the medium although
        // definitionSent is already 0.
        user.editedMediumHidden = user.editedMedia ? 1 : 0;
        *definitionHidden = true;
    }
    if (what.editedMedium && !(failed & (kPutBackDefinition | kPutBackEditedMedium)))
        user.editedMediumHidden = 0;
    // Kept until it is back on the printer, so that the next try sends it again.
    if (what.savedEntry && !(failed & kPutBackSavedEntry))
        user.undoStack.pop_back();
    if (what.trays && !(failed & kPutBackTrays))
        user.traysBeforeDefinition.clear();
    if (what.settings && !(failed & kPutBackSettings))
        user.adjustmentSettingsLeft = false;
    return failed;
}
