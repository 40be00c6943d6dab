#include "ui/operations/OperationSupport.h"
#include "ui/operations/WizardOperations.h"

#include "app/ErrorMessage.h"
#include "app/PrinterBehind.h"
#include "base/ResultCodes.h"
#include "app/StartUp.h"
#include "app/OperationPutBack.h"
#include "mediadata/MediaList.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"

#include "classlib/CDialog.h"

namespace {

// What each part the printer did not take leaves on it: the message a page shows (the
// operator cancels again), and the line of the close box's question; each also where the
// printer's answer was lost, so that the part may or may not be on it.
struct PartTexts {
    PutBackPart part;
    UINT onPage, onClose;
    UINT onPageMaybe, onCloseMaybe;
};
constexpr PartTexts kPartTexts[] = {
    {kPutBackDefinition, IDS_DEFINITION_NOT_REMOVED, IDS_LEFT_DEFINITION, IDS_DEFINITION_MAY_REMAIN,
     IDS_LEFT_DEFINITION_MAYBE},
    {kPutBackEditedMedium, IDS_EDITED_NOT_SHOWN_AGAIN, IDS_LEFT_EDITED_HIDDEN,
     IDS_EDITED_MAY_BE_HIDDEN, IDS_LEFT_EDITED_MAYBE_HIDDEN},
    {kPutBackSavedEntry, IDS_EDITED_NOT_RESTORED, IDS_LEFT_SAVED_ENTRY,
     IDS_EDITED_MAY_NOT_BE_RESTORED, IDS_LEFT_SAVED_ENTRY_MAYBE},
    {kPutBackTrays, IDS_TRAYS_NOT_PUT_BACK, IDS_LEFT_TRAYS, IDS_TRAYS_NOT_PUT_BACK, IDS_LEFT_TRAYS},
    {kPutBackSettings, IDS_SETTINGS_NOT_PUT_BACK, IDS_LEFT_ADJUST_SETTINGS,
     IDS_SETTINGS_MAY_NOT_BE_PUT_BACK, IDS_LEFT_ADJUST_SETTINGS_MAYBE},
};

// The operator hears what the printer still holds. On the close box the question is whether
// to leave all the same: true when the operator does.
bool TellNotPutBack(const PutBackOutcome& outcome, LeaveWay way) {
    unsigned failed = outcome.failed;
    if (way != LeaveWay::kCloseBox) {
        // The edited medium waits for the definition: the definition's message says it all.
        if (failed & kPutBackDefinition)
            failed &= ~static_cast<unsigned>(kPutBackEditedMedium);
        for (const PartTexts& texts : kPartTexts)
            if (failed & texts.part)
                Warning(LoadText(outcome.notKnown & texts.part ? texts.onPageMaybe : texts.onPage));
        return false;
    }
    CString question;
    CVelloraApp& app = *GetVelloraApp();
    question.Format(LoadText(IDS_LEAVE_NOT_PUT_BACK), app.m_currentPrinter.name.GetString(),
                    OperationMediumName(app).GetString(), LeftOnPrinterLines(outcome).GetString());
    return Ask(question, IDS_CAPTION_WARNING, MB_ICONWARNING) == IDOK;
}

// What stays on the printer is kept with the model's files; a note that cannot be written is
// said, since once the program has ended nothing would know of it.
void KeepOwed(CVelloraApp& app) {
    CString cause;
    if (KeepWhatPrinterOwes(app, &cause))
        return;
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    CString text;
    text.Format(LoadText(IDS_OWED_NOT_KEPT),
                model ? PrinterBehindFilesPath(*model).GetString() : "", cause.GetString());
    Warning(text);
}

// AbandonOperation as the way out asks for it: the question of what the operation's record
// says is true (none for a quiet way), what it left on the printer put back, the list read
// again and the mode removed. 174 declined; 207 the printer could not be put back and the
// operation stays.
int Abandon(LeaveWay way) {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultGeneric;
    const int mode = CurrentOperationMode();
    const OperationRecord& record = app->GetOperationRecord();

    // Files that keep the operation's changes are not lost by leaving: the printer is behind
    // them until the next Execute, and the entry it got stays as the files have it.
    const bool filesAhead = record.FilesAhead();
    UINT question = 0;
    if (filesAhead)
        question = IDS_LEAVE_FILES_KEEP_CHANGES;
    else if (mode == kModeAddUserMedia)
        question = IDS_ABANDON_NEW_MEDIUM;
    else if (mode == kModeEditUserMedia)
        question = IDS_ABANDON_EDITED_MEDIUM;
    else if (mode == kModeCalibrateUserMedia)
        question = IDS_ABANDON_CALIBRATION;
    if (way != LeaveWay::kQuiet && question &&
        Ask(LoadText(question), IDS_CAPTION_WARNING, MB_ICONWARNING) != IDOK)
        return kResultCancelled;
    if (mode == kModeImportCommandLine) {
        if (CDialog* main = dynamic_cast<CDialog*>(AfxGetMainWnd()))
            main->EndDialog(IDCANCEL);
        return 0;
    }

    PutBackOutcome outcome;
    {
        CWaitCursor wait;
        outcome = PutOperationBack(*app, filesAhead);
    }
    if (way == LeaveWay::kQuiet && outcome.traysSetBack > 0)
        Notice(LoadText(IDS_TRAYS_PUT_BACK));
    if (outcome.definitionHidden)
        Notice(LoadText(IDS_TEMPORARY_DEFINITION_REMOVED));
    KeepOwed(*app);
    // A printer that could not be put back keeps the operation open, so that Cancel tries
    // again; only the close box may leave it so, when the operator says.
    if (outcome.failed && !TellNotPutBack(outcome, way))
        return kResultNotPutBack;
    return EndOperation();
}

} // namespace

CString LeftOnPrinterLines(const PutBackOutcome& outcome) {
    CString lines;
    for (const PartTexts& texts : kPartTexts)
        if (outcome.failed & texts.part)
            lines += LoadText(outcome.notKnown & texts.part ? texts.onCloseMaybe : texts.onClose);
    return lines;
}

int CurrentOperationMode() {
    CVelloraApp* app = GetVelloraApp();
    const int* mode =
        app ? static_cast<const int*>(app->GetParamMap()->GetParam(kParamOperationMode)) : nullptr;
    return mode ? *mode : -1;
}

int EndOperation() {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultGeneric;
    int result = 0;
    if (c_printer_model* model = app->FindPrinterModel(nullptr)) {
        result = app->Media().ReadStored(model->ModelDataPath(kModelBaseMed), app->m_uiLanguage);
    }
    app->Media().added.clear();
    app->GetParamMap()->RemoveParam(kParamOperationMode);
    app->GetOperationRecord().Clear();
    return result;
}

int AbandonOperation() {
    return Abandon(LeaveWay::kPage);
}

bool ConfirmDiscardMediaListEdits() {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return true;
    if (app->Media().Edited() &&
        Ask(LoadText(IDS_DISCARD_LIST_EDITS), IDS_CAPTION_WARNING, MB_ICONWARNING) != IDOK)
        return false;
    app->Media().StartAfresh();
    DeleteArchiveWorkFolder();
    return true;
}

bool ConfirmLeavePrinterBehind() {
    CVelloraApp* app = GetVelloraApp();
    if (!app || !(app->GetOperationRecord().FilesAhead() || IsCurrentPrinterBehindFiles(*app)))
        return true;
    return Ask(LoadText(IDS_LEAVE_PRINTER_NOT_UPDATED), IDS_CAPTION_WARNING, MB_ICONWARNING) ==
           IDOK;
}

LeaveAnswer LeaveOperation(LeaveWay way) {
    CVelloraApp* app = GetVelloraApp();
    const int mode = CurrentOperationMode();
    if (!app || mode == -1)
        return LeaveAnswer::kLeft;
    if (mode == kModeEditMediaList) {
        if (way != LeaveWay::kQuiet && !ConfirmLeavePrinterBehind())
            return LeaveAnswer::kDeclined;
        if (!ConfirmDiscardMediaListEdits())
            return LeaveAnswer::kDeclined;
        app->GetParamMap()->RemoveParam(kParamOperationMode);
        app->GetOperationRecord().Clear();
        return LeaveAnswer::kLeft;
    }
    const int result = Abandon(way);
    if (result == kResultCancelled)
        return LeaveAnswer::kDeclined;
    if (result == kResultNotPutBack)
        return LeaveAnswer::kNotPutBack;
    // The operation has ended all the same; what failed is the operator's to hear.
    if (result != 0)
        ShowErrorMessage(MainWindow(), result, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                         app->m_uiLanguage);
    return LeaveAnswer::kLeft;
}
