// Byte order of numbers in files: MIT data is big-endian, ".med" headers, archives and CLIP
// data little-endian. Callers pass HostByteOrder() and the field's order, both to decode after
// reading and to encode before writing.
#pragma once

#include <cstdint>

enum { kBigEndian = 1, kLittleEndian = 2 };

int HostByteOrder();

uint32_t Swap32(uint32_t value);
uint16_t Swap16(uint16_t value);

// The value unchanged when both orders are the same, else with its bytes reversed.
uint32_t SwapIfOrder32(int hostOrder, int dataOrder, uint32_t value);
uint16_t SwapIfOrder16(int hostOrder, int dataOrder, uint16_t value);
