// What the archive pages decide without their windows: which media archives of a folder the
// import page lists and whether each can be used with the current model, the archive name the
// export page proposes for a medium, and the check of the names the operator leaves there.
#pragma once

#include "classlib/CString.h"
#include "mediadata/archive/ArchiveItem.h"
#include "mediadata/MediaEntry.h"
#include "ui/pages/AddMediaFiles.h"

#include <windows.h>

#include <vector>

class CFunction;

// A listed archive: its item (path, kind 3, date text, the panel name of its medium as the
// display name) and whether the current model can use it.
struct FoundArchive {
    ArchiveItem item;
    bool available = false;
};

// The "*.am1" files of folder that pass the archive check and unpack, in ascending byte order
// of their paths; an archive is unavailable when the converter fails on it or judges it not
// usable for the model of that folder name. The work folder is removed after the unpacking.
// The number found; -1 without a folder. leftOut, when given, gets the "*.am1" files that
// failed the check or did not unpack, each with why, in byte order of their names.
int FindMediaArchives(CFunction& function, const char* folder, const char* modelFolderName,
                      int uiLanguage, std::vector<FoundArchive>& found,
                      std::vector<LeftOutFile>* leftOut = nullptr);

// The desktop folder with its trailing backslash, where both pages start; empty when the
// shell has none.
CString DesktopFolder();

// The archive file name proposed for a medium: its ASCII panel name and ".am1", each "/" and
// "," made "_" so that the name stays one plain file name.
CString ProposedArchiveName(const MediaEntry& medium);

// The first of the names that cannot be used, with the message that says why; row -1 when all
// can. Names differing only in letter case name one file, so they count as the same name.
struct ArchiveNameProblem {
    int row = -1;
    UINT messageId = 0;
    bool formatted = false; // the message takes the name
};
ArchiveNameProblem CheckArchiveNames(const std::vector<CString>& names);
