// The model set-up at start-up: a pending media package of kind '0' sets up printer models,
// then every model's base ".med" takes in its added mini ".med" files and the pending media
// packages and archives, its "MediaName.def" and "MediaArcVersion" follow, and the support
// files go where the printer driver looks for them. The files processed are removed once the
// set-up has ended well.
#include "app/VelloraApp.h"

#include "app/ErrorMessage.h"
#include "app/DriverRegistration.h"
#include "base/ResultCodes.h"
#include "app/StartUp.h"
#include "app/WorkFolder.h"
#include "base/CodeTables.h"
#include "base/FileReplace.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "base/ProgramFolders.h"
#include "device/SetupWorkers.h"
#include "mediadata/archive/MedConverter.h"
#include "mediadata/archive/MediaPackage.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MediaIndex.h"
#include "mediadata/MediaList.h"
#include "resources/ResourceIds.h"

#include "classlib/Seams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <shlobj.h>

namespace {

constexpr char kRegionFile[] = "region.txt";
constexpr char kReferenceGuide[] = "paper_reference_guide.html";
constexpr char kDriverSupportRoot[] = "Orvik\\QLXPrinter\\";
constexpr int kRegionAll = 6;
constexpr int kSetUpBarStart = 30;
constexpr int kSetUpBarSpan = 70;

bool IsFolder(const char* path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The files (not folders) of the folder matching the pattern, in the order found.
std::vector<CString> MatchingFiles(const char* folder, const char* pattern) {
    std::vector<CString> files;
    WIN32_FIND_DATAA data;
    HANDLE search = ::FindFirstFileA(JoinPath(folder, pattern), &data);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(JoinPath(folder, data.cFileName));
    } while (::FindNextFileA(search, &data));
    ::FindClose(search);
    return files;
}

void DeleteWithAttributesCleared(const char* path) {
    ::SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(path);
}

// Whether a is a larger decimal number than b (texts that are no numbers count as 0).
bool IsLargerVersion(const CString& a, const CString& b) {
    return std::atoi(a) > std::atoi(b);
}

// The folder that holds the path (a file, or a folder with or without its backslash),
// without a trailing backslash.
CString ParentFolder(const char* path) {
    CString text(path ? path : "");
    while (!text.IsEmpty() && text[text.GetLength() - 1] == '\\')
        text = text.Left(text.GetLength() - 1);
    return GetFolderPart(text);
}

// The name of the folder that holds the file.
CString ContainingFolderName(const char* path) {
    return GetFileNamePart(ParentFolder(path));
}

// The driver's support folders of a model below the 32-bit Program Files folder; empty when
// that folder is unknown.
CString DriverSupportFolder(const char* modelName) {
    char programFiles[MAX_PATH + 1] = {};
    if (!GetSpecialFolderPath(CSIDL_PROGRAM_FILESX86, programFiles))
        return CString();
    return WithTrailingBackslash(CString(programFiles)) + kDriverSupportRoot + modelName +
           "\\Support";
}

// Whether a help page is meant for this start: its region (or all regions) and the UI
// language's country as its folder.
bool IsHelpPageFor(const ArchiveItem& item, int regionCode, int uiLanguage) {
    return item.kind == kItemHtml && (item.regionId == regionCode || item.regionId == kRegionAll) &&
           ContainingFolderName(item.path).CompareNoCase(GetLanguageCountryCode(uiLanguage)) == 0;
}

void CopyIntoIccFolder(const ArchiveItem& item) {
    const CString icc = GetProgramPath(kPathIccFolder);
    if (icc.IsEmpty() || EnsureDirectory(icc) != 0)
        return;
    CopyOverFile(item.path, JoinPath(icc, GetFileNamePart(item.path)));
}

// The set-up worker's refresh of the driver's support folders: every model of the package.
class PackageSupportFolders : public IDriverSupportFolders {
public:
    explicit PackageSupportFolders(CVelloraApp& app) : m_app(app) {}
    int UpdateDriverSupportFolders(const std::vector<ArchiveItem>& items) override {
        return m_app.UpdateDriverSupportFolders(items, nullptr);
    }

private:
    CVelloraApp& m_app;
};

// The caption and text of the set-up's progress windows.
void SetUpTexts(const CVelloraApp& app, CString& caption, CString& text) {
    if (app.m_presetMode) {
        caption.LoadString(IDS_UPDATE_PROGRESS_TITLE);
        text.LoadString(IDS_UPDATE_PROGRESS_TEXT);
        return;
    }
    CString page;
    page.LoadString(IDS_CAPTION_TOP);
    caption = app.m_infoFile.GetValue("Title") + " " + page;
    text.LoadString(IDS_MODEL_SETUP_TEXT);
}

// The medium takes names no entry of the list holds yet, marked as changed where they differ.
void TakeUniqueNames(const MediaList& list, MediaEntry& medium, int panelLimit) {
    CString mediaName, panelName;
    MakeNamesUnique(list, medium, panelLimit, mediaName, panelName);
    medium.mediaNameChanged |= mediaName != medium.mediaName ? 1 : 0;
    medium.panelNameChanged |= panelName != medium.panelName ? 1 : 0;
    medium.mediaName = mediaName;
    medium.panelName = panelName;
}

// The warning of a full list, naming the media that found no room.
void ShowListFullWarning(const std::vector<CString>& names, int uiLanguage) {
    if (names.empty()) {
        ShowErrorMessage(nullptr, kResultMediaListFull, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                         uiLanguage);
        return;
    }
    CString joined;
    for (const CString& name : names)
        joined += (joined.IsEmpty() ? "" : ", ") + name;
    CString format, unplaced, caption;
    format.LoadString(IDS_LIST_FULL_UNPLACED);
    unplaced.Format(format, joined.GetString());
    caption.LoadString(IDS_CAPTION_WARNING);
    Seams().MessageBox(GetDesktopWindow(),
                       GetErrorMessageText(kResultMediaListFull) + "\n\n" + unplaced, caption,
                       MB_OK | MB_ICONWARNING);
}

CString WhyNotReadable(const char* path);
CString WhyNotWritable(const char* path);

// A caller that brings no list gets the model's base list (and its copy) to merge into.
int ReadBaseListWhenEmpty(c_printer_model& model, MediaList& list, MediaList& copy,
                          int uiLanguage) {
    if (!list.empty())
        return 0;
    const CString baseMed = model.ModelDataPath(kModelBaseMed);
    const int read = ReadMediaListFromMed(baseMed, list, nullptr, nullptr, uiLanguage);
    if (read != 0)
        return StartUpFileFailure(read, IDS_START_FILE_NOT_READ, baseMed, WhyNotReadable(baseMed));
    copy = list;
    return 0;
}

// A package or archive that could not be read or unpacked through no fault of its own: the
// start ends and it stays for the next one.
int ImportFailure(int result, PackageFault fault, const char* path,
                  const char* workFolder = nullptr) {
    if (fault == kPackageFaultNotRead)
        return StartUpFileFailure(kResultMedRead, IDS_START_FILE_NOT_READ, path,
                                  WhyNotReadable(path));
    if (fault == kPackageFaultNotUnpacked) {
        CString folder(workFolder ? workFolder : "");
        if (folder.IsEmpty())
            GetArchiveWorkFolder(folder);
        return StartUpFileFailure(kResultMedWrite, IDS_START_NOT_UNPACKED, path, folder);
    }
    return result;
}

// A set-up package looked at before it sets anything up: whether it holds together, whether
// its model data load, and whether its media data are of the CLIP version of the installed
// models it would replace. 0 with refuse false when it may be set up; 0 with refuse true and
// the reason when it never can be; else the code of a failure that is not its own.
int CheckSetUpPackage(const CString& package, int uiLanguage, bool& refuse, RefusalReason& reason) {
    refuse = false;
    const auto refuseFor = [&refuse, &reason](RefusalReason why) {
        refuse = true;
        reason = why;
        return 0;
    };
    WorkFolder scratch;
    char temp[MAX_PATH + 1] = {};
    ::GetTempPathA(sizeof temp, temp);
    if (scratch.Path().IsEmpty())
        return StartUpFileFailure(kResultMedWrite, IDS_START_NOT_UNPACKED, package, temp);
    FolderArchiveExtractor extractor(scratch.Path());
    std::vector<ArchiveItem> items;
    CString root;
    PackageFault fault = kPackageFaultNone;
    if (ImportMediaPackage(package, nullptr, &items, nullptr, &root, extractor, uiLanguage,
                           &fault) != 0) {
        if (IsContentFault(fault))
            return refuseFor(RefusalOf(fault));
        return ImportFailure(kResultArchiveInvalid, fault, package, scratch.Path());
    }
    const ArchiveItem* shared = nullptr;
    for (const ArchiveItem& item : items) {
        if (item.kind == kItemPackageBaseMed && item.folderInContainer == "common") {
            shared = &item;
            break;
        }
    }
    for (const ArchiveItem& item : items) {
        if (item.kind != kItemNoExtension)
            continue;
        c_printer_info info(item.path);
        if (!info.Load() || !IsPlainFileName(info.GetModelName()) ||
            !IsPlainFileName(info.GetValue(kPrnBaseMedName)))
            return refuseFor(kRefusedModelData);
        // The model's added mini ".med" files and its users' archives are of the version of
        // its base ".med" as it is.
        c_printer_model installed;
        if (shared && IsPlainFileName(item.folderInContainer) &&
            installed.LoadModelInfo(item.folderInContainer)) {
            const CString base = installed.ModelDataPath(kModelBaseMed);
            if (FileExists(base) && !ClipVersionsAgree(shared->path, base))
                return refuseFor(kRefusedClipVersion);
        }
        // The model's base ".med" made here as the set-up will make it: a "common" folder
        // without exactly one ".med", a model folder with several ".mit" or data that do not
        // fit never set up, however often the start is tried.
        const int derived =
            DeriveModelMed(root, info.GetModelName(), info.GetValue(kPrnBaseMedName),
                           info.GetValue(kPrnMedHeader));
        if (derived == kDeriveCopyFailed)
            return StartUpFileFailure(kResultMedWrite, IDS_START_NOT_UNPACKED, package,
                                      scratch.Path());
        if (derived != 0)
            return refuseFor(kRefusedModelData);
    }
    return 0;
}

// The cause of a set-up package that passed its checks and still could not be set up.
int SetUpFailure(int code, const char* package) {
    if (code == kResultArchiveInvalid) {
        CString workFolder;
        GetArchiveWorkFolder(workFolder);
        return StartUpFileFailure(kResultMedWrite, IDS_START_NOT_UNPACKED, package, workFolder);
    }
    return StartUpFileFailure(code, IDS_START_NOT_SET_UP, package);
}

// Why a file that the set-up could not read cannot be read: held open by another program, or
// what the system says when it is opened as the reading opens it; else its content.
CString WhyNotReadable(const char* path) {
    HANDLE file = ::CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return SystemErrorText(::GetLastError());
    ::CloseHandle(file);
    CString text;
    text.LoadString(IDS_START_CONTENT_DAMAGED);
    return text;
}

// Why a file that the set-up could not rewrite cannot be written: read-only, held open by
// another program, or what the system says when it is opened for writing.
CString WhyNotWritable(const char* path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        CString text;
        text.LoadString(IDS_START_READ_ONLY);
        return text;
    }
    // The new file is made beside the old one: a folder that takes no file is the cause
    // whatever the file itself allows.
    // (Wine's temporary names are handed out also when the folder refused the file: the file
    // itself says whether it was made.)
    const CString replacement = MakeReplacementFile(path);
    const DWORD error = ::GetLastError();
    if (replacement.IsEmpty() || !FileExists(replacement)) {
        CString format, text;
        format.LoadString(IDS_START_FOLDER_NOT_WRITABLE);
        text.Format(format, ParentFolder(path).GetString(), SystemErrorText(error).GetString());
        return text;
    }
    ::DeleteFileA(replacement);
    HANDLE file = ::CreateFileA(path, GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return SystemErrorText(::GetLastError());
    ::CloseHandle(file);
    return SystemErrorText(ERROR_WRITE_FAULT);
}

// Whether a pending package or archive is still where it was found (not set aside).
bool AnyStillThere(const std::vector<CString>& packages, const std::vector<CString>& archives) {
    for (const std::vector<CString>* pending : {&packages, &archives})
        if (std::any_of(pending->begin(), pending->end(),
                        [](const CString& path) { return FileExists(path); }))
            return true;
    return false;
}

// Whether every medium's mini ".med" is of the CLIP version of the model's base ".med".
bool MediaFitClipVersion(const MediaList& media, const CString& baseMed) {
    return std::all_of(media.begin(), media.end(), [&baseMed](const MediaEntry& medium) {
        return ClipVersionsAgree(medium.sourcePath, baseMed);
    });
}

} // namespace

void CVelloraApp::UnplacedMedia::Add(const char* file, const char* name) {
    if (file && *file && !Holds(file))
        files.push_back(file);
    if (name && *name && std::find(names.begin(), names.end(), CString(name)) == names.end())
        names.push_back(name);
}

bool CVelloraApp::UnplacedMedia::Holds(const char* file) const {
    return std::any_of(files.begin(), files.end(),
                       [file](const CString& kept) { return kept.CompareNoCase(file) == 0; });
}

int CVelloraApp::MergeAddedMiniMeds(const char* folder, MediaList& list, MediaList& added,
                                    const char* baseDate, std::vector<CString>* deleteList,
                                    int insertAtFront, c_medianame_def* names,
                                    UnplacedMedia* unplaced, RefusedFiles* refused) {
    if (!folder)
        return kResultInvalidArgument;
    // The model whose "AddedminiMED" this is names the header the files must carry.
    const c_printer_model* model = FindPrinterModel(GetFileNamePart(ParentFolder(folder)));
    const CString headerId = model ? model->GetInfo().GetValue(kPrnMedHeader) : CString();
    const CString baseMed = model ? model->ModelDataPath(kModelBaseMed) : CString();
    const int panelLimit = std::atoi(m_infoFile.GetValue("PrinterPanelMax"));
    const CString date(baseDate ? baseDate : "");

    int code = 0;
    bool full = false;
    size_t frontPosition = 0;
    for (const CString& path : MatchingFiles(folder, "*.med")) {
        MedFileHeader header;
        MediaList read;
        c_medianame_def readNames;
        DWORD readError = 0;
        const PackageFault fault =
            JudgeMiniMed(path, headerId, m_uiLanguage, &read, &readNames, &header, &readError);
        if (fault != kPackageFaultNone && refused) {
            if (fault == kPackageFaultNotRead)
                refused->Keep(path, readError);
            else
                refused->Refuse(path, RefusalOf(fault));
            continue;
        }
        if (fault != kPackageFaultNone) {
            code = kResultMediaFileInvalid;
            break;
        }
        // Media of the other CLIP version would fail the base ".med"'s rebuild.
        if (refused && !baseMed.IsEmpty() && !ClipVersionsAgree(path, baseMed)) {
            refused->Refuse(path, kRefusedClipVersion);
            continue;
        }
        MediaEntry medium = read[0];
        auto found = std::find_if(list.begin(), list.end(), [&medium](const MediaEntry& e) {
            return medium.noClipRecord == 1
                       ? e.mediaId == medium.mediaId
                       : e.clipMediaId == medium.clipMediaId && e.mediaId == medium.mediaId;
        });
        TakeUniqueNames(list, medium, panelLimit);

        if (found != list.end()) {
            const CString fileDate(std::string(reinterpret_cast<const char*>(header.bytes) +
                                                   MedFileHeader::kCreatedDate,
                                               MedFileHeader::kDateSize)
                                       .c_str());
            if (deleteList && std::strcmp(fileDate, date) < 0) {
                deleteList->push_back(path);
                continue;
            }
            if (found->editState == kEditUnchanged) {
                MediaEntry old = *found;
                old.editState = kEditChanged;
                added.push_back(old);
            }
            medium.editState = kEditChanged;
            medium.index = found->index;
            *found = medium;
        } else {
            // A full list takes no further medium; its file stays for a later start.
            if (list.size() >= kMaxMediaListEntries) {
                full = true;
                // The file stays in the model's folder, not among the pending ones.
                if (unplaced)
                    unplaced->Add(nullptr, medium.panelName);
                continue;
            }
            medium.editState = kEditAdded;
            if (insertAtFront)
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(frontPosition++), medium);
            else
                list.push_back(medium);
            RenumberMediaList(list);
        }
        if (names)
            names->MergeMediaNameMap(readNames);
    }
    if (code == 0 && full)
        return kResultMediaListFull;
    return code;
}

int CVelloraApp::ProcessPackageFilesAtStart(const std::vector<CString>& packages, MediaList& list,
                                            MediaList& copy, MediaList& added,
                                            std::vector<ArchiveItem>& items, c_printer_model& model,
                                            bool strict, CString& version, UnplacedMedia* unplaced,
                                            RefusedFiles* refused) {
    const bool atFront = std::atoi(m_infoFile.GetValue("miniMEDPosition")) == 1;
    if (packages.empty())
        return 0;
    if (const int read = ReadBaseListWhenEmpty(model, list, copy, m_uiLanguage))
        return read;
    const CString headerId = model.GetInfo().GetValue(kPrnMedHeader);
    const CString baseMed = model.ModelDataPath(kModelBaseMed);
    const int panelLimit = std::atoi(m_infoFile.GetValue("PrinterPanelMax"));
    bool full = false;
    for (const CString& package : packages) {
        if (refused && refused->Holds(package))
            continue;
        int check = CheckPackageHeader(package, '1', headerId);
        if (check != 0 && check != kResultOtherModel)
            check = CheckPackageHeader(package, '2', headerId);
        if (check != 0) {
            // A set-up package is no media package to merge.
            const bool setUp = CheckPackageHeader(package, '0', nullptr) == 0;
            if (refused) {
                if (!setUp)
                    refused->PassOver(package, check == kResultOtherModel ? kRefusedNoModel
                                                                          : kRefusedDamaged);
                continue;
            }
            // In a strict start a broken package is told, but a set-up package is not.
            if (strict && check != kResultOtherModel && !setUp)
                return check;
            continue;
        }
        MediaList media;
        std::vector<ArchiveItem> packageItems;
        CString packageVersion;
        PackageFault fault = kPackageFaultNone;
        int result = ImportMediaPackage(package, &media, &packageItems, &packageVersion, nullptr,
                                        *GetFunction(), m_uiLanguage, &fault);
        if (result != 0 && refused && IsContentFault(fault)) {
            refused->Refuse(package, RefusalOf(fault));
            continue;
        }
        if (result != 0)
            return refused ? ImportFailure(result, fault, package) : result;
        if (refused && !MediaFitClipVersion(media, baseMed)) {
            refused->PassOver(package, kRefusedClipVersion);
            continue;
        }
        const ArchiveItem* indexFile = nullptr;
        for (const ArchiveItem& item : packageItems) {
            if (item.kind == kItemCsv && item.regionId == m_regionCode) {
                indexFile = &item;
                break;
            }
        }
        if (indexFile) {
            c_media_index index;
            if (index.ReadMediaIndex(indexFile->path) != kMediaIndexOk) {
                if (!refused)
                    return kResultModelDataInvalid;
                refused->Refuse(package, kRefusedDamaged);
                continue;
            }
            ApplyMediaIndexState(media, &index);
        }
        if (refused)
            refused->Take(package);
        items.insert(items.end(), packageItems.begin(), packageItems.end());
        // Inserted one by one at the top, the reversed media stand in their own order.
        if (atFront)
            std::reverse(media.begin(), media.end());
        for (MediaEntry& medium : media) {
            TakeUniqueNames(list, medium, panelLimit);
            result = AddOrReplaceEntry(list, medium, added, InsertPosition(list, atFront ? 0 : -1));
            // A full list still takes the replacements; the package stays for a later start.
            if (result == kResultMediaListFull) {
                full = true;
                if (unplaced)
                    unplaced->Add(package, medium.panelName);
                continue;
            }
            if (result != 0)
                return result;
        }
        RenumberMediaList(list);
        if (IsLargerVersion(packageVersion, version))
            version = packageVersion;
    }
    return full ? kResultMediaListFull : 0;
}

int CVelloraApp::ProcessArchiveFilesAtStart(const std::vector<CString>& archives, MediaList& list,
                                            MediaList& copy, MediaList& added,
                                            std::vector<ArchiveItem>& items, c_printer_model& model,
                                            UnplacedMedia* unplaced, RefusedFiles* refused) {
    std::vector<CString> headerIds;
    for (const CString& name : GetModelNames()) {
        if (const c_printer_model* other = FindPrinterModel(name))
            headerIds.push_back(other->GetInfo().GetValue(kPrnMedHeader));
    }
    if (archives.empty())
        return 0;
    if (const int read = ReadBaseListWhenEmpty(model, list, copy, m_uiLanguage))
        return read;

    // Archives converted for this model are copies of this model's own: the pending archive
    // itself stays as it came, for the next model to judge.
    WorkFolder converted;
    MediaList media;
    std::vector<CString> origins; // the pending archive of each medium
    const CString baseMed = model.ModelDataPath(kModelBaseMed);
    const auto passOver = [refused](const CString& archive, RefusalReason reason) {
        if (refused)
            refused->PassOver(archive, reason);
    };
    for (const CString& archive : archives) {
        if (refused && refused->Holds(archive))
            continue;
        int verdict = kVerdictUnusable;
        {
            MedConverter converter;
            if (converter.ConvertMed(archive, nullptr, model.GetFolderName(), &verdict) != 0) {
                passOver(archive, kRefusedNotConvertible);
                continue;
            }
        }
        CString usable = archive;
        if (verdict == kVerdictConvertible) {
            // Without a folder for the copy the archive is not to blame: it stays pending.
            if (converted.Path().IsEmpty() && refused)
                return ImportFailure(kResultArchiveInvalid, kPackageFaultNotUnpacked, archive);
            if (converted.Path().IsEmpty())
                continue;
            usable = converted.Path() + GetFileNamePart(archive);
            MedConverter converter;
            int again = kVerdictUnusable;
            if (converter.ConvertMed(archive, usable, model.GetFolderName(), &again) != 0 ||
                again != kVerdictConvertible) {
                passOver(archive, kRefusedNotConvertible);
                continue;
            }
        } else if (verdict != kVerdictUsable) {
            passOver(archive, kRefusedNotConvertible);
            continue;
        }
        if (const int check = GetFunction()->CheckArchiveFile(usable, &headerIds, nullptr)) {
            passOver(archive, check == kResultOtherModel ? kRefusedNoModel : kRefusedDamaged);
            continue;
        }
        std::vector<ArchiveItem> archiveItems;
        MediaList archiveMedia;
        PackageFault fault = kPackageFaultNone;
        const int result = ImportMediaPackage(usable, &archiveMedia, &archiveItems, nullptr,
                                              nullptr, *GetFunction(), m_uiLanguage, &fault);
        if (result != 0 && refused && IsContentFault(fault)) {
            refused->Refuse(archive, RefusalOf(fault));
            continue;
        }
        if (result != 0)
            return refused ? ImportFailure(result, fault, archive) : result;
        if (refused && !MediaFitClipVersion(archiveMedia, baseMed)) {
            refused->PassOver(archive, kRefusedClipVersion);
            continue;
        }
        if (refused)
            refused->Take(archive);
        media.insert(media.end(), archiveMedia.begin(), archiveMedia.end());
        origins.resize(media.size(), archive);
        items.insert(items.end(), archiveItems.begin(), archiveItems.end());
    }
    if (media.empty())
        return 0;

    std::vector<MediaIdKey> requests(media.size());
    if (!GetFunction()->MakeIdKeyList(media, requests.data()))
        return kResultModelDataInvalid;
    int result = GetFunction()->ReconcileCustomMediaIds(
        requests.data(), static_cast<int>(requests.size()), list, added, false, &model);
    if (result != 0)
        return result;

    const bool atFront = std::atoi(m_infoFile.GetValue("miniMEDPosition")) == 1;
    const int panelLimit = std::atoi(m_infoFile.GetValue("PrinterPanelMax"));
    bool full = false;
    for (size_t i = 0; i < media.size(); ++i) {
        MediaEntry& medium = media[i];
        const uint32_t assigned = requests[i].mediaId;
        if (assigned != medium.mediaId) {
            const uint16_t clipId = GetFunction()->MapVendorMediaId(assigned);
            const MediaIds from = {static_cast<uint16_t>(medium.clipMediaId),
                                   static_cast<uint8_t>(medium.mediaKind),
                                   static_cast<uint16_t>(medium.mediaId)};
            const MediaIds to = {clipId, static_cast<uint8_t>(medium.mediaKind),
                                 static_cast<uint16_t>(assigned)};
            result = GetFunction()->EditMedRecord(medium.sourcePath, from, to);
            if (result != 0)
                return StartUpFileFailure(result, IDS_START_FILE_NOT_WRITTEN, medium.sourcePath,
                                          WhyNotWritable(medium.sourcePath));
            medium.mediaId = assigned;
            medium.clipMediaId = clipId;
        }
        TakeUniqueNames(list, medium, panelLimit);
        result = AddOrReplaceEntry(list, medium, added, InsertPosition(list, atFront ? 0 : -1));
        if (result == kResultMediaListFull) {
            full = true;
            if (unplaced)
                unplaced->Add(origins[i], medium.panelName);
            continue;
        }
        if (result != 0)
            return result;
    }
    RenumberMediaList(list);
    return full ? kResultMediaListFull : 0;
}

int CVelloraApp::CopySupportFiles(const std::vector<ArchiveItem>& items,
                                  const c_printer_model* model, c_medianame_def* names) {
    if (!model)
        return kResultInvalidArgument;
    for (const ArchiveItem& item : items) {
        if (item.kind == kItemMed) {
            const CString folder = model->ModelDataPath(kModelAddedMiniMedFolder);
            if (folder.IsEmpty() || EnsureDirectory(folder) != 0)
                continue;
            CopyOverFile(item.path, JoinPath(folder, GetFileNamePart(item.path)));
            if (names) {
                MediaList read;
                ReadMediaListFromMed(item.path, read, names, nullptr, m_uiLanguage);
            }
        } else if (item.kind == kItemIcc) {
            CopyIntoIccFolder(item);
        } else if (IsHelpPageFor(item, m_regionCode, m_uiLanguage)) {
            // The model name may come from a package: it is to name one folder, no other.
            const CString modelName = model->GetInfo().GetModelName();
            if (!IsPlainFileName(modelName))
                return kResultModelDataInvalid;
            CString folder = DriverSupportFolder(modelName);
            if (folder.IsEmpty())
                continue;
            const CString name = GetFileNamePart(item.path);
            if (name.CompareNoCase(kReferenceGuide) != 0) {
                folder += "\\User";
                if (EnsureDirectory(folder) != 0)
                    continue;
            }
            CopyOverFile(item.path, JoinPath(folder, name));
        }
    }
    return 0;
}

int CVelloraApp::UpdateDriverSupportFolders(const std::vector<ArchiveItem>& items,
                                            const char* modelName) {
    CString programFolder;
    if (!GetProgramFolder(programFolder, nullptr))
        return kResultModelDataInvalid;
    const ArchiveItem* shared = nullptr;
    for (const ArchiveItem& item : items) {
        if (item.kind == kItemPackageBaseMed && item.folderInContainer == "common") {
            shared = &item;
            break;
        }
    }
    if (shared) {
        const CString root = ParentFolder(ParentFolder(shared->path));
        std::vector<CString> copied;
        CStringArray entries;
        ListFolder(root, entries);
        for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
            const CString name = GetFileNamePart(entries[i]);
            if (!IsFolder(entries[i]) || name == "common" || (modelName && name != modelName))
                continue;
            if (CopyFileShell(entries[i], programFolder) != 0)
                return kResultModelDataInvalid;
            copied.push_back(JoinPath(programFolder, name));
        }
        for (const CString& folder : copied) {
            for (const char* region : {"AL", "JP", "US", "EU", "AS"})
                DeleteFolderTree(JoinPath(folder, region));
            for (const CString& mit : MatchingFiles(folder, "*.mit"))
                DeleteWithAttributesCleared(mit);
        }
    }
    for (const ArchiveItem& item : items) {
        if (item.kind == kItemIcc) {
            CopyIntoIccFolder(item);
        } else if (IsHelpPageFor(item, m_regionCode, m_uiLanguage) &&
                   (!modelName || item.folderInContainer == modelName)) {
            if (!IsPlainFileName(item.folderInContainer))
                return kResultModelDataInvalid;
            const CString folder = DriverSupportFolder(item.folderInContainer);
            if (!folder.IsEmpty())
                CopyOverFile(item.path, JoinPath(folder, GetFileNamePart(item.path)));
        }
    }
    return 0;
}

int CVelloraApp::SetUpModels(bool* regionFlag) {
    if (regionFlag)
        *regionFlag = true;
    CString programFolder;
    if (!GetProgramFolder(programFolder, nullptr))
        return kResultNoProgramInfo;
    const CString regionPath = JoinPath(programFolder, kRegionFile);
    int code = 0;

    // 1. The first pending package of kind '0' sets up the models it carries.
    const std::vector<CString> packages = MatchingFiles(programFolder, "*.amf");
    bool packageSetUp = false;
    CString packageVersion;
    PendingPackageJob job;
    PackageSupportFolders supportFolders(*this);
    CString caption, text;
    bool textsMade = false;
    RefusedFiles refused;
    bool setUpRefused = false;
    const std::vector<CString> archives = MatchingFiles(programFolder, "*.am1");
    // Each pending container is judged once, as the add and import pages judge it: one that
    // cannot be read stays for the next start, one that holds no usable container is refused.
    for (const std::vector<CString>* pending : {&packages, &archives}) {
        for (const CString& path : *pending) {
            DWORD error = 0;
            const PackageFault fault = DiagnoseContainer(path, &error);
            if (fault == kPackageFaultNotRead)
                refused.Keep(path, error);
            else if (IsContentFault(fault))
                refused.Refuse(path, RefusalOf(fault));
        }
    }
    for (const CString& package : packages) {
        if (refused.Holds(package) || CheckPackageHeader(package, '0', nullptr) != 0)
            continue;
        bool refuse = false;
        RefusalReason reason = kRefusedDamaged;
        code = CheckSetUpPackage(package, m_uiLanguage, refuse, reason);
        if (code != 0)
            break;
        if (refuse) {
            // It is no longer pending: the next set-up package may take its place.
            refused.Refuse(package, reason);
            setUpRefused = true;
            continue;
        }
        if (!FileExists(regionPath)) {
            code = StartUpFileFailure(kResultNoProgramInfo, IDS_START_FILE_MISSING, regionPath);
            break;
        }
        int flag = 1;
        m_regionCode = ReadRegionFile(regionPath, &flag, nullptr);
        if (regionFlag)
            *regionFlag = flag != 0;
        if (m_regionCode == 0) {
            code = StartUpFileFailure(kResultNoProgramInfo, IDS_START_REGION_UNKNOWN, regionPath);
            break;
        }
        job.packagePath = package;
        job.services = {GetFunction(), &supportFolders, m_uiLanguage};
        SetUpTexts(*this, caption, text);
        textsMade = true;
        if (m_progressWindows) {
            ModalProgressLook look;
            look.caption = caption;
            look.text = text;
            if (m_progressWindows->RunModalProgress(nullptr, SetupModelsThreadProc, &job, look) < 0)
                code = kResultGeneric;
            else
                code = job.status;
        } else {
            SetupModels(job.packagePath, &job.items, &job.version, &job.extractionFolder,
                        &job.status, nullptr, job.services);
            code = job.status;
        }
        packageSetUp = true;
        if (code == 0)
            packageVersion = job.version;
        else
            code = SetUpFailure(code, package);
        break;
    }

    // 2., 3. The pending archives (collected above), and the window that shows the models'
    // progress.
    std::unique_ptr<CConnectionProgressHost> window;
    IConnectionProgress* bar = nullptr;
    if (code == 0 && m_progressWindows && (!packages.empty() || !archives.empty())) {
        if (!textsMade)
            SetUpTexts(*this, caption, text);
        window = m_progressWindows->MakeConnectionProgress();
        if (window && window->Create(nullptr)) {
            HWND shown = window->Window();
            const RECT& r = job.windowRect;
            if (r.right > r.left && r.bottom > r.top)
                ::SetWindowPos(shown, nullptr, r.left, r.top, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ::SetWindowTextA(shown, caption);
            bar = window->Progress();
            bar->SetProgressText(text);
            bar->SetProgressPos(kSetUpBarStart);
            ::ShowWindow(shown, SW_SHOW);
            ::UpdateWindow(shown);
        }
    }

    // 4. to 6. Every model.
    bool listFullWarning = false;
    UnplacedMedia unplaced;
    if (code == 0) {
        BuildModelMap();
        const std::vector<CString> models = GetModelNames();
        const int step = models.empty() ? 0 : kSetUpBarSpan / static_cast<int>(models.size());
        const bool strict = !m_presetPrinterType.IsEmpty();
        for (const CString& name : models) {
            c_printer_model* model = FindPrinterModel(name);
            if (!model)
                continue;
            code = SetUpModel(*model, packageSetUp, packageVersion, job.items, packages, archives,
                              strict, window ? window->Window() : nullptr, unplaced, refused);
            if (code == kResultMediaListFull) {
                listFullWarning = true;
                if (strict)
                    break;
                code = 0;
            }
            if (code != 0)
                break;
            if (bar)
                bar->SetProgressPos(bar->GetProgressPos() + step);
        }
    }
    window.reset();

    // Once every model has seen them, the media files that none took are refused too; the
    // set-up packages other than the one set up are no media files to merge.
    if (code == 0) {
        std::vector<CString> mediaFiles = archives;
        for (const CString& path : packages)
            if (!refused.Holds(path) && CheckPackageHeader(path, '0', nullptr) != 0)
                mediaFiles.push_back(path);
        refused.SettleUntaken(mediaFiles);
    }
    // What can never be merged goes out of the way whatever else the start met.
    refused.SetAside(JoinPath(programFolder, kRefusedFolderName));

    // 8. Files processed go; after a failure they stay for the next start, and so does a file
    // whose media a full list could not take. A strict start ends at the first full list,
    // before the models after it have seen any pending medium: the media files all stay.
    // A refused file is not deleted: it was set aside, or stays where it is when it could not
    // be.
    if (code == kResultMediaListFull) {
        for (const CString& path : packages)
            if (CheckPackageHeader(path, '0', nullptr) != 0)
                unplaced.Add(path, nullptr);
        for (const CString& path : archives)
            unplaced.Add(path, nullptr);
        CString names;
        for (const CString& name : unplaced.names)
            names += (names.IsEmpty() ? "" : ", ") + name;
        CString format, cause;
        format.LoadString(IDS_LIST_FULL_UNPLACED);
        cause.Format(format, names.GetString());
        SetFailureCause(kResultMediaListFull, cause);
    }
    // "region.txt" belongs to the set-up package: one that was set aside leaves it for the
    // package that comes in its place, and one that could not be read for its next start.
    if (code == 0 && !setUpRefused && !refused.KeepsAny())
        DeleteWithAttributesCleared(regionPath);
    if (code == 0 || code == kResultMediaListFull) {
        for (const std::vector<CString>* pending : {&packages, &archives})
            for (const CString& path : *pending)
                if (!unplaced.Holds(path) && !refused.Holds(path))
                    DeleteWithAttributesCleared(path);
    }
    DeleteArchiveWorkFolder();
    // A start that ends keeps its pending files; only a start that has some says so.
    if (code != 0 && code != kResultMediaListFull && AnyStillThere(packages, archives)) {
        CString kept;
        kept.LoadString(IDS_START_PENDING_KEPT);
        CString cause = TakeFailureCause(code);
        SetFailureCause(code, cause.IsEmpty() ? kept : cause + " " + kept);
    }
    if (!refused.Empty()) {
        CString caption;
        caption.LoadString(IDS_CAPTION_WARNING);
        Seams().MessageBox(GetDesktopWindow(), refused.NoticeText(), caption,
                           MB_OK | MB_ICONWARNING);
    }
    if (code == 0 && listFullWarning)
        ShowListFullWarning(unplaced.names, m_uiLanguage);
    return code;
}

int CVelloraApp::SetUpModel(c_printer_model& model, bool packageSetUp,
                            const CString& packageVersion,
                            const std::vector<ArchiveItem>& packageItems,
                            const std::vector<CString>& packages,
                            const std::vector<CString>& archives, bool strict, HWND progressWindow,
                            UnplacedMedia& unplaced, RefusedFiles& refused) {
    c_printer_info& info = model.GetInfo();
    CString version = info.GetValue(kPrnMediaArcVersion);
    if (IsLargerVersion(packageVersion, version))
        version = packageVersion;

    const CString baseMed = model.ModelDataPath(kModelBaseMed);
    int region = 0;
    if (baseMed.IsEmpty() || !FileExists(baseMed))
        return StartUpFileFailure(kResultModelDataInvalid, IDS_START_FILE_MISSING,
                                  baseMed.IsEmpty() ? model.ModelDataPath(kModelPrnInfo) : baseMed);
    if (ValidateMedFile(baseMed, kMedKindBase, info.GetValue(kPrnMedHeader), &region, nullptr) != 0)
        return StartUpFileFailure(kResultModelDataInvalid, IDS_START_FILE_INVALID, baseMed);
    if (!packageSetUp)
        m_regionCode = region;

    // The list as the base ".med" holds it is where every pending medium merges in, also
    // without a package: merged into an empty list, they alone would make the new file.
    MediaList list, copy, added;
    std::vector<ArchiveItem> items;
    c_medianame_def baseNames, collected;
    int code = ReadMediaListFromMed(baseMed, list, &baseNames, nullptr, m_uiLanguage);
    if (code != 0)
        return StartUpFileFailure(code, IDS_START_FILE_NOT_READ, baseMed, WhyNotReadable(baseMed));
    copy = list;
    if (packageSetUp) {
        for (const ArchiveItem& item : packageItems) {
            if (item.kind != kItemCsv || item.regionId != m_regionCode ||
                item.folderInContainer != model.GetFolderName())
                continue;
            c_media_index index;
            if (index.ReadMediaIndex(item.path) != kMediaIndexOk)
                return StartUpFileFailure(kResultModelDataInvalid, IDS_START_FILE_INVALID,
                                          item.containerPath);
            ApplyMediaIndexState(list, &index);
            break;
        }
    }

    CString baseDate;
    code = ReadMedHeaderFields(baseMed, nullptr, nullptr, &baseDate, nullptr);
    if (code != 0)
        return StartUpFileFailure(code, IDS_START_FILE_NOT_READ, baseMed, WhyNotReadable(baseMed));
    bool full = false;
    const CString position = m_infoFile.GetValue("miniMEDPosition");
    if (!position.IsEmpty()) {
        std::vector<CString> older;
        code =
            MergeAddedMiniMeds(model.ModelDataPath(kModelAddedMiniMedFolder), list, added, baseDate,
                               &older, std::atoi(position), &collected, &unplaced, &refused);
        for (const CString& path : older)
            DeleteWithAttributesCleared(path);
        if (code == kResultMediaListFull) {
            full = true;
            if (strict)
                return code;
            code = 0;
        }
        if (code != 0)
            return code;
    }

    // A full list ends neither step: what still fits, replacements above all, goes in.
    const auto noteFull = [&full, strict](int result) {
        if (result != kResultMediaListFull)
            return result;
        full = true;
        return strict ? result : 0;
    };
    CString reported;
    code = noteFull(ProcessPackageFilesAtStart(packages, list, copy, added, items, model, strict,
                                               reported, &unplaced, &refused));
    if (code == 0)
        code = noteFull(ProcessArchiveFilesAtStart(archives, list, copy, added, items, model,
                                                   &unplaced, &refused));
    if (code == 0 && !items.empty())
        code = CopySupportFiles(items, &model, &collected);
    if (code != 0)
        return code;

    if (!IsSameMediaList(list, copy) || packageSetUp) {
        // A read-only file is one the operator keeps as it is; not every file system refuses
        // the replace that would overwrite it.
        const DWORD attributes = ::GetFileAttributesA(baseMed);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            return StartUpFileFailure(kResultMedWrite, IDS_START_FILE_NOT_WRITTEN, baseMed,
                                      WhyNotWritable(baseMed));
        code = GetFunction()->RunWorkerWithMessagePump(baseMed, list, added, m_regionCode,
                                                       progressWindow, nullptr);
        if (code != 0)
            return StartUpFileFailure(code, IDS_START_FILE_NOT_WRITTEN, baseMed,
                                      WhyNotWritable(baseMed));
    }

    const CString nameFile = model.ModelDataPath(kModelMediaNameDef);
    bool namesWritten = true;
    if (packageSetUp) {
        baseNames.MergeMediaNameMap(collected);
        baseNames.SetPath(nameFile);
        namesWritten = baseNames.WriteMediaNameDef();
    } else if (collected.GetCount() > 0) {
        c_medianame_def names(nameFile);
        names.ReadMediaNameDef();
        names.MergeMediaNameMap(collected);
        namesWritten = names.WriteMediaNameDef();
    }
    // The pending files stay for the next start, which merges them again and writes the names.
    if (!namesWritten)
        return StartUpFileFailure(kResultMedWrite, IDS_START_FILE_NOT_WRITTEN, nameFile,
                                  WhyNotWritable(nameFile));

    if (IsLargerVersion(reported, version))
        version = reported;
    // A model that never had an archive version has none to keep in step, and one whose
    // version stays needs no write: a start with nothing pending changes no file.
    if (!version.IsEmpty() && version != info.GetValue(kPrnMediaArcVersion)) {
        info.SetValue(kPrnMediaArcVersion, version);
        if (!info.SetMediaArcVersion()) {
            const CString prnInfo = model.ModelDataPath(kModelPrnInfo);
            return StartUpFileFailure(kResultArcVersionNotWritten, IDS_START_FILE_NOT_WRITTEN,
                                      prnInfo, WhyNotWritable(prnInfo));
        }
    }
    return full ? kResultMediaListFull : 0;
}
