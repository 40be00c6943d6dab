// Fixture builder and independent parser of media archives and packages, written from the
// container format (a 640-byte little-endian header, an index of 32-byte entry headers each
// followed by a UTF-16LE path with its zero unit, then the contents in index order, a
// CRC-16/KERMIT over the contents). They share no code with the archive writer or reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// CRC-16/KERMIT computed bit by bit: reflected polynomial 0x8408, start 0, no final XOR.
uint16_t Crc16Kermit(const std::string& bytes);

// An ASCII text as UTF-16 units.
std::u16string Utf16(const std::string& ascii);

class ArchiveBuilder {
public:
    ArchiveBuilder& Kind(char kind);
    ArchiveBuilder& HeaderId(const std::string& eight);
    ArchiveBuilder& Region(const std::string& two);
    ArchiveBuilder& Name(size_t slot, const std::u16string& name);
    // Files in index order; times are seconds since 1970.
    ArchiveBuilder& Add(const std::string& asciiPath, const std::string& content,
                        uint32_t created = 1700000000, uint32_t written = 1700000100);
    ArchiveBuilder& AddWide(const std::u16string& path, const std::string& content);
    // Stored values other than the true ones, to build damaged containers.
    ArchiveBuilder& EntryLength(size_t entry, uint16_t length);
    ArchiveBuilder& EntrySize(size_t entry, uint32_t size);
    ArchiveBuilder& EntryCount(uint16_t count);

    std::string Build() const;

private:
    struct File {
        std::u16string path;
        std::string content;
        uint32_t created = 0, written = 0;
        bool fixedLength = false, fixedSize = false;
        uint16_t length = 0;
        uint32_t size = 0;
    };
    char kind_ = '4';
    std::string headerId_ = "QZW1HEAD", region_ = "EU";
    std::vector<std::u16string> names_ = std::vector<std::u16string>(9);
    std::vector<File> files_;
    bool fixedCount_ = false;
    uint16_t count_ = 0;
};

struct ParsedArchiveEntry {
    uint16_t index = 0, entryLength = 0, attributes = 0;
    uint32_t created = 0, written = 0, listedSize = 0, size = 0;
    std::string rawHeader; // the 32 bytes as stored
    std::u16string path;   // without the zero unit
    std::string content;
};

struct ParsedArchive {
    std::string error; // empty when the bytes parse
    std::string magic, headerId, date, region, version1, version2, reserved;
    char kind = 0;
    std::u16string names[9];
    std::string rawNames[9]; // the 64 bytes of each slot
    uint16_t entryCount = 0, indexSize = 0, crc = 0;
    uint32_t totalSize = 0;
    size_t indexBytes = 0; // measured: bytes from 640 to the first content byte
    std::vector<ParsedArchiveEntry> entries;
    std::string allContents;
};

// Parses a whole container from its bytes, trusting no length; error says what failed.
ParsedArchive ParseArchive(const std::string& bytes);

} // namespace testing_support
