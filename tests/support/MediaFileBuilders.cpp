/*
 * Builds media records, the slot image that holds them and the file that wraps the image, each as
 * a byte string, and offers the byte-level readers and writers for them. A finished record is
 * passed to the image builder, whose result goes into the file builder. The record setters write
 * into their bytes at once, while the image and file builders only store settings and lay
 * everything out in Build, so the order of their setters seldom matters. Records and the image are
 * big-endian; the numbers in the file header are little-endian. Counts, checksum and offsets are
 * computed unless fixed values were given.
 */
#include "tests/support/MediaFileBuilders.h"

#include <algorithm>

namespace testing_support {

namespace {

// Only lengthens, filling with zero bytes; a string that is already long enough keeps its size and
// content.
void Grow(std::string& bytes, size_t end) {
    if (bytes.size() < end)
        bytes.resize(end, '\0');
}

// A fixed-width text field: the text's bytes, cut or NUL-padded to the width.
void PutText(std::string& bytes, size_t offset, const std::string& text, size_t width) {
    Grow(bytes, offset + width);
    // All of the field is written, so a shorter text leaves nothing of an earlier, longer one
    // behind.
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = i < text.size() ? text[i] : '\0';
}

// Offsets of the formats, spelled out here on their own.
constexpr size_t kRecMediaId = 0, kRecBaseMediaId = 4, kRecKind = 8, kRecBaseKind = 10;
constexpr size_t kRecPanelNames = 12, kRecEntryKind = 380, kRecKey = 384;
constexpr size_t kRecUserFlag = 402, kRecDrying = 412;
// Offsets into the image's head, unlike the kRec ones, which count from the start of a record.
constexpr size_t kHeadChecksum = 0, kHeadMitId = 2, kHeadRevision = 3, kHeadText = 16;
constexpr size_t kHeadCount = 34, kHeadKindOne = 36, kHeadOther = 37, kHeadEntrySize = 38;
constexpr size_t kHeadVersion = 40;

} // namespace

void PutU16BE(std::string& bytes, size_t offset, uint16_t value) {
    Grow(bytes, offset + 2);
    bytes[offset] = static_cast<char>(value >> 8);
    bytes[offset + 1] = static_cast<char>(value & 0xFF);
}

void PutU32BE(std::string& bytes, size_t offset, uint32_t value) {
    Grow(bytes, offset + 4);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

void PutU32LE(std::string& bytes, size_t offset, uint32_t value) {
    Grow(bytes, offset + 4);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Returns a copy of the first slot whose leading four bytes equal the id, or an empty string when
// there is none. An id of 0 matches the first unused slot.
std::string MitEntryOf(const std::vector<uint8_t>& mit, uint32_t id) {
    for (size_t slot = 0; slot < kMitSlotCount; ++slot) {
        const size_t at = kMitHeadSize + slot * kMitSlotSize;
        // A truncated image ends the search at the first slot that does not fit whole.
        if (at + kMitSlotSize > mit.size())
            break;
        const std::string entry(reinterpret_cast<const char*>(mit.data()) + at, kMitSlotSize);
        if (GetU16BE(entry, 0) == (id >> 16) && GetU16BE(entry, 2) == (id & 0xFFFF))
            return entry;
    }
    return std::string();
}

uint16_t GetU16BE(const std::string& bytes, size_t offset) {
    // The casts to uint8_t keep a byte of 0x80 or more from being sign-extended where char is
    // signed, which would spoil the high byte. Reading past the end throws from at().
    return static_cast<uint16_t>((static_cast<uint8_t>(bytes.at(offset)) << 8) |
                                 static_cast<uint8_t>(bytes.at(offset + 1)));
}

uint32_t GetU32LE(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    // Starts at the highest byte, which is stored last, so each shift makes room for the next
    // lower one.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes.at(offset + i));
    return v;
}

// The sum wraps at 65536. The range excludes `end` and is cut at the end of the string, so an
// `end` that is too large does no harm.
uint16_t SumBytes16(const std::string& bytes, size_t begin, size_t end) {
    uint16_t sum = 0;
    for (size_t i = begin; i < end && i < bytes.size(); ++i)
        sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(bytes[i]));
    return sum;
}

// ---- MedRecordBuilder -------------------------------------------------------------------

MedRecordBuilder& MedRecordBuilder::MediaId(uint32_t id) {
    PutU32BE(bytes_, kRecMediaId, id);
    return *this;
}
MedRecordBuilder& MedRecordBuilder::BaseMediaId(uint32_t id) {
    PutU32BE(bytes_, kRecBaseMediaId, id);
    return *this;
}
MedRecordBuilder& MedRecordBuilder::Kind(uint16_t kind) {
    PutU16BE(bytes_, kRecKind, kind);
    return *this;
}
MedRecordBuilder& MedRecordBuilder::BaseKind(uint16_t kind) {
    PutU16BE(bytes_, kRecBaseKind, kind);
    return *this;
}
MedRecordBuilder& MedRecordBuilder::PanelName(int language, const std::string& name) {
    // The six names lie back to back in 20-byte fields, language 1 at 12 and language 6 at 112.
    // Other language numbers leave the record unchanged.
    if (language >= 1 && language <= 6)
        PutText(bytes_, kRecPanelNames + 20 * (language - 1), name, 20);
    return *this;
}
MedRecordBuilder& MedRecordBuilder::WidePanelName(int language, const std::string& asciiName) {
    // The fields of languages 7, 8 and 9 are not evenly spaced: 172 to 211, between the first two,
    // is not touched here, hence a table instead of a formula.
    static const size_t at[] = {132, 212, 252};
    if (language < 7 || language > 9)
        return *this;
    // Each character becomes a 16-bit unit with a zero high byte, so only ASCII text comes out
    // right. Twenty units fill 40 bytes, with zeros after the text.
    for (size_t i = 0; i < 20; ++i)
        PutU16BE(bytes_, at[language - 7] + 2 * i,
                 i < asciiName.size() ? static_cast<uint8_t>(asciiName[i]) : 0);
    return *this;
}
MedRecordBuilder& MedRecordBuilder::EntryKind(uint32_t kind) {
    PutU32BE(bytes_, kRecEntryKind, kind);
    return *this;
}
MedRecordBuilder& MedRecordBuilder::Key(const uint8_t key[16]) {
    // Writes in place without growing the string, so the record must already reach past offset
    // 399.
    for (size_t i = 0; i < 16; ++i)
        bytes_[kRecKey + i] = static_cast<char>(key[i]);
    return *this;
}
MedRecordBuilder& MedRecordBuilder::UserMediaFlag(uint8_t flag) {
    return Byte(kRecUserFlag, flag);
}
MedRecordBuilder& MedRecordBuilder::DryingTime(uint16_t seconds) {
    return Word16BE(kRecDrying, seconds);
}
MedRecordBuilder& MedRecordBuilder::Byte(size_t offset, uint8_t value) {
    // An offset outside the record throws here, whereas Word16BE lengthens the record to fit.
    bytes_.at(offset) = static_cast<char>(value);
    return *this;
}
MedRecordBuilder& MedRecordBuilder::Word16BE(size_t offset, uint16_t value) {
    PutU16BE(bytes_, offset, value);
    return *this;
}

// ---- MitImageBuilder --------------------------------------------------------------------

MitImageBuilder& MitImageBuilder::MitId(uint8_t id) {
    mitId_ = id;
    return *this;
}
MitImageBuilder& MitImageBuilder::MitRevision(uint8_t revision) {
    mitRevision_ = revision;
    return *this;
}
MitImageBuilder& MitImageBuilder::MitText(const std::string& four) {
    mitText_ = four;
    return *this;
}
MitImageBuilder& MitImageBuilder::MitVersion(uint16_t version) {
    mitVersion_ = version;
    return *this;
}
MitImageBuilder& MitImageBuilder::EntrySize(uint16_t size) {
    // Changes only the size stated in the head; Build still places the slots kMitSlotSize apart.
    entrySize_ = size;
    return *this;
}
MitImageBuilder& MitImageBuilder::Add(const std::string& record) {
    // Slot does not move next_, so an Add after a Slot call can replace a record that was set by
    // index.
    return Slot(next_++, record);
}
MitImageBuilder& MitImageBuilder::Slot(size_t index, const std::string& record) {
    slots_.at(index) = record;
    return *this;
}
MitImageBuilder& MitImageBuilder::Counts(uint16_t mediaCount, uint8_t kindOne, uint8_t other) {
    // From here on Build writes these three numbers as given, even where they disagree with the
    // slots.
    fixedCounts_ = true;
    mediaCount_ = mediaCount;
    kindOne_ = kindOne;
    other_ = other;
    return *this;
}
MitImageBuilder& MitImageBuilder::Checksum(uint16_t checksum) {
    fixedChecksum_ = true;
    checksum_ = checksum;
    return *this;
}

// Works on copies and changes no member, so it can be called again after further setters.
std::string MitImageBuilder::Build() const {
    std::string image(kMitImageSize, '\0');
    unsigned kindOne = 0, other = 0;
    for (size_t i = 0; i < kMitSlotCount; ++i) {
        std::string slot = slots_[i];
        // Gives each record the exact slot size: a short one is padded with zeros, a long one is
        // cut. The reads at kRecEntryKind below rely on this.
        slot.resize(kMitSlotSize, '\0');
        std::copy(slot.begin(), slot.end(), image.begin() + kMitHeadSize + i * kMitSlotSize);
        uint32_t id = 0, kind = 0;
        for (int b = 0; b < 4; ++b) {
            id = (id << 8) | static_cast<uint8_t>(slot[b]);
            kind = (kind << 8) | static_cast<uint8_t>(slot[kRecEntryKind + b]);
        }
        // A slot with a media id of 0 counts as empty. Any kind but 1 goes to `other`, so two
        // records of kind 1 and one of kind 2 give 2, 1 and a total of 3.
        if (id != 0)
            (kind == 1 ? kindOne : other)++;
    }
    image[kHeadMitId] = static_cast<char>(mitId_);
    image[kHeadRevision] = static_cast<char>(mitRevision_);
    PutText(image, kHeadText, mitText_, 4);
    PutU16BE(image, kHeadCount,
             fixedCounts_ ? mediaCount_ : static_cast<uint16_t>(kindOne + other));
    image[kHeadKindOne] = static_cast<char>(fixedCounts_ ? kindOne_ : kindOne);
    image[kHeadOther] = static_cast<char>(fixedCounts_ ? other_ : other);
    PutU16BE(image, kHeadEntrySize, entrySize_);
    PutU16BE(image, kHeadVersion, mitVersion_);
    // Must come last, since it sums every byte after the checksum field itself; a field written
    // later would not be covered.
    PutU16BE(image, kHeadChecksum, fixedChecksum_ ? checksum_ : SumBytes16(image, 2, image.size()));
    return image;
}

// ---- MedFileBuilder ---------------------------------------------------------------------

MedFileBuilder& MedFileBuilder::Magic(const std::string& twelve) {
    magic_ = twelve;
    return *this;
}
MedFileBuilder& MedFileBuilder::FormatVersion(const std::string& three) {
    version_ = three;
    return *this;
}
MedFileBuilder& MedFileBuilder::HeaderId(const std::string& eight) {
    headerId_ = eight;
    return *this;
}
MedFileBuilder& MedFileBuilder::CreatedDate(const std::string& eight) {
    created_ = eight;
    return *this;
}
MedFileBuilder& MedFileBuilder::UpdatedDate(const std::string& eight) {
    updated_ = eight;
    return *this;
}
MedFileBuilder& MedFileBuilder::DataVersion(const std::string& four) {
    dataVersion_ = four;
    return *this;
}
MedFileBuilder& MedFileBuilder::SaveCounter(const std::string& three) {
    counter_ = three;
    return *this;
}
MedFileBuilder& MedFileBuilder::Kind(char kind) {
    kind_ = kind;
    return *this;
}
MedFileBuilder& MedFileBuilder::Region(const std::string& two) {
    region_ = two;
    return *this;
}
MedFileBuilder& MedFileBuilder::AppliedMark(uint8_t mark) {
    applied_ = mark;
    return *this;
}
MedFileBuilder& MedFileBuilder::MinFirmVersion(uint32_t version) {
    minFirm_ = version;
    return *this;
}
MedFileBuilder& MedFileBuilder::Mit(const std::string& image) {
    mit_ = image;
    return *this;
}
MedFileBuilder& MedFileBuilder::Clip(const std::string& bytes) {
    // The flag, not the length, marks a clip as present, so an empty clip still gets an offset in
    // the header.
    clip_ = bytes;
    hasClip_ = true;
    return *this;
}
MedFileBuilder& MedFileBuilder::MitOffsetSize(uint32_t offset, uint32_t size) {
    // Overrides only what the header says; the image itself stays directly after the header.
    // ClipOffsetSize works the same way for the clip.
    fixedMit_ = true;
    mitOffset_ = offset;
    mitSize_ = size;
    return *this;
}
MedFileBuilder& MedFileBuilder::ClipOffsetSize(uint32_t offset, uint32_t size) {
    fixedClip_ = true;
    clipOffset_ = offset;
    clipSize_ = size;
    return *this;
}
MedFileBuilder& MedFileBuilder::Trailer(const std::string& bytes) {
    // These bytes end the file and no header field records them.
    trailer_ = bytes;
    return *this;
}

std::string MedFileBuilder::Build() const {
    std::string file(kMedHeaderSize, '\0');
    // The text fields run on without gaps or terminators, each starting where the last one ends: 0
    // + 12 = 12, 12 + 3 = 15, and so on up to 49.
    PutText(file, 0, magic_, 12);
    PutText(file, 12, version_, 3);
    PutText(file, 15, headerId_, 8);
    PutText(file, 23, created_, 8);
    PutText(file, 31, updated_, 8);
    PutText(file, 39, dataVersion_, 4);
    PutText(file, 43, counter_, 3);
    file[46] = kind_;
    PutText(file, 47, region_, 2);
    uint32_t mitOffset = static_cast<uint32_t>(kMedHeaderSize);
    uint32_t mitSize = static_cast<uint32_t>(mit_.size());
    // The clip follows the image: with an image of 100 bytes it starts at kMedHeaderSize + 100.
    // Without a clip both its offset and size are 0.
    uint32_t clipOffset = hasClip_ ? mitOffset + mitSize : 0;
    uint32_t clipSize = hasClip_ ? static_cast<uint32_t>(clip_.size()) : 0;
    PutU32LE(file, 49, fixedMit_ ? mitOffset_ : mitOffset);
    PutU32LE(file, 53, fixedMit_ ? mitSize_ : mitSize);
    PutU32LE(file, 65, fixedClip_ ? clipOffset_ : clipOffset);
    PutU32LE(file, 69, fixedClip_ ? clipSize_ : clipSize);
    file[79] = static_cast<char>(applied_);
    PutU32LE(file, 84, minFirm_);
    // The order of these appends must match the offsets computed above.
    file += mit_;
    if (hasClip_)
        file += clip_;
    file += trailer_;
    return file;
}

} // namespace testing_support
