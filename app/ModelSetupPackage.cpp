// The set-up package of kind '0' and the support files: the check of a set-up package before
// it sets anything up and the cause of one that still fails, the refresh of the program's
// model folders and the driver's support folders from an extracted package, and the support
// files (mini ".med" files, ICC profiles, help pages) of the media packages and archives a
// model takes. The package's refresh and a model's support files put ICC profiles and help
// pages in the same places, so they share the rules for where each goes.
#include "app/VelloraApp.h"

#include "app/ModelSetupInternal.h"
#include "app/StartUp.h"
#include "app/WorkFolder.h"
#include "base/CodeTables.h"
#include "base/FileReplace.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "base/ProgramFolders.h"
#include "base/ResultCodes.h"
#include "mediadata/archive/MediaPackage.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"

#include <shlobj.h>

using namespace model_setup;

namespace {

constexpr char kReferenceGuide[] = "paper_reference_guide.html";
constexpr char kDriverSupportRoot[] = "Orvik\\QLXPrinter\\";
constexpr int kRegionAll = 6;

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

} // namespace

namespace model_setup {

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

int SetUpFailure(int code, const char* package) {
    if (code == kResultArchiveInvalid) {
        CString workFolder;
        GetArchiveWorkFolder(workFolder);
        return StartUpFileFailure(kResultMedWrite, IDS_START_NOT_UNPACKED, package, workFolder);
    }
    return StartUpFileFailure(code, IDS_START_NOT_SET_UP, package);
}

} // namespace model_setup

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
            if (!FolderExists(entries[i]) || name == "common" || (modelName && name != modelName))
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
