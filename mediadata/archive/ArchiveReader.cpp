/*
 * Turns the leading bytes of a container into a checked index, and holds the path rules and the
 * CRC that go with the format. ReadArchiveIndex walks the header and then the entries one after
 * another, passing each path through IsSafeArchivePath, which tests it part by part. Once the walk
 * is over, the end of the index is known and the content offsets are added up from there. Nothing
 * here keeps state between calls.
 */
#include "mediadata/archive/ArchiveReader.h"

#include "base/ByteReader.h"
#include "base/DeviceNames.h"

#include <cstring>

namespace {

// One step for each value of four bits, so a byte takes two lookups; entry 8 is the polynomial
// 0x8408 itself.
constexpr uint16_t kCrcTable[16] = {0x0000, 0x1081, 0x2102, 0x3183, 0x4204, 0x5285, 0x6306, 0x7387,
                                    0x8408, 0x9489, 0xa50a, 0xb58b, 0xc60c, 0xd68d, 0xe70e, 0xf78f};

std::string FieldText(const ArchiveHeader& header, size_t offset, size_t size) {
    return std::string(reinterpret_cast<const char*>(header.bytes + offset), size);
}

} // namespace

bool IsReservedDeviceName(const std::u16string& part) {
    // Only the text before the first dot decides, less its trailing blanks: "con .txt" becomes
    // "con ", then "con".
    std::u16string base = part.substr(0, part.find(u'.'));
    while (!base.empty() && base.back() == u' ')
        base.pop_back();
    return IsDeviceName(base.data(), base.size(), true);
}

namespace {

// Windows drops a trailing dot or blank from every part of a path, so such a part would
// name another file than it says ("a.med." is "a.med"); "." and ".." end in a dot too.
bool IsSafePart(const std::u16string& part) {
    if (part.empty() || part.back() == u'.' || part.back() == u' ')
        return false;
    return !IsReservedDeviceName(part);
}

} // namespace

void StoreArchiveEntryHeader(const ArchiveEntryHeader& header, uint8_t out[32]) {
    // Clearing first gives bytes 23 to 31 their zeros, since no store below reaches them.
    std::memset(out, 0, kArchiveEntryHeaderSize);
    StoreU16LE(out + 0, header.index);
    StoreU16LE(out + 2, header.entryLength);
    StoreU32LE(out + 4, header.createdTime);
    StoreU32LE(out + 8, header.writtenTime);
    StoreU16LE(out + 12, header.attributes);
    out[14] = header.reserved14;
    // This number starts at the odd offset 15, because the byte before it stands alone; the layout
    // has no padding, so a plain struct copy would not match it.
    StoreU32LE(out + 15, header.listedSize);
    StoreU32LE(out + 19, header.size);
}

ArchiveEntryHeader LoadArchiveEntryHeader(const uint8_t in[32]) {
    ArchiveEntryHeader header;
    header.index = LoadU16LE(in + 0);
    header.entryLength = LoadU16LE(in + 2);
    header.createdTime = LoadU32LE(in + 4);
    header.writtenTime = LoadU32LE(in + 8);
    header.attributes = LoadU16LE(in + 12);
    header.reserved14 = in[14];
    header.listedSize = LoadU32LE(in + 15);
    header.size = LoadU32LE(in + 19);
    return header;
}

std::u16string ArchiveHeaderInfo::Name(size_t slot) const {
    std::u16string name;
    if (slot >= ArchiveHeader::kNameCount)
        return name;
    const uint8_t* p = raw.bytes + ArchiveHeader::kNames + slot * ArchiveHeader::kNameSlotSize;
    // The loop stops after 32 units, so a full slot without a zero does not run into the next
    // name.
    for (size_t i = 0; i < ArchiveHeader::kNameSlotSize; i += 2) {
        char16_t unit = LoadU16LE(p + i);
        if (unit == 0)
            break;
        name.push_back(unit);
    }
    return name;
}

ArchiveReadStatus ReadArchiveIndex(const void* data, size_t available, uint64_t fileSize,
                                   ArchiveIndex& out) {
    out = ArchiveIndex();
    // Raising fileSize to at least available keeps the end of the index within fileSize, which the
    // subtraction in the contents check depends on.
    if (fileSize < available)
        fileSize = available;
    ByteReader reader(data, available);
    ArchiveIndex index;
    if (!reader.ReadBytes(index.header.raw.bytes, ArchiveHeader::kSize))
        return kArchiveShortHeader;

    ArchiveHeaderInfo& h = index.header;
    const ArchiveHeader& raw = h.raw;
    h.kind = static_cast<char>(raw.bytes[ArchiveHeader::kKind]);
    h.headerId = FieldText(raw, ArchiveHeader::kHeaderId, ArchiveHeader::kHeaderIdSize);
    h.regionCode = FieldText(raw, ArchiveHeader::kRegionCode, ArchiveHeader::kRegionCodeSize);
    h.version1 = FieldText(raw, ArchiveHeader::kVersion1, ArchiveHeader::kVersionSize);
    h.entryCount = LoadU16LE(raw.bytes + ArchiveHeader::kEntryCount);
    h.totalSize = LoadU32LE(raw.bytes + ArchiveHeader::kTotalSize);
    h.indexSize = LoadU16LE(raw.bytes + ArchiveHeader::kIndexSize);
    h.crc = LoadU16LE(raw.bytes + ArchiveHeader::kCrc);
    // Checked before the reserve and the loop, so the stored count cannot ask for more than 1000
    // entries.
    if (h.entryCount > kArchiveMaxEntries)
        return kArchiveTooManyEntries;

    index.entries.reserve(h.entryCount);
    for (unsigned i = 0; i < h.entryCount; ++i) {
        ArchiveEntryInfo entry;
        entry.headerOffset = reader.Position();
        uint8_t stored[kArchiveEntryHeaderSize];
        if (!reader.ReadBytes(stored, sizeof stored))
            return kArchiveShortIndex;
        entry.header = LoadArchiveEntryHeader(stored);
        const uint16_t length = entry.header.entryLength;
        // The length must be even and from 34 to 1072. For "a.med" it is 44: 32 for the header, 10
        // for five units and 2 for the zero.
        if (length < kArchiveEntryHeaderSize + 2 || (length & 1) != 0 ||
            length > kArchiveEntryHeaderSize + kArchiveMaxPathBytes)
            return kArchiveBadEntryLength;
        const size_t pathBytes = length - kArchiveEntryHeaderSize;
        if (!reader.Holds(reader.Position(), pathBytes))
            return kArchiveShortIndex;
        const uint8_t* p = reader.Data() + reader.Position();
        // The path ends at its first zero unit; if there is none, it takes all the bytes the entry
        // declares.
        for (size_t k = 0; k < pathBytes; k += 2) {
            char16_t unit = LoadU16LE(p + k);
            if (unit == 0)
                break;
            entry.path.push_back(unit);
        }
        // Skips the declared length and not just the units used, so the next header is found even
        // when bytes follow the zero.
        reader.Skip(pathBytes);
        if (!IsSafeArchivePath(entry.path))
            return kArchiveUnsafePath;
        index.entries.push_back(std::move(entry));
    }

    // Contents follow the index without gaps; each must end inside the file.
    index.indexEnd = reader.Position();
    uint64_t offset = index.indexEnd;
    for (ArchiveEntryInfo& entry : index.entries) {
        entry.contentOffset = offset;
        // offset is at most fileSize at each pass, so the difference cannot wrap, while adding
        // size first would need its own check. With one 44-byte entry of size 100, the index ends
        // at 684 and the file must have at least 784 bytes.
        if (entry.header.size > fileSize - offset)
            return kArchiveShortContents;
        offset += entry.header.size;
    }
    index.contentEnd = offset;
    // out is filled only here, so each earlier return leaves it empty, as it was set at the start.
    out = std::move(index);
    return kArchiveReadOk;
}

std::u16string ArchivePathWithoutTrailingBlanks(const std::u16string& path) {
    size_t end = path.size();
    while (end > 0 && path[end - 1] == u' ')
        --end;
    return path.substr(0, end);
}

bool IsSafeArchivePath(const std::u16string& stored) {
    const std::u16string path = ArchivePathWithoutTrailingBlanks(stored);
    if (path.empty())
        return false;
    for (char16_t c : path) {
        if (c < 0x20 || c == u':' || c == u'<' || c == u'>' || c == u'"' || c == u'|' ||
            c == u'?' || c == u'*')
            return false;
    }
    size_t begin = 0;
    for (;;) {
        size_t end = path.find_first_of(u"/\\", begin);
        // After a trailing separator begin equals the path's length; substr then gives an empty
        // part, which is refused.
        if (!IsSafePart(path.substr(begin, end == std::u16string::npos ? end : end - begin)))
            return false;
        if (end == std::u16string::npos)
            return true;
        begin = end + 1;
    }
}

uint16_t Crc16Update(uint16_t crc, const void* data, size_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) {
        // The low half of the byte goes first, as the reflected form needs. From crc 0, byte 0x31
        // gives 0x1081 here and 0x200A after the next line.
        crc = static_cast<uint16_t>((crc >> 4) ^ kCrcTable[(crc ^ p[i]) & 0x0f]);
        crc = static_cast<uint16_t>((crc >> 4) ^ kCrcTable[(crc ^ (p[i] >> 4)) & 0x0f]);
    }
    return crc;
}
