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

// Takes the temporary definition off the panel and shows the edited medium again. Only a
// definition that was read from the printer is sent back; 0 or the first failure.
int HideTemporaryDefinition(CCommunicatePrinter& device, CInfoUserMedia& user, uint8_t mitId) {
    const int opened = device.OpenAdmin();
    if (opened == 0)
        return kResultUpdateCommunication;
    MedMediaRecord record;
    std::memset(record.bytes, 0, sizeof record.bytes);
    int result = device.AppointMediaType(kTemporaryMediaId, record.bytes);
    if (result == 0) {
        record.bytes[kPanelShownByte] = 0;
        result = device.SendMediaInfoJob(record.bytes, mitId, 1);
    }
    if (result == 0 && user.editedMedia) {
        GUID key;
        std::memcpy(&key, user.editedMedia->mitParams.mediaKey.bytes, sizeof key);
        result = device.AppointMediaByKey(key, record.bytes);
        if (result == 0) {
            record.bytes[kPanelShownByte] = 1;
            result = device.SendMediaInfoJob(record.bytes, mitId, 1);
        }
    }
    if (opened == 1)
        device.CloseAdmin();
    return result;
}

// What the user medium left on the printer; the first failure, 0 when all was undone.
int UndoUserMedium(CVelloraApp& app, CInfoUserMedia& user) {
    c_printer_model* model = app.FindPrinterModel(nullptr);
    const uint8_t mitId = model ? static_cast<uint8_t>(model->GetInfo().GetMitId() & 0xFF) : 0;
    CCommunicatePrinter& device = *app.GetPrinter();
    int first = 0;
    if (user.definitionSent) {
        CWaitCursor wait;
        first = HideTemporaryDefinition(device, user, mitId);
        if (first == 0) {
            user.definitionSent = 0;
            Notice(LoadText(IDS_TEMPORARY_DEFINITION_REMOVED));
        }
    }
    if (!user.undoStack.empty()) {
        // The entry goes back over a session of its own: the page that changed the printer
        // closed the one it used, and without a session the entry would never be sent.
        const int opened = device.OpenAdmin();
        const int restored = opened == 0
                                 ? kResultUpdateCommunication
                                 : device.SendMediaInfoJob(user.undoStack.back().bytes, mitId, 1);
        if (opened == 1)
            device.CloseAdmin();
        user.undoStack.pop_back();
        if (first == 0)
            first = restored;
    }
    return first;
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

    const int undone = user ? UndoUserMedium(*app, *user) : 0;
    int result = 0;
    if (c_printer_model* model = app->FindPrinterModel(nullptr)) {
        result = ReadMediaListFromMed(model->ModelDataPath(kModelBaseMed), app->m_mediaList,
                                      nullptr, nullptr, app->m_uiLanguage);
        if (result == 0)
            app->m_mediaListCopy = app->m_mediaList;
    }
    app->m_addedMedia.clear();
    app->GetParamMap()->RemoveParam(kParamOperationMode);
    // A printer left holding the temporary definition is the operator's to hear about, even
    // though the list could be read again.
    return undone != 0 ? undone : result;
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

bool ConfirmLeavePrinterBehind() {
    CVelloraApp* app = GetVelloraApp();
    if (!app || app->m_printerBehindFiles.IsEmpty() ||
        app->m_printerBehindFiles != app->m_currentPrinter.name)
        return true;
    return Ask(LoadText(IDS_LEAVE_PRINTER_NOT_UPDATED), IDS_CAPTION_WARNING, MB_ICONWARNING) ==
           IDOK;
}
