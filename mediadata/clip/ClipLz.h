// The LZ decoder of compressed colour-table items. Tokens are read through a bit buffer
// refilled 16 bits at a time from the same input cursor as the literal and distance bytes;
// back-references read the output produced so far. The system writes no LZ streams.
// No Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes input into output until outputSize bytes are produced or the end marker comes
// (the output behind it keeps what the caller put there). False for a distance of 0 or one
// reaching before the output's start, and for a stream that runs out of input.
// *produced, when given, gets the bytes written.
bool LzDecode(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize,
              size_t* produced = nullptr);
