#include "qrvagen/JobFilesWin32.h"

#include <windows.h>

std::FILE* Win32JobFiles::CreateBeside(const std::string& target, std::string* name) {
    // The old file must be replaceable, as it would have to be truncatable.
    const DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return nullptr;
    const size_t slash = target.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    char temp[MAX_PATH];
    if (GetTempFileNameA(folder.c_str(), "~VL", 0, temp) == 0)
        return nullptr;
    // The name is the caller's before the file is opened: a failure to take it leaves no file
    // open and none on the disk.
    try {
        *name = temp;
    } catch (...) {
        DeleteFileA(temp);
        throw;
    }
    std::FILE* file = std::fopen(temp, "wb+");
    if (!file) {
        DeleteFileA(temp);
        name->clear();
        return nullptr;
    }
    return file;
}

bool Win32JobFiles::Replace(const std::string& from, const std::string& target) {
    return MoveFileExA(from.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

void Win32JobFiles::Remove(const std::string& path) {
    DeleteFileA(path.c_str());
}

bool QrvaGen_FullPath(const char* path, std::string* full) {
    char buffer[MAX_PATH];
    char* filePart = nullptr;
    const DWORD n = GetFullPathNameA(path, MAX_PATH, buffer, &filePart);
    if (n == 0 || n >= MAX_PATH)
        return false;
    full->assign(buffer, n);
    return true;
}
