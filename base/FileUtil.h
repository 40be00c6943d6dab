// Whole-file and folder operations over the Win32 file system, and the Win32 file-handle
// functions with their low-level result codes. None of them shows anything; each reports
// through its result. Paths longer than kPathBufferSize characters are refused as failures.
#pragma once

#include "classlib/CString.h"
#include "classlib/Collections.h"
#include "base/ResultCodes.h"

#include <cstdint>
#include <vector>

// Results of the file-handle functions.
enum FileResult {
    kFileOk = 0,
    kFileCannotCreate = 30,
    kFileCannotOpen = 31,
    kFileSeekRefused = 33,
    kFileShortRead = 34,
    kFileShortWrite = 35,
    kFileNotOpen = 36,
    kFileBadOrigin = 37,
};

// True when a find-first search for the path finds anything (wildcards allowed).
bool FileExists(const char* path);
// True when the path names a folder that exists.
bool FolderExists(const char* path);
// The size of what the path finds; 0 when nothing is found, -1 when it does not fit an int.
int GetFileSize32(const char* path);
// -1 when nothing is found; otherwise stores the low 32 bits of the size and returns -1
// when the size is 4 GiB or more, 0 else.
int QueryFileSize(const char* path, DWORD* size);

// The size and last write time of a file, to tell whether something rewrote it between two
// looks; all zero when the path names no file.
struct FileStamp {
    uint64_t size = 0;
    uint64_t written = 0;
    bool operator==(const FileStamp& other) const {
        return size == other.size && written == other.written;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};
FileStamp GetFileStamp(const char* path);

// The handle variable holds INVALID_HANDLE_VALUE while closed. Create and open close what
// it holds first and leave INVALID_HANDLE_VALUE after a failure.
int FileCreate(HANDLE& file, const char* path); // new file, read/write, not shared
int FileOpen(HANDLE& file, const char* path);   // read/write, else read only; not shared
int FileRead(HANDLE& file, void* buffer, DWORD count);
int FileWrite(HANDLE& file, const void* data, DWORD count);
// Origin 0 beginning, 1 current position, 2 end; stores the new position's low 32 bits.
int FileSeek(HANDLE& file, LONG distance, int origin, DWORD* newPosition);
int FileClose(HANDLE& file);

// Closes what a handle variable of the functions above holds when the scope ends.
class FileHandleCloser {
public:
    explicit FileHandleCloser(HANDLE& handle) : m_handle(handle) {}
    ~FileHandleCloser() {
        if (m_handle != INVALID_HANDLE_VALUE)
            FileClose(m_handle);
    }
    FileHandleCloser(const FileHandleCloser&) = delete;
    FileHandleCloser& operator=(const FileHandleCloser&) = delete;

private:
    HANDLE& m_handle;
};

// A new, empty work file ("~VL" prefix) in the user's temporary folder, deleted with the
// object; its path is empty when none could be made.
class TempFile {
public:
    TempFile();
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const CString& Path() const { return m_path; }

private:
    CString m_path;
};

// 0 when the folder exists or is made now (only the last level is made); 200 when it
// cannot be made or when a file of that name is in the way, the thread's last error then
// telling why.
int EnsureDirectory(const char* path);

// The directory search the tree functions walk with: the system's own unless a caller
// (a test) hands in another. A derived search may override any of the three.
class FolderSearch {
public:
    virtual ~FolderSearch() = default;
    virtual HANDLE FindFirst(const char* pattern, WIN32_FIND_DATAA* data);
    virtual BOOL FindNext(HANDLE search, WIN32_FIND_DATAA* data);
    virtual BOOL FindClose(HANDLE search);
    static FolderSearch& System();
};

// Both remove a folder with everything below it. A reparse point (junction, symbolic link)
// is never entered: the link itself is removed and what it points at stays.
// RemoveFolderTree stops at the first file it cannot delete (false, the rest stays);
// false also when the folder cannot be searched. Otherwise whether the folder went.
bool RemoveFolderTree(const char* path, FolderSearch& search = FolderSearch::System());
// DeleteFolderTree deletes what it can and goes on. 0 when the folder cannot be searched,
// otherwise the system's result of removing the folder itself (non-zero when it went).
int DeleteFolderTree(const char* path, FolderSearch& search = FolderSearch::System());

// Appends the full path of every entry of the folder but "." and ".." in the order the
// system gives them; false for a null folder or when the search finds nothing.
bool ListFolder(const char* folder, CStringArray& list);

// Copies with the shell's file operation, silently; the shell's result, 0 on success.
int CopyFileShell(const char* source, const char* target);

// The four parts of the fixed file version of the file's version resource; false when the
// file has none.
bool GetFileVersion(const char* path, WORD* major, WORD* minor, WORD* third, WORD* fourth);
