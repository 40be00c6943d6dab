/*
 * Marks a base ".med" as applied, copies it for the printer driver and installs the profiles its
 * shown media name. The three steps do not call one another; each takes the base file's path and
 * returns a result code, going through StartUpFileFailure where a file can be named. The mark is a
 * byte in the base file's own header, so a driver copy made before MarkBaseMedApplied does not
 * carry a newly set mark.
 */
#include "app/ApplyFiles.h"

#include "app/DriverRegistration.h"
#include "base/ResultCodes.h"
#include "app/StartUp.h"
#include "base/FileReplace.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "mediadata/clip/ClipManager.h"
#include "mediadata/MedFile.h"
#include "resources/ResourceIds.h"

#include <winspool.h>

namespace {

// "<driver directory>\3\<name>"; empty when the directory is unknown or the name would
// reach out of it.
CString DriverFolderTarget(const char* fileName) {
    if (!IsPlainFileName(fileName))
        return CString();
    char folder[520] = {};
    DWORD needed = 0;
    if (!::GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder),
                                      sizeof folder, &needed))
        return CString();
    return JoinPath(JoinPath(folder, "3"), fileName);
}

} // namespace

FileStamp BaseMedStamp(CVelloraApp& app) {
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    return model ? GetFileStamp(model->ModelDataPath(kModelBaseMed)) : FileStamp();
}

int MarkBaseMedApplied(const char* baseMed) {
    MedFileHeader header;
    if (!CMEDFile(baseMed).ReadHeader(&header))
        return StartUpFileFailure(kResultMedRead, IDS_CAUSE_FILE, baseMed);
    // A file already marked is not written again, so a repeated apply leaves its stamp as it was.
    if (header.bytes[MedFileHeader::kAppliedMark] == 1)
        return kResultOk;
    header.bytes[MedFileHeader::kAppliedMark] = 1;
    // The marked file is made beside the base ".med" and takes its place whole: a mark cut
    // short would leave the model's media unreadable.
    const CString marked = MakeReplacementFile(baseMed);
    if (marked.IsEmpty())
        return StartUpFileFailure(kResultMedRead, IDS_CAUSE_FILE, baseMed);
    // The copy brings the whole file over before the changed header is written into it; if either
    // fails, the unfinished file is deleted.
    if (!::CopyFileA(baseMed, marked, FALSE) || !CMEDFile(marked).WriteHeader(&header)) {
        ::DeleteFileA(marked);
        return StartUpFileFailure(kResultMedRead, IDS_CAUSE_FILE, baseMed);
    }
    if (!ReplaceWithFile(marked, baseMed))
        return StartUpFileFailure(kResultMedRead, IDS_CAUSE_FILE, baseMed);
    return kResultOk;
}

int CopyBaseMedToDriverFolder(const char* baseMed, const c_printer_model& model) {
    const CString name = model.GetInfo().GetValue(kPrnBaseMedName);
    // Empty for a name that is not a plain file name or an unknown driver directory; the failure
    // then cites the bare name, as there is no path.
    const CString target = DriverFolderTarget(name);
    // The driver may read its copy at any time: it is replaced whole or kept as it was.
    if (target.IsEmpty() || !CopyOverFile(baseMed, target))
        return StartUpFileFailure(kResultDriverCopyFailed, IDS_START_DRIVER_COPY, baseMed,
                                  target.IsEmpty() ? name : target);
    return kResultOk;
}

int InstallMediaProfiles(const char* baseMed, const MediaList& media) {
    // Declared before the manager that is given its path, so it is destroyed after it.
    TempFile clip;
    if (clip.Path().IsEmpty() || !CMEDFile(baseMed).ExtractClipSection(clip.Path()))
        return StartUpFileFailure(kResultMedWrite, IDS_CAUSE_FILE, baseMed);
    CCLIPManager manager(clip.Path(), 0);
    CStringArray names;
    for (const MediaEntry& entry : media) {
        if (!(entry.flags & kMediaFlagShown))
            continue;
        // One array serves all shown media, and a single unreadable medium ends the step before
        // any profile is installed.
        if (manager.GetModeNames(static_cast<uint16_t>(entry.clipMediaId), names) < 0)
            return kResultNoArchiveVersion;
    }
    CString failed;
    if (InstallIccProfiles(names, &failed))
        return kResultOk;
    // No name means the colour directory itself was not found, so there is no file to cite.
    if (failed.IsEmpty())
        return kResultIccNotInstalled;
    return StartUpFileFailure(kResultIccNotInstalled, IDS_CAUSE_FILE, failed);
}
