// Fixture builders for MIT images, ".mit" and ".med" files, written straight from the
// formats (big-endian MIT image of a 64-byte head and 128 slots of 5,880 bytes; ".med" of a
// 100-byte little-endian header, the MIT section and optional CLIP bytes). They share no code
// with the media-file code they are used to test. Every result is a byte string, ready for
// WriteFileBytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Big- and little-endian puts into a byte string (grown when needed).
void PutU16BE(std::string& bytes, size_t offset, uint16_t value);
void PutU32BE(std::string& bytes, size_t offset, uint32_t value);
void PutU32LE(std::string& bytes, size_t offset, uint32_t value);
uint16_t GetU16BE(const std::string& bytes, size_t offset);
uint32_t GetU32LE(const std::string& bytes, size_t offset);
// All bytes of [begin, end) summed modulo 65536.
uint16_t SumBytes16(const std::string& bytes, size_t begin, size_t end);

constexpr size_t kMitHeadSize = 64;
constexpr size_t kMitSlotSize = 5880;
constexpr size_t kMitSlotCount = 128;
constexpr size_t kMitImageSize = kMitHeadSize + kMitSlotCount * kMitSlotSize; // 752,704
constexpr size_t kMedHeaderSize = 100;

// The entry of the medium of that id in an MIT image (as the printer or a ".med" stores it);
// empty when the image holds none.
std::string MitEntryOf(const std::vector<uint8_t>& mit, uint32_t id);

// One 5,880-byte MIT entry.
class MedRecordBuilder {
public:
    MedRecordBuilder& MediaId(uint32_t id);
    MedRecordBuilder& BaseMediaId(uint32_t id);
    MedRecordBuilder& Kind(uint16_t kind);
    MedRecordBuilder& BaseKind(uint16_t kind);
    // language 1..6: a 20-byte ANSI panel name (cut to 20 bytes, NUL-padded).
    MedRecordBuilder& PanelName(int language, const std::string& name);
    // language 7..9: 20 UTF-16BE units (the text's bytes taken as single units).
    MedRecordBuilder& WidePanelName(int language, const std::string& asciiName);
    MedRecordBuilder& EntryKind(uint32_t kind);
    MedRecordBuilder& Key(const uint8_t key[16]);
    MedRecordBuilder& UserMediaFlag(uint8_t flag);
    MedRecordBuilder& DryingTime(uint16_t seconds);
    MedRecordBuilder& Byte(size_t offset, uint8_t value);
    MedRecordBuilder& Word16BE(size_t offset, uint16_t value);

    std::string Build() const { return bytes_; }

private:
    std::string bytes_ = std::string(kMitSlotSize, '\0');
};

// A whole MIT image. Counts and checksum follow the slots unless set explicitly.
class MitImageBuilder {
public:
    MitImageBuilder& MitId(uint8_t id);
    MitImageBuilder& MitRevision(uint8_t revision);
    MitImageBuilder& MitText(const std::string& four);
    MitImageBuilder& MitVersion(uint16_t version);
    MitImageBuilder& EntrySize(uint16_t size);
    // Puts records into slots 0, 1, 2... in the order added.
    MitImageBuilder& Add(const std::string& record);
    // Puts a record into slot index (0-based), leaving others as they are.
    MitImageBuilder& Slot(size_t index, const std::string& record);
    // Fixed head counts instead of the counted ones.
    MitImageBuilder& Counts(uint16_t mediaCount, uint8_t kindOne, uint8_t other);
    // A fixed checksum instead of the computed one.
    MitImageBuilder& Checksum(uint16_t checksum);

    std::string Build() const;

private:
    std::vector<std::string> slots_ = std::vector<std::string>(kMitSlotCount);
    size_t next_ = 0;
    uint8_t mitId_ = 0x10, mitRevision_ = 1;
    std::string mitText_ = "V100";
    uint16_t mitVersion_ = 1000, entrySize_ = 5880;
    bool fixedCounts_ = false, fixedChecksum_ = false;
    uint16_t mediaCount_ = 0, checksum_ = 0;
    uint8_t kindOne_ = 0, other_ = 0;
};

// A ".med" file: header, MIT section at 100, CLIP bytes right after it (when given).
class MedFileBuilder {
public:
    MedFileBuilder& Magic(const std::string& twelve);
    MedFileBuilder& FormatVersion(const std::string& three);
    MedFileBuilder& HeaderId(const std::string& eight);
    MedFileBuilder& CreatedDate(const std::string& eight);
    MedFileBuilder& UpdatedDate(const std::string& eight);
    MedFileBuilder& DataVersion(const std::string& four);
    MedFileBuilder& SaveCounter(const std::string& three);
    MedFileBuilder& Kind(char kind);
    MedFileBuilder& Region(const std::string& two);
    MedFileBuilder& AppliedMark(uint8_t mark);
    MedFileBuilder& MinFirmVersion(uint32_t version);
    MedFileBuilder& Mit(const std::string& image);
    // A CLIP section placeholder (any bytes); none when never called.
    MedFileBuilder& Clip(const std::string& bytes);
    // Header section fields other than the ones the layout gives.
    MedFileBuilder& MitOffsetSize(uint32_t offset, uint32_t size);
    MedFileBuilder& ClipOffsetSize(uint32_t offset, uint32_t size);
    // Bytes appended after the sections.
    MedFileBuilder& Trailer(const std::string& bytes);

    std::string Build() const;

private:
    std::string magic_ = "SheetFormKit", version_ = "3.0", headerId_ = "QZW1HEAD";
    std::string created_ = "24/05/01", updated_ = "24/06/02", dataVersion_ = "2.00";
    std::string counter_ = "007", region_ = "EU";
    char kind_ = '0';
    uint8_t applied_ = 0;
    uint32_t minFirm_ = 0;
    std::string mit_ = MitImageBuilder().Build();
    std::string clip_, trailer_;
    bool hasClip_ = false, fixedMit_ = false, fixedClip_ = false;
    uint32_t mitOffset_ = 0, mitSize_ = 0, clipOffset_ = 0, clipSize_ = 0;
};

} // namespace testing_support
