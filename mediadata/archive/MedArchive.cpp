/*
 * Builds a container in two passes over its front: placeholder header and index, then the file
 * contents, then the front again with the real values. CreateMediaArchive fills the writer's
 * header from the ".med" and the names, has the given paths turned into entries, and passes both
 * to WriteMediaArchive. The entry list carries state between the passes: lengths are set while the
 * placeholders are written, sizes and positions while the contents are copied. The writer is
 * itself the open file, and it also holds the header, the copy buffer and the error code.
 */
#include "mediadata/archive/MedArchive.h"

#include "classlib/Mbcs.h"
#include "base/ByteReader.h"
#include "base/FileReplace.h"
#include "mediadata/MedFile.h"
#include "base/MemoryUtil.h"
#include "base/PathNames.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <io.h>
#include <string>

namespace {

// The total size is stored as 32 bits, so this is the largest value that field can hold.
constexpr uint64_t kLargestContainer = 0xFFFFFFFFull;

// Copies exactly size bytes and adds no terminator; the caller keeps offset plus size within the
// header.
void PutText(ArchiveHeader& header, size_t offset, const char* text, size_t size) {
    std::memcpy(header.bytes + offset, text, size);
}

// Clears the slot first, so that a shorter name leaves nothing of a longer one behind it. units
// must not exceed half the slot size, which SetNames checks; a name of exactly 32 units fills the
// 64 bytes and has no terminating zero.
void PutName(ArchiveHeader& header, size_t slot, const wchar_t* name, size_t units) {
    uint8_t* p = header.bytes + ArchiveHeader::kNames + slot * ArchiveHeader::kNameSlotSize;
    std::memset(p, 0, ArchiveHeader::kNameSlotSize);
    for (size_t i = 0; i < units; ++i)
        StoreU16LE(p + 2 * i, static_cast<uint16_t>(name[i]));
}

// The ANSI path as UTF-16 units with the terminating zero; false when it does not convert.
bool ToEntryPath(const char* relativePath, std::wstring& wide) {
    wide.clear();
    if (!relativePath)
        return false;
    const int length = static_cast<int>(std::strlen(relativePath));
    if (length > 0) {
        // The first call measures, the second converts. MB_ERR_INVALID_CHARS makes bytes that are
        // invalid in the code page fail the conversion rather than yield a changed path.
        int units =
            MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, relativePath, length, nullptr, 0);
        if (units <= 0)
            return false;
        wide.resize(static_cast<size_t>(units));
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, relativePath, length, &wide[0],
                                units) != units)
            return false;
    }
    // The length passed above leaves out the terminator, so it is added here; an empty path
    // becomes this single zero unit.
    wide.push_back(L'\0');
    return true;
}

// A short write counts as failure. size has to fit an int, as the result is compared as one.
bool WriteAll(CCommonFile& file, const void* data, size_t size) {
    return file.Write(data, static_cast<unsigned>(size)) == static_cast<int>(size);
}

// Ends a failed write: the temporary container goes, whatever held the target's name stays.
bool Fail(CMEDArcv& writer, const CString& tempPath, int error) {
    // Closed before the delete, since Windows refuses to delete a file held open without delete
    // sharing.
    writer.Close();
    DeleteFileA(tempPath);
    writer.SetError(error);
    return false;
}

// Forward slashes in place of backslashes, character by character.
CString ToContainerSeparators(const CString& path) {
    std::string text = path.str();
    // In a double-byte code page a trail byte can equal the backslash: in 932 the bytes 95 5C are
    // one character. Stepping by whole characters keeps such a byte from being replaced, which
    // would break the character.
    for (size_t pos = 0; pos < text.size(); pos = mbcs::NextChar(text.c_str(), text.size(), pos))
        if (text[pos] == '\\')
            text[pos] = '/';
    return CString(text);
}

} // namespace

CMEDArcv::CMEDArcv() {
    InitHeader();
    // Without the buffer every copy fails with 8004; the constructor itself cannot fail.
    AllocBuffer(copyBuffer_, kCopyBufferSize);
}

CMEDArcv::~CMEDArcv() {
    FreeBuffer(copyBuffer_);
}

// Clears the whole header before setting the fixed fields, so a later call also wipes names,
// header id and region code; ReadMedHeader and SetNames have to come after it.
void CMEDArcv::InitHeader() {
    std::memset(header_.bytes, 0, sizeof header_.bytes);
    PutText(header_, ArchiveHeader::kMagic, kArchiveMagic, ArchiveHeader::kMagicSize);
    header_.bytes[ArchiveHeader::kKind] = kArchiveKindUserArchive;
    PutText(header_, ArchiveHeader::kVersion1, kArchiveVersion1, ArchiveHeader::kVersionSize);
    PutText(header_, ArchiveHeader::kVersion2, kArchiveVersion2, ArchiveHeader::kVersionSize);
    StampDate();
}

void CMEDArcv::StampDate() {
    __time64_t now = _time64(nullptr);
    struct tm local;
    char text[16] = {};
    // tm_year counts from 1900, so 7 March 2024 gives 124 % 100 and the text "24/03/07". If the
    // local time cannot be had, the text stays zero bytes.
    if (_localtime64_s(&local, &now) == 0)
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", local.tm_year % 100, local.tm_mon + 1,
                      local.tm_mday);
    std::memcpy(header_.bytes + ArchiveHeader::kDate, text, ArchiveHeader::kDateSize);
}

bool CMEDArcv::ReadMedHeader(const char* medPath) {
    CCommonFile med;
    if (!medPath || !med.Open(medPath, modeRead | modeBinary))
        return false;
    uint8_t bytes[MedFileHeader::kSize];
    const int got = med.Read(bytes, sizeof bytes);
    med.Close();
    // Checked before either copy, so a failed read leaves the header as it was.
    if (got != static_cast<int>(sizeof bytes))
        return false;
    std::memcpy(header_.bytes + ArchiveHeader::kHeaderId, bytes + MedFileHeader::kHeaderId,
                ArchiveHeader::kHeaderIdSize);
    std::memcpy(header_.bytes + ArchiveHeader::kRegionCode, bytes + MedFileHeader::kRegionCode,
                ArchiveHeader::kRegionCodeSize);
    return true;
}

void CMEDArcv::SetKind(char kind) {
    header_.bytes[ArchiveHeader::kKind] = static_cast<uint8_t>(kind);
}

bool CMEDArcv::SetNames(const wchar_t* const names[2], int language) {
    constexpr size_t kSlotUnits = ArchiveHeader::kNameSlotSize / 2;
    if (!names || !names[0])
        return false;
    const size_t defaultUnits = std::wcslen(names[0]);
    // A missing own name counts as an empty one: the slot of its language is then cleared instead
    // of keeping the default name.
    const wchar_t* own = names[1] ? names[1] : L"";
    const size_t ownUnits = std::wcslen(own);
    // Both lengths are tested before the first slot is written, which keeps the header unchanged
    // on failure.
    if (defaultUnits > kSlotUnits || (language != 2 && ownUnits > kSlotUnits))
        return false;
    for (size_t slot = 0; slot < ArchiveHeader::kNameCount; ++slot)
        PutName(header_, slot, names[0], defaultUnits);
    // Slots count from 0 and languages from 1, so language 5 goes to slot 4. A language outside 1
    // to 9 leaves the default name everywhere.
    if (language == 1 || (language >= 3 && language <= 9))
        PutName(header_, static_cast<size_t>(language - 1), own, ownUnits);
    return true;
}

// crc comes in with the value left by the previous file, so one checksum runs over the contents in
// entry order. After a failure, written and crc cover the chunks copied so far.
int CMEDArcv::AppendFileContents(const char* path, CCommonFile& container, uint64_t& written,
                                 uint16_t& crc) {
    written = 0;
    CCommonFile source;
    if (!copyBuffer_ || !path || !source.Open(path, modeRead | modeBinary))
        return -1;
    // The length is taken once: bytes appended to the source during the copy are not included, and
    // a source that shrinks ends in a short read and -1.
    const int length = source.GetLength();
    if (length < 0)
        return -1;
    uint64_t remaining = static_cast<uint64_t>(length);
    while (remaining > 0) {
        // For 1,200,000 bytes the chunks are 524288, 524288 and 151424. An empty file skips the
        // loop and succeeds with crc unchanged.
        const unsigned chunk =
            static_cast<unsigned>(remaining < kCopyBufferSize ? remaining : kCopyBufferSize);
        if (source.Read(copyBuffer_, chunk) != static_cast<int>(chunk) ||
            !WriteAll(container, copyBuffer_, chunk))
            return -1;
        crc = Crc16Update(crc, copyBuffer_, chunk);
        written += chunk;
        remaining -= chunk;
    }
    return 0;
}

int CMEDArcv::WriteEntryPath(const char* relativePath, CCommonFile& container) {
    std::wstring wide;
    if (!ToEntryPath(relativePath, wide))
        return -1;
    // Two bytes per unit, low byte first: "ab" becomes three units with the terminator, so 6 bytes
    // are written and returned.
    std::string bytes(wide.size() * 2, '\0');
    for (size_t i = 0; i < wide.size(); ++i)
        StoreU16LE(reinterpret_cast<uint8_t*>(&bytes[2 * i]), static_cast<uint16_t>(wide[i]));
    if (!WriteAll(container, bytes.data(), bytes.size()))
        return -1;
    return static_cast<int>(bytes.size());
}

// Overwrites the front of the container in place. The relative paths must be the ones used for the
// placeholders, since an index of another length would run into the contents or leave a gap before
// them. The first failed write ends the loop.
int CMEDArcv::WriteHeaderAndIndex(CCommonFile& container, const ArchiveHeader& header,
                                  const std::vector<ArchiveIndexEntry>& entries) {
    bool ok = container.Seek(0, 0) && WriteAll(container, header.bytes, sizeof header.bytes);
    for (size_t i = 0; ok && i < entries.size(); ++i) {
        uint8_t stored[kArchiveEntryHeaderSize];
        StoreArchiveEntryHeader(entries[i].header, stored);
        ok = WriteAll(container, stored, sizeof stored) &&
             WriteEntryPath(entries[i].relativePath, container) >= 0;
    }
    if (ok)
        return 0;
    error_ = kArcvReadWriteFailed;
    return -1;
}

bool WriteMediaArchive(CMEDArcv& writer, std::vector<ArchiveIndexEntry>& entries,
                       const char* containerPath) {
    writer.SetError(kArcvOk);
    if (entries.size() > kArchiveMaxEntries) {
        writer.SetError(kArcvTooManyFiles);
        return false;
    }
    const CString tempPath =
        containerPath && *containerPath ? MakeReplacementFile(containerPath) : CString();
    // No temporary file exists yet, so this returns directly instead of going through Fail.
    if (tempPath.IsEmpty()) {
        writer.SetError(kArcvCannotCreate);
        return false;
    }
    if (!writer.Open(tempPath, CCommonFile::modeReadWrite | CCommonFile::modeTruncate |
                                   CCommonFile::modeBinary))
        return Fail(writer, tempPath, kArcvCannotCreate);

    // Header and index first as placeholders; both are rewritten once the sizes are known.
    if (!WriteAll(writer, writer.Header().bytes, ArchiveHeader::kSize))
        return Fail(writer, tempPath, kArcvReadWriteFailed);
    uint64_t indexSize = 0;
    for (ArchiveIndexEntry& entry : entries) {
        uint8_t stored[kArchiveEntryHeaderSize];
        StoreArchiveEntryHeader(entry.header, stored);
        if (!WriteAll(writer, stored, sizeof stored))
            return Fail(writer, tempPath, kArcvReadWriteFailed);
        // The writer appears twice because it is both the object doing the work and the file being
        // written.
        const int pathBytes = writer.WriteEntryPath(entry.relativePath, writer);
        if (pathBytes < 0)
            return Fail(writer, tempPath, kArcvReadWriteFailed);
        const uint64_t entryLength = kArchiveEntryHeaderSize + static_cast<uint64_t>(pathBytes);
        // Checked here already: a longer entry would not fit its 16-bit length field.
        if (entryLength > kArchiveMaxIndexSize)
            return Fail(writer, tempPath, kArcvIndexTooLarge);
        entry.header.entryLength = static_cast<uint16_t>(entryLength);
        indexSize += entryLength;
    }
    // The sum needs its own check: two entries of 40000 bytes each pass the test in the loop, yet
    // their 80000 do not fit the index limit.
    if (indexSize > kArchiveMaxIndexSize)
        return Fail(writer, tempPath, kArcvIndexTooLarge);

    // Contents start right after header and index, where the file position now stands; with an
    // index of 200 bytes that is 840.
    uint64_t total = ArchiveHeader::kSize + indexSize;
    uint16_t crc = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        ArchiveIndexEntry& entry = entries[i];
        uint64_t written = 0;
        if (writer.AppendFileContents(entry.sourcePath, writer, written, crc) != 0)
            return Fail(writer, tempPath, kArcvReadWriteFailed);
        // Tested before the size is narrowed, so the 32-bit casts here and below lose nothing.
        if (total + written > kLargestContainer)
            return Fail(writer, tempPath, kArcvTooLarge);
        // The bytes really copied replace the size from the listing, so the stored size matches
        // the contents even if the file changed in between; listedSize keeps the listed value.
        entry.header.size = static_cast<uint32_t>(written);
        entry.header.index = static_cast<uint16_t>(i);
        entry.header.reserved14 = 0;
        total += written;
    }

    // The limits tested above make these casts exact: at most 1000 entries, 65000 index bytes and
    // a 32-bit total.
    ArchiveHeader& header = writer.Header();
    StoreU32LE(header.bytes + ArchiveHeader::kTotalSize, static_cast<uint32_t>(total));
    StoreU16LE(header.bytes + ArchiveHeader::kIndexSize, static_cast<uint16_t>(indexSize));
    StoreU16LE(header.bytes + ArchiveHeader::kEntryCount, static_cast<uint16_t>(entries.size()));
    StoreU16LE(header.bytes + ArchiveHeader::kCrc, crc);
    if (writer.WriteHeaderAndIndex(writer, header, entries) != 0)
        return Fail(writer, tempPath, kArcvReadWriteFailed);
    // Closed before the swap, as an open handle can keep Windows from moving the file.
    writer.Close();
    if (!ReplaceWithFile(tempPath, containerPath)) {
        writer.SetError(kArcvCannotCreate);
        return false;
    }
    writer.OnArchiveWritten();
    return true;
}

// Recursive calls append to the same vector, so the result counts records that were there before
// the call too. A pattern without a match adds nothing and is not reported as an error.
int ListFilesRecursive(const char* pattern, std::vector<FoundFileRecord>& found) {
    if (!pattern || !*pattern)
        return static_cast<int>(found.size());
    struct __finddata64_t data;
    intptr_t search = _findfirst64(pattern, &data);
    if (search == -1)
        return static_cast<int>(found.size());
    CString folder, name;
    // Found names carry no folder, so the pattern's folder part is put before them. The joins
    // below add no separator: folder has to end with its own.
    SplitPath(pattern, folder, name);
    do {
        // No other attribute is tested, so hidden and read-only files are listed as well.
        if ((data.attrib & _A_SUBDIR) == 0) {
            FoundFileRecord record;
            record.createdTime = static_cast<uint32_t>(data.time_create);
            record.writtenTime = static_cast<uint32_t>(data.time_write);
            record.attributes = static_cast<uint16_t>(data.attrib);
            record.size = static_cast<uint32_t>(data.size);
            record.path = folder + data.name;
            found.push_back(record);
        } else if (std::strcmp(data.name, ".") != 0 && std::strcmp(data.name, "..") != 0 &&
                   (data.attrib & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            // A junction may point back up the tree; its files are not ours to pack.
            ListFilesRecursive(folder + data.name + "\\*", found);
        }
    } while (_findnext64(search, &data) == 0);
    _findclose(search);
    return static_cast<int>(found.size());
}

void BuildArchiveEntryList(std::vector<ArchiveIndexEntry>& entries,
                           const std::vector<CString>& paths) {
    for (const CString& path : paths) {
        std::vector<FoundFileRecord> found;
        ListFilesRecursive(path, found);
        CString folder, name;
        // The same split that ListFilesRecursive makes, so folder is the leading part of each path
        // found.
        SplitPath(path, folder, name);
        for (const FoundFileRecord& record : found) {
            ArchiveIndexEntry entry;
            // Index and length are placeholders that WriteMediaArchive replaces; it also sets
            // reserved14 to zero.
            entry.header.index = 0xFFFF;
            entry.header.entryLength = 0;
            entry.header.createdTime = record.createdTime;
            entry.header.writtenTime = record.writtenTime;
            entry.header.attributes = record.attributes;
            entry.header.listedSize = record.size;
            entry.header.size = record.size;
            entry.header.reserved14 = '0';
            // For the given folder "C:\in\icc", the file "C:\in\icc\a\b.icc" loses "C:\in\" and is
            // stored as "icc/a/b.icc": the given folder's own name stays in the path.
            entry.relativePath = ToContainerSeparators(record.path.Mid(folder.GetLength()));
            entry.sourcePath = record.path;
            entries.push_back(entry);
        }
    }
}

bool CreateMediaArchive(const char* medPath, const char* const* otherPaths, int otherCount,
                        const char* containerPath, const wchar_t* const names[2], int language,
                        int type, int* errorOut) {
    if (errorOut)
        *errorOut = kArcvOk;
    // This return and the next leave errorOut at kArcvOk, so false with error 0 means that writing
    // never began.
    if (!medPath || !*medPath || !containerPath || !*containerPath ||
        (otherCount > 0 && !otherPaths))
        return false;
    CMEDArcv writer;
    if (!writer.ReadMedHeader(medPath) || !writer.SetNames(names, language))
        return false;
    static const char kKinds[] = {kArchiveKindAddPackage1, kArchiveKindAddPackage2,
                                  kArchiveKindVendorArchive, kArchiveKindUserArchive};
    if (type >= 0 && type < 4)
        writer.SetKind(kKinds[type]);

    // The ".med" is listed first, which puts it at the front of the index and of the contents.
    // Null pointers among the others are skipped.
    std::vector<CString> paths(1, CString(medPath));
    for (int i = 0; i < otherCount; ++i)
        if (otherPaths[i])
            paths.emplace_back(otherPaths[i]);
    std::vector<ArchiveIndexEntry> entries;
    BuildArchiveEntryList(entries, paths);
    const bool ok = WriteMediaArchive(writer, entries, containerPath);
    if (errorOut)
        *errorOut = writer.GetError();
    return ok;
}
