// The colour-table container: a big-endian file ("LRMQ" "HBC2", version "0030".."003z") with a
// directory of named 40-byte entries. ExtractColorTable finds an entry by name and returns its
// content as a table file: a plain entry byte for byte, a csc2 table decoded into layout 2, 3
// or 4 (colour/Csc2Table.h). Two-call use: a null out.data asks for the size only; the caller
// then hands in a zero-filled buffer of at least that size. No Windows headers.
#pragma once

#include "colour/DataBlock.h"

#include <cstdint>

struct ContainerHeader {
    uint32_t magic;   // "LRMQ"
    uint32_t kind;    // "HBC2"
    uint32_t version; // "0030".."003z"
    uint32_t word12;  // carried, not interpreted
    uint8_t bytes16[8];
};

constexpr uint32_t kContainerHeadSize = 32;
constexpr uint32_t kContainerEntrySize = 40;
constexpr uint32_t kContainerNameLength = 31; // characters that take part in a comparison

// 0, or -1 for a head that is short or wrong.
int ReadContainerHeader(const DataBlock& container, ContainerHeader& header);
// 0 with the entry's offset and size, or -1 for a short directory or no entry of that name.
int FindContainerEntry(const DataBlock& container, const char* name, uint32_t& offset,
                       uint32_t& size);
// 1 on success (out.size holds the table file's size), 0 on any failure. After a failed
// fill call the content of the output buffer is not valid.
int ExtractColorTable(const DataBlock* container, DataBlock* out, const char* name);
