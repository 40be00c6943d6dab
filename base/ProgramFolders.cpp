/*
 * Finds the folder of the running module, the temporary folder and shell folders, and builds fixed
 * paths below the module's folder. Two routes start at ModuleFolder: GetExeFolder also checks that
 * the folder exists and answers by CopyOut's size rule, while GetModulePath skips that check and
 * answers true or false. GetProgramPath reaches GetModulePath through GetProgramFolder and appends
 * the names its code selects. No state is kept, so each call asks the system afresh.
 */
#include "base/ProgramFolders.h"

#include "classlib/Mbcs.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"

#include <shlobj.h>

#include <cstdio>
#include <cstring>

namespace {

// The size rule every folder function follows.
int CopyOut(const CString& text, char* buffer, int size) {
    int len = text.GetLength();
    // A caller can ask with size 0 first and allocate the result: "C:\Tools\" has 9 characters, so
    // it answers 10, and a second call with size 10 copies the text and returns 9.
    if (size == 0)
        return len + 1;
    if (!buffer || size < 0)
        return 0;
    buffer[0] = '\0';
    // Equal is already too long, because the NUL needs a place: 9 characters into size 9 give 0
    // and an empty buffer.
    if (len == 0 || len >= size)
        return 0;
    std::memcpy(buffer, text.GetString(), static_cast<size_t>(len) + 1);
    return len;
}

// Drive and folder of the running module, with the folder's trailing backslash. False when
// the name cannot be had whole or its folder is longer than a split part may be.
bool ModuleFolder(CString& folder) {
    char path[kPathBufferSize];
    DWORD n = GetModuleFileNameA(nullptr, path, kPathBufferSize);
    // A name that was cut comes back with the buffer size as its length, so this test catches
    // truncation as well as failure.
    if (n == 0 || n >= static_cast<DWORD>(kPathBufferSize))
        return false;
    PathParts parts;
    if (SplitPathParts(path, parts) != 0 || parts.folder.IsEmpty())
        return false;
    folder = parts.drive + parts.folder;
    return true;
}

bool EndsWithBackslash(const CString& text) {
    int pos = text.ReverseFind('\\');
    // Without a backslash pos is -1, which for an empty text equals length - 1; the test for pos
    // >= 0 keeps that from counting as a match.
    return pos >= 0 && pos == text.GetLength() - 1;
}

// The shell's append rule: exactly one backslash between the parts.
CString JoinPath(const CString& folder, const char* part) {
    while (*part == '\\')
        ++part;
    return WithTrailingBackslash(folder) + part;
}

} // namespace

int GetExeFolder(char* buffer, int size) {
    CString folder;
    if (!ModuleFolder(folder)) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    // The check comes before CopyOut, so even a size query gets 0 when the folder is gone.
    DWORD attributes = GetFileAttributesA(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return CopyOut(folder, buffer, size);
}

int GetTempFolder(char* buffer, int size) {
    char path[kPathBufferSize];
    DWORD n = GetTempPathA(kPathBufferSize, path);
    // For a buffer that is too small the call returns the size it needs, and path must then not be
    // used.
    if (n == 0 || n >= static_cast<DWORD>(kPathBufferSize)) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return CopyOut(WithTrailingBackslash(CString(path)), buffer, size);
}

int GetFolderByKind(int kind, char* buffer, int size) {
    switch (kind) {
    case kFolderExe:
        return GetExeFolder(buffer, size);
    case kFolderTemp:
        return GetTempFolder(buffer, size);
    default:
        return 0;
    }
}

bool GetModulePath(char* buffer, size_t size, const char* relativeName) {
    if (!buffer || size == 0)
        return false;
    buffer[0] = '\0';
    CString folder;
    if (!ModuleFolder(folder))
        return false;
    CString result;
    // Null and "" differ: only null takes the branch that strips the trailing backslash.
    if (relativeName) {
        result = WithTrailingBackslash(folder) + relativeName;
    } else {
        result = folder;
        // "C:\" keeps its backslash: without it the text would mean the drive's current folder.
        if (EndsWithBackslash(result) && result.GetLength() > 3)
            result = result.Left(result.GetLength() - 1);
    }
    if (static_cast<size_t>(result.GetLength()) >= size)
        return false;
    std::memcpy(buffer, result.GetString(), static_cast<size_t>(result.GetLength()) + 1);
    return true;
}

bool GetProgramFolder(CString& output, const char* relativeName) {
    char buffer[kPathBufferSize];
    if (!GetModulePath(buffer, sizeof buffer, relativeName))
        return false;
    output = buffer;
    return true;
}

CString GetProgramPath(int code) {
    const char* first = nullptr;
    const char* second = nullptr;
    switch (code) {
    case kPathCustomFolder:
        first = "Custom";
        break;
    case kPathDefaultImage:
        first = "Custom";
        second = "Default.tif";
        break;
    case kPathVlrInfo:
        first = "vlr_info";
        break;
    case kPathWebLibrary:
        first = "ovwweb.dll";
        break;
    case kPathHelpFolder:
        first = "Custom";
        second = "Help\\html";
        break;
    case kPathRegionList:
        first = "region.txt";
        break;
    case kPathIccFolder:
        first = "icc";
        break;
    default:
        return CString();
    }
    CString folder;
    if (!GetProgramFolder(folder, nullptr))
        return CString();
    // With the program in C:\App, kPathHelpFolder gives C:\App\Custom and then
    // C:\App\Custom\Help\html. Only the folder has to fit the fixed buffer; the joined path may be
    // longer.
    CString path = JoinPath(folder, first);
    if (second)
        path = JoinPath(path, second);
    return path;
}

bool GetSpecialFolderPath(int csidl, char* buffer) {
    if (!buffer)
        return false;
    buffer[0] = '\0';
    // FALSE asks the shell not to create a folder that is missing.
    if (!SHGetSpecialFolderPathA(nullptr, buffer, csidl, FALSE)) {
        buffer[0] = '\0';
        return false;
    }
    return buffer[0] != '\0';
}
