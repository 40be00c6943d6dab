// The two row encoders of the VELA raster: PackBits and seed-row (delta) encoding. Byte-level
// functions over caller buffers, no Windows headers, nothing allocated.
#pragma once

#include <cstddef>
#include <cstdint>

// The most bytes PackBits can make of `length` input bytes: one count byte per literal
// packet of 128.
constexpr size_t VELA_PackBitsBound(size_t length) {
    return length + (length + 127) / 128;
}

// Encodes `length` bytes into `output`, which holds at least VELA_PackBitsBound(length)
// bytes; returns the output length.
size_t VELA_PackBitsEncode(const uint8_t* input, size_t length, uint8_t* output);

// Encodes `row` against `seed` (nullptr: a seed of zero bytes). Writes at most `limit` bytes
// into `output`; false when the encoding would need more.
bool VELA_SeedRowEncode(const uint8_t* seed, const uint8_t* row, size_t length, uint8_t* output,
                        size_t limit, size_t* outLength);

// How many of the `length` bytes from `row` on equal `value`, counted from the start, and
// from the end.
size_t VELA_LeadingRun(const uint8_t* row, size_t length, uint8_t value);
size_t VELA_TrailingRun(const uint8_t* row, size_t length, uint8_t value);
