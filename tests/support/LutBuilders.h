// Fixture builders for the colour-table objects and their composition, written from the
// formats: uncompressed "csc2" and "csc1" tables (every csc1 node coding, with an encoder of
// the difference-coded method 7) and decoded table files of layouts 2, 3 and 4. They share
// no code with the colour-table library. No Windows headers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Grid positions per axis (three axes, each with the grid's number of points).
using LutPositions = std::vector<std::vector<uint16_t>>;

// n positions from first to last, evenly spaced (rounded).
std::vector<uint16_t> SpacedPositions(size_t n, uint16_t first = 0, uint16_t last = 65535);

// A csc2 table: head ("csc2", version, inputs, outputs, points, method), positions, then
// values, each a 16-bit big-endian field (methods 0, 4 and 5 all use 16-bit fields), nodes
// with axis 0 slowest and the outputs of a node together.
std::string BuildCsc2Lut(const LutPositions& positions, uint8_t outputs, uint8_t method,
                         const std::vector<uint16_t>& values, const char* version = "0010",
                         uint8_t inputs = 3);

// A csc1 table of three outputs; values three per node, in the method's width: 0 16-bit
// fields, 1 12-bit and 2 10-bit values packed most significant bit first (a last part padded
// to 16 bits), 3 bytes, 7 a difference-coded stream of 8-bit values channel by channel.
std::string BuildCsc1Lut(const LutPositions& positions, uint8_t method,
                         const std::vector<uint16_t>& values, const char* version = "0010");

// "csc1" with one of the fixed transforms as its version word: "gray", "thrh", "blck".
std::string BuildCsc1Fixed(const char* version);

// Value of output channel n (counted over all groups) at cell (a, b, c) of sub-table j.
using TableFileValue =
    std::function<uint16_t(uint32_t n, uint32_t j, uint32_t a, uint32_t b, uint32_t c)>;

// Table files as the csc2 decoding writes them. Layout 2: 10-bit fields (value & 0x3FF);
// layout 3: 16-bit halves, variantAt 0 or the group offset (24 or 28) of an 8-channel
// variant word; layout 4: 16 points with 1 to 4 sub-tables or 32 points with one.
std::string BuildLayout2File(uint8_t groups, const TableFileValue& value);
std::string BuildLayout3File(uint8_t groups, const TableFileValue& value, int variantAt = 0);
std::string BuildLayout4File(uint8_t groups, uint8_t points, uint8_t subTables,
                             const TableFileValue& value);

} // namespace testing_support
