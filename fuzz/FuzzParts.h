// How a fuzz input carries several files or fields: each part but the last is a u32
// little-endian length and that many bytes, the last part runs to the end of the input. A
// length past the end takes what there is, so every input splits. The seed writer
// (FuzzSeeds.cpp) joins parts the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FuzzPart {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

inline std::vector<FuzzPart> SplitFuzzParts(const uint8_t* data, size_t size, size_t count) {
    std::vector<FuzzPart> parts(count);
    for (size_t i = 0; i < count; ++i) {
        size_t n = size;
        if (i + 1 < count) {
            uint32_t length = 0;
            for (size_t k = 0; k < 4 && k < size; ++k)
                length |= static_cast<uint32_t>(data[k]) << (8 * k);
            size_t head = size < 4 ? size : 4;
            data += head;
            size -= head;
            n = length < size ? length : size;
        }
        parts[i] = {data, n};
        data += n;
        size -= n;
    }
    return parts;
}

inline std::string JoinFuzzParts(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i + 1 < parts.size()) {
            uint32_t n = static_cast<uint32_t>(parts[i].size());
            for (int k = 0; k < 4; ++k)
                out.push_back(static_cast<char>(n >> (8 * k)));
        }
        out += parts[i];
    }
    return out;
}
