/*
 * Wraps the Windows file calls for queries, exclusive reading and writing through a handle,
 * temporary files, folder trees, shell copies and version numbers. The File functions share a
 * handle that the caller owns: FileCreate or FileOpen sets it, the others refuse it when it is not
 * open, and FileClose resets it. The two tree removers walk folders through a FolderSearch passed
 * in by the caller, and both delete links without following them. Results follow several
 * conventions, from bool to result codes, so check each function before testing its value.
 */
#include "base/FileUtil.h"

#include "classlib/Mbcs.h"
#include "base/PathNames.h"
#include "base/ProgramFolders.h"
#include "base/ResultCodes.h"

#include <shellapi.h>
#include <winver.h>

#include <cstring>

namespace {

// Strictly less, because the terminating NUL needs a place in a buffer of kPathBufferSize too.
bool Fits(const CString& path) {
    return path.GetLength() < kPathBufferSize;
}

bool IsDots(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool IsFolder(const WIN32_FIND_DATAA& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A junction or folder link carries the directory flag as well, so the tree walks must test both
// before they descend.
bool IsLink(const WIN32_FIND_DATAA& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Removes one entry that is not walked into: a file, or a link that stands for a folder
// (RemoveDirectory takes the link away, not what it points at).
bool RemoveEntry(const CString& path, const WIN32_FIND_DATAA& data) {
    if (IsFolder(data))
        return RemoveDirectoryA(path) != 0;
    return DeleteFileA(path) != 0;
}

// Reads the directory entry without opening the file, so a file that another program holds
// exclusively still answers. On failure size is left unset, and callers must not use it.
bool FindFirstSize(const char* path, ULONGLONG& size) {
    if (!path)
        return false;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(path, &data);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    FindClose(h);
    size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

} // namespace

bool FileExists(const char* path) {
    ULONGLONG size;
    return FindFirstSize(path, size);
}

bool FolderExists(const char* path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int GetFileSize32(const char* path) {
    ULONGLONG size;
    if (!FindFirstSize(path, size))
        return 0;
    // A size that an int cannot hold would come back negative or cut: say so plainly.
    return size > 0x7FFFFFFFULL ? -1 : static_cast<int>(size);
}

// Returns -1 both for a missing file and for one of 4 GB or more, but only the second case writes
// size, with the low 32 bits: 4294967297 bytes store 1.
int QueryFileSize(const char* path, DWORD* size) {
    ULONGLONG found;
    if (!FindFirstSize(path, found))
        return -1;
    if (size)
        *size = static_cast<DWORD>(found);
    return (found >> 32) ? -1 : 0;
}

// A null path or a failed query returns the stamp just as it was constructed. The two 32-bit
// halves are joined so that stamps can be compared as plain numbers.
FileStamp GetFileStamp(const char* path) {
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path && GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        stamp.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        stamp.written = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
                        data.ftLastWriteTime.dwLowDateTime;
    }
    return stamp;
}

// Closes whatever the handle held before, so the variable must be initialised: to an open handle,
// null or INVALID_HANDLE_VALUE. The share mode of 0 keeps others from opening the file until
// FileClose.
int FileCreate(HANDLE& file, const char* path) {
    FileClose(file);
    if (!path)
        return kFileCannotCreate;
    // The result is ignored because usually there is no old file; one that cannot be removed is
    // left for CreateFileA to judge.
    DeleteFileA(path);
    file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_ARCHIVE, nullptr);
    return file == INVALID_HANDLE_VALUE ? kFileCannotCreate : kFileOk;
}

int FileOpen(HANDLE& file, const char* path) {
    FileClose(file);
    if (!path)
        return kFileCannotOpen;
    file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    // A read-only file or medium refuses write access, so a second try asks for reading alone. The
    // caller gets kFileOk either way, and a later FileWrite on such a handle reports
    // kFileShortWrite.
    if (file == INVALID_HANDLE_VALUE)
        file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    return file == INVALID_HANDLE_VALUE ? kFileCannotOpen : kFileOk;
}

int FileRead(HANDLE& file, void* buffer, DWORD count) {
    if (file == INVALID_HANDLE_VALUE || file == nullptr)
        return kFileNotOpen;
    DWORD done = 0;
    // ReadFile succeeds at the end of the file with fewer bytes, so the count must be compared
    // too. Asking for 100 bytes with 60 left gives kFileShortRead, with those 60 in the buffer and
    // the position moved past them.
    if (!ReadFile(file, buffer, count, &done, nullptr) || done != count)
        return kFileShortRead;
    return kFileOk;
}

int FileWrite(HANDLE& file, const void* data, DWORD count) {
    if (file == INVALID_HANDLE_VALUE || file == nullptr)
        return kFileNotOpen;
    DWORD done = 0;
    if (!WriteFile(file, data, count, &done, nullptr) || done != count)
        return kFileShortWrite;
    return kFileOk;
}

int FileSeek(HANDLE& file, LONG distance, int origin, DWORD* newPosition) {
    if (file == INVALID_HANDLE_VALUE || file == nullptr)
        return kFileNotOpen;
    DWORD method;
    switch (origin) {
    case 0:
        method = FILE_BEGIN;
        break;
    case 1:
        method = FILE_CURRENT;
        break;
    case 2:
        method = FILE_END;
        break;
    default:
        return kFileBadOrigin;
    }
    LARGE_INTEGER move;
    // The signed distance widens to 64 bits with its sign, so -16 with origin 2 lands 16 bytes
    // before the end. A target before the start of the file is refused by the system.
    move.QuadPart = distance;
    LARGE_INTEGER now;
    if (!SetFilePointerEx(file, move, &now, method))
        return kFileSeekRefused;
    if (newPosition)
        *newPosition = static_cast<DWORD>(now.QuadPart);
    return kFileOk;
}

int FileClose(HANDLE& file) {
    if (file != INVALID_HANDLE_VALUE && file != nullptr)
        CloseHandle(file);
    // The reset makes a second FileClose do nothing instead of closing a handle value that Windows
    // may have given out again.
    file = INVALID_HANDLE_VALUE;
    return kFileOk;
}

// GetTempFileNameA creates the file as well as naming it, and the destructor deletes it. When
// either step fails m_path stays empty, which users of the object must check for.
TempFile::TempFile() {
    char folder[kPathBufferSize] = {};
    char path[MAX_PATH] = {};
    if (GetTempFolder(folder, sizeof folder) > 0 && GetTempFileNameA(folder, "~VL", 0, path))
        m_path = path;
}

TempFile::~TempFile() {
    if (!m_path.IsEmpty())
        DeleteFileA(m_path);
}

// Creates the last folder of the path only; its parent must exist, or CreateDirectoryA fails.
int EnsureDirectory(const char* path) {
    if (!path || !*path)
        return kResultFolderNotCreated;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return 0;
        // The attribute query succeeded, so no error is set yet: this tells the caller that a file
        // occupies the name.
        SetLastError(ERROR_ALREADY_EXISTS);
        return kResultFolderNotCreated;
    }
    if (CreateDirectoryA(path, nullptr))
        return 0;
    const DWORD error = GetLastError();
    // Someone else may have made it in the meantime.
    attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    // The caller tells why the folder is missing: the creation's cause, not the look after it.
    SetLastError(error);
    return kResultFolderNotCreated;
}

HANDLE FolderSearch::FindFirst(const char* pattern, WIN32_FIND_DATAA* data) {
    return FindFirstFileA(pattern, data);
}

BOOL FolderSearch::FindNext(HANDLE search, WIN32_FIND_DATAA* data) {
    return FindNextFileA(search, data);
}

BOOL FolderSearch::FindClose(HANDLE search) {
    // The global qualifier is needed: without it the method would call itself.
    return ::FindClose(search);
}

FolderSearch& FolderSearch::System() {
    static FolderSearch system;
    return system;
}

// Deletes the contents depth first, then the folder, and stops at the first file or link that will
// not go. The result of a subfolder is not looked at here: whatever stays behind in it makes the
// final RemoveDirectoryA fail, so the outermost call still returns false.
bool RemoveFolderTree(const char* path, FolderSearch& search) {
    if (!path || !*path)
        return false;
    CString folder = WithTrailingBackslash(CString(path));
    CString pattern = folder + "*.*";
    if (!Fits(pattern))
        return false;
    WIN32_FIND_DATAA data;
    HANDLE h = search.FindFirst(pattern, &data);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    do {
        if (IsDots(data.cFileName))
            continue;
        CString entry = folder + data.cFileName;
        // Walking into a link would delete the files of the folder it points at, which lies
        // outside this tree.
        if (IsFolder(data) && !IsLink(data)) {
            RemoveFolderTree(entry, search);
            continue;
        }
        // A file, or a link: one entry that must go before the folder can.
        if (!Fits(entry) || !RemoveEntry(entry, data)) {
            search.FindClose(h);
            return false;
        }
    } while (search.FindNext(h, &data));
    // The search keeps the folder open, so it must be closed before the folder can be removed.
    search.FindClose(h);
    return RemoveDirectoryA(folder) != 0;
}

// Unlike RemoveFolderTree this goes on past entries it cannot delete and removes as much as
// possible. Nonzero means that the folder itself is gone; 0 covers a missing folder, an unusable
// path and leftovers alike.
int DeleteFolderTree(const char* path, FolderSearch& search) {
    if (!path)
        return 0;
    CString folder(path);
    // Only a backslash that is a character of its own is cut, never a trail byte.
    while (!folder.IsEmpty() && folder.ReverseFind('\\') == folder.GetLength() - 1)
        folder = folder.Left(folder.GetLength() - 1);
    if (folder.IsEmpty())
        return 0;
    CString pattern = folder + "\\*.*";
    if (!Fits(pattern))
        return 0;
    WIN32_FIND_DATAA data;
    HANDLE h = search.FindFirst(pattern, &data);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (IsDots(data.cFileName))
            continue;
        CString entry = folder + "\\" + data.cFileName;
        // An entry with too long a path is skipped and stays, so the removal of this folder at the
        // end fails and the result is 0.
        if (!Fits(entry))
            continue;
        if (IsFolder(data) && !IsLink(data))
            DeleteFolderTree(entry, search);
        else
            RemoveEntry(entry, data);
    } while (search.FindNext(h, &data));
    search.FindClose(h);
    return RemoveDirectoryA(folder);
}

// Appends full paths, subfolders included, in the order the file system gives them. The list is
// neither emptied nor sorted, and subfolders are not entered.
bool ListFolder(const char* folder, CStringArray& list) {
    if (!folder)
        return false;
    CString base = WithTrailingBackslash(CString(folder));
    CString pattern = base + "*.*";
    if (!Fits(pattern))
        return false;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    do {
        if (!IsDots(data.cFileName))
            list.Add(base + data.cFileName);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    return true;
}

int CopyFileShell(const char* source, const char* target) {
    if (!source || !target)
        return ERROR_INVALID_PARAMETER;
    // The shell takes lists of paths, each ended by a NUL and the list by another.
    std::string from(source);
    // Without the second NUL the shell would read on past the path and take what follows for
    // another name.
    from.append(2, '\0');
    std::string to(target);
    to.append(2, '\0');
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    // Runs without any window: existing targets are overwritten and missing folders made without
    // asking, so the return value is the caller's only sign of failure, with 0 for success.
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
    return SHFileOperationA(&op);
}

// Reads the fixed version block of a program file, where each 32-bit word packs two numbers:
// 0x00020005 in dwFileVersionMS gives major 2 and minor 5. Null may be passed for parts not
// wanted, and on false none of them is written.
bool GetFileVersion(const char* path, WORD* major, WORD* minor, WORD* third, WORD* fourth) {
    if (!path)
        return false;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0)
        return false;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data()))
        return false;
    // VerQueryValueA returns a pointer into block, so info is valid only as long as block lives
    // and is left unresized.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &infoSize) || !info ||
        infoSize < sizeof(VS_FIXEDFILEINFO))
        return false;
    if (major)
        *major = HIWORD(info->dwFileVersionMS);
    if (minor)
        *minor = LOWORD(info->dwFileVersionMS);
    if (third)
        *third = HIWORD(info->dwFileVersionLS);
    if (fourth)
        *fourth = LOWORD(info->dwFileVersionLS);
    return true;
}
