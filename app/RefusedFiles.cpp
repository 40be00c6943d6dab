/*
 * Gathers, during one start, the pending files that are refused or cannot be read, then moves the
 * refused ones away and words the operator's notice. PassOver and Take note what the models said;
 * SettleUntaken turns those notes into refusals, so it has to run after the last of them. SetAside
 * fills in the new place or the move error of each refused file, and NoticeText prints these, so
 * it comes last. The lists are searched by path text, and a path is entered at most once in each
 * of them.
 */
#include "app/RefusedFiles.h"

#include "app/ErrorMessage.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "base/ResourceText.h"
#include "mediadata/archive/MediaPackage.h"
#include "resources/ResourceIds.h"

#include <algorithm>

namespace {

// Ignores case, as Windows file names do, but compares plain text: a relative and a full path to
// one file count as two files.
bool SamePath(const CString& a, const char* b) {
    return a.CompareNoCase(b) == 0;
}

UINT ReasonText(RefusalReason reason) {
    switch (reason) {
    case kRefusedDamaged:
        return IDS_REFUSED_DAMAGED;
    case kRefusedNotMediaFile:
        return IDS_REFUSED_NOT_MEDIA_FILE;
    case kRefusedClipVersion:
        return IDS_REFUSED_CLIP_VERSION;
    case kRefusedMediaCount:
        return IDS_REFUSED_MEDIA_COUNT;
    case kRefusedNoModel:
        return IDS_REFUSED_NO_MODEL;
    case kRefusedNotConvertible:
        return IDS_REFUSED_NOT_CONVERTIBLE;
    case kRefusedModelData:
        return IDS_REFUSED_MODEL_DATA;
    case kRefusedNotPackage:
        return IDS_REFUSED_NOT_PACKAGE;
    case kRefusedUnpackable:
        return IDS_REFUSED_UNPACKABLE;
    }
    // Each enumerator has its case above, so this serves a value outside the enumeration.
    return IDS_REFUSED_DAMAGED;
}

// A name in folder that no file holds yet: the file's own, else "<name> (<n>)<extension>".
CString FreeTarget(const CString& folder, const CString& name) {
    CString target = JoinPath(folder, name);
    const int dot = name.ReverseFind('.');
    // The last dot parts the name, so "a.b.med" gives "a.b" and ".med". A name whose only dot
    // comes first, such as ".med", counts as all stem.
    const CString stem = dot > 0 ? name.Left(dot) : name;
    const CString extension = dot > 0 ? name.Mid(dot) : CString();
    // With "x.med" taken, "x (2).med" is tried next, then "x (3).med". The search ends after 9999
    // even if that name is taken too, so the result is not certain to be free and the caller's
    // move must not overwrite.
    for (int n = 2; FileExists(target) && n < 10000; ++n) {
        CString numbered;
        numbered.Format("%s (%d)%s", stem.GetString(), n, extension.GetString());
        target = JoinPath(folder, numbered);
    }
    return target;
}

} // namespace

RefusalReason RefusalOf(PackageFault fault) {
    switch (fault) {
    case kPackageFaultMediaFile:
        return kRefusedNotMediaFile;
    case kPackageFaultMediaCount:
        return kRefusedMediaCount;
    case kPackageFaultNotPackage:
        return kRefusedNotPackage;
    case kPackageFaultUnpackable:
        return kRefusedUnpackable;
    // A file that could not be read would land here as damaged as well, so a caller has to sort
    // out kPackageFaultNotRead first, as SettleUntaken does.
    default:
        return kRefusedDamaged;
    }
}

CString RefusalText(RefusalReason reason) {
    return LoadText(ReasonText(reason));
}

CString NotReadText(DWORD error) {
    CString text;
    text.Format(LoadText(IDS_FILE_NOT_READ), SystemErrorText(error).GetString());
    return text;
}

void RefusedFiles::Keep(const char* path, DWORD error) {
    // Holds looks in both lists: a file refused before is not kept now, and the other way round in
    // Refuse.
    if (!Holds(path))
        m_kept.push_back({path, error});
}

void RefusedFiles::Refuse(const char* path, RefusalReason reason) {
    if (!Holds(path))
        m_files.push_back({path, reason, CString(), 0});
}

void RefusedFiles::PassOver(const char* path, RefusalReason reason) {
    auto found = std::find_if(m_passed.begin(), m_passed.end(),
                              [path](const Passed& p) { return SamePath(p.path, path); });
    // The first reason stays unless a later one is the CLIP version. No model followed by CLIP
    // version ends as CLIP version, and so does the reverse order.
    if (found == m_passed.end())
        m_passed.push_back({path, reason});
    else if (reason == kRefusedClipVersion)
        found->reason = reason; // what one model's files hold tells more than another's header
}

void RefusedFiles::Take(const char* path) {
    // An earlier PassOver entry is left in place. SettleUntaken asks for taken files first, so it
    // does not matter whether a model passed the file over before or after another took it.
    if (std::none_of(m_taken.begin(), m_taken.end(),
                     [path](const CString& t) { return SamePath(t, path); }))
        m_taken.push_back(path);
}

void RefusedFiles::SettleUntaken(const std::vector<CString>& pending) {
    for (const CString& path : pending) {
        if (Holds(path) || std::any_of(m_taken.begin(), m_taken.end(),
                                       [&path](const CString& t) { return SamePath(t, path); }))
            continue;
        DWORD error = 0;
        // The container is examined before the models' reasons are used: a fault of the content
        // outweighs what a model said, and a read error keeps the file instead of refusing it.
        const PackageFault fault = DiagnoseContainer(path, &error);
        if (fault == kPackageFaultNotRead) {
            Keep(path, error);
            continue;
        }
        if (IsContentFault(fault)) {
            Refuse(path, RefusalOf(fault));
            continue;
        }
        auto passed = std::find_if(m_passed.begin(), m_passed.end(),
                                   [&path](const Passed& p) { return SamePath(p.path, path); });
        // Reached by a file whose container shows no such fault. Without an entry in m_passed no
        // model gave a reason, which is told as no installed model.
        Refuse(path, passed != m_passed.end() ? passed->reason : kRefusedNoModel);
    }
}

bool RefusedFiles::Holds(const char* path) const {
    return std::any_of(m_files.begin(), m_files.end(),
                       [path](const File& f) { return SamePath(f.path, path); }) ||
           std::any_of(m_kept.begin(), m_kept.end(),
                       [path](const Kept& k) { return SamePath(k.path, path); });
}

void RefusedFiles::SetAside(const char* folder) {
    // Kept files alone do not cause the folder to be made.
    if (m_files.empty())
        return;
    const bool folderMade = EnsureDirectory(folder) == 0;
    // Read directly after the failed call, before another system call can replace it. Every file
    // not yet moved then gets this one error without a move being tried.
    const DWORD folderError = folderMade ? 0 : ::GetLastError();
    for (File& file : m_files) {
        // Files moved by an earlier call are skipped, while those whose move failed are tried
        // again.
        if (!file.setAsideTo.IsEmpty())
            continue;
        if (!folderMade) {
            // When the system left no error code, this one stands in, so the notice does not give
            // error 0 as the cause.
            file.moveError = folderError ? folderError : ERROR_PATH_NOT_FOUND;
            continue;
        }
        // The move is made without the replace flag: if the name is taken after all, it fails and
        // is told in the notice, and the file already there stays as it is.
        const CString target = FreeTarget(folder, GetFileNamePart(file.path));
        // One volume: a rename, which either moves the file whole or leaves it where it was.
        if (::MoveFileExA(file.path, target, 0))
            file.setAsideTo = target;
        else
            file.moveError = ::GetLastError();
    }
}

CString RefusedFiles::NoticeText() const {
    CString text;
    if (!m_files.empty())
        text = LoadText(IDS_REFUSED_NOTICE);
    for (const File& file : m_files) {
        CString line;
        if (!file.setAsideTo.IsEmpty())
            line.Format(LoadText(IDS_REFUSED_SET_ASIDE), file.path.GetString(),
                        RefusalText(file.reason).GetString(), file.setAsideTo.GetString());
        else
            line.Format(LoadText(IDS_REFUSED_NOT_SET_ASIDE), file.path.GetString(),
                        RefusalText(file.reason).GetString(),
                        SystemErrorText(file.moveError).GetString());
        text += "\n\n" + line;
    }
    // The blank line parts this heading from the refused files above; without any, the heading
    // opens the text. With both lists empty the result is an empty text.
    if (!m_kept.empty())
        text += (text.IsEmpty() ? "" : "\n\n") + LoadText(IDS_KEPT_NOTICE);
    for (const Kept& file : m_kept) {
        CString line;
        line.Format(LoadText(IDS_KEPT_FILE), file.path.GetString(),
                    NotReadText(file.error).GetString());
        text += "\n\n" + line;
    }
    return text;
}
