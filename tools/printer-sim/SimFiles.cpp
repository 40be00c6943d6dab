// The simulator's files: the MIT of a printer read from and saved back into its ".mit" or
// ".med", and the one replace through a temporary file beside the target.
#include "tools/printer-sim/SimPrinter.h"

#include <windows.h>

#include <cstring>

// The target keeps its old content until the new bytes are completely written, since only the
// final move touches it. The temporary name is fixed for each path, so two writers of one path at
// the same time would meet in the same temporary file.
bool ReplaceFileWith(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".simtmp";
    HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A write can succeed with fewer bytes than asked for, so the count is compared as well.
    const bool ok =
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    // The handle was opened without sharing, so it has to be closed before the file can be moved
    // or deleted.
    CloseHandle(h);
    if (!ok || !MoveFileExA(temp.c_str(), path.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        DeleteFileA(temp.c_str());
        return false;
    }
    return true;
}

bool ReadSimFile(const std::string& path, std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    // The 64 MiB limit bounds the allocation and keeps the size well inside the DWORD that
    // ReadFile takes.
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart <= 64 * 1024 * 1024;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file counts as read, with no bytes; whether that is enough is left to the
        // caller.
        ok = bytes.empty() ||
             (ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
              got == bytes.size());
    }
    CloseHandle(h);
    return ok;
}

namespace {

// The casts come before the shifts because a byte promotes to int, where a top byte of 0x80 or
// more shifted by 24 would not fit. The bytes 00 02 00 00 give 512.
uint32_t U32LE(const uint8_t* p) {
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Where the MIT section of a file lies: a ".med" names it in its header, a ".mit" is it.
bool MitSection(const std::string& path, const std::vector<uint8_t>& file, size_t& offset) {
    const size_t dot = path.find_last_of('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    if (_stricmp(ext.c_str(), ".med") == 0) {
        // At least 100 bytes are required before the two header fields, at bytes 49 to 56, are
        // read.
        if (file.size() < 100 || std::memcmp(file.data(), "SheetFormKit", 12) != 0)
            return false;
        // Both values are held in 64 bits so that their sum cannot wrap round and pass the test
        // against the file size.
        const uint64_t at = U32LE(file.data() + 49);
        const uint64_t size = U32LE(file.data() + 53);
        if (size != kSimMitImageSize || at + size > file.size())
            return false;
        offset = static_cast<size_t>(at);
        return true;
    }
    offset = 0;
    // A longer file is accepted too: only its first kSimMitImageSize bytes are the table.
    return file.size() >= kSimMitImageSize;
}

} // namespace

// mit is changed only on success and then holds exactly kSimMitImageSize bytes.
bool LoadMitFile(const std::string& path, std::vector<uint8_t>& mit) {
    std::vector<uint8_t> file;
    size_t offset = 0;
    if (!ReadSimFile(path, file) || !MitSection(path, file, offset))
        return false;
    mit.assign(file.begin() + static_cast<std::ptrdiff_t>(offset),
               file.begin() + static_cast<std::ptrdiff_t>(offset + kSimMitImageSize));
    return true;
}

// The existing file is read again so that whatever surrounds the table, such as the header of a
// ".med", is written back unchanged. mit must hold at least kSimMitImageSize bytes, as the copy
// does not check it.
bool SaveMitFile(const std::string& path, const std::vector<uint8_t>& mit) {
    std::vector<uint8_t> file;
    size_t offset = 0;
    if (ReadSimFile(path, file) && MitSection(path, file, offset)) {
        std::memcpy(file.data() + offset, mit.data(), kSimMitImageSize);
    } else {
        const size_t dot = path.find_last_of('.');
        if (dot != std::string::npos && _stricmp(path.substr(dot).c_str(), ".med") == 0)
            return false; // no header to put it under
        file = mit;
    }
    return ReplaceFileWith(path, file);
}
