#include "mediadata/clip/ClipRle.h"

namespace {
constexpr uint8_t kEscape = 0xFF;
constexpr size_t kLongestRun = 255;
} // namespace

uint64_t RleEncodedBound(size_t length) {
    return 3 * static_cast<uint64_t>(length) + 1;
}

uint64_t RleEncode(uint8_t* output, const uint8_t* input, size_t length) {
    uint64_t written = 0;
    auto put = [&](uint8_t b) {
        if (output)
            output[written] = b;
        ++written;
    };
    size_t i = 0;
    while (i < length) {
        uint8_t v = input[i];
        size_t n = 1;
        while (i + n < length && n < kLongestRun && input[i + n] == v)
            ++n;
        if (n >= 3 || v == kEscape) {
            put(kEscape);
            put(static_cast<uint8_t>(n));
            put(v);
        } else {
            for (size_t k = 0; k < n; ++k)
                put(v);
        }
        i += n;
    }
    // The closing byte keeps a body that ends in a run from ending on its value byte.
    put(0);
    return written;
}

bool RleDecode(const uint8_t* input, uint8_t* output, uint64_t storedLength, size_t capacity,
               size_t* produced) {
    size_t out = 0;
    uint64_t used = 0;
    bool ok = true;
    while (used + 1 < storedLength) {
        uint8_t b = input[used];
        if (b != kEscape) {
            if (out >= capacity) {
                ok = false;
                break;
            }
            output[out++] = b;
            ++used;
            continue;
        }
        // The run's count and value must both lie before the closing byte.
        if (used + 3 >= storedLength) {
            ok = false;
            break;
        }
        uint8_t n = input[used + 1];
        uint8_t v = input[used + 2];
        if (n > capacity - out) {
            ok = false;
            break;
        }
        for (uint8_t k = 0; k < n; ++k)
            output[out++] = v;
        used += 3;
    }
    if (produced)
        *produced = out;
    return ok;
}
