// The run-length form in which a ClipImage keeps record bodies (files hold them plain).
// A run of n equal bytes v (n at most 255) is 0xFF, n, v when n >= 3 or v is 0xFF, else v
// written n times; the stored length counts one closing zero byte. No Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>

// The most bytes RleEncode writes for length input bytes (closing byte included).
uint64_t RleEncodedBound(size_t length);

// Encodes into output (room for RleEncodedBound(length) bytes) and returns the stored
// length; with a null output only counts it.
uint64_t RleEncode(uint8_t* output, const uint8_t* input, size_t length);
// The same into at most room bytes of output: 0 (a stored length is never 0) when the
// encoding needs more, nothing then being written past room.
uint64_t RleEncodeInto(uint8_t* output, uint64_t room, const uint8_t* input, size_t length);

// Decodes the stored length's bytes of input into at most capacity output bytes. False when
// a run is cut short or would overflow the output. *produced gets the bytes written.
bool RleDecode(const uint8_t* input, uint8_t* output, uint64_t storedLength, size_t capacity,
               size_t* produced);
