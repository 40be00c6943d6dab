// Path and file-name handling over ANSI paths with backslash separators: splitting a path
// into its parts and building it again, the file-name and folder parts, rewriting between
// slash and backslash forms, and the check of a file name the user typed.
// Every search for a separator is multibyte-aware.
#pragma once

#include "classlib/CString.h"

#include <cstddef>

// The four parts of a path. The folder keeps its trailing separator, the extension its dot.
struct PathParts {
    CString drive;     // "C:" or empty
    CString folder;    // at most kMaxPathPart characters
    CString name;      // at most kMaxPathPart characters
    CString extension; // at most kMaxPathPart characters
};

// Longest folder, name or extension a path may have; a longer one refuses the whole path.
constexpr int kMaxPathPart = 255;

// Splits a path as the C runtime does ("\" and "/" both separate, a drive is a letter and a
// colon). 0, EINVAL for a null path, ERANGE when a part is longer than kMaxPathPart (the
// parts are then all empty).
int SplitPathParts(const char* path, PathParts& parts);

// Splits the path and builds output from its parts, each given part (not null) replacing
// the split one. 0, EINVAL for a null output or path, ERANGE when a split part is too long
// or the result does not fit; output holds the empty string after every failure.
int RebuildPath(char* output, size_t outputSize, const char* path, const char* drive,
                const char* folder, const char* name, const char* extension);

// The text after the last backslash (the whole path when there is none); empty for null.
CString GetFileNamePart(const char* path);
// The text before the last backslash, without it (the whole path when there is none).
CString GetFolderPart(const char* path);
// The name of the folder that holds the file: "US" for "x\US\page.html".
CString ContainingFolderName(const char* path);

// Joins the non-empty parts of path between "/" (toBackslash) or "\" (otherwise) with the
// other separator into output. Returns the number of separators written, -1 for null.
int RewriteSeparators(const char* path, CString& output, bool toBackslash);

// Result codes of ValidateFileName.
enum FileNameCheck {
    kFileNameOk = 0,
    kFileNameEmpty = 1,
    kFileNameBadChar = 2,
    kFileNameReserved = 3,
    kFileNameLeadingDot = 4,
};

// Checks a file name (no folder), trimmed of white space at both ends. The name may be a
// string-resource id (MAKEINTRESOURCE), whose text from the resource handle is checked.
int ValidateFileName(const char* name);

// A name from outside (an information file, a package) that becomes part of a path or a
// driver entry: one plain file name, no folder, drive or stream part. False for null.
bool IsPlainFileName(const char* name);
