// The apply steps of CFunction: each writes what one wizard operation did into the current
// model's media files (its base ".med", the mini ".med" files of "AddedminiMED", the
// deleted-identifier list, "MediaName.def", "prn_info") and leaves the application's lists
// consistent with the rebuilt base ".med".
#include "app/Function.h"

#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "app/ProgressWindows.h"
#include "base/ResultCodes.h"
#include "app/StartUp.h"
#include "app/VelloraApp.h"
#include "base/ByteReader.h"
#include "base/FileReplace.h"
#include "base/FileUtil.h"
#include "base/LevelTables.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "device/AdminSession.h"
#include "device/CommunicatePrinter.h"
#include "device/DeletedIdList.h"
#include "device/PrinterMitCopy.h"
#include "device/PrinterModel.h"
#include "device/PrinterPutBack.h"
#include "device/PrinterState.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MediaList.h"
#include "resources/ResourceIds.h"

#include "classlib/CWinApp.h"
#include "classlib/Seams.h"

#include <cstdlib>
#include <cstring>

namespace {

// The pause comes before the first read of the settings block and before each repeated one. With
// the retry count below, the longest wait is six pauses, 6 x 500 ms = 3 seconds, plus the time of
// the reads themselves.
constexpr DWORD kSettingsReadBackDelayMs = 500;
// Reads of the settings block after a read-back that differed, before the step gives up.
constexpr int kSettingsReadBackRetries = 5;

// Both ids have to agree for a match; an entry that shares just one of them counts as a different
// medium.
bool InAddedList(const MediaList& added, const MediaEntry& entry) {
    for (const MediaEntry& other : added) {
        if (other.clipMediaId == entry.clipMediaId && other.mediaId == entry.mediaId)
            return true;
    }
    return false;
}

// The changed medium takes the found entry's place in the list, its unchanged state kept in
// the added list once.
void ReplaceChangedEntry(MediaList& list, MediaList& added, size_t position,
                         const MediaEntry& changed) {
    // This is a reference into the list, so the old state has to be copied out before the last
    // assignment overwrites it. On a second change of the same medium the added list already holds
    // the earlier state, and that first copy stays the one kept.
    MediaEntry& found = list[position];
    if (!InAddedList(added, found)) {
        MediaEntry old = found;
        old.editState = kEditChanged;
        added.push_back(old);
    }
    MediaEntry entry = changed;
    entry.editState = kEditChanged;
    // The new entry comes from a separately read file, so its own index says nothing about this
    // list. Taking over the old one keeps the medium at its place.
    entry.index = found.index;
    found = entry;
}

// The medium's own mini ".med" in "AddedminiMED", named after its key. 0; 200; 162 the copy
// failed (the old file is whole).
int CopyIntoMiniFolder(const c_printer_model& model, const char* source, const MediaKey& key) {
    // An empty path is caught before the folder is created or a file name joined to it, so nothing
    // is copied to a path made of the bare file name.
    const CString folder = model.ModelDataPath(kModelAddedMiniMedFolder);
    if (folder.IsEmpty() || EnsureDirectory(folder) != 0)
        return kResultFolderNotCreated;
    return CopyOverFile(source, JoinPath(folder, MakeKeyMedFileName(key))) ? 0 : kResultMedWrite;
}

// The key of a user medium as its record stores it: its first group and the two after it
// big-endian, the last 8 bytes as they are.
void StoreKeyInRecord(MedMediaRecord& record, const MediaKey& key) {
    // For a key whose first group is 0x12345678, memory on Windows holds 78 56 34 12 and the
    // record gets 12 34 56 78. Code that compares or copies record bytes directly has to allow for
    // this difference.
    key.ToStored(record.bytes + MedMediaRecord::kMediaKey);
}

void Tell(CVelloraApp& app, UINT textId, bool warning) {
    CString text, caption;
    text.LoadString(textId);
    caption.LoadString(warning ? IDS_CAPTION_WARNING : IDS_CAPTION_NOTICE);
    HWND owner = app.m_pMainWnd ? app.m_pMainWnd->GetSafeHwnd() : nullptr;
    Seams().MessageBox(owner, text, caption,
                       MB_OK | (warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}

// The printer given back the MIT and trays it held before a user medium's commit fixed it,
// and the operator told whether it was, naming the cause (the printer, or this computer's
// files): the medium under definition is on the printer again, or the printer holds a medium
// that the computer's files do not; trays that could not be set back are said on their own.
void TakeBackCommit(CVelloraApp& app, CCommunicatePrinter& device, const PrinterMitCopy& before,
                    bool printerFailed) {
    // Just the saved copy is set here. The call answers with a bit mask of the parts that failed,
    // so 0 means that the MIT and the trays both went back.
    PrinterPutBack what;
    what.mit = &before;
    const unsigned failed = PutPrinterBack(device, what);
    const bool mitBack = !(failed & kPutBackMit);
    // The copy from before the commit holds the definition on the panel again.
    if (mitBack)
        app.GetOperationRecord().definition = OnPrinter::kYes;
    if (printerFailed)
        Tell(app, mitBack ? IDS_COMMIT_PRINTER_TAKEN_BACK : IDS_COMMIT_PRINTER_NOT_TAKEN_BACK,
             !mitBack);
    else
        Tell(app, mitBack ? IDS_COMMIT_TAKEN_BACK : IDS_COMMIT_NOT_TAKEN_BACK, !mitBack);
    // The trays are reported on their own only when the MIT went back. If it did not, the operator
    // has already had a warning.
    if (mitBack && (failed & kPutBackTrays))
        Tell(app, IDS_TRAYS_NOT_PUT_BACK, true);
}

} // namespace

// Carries the edited media list into the model's files. The support folders come first, then the
// base ".med", the mini ".med" files, the deleted ids and the names, and the archive items are
// cleared last. An error returns at once and does not undo the steps before it, so the order
// decides what has already been written when a later step fails.
int CFunction::ApplyMediaListEdit() {
    c_printer_model* model = m_app ? m_app->FindPrinterModel(nullptr) : nullptr;
    if (!model)
        return kResultInvalidArgument;
    CVelloraApp& app = *m_app;
    // A reference to the application's own three item lists, not a copy, so clearing them at the
    // end empties them for the whole program.
    std::vector<ArchiveItem>(&items)[3] = app.Media().archiveItems;
    // Without changes there is no question, no rebuild and no read-back, but the mini ".med",
    // support file, name and version steps still run.
    const bool changes = app.Media().Edited() || !items[kItemsAddedPackages].empty();
    HWND mainWindow = app.m_pMainWnd ? app.m_pMainWnd->GetSafeHwnd() : nullptr;
    if (changes) {
        CString text, caption;
        text.LoadString(IDS_CONFIRM_LIST_UPDATE);
        caption.LoadString(IDS_CAPTION_QUESTION);
        if (Seams().MessageBox(mainWindow, text, caption, MB_OKCANCEL | MB_ICONINFORMATION) ==
            IDCANCEL)
            return kResultCancelled;
    }

    int result = app.UpdateDriverSupportFolders(items[kItemsAddedPackages], model->GetFolderName());
    if (result != 0)
        return result;
    const CString baseMed = model->ModelDataPath(kModelBaseMed);
    if (baseMed.IsEmpty())
        return kResultModelDataInvalid;
    if (changes) {
        StepProgressWindow window(app.GetProgressWindows(), app.m_pMainWnd);
        window.SetTexts(IDS_UPDATE_PROGRESS_TITLE, IDS_UPDATE_PROGRESS_TEXT);
        // The progress window lives only in this block, so it is gone before the file steps that
        // follow. A failed rebuild returns before any mini ".med" is deleted or added.
        result = RunWorkerWithMessagePump(baseMed, app.Media().list, app.Media().added,
                                          app.m_regionCode, window.Window(), nullptr);
        if (result != 0)
            return result;
    }

    // The parameter is optional. Attributes are reset first because Windows refuses to delete a
    // read-only file; a file that is already gone does not stop the step.
    if (const ParamStringList* doomed =
            m_params ? m_params->GetStringList(kParamDeleteMiniMed) : nullptr) {
        for (INT_PTR i = 0; i < doomed->GetSize(); ++i) {
            ::SetFileAttributesA(doomed->GetAt(i), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileA(doomed->GetAt(i));
        }
    }

    // The names table is handed over here and again for the mini ".med" files below, so both calls
    // must come before the table is compared with "MediaName.def" and written.
    result = app.CopySupportFiles(items[kItemsSupportFiles], model, &app.Media().names);
    if (result != 0)
        return result;

    const CString miniFolder = model->ModelDataPath(kModelAddedMiniMedFolder);
    if (!items[kItemsAddedMiniMeds].empty()) {
        if (miniFolder.IsEmpty() || EnsureDirectory(miniFolder) != 0)
            return kResultFolderNotCreated;
        // Each file keeps its own name in the folder. The list read from it is thrown away; the
        // read is made for the names table passed along with it.
        for (const ArchiveItem& item : items[kItemsAddedMiniMeds]) {
            CopyOverFile(item.path, JoinPath(miniFolder, GetFileNamePart(item.path)));
            MediaList names;
            ReadMediaListFromMed(item.path, names, &app.Media().names, nullptr, app.m_uiLanguage);
        }
    }

    // Entries marked as changed are passed over, since their medium still exists and keeps its
    // mini ".med" and its name. A file that cannot be deleted is remembered in the result while
    // the loop goes on, so one failure does not keep the other deleted media from being cleared
    // up.
    for (const MediaEntry& entry : app.Media().added) {
        if (entry.editState != kEditDeleted)
            continue;
        if (!DeleteMediaMedFile(miniFolder, entry.mediaId))
            result = kResultMiniMedNotDeleted;
        CString name, panel;
        if (app.Media().names.GetMediaNames(static_cast<uint16_t>(entry.mediaId), app.m_uiLanguage,
                                            name, panel))
            app.Media().names.RemoveMediaName(static_cast<uint16_t>(entry.mediaId));
    }
    if (result != 0)
        return result;

    // There is no test of the edit state here, unlike in the loop above: the old ids of changed
    // media go into the list together with those of deleted ones.
    DeletedIdArray ids;
    for (const MediaEntry& entry : app.Media().added)
        ids.Add(entry.mediaId);
    result = AppendDeletedIdList(*model, &ids);
    if (result != 0)
        return result;

    const CString nameFile = model->ModelDataPath(kModelMediaNameDef);
    c_medianame_def onDisk(nameFile);
    onDisk.ReadMediaNameDef();
    // The path is set even when nothing is written, so that a later write of the table goes to
    // this model's file. The file is rewritten only if its content differs from the table.
    app.Media().names.SetPath(nameFile);
    if (app.Media().names.IsDifferent(onDisk))
        app.Media().names.WriteMediaNameDef();

    // A model that never had an archive version has none to keep in step.
    if (!model->GetInfo().GetValue(kPrnMediaArcVersion).IsEmpty() &&
        !model->GetInfo().SetMediaArcVersion())
        return kResultArcVersionNotWritten;

    // Read back, the list becomes the copy and nothing counts as added any longer.
    if (changes && (result = app.Media().ReadStored(baseMed, app.m_uiLanguage)) != 0)
        return result;
    // Reached only when the earlier steps succeeded. After an early return the lists and the work
    // folder are still there.
    for (std::vector<ArchiveItem>& list : items)
        list.clear();
    DeleteArchiveWorkFolder();
    return 0;
}

// Takes the chosen media out of the list in memory, records their ids, rebuilds the base ".med"
// from what is left and finally deletes their mini ".med" files. These go last, so a rebuild that
// fails leaves them in place.
int CFunction::DeleteUserMedia() {
    CWaitCursor wait;
    c_printer_model* model = m_app ? m_app->FindPrinterModel(nullptr) : nullptr;
    if (!model)
        return kResultInvalidArgument;
    CVelloraApp& app = *m_app;
    StepProgressWindow window(app.GetProgressWindows(), app.m_pMainWnd);
    const MediaList* selected = m_params ? m_params->GetMediaList(kParamSelectedMedia) : nullptr;
    if (!selected)
        return kResultUserMediaNotDeleted;

    DeletedIdArray ids;
    for (const MediaEntry& chosen : *selected) {
        MediaEntry found;
        // The position is looked up afresh for each chosen medium because every erase shifts the
        // entries behind it: after entry 2 is removed, the former entry 3 is at 2. A key that is
        // not in the list is skipped without an error.
        const int position = FindMediaByKey(chosen.mitParams.mediaKey, app.Media().list, found);
        if (position < 0)
            continue;
        // Only an unchanged entry shows the stored state, so only that is kept as deleted. A
        // medium added or changed since has no such state in the list, and for a changed one the
        // added list already holds it.
        if (found.editState == kEditUnchanged && !InAddedList(app.Media().added, found)) {
            MediaEntry old = found;
            old.editState = kEditDeleted;
            app.Media().added.push_back(old);
        }
        ids.Add(found.mediaId);
        app.Media().list.erase(app.Media().list.begin() + position);
    }
    // The ids are written before the rebuild, and a failure here skips it, so the base ".med" is
    // not replaced without its deletions having been recorded.
    int result = AppendDeletedIdList(*model, &ids);

    window.SetTexts(IDS_UPDATE_PROGRESS_TITLE, IDS_UPDATE_PROGRESS_TEXT);
    // An empty list is rebuilt too: skipping it would keep every deleted medium in the base
    // ".med" while the step reports success.
    if (result == 0)
        result =
            RunWorkerWithMessagePump(model->ModelDataPath(kModelBaseMed), app.Media().list,
                                     app.Media().added, app.m_regionCode, window.Window(), nullptr);
    window.Close();

    if (result == 0) {
        // The rebuild has carried out what the added list recorded, so the entries must not count
        // as open changes in a later step. The local id array still names the media whose files
        // are to go.
        app.Media().added.clear();
        const CString miniFolder = model->ModelDataPath(kModelAddedMiniMedFolder);
        for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
            if (!DeleteMediaMedFile(miniFolder, ids[i]))
                return kResultUserMediaNotDeleted;
        }
    }
    return result;
}

// Puts finished calibration results into an existing user medium. The printer fixes the medium and
// returns its record, the calibration fields are overwritten in that copy, and a temporary ".med"
// made from it supplies both the list entry for the rebuild and the new mini ".med".
int CFunction::ApplyCalibrationToMedia(CInfoUserMedia* userMedia) {
    CWaitCursor wait;
    c_printer_model* model = m_app ? m_app->FindPrinterModel(nullptr) : nullptr;
    // Built before the arguments are checked, hence the tests for a missing application in its own
    // arguments.
    StepProgressWindow window(m_app ? m_app->GetProgressWindows() : nullptr,
                              m_app ? m_app->m_pMainWnd : nullptr);
    // A medium that was never in the list has no entry to calibrate.
    if (!userMedia || !userMedia->editedMedia || !model)
        return kResultInvalidArgument;
    CVelloraApp& app = *m_app;
    CCommunicatePrinter& device = *app.GetPrinter();

    AdminSession session(device);
    if (!session.IsOpen())
        return kResultUpdateCommunication;
    int result = CheckPrinterReady(device, kResultUpdateCommunication);
    if (result != 0)
        return result;
    // The medium is found by its key, and the id used from here on is the one in the current list,
    // not the one stored with the edited medium.
    MediaEntry found;
    const int position =
        FindMediaByKey(userMedia->editedMedia->mitParams.mediaKey, app.Media().list, found);
    if (position < 0)
        return kResultKeyNotOnPrinter;

    MedMediaRecord record = {};
    result = device.FixCustomMedia(found.mediaId);
    // The record is read after the fix, so it describes the medium as the printer now holds it.
    // Fields that are not overwritten below go into the file as the printer gave them.
    if (result == 0)
        result = device.AppointMediaType(found.mediaId, record.bytes);
    if (result != 0)
        return result;
    uint8_t* r = record.bytes;
    r[MedMediaRecord::kCalibrated] = 1;
    std::memcpy(r + MedMediaRecord::kCalibrationTable, userMedia->calibrationTable,
                CInfoUserMedia::kCalibrationTableSize);
    std::memcpy(r + MedMediaRecord::kContrastThresholds, userMedia->measurementBytes,
                CInfoUserMedia::kMeasurementSize);
    std::memcpy(r + MedMediaRecord::kLinearizationData, userMedia->curveTable,
                CInfoUserMedia::kCurveTableSize);
    std::memcpy(r + MedMediaRecord::kLinearizationTable, userMedia->linearizationTable,
                CInfoUserMedia::kLinearizationTableSize);
    // This byte is set in both cases, to 2 or 0, while the next one changes only when calibration
    // is done and otherwise keeps the printer's value.
    r[MedMediaRecord::kCalibrationState] = userMedia->secondStepDone ? 2 : 0;
    if (userMedia->calibrationDone)
        r[MedMediaRecord::kCalibrationByte4938] = 2;

    TempFile temp;
    if (temp.Path().IsEmpty())
        return kResultMedRead;
    result = ExportMediaEntry(model->ModelDataPath(kModelBaseMed), found.mediaId, temp.Path(),
                              nullptr, &record);
    MediaList read;
    // The entry is read back from the file just written, so the list describes what the file
    // really contains. A file that yields no entry counts as a read error, which also protects the
    // use of the first element below.
    if (result == 0)
        result = ReadMediaListFromMed(temp.Path(), read, nullptr, nullptr, app.m_uiLanguage);
    if (result == 0 && read.empty())
        result = kResultMedRead;
    if (result != 0)
        return result;
    ReplaceChangedEntry(app.Media().list, app.Media().added, static_cast<size_t>(position),
                        read[0]);
    // The remaining steps work on the computer's files, so the printer need not be held in its
    // session during the rebuild.
    session.Close();

    window.SetTexts(IDS_UPDATE_PROGRESS_TITLE, IDS_UPDATE_PROGRESS_TEXT);
    result = RunWorkerWithMessagePump(model->ModelDataPath(kModelBaseMed), app.Media().list,
                                      app.Media().added, app.m_regionCode, nullptr, nullptr);
    window.Close();
    // The mini ".med" is replaced only after the rebuild succeeded, so a failed rebuild leaves the
    // old one in place.
    if (result == 0)
        result = CopyIntoMiniFolder(*model, temp.Path(), found.mitParams.mediaKey);
    return result;
}

// Brings the chosen media of an archive into the model. Ids are settled for the whole selection
// first; then each medium's own file gets its new ids and names before its entry joins the list.
// One rebuild at the end covers them all, followed by the support files.
int CFunction::ImportArchiveMedia() {
    CWaitCursor wait;
    c_printer_model* model = m_app ? m_app->FindPrinterModel(nullptr) : nullptr;
    const MediaList* selectedList =
        m_params ? m_params->GetMediaList(kParamSelectedMedia) : nullptr;
    const ArchiveItemList* files = m_params ? m_params->GetArchiveItems(kParamFileInArcv) : nullptr;
    if (!selectedList || !files)
        return kResultImportListsMissing;
    if (!model)
        return kResultInvalidArgument;
    CVelloraApp& app = *m_app;
    app.Media().added.clear();
    const CString baseMed = model->ModelDataPath(kModelBaseMed);
    // The checks run from left to right and stop at the first failure, so the list is read only
    // from a base ".med" that was validated as one of this model. Reading it again means the new
    // ids are settled against the file's content, not against unsaved edits.
    bool baseRead = !baseMed.IsEmpty() &&
                    ValidateMedFile(baseMed, kMedKindBase, model->GetInfo().GetValue(kPrnMedHeader),
                                    nullptr, nullptr) == 0 &&
                    app.Media().ReadStored(baseMed, app.m_uiLanguage) == 0;
    StepProgressWindow window(app.GetProgressWindows(), app.m_pMainWnd);
    if (!baseRead)
        return kResultModelDataInvalid;

    // A copy, because ids and names are changed below while the parameter's list is constant.
    MediaList selected = *selectedList;
    // Request i belongs to selected entry i; the loop below depends on that order when it picks up
    // the assigned ids.
    std::vector<MediaIdKey> requests(selected.size());
    if (!MakeIdKeyList(selected, requests.data()))
        return kResultModelDataInvalid;
    int result = ReconcileCustomMediaIds(requests.data(), static_cast<int>(requests.size()),
                                         app.Media().list, app.Media().added, true);
    if (result != 0)
        return result;

    // A missing value, "0" or text that is not a number gives -1, and any other number gives 0.
    // From 0 the position goes up after each medium, so three imports ask for 0, 1 and 2; -1 is
    // passed on unchanged for each of them.
    int position = app.m_infoFile.GetValue("miniMEDPosition").IsEmpty() ||
                           std::atoi(app.m_infoFile.GetValue("miniMEDPosition")) == 0
                       ? -1
                       : 0;
    const int panelLimit = app.PanelNameLimit();
    // The pool starts with the media on the printer and grows by each imported entry, so two media
    // of the same archive cannot end up with the same names either.
    MediaList namePool = app.Media().OnPrinter();

    for (size_t i = 0; i < selected.size() && result == 0; ++i) {
        MediaEntry& entry = selected[i];
        const uint32_t assigned = requests[i].mediaId;
        if (entry.mediaId != assigned) {
            const MediaIds from = {static_cast<uint16_t>(entry.clipMediaId),
                                   static_cast<uint8_t>(entry.mediaKind),
                                   static_cast<uint16_t>(entry.mediaId)};
            const MediaIds to = {MapVendorMediaId(assigned), static_cast<uint8_t>(entry.mediaKind),
                                 static_cast<uint16_t>(assigned)};
            // The file is changed before the entry, so the entry never carries an id that its file
            // does not have. It also has to come before the names are written, since that call is
            // given the new ids.
            result = EditMedRecord(entry.sourcePath, from, to);
            if (result != 0)
                break;
            entry.mediaId = assigned;
            entry.clipMediaId = to.clipMediaId;
        }
        CString mediaName, panelName, asciiPanelName;
        MakeNamesUnique(namePool, entry, panelLimit, mediaName, panelName, &asciiPanelName);
        // Compared before the entry takes the new names; after the assignments below there would
        // be no difference left to see and the file would keep its old names.
        const bool renamed = mediaName != entry.mediaName || panelName != entry.panelName ||
                             asciiPanelName != entry.panelNameEn;
        entry.mediaName = mediaName;
        entry.panelName = panelName;
        entry.panelNameEn = asciiPanelName;
        if (renamed) {
            result = WriteMediaNameToMed(entry.sourcePath, entry.mediaId,
                                         static_cast<uint16_t>(entry.clipMediaId), mediaName,
                                         panelName, asciiPanelName);
            if (result != 0)
                break;
        }
        result = AddOrReplaceEntry(app.Media().list, entry, app.Media().added,
                                   InsertPosition(app.Media().list, position));
        if (result != 0)
            break;
        if (position != -1)
            ++position;
        namePool.push_back(entry);
    }

    window.SetTexts(IDS_UPDATE_PROGRESS_TITLE, IDS_UPDATE_PROGRESS_TEXT);
    if (result == 0 && app.Media().Edited())
        result = RunWorkerWithMessagePump(baseMed, app.Media().list, app.Media().added,
                                          app.m_regionCode, window.Window(), nullptr);
    window.Close();
    if (result == 0) {
        result = app.CopySupportFiles(*files, model, nullptr);
        // The work folder is kept when any step failed.
        if (result == 0)
            DeleteArchiveWorkFolder();
    }
    return result;
}

// Turns the medium under definition into a finished user medium. It settles key and id, sends the
// settings, fixes the medium on the printer, builds its ".med" from the record returned, and
// updates the list, the base ".med" and the mini folder. Up to the fix an error simply returns;
// from the fix on it has to go through the take-back, or printer and files would disagree.
int CFunction::CommitUserMedia() {
    CWaitCursor wait;
    c_printer_model* model = m_app ? m_app->FindPrinterModel(nullptr) : nullptr;
    StepProgressWindow window(m_app ? m_app->GetProgressWindows() : nullptr,
                              m_app ? m_app->m_pMainWnd : nullptr);
    CInfoUserMedia* userMedia = m_app ? m_app->GetUserMedia() : nullptr;
    if (!userMedia)
        return kResultGeneric;
    if (!model)
        return kResultInvalidArgument;
    CVelloraApp& app = *m_app;
    CCommunicatePrinter& device = *app.GetPrinter();

    // An edited medium keeps its id and key. A vendor medium gets a key made from its id, and any
    // other new medium a fresh GUID with id 0 as its request.
    uint32_t mediaId = 0;
    MediaKey key = {};
    if (userMedia->editedMedia) {
        mediaId = userMedia->editedMedia->mediaId;
        key = userMedia->editedMedia->mitParams.mediaKey;
    } else if (m_params && m_params->IsVendorMode()) {
        mediaId = userMedia->vendorMediaId;
        // The id fills the last four of the 16 key bytes and the rest stay zero: id 0x1234 gives
        // 00 00 12 34 in bytes 12 to 15. They lie in the part of the key that is stored unswapped,
        // so the record shows the same bytes.
        StoreU32BE(key.bytes + 12, mediaId);
    } else {
        GUID guid;
        if (!CreateGuid(&guid))
            return kResultGeneric;
        std::memcpy(key.bytes, &guid, sizeof key.bytes);
    }

    AdminSession session(device);
    if (!session.IsOpen())
        return kResultUpdateCommunication;
    int result = CheckPrinterReady(device, kResultUpdateCommunication);
    if (result != 0)
        return result;

    // The assigned id is kept in the user medium, so another attempt after a failure uses the same
    // id instead of settling a new one.
    if (userMedia->assignedMediaId == 0) {
        MediaIdKey request;
        request.mediaId = mediaId;
        request.mediaKey = key;
        result = ReconcileCustomMediaIds(&request, 1, app.Media().list, app.Media().added, true);
        if (result != 0)
            return result;
        userMedia->assignedMediaId = request.mediaId;
    }
    const uint32_t id = userMedia->assignedMediaId;

    // The printer takes the medium at the fix; everything the computer's files need is tried
    // first, and the printer's media are kept so that a step that still fails can give the
    // printer back what it held.
    if (userMedia->GetInkLevel() < 0)
        return kResultGeneric;
    result = CheckUserMediaBuild(userMedia, id, nullptr);
    if (result != 0)
        return result;

    CustomMediaSettings sent = {};
    userMedia->MakeSettingsBlock(&sent);
    result = device.SetCustomMediaSettings(&sent);
    if (result != 0)
        return result;
    // The printer may take a moment to show the block it was given; a block that still
    // differs on the second read is taken as the printer's own adjustment of it.
    CustomMediaSettings echoed = {};
    Seams().Sleep(kSettingsReadBackDelayMs);
    result = device.GetCustomMediaSettings(&echoed);
    if (result != 0)
        return result;
    // Only these three fields decide whether to read again; differences elsewhere in the block are
    // ignored.
    if (echoed.rollPaperCut != sent.rollPaperCut ||
        echoed.borderlessPrint != sent.borderlessPrint ||
        echoed.inkDryingTime != sent.inkDryingTime) {
        // The loop ends at the first read that succeeds, whatever values it brings; further rounds
        // are for reads that fail. Only when all five fail does the step stop, still before the
        // fix.
        for (int read = 0; read < kSettingsReadBackRetries; ++read) {
            Seams().Sleep(kSettingsReadBackDelayMs);
            result = device.GetCustomMediaSettings(&echoed);
            if (result == 0)
                break;
        }
        if (result != 0)
            return result;
    }

    // Has to be read before the fix, since it is what the printer is given back if a later step
    // fails.
    PrinterMitCopy before;
    result = ReadPrinterMitCopy(device, before);
    if (result != 0)
        return result;
    // Both lists are copied because the update below can change either: a new medium extends the
    // list, a changed one also puts its old state into the added list.
    const MediaList listBefore = app.Media().list, addedBefore = app.Media().added;
    result = device.FixCustomMedia(id);
    if (result == 0) {
        // The definition has become the medium: there is nothing left to take off the panel.
        app.GetOperationRecord().definition = OnPrinter::kNo;
        app.GetOperationRecord().editedHidden = OnPrinter::kNo;
    }
    MedMediaRecord record = {};
    if (result == 0)
        result = device.AppointMediaType(id, record.bytes);
    if (result != 0) {
        // A fix whose answer was lost may have been made all the same.
        session.Close();
        // The media lists have not been touched since they were copied, so only the printer has to
        // be put back, and the message names it as the cause.
        TakeBackCommit(app, device, before, true);
        return result;
    }

    uint8_t* r = record.bytes;
    StoreU32BE(r + MedMediaRecord::kMediaId, id);
    StoreU32BE(r + MedMediaRecord::kBaseMediaId, userMedia->baseMedia.mediaId);
    StoreKeyInRecord(record, key);
    // The level was already checked before the fix. A negative value now sets the result instead
    // of returning, because the printer has the medium by this point and the common take-back at
    // the end must run.
    const int inkLevel = userMedia->GetInkLevel();
    if (inkLevel < 0)
        result = kResultGeneric;
    else
        r[MedMediaRecord::kInkLevel] = static_cast<uint8_t>(inkLevel);
    CString borderlessOn;
    borderlessOn.LoadString(IDS_BORDERLESS_ON);
    // 0 stands for borderless on and 0xFF for everything else. The test for an empty text matters
    // when the resource cannot be loaded: otherwise an empty choice would match it and switch
    // borderless on.
    r[MedMediaRecord::kBorderless] =
        userMedia->paperSource == kPaperSourceRollPaper && !borderlessOn.IsEmpty() &&
                userMedia->borderlessText.CompareNoCase(borderlessOn) == 0
            ? 0
            : 0xFF;
    r[MedMediaRecord::kCalibrated] = static_cast<uint8_t>(userMedia->adjustmentDone & 0xFF);
    uint8_t first = 0, second = 0;
    // The lookup uses a setting byte from the printer's record, so it has to follow the read of
    // that record. Level 0, or a code without a match, takes the two levels of the base medium.
    if (inkLevel != 0 && LookupLevelsByCode(userMedia->inkLevelCode, r[MedMediaRecord::kSetting407],
                                            &first, &second)) {
        r[MedMediaRecord::kLevelFirst] = first;
        r[MedMediaRecord::kLevelSecond] = second;
    } else {
        r[MedMediaRecord::kLevelFirst] = userMedia->baseMedia.mitParams.levelFirst;
        r[MedMediaRecord::kLevelSecond] = userMedia->baseMedia.mitParams.levelSecond;
    }
    // A new medium has no calibration yet, so its state starts at 0 and the next byte tells
    // whether calibration is supported. An edited medium keeps what the printer returned for both.
    if (!userMedia->editedMedia) {
        r[MedMediaRecord::kCalibrationState] = 0;
        r[MedMediaRecord::kCalibrationByte4938] = r[MedMediaRecord::kCalibrationSupport] ? 1 : 0;
    }

    TempFile temp;
    MediaList read;
    // From here each step runs only if the result is still 0, and none returns early, so a failure
    // at any point reaches the restore below.
    if (result == 0)
        result = temp.Path().IsEmpty() ? kResultMedRead
                                       : BuildUserMediaMed(userMedia, id, temp.Path(), &record);
    if (result == 0)
        result = ReadMediaListFromMed(temp.Path(), read, nullptr, nullptr, app.m_uiLanguage);
    if (result == 0 && read.empty())
        result = kResultMedRead;
    if (result == 0) {
        MediaEntry found;
        const int position = FindMediaById(id, app.Media().list, found);
        if (position < 0) {
            MediaEntry entry = read[0];
            entry.editState = kEditAdded;
            // The size before the entry is appended is its own position: with 12 entries, 0 to 11,
            // the new one gets 12.
            entry.index = static_cast<int32_t>(app.Media().list.size());
            app.Media().list.push_back(entry);
        } else {
            ReplaceChangedEntry(app.Media().list, app.Media().added, static_cast<size_t>(position),
                                read[0]);
        }
    }
    session.Close();

    // The base ".med" as it stood, so that a mini ".med" that cannot be written after the
    // rebuild leaves the files as they were, as the printer is.
    const CString baseMed = model->ModelDataPath(kModelBaseMed);
    TempFile baseBefore;
    if (result == 0 && (baseBefore.Path().IsEmpty() || !CopyOverFile(baseMed, baseBefore.Path())))
        result = kResultMedWrite;
    window.SetTexts(IDS_UPDATE_PROGRESS_TITLE, IDS_UPDATE_PROGRESS_TEXT);
    if (result == 0)
        result = RunWorkerWithMessagePump(baseMed, app.Media().list, app.Media().added,
                                          app.m_regionCode, window.Window(), nullptr);
    window.Close();
    // Tells a failure before the base ".med" was replaced from one after it. In the first case the
    // file needs no restoring; in the second the saved copy must go back first.
    bool rebuilt = false;
    if (result == 0) {
        rebuilt = true;
        result = CopyIntoMiniFolder(*model, temp.Path(), key);
    }
    if (result != 0) {
        // The lists go back to their state before the fix, so that the medium that was not
        // completed is not written by a later rebuild.
        app.Media().list = listBefore;
        app.Media().added = addedBefore;
        // The base ".med" is replaced whole or not at all. One that keeps the medium because
        // it cannot be put back keeps the printer as it is too, so that the two agree; the
        // caller tells the failure.
        if (!rebuilt || CopyOverFile(baseBefore.Path(), baseMed))
            TakeBackCommit(app, device, before, false);
    }
    // The definition has become the medium for good: the trays name it now.
    if (result == 0)
        app.GetOperationRecord().traysChanged = false;
    return result;
}
