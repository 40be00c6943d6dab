/*
 * Rewrites files by preparing the new content in a temporary file and moving that over the target.
 * ReplaceFileContent and CopyOverFile both get the file from MakeReplacementFile, fill it and
 * finish with ReplaceWithFile. Whichever step fails deletes the temporary file.
 */
#include "base/FileReplace.h"

#include "base/PathNames.h"

CString MakeReplacementFile(const char* targetPath) {
    if (!targetPath || !*targetPath)
        return CString();
    CString folder, name;
    SplitPath(targetPath, folder, name);
    // A bare file name has no folder part, and its target lies in the current folder.
    if (folder.IsEmpty())
        folder = ".\\";
    char temp[MAX_PATH];
    // With a unique number of 0 Windows picks a free name and creates the file at once, which
    // reserves the name. From here on the file exists and has to be moved or deleted.
    if (!GetTempFileNameA(folder, "~VL", 0, temp))
        return CString();
    return CString(temp);
}

bool ReplaceWithFile(const char* tempPath, const char* targetPath) {
    if (!tempPath || !targetPath)
        return false;
    if (MoveFileExA(tempPath, targetPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return true;
    // DeleteFileA may overwrite the last error, so the cause of the failed move is saved and put
    // back.
    DWORD error = GetLastError();
    DeleteFileA(tempPath);
    SetLastError(error);
    return false;
}

bool ReplaceFileContent(const char* targetPath, const void* data, size_t size) {
    CString temp = MakeReplacementFile(targetPath);
    if (temp.IsEmpty())
        return false;
    HANDLE h =
        CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileA(temp);
        return false;
    }
    const char* p = static_cast<const char*>(data);
    bool ok = true;
    while (ok && size > 0) {
        // WriteFile counts in 32 bits while size may be wider, so the data goes out in pieces of
        // at most 256 MB: 600 MB takes 256, 256 and 88.
        DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        ok = WriteFile(h, p, chunk, &written, nullptr) && written == chunk;
        p += chunk;
        size -= chunk;
    }
    // CloseHandle stands first so that it runs even after a failed write; an open handle would
    // block the deletion below.
    ok = CloseHandle(h) && ok;
    if (!ok) {
        DWORD error = GetLastError();
        DeleteFileA(temp);
        SetLastError(error);
        return false;
    }
    return ReplaceWithFile(temp, targetPath);
}

bool CopyOverFile(const char* source, const char* targetPath) {
    if (!source || !*source)
        return false;
    const CString temp = MakeReplacementFile(targetPath);
    if (temp.IsEmpty())
        return false;
    if (!CopyFileA(source, temp, FALSE)) {
        DeleteFileA(temp);
        return false;
    }
    // CopyFileA carries the source's attributes over, so a read-only source would otherwise leave
    // a read-only target.
    SetFileAttributesA(temp, FILE_ATTRIBUTE_NORMAL);
    // MoveFileExA refuses to replace a read-only file. This waits until the copy has succeeded, so
    // a failed copy does not touch the target.
    if (GetFileAttributesA(targetPath) != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(targetPath, FILE_ATTRIBUTE_NORMAL);
    return ReplaceWithFile(temp, targetPath);
}
