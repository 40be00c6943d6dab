// What the add-media pages work out without a window: the media packages and mini ".med" files
// of a folder that fit the installed models, in the order the page lists them; the lines of
// the confirmation page for the files of the last Add; the description of an ICC profile; and
// the work folder of one Add below the archive work folder.
#pragma once

#include "mediadata/archive/ArchiveItem.h"
#include "mediadata/archive/MediaPackage.h"
#include "mediadata/MediaEntry.h"

#include "classlib/CString.h"

#include <windows.h>

#include <functional>
#include <vector>

// The last-write time in local time as "yyyy/mm/dd hh:mm"; "0000/00/00 -1:-1" when it cannot
// be converted.
CString FileDateText(const FILETIME& lastWrite);

// A file of a folder: its path and last-write time.
struct FoundFile {
    CString path;
    FILETIME written;
};
// The files (not folders) of the folder whose names have the extension (with its dot, in any
// letter case), in the order the folder gives them.
std::vector<FoundFile> FilesWithExtension(const char* folder, const char* extension);
// An ".amf" or ".med" file of a folder that the list leaves out: its name, and why: made for a
// printer model that is not installed or not this one, or judged by the one check of its kind
// (DiagnoseContainer, JudgeMiniMed) with the system's error of a file that could not be read.
struct LeftOutFile {
    CString name;
    bool otherModel = false;
    PackageFault fault = kPackageFaultNone;
    DWORD error = 0;
};
// The files the list leaves out, in byte order of their names.
struct ScanLeftOut {
    std::vector<LeftOutFile> files;
};
// What the add and import pages show under their lists: the heading and each file with its
// reason on a line of its own (the reasons the start gives for the same files); empty
// without files.
CString LeftOutText(const std::vector<LeftOutFile>& files);

// The files of folder (sub-folders skipped): media packages of kind '0' for any of the
// headerIds (kind 1), then packages of kind '1' or '2' for modelHeaderId (kind 2), then mini
// ".med" files of modelHeaderId (kind 5); within each group by full path in byte order.
// leftOut, when given, gets the other ".amf" and ".med" files.
std::vector<ArchiveItem> ScanMediaFolder(const char* folder, const std::vector<CString>& headerIds,
                                         const char* modelHeaderId, ScanLeftOut* leftOut = nullptr);

// The region code that stands for every region.
constexpr int kRegionAllRegions = 6;

// What the confirmation page shows for one Add: chosen in processing order, the media the Add
// merged (each matched once, by its source path), the application's support files; guides
// count for regionCode (or every region) in the folder of the UI language's country.
// describe gives a profile's description, kindText the text of a package's kind.
struct AddConfirmationInput {
    const std::vector<ArchiveItem>* chosen = nullptr;
    const MediaList* added = nullptr;
    const std::vector<ArchiveItem>* supportFiles = nullptr;
    int regionCode = 0;
    int uiLanguage = 0;
    std::function<CString(const char* path)> describe;
    std::function<CString(int kind)> kindText;
};
// One line of the confirmation: the file (a chosen file, or a profile or guide a package
// carries, under its heading) or a medium's two names, each in the column of its caption.
struct ConfirmationRow {
    CString file, mediaName, panelName;
};
// The lines, each followed by an empty one.
std::vector<ConfirmationRow> ComposeConfirmationRows(const AddConfirmationInput& input);

// The ASCII text of the profile's 'desc' element; empty when the profile cannot be opened, is
// not valid or has none.
CString GetIccProfileDescription(const char* path);

// A new, empty folder below the archive work folder for the files one Add extracts, so that an
// Add that fails removes its own files and none that an earlier Add left for the apply step.
// 0 and its path (trailing backslash), or 167 when none can be made.
int MakeAddWorkFolder(CString& folder);
