// The pixel loops of the colour-table objects: one per kind of object and combination of
// sample widths and precision, chosen once when the object is built. Integer arithmetic
// only; everything that depends on the table alone was computed at build time.
#include "colour/ColorLut.h"
#include "colour/LutObject.h"

#include <cstring>
#include <type_traits>

namespace {

template <bool WideIn, bool High> inline int32_t ReadSample(const uint8_t* p) {
    if (WideIn) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v >> 2;
    }
    const int32_t v = *p;
    return High ? (v << 6 | v >> 2) : v;
}

// A working value (16-bit wrapped) through the output conversion.
template <bool High, bool WideOut> inline void WriteSample(uint8_t* p, uint32_t v) {
    if (WideOut) {
        const uint16_t s = static_cast<uint16_t>(v << 2 | v >> 12);
        std::memcpy(p, &s, 2);
    } else {
        *p = static_cast<uint8_t>(High ? v >> 6 : v);
    }
}

// A sample already in output form.
template <bool WideOut> inline void WriteRaw(uint8_t* p, uint16_t v) {
    if (WideOut)
        std::memcpy(p, &v, 2);
    else
        *p = static_cast<uint8_t>(v);
}

inline bool Masked(const uint8_t* mask, uint32_t pixel) {
    return mask && (mask[pixel >> 3] & (0x80u >> (pixel & 7)));
}

// The six tetrahedra of a cell, by the order of the products (largest first; on equality
// the lower axis counts as the larger): the axis of each step from V0 to V3.
constexpr int kStepAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {2, 0, 1}, {1, 0, 2}, {1, 2, 0}, {2, 1, 0}};

// The tetrahedron from three comparisons, without branches: on random pixels a branch
// would be mispredicted about every other time. Index bit 0 is P0 >= P1, bit 1 P1 >= P2,
// bit 2 P0 >= P2; indices 3 and 4 cannot occur.
constexpr int kTetrahedronOf[8] = {5, 2, 4, 0, 0, 1, 3, 0};

template <class Wide> inline int Tetrahedron(Wide p0, Wide p1, Wide p2) {
    return kTetrahedronOf[(p0 >= p1) | (p1 >= p2) << 1 | (p0 >= p2) << 2];
}

// The table converter. The products and the sum are 64-bit at 14-bit precision: beyond the
// last grid position a small step's reciprocal times a long way out passes 2^31.
template <bool WideIn, bool High, bool WideOut, bool Csc1, int N>
void ConvertTable(const LutObject& lut, const uint8_t* in, const uint8_t* mask, uint32_t count,
                  uint8_t* out) {
    using Wide = std::conditional_t<High, int64_t, int32_t>;
    constexpr int kFraction = High ? 12 : 9;
    constexpr int kShift = High ? 10 : 7;
    constexpr int32_t kMax = High ? 16383 : 255;
    constexpr int kInBytes = WideIn ? 2 : 1;
    constexpr int kOutBytes = WideOut ? 2 : 1;
    const int n = Csc1 ? 3 : (N ? N : lut.head.outputs);

    const uint16_t* nodes = LutArray<uint16_t>(lut, lut.nodesAt);
    const uint8_t* map[kLutAxes];
    const int32_t* position[kLutAxes];
    const int32_t* reciprocal[kLutAxes];
    const LutSampleStep* steps[kLutAxes];
    int inAt[kLutAxes];
    for (uint32_t k = 0; k < kLutAxes; ++k) {
        map[k] = LutArray<uint8_t>(lut, lut.mapsAt[k]);
        position[k] = LutArray<int32_t>(lut, lut.positionsAt[k]);
        reciprocal[k] = LutArray<int32_t>(lut, lut.reciprocalsAt[k]);
        steps[k] = LutArray<LutSampleStep>(lut, lut.stepsAt[k]);
        inAt[k] = lut.sampleAt[k] * kInBytes;
    }
    const int32_t* stride = lut.axisStride;
    const int32_t upper = stride[0] + stride[1] + stride[2];
    int32_t corner[6][2];
    for (int t = 0; t < 6; ++t) {
        corner[t][0] = stride[kStepAxes[t][0]];
        corner[t][1] = corner[t][0] + stride[kStepAxes[t][1]];
    }
    int outAt[kLutMaxOutputs];
    for (int ch = 0; ch < n; ++ch)
        outAt[ch] = (Csc1 ? lut.sampleAt[ch] : ch) * kOutBytes;
    const int inStep = lut.samplesPerPixel * kInBytes;
    const int outStep = (Csc1 ? lut.samplesPerPixel : n) * kOutBytes;

    // What the previous pixel left: its values and result, its cell and tetrahedron with
    // their vertex values and differences.
    bool havePixel = false;
    int32_t previous[kLutAxes] = {};
    uint16_t result[kLutMaxOutputs] = {};
    int32_t previousCell = -1;
    int previousTetrahedron = -1;
    // Vertex V0 and the differences along the tetrahedron's path V0 -> V1 -> V2 -> V3.
    int32_t v0[kLutMaxOutputs] = {};
    int32_t d1[kLutMaxOutputs] = {};
    int32_t d2[kLutMaxOutputs] = {};
    int32_t d3[kLutMaxOutputs] = {};

    for (uint32_t p = 0; p < count; ++p, in += inStep, out += outStep) {
        if (Csc1 && Masked(mask, p)) {
            for (int ch = 0; ch < n; ++ch)
                WriteRaw<WideOut>(out + outAt[ch], 0);
            continue;
        }
        int32_t c0, c1, c2;
        int32_t cell = 0;
        Wide product[kLutAxes];
        if (WideIn) {
            c0 = ReadSample<WideIn, High>(in + inAt[0]);
            c1 = ReadSample<WideIn, High>(in + inAt[1]);
            c2 = ReadSample<WideIn, High>(in + inAt[2]);
        } else {
            // 8-bit samples are compared as they come: they map one to one to working values.
            c0 = in[inAt[0]];
            c1 = in[inAt[1]];
            c2 = in[inAt[2]];
        }
        const int32_t full = WideIn ? kMax : 255;
        if (c0 == full && c1 == full && c2 == full) {
            for (int ch = 0; ch < n; ++ch)
                WriteRaw<WideOut>(out + outAt[ch], lut.white[ch]);
            continue;
        }
        if (!havePixel || c0 != previous[0] || c1 != previous[1] || c2 != previous[2]) {
            const int32_t c[kLutAxes] = {c0, c1, c2};
            for (uint32_t k = 0; k < kLutAxes; ++k) {
                if (WideIn) {
                    const int32_t i = map[k][c[k]];
                    cell += i * stride[k];
                    // Below the first position the value is taken as lying on it.
                    int32_t delta = c[k] - position[k][i];
                    delta = delta < 0 ? 0 : delta;
                    product[k] = static_cast<Wide>(delta) * reciprocal[k][i];
                } else {
                    const LutSampleStep& step = steps[k][c[k]];
                    cell += step.cell;
                    product[k] = static_cast<Wide>(step.product);
                }
            }
            const int t = Tetrahedron(product[0], product[1], product[2]);
            if (cell != previousCell || t != previousTetrahedron) {
                const uint16_t* v = nodes + cell;
                const uint16_t* v1 = v + corner[t][0];
                const uint16_t* v2 = v + corner[t][1];
                const uint16_t* v3 = v + upper;
                for (int ch = 0; ch < n; ++ch) {
                    v0[ch] = v[ch];
                    d1[ch] = v1[ch] - v[ch];
                    d2[ch] = v2[ch] - v1[ch];
                    d3[ch] = v3[ch] - v2[ch];
                }
                previousCell = cell;
                previousTetrahedron = t;
            }
            // Each difference goes with the fraction of the axis it steps along.
            const Wide fx = product[kStepAxes[t][0]] >> kFraction;
            const Wide fy = product[kStepAxes[t][1]] >> kFraction;
            const Wide fz = product[kStepAxes[t][2]] >> kFraction;
            for (int ch = 0; ch < n; ++ch) {
                const Wide sum = fx * d1[ch] + fy * d2[ch] + fz * d3[ch];
                result[ch] = static_cast<uint16_t>(v0[ch] + static_cast<int32_t>(sum >> kShift));
            }
            previous[0] = c0;
            previous[1] = c1;
            previous[2] = c2;
            havePixel = true;
        }
        for (int ch = 0; ch < n; ++ch)
            WriteSample<High, WideOut>(out + outAt[ch], result[ch]);
    }
}

// "gray" and "blck": one output sample per pixel, worked out from the three inputs.
template <bool WideIn, bool High, bool WideOut, class Value>
void ConvertToOneSample(const LutObject& lut, const uint8_t* in, const uint8_t* mask,
                        uint32_t count, uint8_t* out, Value value) {
    constexpr int kInBytes = WideIn ? 2 : 1;
    constexpr int kOutBytes = WideOut ? 2 : 1;
    const int inStep = lut.samplesPerPixel * kInBytes;
    for (uint32_t p = 0; p < count; ++p, in += inStep, out += kOutBytes) {
        if (Masked(mask, p)) {
            WriteRaw<WideOut>(out, 0);
            continue;
        }
        const uint32_t c0 = ReadSample<WideIn, High>(in + lut.sampleAt[0] * kInBytes);
        const uint32_t c1 = ReadSample<WideIn, High>(in + lut.sampleAt[1] * kInBytes);
        const uint32_t c2 = ReadSample<WideIn, High>(in + lut.sampleAt[2] * kInBytes);
        WriteSample<High, WideOut>(out, value(c0, c1, c2));
    }
}

// "gray": luminance weights summing to 1024 (8-bit) or 65,536 (14-bit).
template <bool WideIn, bool High, bool WideOut>
void ConvertGray(const LutObject& lut, const uint8_t* in, const uint8_t* mask, uint32_t count,
                 uint8_t* out) {
    const bool invert = lut.flags & kLutInvert;
    ConvertToOneSample<WideIn, High, WideOut>(
        lut, in, mask, count, out, [invert](uint32_t c0, uint32_t c1, uint32_t c2) {
            uint32_t v = High ? (19661 * c0 + 39322 * c1 + 6553 * c2) >> 16
                              : (307 * c0 + 615 * c1 + 102 * c2) >> 10;
            if (invert)
                v = High ? ~v & 0xFFFF : (v & 0xFF) ^ 0xFF;
            return v;
        });
}

// "thrh": the input values themselves, in the output arrangement.
template <bool WideIn, bool High, bool WideOut>
void ConvertThrough(const LutObject& lut, const uint8_t* in, const uint8_t* mask, uint32_t count,
                    uint8_t* out) {
    constexpr int kInBytes = WideIn ? 2 : 1;
    constexpr int kOutBytes = WideOut ? 2 : 1;
    const int inStep = lut.samplesPerPixel * kInBytes;
    const int outStep = lut.samplesPerPixel * kOutBytes;
    for (uint32_t p = 0; p < count; ++p, in += inStep, out += outStep) {
        const bool masked = Masked(mask, p);
        for (uint32_t k = 0; k < kLutAxes; ++k) {
            const uint32_t v =
                masked ? 0 : ReadSample<WideIn, High>(in + lut.sampleAt[k] * kInBytes);
            WriteSample<High, WideOut>(out + lut.sampleAt[k] * kOutBytes, v);
        }
    }
}

// "blck": full where all three inputs are full, else nothing (swapped by the invert flag).
template <bool WideIn, bool High, bool WideOut>
void ConvertBlack(const LutObject& lut, const uint8_t* in, const uint8_t* mask, uint32_t count,
                  uint8_t* out) {
    constexpr uint32_t kMax = High ? 16383 : 255;
    const bool invert = lut.flags & kLutInvert;
    ConvertToOneSample<WideIn, High, WideOut>(
        lut, in, mask, count, out, [invert](uint32_t c0, uint32_t c1, uint32_t c2) {
            const bool full = c0 == kMax && c1 == kMax && c2 == kMax;
            return full != invert ? kMax : 0u;
        });
}

template <bool WideIn, bool High, bool WideOut> LutConverter Pick(const LutObject& lut) {
    switch (lut.head.kind) {
    case LutKind::Gray:
        return ConvertGray<WideIn, High, WideOut>;
    case LutKind::Through:
        return ConvertThrough<WideIn, High, WideOut>;
    case LutKind::Black:
        return ConvertBlack<WideIn, High, WideOut>;
    case LutKind::Table:
    default:
        if (lut.csc1)
            return ConvertTable<WideIn, High, WideOut, true, 3>;
        // Four outputs (CMYK) is the common case: a fixed count unrolls the channel loops.
        if (lut.head.outputs == 4)
            return ConvertTable<WideIn, High, WideOut, false, 4>;
        return ConvertTable<WideIn, High, WideOut, false, 0>;
    }
}

int Convert(void* object, const void* in, const uint8_t* mask, uint32_t count, void* out) {
    if (!object)
        return 0;
    const LutObject& lut = *LutAt(object);
    if (!lut.convert)
        return 0;
    if (count == 0)
        return 1;
    if (!in || !out)
        return 0;
    lut.convert(lut, static_cast<const uint8_t*>(in), mask, count, static_cast<uint8_t*>(out));
    return 1;
}

} // namespace

LutConverter SelectLutConverter(const LutObject& lut) {
    // Normalised flags leave five combinations of sample widths and precision.
    switch (lut.flags & (kLutWideInput | kLutWideOutput | kLutHighPrecision)) {
    case kLutHighPrecision:
        return Pick<false, true, false>(lut);
    case kLutHighPrecision | kLutWideOutput:
        return Pick<false, true, true>(lut);
    case kLutHighPrecision | kLutWideOutput | kLutWideInput:
        return Pick<true, true, true>(lut);
    case kLutHighPrecision | kLutWideInput:
        return Pick<true, true, false>(lut);
    default:
        return Pick<false, false, false>(lut);
    }
}

int Csc2LutConvert(void* object, const void* in, uint32_t count, void* out) {
    return Convert(object, in, nullptr, count, out);
}
int Csc1LutConvert(void* object, const void* in, const uint8_t* mask, uint32_t count, void* out) {
    return Convert(object, in, mask, count, out);
}
