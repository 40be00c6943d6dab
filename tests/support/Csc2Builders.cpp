/*
 * Assembles big-endian colour table files as byte strings for tests. Sample values become
 * differences, the differences become prefix codes, and Csc2BitWriter packs those into 32-bit
 * words that EncodeCsc2Stream returns as bytes. The form builders put a common 12-byte head in
 * front and place the grid positions, parameters and finished stream or image in the order each
 * form needs. BuildLayout4Image packs its own 10-bit tables into fixed-size spaces, and
 * BuildColorContainer gathers named pieces of data behind a directory.
 */
#include "tests/support/Csc2Builders.h"

#include <stdexcept>

namespace testing_support {

// Overwrites in place; the string must already reach offset + 2, as indexing does not grow it.
void PutBE16(std::string& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<char>(value >> 8);
    bytes[offset + 1] = static_cast<char>(value);
}

void PutBE32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::string BE16(uint16_t value) {
    std::string s(2, '\0');
    PutBE16(s, 0, value);
    return s;
}

std::string BE32(uint32_t value) {
    std::string s(4, '\0');
    PutBE32(s, 0, value);
    return s;
}

// Writes the low width bits of value, highest first, filling each word from bit 31 down; a code
// may straddle two words. On a fresh writer, Put(0b01, 2) leaves the word 0x40000000.
void Csc2BitWriter::Put(uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        // A word is added only when a bit needs it, so a stream ending on a word boundary gets no
        // empty word behind it.
        if (bits_ % 32 == 0)
            words_.push_back(0);
        if ((value >> i) & 1)
            words_.back() |= 1u << (31 - bits_ % 32);
        ++bits_;
    }
}

// The last word is written whole, its unused low bits zero: 33 bits give 8 bytes.
std::string Csc2BitWriter::Bytes() const {
    std::string s;
    for (uint32_t w : words_)
        s += BE32(w);
    return s;
}

namespace {

// The prefix tells the width: 01 alone is zero, 1 takes 7 more bits, 001 takes 8 and 000 takes 11.
// A difference of 5 is written as 1 and then 37, the bits 10100101.
void PutDifference10(Csc2BitWriter& w, int d) {
    // new = previous - d
    if (d == 0) {
        w.Put(0b01, 2);
    } else if (d >= -32 && d <= 95) {
        w.Put(1, 1);
        w.Put(static_cast<uint32_t>(d + 32), 7);
    } else if (d >= 96 && d <= 191) {
        // Both 001 ranges share one 8-bit field: -192..-33 fills 0..159 and 96..191 fills
        // 160..255, so a reader can tell them apart by the value.
        w.Put(0b001, 3);
        w.Put(static_cast<uint32_t>(d + 64), 8);
    } else if (d >= -192 && d <= -33) {
        w.Put(0b001, 3);
        w.Put(static_cast<uint32_t>(d + 192), 8);
    } else if (d >= -1024 && d <= 1023) {
        w.Put(0b000, 3);
        w.Put(static_cast<uint32_t>(d + 1024), 11);
    } else {
        // Samples of 0..1023 differ by at most 1023 and cannot get here; only wider input does.
        throw std::range_error("difference outside the 10-bit code");
    }
}

// Works like the 10-bit code but with the opposite sign and other prefixes. The 9-bit field is
// shared again: -384..-129 fills 0..255 and 128..383 fills 256..511, so -200 is stored as 184 and
// 200 as 328.
void PutDifference12(Csc2BitWriter& w, int d) {
    // new = previous + d
    if (d == 0) {
        w.Put(1, 1);
    } else if (d >= -128 && d <= 127) {
        w.Put(0b01, 2);
        w.Put(static_cast<uint32_t>(d + 128), 8);
    } else if (d >= 128 && d <= 383) {
        w.Put(0b001, 3);
        w.Put(static_cast<uint32_t>(d + 128), 9);
    } else if (d >= -384 && d <= -129) {
        w.Put(0b001, 3);
        w.Put(static_cast<uint32_t>(d + 384), 9);
    } else if (d >= -4096 && d <= 4095) {
        w.Put(0b000, 3);
        w.Put(static_cast<uint32_t>(d + 4096), 13);
    } else {
        throw std::range_error("difference outside the 12-bit code");
    }
}

// Gives 12 bytes. The version must have at least four characters, since exactly four are read.
std::string Head(const char* version, uint8_t inputs, uint8_t outputs, uint8_t points,
                 uint8_t method) {
    std::string s = std::string("csc2") + std::string(version, 4);
    s += static_cast<char>(inputs);
    s += static_cast<char>(outputs);
    s += static_cast<char>(points);
    s += static_cast<char>(method);
    return s;
}

// The one list is repeated for all three axes, so 16 positions take 96 bytes.
std::string Positions(const std::vector<uint16_t>& positions) {
    std::string s;
    for (int axis = 0; axis < 3; ++axis)
        for (uint16_t p : positions)
            s += BE16(p);
    return s;
}

} // namespace

// The first value goes out at full width and each later one as a difference from its predecessor,
// so a channel decodes without the one before it. Values must fit 10 or 12 bits, as Put drops
// anything higher from the first. An empty channel writes nothing.
void EncodeCsc2Channel(Csc2BitWriter& writer, Csc2Code code, const std::vector<uint16_t>& values) {
    for (size_t k = 0; k < values.size(); ++k) {
        if (k == 0) {
            writer.Put(values[0], code == Csc2Code::Bits10 ? 10 : 12);
        } else if (code == Csc2Code::Bits10) {
            PutDifference10(writer, static_cast<int>(values[k - 1]) - values[k]);
        } else {
            PutDifference12(writer, static_cast<int>(values[k]) - values[k - 1]);
        }
    }
}

// One writer serves all channels, so each starts at the very next bit after the last; only the end
// of the stream is padded to a word.
std::string EncodeCsc2Stream(Csc2Code code, const std::vector<std::vector<uint16_t>>& channels) {
    Csc2BitWriter writer;
    for (const auto& channel : channels)
        EncodeCsc2Channel(writer, code, channel);
    return writer.Bytes();
}

std::vector<uint16_t> EvenGridPositions() {
    std::vector<uint16_t> p;
    // 4369 is 65535 / 15, so the 16 steps run from 0 to exactly 65535.
    for (uint32_t k = 0; k < 16; ++k)
        p.push_back(static_cast<uint16_t>(k * 4369));
    return p;
}

// The settings trail the stream here, and their order depends on the version; variant is written
// only for "0012". The head states 16 points, so positions should hold 16 entries to agree with
// it.
std::string BuildCsc2FormA(bool version12, uint8_t outputs, uint8_t gridCode, uint32_t parameter,
                           uint8_t variant, const std::vector<uint16_t>& positions,
                           const std::string& stream) {
    std::string s = Head(version12 ? "0012" : "0011", 3, outputs, 16, version12 ? 8 : 6);
    s += Positions(positions);
    s += stream;
    if (version12) {
        s += BE32(parameter);
        s += static_cast<char>(gridCode);
        s += static_cast<char>(variant);
    } else {
        s += static_cast<char>(gridCode);
        s += BE32(parameter);
    }
    return s;
}

// The settings come before the tables here: fixed fields fill the first 32 bytes, and with 16
// positions the stream starts at byte 128.
std::string BuildCsc2FormB(const char* version, uint8_t outputs, uint8_t method, uint16_t gridCode,
                           uint8_t layoutKind, uint8_t variant, uint32_t parameter,
                           const std::vector<uint16_t>& positions, const std::string& stream) {
    std::string s = Head(version, 3, outputs, 16, method);
    s += std::string(4, '\x5A'); // not read
    s += BE16(gridCode);
    s += static_cast<char>(layoutKind);
    s += static_cast<char>(variant);
    s += BE32(parameter);
    s += std::string(8, '\0');
    s += Positions(positions);
    s += stream;
    return s;
}

// Carries no positions; the image follows the 32 bytes of fixed fields directly.
std::string BuildCsc2FormC(const char* version, uint8_t inputs, uint8_t outputs, uint8_t points,
                           uint16_t gridCode, uint8_t layoutKind, uint8_t subTables,
                           const std::string& image) {
    std::string s = Head(version, inputs, outputs, points, 22);
    s += std::string(4, '\x5A');
    s += BE16(gridCode);
    s += static_cast<char>(layoutKind);
    s += static_cast<char>(subTables);
    s += std::string(12, '\0');
    s += image;
    return s;
}

// Lays out a 16-byte head, then for each group an 80-byte header and its tables, each padded to a
// fixed space. Three inputs with 16 points, two sub-tables and one group make 16 + 80 + 2 * 32768
// = 65632 bytes.
std::string BuildLayout4Image(uint8_t inputs, uint8_t points, uint8_t subTables, uint8_t groups,
                              const std::string& head, const std::string& groupHeader,
                              const std::vector<std::vector<std::vector<uint16_t>>>& tables) {
    size_t tableSpace = 32768;
    size_t perGroup = subTables;
    // These larger grids hold one table per group, and subTables is ignored for them.
    if (inputs == 3 && points == 32) {
        tableSpace = 262144;
        perGroup = 1;
    } else if (inputs == 4) {
        tableSpace = 524288;
        perGroup = 1;
    }
    std::string image = head;
    image.resize(16, '\0');
    for (size_t g = 0; g < groups; ++g) {
        std::string header = groupHeader;
        header.resize(80, '\0');
        image += header;
        for (size_t j = 0; j < perGroup; ++j) {
            std::string packed;
            // Tables are listed group by group: with three per group, table 2 of group 1 is index
            // 5. Those beyond the end of the list become zero-filled space.
            const size_t index = g * perGroup + j;
            if (index < tables.size())
                packed = EncodeCsc2Stream(Csc2Code::Bits10, tables[index]);
            // Must come before the resize, which would otherwise cut a long table without a sign.
            if (packed.size() > tableSpace)
                throw std::length_error("packed table outgrows its space");
            packed.resize(tableSpace, '\0');
            image += packed;
        }
    }
    return image;
}

std::string BuildColorContainer(const std::vector<ColorContainerEntry>& entries,
                                const char* version, uint8_t byte31) {
    std::string s = std::string("LRMQHBC2") + std::string(version, 4);
    s += BE32(0x01020304);
    s += std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
    // Extends the 24 bytes so far to the full header, which the two writes by index below rely on.
    s.resize(40, '\0');
    s[31] = static_cast<char>(byte31);
    PutBE16(s, 32, static_cast<uint16_t>(entries.size()));
    // Data offsets count from the start of the container, past the header and one 40-byte entry
    // per item. With two entries the first data lies at 120; if it is 10 bytes long, the second
    // lies at 130, with no alignment between them.
    size_t dataAt = 40 + 40 * entries.size();
    for (const auto& e : entries) {
        std::string name = e.name;
        // Pads or cuts the name to 32 bytes; a name of 32 or more characters ends without a NUL.
        name.resize(32, '\0');
        s += name;
        s += BE32(static_cast<uint32_t>(dataAt));
        s += BE32(static_cast<uint32_t>(e.data.size()));
        dataAt += e.data.size();
    }
    for (const auto& e : entries)
        s += e.data;
    return s;
}

} // namespace testing_support
