// A straightforward tetrahedral interpolation written from the conversion rules, without the
// objects' index maps, caches or shortcuts: intervals found by a search, reciprocals divided
// out per pixel, everything in 64 bits. The tests compare the objects with it to the last bit.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace colour_tests {

enum class Width { Bits16, Bits12, Bits10, Bits8 };

// A stored value at working precision.
inline int32_t AtPrecision(uint32_t v, Width w, bool high) {
    switch (w) {
    case Width::Bits16:
        return high ? v >> 2 : v >> 8;
    case Width::Bits12:
        return high ? (v << 2 | v >> 10) : v >> 4;
    case Width::Bits10:
        return high ? (v << 4 | v >> 6) : v >> 2;
    default:
        return high ? (v << 6 | v >> 2) : v;
    }
}

// An input sample at working precision.
inline int32_t InputAtPrecision(uint32_t sample, bool wideIn, bool high) {
    if (wideIn)
        return sample >> 2;
    return high ? (sample << 6 | sample >> 2) : sample;
}

// A working value as an output sample.
inline uint16_t OutputSample(uint32_t v, bool high, bool wideOut) {
    if (!high)
        return v & 0xFF;
    if (!wideOut)
        return (v >> 6) & 0xFF;
    return static_cast<uint16_t>(v << 2 | v >> 12);
}

struct ReferenceTable {
    bool high = false;
    int points = 0;
    int outputs = 0;
    std::array<std::vector<int32_t>, 3> positions; // working precision
    std::vector<int32_t> nodes;                    // working precision, outputs per node
};

inline ReferenceTable MakeReference(bool high, const std::vector<std::vector<uint16_t>>& positions,
                                    int outputs, const std::vector<uint16_t>& values, Width w) {
    ReferenceTable t;
    t.high = high;
    t.points = static_cast<int>(positions[0].size());
    t.outputs = outputs;
    for (int k = 0; k < 3; ++k)
        for (uint16_t p : positions[k])
            t.positions[k].push_back(AtPrecision(p, Width::Bits16, high));
    for (uint16_t v : values)
        t.nodes.push_back(AtPrecision(v, w, high));
    return t;
}

// Working values in, working values (16-bit wrapped) out.
inline std::vector<uint16_t> ReferenceConvert(const ReferenceTable& t, const int32_t c[3]) {
    const int32_t top = t.high ? 16383 : 255;
    const int g = t.points;
    const int n = t.outputs;
    auto node = [&](int a, int b, int cc) {
        return &t.nodes[static_cast<size_t>(((a * g) + b) * g + cc) * n];
    };
    std::vector<uint16_t> out(n);
    if (c[0] == top && c[1] == top && c[2] == top) {
        const int32_t* last = node(g - 1, g - 1, g - 1);
        for (int ch = 0; ch < n; ++ch)
            out[ch] = static_cast<uint16_t>(last[ch]);
        return out;
    }
    int lower[3];
    int64_t product[3];
    for (int k = 0; k < 3; ++k) {
        const auto& p = t.positions[k];
        int i = 0;
        while (i + 2 < g && c[k] >= p[i + 1])
            ++i;
        lower[k] = i;
        const int64_t delta = std::max<int64_t>(0, c[k] - p[i]);
        product[k] = delta * ((t.high ? 4194304 : 65536) / (p[i + 1] - p[i]));
    }
    // Axes by falling product; on equality the lower axis first.
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3, [&](int x, int y) { return product[x] > product[y]; });
    const int shift = t.high ? 12 : 9;
    for (int ch = 0; ch < n; ++ch) {
        int at[3] = {lower[0], lower[1], lower[2]};
        const int64_t v0 = node(at[0], at[1], at[2])[ch];
        int64_t sum = 0;
        for (int step = 0; step < 3; ++step) {
            const int64_t before = node(at[0], at[1], at[2])[ch];
            ++at[order[step]];
            sum += (product[order[step]] >> shift) * (node(at[0], at[1], at[2])[ch] - before);
        }
        out[ch] = static_cast<uint16_t>(v0 + (sum >> (t.high ? 10 : 7)));
    }
    return out;
}

} // namespace colour_tests
