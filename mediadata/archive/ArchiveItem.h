// ArchiveItem: one file found in a folder or taken out of a media archive or package, with
// what the pages and media operations need to know of it: its path, its kind, its date for
// listings, the container it came from and, inside that container, its top folder and the
// region that its folders name. The helpers give the kind and the region the way the
// extraction assigns them.
#pragma once

#include "classlib/CString.h"

enum ArchiveItemKind {
    kItemOther = 0,
    kItemSetupPackage = 1,   // media package of kind '0'
    kItemAddPackage = 2,     // media package of kind '1' or '2'
    kItemMediaArchive = 3,   // ".am1"
    kItemPackageBaseMed = 4, // ".med" from a package of kind '0'
    kItemMed = 5,            // any other ".med"
    kItemIcc = 6,
    kItemHtml = 7,
    kItemCsv = 8,
    kItemMit = 9,
    kItemNoExtension = 10,
};

struct ArchiveItem {
    CString path; // full path; for a file taken out of a container, the extracted copy
    int kind = kItemOther;
    CString dateText; // last-write time "%04d/%02d/%02d %02d:%02d" (folder listings)
    CString containerPath;
    int regionId = 0;    // region named by the file's folders in the container; 0 none or "common"
    CString displayName; // empty unless the caller sets it (the archive list shows it)
    CString folderInContainer; // the first folder of the file's path in the container
};

// The kind of a file taken out of a container of the given kind character, by the
// extension of its name (after the last "." of the last path part, without regard to case).
int ArchiveItemKindFor(const char* relativePath, char containerKind);

// For a relative path inside a container ("\" or "/" between folders): folder gets its first
// folder (empty when the path has none); the result is the region id of the first of the
// following folders that names a known region, 0 when none does or the first folder is
// "common".
int ArchiveFolderRegion(const char* relativePath, CString& folder);
