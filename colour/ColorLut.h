// Colour-table objects: an uncompressed "csc2" table (3 inputs to 1..12 outputs) or "csc1"
// table (3 to 3, or the fixed "gray", "thrh" and "blck" transforms) turned into a conversion
// object that lives in one caller-owned block and converts rows of pixels by tetrahedral
// interpolation, in integers at 8-bit or 14-bit working precision. Nothing is allocated and
// nothing needs to be released. No Windows headers.
//
// Two-call creation: a null object asks for the block size (0: the table is refused); the
// caller allocates that many bytes, at any address, and calls again to build the object.
#pragma once

#include "colour/DataBlock.h"

#include <cstdint>

// Object flags.
constexpr uint32_t kLutWideInput = 0x01;     // 16-bit input samples (host order), else 8-bit
constexpr uint32_t kLutWideOutput = 0x02;    // 16-bit output samples (host order), else 8-bit
constexpr uint32_t kLutHighPrecision = 0x04; // 14-bit working values, else 8-bit
constexpr uint32_t kLutIgnored = 0x08;       // cleared on entry
constexpr uint32_t kLutInvert = 0x10;        // "gray" and "blck": invert the result

// Measuring results, which the Create functions turn into 0.
constexpr int kLutWrongMagic = -1;
constexpr int kLutVersionTooNew = -2;
constexpr int kLutBadTable = -3; // channels, grid, method, or shorter than it declares

// The block size for the table, or a measuring result above (negative).
int64_t Csc2LutMeasure(const DataBlock& table, uint32_t flags);
int64_t Csc1LutMeasure(const DataBlock& table, uint32_t flags);

// Null object: the size the object needs, 0 when refused. Else the block (of that size) is
// zero-filled and built; the size again, or 0 when the table is refused or its grid
// positions do not rise strictly.
uint32_t Csc2LutCreate(const DataBlock* table, uint32_t flags, void* object);
uint32_t Csc1LutCreate(const DataBlock* table, uint32_t flags, void* object);

// The object's flags as normalised at creation (0x08 cleared, 0x04 added to 0x01 or 0x02).
uint32_t Csc2LutGetFlags(const void* object);
uint32_t Csc1LutGetFlags(const void* object);

// Input pixel arrangement 0..3 (another value counts as 0): 0 c0 c1 c2, 1 c2 c1 c0,
// 2 c2 c1 c0 and one sample not read, 3 one sample not read then c0 c1 c2. A csc1 object
// writes its three outputs in the same arrangement, leaving the unread sample as it was.
void Csc2LutSetInputType(void* object, int type);
void Csc1LutSetInputType(void* object, int type);

// Converts count pixels; 1, or 0 for a missing object or buffer. mask (csc1, may be null):
// one bit per pixel, most significant first; a set bit gives a zero output pixel.
int Csc2LutConvert(void* object, const void* in, uint32_t count, void* out);
int Csc1LutConvert(void* object, const void* in, const uint8_t* mask, uint32_t count, void* out);

// The objects own nothing, so there is nothing to release; kept for callers that pair every
// creation with a release.
void Csc2LutRelease(void* object);
void Csc1LutRelease(void* object);
