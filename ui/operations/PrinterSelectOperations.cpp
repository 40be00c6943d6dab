/*
 * Connects to the chosen printer, loads its media beside the model's stored list, and imports
 * media archives into the selection. LoadSelectedPrinterMedia runs LoadMedia first, on success
 * lets PutOwedBackOnConnection put back what is still owed to the printer, and then picks the next
 * page by operation mode; the command-line import mode goes straight on into
 * ImportMediaFromArchives. The steps share the application object's media lists and parameter map,
 * so an import is counted against the lists as they stand after the last load.
 */
#include "ui/operations/OperationSupport.h"
#include "ui/operations/WizardOperations.h"

#include "app/PrinterTransfer.h"
#include "app/PrinterBehind.h"
#include "base/ResultCodes.h"
#include "app/StartUp.h"
#include "device/PrinterMediaList.h"
#include "mediadata/archive/MedConverter.h"
#include "mediadata/archive/MediaPackage.h"
#include "mediadata/MediaList.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"

#include "classlib/Seams.h"

namespace {

// Reads the model's media and the printer's; the next page is the caller's.
int LoadMedia(CVelloraApp& app, const PrinterEntry& printer) {
    if (CurrentOperationMode() < 0)
        return kResultInvalidArgument;
    app.Media().added.clear();
    c_printer_model* model = app.FindPrinterModel(nullptr);
    if (!model)
        return kResultModelDataInvalid;
    const CString basePath = model->ModelDataPath(kModelBaseMed);
    const CString header = model->GetInfo().GetValue("MEDHeader");
    if (ValidateMedFile(basePath, '0', header, nullptr, nullptr) != 0 ||
        app.Media().ReadStored(basePath, app.m_uiLanguage) != 0)
        return kResultModelDataInvalid;
    app.Media().names.SetPath(model->ModelDataPath(kModelMediaNameDef));
    app.Media().names.ReadMediaNameDef();
    // Tested ahead of the connection, so a model without an archive version fails before the
    // printer is contacted.
    if (model->GetInfo().ReadMediaArcVersion().IsEmpty())
        return kResultNoArchiveVersion;

    CCommunicatePrinter* device = app.GetPrinter();
    int connected;
    if (!printer.driverName.IsEmpty()) {
        // An installed printer is reached through its queue even when it has an address.
        connected = device->ConnectByAddress(printer.name);
    } else {
        // Port kind 2 searches with the IPv4 bytes and kind 3 with the IPv6 bytes; any other kind
        // passes null and leaves the search to the model name, port kind and printer name.
        const uint8_t* address = printer.portKind == 2   ? printer.ipv4
                                 : printer.portKind == 3 ? printer.ipv6
                                                         : nullptr;
        connected =
            device->ConnectBySearch(printer.modelName, printer.portKind, address, printer.name);
    }
    if (connected != 0)
        return kResultConnectFailed;

    const int checked =
        app.RunPrinterTransfer(kTransferCheck, MainWindow(), nullptr, app.Media().list, nullptr);
    // The check's own code goes back to the caller, whereas a failed connection or media read is
    // reported as kResultConnectFailed.
    if (checked != 0)
        return checked;

    app.Media().printerOnly.clear();
    // Lives until the return, so the main window is enabled again before the caller shows its
    // messages.
    ConnectionProgress window(app);
    int32_t trial = 0;
    const int loaded = LoadPrinterMediaList(*device, app.Media().list, app.Media().printerOnly,
                                            window.Progress(), &trial, app.m_uiLanguage);
    return loaded == 0 ? 0 : kResultConnectFailed;
}

// The archive's file name in the work folder.
CString WorkCopyPath(const CString& folder, const CString& archive) {
    // With folder "C:\Work" and archive "D:\in\a.zip" the last backslash is at 5, so Mid(6) gives
    // "a.zip" and the result is "C:\Work\a.zip". An archive name without a backslash is used
    // whole, and an empty folder gets no separator.
    const int slash = archive.ReverseFind('\\');
    CString path = folder;
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\')
        path += "\\";
    return path + (slash >= 0 ? archive.Mid(slash + 1) : archive);
}

// Works in stages: adapt the archives, check them, import them, look for duplicate keys, test the
// capacity, then ask. An archive that cannot be adapted puts its index in failed and stops the run
// at once.
int ImportArchives(CVelloraApp& app, std::vector<int>& failed, bool confirm) {
    ParamMap& params = *app.GetParamMap();
    MediaList* selected = params.GetMediaList(kParamSelectedMedia);
    ArchiveItemList* items = params.GetArchiveItems(kParamFileInArcv);
    ParamStringList* archives = params.GetStringList(kParamImportFile);
    if (!selected || !items || !archives)
        return kResultParamMissing;
    c_printer_model* model = app.FindPrinterModel(nullptr);
    if (!model)
        return kResultInvalidArgument;

    // The archives are adapted to the model in the work folder.
    for (int i = 0; i < archives->GetSize(); ++i) {
        MedConverter converter;
        int verdict = kVerdictUnusable;
        const CString archive = archives->GetAt(i);
        // This first pass names no target and serves for the verdict; the copy is written by the
        // second call, for a convertible archive only.
        if (converter.ConvertMed(archive, nullptr, model->GetFolderName(), &verdict) != 0) {
            failed.push_back(i);
            return kResultArchiveNotAdaptable;
        }
        // An archive with another verdict keeps its own path in the list and still goes through
        // the check below.
        if (verdict != kVerdictConvertible)
            continue;
        CString folder;
        GetArchiveWorkFolder(folder);
        const CString copy = WorkCopyPath(folder, archive);
        if (converter.ConvertMed(archive, copy, model->GetFolderName(), &verdict) != 0) {
            failed.push_back(i);
            return kResultArchiveNotAdaptable;
        }
        // The parameter list itself is changed, so the check and the import below read the adapted
        // copy.
        archives->SetAt(i, copy);
    }
    const std::vector<CString> headers = {model->GetInfo().GetValue("MEDHeader")};
    for (int i = 0; i < archives->GetSize(); ++i) {
        const int checked =
            app.GetFunction()->CheckArchiveFile(archives->GetAt(i), &headers, nullptr);
        if (checked != 0)
            return checked;
    }

    // Cleared only after each archive has passed its check, so a failure up to here leaves the
    // earlier selection alone. Later failures and cancels do not bring it back.
    selected->clear();
    items->clear();
    for (int i = 0; i < archives->GetSize(); ++i) {
        std::vector<ArchiveItem> archiveItems;
        const int imported =
            ImportMediaPackage(archives->GetAt(i), selected, &archiveItems, nullptr, nullptr,
                               *app.GetFunction(), app.m_uiLanguage);
        if (imported != 0)
            return imported;
        items->insert(items->end(), archiveItems.begin(), archiveItems.end());
    }
    if (FindDuplicateKeys(*selected, failed) != 0)
        return kResultDuplicateMedia;

    // The media the printer would hold: its list as edited, what only the printer holds,
    // and every new medium; a medium it holds already is replaced, not added.
    MediaList onPrinter = app.Media().OnPrinter();
    // With 3 media on the printer and 2 selected, one of them already there, count ends at 4 and
    // alreadyPresent is true.
    size_t count = onPrinter.size();
    bool alreadyPresent = false;
    for (const MediaEntry& medium : *selected) {
        MediaEntry found;
        if (FindMediaByKey(medium.mitParams.mediaKey, onPrinter, found) >= 0)
            alreadyPresent = true;
        else
            ++count;
    }
    // A list filled exactly to the limit is accepted. The test precedes both questions, so the
    // operator is not asked about an import that cannot fit.
    if (count > kMaxMediaListEntries)
        return kResultMediaListFull;

    // The text names the first medium only, however many were imported. Passing confirm as false
    // skips this question but not the next one.
    if (confirm && !selected->empty()) {
        CString text;
        text.Format(LoadText(IDS_IMPORT_CONFIRM), selected->front().mediaName.GetString(),
                    selected->front().panelName.GetString());
        if (Ask(text, IDS_CAPTION_QUESTION, MB_ICONINFORMATION) != IDOK)
            return kResultCancelled;
    }
    if (alreadyPresent &&
        Ask(LoadText(IDS_IMPORT_ALREADY_PRESENT), IDS_CAPTION_QUESTION, MB_ICONINFORMATION) != IDOK)
        return kResultCancelled;
    return 0;
}

} // namespace

int LoadSelectedPrinterMedia(const PrinterEntry& printer, int* next) {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultGeneric;
    CWaitCursor wait;
    const int mode = CurrentOperationMode();
    int result = LoadMedia(*app, printer);
    if (result == 0)
        PutOwedBackOnConnection();
    if (mode == kModeEditMediaList) {
        // Set even when the load failed, so the returned code, not next, tells whether it worked.
        // The import mode differs: there next is set on success alone.
        if (next)
            *next = IDD_PAGE_EDIT_MEDIA_LIST;
        // The list shown is the model's files; the printer has not got all of it yet. A note
        // that cannot be read has been said already.
        const c_printer_model* model = app->FindPrinterModel(nullptr);
        PrinterOwed owed;
        if (result == 0 && model &&
            ReadPrinterOwed(*model, app->m_currentPrinter.name, &owed).Ok() && owed.behindFiles)
            Warning(LoadText(IDS_LIST_NOT_ON_PRINTER));
    } else if (mode == kModeImportCommandLine) {
        if (result == 0) {
            std::vector<int> failed;
            result = ImportMediaFromArchives(next, failed, true);
        }
    } else if (next) {
        *next = IDD_PAGE_USER_MEDIA;
    }
    return result;
}

int ImportMediaFromArchives(int* next, std::vector<int>& failed, bool confirm) {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultGeneric;
    ParamMap& params = *app->GetParamMap();
    void* value = nullptr;
    // The lookups test only that the three parameters exist; value is not used afterwards.
    if (!params.LookupParam(kParamSelectedMedia, value) ||
        !params.LookupParam(kParamFileInArcv, value) ||
        !params.LookupParam(kParamImportFile, value))
        return kResultParamMissing;
    CString folder;
    // Deleting first keeps copies from an earlier import out of this one. ImportArchives fetches
    // the folder again without testing the result, so it relies on this check.
    if (DeleteArchiveWorkFolder() != 0 || GetArchiveWorkFolder(folder) != 0)
        return kResultGeneric;
    const int result = ImportArchives(*app, failed, confirm);
    if (result != 0) {
        // A cancel comes through here too. After success the folder has to stay, because the
        // import file list may name copies inside it.
        DeleteArchiveWorkFolder();
        return result;
    }
    if (next)
        *next = IDD_PAGE_UPDATE_CONFIRMATION;
    return 0;
}

// Tells the operator how the put-back went. The message groups are independent, so one call can
// show up to three boxes, and none when the note was read, nothing was tried and no write failed.
bool PutOwedBackOnConnection() {
    CVelloraApp* app = GetVelloraApp();
    const c_printer_model* model = app ? app->FindPrinterModel(nullptr) : nullptr;
    if (!model)
        return false;
    PrinterOwed owed;
    PutBackOutcome outcome;
    CString writeCause;
    OwedFileRead read;
    {
        // The inner scope ends the wait cursor before the first message box appears.
        CWaitCursor wait;
        read = PutOwedBack(*app, &owed, &outcome, &writeCause);
    }
    const CString path = PrinterBehindFilesPath(*model);
    const char* printer = app->m_currentPrinter.name;
    CString text;
    if (!read.Ok()) {
        text.Format(LoadText(read.state == OwedFileState::kUnreadable ? IDS_OWED_FILE_UNREADABLE
                                                                      : IDS_OWED_FILE_DAMAGED),
                    path.GetString(), read.cause.GetString());
        Warning(text);
    }
    if (outcome.tried && outcome.failed) {
        text.Format(LoadText(IDS_OWED_NOT_PUT_BACK), printer, owed.mediumName.GetString(),
                    LeftOnPrinterLines(outcome).GetString());
        Warning(text);
    } else if (outcome.tried) {
        text.Format(LoadText(IDS_OWED_PUT_BACK), printer, owed.mediumName.GetString());
        Notice(text);
    }
    if (!writeCause.IsEmpty()) {
        text.Format(LoadText(IDS_OWED_NOT_KEPT), path.GetString(), writeCause.GetString());
        Warning(text);
    }
    // True means something may still be owed: either the note could not be read, or it still holds
    // an entry of ours after the attempt. False is also the answer without an application or a
    // model.
    return !read.Ok() || owed.HoldsOurs();
}
