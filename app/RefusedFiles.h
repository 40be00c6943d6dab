// The pending files of a start that can never be taken in because of what they hold: damaged,
// no media file at all, holding paths no folder can take, of the other CLIP data version,
// holding other than one medium, of no installed model or refused by the archive converter.
// They are set aside into the program folder's folder of refused files, so that the start goes
// on and no later start trips over them again, and the operator is told once which files, why
// and where they are now. A pending file that cannot be read is no such file: it is kept where
// it is for the next start and told with the system's cause. The reasons are the texts the add
// and import pages give for the same files.
#pragma once

#include "classlib/CString.h"
#include "mediadata/archive/MediaPackage.h"

#include <windows.h>

#include <vector>

// The folder of refused files in the program folder.
constexpr char kRefusedFolderName[] = "Refused";

enum RefusalReason : int {
    kRefusedDamaged,        // a container that does not hold together
    kRefusedNotMediaFile,   // a ".med" that is damaged or no mini ".med" of its model
    kRefusedClipVersion,    // media data of the other CLIP version than the model's
    kRefusedMediaCount,     // a mini ".med" holding other than one medium
    kRefusedNoModel,        // made for no installed model
    kRefusedNotConvertible, // the archive converter can adapt it to no installed model
    kRefusedModelData,      // a set-up package whose model data cannot be set up
    kRefusedNotPackage,     // no media package or archive at all
    kRefusedUnpackable,     // entries that no folder can take
};

// The reason of a fault of the file's own content.
RefusalReason RefusalOf(PackageFault fault);
// The sentence that gives the reason.
CString RefusalText(RefusalReason reason);
// The sentence for a file that could not be read, with the system's text of the error.
CString NotReadText(DWORD error);

class RefusedFiles {
public:
    // The file can never be taken in; the first reason given stays.
    void Refuse(const char* path, RefusalReason reason);
    // The file could not be read: it stays for the next start, which tries it again.
    void Keep(const char* path, DWORD error);
    // A model did not take the file; unless another model takes it, it is refused in the end
    // for the most telling reason a model gave.
    void PassOver(const char* path, RefusalReason reason);
    // A model took the file in: no reason a model gave to pass it over refuses it.
    void Take(const char* path);
    // Refuses every file of pending that no model took and that is not refused yet: for the
    // reason a model gave, or as damaged when it does not hold together as a container, or
    // as of no model when no model looked at it.
    void SettleUntaken(const std::vector<CString>& pending);

    // Whether the file is refused or kept: this start takes it in nowhere.
    bool Holds(const char* path) const;
    bool Empty() const { return m_files.empty() && m_kept.empty(); }
    // Whether a file could not be read (and so not be told from a set-up package).
    bool KeepsAny() const { return !m_kept.empty(); }

    // Moves every refused file into folder (made when missing) under its own name, one that
    // is taken there getting a number. A move that fails leaves the file where it was and is
    // told in the notice.
    void SetAside(const char* folder);
    // The operator's notice: every refused file, why, and where it is now; every kept file and
    // why it could not be read.
    CString NoticeText() const;

private:
    struct File {
        CString path;
        RefusalReason reason;
        CString setAsideTo; // empty until moved
        DWORD moveError = 0;
    };
    struct Passed {
        CString path;
        RefusalReason reason;
    };
    std::vector<File> m_files;
    std::vector<Passed> m_passed;
    std::vector<CString> m_taken;
    struct Kept {
        CString path;
        DWORD error;
    };
    std::vector<Kept> m_kept;
};
