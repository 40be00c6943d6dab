#include "mediadata/clip/ClipFileIo.h"

#include "base/FileReplace.h"

bool MappedFile::Open(const char* path) {
    Close();
    if (!path || !*path)
        return false;
    file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size) || size.QuadPart <= 0 ||
        static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
        Close();
        return false;
    }
    mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping_)
        view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
    if (!view_) {
        Close();
        return false;
    }
    size_ = static_cast<size_t>(size.QuadPart);
    return true;
}

void MappedFile::Close() {
    if (view_)
        UnmapViewOfFile(view_);
    if (mapping_)
        CloseHandle(mapping_);
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
    view_ = nullptr;
    mapping_ = nullptr;
    file_ = INVALID_HANDLE_VALUE;
    size_ = 0;
}

bool ReplacementOutput::Open(const char* targetPath) {
    Discard();
    if (!ClipPathUsable(targetPath))
        return false;
    temp_ = MakeReplacementFile(targetPath);
    if (temp_.IsEmpty())
        return false;
    target_ = targetPath;
    file_ = CreateFileA(temp_, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        Discard();
        return false;
    }
    return true;
}

bool ReplacementOutput::Write(const uint8_t* data, size_t size) {
    if (file_ == INVALID_HANDLE_VALUE)
        return false;
    while (size > 0) {
        DWORD piece = size > clip::kCopyPiece ? static_cast<DWORD>(clip::kCopyPiece)
                                              : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file_, data, piece, &written, nullptr) || written != piece)
            return false;
        data += piece;
        size -= piece;
    }
    return true;
}

bool ReplacementOutput::Commit() {
    if (file_ == INVALID_HANDLE_VALUE)
        return false;
    bool closed = CloseHandle(file_) != 0;
    file_ = INVALID_HANDLE_VALUE;
    if (!closed) {
        Discard();
        return false;
    }
    // ReplaceWithFile removes the temporary file itself when the move fails.
    bool moved = ReplaceWithFile(temp_, target_);
    temp_.Empty();
    return moved;
}

void ReplacementOutput::Discard() {
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
    if (!temp_.IsEmpty()) {
        DeleteFileA(temp_);
        temp_.Empty();
    }
}
