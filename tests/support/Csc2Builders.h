// Fixture builders for colour-table containers and csc2 tables, written from the formats:
// the container head and directory, the three csc2 header forms, and a csc2 encoder (the
// system has none) that packs channel values into the delta-coded bit stream, most
// significant bit first in 32-bit big-endian words, choosing the shortest code for every
// difference. They share no code with the colour-table library they test.
// No Windows headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

void PutBE16(std::string& bytes, size_t offset, uint16_t value);
void PutBE32(std::string& bytes, size_t offset, uint32_t value);
std::string BE16(uint16_t value);
std::string BE32(uint32_t value);

// Bits most significant first; Bytes() pads the last word with zero bits.
class Csc2BitWriter {
public:
    void Put(uint32_t value, int width);
    size_t BitCount() const { return bits_; }
    std::string Bytes() const;

private:
    std::vector<uint32_t> words_;
    size_t bits_ = 0;
};

// 10-bit codes (methods 6 and 22: new = previous - d) or 12-bit codes (methods 8 and 23:
// new = previous + d).
enum class Csc2Code { Bits10, Bits12 };

// One channel: its first value raw, every further one as a difference to the one before.
// Throws std::range_error for a difference the code cannot carry.
void EncodeCsc2Channel(Csc2BitWriter& writer, Csc2Code code, const std::vector<uint16_t>& values);
// Channels one after the other in one stream.
std::string EncodeCsc2Stream(Csc2Code code, const std::vector<std::vector<uint16_t>>& channels);

// 16 grid positions 0, 4369, ..., 65535.
std::vector<uint16_t> EvenGridPositions();

// Form A: "0011" (method 6; trailer grid code, then parameter word) or "0012" (method 8;
// trailer parameter word, grid code, variant byte). Positions: 16 values, used for all 3 axes.
std::string BuildCsc2FormA(bool version12, uint8_t outputs, uint8_t gridCode, uint32_t parameter,
                           uint8_t variant, const std::vector<uint16_t>& positions,
                           const std::string& stream);
// Form B: 32-byte head, 3 x 16 positions, stream at 128.
std::string BuildCsc2FormB(const char* version, uint8_t outputs, uint8_t method, uint16_t gridCode,
                           uint8_t layoutKind, uint8_t variant, uint32_t parameter,
                           const std::vector<uint16_t>& positions, const std::string& stream);
// Form C: 32-byte head (method 22), then the image of the table file.
std::string BuildCsc2FormC(const char* version, uint8_t inputs, uint8_t outputs, uint8_t points,
                           uint16_t gridCode, uint8_t layoutKind, uint8_t subTables,
                           const std::string& image);

// The image of a layout-4 table file: head (16 bytes), then per group its 80-byte header and
// its value table, the packed bits of each sub-table (or of the group's one table) at the
// start of its space. tables[group * tablesPerGroup + j] holds the 6 channels of one
// (sub-)table. Throws std::length_error when packed bits would outgrow their space.
std::string BuildLayout4Image(uint8_t inputs, uint8_t points, uint8_t subTables, uint8_t groups,
                              const std::string& head, const std::string& groupHeader,
                              const std::vector<std::vector<std::vector<uint16_t>>>& tables);

struct ColorContainerEntry {
    std::string name; // stored NUL-padded to 32 bytes (cut at 32)
    std::string data;
};
// Head ("LRMQ" "HBC2" version, 0x1A at 31, entry count at 32), directory at 40, data after it
// in entry order.
std::string BuildColorContainer(const std::vector<ColorContainerEntry>& entries,
                                const char* version = "0030", uint8_t byte31 = 0x1A);

} // namespace testing_support
