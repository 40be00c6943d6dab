// csc2 tables: the compressed colour lookup tables stored in colour-table containers, and
// their decoding into table files. Three header forms (A "0011"/"0012", B "0020".."002z",
// C "0030" and up) and three table-file layouts: 2 (three 10-bit values per 4-byte cell),
// 3 (two u16 per cell) and 4 (six 10-bit values per 8-byte cell, form C only). Values are
// delta-coded in a bit stream of 32-bit big-endian words, 10-bit (methods 6, 22) or 12-bit
// (methods 8, 23). Everything is big-endian. No Windows headers.
//
// Inner results: 0 success, -1 decoder failure, -3 a field, word, position list or output
// cell outside its table or buffer, -4 a field value that is not allowed.
#pragma once

#include "colour/DataBlock.h"

#include <cstdint>

constexpr uint32_t kLayout2GroupSize = 32988;
constexpr uint32_t kLayout3GroupSize = 65760;
constexpr uint32_t kTableFileHeadSize = 16;
constexpr uint32_t kLayout4GroupHeaderSize = 80;

struct Csc2Reader;
// Reads one value of the current channel; the bit buffer and the previous value move on.
using Csc2ValueReader = uint16_t (*)(Csc2Reader& reader);

struct Csc2Reader {
    uint8_t inputs;
    uint8_t outputs;
    uint8_t method;
    uint8_t gridPoints;
    uint32_t parameter; // as stored (big-endian load)
    uint16_t gridCode;
    uint8_t layoutKind; // 0 for form A: the grid code names it
    uint8_t variant;    // form A/B variant byte; form C: number of sub-tables
    uint8_t groups;
    Csc2ValueReader readValue;
    const uint8_t* table; // the csc2 table (the container entry)
    uint32_t tableSize;
    const uint8_t* positions; // grid positions of the first input axis
    const uint8_t* cursor;    // next stream word to load
    uint32_t bits[2];
    int32_t bitPosition; // 0..63 from the top of bits[0]
    int32_t previous;    // -1: the channel has no value yet
};

// The layout kind of a grid code (its low byte), 0 for a code without one.
int GridCodeKind(uint8_t gridCode);

// Reads the csc2 head of the entry at entryOffset. On entry size holds the entry's size; on
// success the size of the table file it decodes to. An entry that does not begin with "csc2"
// gives 0 with method 0 and size unchanged. 0, -3 or -4.
int ParseCsc2Header(const DataBlock& container, uint32_t entryOffset, uint32_t& size,
                    Csc2Reader& reader);

// Picks the value reader for the method and primes the bit buffer at reader.cursor. 0, -3, -4.
int SelectValueReader(Csc2Reader& reader);

// Decode into out (out.size: the table-file size ParseCsc2Header computed). 0 or negative.
int DecodeLayout2Table(const DataBlock& out, Csc2Reader& reader);
int DecodeLayout3Table(const DataBlock& out, Csc2Reader& reader);
int DecodeLayout4Table(const DataBlock& out, Csc2Reader& reader);
