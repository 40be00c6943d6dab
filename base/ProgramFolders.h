// The program's own folder and the system's folders, and the fixed paths of the files the
// program keeps beside itself. Every function here reports failure through its result and
// leaves an empty text behind; a path that does not fit its buffer is a failure, never cut.
#pragma once

#include "classlib/CString.h"

#include <cstddef>

// Size of the path buffers these functions work in (characters, with the NUL).
constexpr int kPathBufferSize = 520;

// The running program's folder (drive and folder of its module file, trailing backslash;
// fails when that folder does not exist) and the user's temporary folder (trailing
// backslash). Size 0: the length plus 1, nothing copied. Length >= size: 0. Otherwise the
// text is copied and its length returned. 0 also when the system call fails.
int GetExeFolder(char* buffer, int size);
int GetTempFolder(char* buffer, int size);

enum FolderKind { kFolderExe = 1, kFolderTemp = 2 };
// kind 1 GetExeFolder, kind 2 GetTempFolder, any other kind 0.
int GetFolderByKind(int kind, char* buffer, int size);

// With a relative name: the program folder, a backslash and the name. Without one (null):
// the program folder without trailing backslash. False for a null buffer, when the module
// file name cannot be had or when the result does not fit.
bool GetModulePath(char* buffer, size_t size, const char* relativeName);

// GetModulePath into a kPathBufferSize buffer; output is set only when it succeeds.
bool GetProgramFolder(CString& output, const char* relativeName);

// Codes of the fixed paths below the program folder.
enum ProgramPathCode {
    kPathCustomFolder = 15,
    kPathDefaultImage = 16,
    kPathVlrInfo = 19,
    kPathWebLibrary = 20,
    kPathHelpFolder = 21,
    kPathRegionList = 22,
    kPathIccFolder = 23,
};
// The path of a code; the empty string for an unknown code or when the folder is unknown.
CString GetProgramPath(int code);

// The file-system path of a shell special folder (CSIDL_...) into a buffer of at least
// MAX_PATH characters; false when the shell has no such folder or no path for it.
bool GetSpecialFolderPath(int csidl, char* buffer);
