/*
 * Assembles CLIP data from the inside out: priority records go into media records, records and
 * items into numbered blocks, and a block set into a whole file or a chunk for its tail. Setters
 * patch bytes at fixed offsets and return the builder for chaining, while counts and sizes are
 * worked out when the bytes are put together, unless a test has fixed them to other values.
 * LzBitWriter stands apart: it writes a compressed stream token by token, in the form that
 * CompressedItem can wrap.
 */
#include "tests/support/ClipBuilders.h"

#include <algorithm>

namespace testing_support {

void PutLE16(std::string& bytes, size_t offset, uint16_t value) {
    // Growing on demand lets LE16 start from an empty string; a gap before the offset is filled
    // with zeros. PutLE32 does the same.
    if (bytes.size() < offset + 2)
        bytes.resize(offset + 2, '\0');
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}
void PutLE32(std::string& bytes, size_t offset, uint32_t value) {
    if (bytes.size() < offset + 4)
        bytes.resize(offset + 4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
std::string LE16(uint16_t value) {
    std::string s;
    PutLE16(s, 0, value);
    return s;
}
std::string LE32(uint32_t value) {
    std::string s;
    PutLE32(s, 0, value);
    return s;
}

namespace {
// Fills the whole width, so a shorter text also clears what an earlier one left. It does not grow
// the string: the range must already exist. A text of full width has no closing zero.
void PutText(std::string& bytes, size_t offset, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = i < text.size() ? text[i] : '\0';
}
// Maps the single bits 1, 2, 4 and 8 to 0, 1, 2 and 3. Anything else, such as a mask of two bits,
// falls back to 0 and so to the first group.
int BitIndex(unsigned bit) {
    for (int k = 0; k < 4; ++k)
        if (bit == (1u << k))
            return k;
    return 0;
}
} // namespace

// Priority record: key +4, flags +8, quality mask +12, groups of 690 from +68.
size_t ClipPriorityBuilder::Group(uint16_t qualityBit) const {
    // Quality bit 4 has index 2, so its group starts at 68 + 1380 = 1448.
    return 68 + 690 * BitIndex(qualityBit);
}
ClipPriorityBuilder& ClipPriorityBuilder::Key(uint32_t key) {
    PutLE32(bytes_, 4, key);
    return *this;
}
ClipPriorityBuilder& ClipPriorityBuilder::Flags(uint32_t flags) {
    PutLE32(bytes_, 8, flags);
    return *this;
}
ClipPriorityBuilder& ClipPriorityBuilder::QualityMask(uint16_t mask) {
    PutLE16(bytes_, 12, mask);
    return *this;
}
ClipPriorityBuilder& ClipPriorityBuilder::LevelMask(uint16_t qualityBit, uint16_t mask) {
    PutLE16(bytes_, Group(qualityBit) + 4, mask);
    return *this;
}
ClipPriorityBuilder& ClipPriorityBuilder::LevelField(uint16_t qualityBit, uint16_t levelBit,
                                                     int code, uint32_t value) {
    // The code is itself the byte offset within a level's 60 bytes, and it decides the width: 32
    // bits from 30 on, 16 bits below. Quality bit 2, level bit 4 and code 30 give 758 + 120 + 30 =
    // 908.
    size_t at = Group(qualityBit) + 60 * BitIndex(levelBit) + code;
    if (code >= 30)
        PutLE32(bytes_, at, value);
    else
        PutLE16(bytes_, at, static_cast<uint16_t>(value));
    return *this;
}
ClipPriorityBuilder& ClipPriorityBuilder::ModeField(uint16_t qualityBit, uint16_t levelBit,
                                                    int field, uint16_t value) {
    // The mode fields follow the level fields, 96 bytes for each level. The fourth level ends at
    // 306 + 384 = 690, exactly the end of the group.
    PutLE16(bytes_, Group(qualityBit) + 306 + 96 * BitIndex(levelBit) + field, value);
    return *this;
}

ClipRecordBuilder& ClipRecordBuilder::Id(uint16_t id) {
    PutLE16(head_, 0, id);
    return *this;
}
ClipRecordBuilder& ClipRecordBuilder::DeletionMark(uint8_t mark) {
    head_[2] = static_cast<char>(mark);
    return *this;
}
ClipRecordBuilder& ClipRecordBuilder::Kind(uint8_t kind) {
    head_[3] = static_cast<char>(kind);
    return *this;
}
ClipRecordBuilder& ClipRecordBuilder::KindValue(uint16_t value) {
    PutLE16(head_, 4, value);
    return *this;
}
ClipRecordBuilder& ClipRecordBuilder::Flags(uint32_t flags) {
    PutLE32(head_, 6, flags);
    return *this;
}
ClipRecordBuilder& ClipRecordBuilder::Word(size_t offset, uint16_t value) {
    PutLE16(head_, offset, value);
    return *this;
}
ClipRecordBuilder& ClipRecordBuilder::Dword(size_t offset, uint32_t value) {
    PutLE32(head_, offset, value);
    return *this;
}
ClipRecordBuilder& ClipRecordBuilder::PriorityMask(uint32_t mask) {
    // The 32-bit fields at 34, 38 and 42 come right after the priority count, which Build puts at
    // 32.
    return Dword(34, mask);
}
ClipRecordBuilder& ClipRecordBuilder::PriorityMask2(uint32_t mask) {
    return Dword(38, mask);
}
ClipRecordBuilder& ClipRecordBuilder::CurrentPriority(uint32_t key) {
    return Dword(42, key);
}
ClipRecordBuilder& ClipRecordBuilder::Name(size_t slot, const std::string& name) {
    // The slots follow each other from 46 in steps of 64, and the slot must lie inside head_,
    // since PutText does not extend it.
    PutText(head_, 46 + 64 * slot, name, 64);
    return *this;
}
ClipRecordBuilder& ClipRecordBuilder::Priority(const ClipPriorityBuilder& record) {
    // The record is turned into bytes now, so later changes to the passed builder have no effect
    // here.
    priorities_.push_back(record.Build());
    return *this;
}
ClipRecordBuilder& ClipRecordBuilder::PriorityCount(uint16_t count) {
    // Changes only the stored number; the priority records that were added are still written.
    fixedCount_ = true;
    count_ = count;
    return *this;
}
ClipRecordBuilder& ClipRecordBuilder::PayloadSize(size_t size) {
    fixedSize_ = true;
    size_ = size;
    return *this;
}
std::string ClipRecordBuilder::Build() const {
    // Working on a copy leaves head_ as it was, so Build can be called again after more setters.
    std::string payload = head_;
    PutLE16(payload, 32, fixedCount_ ? count_ : static_cast<uint16_t>(priorities_.size()));
    for (const std::string& p : priorities_)
        payload += p;
    // Done last, so a fixed size can cut through the priority records or add zeros after them,
    // whatever the count says.
    if (fixedSize_)
        payload.resize(size_, '\0');
    return payload;
}

std::string StoredItem(const std::string& data) {
    // The length counts the data alone, not its own four bytes.
    return LE32(static_cast<uint32_t>(data.size())) + data;
}
std::string CompressedItem(const std::string& stream, uint32_t size) {
    // The length covers the 4-byte size, the 2-byte zero word and the stream, and the top bit
    // marks the item as compressed. A stream of 10 bytes gives 16, stored as 0x80000010.
    uint32_t length = static_cast<uint32_t>(6 + stream.size());
    return LE32(length | 0x80000000u) + LE32(size) + LE16(0) + stream;
}
std::string RawItem(uint32_t word, const std::string& bytes) {
    // The word is written as given, so it need not agree with the bytes that follow.
    return LE32(word) + bytes;
}

ClipBlockSet& ClipBlockSet::Block(int n, uint16_t count, const std::string& body,
                                  const std::string& head) {
    // A second call for the same number replaces the block. Only 1 to 28 reach the directory and
    // the output.
    blocks_[n] = head.substr(0, 4) + body;
    counts_[n] = count;
    return *this;
}
ClipBlockSet& ClipBlockSet::Items(int n, const std::vector<std::string>& items) {
    std::string body;
    for (const std::string& item : items)
        body += item;
    return Block(n, static_cast<uint16_t>(items.size()), body);
}
ClipBlockSet& ClipBlockSet::Records(const std::vector<std::string>& payloads) {
    std::string body;
    // Each payload is preceded by its length, which is how records of different sizes can share
    // block 2.
    for (const std::string& p : payloads)
        body += LE32(static_cast<uint32_t>(p.size())) + p;
    return Block(2, static_cast<uint16_t>(payloads.size()), body);
}
ClipBlockSet& ClipBlockSet::Languages(const std::vector<std::string>& codes) {
    // The block has room for 20 codes of two characters and its count is 20 however many are
    // given; unused places stay blank.
    std::string body(40, ' ');
    for (size_t j = 0; j < codes.size() && j < 20; ++j)
        for (size_t c = 0; c < 2; ++c)
            body[2 * j + c] = c < codes[j].size() ? codes[j][c] : ' ';
    return Block(19, 20, body);
}
ClipBlockSet& ClipBlockSet::ModeNames(const std::vector<ModeName>& names, bool version30) {
    // With the two numbers in front, an entry takes 8 + 13 = 21 bytes in version 3.0 and 8 + 65 =
    // 73 otherwise. A name longer than its field is cut.
    size_t nameSize = version30 ? 13 : 65;
    std::string body;
    for (const ModeName& m : names) {
        std::string entry = LE32(m.first) + LE32(m.second) + std::string(nameSize, '\0');
        PutText(entry, 8, m.name, std::min(m.name.size(), nameSize));
        body += entry;
    }
    return Block(16, static_cast<uint16_t>(names.size()), body);
}
ClipBlockSet& ClipBlockSet::Entry(int n, uint16_t count, uint32_t size) {
    // Overrides the directory entry alone; the block's real bytes are written as before.
    fixed_[n] = true;
    fixedCount_[n] = count;
    fixedSize_[n] = size;
    return *this;
}
std::string ClipBlockSet::Directory() const {
    std::string dir(224, '\0');
    // An entry has 8 bytes: the count, two zero bytes, then the size from byte 4. Block 19 is at
    // 144. The size includes the bytes put in front of the body.
    for (int n = 1; n <= 28; ++n) {
        PutLE16(dir, 8 * (n - 1), fixed_[n] ? fixedCount_[n] : counts_[n]);
        PutLE32(dir, 8 * (n - 1) + 4,
                fixed_[n] ? fixedSize_[n] : static_cast<uint32_t>(blocks_[n].size()));
    }
    return dir;
}
std::string ClipBlockSet::Blocks() const {
    std::string all;
    // Blocks lie back to back in number order. No positions are stored, so a reader finds a block
    // by adding up the sizes before it.
    for (int n = 1; n <= 28; ++n)
        all += blocks_[n];
    return all;
}

std::string ClipChunk(uint16_t id, const ClipBlockSet& blocks) {
    std::string body = blocks.Directory() + blocks.Blocks();
    // The size covers the directory and the blocks but not the 6 bytes of id and size in front.
    return LE16(id) + LE32(static_cast<uint32_t>(body.size())) + body;
}

ClipFileBuilder& ClipFileBuilder::Magic(const std::string& nine) {
    magic_ = nine;
    return *this;
}
ClipFileBuilder& ClipFileBuilder::Version(const std::string& three) {
    version_ = three;
    return *this;
}
ClipFileBuilder& ClipFileBuilder::Text12(const std::string& three) {
    text12_ = three;
    return *this;
}
ClipFileBuilder& ClipFileBuilder::Text15(const std::string& eight) {
    text15_ = eight;
    return *this;
}
ClipFileBuilder& ClipFileBuilder::Region(const std::string& two) {
    region_ = two;
    return *this;
}
ClipFileBuilder& ClipFileBuilder::SaveCounter(const std::string& three) {
    counter_ = three;
    return *this;
}
ClipFileBuilder& ClipFileBuilder::Word28(uint16_t value) {
    word28_ = value;
    return *this;
}
ClipFileBuilder& ClipFileBuilder::Chunk(const std::string& chunk) {
    // Chunks are appended in the order of the calls, after the base blocks.
    tail_ += chunk;
    return *this;
}
ClipFileBuilder& ClipFileBuilder::NoTailEnd() {
    tailEnd_ = false;
    return *this;
}
std::string ClipFileBuilder::Build() const {
    std::string header(32, '\0');
    // The text fields touch each other from 0 to 28, with no zeros between them, so each is known
    // only by its width.
    PutText(header, 0, magic_, 9);
    PutText(header, 9, version_, 3);
    PutText(header, 12, text12_, 3);
    PutText(header, 15, text15_, 8);
    PutText(header, 23, region_, 2);
    PutText(header, 25, counter_, 3);
    PutLE16(header, 28, word28_);
    std::string file = header + blocks_.Directory() + blocks_.Blocks() + tail_;
    // The zero word stands where the id of another chunk would, which ends the list of chunks.
    if (tailEnd_)
        file += LE16(0);
    return file;
}

std::string ClipDataOf(const std::vector<std::string>& records,
                       const std::vector<std::string>& languages) {
    ClipFileBuilder file;
    ClipBlockSet& blocks = file.Blocks();
    blocks.Block(1, 1, "blk1").Records(records);
    // These blocks are entered with a count of 0, leaving block 1, the records and the language
    // codes to carry the content.
    for (int n = 3; n <= 18; ++n)
        blocks.Block(n, 0, "");
    blocks.Languages(languages);
    return file.Build();
}

LzBitWriter& LzBitWriter::Bits(unsigned n, unsigned value) {
    // A reader short of bits takes a whole new word at this point of the stream.
    if (available_ < n) {
        // Flag bits and whole bytes share one stream. Room for 16 bits is reserved here and filled
        // in later, while bytes are appended behind it. From an empty writer, the literals 'A' and
        // 'B' give 03 00 41 42: both flags are in the first word.
        words_.push_back(out_.size());
        out_ += std::string(2, '\0');
        available_ += 16;
    }
    for (unsigned i = 0; i < n; ++i, ++used_) {
        // Bits left in the old word are used up before the new one, so a value may straddle two
        // words. With used_ at 27 the bit goes to the second word, second byte, bit 3.
        size_t byte = words_[used_ / 16] + (used_ % 16) / 8;
        if ((value >> i) & 1)
            out_[byte] = static_cast<char>(out_[byte] | (1 << (used_ % 8)));
    }
    available_ -= n;
    return *this;
}
LzBitWriter& LzBitWriter::Byte(uint8_t byte) {
    out_ += static_cast<char>(byte);
    return *this;
}
LzBitWriter& LzBitWriter::Literal(uint8_t byte) {
    // A set flag bit announces a plain byte; the copy tokens below start with a clear one.
    return Bits(1, 1).Byte(byte);
}
LzBitWriter& LzBitWriter::ShortNear(uint8_t distance) {
    return Bits(1, 0).Bits(1, 0).Bits(1, 0).Byte(distance);
}
LzBitWriter& LzBitWriter::ShortFar(uint32_t distance) {
    // Far distances are stored less 256, split into 3 high bits and a byte, which covers 256 to
    // 2303. A distance of 1000 leaves 744, written as bits 2 and byte 0xE8.
    uint32_t d = distance - 256;
    return Bits(1, 0).Bits(1, 0).Bits(1, 1).Bits(3, d >> 8).Byte(d & 0xFF);
}
LzBitWriter& LzBitWriter::End() {
    // Distance 0 in the short near form is the end mark, so a real copy in that form needs at
    // least 1.
    return ShortNear(0);
}
void LzBitWriter::Long(bool far, uint32_t length, uint32_t distance) {
    Bits(1, 0).Bits(1, 1).Bits(1, far ? 1 : 0);
    uint32_t d = far ? distance - 256 : distance;
    // Lengths 3 to 5 are stored as 0 to 2 in two bits; the value 3 is kept to announce the longer
    // form. A far distance has 4 high bits here, so it reaches 4351.
    if (length <= 5) {
        Bits(2, length - 3);
        if (far)
            Bits(4, d >> 8);
        Byte(d & 0xFF);
        return;
    }
    Bits(2, 3);
    // Lengths 6 to 8 become 0 to 2, and 3 means that a further byte holds the length less 9, up to
    // 264. Far distances get 5 high bits here and reach 8447.
    unsigned w = length >= 9 ? 3 : length - 6;
    Bits(2, w);
    if (far)
        Bits(5, d >> 8);
    // The distance byte comes before the length byte. A near copy of length 12 at distance 5 ends
    // with the bytes 05 and 03.
    Byte(d & 0xFF);
    if (w == 3)
        Byte(static_cast<uint8_t>(length - 9));
}
LzBitWriter& LzBitWriter::Near(uint32_t length, uint8_t distance) {
    Long(false, length, distance);
    return *this;
}
LzBitWriter& LzBitWriter::Far(uint32_t length, uint32_t distance) {
    // The distance must be at least 256, as Long subtracts that much, and the length at least 3.
    Long(true, length, distance);
    return *this;
}

} // namespace testing_support
