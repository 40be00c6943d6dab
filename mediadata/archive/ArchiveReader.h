// The container format of media archives (".am1") and media packages (".amf"): a 640-byte
// header, an index of 32-byte entry headers each followed by the entry's UTF-16 path, then
// the contents in index order; all numbers little-endian. This is the one reader of a
// container's header and index: every length is checked against the bytes there are, and
// an entry whose path could reach outside the folder it is unpacked into is refused. The
// writer (MedArchive.h) shares the layout and the CRC from here.
// No Windows headers: the core works on byte spans and builds natively too. The file side
// (opening, ANSI names, joining under a folder) is in ArchiveReaderFile.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The 640-byte container header as stored.
struct ArchiveHeader {
    static constexpr size_t kSize = 640;

    static constexpr size_t kMagic = 0; // "Media archive   "
    static constexpr size_t kMagicSize = 16;
    static constexpr size_t kHeaderId = 16; // the source ".med"'s header id
    static constexpr size_t kHeaderIdSize = 8;
    static constexpr size_t kDate = 24; // "yy/mm/dd"
    static constexpr size_t kDateSize = 8;
    static constexpr size_t kKind = 32;
    static constexpr size_t kRegionCode = 33;
    static constexpr size_t kRegionCodeSize = 2;
    static constexpr size_t kVersion1 = 35; // "0001"
    static constexpr size_t kVersion2 = 39; // "0100"
    static constexpr size_t kVersionSize = 4;
    static constexpr size_t kNames = 43; // nine UTF-16LE slots, one per UI language
    static constexpr size_t kNameSlotSize = 64;
    static constexpr size_t kNameCount = 9;
    static constexpr size_t kEntryCount = 619; // u16
    static constexpr size_t kTotalSize = 621;  // u32
    static constexpr size_t kIndexSize = 625;  // u16
    static constexpr size_t kCrc = 627;        // u16
    static constexpr size_t kReserved = 629;   // 11 bytes

    uint8_t bytes[kSize];
};
static_assert(sizeof(ArchiveHeader) == 640, "the container header is 640 bytes");

constexpr char kArchiveMagic[] = "Media archive   ";
constexpr char kArchiveVersion1[] = "0001";
constexpr char kArchiveVersion2[] = "0100";
// Container kinds: packages that set up models, packages of media to add, media archives.
constexpr char kArchiveKindSetupPackage = '0';
constexpr char kArchiveKindAddPackage1 = '1';
constexpr char kArchiveKindAddPackage2 = '2';
constexpr char kArchiveKindVendorArchive = '3';
constexpr char kArchiveKindUserArchive = '4';

constexpr unsigned kArchiveMaxEntries = 1000;
constexpr unsigned kArchiveMaxIndexSize = 65000;
constexpr size_t kArchiveEntryHeaderSize = 32;
// Room the readers give an entry's path, terminator included: 519 units and the zero.
constexpr size_t kArchiveMaxPathBytes = 1040;

// One 32-byte entry header, in host order.
struct ArchiveEntryHeader {
    uint16_t index = 0;       // position in the index, 0 first
    uint16_t entryLength = 0; // 32 + the path's bytes, terminator included
    uint32_t createdTime = 0; // low 32 bits of seconds since 1970 (UTC)
    uint32_t writtenTime = 0;
    uint16_t attributes = 0; // low 16 attribute bits of the source file
    uint8_t reserved14 = 0;
    uint32_t listedSize = 0; // the source's size when it was listed
    uint32_t size = 0;       // content bytes stored
};

// The stored forms (reserved bytes 23..31 are always written as zero).
void StoreArchiveEntryHeader(const ArchiveEntryHeader& header, uint8_t out[32]);
ArchiveEntryHeader LoadArchiveEntryHeader(const uint8_t in[32]);

// The header fields that readers look at, in host order.
struct ArchiveHeaderInfo {
    ArchiveHeader raw;
    char kind = 0;
    std::string headerId;   // 8 bytes as stored
    std::string regionCode; // 2 bytes as stored
    std::string version1;   // 4 bytes as stored
    uint16_t entryCount = 0;
    uint32_t totalSize = 0;
    uint16_t indexSize = 0;
    uint16_t crc = 0;
    // The name of slot 0..8 up to its first zero unit (a full slot has none).
    std::u16string Name(size_t slot) const;
};

// One index entry with where its content lies in the container.
struct ArchiveEntryInfo {
    ArchiveEntryHeader header;
    std::u16string path;        // as stored, "/" or "\" between folders, without terminator
    uint64_t headerOffset = 0;  // of its 32-byte header
    uint64_t contentOffset = 0; // of its first content byte
};

struct ArchiveIndex {
    ArchiveHeaderInfo header;
    std::vector<ArchiveEntryInfo> entries;
    uint64_t indexEnd = 0;   // first byte after the index (where the contents begin)
    uint64_t contentEnd = 0; // first byte after the last entry's contents
};

// Outcomes of reading a container; callers turn them into their own result codes.
enum ArchiveReadStatus {
    kArchiveReadOk = 0,
    kArchiveCannotOpen = 1,     // file side only
    kArchiveShortHeader = 2,    // fewer than 640 bytes
    kArchiveTooManyEntries = 3, // entry count above 1000
    kArchiveShortIndex = 4,     // an entry header or path runs past the bytes there are
    kArchiveBadEntryLength = 5, // no room for a terminator (below 34), odd, or above 32 + 1040
    kArchiveUnsafePath = 6,     // a path IsSafeArchivePath refuses (below)
    kArchiveShortContents = 7,  // the contents run past the end of the file
    kArchiveUnshowableName = 8, // file side only: not expressible in the ANSI code page
    kArchiveReadFailed = 9,     // file side only: the system's read failed
    kArchivePathCollision = 10, // file side only: two paths name one file, or a file stands
                                // where another path needs a folder (ArchiveFileReader)
};

// Reads header and index from data, the first available bytes of a container of fileSize
// bytes (fileSize >= available; pass the same number for a whole file in memory). The index
// must lie within the available bytes, the contents within fileSize. On any refusal out is
// left empty. Magic, total size and CRC are not checked: the writers fill them, and
// containers in the field are accepted on their index alone.
ArchiveReadStatus ReadArchiveIndex(const void* data, size_t available, uint64_t fileSize,
                                   ArchiveIndex& out);

// Whether a stored path may be unpacked below a folder of ours. Readers cut the trailing
// blanks of a path; what remains must not be empty and must have no part that is empty (so no
// leading, doubled or trailing separator), that ends in a dot or a blank (Windows drops those,
// so "a.med." and "sub./a.med" would name "a.med" and "sub\a.med"; ".", ".." and the like
// end in one), or that is a reserved device name (CON, NUL, COM1...); no ":" (drives,
// streams), no control character and none of <>"|?*. "/" and "\" both separate parts.
bool IsSafeArchivePath(const std::u16string& path);

// The path with its trailing blanks cut, the form in which readers take it.
std::u16string ArchivePathWithoutTrailingBlanks(const std::u16string& path);

// Whether one path part names a device that Windows opens in every folder, whatever the
// extension and trailing blanks: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM and LPT with 1..9 or
// a superscript 1, 2 or 3.
bool IsReservedDeviceName(const std::u16string& part);

// CRC-16 with the reflected polynomial 0x8408, continued from crc over the bytes; start
// with 0, no final exclusive-or ("123456789" gives 0x2189).
uint16_t Crc16Update(uint16_t crc, const void* data, size_t length);
