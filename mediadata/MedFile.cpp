/*
 * Reads, checks and changes ".med" files, whose fixed header gives the offset and size of a MIT
 * section and a CLIP section. A CMEDFile is itself the open file: its methods open the path, work
 * and close again, so one must not call another while it holds the file open. WriteHeader changes
 * a file in place, whereas the functions that change the MIT section build the whole new content
 * in memory and replace the file with it. The remaining functions validate a file, derive a
 * model's file from a shared one, and compare or copy byte ranges.
 */
#include "mediadata/MedFile.h"

#include <objbase.h>

#include "base/ByteReader.h"
#include "base/CodeTables.h"
#include "base/FileReplace.h"
#include "base/FileUtil.h"
#include "base/MemoryUtil.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "mediadata/clip/ClipSection.h"
#include "base/ResultCodes.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Whole files are read into memory only up to this size; a ".med" is a few megabytes.
constexpr uint64_t kMaxWholeFile = 0x40000000; // 1 GiB

// Numbers in the file header are little-endian, while those inside the MIT section are big-endian;
// the two kinds of loader must not be mixed up.
uint32_t HeaderU32(const MedFileHeader& header, size_t offset) {
    return LoadU32LE(header.bytes + offset);
}

// Compares exactly width bytes with no regard to a NUL, so text must have at least that many
// readable bytes.
bool FieldEquals(const MedFileHeader& header, size_t offset, const char* text, size_t width) {
    return std::memcmp(header.bytes + offset, text, width) == 0;
}

// Reads exactly count bytes at offset; false on a short read. Throws what CFile throws.
bool ReadExactly(CFile& file, uint64_t offset, void* buffer, UINT count) {
    file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
    return file.Read(buffer, count) == count;
}

// The whole file through the low-level file functions: 0, 31, or 34 (also for a file too
// large to hold).
int LoadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
    HANDLE file = INVALID_HANDLE_VALUE;
    int result = FileOpen(file, path);
    if (result != kFileOk)
        return result;
    LARGE_INTEGER size;
    // The size limit also keeps the cast to DWORD in the read below lossless.
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
        static_cast<uint64_t>(size.QuadPart) > kMaxWholeFile) {
        FileClose(file);
        return kFileShortRead;
    }
    try {
        bytes.assign(static_cast<size_t>(size.QuadPart), 0);
    } catch (const std::bad_alloc&) {
        FileClose(file);
        return kFileShortRead;
    }
    // An empty file counts as loaded and is not read at all; callers that need content test the
    // size themselves.
    result =
        bytes.empty() ? kFileOk : FileRead(file, bytes.data(), static_cast<DWORD>(bytes.size()));
    FileClose(file);
    return result;
}

// On failure, which includes a folder, size keeps the caller's value. CompareFileRegion relies on
// this by starting from 0.
bool FileSize64(const char* path, uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// A name taken from an information file or a folder listing that is joined below a folder
// of ours: one plain name, no folder part, no drive, no "..".
bool IsPlainName(const char* name) {
    return name && *name && !std::strpbrk(name, "\\/:") && ValidateFileName(name) == kFileNameOk;
}

// A field shorter than its width ends at its first NUL; one that fills the width has no
// terminator, so the width is the limit. "AB" followed by two NULs in a field of 4 gives "AB".
CString FixedText(const uint8_t* bytes, size_t width) {
    size_t length = 0;
    while (length < width && bytes[length])
        ++length;
    return CString(reinterpret_cast<const char*>(bytes), static_cast<int>(length));
}

} // namespace

// Returns the numbers as they stand in the header, unchecked; whoever uses them for reading or
// copying has to bound them.
MedSections GetMedSections(const MedFileHeader& header) {
    MedSections s;
    s.mitOffset = HeaderU32(header, MedFileHeader::kMitOffset);
    s.mitSize = HeaderU32(header, MedFileHeader::kMitSize);
    s.clipOffset = HeaderU32(header, MedFileHeader::kClipOffset);
    s.clipSize = HeaderU32(header, MedFileHeader::kClipSize);
    return s;
}

// Both ends must lie within the file. With a file of 1000 bytes, offset 900 and size 200 each pass
// alone, but the sum 1100 fails. An empty section at offset 1000 still fits.
bool MedSectionsFit(const MedFileHeader& header, uint64_t fileSize) {
    MedSections s = GetMedSections(header);
    // Each sum is taken in 64 bits: two 32-bit fields cannot wrap there.
    if (s.mitOffset > fileSize || s.mitSize > fileSize ||
        uint64_t(s.mitOffset) + s.mitSize > fileSize)
        return false;
    if (s.clipOffset > fileSize || s.clipSize > fileSize ||
        uint64_t(s.clipOffset) + s.clipSize > fileSize)
        return false;
    return true;
}

// Looks only at the header and the file's length, so it can run before any section is read.
// expectedKind is one kind character, or kMedKindEither to accept both base and mini.
int CheckMedHeader(const MedFileHeader& header, uint64_t fileSize, int expectedKind,
                   const char* headerId) {
    if (!MedSectionsFit(header, fileSize))
        return kResultMediaFileInvalid;
    if (!FieldEquals(header, MedFileHeader::kMagic, kMedMagic, MedFileHeader::kMagicSize) ||
        !FieldEquals(header, MedFileHeader::kFormatVersion, kMedFormatVersion,
                     MedFileHeader::kFormatVersionSize))
        return kResultMediaFileInvalid;
    char kind = static_cast<char>(header.bytes[MedFileHeader::kMedKind]);
    if (expectedKind == kMedKindEither) {
        if (kind != kMedKindBase && kind != kMedKindMini)
            return kResultMediaFileInvalid;
    } else if (kind != expectedKind) {
        return kResultMediaFileInvalid;
    }
    // The expected id is compared over its first 8 characters; a shorter one cannot match
    // (its NUL is compared too) and is never read past its end.
    if (!headerId)
        return kResultMediaFileInvalid;
    char expected[MedFileHeader::kHeaderIdSize] = {};
    for (size_t i = 0; i < sizeof expected && headerId[i]; ++i)
        expected[i] = headerId[i];
    if (std::strlen(headerId) < sizeof expected ||
        !FieldEquals(header, MedFileHeader::kHeaderId, expected, sizeof expected))
        return kResultMediaFileInvalid;
    return 0;
}

// The size must agree three ways: computed from the entry size in the section's own head, stated
// in the file header, and actually passed in. The checksum comes last because it is taken over
// that size.
int CheckMedMitSection(const MedFileHeader& header, const uint8_t* section, size_t size) {
    ByteReader reader(section, size);
    MedHeadBlock head;
    if (!reader.ReadBytes(head.bytes, sizeof head.bytes))
        return kResultMediaFileInvalid;
    // The head is checked before its entry size is used for the computation below.
    if (CheckMitHeader(head) != kResultOk)
        return kResultMediaFileInvalid;
    uint16_t entrySize = LoadU16BE(head.bytes + MedHeadBlock::kEntrySize);
    uint64_t expectedSize = uint64_t(entrySize) * MitImage::kSlotCount + MedHeadBlock::kSize;
    if (HeaderU32(header, MedFileHeader::kMitSize) != expectedSize || size != expectedSize)
        return kResultMediaFileInvalid;
    if (MitImageChecksum(section, size) != LoadU16BE(head.bytes + MedHeadBlock::kChecksum))
        return kResultMediaFileInvalid;
    return 0;
}

bool BumpMitVersionInSection(uint8_t* section, size_t size) {
    if (!section || size < MedHeadBlock::kSize)
        return false;
    uint16_t version = LoadU16BE(section + MedHeadBlock::kMitVersion);
    // The version is 16 bits wide and wraps: 65000 plus 1000 is stored as 464.
    StoreU16BE(section + MedHeadBlock::kMitVersion, static_cast<uint16_t>(version + 1000));
    // Stored after the version, because the checksum is taken over the section as it then stands.
    // In the other order CheckMedMitSection would compare against a sum of the old bytes.
    StoreU16BE(section + MedHeadBlock::kChecksum, MitImageChecksum(section, size));
    return true;
}

// ---- CMEDFile ---------------------------------------------------------------------------

bool CMEDFile::OpenForReading() {
    // Denies others nothing, so the file can be read while another handle has it open.
    return Open(m_medPath, CFile::modeRead | CFile::shareDenyNone) != FALSE;
}

// On a short read out may already hold part of the data. Callers therefore pass a buffer of their
// own that they discard on failure, or go through ReadBlockAt.
bool CMEDFile::ReadInto(uint64_t offset, uint8_t* out, UINT size) {
    try {
        if (!OpenForReading())
            return false;
        bool whole = ReadExactly(*this, offset, out, size);
        Close();
        return whole;
    } catch (const CFileException&) {
        // Abort closes without throwing, which Close might do again after a failed read.
        Abort();
        return false;
    }
}

bool CMEDFile::ReadBlockAt(uint64_t offset, uint8_t* out, UINT size) {
    // Read aside first: the caller's block changes only when all of it arrived.
    std::vector<uint8_t> read(size);
    if (!ReadInto(offset, read.data(), size))
        return false;
    std::memcpy(out, read.data(), size);
    return true;
}

bool CMEDFile::ReadHeader(MedFileHeader* header) {
    if (!header)
        return false;
    return ReadBlockAt(0, header->bytes, sizeof header->bytes);
}

bool CMEDFile::WriteHeader(const MedFileHeader* header) {
    if (!header)
        return false;
    try {
        // Opened without modeCreate, which would cut the file to nothing. The write starts at
        // position 0 and covers the header bytes alone, so both sections stay as they are.
        if (!Open(m_medPath, CFile::modeWrite | CFile::shareDenyNone))
            return false;
        Write(header->bytes, sizeof header->bytes);
        Close();
        return true;
    } catch (const CFileException&) {
        Abort();
        return false;
    }
}

// Copies size bytes at offset into a temporary file beside outPath and puts that file in place
// only when complete. bufferSize is a wish: the allocation may yield less, and the loop then takes
// several rounds. With 2500 bytes to copy and a buffer of 1000, the chunks are 1000, 1000 and 500.
bool CMEDFile::ExtractRegion(const char* outPath, uint32_t offset, uint32_t size,
                             size_t bufferSize) {
    CString temp = MakeReplacementFile(outPath);
    if (temp.IsEmpty())
        return false;
    size_t got = 0;
    void* buffer = AllocCopyBuffer(bufferSize, &got);
    if (!buffer) {
        DeleteFileA(temp);
        return false;
    }
    // Declared outside the try so that the handler can close it before the temporary file is
    // deleted; an open file could not be.
    CFile out;
    bool copied = false;
    try {
        if (OpenForReading()) {
            // The section must lie inside the file as it is now, whatever the header says.
            if (uint64_t(offset) + size <= GetLength() &&
                out.Open(temp, CFile::modeWrite | CFile::modeCreate | CFile::shareExclusive)) {
                Seek(offset, CFile::begin);
                uint32_t left = size;
                // Set before the loop, which clears it on the first short read; left then stays as
                // it is and copied alone ends the loop.
                copied = true;
                while (copied && left > 0) {
                    UINT chunk = left < got ? left : static_cast<UINT>(got);
                    copied = Read(buffer, chunk) == chunk;
                    if (copied)
                        out.Write(buffer, chunk);
                    left -= copied ? chunk : 0;
                }
                // Closed inside the try, so an error that appears only on closing also discards
                // the copy.
                out.Close();
            }
            Close();
        }
    } catch (const CFileException&) {
        out.Abort();
        Abort();
        copied = false;
    }
    FreeBuffer(buffer);
    // A partial copy never takes the place of anything.
    if (!copied) {
        DeleteFileA(temp);
        return false;
    }
    return ReplaceWithFile(temp, outPath);
}

bool CMEDFile::ExtractClipSection(const char* outPath, int* noClip) {
    if (!outPath)
        return false;
    MedFileHeader header;
    if (!ReadHeader(&header))
        return false;
    MedSections s = GetMedSections(header);
    // A file without CLIP data is a success, but nothing is written and an existing outPath stays
    // as it was. The caller can tell the two successes apart only through noClip.
    if (s.clipSize == 0) {
        if (noClip)
            *noClip = 1;
        return true;
    }
    if (noClip)
        *noClip = 0;
    return ExtractRegion(outPath, s.clipOffset, s.clipSize, s.clipSize);
}

bool CMEDFile::ReadClipVersion(CString& version) {
    MedFileHeader header;
    if (!ReadHeader(&header))
        return false;
    const MedSections s = GetMedSections(header);
    // Just long enough to reach the end of the version field, so the CLIP data itself is not
    // loaded. The size test that follows also turns away a file without a CLIP section.
    uint8_t clipHeader[clip::kVersion + clip::kVersionSize] = {};
    if (s.clipSize < sizeof clipHeader || !ReadInto(s.clipOffset, clipHeader, sizeof clipHeader) ||
        !ClipHeaderValid(clipHeader))
        return false;
    // Built with an explicit length, because the field need not end in a NUL.
    version = CString(reinterpret_cast<const char*>(clipHeader) + clip::kVersion,
                      static_cast<int>(clip::kVersionSize));
    return true;
}

bool CMEDFile::ExtractMitSection(const char* outPath) {
    if (!outPath)
        return false;
    MedFileHeader header;
    if (!ReadHeader(&header))
        return false;
    MedSections s = GetMedSections(header);
    return ExtractRegion(outPath, s.mitOffset, s.mitSize, s.mitSize);
}

bool CMEDFile::ReadMitSection(std::vector<uint8_t>& section) {
    MedFileHeader header;
    if (!ReadHeader(&header))
        return false;
    const MedSections s = GetMedSections(header);
    // Capped at the size of a full image, so a huge size in the header cannot cause a huge
    // allocation. A smaller section is returned at its own size, and the caller has to check it.
    const UINT size = s.mitSize < MitImage::kSize ? s.mitSize : static_cast<UINT>(MitImage::kSize);
    std::vector<uint8_t> read;
    try {
        read.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ReadInto(s.mitOffset, read.data(), size))
        return false;
    // Swapped in only after a complete read, so section keeps its old content on every failure.
    section.swap(read);
    return true;
}

bool CMEDFile::ReadMitEntryAt(int index, MedMediaRecord* record) {
    if (!record || index < 0 || static_cast<size_t>(index) >= MitImage::kSlotCount)
        return false;
    MedFileHeader header;
    if (!ReadHeader(&header))
        return false;
    // The start of slot index + 1 is the end of slot index: for index 0 the section must reach at
    // least to where slot 1 would begin.
    MedSections s = GetMedSections(header);
    // The slot must lie inside the MIT section the header describes.
    if (MitImage::SlotOffset(index + 1) > s.mitSize)
        return false;
    return ReadBlockAt(uint64_t(s.mitOffset) + MitImage::SlotOffset(index), record->bytes,
                       sizeof record->bytes);
}

bool CMEDFile::FindMitEntry(uint32_t mediaId, MedMediaRecord* record) {
    if (!record)
        return false;
    MedFileHeader header;
    // Must come before OpenForReading below, since ReadHeader opens and closes this same object.
    if (!ReadHeader(&header))
        return false;
    MedSections s = GetMedSections(header);
    // The file is opened once for the whole walk, not once per slot as repeated calls of
    // ReadMitEntryAt would do.
    try {
        if (!OpenForReading())
            return false;
        MedHeadBlock head;
        if (!ReadExactly(*this, s.mitOffset, head.bytes, sizeof head.bytes)) {
            Close();
            return false;
        }
        // The count comes from the file: walk no more slots than an image has and than the
        // header's section holds; a short read ends the walk.
        size_t count = LoadU16BE(head.bytes + MedHeadBlock::kMediaCount);
        if (count > MitImage::kSlotCount)
            count = MitImage::kSlotCount;
        bool found = false;
        MedMediaRecord slot;
        for (size_t i = 0; i < count && !found; ++i) {
            if (MitImage::SlotOffset(i + 1) > s.mitSize)
                break;
            if (!ReadExactly(*this, uint64_t(s.mitOffset) + MitImage::SlotOffset(i), slot.bytes,
                             sizeof slot.bytes))
                break;
            // The first slot with the identifier ends the walk, so with duplicates the lowest slot
            // wins.
            found = LoadU32BE(slot.bytes + MedMediaRecord::kMediaId) == mediaId;
        }
        Close();
        // The caller's record changes only on a match; slot holds whatever was read last.
        if (found)
            *record = slot;
        return found;
    } catch (const CFileException&) {
        Abort();
        return false;
    }
}

// ---- free functions ---------------------------------------------------------------------

bool ClipVersionsAgree(const char* medPath, const char* otherMedPath) {
    CString version, otherVersion;
    return !CMEDFile(medPath).ReadClipVersion(version) ||
           !CMEDFile(otherMedPath).ReadClipVersion(otherVersion) || version == otherVersion;
}

// Checks from the outside in: header against file length, head of the MIT section, its size, then
// the checksum over all of it. The CLIP section is checked for its position only. The outputs are
// written after the last check, so a failure leaves them untouched.
int ValidateMedFile(const char* path, int expectedKind, const char* headerId, int* regionOut,
                    MedFileHeader* headerOut) {
    if (!path)
        return kResultMediaFileInvalid;
    CFile file;
    MedFileHeader header;
    std::vector<uint8_t> section;
    try {
        // Writers are kept out while the file is open, so header and section come from the same
        // state of the file.
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
            return kResultMediaFileInvalid;
        if (!ReadExactly(file, 0, header.bytes, sizeof header.bytes)) {
            file.Close();
            return kResultMediaFileInvalid;
        }
        if (CheckMedHeader(header, file.GetLength(), expectedKind, headerId) != 0) {
            file.Close();
            return kResultMediaFileInvalid;
        }
        MedSections s = GetMedSections(header);
        // The section is read only once its head has passed: then its size is the fixed
        // size of an image, never a number taken from the file alone.
        MedHeadBlock head;
        if (!ReadExactly(file, s.mitOffset, head.bytes, sizeof head.bytes) ||
            CheckMitHeader(head) != kResultOk || s.mitSize != MitImage::kSize) {
            file.Close();
            return kResultMediaFileInvalid;
        }
        section.resize(s.mitSize);
        bool whole = ReadExactly(file, s.mitOffset, section.data(), s.mitSize);
        file.Close();
        if (!whole)
            return kResultMediaFileInvalid;
    } catch (const CFileException&) {
        file.Abort();
        return kResultMediaFileInvalid;
    }
    if (CheckMedMitSection(header, section.data(), section.size()) != 0)
        return kResultMediaFileInvalid;
    if (regionOut)
        *regionOut = GetRegionId(
            FixedText(header.bytes + MedFileHeader::kRegionCode, MedFileHeader::kRegionCodeSize));
    if (headerOut)
        *headerOut = header;
    return 0;
}

// Appends each field to the caller's string and does not replace its content, so pass empty
// strings to get the bare values. Null outputs are skipped. The header is not validated: any file
// long enough yields some text.
int ReadMedHeaderFields(const char* path, CString* dataVersionOut, CString* regionOut,
                        CString* createdOut, CString* counterOut) {
    HANDLE file = INVALID_HANDLE_VALUE;
    int result = FileOpen(file, path);
    if (result != kFileOk)
        return result;
    MedFileHeader header;
    result = FileRead(file, header.bytes, sizeof header.bytes);
    FileClose(file);
    if (result != kFileOk)
        return result;
    const uint8_t* h = header.bytes;
    if (dataVersionOut)
        *dataVersionOut +=
            FixedText(h + MedFileHeader::kDataVersion, MedFileHeader::kDataVersionSize);
    if (regionOut)
        *regionOut += FixedText(h + MedFileHeader::kRegionCode, MedFileHeader::kRegionCodeSize);
    if (createdOut)
        *createdOut += FixedText(h + MedFileHeader::kCreatedDate, MedFileHeader::kDateSize);
    if (counterOut)
        *counterOut += FixedText(h + MedFileHeader::kSaveCounter, MedFileHeader::kSaveCounterSize);
    return 0;
}

int SetMedHeaderId(const char* path, const char* headerId) {
    if (!path || !headerId || !FileExists(path))
        return kDeriveBadArgument;
    // The field has no terminator and is copied at full width, so the id must have exactly that
    // length. A shorter one would make the copy below read past its end.
    if (std::strlen(headerId) != MedFileHeader::kHeaderIdSize)
        return kDeriveHeaderIdNotWritten;
    CMEDFile med(path);
    MedFileHeader header;
    if (!med.ReadHeader(&header))
        return kDeriveHeaderIdNotWritten;
    // The header was read whole and goes back whole, which keeps every other field.
    std::memcpy(header.bytes + MedFileHeader::kHeaderId, headerId, MedFileHeader::kHeaderIdSize);
    return med.WriteHeader(&header) ? 0 : kDeriveHeaderIdNotWritten;
}

// Overlays the MIT section with the content of a ".mit" file, leaving the header as it is. With a
// section of 1000 bytes, a ".mit" of 1000 is taken and one of 1001 refused; a shorter one replaces
// only as many bytes as it has.
int CopyMitIntoMed(const char* medPath, const char* mitPath) {
    if (!medPath || !mitPath || !FileExists(medPath) || !FileExists(mitPath))
        return kDeriveMitNotCopied;
    std::vector<uint8_t> mit, med;
    if (LoadWholeFile(mitPath, mit) != kFileOk || mit.empty())
        return kDeriveMitNotCopied;
    if (LoadWholeFile(medPath, med) != kFileOk || med.size() < MedFileHeader::kSize)
        return kDeriveMitNotCopied;
    MedFileHeader header;
    std::memcpy(header.bytes, med.data(), sizeof header.bytes);
    MedSections s = GetMedSections(header);
    // The ".mit" goes into the section the header describes and nowhere else: a larger one
    // would run into the CLIP data, a section beyond the end would grow the file.
    if (mit.size() > s.mitSize || uint64_t(s.mitOffset) + s.mitSize > med.size())
        return kDeriveMitNotCopied;
    std::memcpy(med.data() + s.mitOffset, mit.data(), mit.size());
    return ReplaceFileContent(medPath, med.data(), med.size()) ? 0 : kDeriveMitNotCopied;
}

// Finding nothing is a success that leaves pathOut unchanged, so the caller passes an empty string
// and tests it afterwards. More than one match, or a folder that cannot be listed, gives
// kDeriveAmbiguous.
int FindSingleFile(const char* folder, const char* extension, CString& pathOut) {
    if (!folder || !extension || !FolderExists(folder))
        return kDeriveBadArgument;
    CStringArray entries;
    if (!ListFolder(folder, entries))
        return kDeriveAmbiguous;
    // The extension is matched on the names alone, so a dot in the folder's own path
    // cannot count.
    CStringArray names;
    for (int i = 0; i < entries.GetSize(); ++i) {
        CString entryFolder, name;
        SplitPath(entries[i], entryFolder, name);
        names.Add(name);
    }
    CStringArray matches;
    if (!FilterByExtension(names, extension, matches) || matches.GetSize() == 0)
        return 0;
    if (matches.GetSize() > 1)
        return kDeriveAmbiguous;
    pathOut = JoinPath(folder, matches[0]);
    return 0;
}

int DeriveModelMed(const char* rootFolder, const char* modelName, const char* baseMedName,
                   const char* headerId) {
    if (!rootFolder || !modelName || !baseMedName || !headerId || !FolderExists(rootFolder))
        return kDeriveBadArgument;
    // Both names come from the package and the model's information file and are written
    // below the root: one plain name each.
    if (!IsPlainName(modelName) || !IsPlainName(baseMedName))
        return kDeriveBadArgument;
    CString shared;
    // Exactly one shared ".med" is needed here; the second test catches the case of none, for
    // which FindSingleFile returns 0.
    if (FindSingleFile(JoinPath(rootFolder, "common"), ".med", shared) != 0 || shared.IsEmpty())
        return kDeriveNotOneMed;
    CString modelFolder = JoinPath(rootFolder, modelName);
    CString target = JoinPath(modelFolder, baseMedName);
    // Built beside the target and moved over it only when every step worked: a failure
    // leaves the model's old base ".med" as it was.
    CString temp = MakeReplacementFile(target);
    if (temp.IsEmpty())
        return kDeriveCopyFailed;
    int result = 0;
    // FALSE permits overwriting, so a temporary file that already exists under this name is no
    // error.
    if (!CopyFileA(shared, temp, FALSE)) {
        result = kDeriveCopyFailed;
    } else {
        result = SetMedHeaderId(temp, headerId);
        if (result == 0) {
            CString mit;
            // The ".mit" is optional: without one the shared file's MIT section stays. Two or more
            // make the derivation fail, since nothing tells which one is meant.
            result = FindSingleFile(modelFolder, ".mit", mit);
            if (result == 0 && !mit.IsEmpty())
                result = CopyMitIntoMed(temp, mit);
        }
    }
    if (result != 0) {
        DeleteFileA(temp);
        return result;
    }
    return ReplaceWithFile(temp, target) ? 0 : kDeriveCopyFailed;
}

// The result tells whether the comparison worked, *cmpOut how it ended: -1, 0 or 1. When a file
// operation or an allocation fails *cmpOut is 0, the same as for equal regions, so the result has
// to be looked at first.
int CompareFileRegion(int* cmpOut, const char* path1, const char* path2, uint64_t offset) {
    if (!cmpOut || !path1 || !path2)
        return kResultInvalidArgument;
    *cmpOut = 0;
    uint64_t size1 = 0, size2 = 0;
    // A file whose size cannot be read counts as empty. Two such files therefore compare as equal,
    // without being opened.
    FileSize64(path1, size1);
    FileSize64(path2, size2);
    // An offset past a file's end leaves an empty region of it, not a wrapped huge one.
    uint64_t r1 = size1 > offset ? size1 - offset : 0;
    uint64_t r2 = size2 > offset ? size2 - offset : 0;
    // Length decides before content. With offset 100, files of 500 and 450 bytes leave 400 and
    // 350, so the first is greater whatever the bytes are.
    if (r1 != r2) {
        *cmpOut = r1 < r2 ? -1 : 1;
        return 0;
    }
    if (r1 == 0)
        return 0;
    // Two buffers of one size: large ones when they can be had, else two small ones.
    size_t want = static_cast<size_t>(r1 < kCopyBufferLarge ? r1 : kCopyBufferLarge);
    size_t got1 = 0, got2 = 0;
    void* b1 = AllocCopyBuffer(want, &got1);
    void* b2 = AllocCopyBuffer(want, &got2);
    // Both buffers must have the same size, because one chunk length serves both reads. If one
    // allocation came out smaller, both are given back and requested again at the small size.
    if (!b1 || !b2 || got1 != got2) {
        FreeBuffer(b1);
        FreeBuffer(b2);
        want = want < kCopyBufferSmall ? want : kCopyBufferSmall;
        b1 = AllocCopyBuffer(want, &got1);
        b2 = AllocCopyBuffer(want, &got2);
    }
    if (!b1 || !b2 || got1 != got2) {
        FreeBuffer(b1);
        FreeBuffer(b2);
        return kResultOutOfMemory;
    }
    HANDLE f1 = INVALID_HANDLE_VALUE, f2 = INVALID_HANDLE_VALUE;
    // FileSeek takes a signed 32-bit distance, and a larger offset would turn negative in the
    // cast. From here on each step runs only if the one before worked, so all paths meet at the
    // cleanup below.
    int result = offset > 0x7FFFFFFF ? kFileSeekRefused : kFileOk;
    if (result == kFileOk)
        result = FileOpen(f1, path1);
    if (result == kFileOk)
        result = FileOpen(f2, path2);
    if (result == kFileOk)
        result = FileSeek(f1, static_cast<LONG>(offset), 0, nullptr);
    if (result == kFileOk)
        result = FileSeek(f2, static_cast<LONG>(offset), 0, nullptr);
    uint64_t left = r1;
    while (result == kFileOk && left > 0 && *cmpOut == 0) {
        DWORD chunk = static_cast<DWORD>(left < got1 ? left : got1);
        result = FileRead(f1, b1, chunk);
        if (result == kFileOk)
            result = FileRead(f2, b2, chunk);
        if (result == kFileOk) {
            // Only the sign of memcmp is defined, so it is reduced to -1, 0 or 1. The first chunk
            // that differs ends the loop.
            int c = std::memcmp(b1, b2, chunk);
            *cmpOut = c < 0 ? -1 : (c > 0 ? 1 : 0);
            left -= chunk;
        }
    }
    FileClose(f1);
    FileClose(f2);
    FreeBuffer(b1);
    FreeBuffer(b2);
    return result;
}

// Appends a range of the file at path to handle, at that handle's current position. The handle
// stays open and belongs to the caller. A failure part-way leaves the chunks already written in
// place, so the caller must discard its output.
int CopyFileRegion(HANDLE handle, const char* path, uint64_t offset, int64_t length) {
    if (!handle || handle == INVALID_HANDLE_VALUE || !path)
        return kResultInvalidArgument;
    HANDLE source = INVALID_HANDLE_VALUE;
    int result = FileOpen(source, path);
    if (result != kFileOk)
        return result;
    uint64_t want = 0;
    // A negative length means up to the end: offset 100 in a file of 500 copies 400 bytes, and an
    // offset at or past the end copies none. A length that is given is not cut to the file's size.
    if (length < 0) {
        LARGE_INTEGER size;
        uint64_t size64 = GetFileSizeEx(source, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
        want = size64 > offset ? size64 - offset : 0;
    } else {
        want = static_cast<uint64_t>(length);
    }
    result = offset > 0x7FFFFFFF ? kFileSeekRefused
                                 : FileSeek(source, static_cast<LONG>(offset), 0, nullptr);
    if (result != kFileOk) {
        FileClose(source);
        return result;
    }
    size_t got = 0;
    // With nothing to copy no buffer is requested, so a null buffer is an error only when want is
    // above 0.
    void* buffer =
        want ? AllocCopyBuffer(
                   static_cast<size_t>(want < kCopyBufferLarge ? want : kCopyBufferLarge), &got)
             : nullptr;
    if (want && !buffer) {
        FileClose(source);
        return kResultOutOfMemory;
    }
    while (result == kFileOk && want > 0) {
        DWORD chunk = static_cast<DWORD>(want < got ? want : got);
        result = FileRead(source, buffer, chunk);
        if (result == kFileOk)
            result = FileWrite(handle, buffer, chunk);
        want -= chunk;
    }
    FileClose(source);
    FreeBuffer(buffer);
    return result;
}

bool CreateGuid(GUID* guid) {
    return guid && SUCCEEDED(CoCreateGuid(guid));
}

// key must have room for 16 bytes. The first three fields are integers that Windows keeps
// little-endian, so they are stored big-endian to follow the written form:
// 00112233-4455-6677-8899-AABBCCDDEEFF becomes 00 11 22 33 44 55 and so on. A plain copy of the
// structure would begin 33 22 11 00.
void StoreMediaKey(uint8_t* key, const GUID& guid) {
    StoreU32BE(key + 0, static_cast<uint32_t>(guid.Data1));
    StoreU16BE(key + 4, guid.Data2);
    StoreU16BE(key + 6, guid.Data3);
    std::memcpy(key + 8, guid.Data4, 8);
}

// Raises the version in the MIT section and renews its checksum on a copy in memory, then replaces
// the file's content, so the file is not touched until the new bytes are complete.
int BumpMitVersion(const char* medPath) {
    std::vector<uint8_t> med;
    int result = LoadWholeFile(medPath, med);
    if (result != kFileOk)
        return result;
    if (med.size() < MedFileHeader::kSize)
        return kFileShortRead;
    MedFileHeader header;
    std::memcpy(header.bytes, med.data(), sizeof header.bytes);
    MedSections s = GetMedSections(header);
    // The section must lie in the file and hold at least its head; reading it is a bounded
    // copy out of the file's bytes.
    if (uint64_t(s.mitOffset) + s.mitSize > med.size() || s.mitSize < MedHeadBlock::kSize)
        return kFileShortRead;
    std::vector<uint8_t> section;
    try {
        section.assign(med.begin() + s.mitOffset, med.begin() + s.mitOffset + s.mitSize);
    } catch (const std::bad_alloc&) {
        return kMedWorkBufferFailed;
    }
    // The result can be ignored: the section was found to hold at least its head, the one
    // condition this call needs.
    BumpMitVersionInSection(section.data(), section.size());
    std::memcpy(med.data() + s.mitOffset, section.data(), section.size());
    // A replacement that fails for whatever reason is reported as a short write.
    return ReplaceFileContent(medPath, med.data(), med.size()) ? kFileOk : kFileShortWrite;
}
