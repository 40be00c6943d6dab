// The model set-up at start-up: a pending media package of kind '0' sets up printer models,
// then every model's base ".med" takes in its added mini ".med" files and the pending media
// packages and archives, its "MediaName.def" and "MediaArcVersion" follow, and the support
// files go where the printer driver looks for them. The files processed are removed once the
// set-up has ended well.
//
// This file drives it: SetUpModels judges the pending files, runs the set-up package, walks
// the models behind the progress window and removes or keeps what was processed; SetUpModel
// sets up one model and writes its results. The set-up package's check and the support files
// are in ModelSetupPackage.cpp, the merging of pending media into a model's list in
// ModelSetupMerge.cpp. Of the helpers they share (ModelSetupInternal.h), the file and
// failure-cause ones are defined here, the set-up package's in ModelSetupPackage.cpp.
#include "app/VelloraApp.h"

#include "app/DriverRegistration.h"
#include "app/ErrorMessage.h"
#include "app/ModelSetupInternal.h"
#include "app/StartUp.h"
#include "base/FileReplace.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "base/ProgramFolders.h"
#include "base/ResultCodes.h"
#include "device/SetupWorkers.h"
#include "mediadata/archive/MediaPackage.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MediaIndex.h"
#include "mediadata/MediaList.h"
#include "resources/ResourceIds.h"

#include "classlib/Seams.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace model_setup;

namespace {

constexpr char kRegionFile[] = "region.txt";
constexpr int kSetUpBarStart = 30;
constexpr int kSetUpBarSpan = 70;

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

// Whether a pending package or archive is still where it was found (not set aside).
bool AnyStillThere(const std::vector<CString>& packages, const std::vector<CString>& archives) {
    for (const std::vector<CString>* pending : {&packages, &archives})
        if (std::any_of(pending->begin(), pending->end(),
                        [](const CString& path) { return FileExists(path); }))
            return true;
    return false;
}

} // namespace

namespace model_setup {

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

bool IsLargerVersion(const CString& a, const CString& b) {
    return std::atoi(a) > std::atoi(b);
}

CString ParentFolder(const char* path) {
    CString text(path ? path : "");
    while (!text.IsEmpty() && text[text.GetLength() - 1] == '\\')
        text = text.Left(text.GetLength() - 1);
    return GetFolderPart(text);
}

int ImportFailure(int result, PackageFault fault, const char* path, const char* workFolder) {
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

} // namespace model_setup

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
