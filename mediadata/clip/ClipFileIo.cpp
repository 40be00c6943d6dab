/*
 * Gives the CLIP code its access to disk: a read-only mapping, chosen ranges read into reserved
 * address space, and a temporary output file moved over its target. OpenForReading serves both
 * readers, so an absent or empty file fails alike in each. FileParts::Open claims one of two
 * process-wide areas through an atomic flag, or makes a private one; Read commits and fills
 * ranges; Close trims or frees the area and only then hands it on. ReplacementOutput runs Open,
 * Write, Commit in that order, and Discard undoes whatever was not committed.
 */
#include "mediadata/clip/ClipFileIo.h"

#include "base/FileReplace.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>

namespace {

// ReadFile counts in a DWORD, so a 64-bit size has to be split: 150 MiB is read as 64, 64 and 22
// MiB.
constexpr DWORD kReadPiece = 64u << 20;

// The file opened for reading (shared for reading only) when it holds at least a byte; its
// size in *size.
HANDLE OpenForReading(const char* path, size_t* size) {
    if (!path || !*path)
        return INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return file;
    LARGE_INTEGER length;
    // The SIZE_MAX test matters in a 32-bit build, where a file can be larger than size_t can
    // express and the cast below would cut its size.
    if (!GetFileSizeEx(file, &length) || length.QuadPart <= 0 ||
        static_cast<unsigned long long>(length.QuadPart) > SIZE_MAX) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    *size = static_cast<size_t>(length.QuadPart);
    return file;
}

} // namespace

bool ReadAt(HANDLE file, uint64_t offset, void* out, uint64_t size) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    // An offset above LLONG_MAX turns negative in the cast, so it is refused before the seek. The
    // seek moves the handle's own file pointer, so two threads must not call this on one handle at
    // once.
    if (offset > static_cast<uint64_t>(LLONG_MAX) ||
        !SetFilePointerEx(file, at, nullptr, FILE_BEGIN))
        return false;
    uint8_t* into = static_cast<uint8_t*>(out);
    for (uint64_t left = size; left > 0;) {
        const DWORD piece = left > kReadPiece ? kReadPiece : static_cast<DWORD>(left);
        DWORD got = 0;
        // ReadFile reports success with a smaller count at the end of the file, so the count has
        // to be compared as well.
        if (!ReadFile(file, into, piece, &got, nullptr) || got != piece)
            return false;
        into += piece;
        left -= piece;
    }
    return true;
}

bool MappedFile::Open(const char* path) {
    Close();
    size_t size = 0;
    file_ = OpenForReading(path, &size);
    if (file_ == INVALID_HANDLE_VALUE)
        return false;
    mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping_)
        view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
    // Close left view_ null, so this one test covers a failed mapping as well as a failed view.
    if (!view_) {
        Close();
        return false;
    }
    size_ = size;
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

// One reservation of address space. base and reserved are set and cleared together; kept tells the
// shared areas from a heap one that its reader deletes.
struct FileParts::Area {
    // A flag rather than a lock: a thread that holds one area asks for the other while it holds
    // the first (a clip file and its base), and a lock cannot be tried by the thread holding it.
    std::atomic<bool> taken{false};
    uint8_t* base = nullptr;
    size_t reserved = 0;
    bool kept = true;

    void Release() {
        if (base)
            VirtualFree(base, 0, MEM_RELEASE);
        base = nullptr;
        reserved = 0;
    }
};

namespace {

// Two files at a time: a clip file and its base ".med".
FileParts::Area gKeptAreas[2];
// An area that held more than this much of one file gives its memory back afterwards.
constexpr uint64_t kKeepAtMost = 16u << 20;

} // namespace

bool FileParts::Open(const char* path) {
    Close();
    file_ = OpenForReading(path, &size_);
    if (file_ == INVALID_HANDLE_VALUE)
        return false;
    // A failed exchange writes the current value into its first argument, which is why that
    // variable starts anew as false in each pass.
    for (Area& kept : gKeptAreas) {
        bool free = false;
        if (kept.taken.compare_exchange_strong(free, true)) {
            area_ = &kept;
            break;
        }
    }
    if (!area_) {
        area_ = new (std::nothrow) Area;
        if (!area_) {
            Close();
            return false;
        }
        area_->kept = false;
    }
    // A reservation is reused for any file that fits: one of 10 MB serves a 4 MB file, while a 12
    // MB file has it released and replaced. Reserving takes address space only; Read commits the
    // memory.
    if (area_->reserved < size_) {
        area_->Release();
        area_->base =
            static_cast<uint8_t*>(VirtualAlloc(nullptr, size_, MEM_RESERVE, PAGE_NOACCESS));
        if (!area_->base) {
            Close();
            return false;
        }
        area_->reserved = size_;
    }
    return true;
}

bool FileParts::Read(uint64_t offset, uint64_t size) {
    if (!area_ || !area_->base)
        return false;
    if (offset >= size_ || size == 0)
        return true;
    // Comparing with the remainder avoids an overflow in offset + size: with a file of 1000 bytes,
    // offset 900 and size 500, the end becomes 1000 and 100 bytes are read.
    const uint64_t end = size > size_ - offset ? size_ : offset + size;
    uint8_t* at = area_->base + offset;
    // Committing the pages of the range keeps those an earlier read committed as they are.
    if (!VirtualAlloc(at, static_cast<size_t>(end - offset), MEM_COMMIT, PAGE_READWRITE) ||
        !ReadAt(file_, offset, at, end - offset))
        return false;
    read_ += end - offset;
    if (partCount_ < kTrackedParts)
        parts_[partCount_++] = {offset, end - offset};
    else
        untracked_ = true;
    return true;
}

void FileParts::KeepOnlyPartsRead() {
    static const uint64_t page = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return static_cast<uint64_t>(info.dwPageSize);
    }();
    // The pages each part touched, in rising order; everything between them goes back.
    ClipByteRange pages[kTrackedParts];
    for (size_t i = 0; i < partCount_; ++i) {
        // Rounds outwards to whole pages: with 4096-byte pages, a part of 100 bytes at 5000 keeps
        // 4096 to 8192.
        const uint64_t from = parts_[i].offset / page * page;
        const uint64_t to = (parts_[i].offset + parts_[i].size + page - 1) / page * page;
        pages[i] = {from, to - from};
    }
    std::sort(pages, pages + partCount_,
              [](const ClipByteRange& a, const ClipByteRange& b) { return a.offset < b.offset; });
    uint64_t at = 0;
    const auto giveBack = [this](uint64_t from, uint64_t to) {
        to = std::min<uint64_t>(to, area_->reserved);
        // The test also keeps a size of 0 from VirtualFree, which at the base address would
        // decommit the whole region.
        if (from < to)
            VirtualFree(area_->base + from, static_cast<size_t>(to - from), MEM_DECOMMIT);
    };
    for (size_t i = 0; i < partCount_; ++i) {
        giveBack(at, pages[i].offset);
        // Parts may overlap or nest, so the position only moves forward; a shorter part inside a
        // longer one must not pull it back.
        at = std::max(at, pages[i].offset + pages[i].size);
    }
    giveBack(at, area_->reserved);
}

const uint8_t* FileParts::Data() const {
    return area_ ? area_->base : nullptr;
}

void FileParts::Close() {
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (area_) {
        // With more parts read than are tracked, the list no longer describes the area, so all of
        // it goes back.
        if (!area_->kept || read_ > kKeepAtMost || untracked_)
            area_->Release();
        else if (area_->base)
            KeepOnlyPartsRead();
        // The flag is cleared last: from then on another thread may claim the area and change its
        // base.
        if (area_->kept)
            area_->taken = false;
        else
            delete area_;
    }
    area_ = nullptr;
    size_ = 0;
    read_ = 0;
    partCount_ = 0;
    untracked_ = false;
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

// A failed write is not remembered. The caller has to answer false with Discard or by destroying
// the object, as Commit does not look back at it.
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
    // The file was opened without sharing, so the handle has to be closed before the file can be
    // moved.
    bool closed = CloseHandle(file_) != 0;
    file_ = INVALID_HANDLE_VALUE;
    if (!closed) {
        Discard();
        return false;
    }
    // ReplaceWithFile removes the temporary file itself when the move fails.
    bool moved = ReplaceWithFile(temp_, target_);
    // With the name cleared, a later Discard or the destructor has nothing to delete.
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
