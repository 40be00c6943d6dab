// The media-archive operations of CFunction: the check of an archive before anything is
// unpacked, its unpacking into the program's work folder, and the export of one medium with
// its ICC profiles into a new archive.
#include "app/Function.h"
#include "app/ErrorMessage.h"

#include "base/ResultCodes.h"
#include "app/StartUp.h"
#include "app/VelloraApp.h"
#include "app/WorkFolder.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "classlib/Mbcs.h"
#include "mediadata/archive/ArchiveItem.h"
#include "mediadata/archive/ArchiveReaderFile.h"
#include "mediadata/archive/MedArchive.h"
#include "mediadata/clip/ClipManager.h"
#include "mediadata/MedFile.h"
#include "resources/ResourceIds.h"

#include <icm.h>

#include <cstring>
#include <vector>

namespace {

// Archive types of CreateMediaArchive: another medium, a vendor medium, a user medium.
constexpr int kArchiveTypeOther = 0;
constexpr int kArchiveTypeVendor = 2;
constexpr int kArchiveTypeUser = 3;

// The archive's names: a text of the ANSI code page in 32 UTF-16 units at most.
constexpr int kArchiveNameUnits = 32;

bool IsKnownHeaderId(const ArchiveHeader& header, const std::vector<CString>& headerIds) {
    const char* stored = reinterpret_cast<const char*>(header.bytes + ArchiveHeader::kHeaderId);
    for (const CString& id : headerIds) {
        if (std::strncmp(stored, id, ArchiveHeader::kHeaderIdSize) == 0)
            return true;
    }
    return false;
}

// A print-mode name is to be a profile's bare file name in the colour directory: a name with a
// folder, a drive, a wildcard or dots alone would pack some other file, or many.
bool IsProfileFileName(const char* name) {
    const size_t len = std::strlen(name);
    return IsSafeRelativePath(name) && mbcs::FindChar(name, len, 0, '\\') < 0 &&
           mbcs::FindChar(name, len, 0, '/') < 0;
}

bool HasIccExtension(const char* name) {
    const size_t len = std::strlen(name);
    return len > 4 && _stricmp(name + len - 4, ".icc") == 0;
}

// 171, with the profile that stops the export as its cause.
int RefuseProfile(UINT textId, const char* name, const char* folder) {
    CString format, cause;
    format.LoadString(textId);
    cause.Format(format, name, folder);
    SetFailureCause(kResultArchiveWrite, cause);
    return kResultArchiveWrite;
}

// The full paths of the ICC profiles that the medium's print modes name, each found as a file
// in the system colour directory. 0 or 171.
int CollectProfiles(const char* clipPath, uint16_t clipMediaId, std::vector<CString>& profiles) {
    CCLIPManager clip(clipPath, CCLIPManager::kClipFile);
    const int count = clip.CopyModeNames(clipMediaId, nullptr, 0);
    if (count < 0)
        return kResultArchiveWrite;
    std::vector<ModeNameBuffer> names(static_cast<size_t>(count));
    if (count > 0 && clip.CopyModeNames(clipMediaId, names.data(), count) != count)
        return kResultArchiveWrite;
    char folder[MAX_PATH] = {};
    DWORD size = sizeof folder;
    if (!GetColorDirectoryA(nullptr, folder, &size))
        return kResultArchiveWrite;
    for (const ModeNameBuffer& name : names) {
        // The archive check takes ".med" and ".icc" entries only: a profile of another name
        // would make an archive that no import lists.
        if (!IsProfileFileName(name))
            return RefuseProfile(IDS_CAUSE_PROFILE_MISSING, name, folder);
        if (!HasIccExtension(name))
            return RefuseProfile(IDS_CAUSE_PROFILE_NOT_ICC, name, folder);
        const CString path = JoinPath(folder, name);
        const DWORD attributes = GetFileAttributesA(path);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return RefuseProfile(IDS_CAUSE_PROFILE_MISSING, name, folder);
        profiles.push_back(path);
    }
    return 0;
}

// The ANSI text as the archive's UTF-16 name of at most 32 units, never ending in half a
// surrogate pair.
void ArchiveName(const CString& text, wchar_t (&name)[kArchiveNameUnits + 1]) {
    std::memset(name, 0, sizeof name);
    if (text.IsEmpty())
        return;
    std::vector<wchar_t> wide(static_cast<size_t>(text.GetLength()) + 1);
    int units = MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), wide.data(),
                                    static_cast<int>(wide.size()));
    if (units <= 0)
        return;
    if (units > kArchiveNameUnits)
        units = IS_HIGH_SURROGATE(wide[kArchiveNameUnits - 1]) ? kArchiveNameUnits - 1
                                                               : kArchiveNameUnits;
    std::memcpy(name, wide.data(), static_cast<size_t>(units) * sizeof(wchar_t));
}

} // namespace

int CFunction::CheckArchiveFile(const char* path, const std::vector<CString>* headerIds,
                                ArchiveHeader* headerOut) {
    ArchiveFileReader reader;
    switch (reader.Open(path)) {
    case kArchiveReadOk:
        break;
    case kArchiveCannotOpen:
        return kFileCannotOpen;
    case kArchiveShortHeader:
    case kArchiveReadFailed:
        return kFileShortRead;
    default:
        return kResultArchiveInvalid;
    }
    const ArchiveIndex& index = reader.Index();
    const char kind = index.header.kind;
    if (kind != kArchiveKindVendorArchive && kind != kArchiveKindUserArchive)
        return kResultArchiveInvalid;
    if (headerIds && !IsKnownHeaderId(index.header.raw, *headerIds))
        return kResultOtherModel;
    if (index.entries.empty())
        return kResultArchiveInvalid;
    int medFiles = 0;
    for (const ArchiveEntryInfo& entry : index.entries) {
        CString name;
        if (!ArchivePathToAnsi(entry.path, name))
            return kResultArchiveInvalid;
        const int itemKind = ArchiveItemKindFor(name, kind);
        if (itemKind == kItemMed)
            ++medFiles;
        else if (itemKind != kItemIcc)
            return kResultArchiveInvalid;
    }
    if (medFiles != 1)
        return kResultArchiveInvalid;
    if (headerOut)
        *headerOut = index.header.raw;
    return 0;
}

int CFunction::ExtractMediaArchive(const char* path, CString* folderOut,
                                   std::vector<ArchiveItem>* items) {
    CString workFolder;
    if (!path || !*path || GetArchiveWorkFolder(workFolder) != 0)
        return kResultArchiveInvalid;
    return ExtractContainerToFolder(path, workFolder, folderOut, items) == 0
               ? 0
               : kResultArchiveInvalid;
}

int CFunction::ExportMediaToArchive(const MediaEntry& media, const char* archivePath,
                                    const char* baseMedPath) {
    CString fileName;
    int type = kArchiveTypeOther;
    if (IsUserMediaId(media.mediaId)) {
        fileName = MakeKeyMedFileName(media.mitParams.mediaKey);
        type = IsVendorMediaId(media.mediaId) ? kArchiveTypeVendor : kArchiveTypeUser;
    } else {
        fileName = MakeMediaIdMedFileName(media.mediaId);
    }
    // The exported file goes into the archive under its own name, so it is written into a
    // folder of this export's own.
    WorkFolder folder;
    if (folder.Path().IsEmpty())
        return kResultMedRead;
    const CString medPath = folder.Path() + fileName;
    int result = ExportMediaEntry(baseMedPath, media.mediaId, medPath, nullptr, nullptr);
    if (result != 0)
        return result;

    std::vector<CString> profiles;
    if (media.noClipRecord == 0) {
        TempFile clip;
        CMEDFile med(medPath);
        if (clip.Path().IsEmpty() || !med.ExtractClipSection(clip.Path()))
            return kResultMedWrite;
        result = CollectProfiles(clip.Path(), static_cast<uint16_t>(media.clipMediaId), profiles);
        if (result != 0)
            return result;
    }

    wchar_t defaultName[kArchiveNameUnits + 1], ownName[kArchiveNameUnits + 1];
    ArchiveName(media.panelNameEn, defaultName);
    ArchiveName(media.panelName, ownName);
    const wchar_t* names[2] = {defaultName, ownName};
    const int uiLanguage = m_app ? m_app->m_uiLanguage : 0;
    const int language = uiLanguage >= 1 && uiLanguage <= 9 ? uiLanguage : 2;
    std::vector<const char*> others;
    for (const CString& profile : profiles)
        others.push_back(profile);
    if (!CreateMediaArchive(medPath, others.empty() ? nullptr : others.data(),
                            static_cast<int>(others.size()), archivePath, names, language, type))
        return kResultArchiveWrite;
    return 0;
}
