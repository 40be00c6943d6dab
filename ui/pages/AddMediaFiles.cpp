/*
 * Finds the ".amf" and ".med" files of a folder, parts those that fit from those left out, and
 * words what the pages show about them. ScanMediaFolder takes its candidates from
 * FilesWithExtension and turns each into an ArchiveItem or a LeftOutFile, which LeftOutText later
 * puts into words. ComposeConfirmationRows works on item lists alone and gets kind texts and
 * profile descriptions through callbacks; GetIccProfileDescription can serve as one of them. The
 * functions share no state of their own, so an Add's work folder is known only from the path
 * MakeAddWorkFolder hands out.
 */
#include "ui/pages/AddMediaFiles.h"

#include "app/RefusedFiles.h"
#include "base/ResultCodes.h"
#include "app/StartUp.h"
#include "base/CodeTables.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "mediadata/archive/MediaPackage.h"
#include "mediadata/clip/MedFileHeader.h"
#include "mediadata/MedFile.h"
#include "resources/ResourceIds.h"

#include <icm.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Work folders of one Add are tried under these names until one is new.
constexpr int kMaxAddFolders = 10000;
constexpr DWORD kDescriptionTag = 0x64657363; // 'desc'
// The text of a version-2 text-description element follows its type, reserved bytes and count.
constexpr DWORD kDescriptionTextOffset = 12;

// Sorts one group by itself and appends it, so the groups stay in the order they are taken. pass
// keeps its items; the caller clears it before collecting the next group, or they would be listed
// twice. Byte order puts "B.amf" (0x42) before "a.amf" (0x61).
void TakeSorted(std::vector<ArchiveItem>& found, std::vector<ArchiveItem>& pass) {
    std::sort(pass.begin(), pass.end(), [](const ArchiveItem& a, const ArchiveItem& b) {
        return std::strcmp(a.path, b.path) < 0;
    });
    found.insert(found.end(), pass.begin(), pass.end());
}

// Sets path, kind and date only; the other fields keep the defaults of ArchiveItem.
ArchiveItem ItemOf(const FoundFile& file, int kind) {
    ArchiveItem item;
    item.path = file.path;
    item.kind = kind;
    item.dateText = FileDateText(file.written);
    return item;
}

bool IsPackageKind(int kind) {
    return kind == kItemSetupPackage || kind == kItemAddPackage || kind == kItemMediaArchive;
}

// Each line brings its blank row, so n lines make 2n rows.
void AddLine(std::vector<ConfirmationRow>& lines, const ConfirmationRow& line) {
    lines.push_back(line);
    lines.push_back(ConfirmationRow());
}

// The first entry of w taken from that file, removed so that a second file of the same name
// finds its own.
bool TakeEntryOf(MediaList& w, const CString& path, MediaEntry& entry) {
    // On a miss both w and entry stay as they were.
    auto found = std::find_if(w.begin(), w.end(),
                              [&path](const MediaEntry& e) { return e.sourcePath == path; });
    if (found == w.end())
        return false;
    // Copied first: the erase invalidates the iterator.
    entry = *found;
    w.erase(found);
    return true;
}

} // namespace

CString LeftOutText(const std::vector<LeftOutFile>& files) {
    CString text;
    if (files.empty())
        return text;
    text.LoadString(IDS_ADD_LEFT_OUT);
    // Another model's file is tested for first, since its fault was never diagnosed. A file that
    // could not be read or unpacked is explained by its system error, any other by its fault.
    for (const LeftOutFile& file : files) {
        CString why, format, line;
        if (file.otherModel)
            why.LoadString(IDS_ADD_LEFT_OTHER_MODEL);
        else if (file.fault == kPackageFaultNotRead || file.fault == kPackageFaultNotUnpacked)
            why = NotReadText(file.error);
        else
            why = RefusalText(RefusalOf(file.fault));
        // The resource must hold two string places in this order: name, then reason.
        format.LoadString(IDS_ADD_LEFT_FILE);
        line.Format(format, file.name.GetString(), why.GetString());
        text += "\r\n" + line;
    }
    return text;
}

// File times are UTC, so the conversion to local time comes first. The numbers are padded: 9:07
// gives "09:07". In the fallback -1 fills its two places as "-1", which no real hour or minute can
// look like.
CString FileDateText(const FILETIME& lastWrite) {
    FILETIME local;
    SYSTEMTIME time;
    CString text;
    if (FileTimeToLocalFileTime(&lastWrite, &local) && FileTimeToSystemTime(&local, &time))
        text.Format("%04d/%02d/%02d %02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                    time.wMinute);
    else
        text.Format("%04d/%02d/%02d %02d:%02d", 0, 0, 0, -1, -1);
    return text;
}

std::vector<FoundFile> FilesWithExtension(const char* folder, const char* extension) {
    std::vector<FoundFile> files;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(JoinPath(folder, CString("*") + extension), &data);
    // The search fails alike for a folder without a match and for one that cannot be read; both
    // give an empty list.
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        // The pattern also matches the short names, and "x.am1" may be the short name of
        // "x.am1x": the long name decides.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            HasExtension(data.cFileName, extension))
            files.push_back({JoinPath(folder, data.cFileName), data.ftLastWriteTime});
    } while (FindNextFileA(search, &data));
    // A search handle is closed with FindClose, not CloseHandle.
    FindClose(search);
    return files;
}

// Packages are tried as setup packages, then as add packages, and only those neither loop took are
// diagnosed; the ".med" files follow. taken and otherModel run parallel to packages, by index.
std::vector<ArchiveItem> ScanMediaFolder(const char* folder, const std::vector<CString>& headerIds,
                                         const char* modelHeaderId, ScanLeftOut* leftOut) {
    std::vector<ArchiveItem> found;
    ScanLeftOut ignored;
    ScanLeftOut& left = leftOut ? *leftOut : ignored;
    // Emptied before the folder test, so a call without a folder leaves no earlier result behind.
    left = ScanLeftOut();
    if (!folder || !*folder)
        return found;
    const std::vector<FoundFile> packages = FilesWithExtension(folder, ".amf");
    // A package that some check refused for its header id alone is another model's.
    std::vector<bool> taken(packages.size(), false), otherModel(packages.size(), false);
    // The other-model mark is only ever set, never taken back by a later check. That does no harm
    // to a package another check accepts, because taken ones are skipped when the marks are read.
    auto check = [&](size_t i, char kind, const char* id) {
        const int result = CheckPackageHeader(packages[i].path, kind, id);
        if (result == kResultOtherModel)
            otherModel[i] = true;
        return result == 0;
    };
    std::vector<ArchiveItem> pass;
    for (size_t i = 0; i < packages.size(); ++i) {
        bool fits = false;
        // The check stands before "|| fits" so that it runs for every id, even after one has
        // fitted. Without header ids no package counts as a setup package.
        for (const CString& id : headerIds)
            fits = check(i, '0', id) || fits;
        if (fits) {
            taken[i] = true;
            pass.push_back(ItemOf(packages[i], kItemSetupPackage));
        }
    }
    TakeSorted(found, pass);
    pass.clear();
    for (size_t i = 0; i < packages.size(); ++i) {
        // Kind '2' is asked for only when kind '1' was refused.
        if (check(i, '1', modelHeaderId) || check(i, '2', modelHeaderId)) {
            taken[i] = true;
            pass.push_back(ItemOf(packages[i], kItemAddPackage));
        }
    }
    // Must come after both loops, when every kind has been tried. Another model's package is not
    // diagnosed and keeps the fault kPackageFaultNone.
    for (size_t i = 0; i < packages.size(); ++i) {
        if (taken[i])
            continue;
        LeftOutFile file;
        file.name = GetFileNamePart(packages[i].path);
        file.otherModel = otherModel[i];
        if (!file.otherModel) {
            file.fault = DiagnoseContainer(packages[i].path, &file.error);
            // A container that holds together but is of no kind the page lists.
            if (file.fault == kPackageFaultNone)
                file.fault = kPackageFaultDamaged;
        }
        left.files.push_back(file);
    }
    // pass still holds the add packages; the loop above wrote to left only.
    TakeSorted(found, pass);
    pass.clear();
    for (const FoundFile& file : FilesWithExtension(folder, ".med")) {
        if (ValidateMedFile(file.path, kMedKindMini, modelHeaderId, nullptr, nullptr) == 0) {
            pass.push_back(ItemOf(file, kItemMed));
            continue;
        }
        LeftOutFile out;
        out.name = GetFileNamePart(file.path);
        // A file refused for the current model but valid for one of headerIds is sound and only
        // belongs elsewhere; JudgeMiniMed is asked for a fault only when no id accepts it.
        out.otherModel = std::any_of(headerIds.begin(), headerIds.end(), [&](const CString& id) {
            return ValidateMedFile(file.path, kMedKindMini, id, nullptr, nullptr) == 0;
        });
        if (!out.otherModel)
            out.fault =
                JudgeMiniMed(file.path, modelHeaderId, 0, nullptr, nullptr, nullptr, &out.error);
        left.files.push_back(out);
    }
    TakeSorted(found, pass);
    // Packages and ".med" files were collected one after the other; this brings them into one
    // order.
    std::sort(left.files.begin(), left.files.end(), [](const LeftOutFile& a, const LeftOutFile& b) {
        return a.name.str() < b.name.str();
    });
    return found;
}

// A missing list gives no rows at all, a missing callback only an empty text.
std::vector<ConfirmationRow> ComposeConfirmationRows(const AddConfirmationInput& input) {
    std::vector<ConfirmationRow> lines;
    if (!input.chosen || !input.added || !input.supportFiles)
        return lines;
    // A copy, since TakeEntryOf removes what it finds and the caller's list must stay whole.
    MediaList w = *input.added;
    const CString country = GetLanguageCountryCode(input.uiLanguage);
    for (const ArchiveItem& file : *input.chosen) {
        CString line;
        MediaEntry entry;
        // A mini ".med" is named beside its medium, so that the two names are not taken for
        // one.
        if (!IsPackageKind(file.kind)) {
            // A ".med" whose medium is not among the added ones gets no line.
            if (TakeEntryOf(w, file.path, entry))
                AddLine(lines,
                        {"- " + GetFileNamePart(file.path), entry.mediaName, entry.panelName});
            continue;
        }
        const CString kindText = input.kindText ? input.kindText(file.kind) : CString();
        line.Format("- %s [%s]", GetFileNamePart(file.path).GetString(), kindText.GetString());
        AddLine(lines, {line, CString(), CString()});
        // Setup packages and media archives end with their own line; only add packages have their
        // contents listed.
        if (file.kind != kItemAddPackage)
            continue;

        // Points into supportFiles, which is not changed while the pointers are in use.
        std::vector<const ArchiveItem*> own;
        for (const ArchiveItem& record : *input.supportFiles)
            if (record.containerPath == file.path)
                own.push_back(&record);
        // A package with at least one matched medium shows its media only; profiles and guides are
        // listed when none matched.
        bool media = false;
        for (const ArchiveItem* record : own) {
            if (record->kind != kItemMed || !TakeEntryOf(w, record->path, entry))
                continue;
            AddLine(lines, {CString(), entry.mediaName, entry.panelName});
            media = true;
        }
        if (media)
            continue;
        // The heading waits for the first profile, so a package without profiles shows none. Two
        // profiles and no guides give the package line, the heading and two profile lines: 4
        // lines, 8 rows.
        bool heading = false;
        for (const ArchiveItem* record : own) {
            if (record->kind != kItemIcc)
                continue;
            if (!heading)
                AddLine(lines, {"     - ICC Profile", CString(), CString()});
            heading = true;
            const CString description = input.describe ? input.describe(record->path) : CString();
            line.Format("          %s [%s]", GetFileNamePart(record->path).GetString(),
                        description.GetString());
            AddLine(lines, {line, CString(), CString()});
        }
        heading = false;
        // A guide must pass three tests: kind, region, and the country as the name of its folder.
        // With regionCode 2, records of region 2 and of region 6 pass the second.
        for (const ArchiveItem* record : own) {
            // The apply step installs the guides of every region too, so they are listed.
            const bool region =
                record->regionId == input.regionCode || record->regionId == kRegionAllRegions;
            if (record->kind != kItemHtml || !region ||
                ContainingFolderName(record->path).CompareNoCase(country) != 0)
                continue;
            if (!heading)
                AddLine(lines, {"     - Paper Guide", CString(), CString()});
            heading = true;
            AddLine(lines, {"          " + GetFileNamePart(record->path), CString(), CString()});
        }
    }
    return lines;
}

CString GetIccProfileDescription(const char* path) {
    CString text;
    if (!path || !*path)
        return text;
    // With PROFILE_FILENAME the data pointer is taken as a file name, and the size counts its
    // closing zero. The cast only satisfies the field's type; the profile is opened for reading.
    PROFILE profile{};
    profile.dwType = PROFILE_FILENAME;
    profile.pProfileData = const_cast<char*>(path);
    profile.cbDataSize = static_cast<DWORD>(std::strlen(path) + 1);
    HPROFILE handle = OpenColorProfileA(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!handle)
        return text;
    BOOL valid = FALSE;
    if (IsColorProfileValid(handle, &valid) && valid) {
        DWORD size = 0;
        BOOL reference = FALSE;
        // Asked without a buffer, the call gives the size it needs.
        GetColorProfileElement(handle, kDescriptionTag, kDescriptionTextOffset, &size, nullptr,
                               &reference);
        // Leaves out a missing element (size 0) and bounds the allocation: sizes of 1,048,576
        // bytes and more are not read.
        if (size > 0 && size < (1u << 20)) {
            // The extra zero byte ends the text even when the element does not. Taking it as a C
            // string stops at the first zero, which drops the other language forms that follow the
            // ASCII text.
            std::string buffer(size + 1, '\0');
            DWORD got = size;
            if (GetColorProfileElement(handle, kDescriptionTag, kDescriptionTextOffset, &got,
                                       &buffer[0], &reference))
                text = buffer.c_str();
        }
    }
    // Reached on every path once the profile is open, whether or not a text was found.
    CloseColorProfile(handle);
    return text;
}

int MakeAddWorkFolder(CString& folder) {
    CString work;
    if (GetArchiveWorkFolder(work) != 0)
        return kResultArchiveInvalid;
    // CreateDirectoryA fails on an existing folder, so testing a name and claiming it are one
    // step. With "Add1" and "Add2" present the result is "Add3". The last name tried is "Add9999".
    for (int n = 1; n < kMaxAddFolders; ++n) {
        CString name;
        name.Format("Add%d", n);
        const CString candidate = JoinPath(work, name);
        if (CreateDirectoryA(candidate, nullptr)) {
            folder = WithTrailingBackslash(candidate);
            return 0;
        }
        // Any other error, such as denied access, would most likely meet the next names too, so
        // the search ends; folder is then left unchanged.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return kResultArchiveInvalid;
}
