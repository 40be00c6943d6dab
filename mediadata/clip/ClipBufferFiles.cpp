// The file side of the ClipBuffer: loading the head of a clip file or of a ".med" file's
// clip section, and the two saves, which write through a temporary file beside the target.
#include "classlib/CString.h"
#include "base/ByteReader.h"
#include "base/FileReplace.h"
#include "mediadata/clip/ClipBuffer.h"
#include "mediadata/clip/ClipFileIo.h"
#include "mediadata/clip/ClipSection.h"
#include "mediadata/clip/MedFileHeader.h"

#include <cstring>

using namespace clip;

namespace {

// Loads the head of the clip data that starts at sectionOffset; path is stored behind it.
uint32_t LoadHead(HANDLE file, uint64_t sectionOffset, const char* path, ClipBuffer* buffer,
                  uint32_t capacity) {
    uint8_t head[kFirstBlock];
    if (!ReadAt(file, sectionOffset, head, sizeof head))
        return 0;
    uint64_t size = ClipBufferHeadBytes(head);
    uint64_t total = size + std::strlen(path) + 1;
    if (total > 0xFFFFFFFFull)
        return 0;
    if (!buffer)
        return static_cast<uint32_t>(total);
    if (capacity < total)
        return 0;
    uint8_t* out = reinterpret_cast<uint8_t*>(buffer);
    std::memset(out, 0, static_cast<size_t>(total));
    if (!ReadAt(file, sectionOffset, out, size))
        return 0;
    std::memcpy(out + size, path, std::strlen(path) + 1);
    return static_cast<uint32_t>(total);
}

class ReadHandle {
public:
    explicit ReadHandle(const char* path)
        : h_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~ReadHandle() {
        if (h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
    }
    HANDLE Get() const { return h_; }
    bool Ok() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

// Where a ".med" file keeps its clip section, and how far it runs: to the size the header
// gives, or, when that size is missing or runs past the file, to the file's end.
bool LocateSection(const uint8_t* med, size_t size, uint64_t& offset, uint64_t& end) {
    ByteReader r(med, size);
    uint32_t clipOffset = 0, clipSize = 0;
    if (!r.PeekU32LE(MedFileHeader::kClipOffset, clipOffset) ||
        !r.PeekU32LE(MedFileHeader::kClipSize, clipSize) || clipOffset == 0 ||
        clipOffset < MedFileHeader::kSize || !r.Holds(clipOffset, kFirstBlock))
        return false;
    offset = clipOffset;
    end = (clipSize != 0 && r.Holds(clipOffset, clipSize)) ? offset + clipSize : size;
    return true;
}

// targetPath becomes a copy of path with size bytes of data written at offset, through a
// temporary file beside it.
bool CopyWithBytesAt(const char* path, const char* targetPath, uint64_t offset, const uint8_t* data,
                     uint64_t size) {
    const CString temp = MakeReplacementFile(targetPath);
    if (temp.IsEmpty())
        return false;
    bool ok = size <= 0xFFFFFFFFull && CopyFileA(path, temp, FALSE) != FALSE;
    if (ok) {
        HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset);
        DWORD written = 0;
        ok = file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
             WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
        if (file != INVALID_HANDLE_VALUE)
            ok = CloseHandle(file) && ok;
    }
    if (!ok) {
        DeleteFileA(temp);
        return false;
    }
    return ReplaceWithFile(temp, targetPath);
}

} // namespace

uint32_t CLIP_LoadBuffer(const char* clipPath, ClipBuffer* buffer, uint32_t capacity) {
    if (!ClipPathUsable(clipPath))
        return 0;
    ReadHandle file(clipPath);
    if (!file.Ok())
        return 0;
    return LoadHead(file.Get(), 0, clipPath, buffer, capacity);
}

uint32_t CLIP_LoadBufferFromMed(const char* medPath, ClipBuffer* buffer, uint32_t capacity) {
    if (!ClipPathUsable(medPath))
        return 0;
    ReadHandle file(medPath);
    if (!file.Ok())
        return 0;
    uint8_t header[MedFileHeader::kSize];
    if (!ReadAt(file.Get(), 0, header, sizeof header) ||
        header[MedFileHeader::kFormatVersion] != '3')
        return 0;
    uint32_t offset = LoadU32LE(header + MedFileHeader::kClipOffset);
    if (offset < MedFileHeader::kSize)
        return 0;
    return LoadHead(file.Get(), offset, medPath, buffer, capacity);
}

int16_t CLIP_SaveBuffer(ClipBuffer* buffer) {
    if (!buffer)
        return 0;
    // The path follows block 2 as loaded; compaction shortens the block, so copy it first.
    CString path = CLIP_GetBufferPath(buffer);
    if (!ClipPathUsable(path))
        return 0;
    MappedFile old;
    if (!old.Open(path) || old.Size() < kFirstBlock || !ClipHeaderValid(old.Data()))
        return 0;
    if (ClipBufferHasDroppable(buffer) && !CompactDeletedRecords(buffer))
        return 0;
    ReplacementOutput out;
    if (!out.Open(path) || !ClipRewriteData(buffer, old.Data(), old.Size(), out, nullptr))
        return 0;
    old.Close();
    return out.Commit() ? 1 : 0;
}

int16_t CLIP_SaveBufferToMed(ClipBuffer* buffer) {
    return buffer ? CLIP_SaveBufferToMedAs(buffer, CLIP_GetBufferPath(buffer)) : 0;
}

int16_t CLIP_SaveBufferToMedAs(ClipBuffer* buffer, const char* targetPath) {
    if (!buffer || ClipBufferHasDroppable(buffer) || !ClipPathUsable(targetPath))
        return 0;
    CString path = CLIP_GetBufferPath(buffer);
    if (!ClipPathUsable(path))
        return 0;
    MappedFile old;
    uint64_t offset = 0, end = 0;
    if (!old.Open(path) || !LocateSection(old.Data(), old.Size(), offset, end))
        return 0;
    const uint8_t* section = old.Data() + offset;
    size_t sectionSize = static_cast<size_t>(end - offset);
    if (!ClipHeaderValid(section))
        return 0;
    // Edits that change only the bytes the buffer holds need no rewrite: a copy of the file
    // with those bytes put in is the same file, and the rest is never read through the view.
    // (The header must give the section's size already, as the rewrite would.)
    const uint64_t head = LoadU32LE(old.Data() + MedFileHeader::kClipSize) == sectionSize
                              ? ClipRewriteOnlyHead(buffer, section, sectionSize)
                              : 0;
    if (head != 0) {
        old.Close();
        return CopyWithBytesAt(path, targetPath, offset, reinterpret_cast<const uint8_t*>(buffer),
                               head)
                   ? 1
                   : 0;
    }
    // First pass counts the new section, so the header can say its size before it follows.
    struct Null : ClipByteSink {
        bool Write(const uint8_t*, size_t) override { return true; }
    } counter;
    uint64_t newSize = 0;
    if (!ClipRewriteData(buffer, section, sectionSize, counter, &newSize) ||
        newSize > 0xFFFFFFFFull)
        return 0;
    uint8_t header[MedFileHeader::kSize];
    std::memcpy(header, old.Data(), sizeof header);
    StoreU32LE(header + MedFileHeader::kClipSize, static_cast<uint32_t>(newSize));
    ReplacementOutput out;
    if (!out.Open(targetPath) || !out.Write(header, sizeof header) ||
        !ClipCopyBytes(out, old.Data() + sizeof header, offset - sizeof header) ||
        !ClipRewriteData(buffer, section, sectionSize, out, nullptr) ||
        !ClipCopyBytes(out, old.Data() + end, old.Size() - end))
        return 0;
    old.Close();
    return out.Commit() ? 1 : 0;
}
