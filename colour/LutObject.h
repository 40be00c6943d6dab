// The inside of a colour-table object, shared by its building (LutCreate.cpp) and its
// conversion (LutConvert.cpp); callers see only colour/ColorLut.h.
//
// The object starts at the block's first 32-byte boundary (measuring adds 32 bytes of
// slack, so any block address will do) with this fixed part; every array follows at a
// 32-byte boundary and is found by its offset from the object's start. Everything that
// depends on the table alone is here, so the pixel loop only looks things up.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kLutAlignment = 32;
constexpr uint32_t kLutMaxOutputs = 12;
constexpr uint32_t kLutAxes = 3;

// An 8-bit input sample's place on one axis, worked out at build time from the index map,
// the grid positions and the reciprocals: the node offset of its interval's lower end and
// its product (the pixel loop shifts it down to the fraction).
struct LutSampleStep {
    int32_t cell;
    int32_t unused;
    int64_t product;
};
constexpr uint32_t kLutSampleValues = 256;

enum class LutKind : uint8_t { Table, Gray, Through, Black };

struct LutObject;
using LutConverter = void (*)(const LutObject& lut, const uint8_t* in, const uint8_t* mask,
                              uint32_t count, uint8_t* out);

// The table's head as measuring read it.
struct LutHead {
    uint32_t magic;
    uint32_t version;
    uint8_t inputs;
    uint8_t outputs;
    uint8_t points;
    uint8_t method;
    LutKind kind;
};

struct LutObject {
    uint32_t flags; // normalised
    LutHead head;
    bool csc1;
    uint8_t samplesPerPixel;    // by input type: 3 or 4
    uint8_t sampleAt[kLutAxes]; // sample of c0, c1, c2 within a pixel (csc1 writes there too)
    uint32_t inputType;
    uint32_t nodeStride; // node-table values per node: outputs (csc2) or 4 (csc1)
    uint32_t mapEntries; // 256 or 16,384
    // Offsets from the object's start.
    uint32_t positionsAt[kLutAxes];   // int32 per grid point, working precision
    uint32_t nodesAt;                 // uint16 per value, working precision
    uint32_t mapsAt[kLutAxes];        // uint8 grid interval per input value
    uint32_t reciprocalsAt[kLutAxes]; // int32 per interval
    uint32_t stepsAt[kLutAxes];       // LutSampleStep per 8-bit sample (8-bit input only)
    // Node-table values between neighbouring nodes along each axis.
    int32_t axisStride[kLutAxes];
    uint16_t white[kLutMaxOutputs]; // the last node as output samples
    LutConverter convert;
};

inline LutObject* LutAt(void* block) {
    const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + kLutAlignment - 1) &
                         ~static_cast<uintptr_t>(kLutAlignment - 1);
    return reinterpret_cast<LutObject*>(at);
}
inline const LutObject* LutAt(const void* block) {
    return LutAt(const_cast<void*>(block));
}

template <class T> const T* LutArray(const LutObject& lut, uint32_t offset) {
    return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(&lut) + offset);
}
template <class T> T* LutArray(LutObject& lut, uint32_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(&lut) + offset);
}

// Picks the converter for the object's kind and flags (LutConvert.cpp).
LutConverter SelectLutConverter(const LutObject& lut);
