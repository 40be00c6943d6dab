// Two-call extraction as the CLIP access class does it, with guard bytes after the output
// buffer, and readers of table-file fields written from the layouts.
#pragma once

#include "colour/ColorContainer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace colour_tests {

constexpr size_t kGuardBytes = 64;
constexpr uint8_t kGuard = 0xCD;

struct Extraction {
    bool sized = false;  // the size query succeeded
    bool filled = false; // the fill call succeeded
    uint32_t size = 0;   // from the size query
    bool guardsIntact = true;
    std::vector<uint8_t> table; // the table file (size bytes)
};

inline Extraction Extract(const std::string& container, const char* name) {
    Extraction e;
    std::vector<uint8_t> input(container.begin(), container.end());
    DataBlock in{static_cast<uint32_t>(input.size()), input.data()};
    DataBlock out{0, nullptr};
    e.sized = ExtractColorTable(&in, &out, name) == 1;
    if (!e.sized)
        return e;
    e.size = out.size;
    std::vector<uint8_t> buffer(static_cast<size_t>(out.size) + kGuardBytes, 0);
    for (size_t i = out.size; i < buffer.size(); ++i)
        buffer[i] = kGuard;
    out.data = buffer.data();
    e.filled = ExtractColorTable(&in, &out, name) == 1;
    for (size_t i = e.size; i < buffer.size(); ++i)
        e.guardsIntact = e.guardsIntact && buffer[i] == kGuard;
    if (e.filled && out.size != e.size)
        e.filled = false;
    buffer.resize(e.size);
    e.table = std::move(buffer);
    return e;
}

inline uint32_t U32(const std::vector<uint8_t>& t, size_t at) {
    return static_cast<uint32_t>(t[at]) << 24 | static_cast<uint32_t>(t[at + 1]) << 16 |
           static_cast<uint32_t>(t[at + 2]) << 8 | t[at + 3];
}
inline uint16_t U16(const std::vector<uint8_t>& t, size_t at) {
    return static_cast<uint16_t>(t[at] << 8 | t[at + 1]);
}

// A random walk over 0..maxValue that takes every kind of difference code.
inline std::vector<uint16_t> Walk(uint32_t seed, size_t count, int maxValue) {
    std::vector<uint16_t> values;
    uint32_t s = seed * 2654435761u + 12345;
    int v = static_cast<int>((seed * 97u) % static_cast<uint32_t>(maxValue + 1));
    const bool wide = maxValue > 1023;
    for (size_t k = 0; k < count; ++k) {
        s = s * 1664525u + 1013904223u;
        const int pick = static_cast<int>(s >> 28);
        const int r = static_cast<int>((s >> 8) & 0xFFFF);
        const int sign = (s & 0x80) ? -1 : 1;
        int step = 0;
        if (pick < 4)
            step = 0;
        else if (pick < 12)
            step = r % 61 - 30;
        else if (pick < 14)
            step = sign * (wide ? 130 + r % 250 : 100 + r % 80);
        else
            step = sign * (wide ? 400 + r % 3000 : 200 + r % 600);
        if (k > 0)
            v += step;
        v = v < 0 ? 0 : (v > maxValue ? maxValue : v);
        values.push_back(static_cast<uint16_t>(v));
    }
    return values;
}

} // namespace colour_tests
