/*
 * Judges the ".am1" files of a folder for import and the file names chosen for export.
 * FindMediaArchives goes round twice: it checks and unpacks each archive through CFunction and
 * reads its panel name while the unpacked files exist, then, with the work folder deleted, asks
 * MedConverter about each archive that passed. Refused files become the same LeftOutFile records
 * the add pages use. The name functions touch no files: one proposes a name, the other reports the
 * first unusable one by its row.
 */
#include "ui/pages/ArchivePageRules.h"

#include "ui/pages/AddMediaFiles.h"

#include "app/Function.h"
#include "app/StartUp.h"
#include "base/CodeTables.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "base/ProgramFolders.h"
#include "mediadata/archive/MedConverter.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>

namespace {

// The panel name of the archive's medium, read from its unpacked ".med"; empty when there is
// none to read.
CString ArchivedPanelName(const std::vector<ArchiveItem>& items, int uiLanguage) {
    // Only the first ".med" counts: when it cannot be read or holds no medium, the name stays
    // empty and no later item is tried. The unpacked files must still be in the work folder.
    for (const ArchiveItem& item : items) {
        if (item.kind != kItemMed)
            continue;
        MediaList media;
        if (ReadMediaListFromMed(item.path, media, nullptr, nullptr, uiLanguage) == 0 &&
            !media.empty())
            return media.front().panelName;
        break;
    }
    return CString();
}

} // namespace

int FindMediaArchives(CFunction& function, const char* folder, const char* modelFolderName,
                      int uiLanguage, std::vector<FoundArchive>& found,
                      std::vector<LeftOutFile>* leftOut) {
    // Both results are emptied before the folder test, so -1 leaves nothing from an earlier call.
    found.clear();
    std::vector<LeftOutFile> ignored;
    std::vector<LeftOutFile>& left = leftOut ? *leftOut : ignored;
    left.clear();
    if (!folder || !*folder)
        return -1;
    // An archive left out is told for what the one judgement of a container finds; one that
    // holds together and is still refused is no media archive.
    const auto leaveOut = [&left](const CString& path, PackageFault fallback) {
        LeftOutFile file;
        file.name = GetFileNamePart(path);
        file.fault = DiagnoseContainer(path, &file.error);
        if (file.fault == kPackageFaultNone) {
            file.fault = fallback;
            file.error = ::GetLastError();
        }
        left.push_back(file);
    };
    for (const FoundFile& file : FilesWithExtension(folder, ".am1")) {
        FoundArchive archive;
        archive.item.path = file.path;
        // The check comes before the unpacking, and each step has its own fallback reason for a
        // container in which no fault is found.
        if (function.CheckArchiveFile(archive.item.path, nullptr, nullptr) != 0) {
            leaveOut(file.path, kPackageFaultNotPackage);
            continue;
        }
        archive.item.kind = kItemMediaArchive;
        archive.item.dateText = FileDateText(file.written);
        std::vector<ArchiveItem> items;
        if (function.ExtractMediaArchive(archive.item.path, nullptr, &items) != 0) {
            leaveOut(file.path, kPackageFaultNotUnpacked);
            continue;
        }
        archive.item.displayName = ArchivedPanelName(items, uiLanguage);
        found.push_back(archive);
    }
    std::sort(found.begin(), found.end(), [](const FoundArchive& a, const FoundArchive& b) {
        return std::strcmp(a.item.path, b.item.path) < 0;
    });
    std::sort(left.begin(), left.end(), [](const LeftOutFile& a, const LeftOutFile& b) {
        return a.name.str() < b.name.str();
    });
    // Must wait until the loop above has read the panel names from the unpacked files.
    DeleteArchiveWorkFolder();

    // Each archive gets a fresh converter and a verdict preset to unusable, so one the converter
    // never sets counts against the archive. Without a model folder name all archives stay listed
    // but unavailable.
    for (FoundArchive& archive : found) {
        MedConverter converter;
        int verdict = kVerdictUnusable;
        archive.available =
            modelFolderName &&
            converter.ConvertMed(archive.item.path, nullptr, modelFolderName, &verdict) == 0 &&
            verdict != kVerdictUnusable;
    }
    return static_cast<int>(found.size());
}

// CSIDL_DESKTOPDIRECTORY is the desktop's real folder on disk, not the shell's virtual root.
CString DesktopFolder() {
    char path[MAX_PATH] = {};
    return GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, path) ? WithTrailingBackslash(path)
                                                              : CString();
}

// "Matte 24/36, A" gives "Matte 24_36_ A.am1". No other character is replaced.
CString ProposedArchiveName(const MediaEntry& medium) {
    CString name = medium.panelNameEn + ".am1";
    name.Replace('/', '_');
    name.Replace(',', '_');
    return name;
}

// Each name passes up to three tests: its characters, its extension, then its likeness to earlier
// names. A test runs only while no message is set, so the first failure decides the message.
ArchiveNameProblem CheckArchiveNames(const std::vector<CString>& names) {
    ArchiveNameProblem problem;
    for (size_t i = 0; i < names.size() && problem.row < 0; ++i) {
        const CString& name = names[i];
        switch (ValidateFileName(name)) {
        case kFileNameOk:
            break;
        case kFileNameBadChar:
            problem.messageId = IDS_EXPORT_NAME_BAD_CHAR;
            break;
        default:
            problem.messageId = IDS_EXPORT_NAME_UNUSABLE;
            problem.formatted = true;
            break;
        }
        if (!problem.messageId) {
            // The last dot counts: in "a.b.am1" it is at 3 and gives ".am1". A name without a dot
            // is tested with an empty extension.
            const int dot = name.ReverseFind('.');
            if (GetExtensionId(dot < 0 ? "" : name.Mid(dot).GetString()) != 2)
                problem.messageId = IDS_EXPORT_NOT_AM1;
        }
        // Compared with earlier rows only, so the later twin is reported: "A.am1" in row 0 and
        // "a.am1" in row 2 give row 2.
        for (size_t earlier = 0; !problem.messageId && earlier < i; ++earlier) {
            if (names[earlier].CompareNoCase(name) == 0) {
                problem.messageId = IDS_EXPORT_NAME_TWICE;
                problem.formatted = true;
            }
        }
        // Setting the row also ends the outer loop, which runs only while row is below 0.
        if (problem.messageId)
            problem.row = static_cast<int>(i);
    }
    return problem;
}
