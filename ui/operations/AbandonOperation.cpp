#include "ui/operations/OperationSupport.h"
#include "ui/operations/WizardOperations.h"

#include "app/ResultCodes.h"
#include "app/StartUp.h"
#include "mediadata/MediaList.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"

#include "classlib/CDialog.h"

#include <cstring>

namespace {

// The printer's panel shows a medium while this byte of its entry is 1.
constexpr size_t kPanelShownByte = 402;

// Sends one entry, over a new session when the first attempt fails: the fault that ended the
// operation may have cost the session its connection.
int SendEntry(CCommunicatePrinter& device, const uint8_t* entry, uint8_t mitId) {
    int result = device.SendMediaInfoJob(entry, mitId, 1);
    if (result != 0 && device.RenewAdmin())
        result = device.SendMediaInfoJob(entry, mitId, 1);
    return result;
}

// True when the printer holds the temporary definition at all (a commit whose answer was
// lost may have made it a medium); false too when its media cannot be read.
bool HoldsTemporaryDefinition(CCommunicatePrinter& device, bool* readFailed) {
    MitMediaRecordList records;
    *readFailed = device.GetMitMediaInfo(records) < 0;
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        if (records[i].mediaId == kTemporaryMediaId)
            return true;
    }
    return false;
}

// Takes the temporary definition off the panel. Only a definition that was read from the
// printer is sent back; a printer that no longer holds it has nothing to hide. 0 or the first
// failure.
int HideTemporaryDefinition(CCommunicatePrinter& device, uint8_t mitId) {
    bool readFailed = false;
    if (!HoldsTemporaryDefinition(device, &readFailed) && !readFailed)
        return 0;
    MedMediaRecord record;
    std::memset(record.bytes, 0, sizeof record.bytes);
    int result = device.AppointMediaType(kTemporaryMediaId, record.bytes);
    if (result != 0 && device.RenewAdmin())
        result = device.AppointMediaType(kTemporaryMediaId, record.bytes);
    if (result != 0)
        return result;
    record.bytes[kPanelShownByte] = 0;
    return SendEntry(device, record.bytes, mitId);
}

// Shows the edited medium on the panel again; a medium the printer does not hold has nothing
// to show. 0 or the first failure.
int ShowEditedMedium(CCommunicatePrinter& device, const MediaEntry& edited, uint8_t mitId) {
    GUID key;
    std::memcpy(&key, edited.mitParams.mediaKey.bytes, sizeof key);
    MedMediaRecord record;
    int result = device.AppointMediaByKey(key, record.bytes);
    if (result != 0 && result != kResultKeyNotOnPrinter && device.RenewAdmin())
        result = device.AppointMediaByKey(key, record.bytes);
    if (result == kResultKeyNotOnPrinter)
        return 0;
    if (result != 0)
        return result;
    record.bytes[kPanelShownByte] = 1;
    return SendEntry(device, record.bytes, mitId);
}

// What the user medium left on the printer, each part marked undone only once it is: the
// temporary definition, the edited medium's place on the panel, the entry saved before the
// printer was changed. true when all was undone; the operator hears what was not.
bool UndoUserMedium(CVelloraApp& app, CInfoUserMedia& user) {
    c_printer_model* model = app.FindPrinterModel(nullptr);
    const uint8_t mitId = model ? static_cast<uint8_t>(model->GetInfo().GetMitId() & 0xFF) : 0;
    CCommunicatePrinter& device = *app.GetPrinter();
    CWaitCursor wait;
    bool undone = true;
    if (user.definitionSent) {
        const int opened = device.OpenAdmin();
        int hidden = opened != 0 || device.RenewAdmin() ? HideTemporaryDefinition(device, mitId)
                                                        : kResultUpdateCommunication;
        if (hidden == 0) {
            user.definitionSent = 0;
            user.editedMediumHidden = user.editedMedia ? 1 : 0;
            Notice(LoadText(IDS_TEMPORARY_DEFINITION_REMOVED));
        } else {
            undone = false;
            Warning(LoadText(IDS_DEFINITION_NOT_REMOVED));
        }
        if (opened == 1 || (opened == 0 && device.IsAdminOpen()))
            device.CloseAdmin();
    }
    if (user.editedMediumHidden && user.editedMedia) {
        const int opened = device.OpenAdmin();
        const int shown = opened != 0 || device.RenewAdmin()
                              ? ShowEditedMedium(device, *user.editedMedia, mitId)
                              : kResultUpdateCommunication;
        if (opened == 1 || (opened == 0 && device.IsAdminOpen()))
            device.CloseAdmin();
        if (shown == 0) {
            user.editedMediumHidden = 0;
        } else {
            undone = false;
            Warning(LoadText(IDS_EDITED_NOT_SHOWN_AGAIN));
        }
    }
    if (!user.undoStack.empty()) {
        // The entry goes back over a session of its own: the page that changed the printer
        // closed the one it used, and without a session the entry would never be sent.
        const int opened = device.OpenAdmin();
        const int restored = opened != 0 || device.RenewAdmin()
                                 ? SendEntry(device, user.undoStack.back().bytes, mitId)
                                 : kResultUpdateCommunication;
        if (opened == 1 || (opened == 0 && device.IsAdminOpen()))
            device.CloseAdmin();
        // Kept until it is back on the printer, so that the next Cancel sends it again.
        if (restored == 0) {
            user.undoStack.pop_back();
        } else {
            undone = false;
            Warning(LoadText(IDS_EDITED_NOT_RESTORED));
        }
    }
    return undone;
}

} // namespace

int CurrentOperationMode() {
    CVelloraApp* app = GetVelloraApp();
    const int* mode =
        app ? static_cast<const int*>(app->GetParamMap()->GetParam(kParamOperationMode)) : nullptr;
    return mode ? *mode : -1;
}

int AbandonOperation() {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultGeneric;
    const int mode = CurrentOperationMode();
    CInfoUserMedia* user = app->GetUserMedia();

    UINT question = 0;
    if (mode == kModeAddUserMedia)
        question = IDS_ABANDON_NEW_MEDIUM;
    else if (mode == kModeEditUserMedia)
        question = IDS_ABANDON_EDITED_MEDIUM;
    else if (mode == kModeCalibrateUserMedia)
        question = IDS_ABANDON_CALIBRATION;
    if (question && Ask(LoadText(question), IDS_CAPTION_WARNING, MB_ICONWARNING) != IDOK)
        return kResultCancelled;
    if (mode == kModeImportCommandLine) {
        if (CDialog* main = dynamic_cast<CDialog*>(AfxGetMainWnd()))
            main->EndDialog(IDCANCEL);
        return 0;
    }

    // A printer that could not be put back keeps the operation open: the operator has been
    // told, and Cancel tries again.
    if (user && !UndoUserMedium(*app, *user))
        return kResultCancelled;
    int result = 0;
    if (c_printer_model* model = app->FindPrinterModel(nullptr)) {
        result = ReadMediaListFromMed(model->ModelDataPath(kModelBaseMed), app->m_mediaList,
                                      nullptr, nullptr, app->m_uiLanguage);
        if (result == 0)
            app->m_mediaListCopy = app->m_mediaList;
    }
    app->m_addedMedia.clear();
    app->GetParamMap()->RemoveParam(kParamOperationMode);
    return result;
}

bool ConfirmDiscardMediaListEdits() {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return true;
    const bool unchanged =
        IsSameMediaList(app->m_mediaList, app->m_mediaListCopy) && app->m_addedMedia.empty();
    if (!unchanged &&
        Ask(LoadText(IDS_DISCARD_LIST_EDITS), IDS_CAPTION_WARNING, MB_ICONWARNING) != IDOK)
        return false;
    app->m_mediaList.clear();
    app->m_mediaListCopy.clear();
    app->m_addedMedia.clear();
    DeleteArchiveWorkFolder();
    for (std::vector<ArchiveItem>& items : app->m_archiveItems)
        items.clear();
    return true;
}
