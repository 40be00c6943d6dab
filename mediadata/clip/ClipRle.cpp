#include "mediadata/clip/ClipRle.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
constexpr uint8_t kEscape = 0xFF;
constexpr size_t kLongestRun = 255;
} // namespace

uint64_t RleEncodedBound(size_t length) {
    return 3 * static_cast<uint64_t>(length) + 1;
}

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word scans read bytes low first");

uint64_t Load64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Bit 7 of each byte of the result is set where that byte of w is zero; the lowest such bit is
// always a true zero byte, which is all the callers look at.
uint64_t ZeroBytes(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    return (w - kOnes) & ~w & kHighs;
}

// The first position from i on where a run of three equal bytes or an escape byte begins, or
// length. Every byte before it goes out as itself: its run is one or two bytes long and its
// value is not the escape. Eight positions at a time, in the byte order of the processors the
// library runs on (little-endian).
size_t NextCoded(const uint8_t* in, size_t i, size_t length) {
    for (; i + 10 <= length; i += 8) {
        const uint64_t a = Load64(in + i), b = Load64(in + i + 1), c = Load64(in + i + 2);
        const uint64_t hits = ZeroBytes((a ^ b) | (b ^ c)) | ZeroBytes(~a);
        if (hits)
            return i + static_cast<size_t>(__builtin_ctzll(hits)) / 8;
    }
    for (; i < length; ++i)
        if (in[i] == kEscape || (i + 2 < length && in[i] == in[i + 1] && in[i] == in[i + 2]))
            return i;
    return length;
}

// How many bytes from i on (at most kLongestRun) equal in[i]: 32 at a time where the processor
// compares 16 at once, then a word at a time. Record bodies are mostly long runs of zeros.
size_t RunFrom(const uint8_t* in, size_t i, size_t length) {
    const size_t end = length - i < kLongestRun ? length : i + kLongestRun;
    size_t k = i + 1;
#ifdef __SSE2__
    const __m128i v16 = _mm_set1_epi8(static_cast<char>(in[i]));
    for (; k + 32 <= end; k += 32) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 16));
        const uint32_t same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, v16))) |
                              static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, v16)))
                                  << 16;
        if (same != 0xFFFFFFFFu)
            return k + static_cast<size_t>(__builtin_ctz(~same)) - i;
    }
#endif
    const uint64_t v = in[i] * 0x0101010101010101ull;
    for (; k + 8 <= end; k += 8) {
        const uint64_t x = Load64(in + k) ^ v;
        if (x)
            return k + static_cast<size_t>(__builtin_ctzll(x)) / 8 - i;
    }
    while (k < end && in[k] == in[i])
        ++k;
    return k - i;
}

} // namespace

uint64_t RleEncodeInto(uint8_t* output, uint64_t room, const uint8_t* input, size_t length) {
    if (!output)
        room = UINT64_MAX;
    uint64_t written = 0;
    size_t i = 0;
    while (i < length) {
        const size_t coded = NextCoded(input, i, length);
        if (coded - i > room - written)
            return 0;
        if (output && coded > i)
            std::memcpy(output + written, input + i, coded - i);
        written += coded - i;
        i = coded;
        if (i == length)
            break;
        const uint8_t v = input[i];
        const size_t n = RunFrom(input, i, length);
        // NextCoded stops only where the escaped form is due: three or more, or an escape.
        if (room - written < 3)
            return 0;
        if (output) {
            output[written] = kEscape;
            output[written + 1] = static_cast<uint8_t>(n);
            output[written + 2] = v;
        }
        written += 3;
        i += n;
    }
    // The closing byte keeps a body that ends in a run from ending on its value byte.
    if (room == written)
        return 0;
    if (output)
        output[written] = 0;
    return written + 1;
}

uint64_t RleEncode(uint8_t* output, const uint8_t* input, size_t length) {
    return RleEncodeInto(output, UINT64_MAX, input, length);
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
