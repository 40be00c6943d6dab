/*
 * Builds media archives as byte strings and parses such strings back into fields that a test can
 * compare. The setters of ArchiveBuilder only store values, and Build lays out header, index and
 * contents from them, measuring sizes and the checksum last. The overrides change a stored number
 * but not the bytes laid out, which yields a container that contradicts itself. ParseArchive walks
 * the index first, because the contents can only be cut up once the entry sizes are known, and on
 * a failure returns what it had read so far together with an error text.
 */
#include "tests/support/ArchiveBuilders.h"

namespace testing_support {

namespace {

// Writing past the end grows the string with zeros. Build relies on this: an entry starts at 32
// bytes and lengthens as its path is written.
void Put16(std::string& b, size_t at, uint16_t v) {
    if (b.size() < at + 2)
        b.resize(at + 2, '\0');
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& b, size_t at, uint32_t v) {
    Put16(b, at, static_cast<uint16_t>(v & 0xffff));
    Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

uint16_t Get16(const std::string& b, size_t at) {
    // Going through uint8_t stops a signed char such as 0xF0 from spreading its sign into the high
    // byte. There is no bounds check here, so callers compare sizes first.
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}

uint32_t Get32(const std::string& b, size_t at) {
    return Get16(b, at) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16);
}

} // namespace

uint16_t Crc16Kermit(const std::string& bytes) {
    uint16_t crc = 0;
    for (unsigned char c : bytes) {
        // The reflected form takes the low bit first and shifts right. A single byte 0x01 gives
        // 0x8408 after the first step and 0x1189 after the eighth; empty input gives 0.
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408)
                            : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

std::u16string Utf16(const std::string& ascii) {
    // Each char becomes one unit with no decoding, so this is right for ASCII only.
    return std::u16string(ascii.begin(), ascii.end());
}

ArchiveBuilder& ArchiveBuilder::Kind(char kind) {
    kind_ = kind;
    return *this;
}
ArchiveBuilder& ArchiveBuilder::HeaderId(const std::string& eight) {
    headerId_ = eight;
    return *this;
}
ArchiveBuilder& ArchiveBuilder::Region(const std::string& two) {
    region_ = two;
    return *this;
}
ArchiveBuilder& ArchiveBuilder::Name(size_t slot, const std::u16string& name) {
    // Slots run from 0 to 8; at() throws std::out_of_range for a higher one.
    names_.at(slot) = name;
    return *this;
}
ArchiveBuilder& ArchiveBuilder::Add(const std::string& asciiPath, const std::string& content,
                                    uint32_t created, uint32_t written) {
    File file;
    file.path = Utf16(asciiPath);
    file.content = content;
    file.created = created;
    file.written = written;
    files_.push_back(file);
    return *this;
}
ArchiveBuilder& ArchiveBuilder::AddWide(const std::u16string& path, const std::string& content) {
    // The times keep their default of 0 here, whereas Add fills them in.
    File file;
    file.path = path;
    file.content = content;
    files_.push_back(file);
    return *this;
}
ArchiveBuilder& ArchiveBuilder::EntryLength(size_t entry, uint16_t length) {
    // The entry number is the position in the order of adding, and at() throws if that file has
    // not been added yet.
    files_.at(entry).fixedLength = true;
    files_.at(entry).length = length;
    return *this;
}
ArchiveBuilder& ArchiveBuilder::EntrySize(size_t entry, uint32_t size) {
    files_.at(entry).fixedSize = true;
    files_.at(entry).size = size;
    return *this;
}
ArchiveBuilder& ArchiveBuilder::EntryCount(uint16_t count) {
    fixedCount_ = true;
    count_ = count;
    return *this;
}

std::string ArchiveBuilder::Build() const {
    std::string header(640, '\0');
    header.replace(0, 16, "Media archive   ");
    // Longer text is cut, but replace would shrink the header for shorter text and shift the
    // fields after it, so the id must have exactly 8 characters. The region likewise needs 2.
    header.replace(16, 8, headerId_.substr(0, 8));
    header.replace(24, 8, "24/06/02");
    header[32] = kind_;
    header.replace(33, 2, region_.substr(0, 2));
    header.replace(35, 4, "0001");
    header.replace(39, 4, "0100");
    // A slot is 64 bytes, or 32 units; a name that fills it has no zero unit, and a longer one is
    // cut. The ninth slot ends at 43 + 576 = 619, where the entry count begins.
    for (size_t slot = 0; slot < 9; ++slot)
        for (size_t i = 0; i < names_[slot].size() && i < 32; ++i)
            Put16(header, 43 + 64 * slot + 2 * i, names_[slot][i]);

    std::string index, contents;
    for (size_t n = 0; n < files_.size(); ++n) {
        const File& f = files_[n];
        std::string entry(32, '\0');
        // The zero unit counts too: "a.txt" has 5 units, so 12 path bytes and an entry length of
        // 44.
        const size_t pathBytes = 2 * (f.path.size() + 1);
        Put16(entry, 0, static_cast<uint16_t>(n));
        Put16(entry, 2, f.fixedLength ? f.length : static_cast<uint16_t>(32 + pathBytes));
        Put32(entry, 4, f.created);
        Put32(entry, 8, f.written);
        Put16(entry, 12, 0x20);
        // The size is stored twice, and EntrySize changes only the second copy. ParseArchive cuts
        // the contents by that second one.
        Put32(entry, 15, static_cast<uint32_t>(f.content.size()));
        Put32(entry, 19, f.fixedSize ? f.size : static_cast<uint32_t>(f.content.size()));
        for (size_t i = 0; i <= f.path.size(); ++i)
            Put16(entry, 32 + 2 * i, i < f.path.size() ? f.path[i] : 0);
        index += entry;
        contents += f.content;
    }
    // Only the count can be overridden; the total and index sizes are measured from the bytes
    // really written.
    Put16(header, 619, fixedCount_ ? count_ : static_cast<uint16_t>(files_.size()));
    Put32(header, 621, static_cast<uint32_t>(640 + index.size() + contents.size()));
    Put16(header, 625, static_cast<uint16_t>(index.size()));
    // The checksum covers the contents alone, so an altered length, size or count leaves it valid.
    Put16(header, 627, Crc16Kermit(contents));
    return header + index + contents;
}

ParsedArchive ParseArchive(const std::string& bytes) {
    ParsedArchive a;
    // The fixed header offsets read below all lie under 640, so this one check covers them.
    if (bytes.size() < 640) {
        a.error = "short header";
        return a;
    }
    a.magic = bytes.substr(0, 16);
    a.headerId = bytes.substr(16, 8);
    a.date = bytes.substr(24, 8);
    a.kind = bytes[32];
    a.region = bytes.substr(33, 2);
    a.version1 = bytes.substr(35, 4);
    a.version2 = bytes.substr(39, 4);
    for (size_t slot = 0; slot < 9; ++slot) {
        // The raw copy also keeps what follows the zero unit, which the decoded name drops.
        a.rawNames[slot] = bytes.substr(43 + 64 * slot, 64);
        for (size_t i = 0; i < 64; i += 2) {
            uint16_t unit = Get16(bytes, 43 + 64 * slot + i);
            if (unit == 0)
                break;
            a.names[slot].push_back(static_cast<char16_t>(unit));
        }
    }
    a.entryCount = Get16(bytes, 619);
    a.totalSize = Get32(bytes, 621);
    a.indexSize = Get16(bytes, 625);
    a.crc = Get16(bytes, 627);
    a.reserved = bytes.substr(629, 11);

    size_t at = 640;
    for (unsigned n = 0; n < a.entryCount; ++n) {
        // The subtraction cannot wrap: at starts at 640, within the checked size, and moves on
        // only after a check that the bytes are there.
        if (bytes.size() - at < 32) {
            a.error = "short entry header";
            return a;
        }
        ParsedArchiveEntry e;
        e.rawHeader = bytes.substr(at, 32);
        e.index = Get16(bytes, at);
        e.entryLength = Get16(bytes, at + 2);
        e.created = Get32(bytes, at + 4);
        e.written = Get32(bytes, at + 8);
        e.attributes = Get16(bytes, at + 12);
        e.listedSize = Get32(bytes, at + 15);
        e.size = Get32(bytes, at + 19);
        // The least entry is 34 bytes: the header and the zero unit of an empty path. Refusing
        // smaller values also keeps a length of 0 from reading the same entry again.
        if (e.entryLength < 34 || bytes.size() - at < e.entryLength) {
            a.error = "bad entry length";
            return a;
        }
        for (size_t i = 32; i + 1 < e.entryLength; i += 2) {
            uint16_t unit = Get16(bytes, at + i);
            if (unit == 0) {
                // For "a.txt" the length is 44 and the zero unit sits at 42, so 42 + 2 matches. A
                // zero unit earlier than that is an error.
                if (i + 2 != e.entryLength)
                    a.error = "path zero unit not last";
                break;
            }
            e.path.push_back(static_cast<char16_t>(unit));
        }
        // The error was set inside the path loop, whose break leaves only that loop; this check
        // ends the parse.
        if (!a.error.empty())
            return a;
        at += e.entryLength;
        a.entries.push_back(e);
    }
    // Measured from the walk and kept apart from the stored indexSize, so that a test can compare
    // the two.
    a.indexBytes = at - 640;
    for (ParsedArchiveEntry& e : a.entries) {
        // at now stands on the first content byte, and the contents follow in index order without
        // separators.
        if (bytes.size() - at < e.size) {
            a.error = "short contents";
            return a;
        }
        e.content = bytes.substr(at, e.size);
        a.allContents += e.content;
        at += e.size;
    }
    if (at != bytes.size())
        a.error = "bytes after the contents";
    return a;
}

} // namespace testing_support
