#include "qrvagen/VelaCodecs.h"

#include "qrvagen/ProcessorFeatures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Where each byte equals the next, 64 positions at a time: PackBits finds both where the next
// run begins and where it ends in the same masks, so a caption's many short runs cost a few
// bit steps each rather than a scan of their own.
class EqualNext {
public:
    EqualNext(const uint8_t* in, size_t length) : m_in(in), m_length(length) {}

    // The first position from i on where three equal bytes begin, or the length.
    size_t NextTriple(size_t i) {
        while (i + 2 < m_length) {
            size_t valid = 0;
            const uint64_t bits = At(i, &valid);
            // Bit j: bytes j, j + 1 and j + 2 equal; the last valid pair bit has no pair after
            // it here, so its position is looked at again from the next window.
            const uint64_t triples = bits & (bits >> 1);
            if (triples)
                return i + static_cast<size_t>(__builtin_ctzll(triples));
            i += valid - 1;
        }
        return m_length;
    }

    // The length of the run of in[i] from i on, at most `limit` bytes.
    size_t RunLength(size_t i, size_t limit) {
        size_t n = 1;
        while (n < limit && i + n < m_length) {
            size_t valid = 0;
            const uint64_t bits = At(i + n - 1, &valid);
            const size_t ones = ~bits ? static_cast<size_t>(__builtin_ctzll(~bits)) : 64;
            if (ones < valid) {
                n += ones;
                break;
            }
            n += valid;
        }
        return n < limit ? n : limit;
    }

private:
    // The masks from position i on, bit j set when byte i + j equals byte i + j + 1 and both
    // lie in the row; *valid gets how many of the bits tell (the rest are clear).
    uint64_t At(size_t i, size_t* valid) {
        if (!m_loaded || i < m_base || i - m_base >= 32) {
            m_base = i;
            m_bits = Load(i);
            m_loaded = true;
        }
        *valid = 64 - (i - m_base);
        return m_bits >> (i - m_base);
    }

    uint64_t Load(size_t i) const {
        uint64_t bits = 0;
        size_t k = 0;
#ifdef __SSE2__
        if (i + 65 <= m_length) {
            for (; k < 64; k += 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_in + i + k));
                const __m128i b =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_in + i + k + 1));
                bits |= static_cast<uint64_t>(
                            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))))
                        << k;
            }
            return bits;
        }
#endif
        for (; k < 64 && i + k + 1 < m_length; ++k)
            bits |= static_cast<uint64_t>(m_in[i + k] == m_in[i + k + 1]) << k;
        return bits;
    }

    const uint8_t* m_in;
    size_t m_length;
    size_t m_base = 0;
    uint64_t m_bits = 0;
    bool m_loaded = false;
};

// k bytes copied with fixed-size moves that may overlap each other but never pass either end:
// literal packets are short and many, and a call of the library's copy for each costs more
// than the copy itself.
void CopyShort(uint8_t* out, const uint8_t* in, size_t k) {
    if (k >= 16) {
        for (size_t i = 0; i + 16 <= k; i += 16)
            std::memcpy(out + i, in + i, 16);
        std::memcpy(out + k - 16, in + k - 16, 16);
    } else if (k >= 8) {
        std::memcpy(out, in, 8);
        std::memcpy(out + k - 8, in + k - 8, 8);
    } else if (k >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + k - 4, in + k - 4, 4);
    } else {
        for (size_t i = 0; i < k; ++i)
            out[i] = in[i];
    }
}

// Literal packets of at most 128 bytes for input[from, to), written at output[out] of an output
// of `capacity` bytes; returns the new output length. Where both the input and the output have
// room for it, a packet's bytes go as one copy of 128 bytes that ignores its length: one move
// of fixed size, and no branch on the length that a photograph's packets of every length would
// miss. The bytes past the packet are written over by what follows or lie past the result.
size_t PutLiterals(const uint8_t* input, size_t from, size_t to, size_t length, uint8_t* output,
                   size_t out, size_t capacity) {
    while (from < to) {
        const size_t k = to - from < 128 ? to - from : 128;
        output[out++] = static_cast<uint8_t>(k - 1);
        if (from + 128 <= length && out + 128 <= capacity)
            std::memcpy(output + out, input + from, 128);
        else
            CopyShort(output + out, input + from, k);
        out += k;
        from += k;
    }
    return out;
}

// The first position from `i` on where three equal bytes begin, or `length` when none does.
// Sixteen positions at a time: the bytes at p, p + 1 and p + 2 compared in one go. A
// photograph's rows are literals between short runs, and this plain scan, with nothing kept
// between calls, costs the least per packet there; the masks of EqualNext cost the least where
// runs follow each other, as in a caption's rows.
size_t NextTriple(const uint8_t* in, size_t i, size_t length) {
#ifdef __SSE2__
    while (i + 18 <= length) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 2));
        const int mask =
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)));
        if (mask)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        i += 16;
    }
#endif
    for (; i + 2 < length; ++i)
        if (in[i] == in[i + 1] && in[i] == in[i + 2])
            return i;
    return length;
}

// The length of the run of `value` from `i` on, at most `limit` bytes.
size_t RunLength(const uint8_t* in, size_t i, size_t length, uint8_t value, size_t limit) {
    const size_t end = length - i < limit ? length : i + limit;
    size_t k = i;
#ifdef __SSE2__
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    // 32 bytes a step: most runs of a caption's strokes end within the first.
    for (; k + 32 <= end; k += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 16));
        const uint32_t same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, v))) |
                              static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, v))) << 16;
        if (same != 0xFFFFFFFFu)
            return k + static_cast<size_t>(__builtin_ctz(~same)) - i;
    }
    for (; k + 16 <= end; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, v)));
        if (same != 0xFFFF)
            return k + static_cast<size_t>(__builtin_ctz(~same)) - i;
    }
#endif
    while (k < end && in[k] == value)
        ++k;
    return k - i;
}

// Bit k set where byte `at` + k of `row` differs from `seed` (nullptr: zero bytes), for the
// `n` bytes from `at` on (at most 64).
uint64_t DifferingBits(const uint8_t* seed, const uint8_t* row, size_t at, size_t n) {
    uint64_t bits = 0;
    size_t k = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= n; k += 16) {
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at + k));
        const __m128i s =
            seed ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(seed + at + k)) : zero;
        const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(r, s)));
        bits |= static_cast<uint64_t>(~equal & 0xFFFFu) << k;
    }
#endif
    for (; k < n; ++k)
        bits |= static_cast<uint64_t>(row[at + k] != (seed ? seed[at + k] : 0)) << k;
    return bits;
}

// Calls `onRun(gap, start, length)` for each maximal run of bytes of `row` that differ from
// `seed`, `gap` being the equal bytes before it since the previous run (or the row start);
// false as soon as a call returns false. The bytes are compared 64 at a time.
template <typename OnRun>
bool ForEachRun(const uint8_t* seed, const uint8_t* row, size_t length, OnRun onRun) {
    size_t gap = 0, start = 0, run = 0;
    for (size_t at = 0; at < length; at += 64) {
        const size_t n = length - at < 64 ? length - at : 64;
        const uint64_t differ = DifferingBits(seed, row, at, n);
        const uint64_t valid = n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
        size_t k = 0;
        while (k < n) {
            if (run == 0) {
                const uint64_t rest = differ >> k;
                if (rest == 0) {
                    gap += n - k;
                    break;
                }
                const size_t z = static_cast<size_t>(__builtin_ctzll(rest));
                gap += z;
                k += z;
                start = at + k;
            }
            // The run goes on up to the next equal byte of this piece.
            const uint64_t equalAhead = (~differ & valid) >> k;
            const size_t ones =
                equalAhead ? static_cast<size_t>(__builtin_ctzll(equalAhead)) : n - k;
            run += ones;
            k += ones;
            if (k < n) {
                if (!onRun(gap, start, run))
                    return false;
                gap = 0;
                run = 0;
            }
        }
    }
    return run == 0 || onRun(gap, start, run);
}

// The equal bytes of 256 from `at` on, each lane of the sums counting at most 16 of them: two
// counts that run side by side, so that the loads need not wait for the additions.
#ifdef __SSE2__
template <bool kSeed> size_t EqualIn256(const uint8_t* seed, const uint8_t* row, size_t at) {
    const __m128i zero = _mm_setzero_si128();
    __m128i even = zero, odd = zero;
    for (size_t k = at; k < at + 256; k += 32) {
        const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k + 16));
        const __m128i s0 =
            kSeed ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(seed + k)) : zero;
        const __m128i s1 =
            kSeed ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(seed + k + 16)) : zero;
        even = _mm_sub_epi8(even, _mm_cmpeq_epi8(r0, s0));
        odd = _mm_sub_epi8(odd, _mm_cmpeq_epi8(r1, s1));
    }
    const __m128i sums = _mm_sad_epu8(_mm_add_epi8(even, odd), zero);
    return static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<size_t>(_mm_extract_epi16(sums, 4));
}
#endif

// False when the row cannot fit in `limit` bytes whatever its runs: every differing byte is
// sent, with at least one command byte for every eight of them. Equal bytes are only counted,
// 256 at a time, which is much cheaper than sizing the runs; a photograph's row, which differs
// almost everywhere from the row above, is refused this way before anything else is done.
// *differing gets the count of differing bytes when the row may fit.
bool MayFit(const uint8_t* seed, const uint8_t* row, size_t length, size_t limit,
            size_t* differing) {
    size_t differ = 0;
    size_t at = 0;
#ifdef __SSE2__
    for (; at + 256 <= length; at += 256) {
        differ += 256 - (seed ? EqualIn256<true>(seed, row, at) : EqualIn256<false>(seed, row, at));
        if (differ + (differ + 7) / 8 > limit)
            return false;
    }
#endif
    for (; at < length; ++at)
        differ += row[at] != (seed ? seed[at] : 0);
    *differing = differ;
    return differ + (differ + 7) / 8 <= limit;
}

// The set bits of v, inline: without a processor instruction for it the compiler calls a
// library function, which costs more than these steps.
unsigned Popcount(uint64_t v) {
#ifdef __POPCNT__
    return static_cast<unsigned>(__builtin_popcountll(v));
#else
    v -= (v >> 1) & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((v * 0x0101010101010101ull) >> 56);
#endif
}

// The encoded size from the difference masks alone (`masks(at, n)` gives those of the n <= 64
// bytes from `at` on), 64 bytes a step and no walk per run:
// every differing byte, plus one command byte per piece (a piece begins a run and every eighth
// byte after it). `counted` holds what was counted before: the differing bytes and, with
// kStartsCounted, one piece for each run. An equal stretch of 16 bytes or more may need offset
// bytes: then SIZE_MAX, and the caller counts run by run. As soon as the sum passes `limit` it
// stops with that sum. With every run counted up front, a photograph's row, which fits or not by
// a few per cent, passes the limit on the pieces inside its longer runs, early in the row.
template <bool kStartsCounted, typename Masks, typename Count>
inline __attribute__((always_inline)) size_t
SizeFromMasks(Masks masks, Count popcount, size_t length, size_t limit, size_t counted) {
    constexpr uint64_t kEveryEighth = 0x0101010101010101ull;
    size_t size = counted;
    bool carried = false; // the previous block ended inside a run
    unsigned phase = 0;   // then: the position in that run of this block's first byte, mod 8
    size_t equalTail = 0; // equal bytes at the end of the previous block
    for (size_t at = 0; at < length; at += 64) {
        const size_t n = length - at < 64 ? length - at : 64;
        const uint64_t valid = n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
        const uint64_t d = masks(at, n);
        const uint64_t e = ~d & valid;
        // Sixteen equal bytes in a row, within the block or across its start.
        uint64_t e16 = e & (e >> 1);
        e16 &= e16 >> 2;
        e16 &= e16 >> 4;
        e16 &= e16 >> 8;
        if (e16 != 0)
            return SIZE_MAX;
        // Without such a stretch d is not 0 here, or the block is shorter than 16 bytes.
        const size_t equalHead = static_cast<size_t>(__builtin_ctzll(d | ~valid));
        if (equalHead + equalTail >= 16)
            return SIZE_MAX;

        // The run that goes on from the previous block: pieces where its position is 0 mod 8.
        const size_t lead = !carried ? 0 : ~d ? static_cast<size_t>(__builtin_ctzll(~d)) : 64;
        const uint64_t leadMask = lead >= 64 ? ~uint64_t(0) : (uint64_t(1) << lead) - 1;
        uint64_t pieces = (kEveryEighth << ((8 - phase) & 7)) & leadMask;
        // Runs that begin in this block, and every eighth byte after each while it lasts.
        const uint64_t starts = d & ~(d << 1) & ~leadMask;
        uint64_t p = starts;
        uint64_t f8 = d & (d << 1);
        f8 &= f8 << 2;
        f8 &= f8 << 4;
        f8 &= d << 8; // bytes p-8 .. p all differ
        const uint64_t f16 = f8 & (f8 << 8);
        const uint64_t f32 = f16 & (f16 << 16);
        p |= (p << 8) & f8;
        p |= (p << 16) & f16;
        p |= (p << 32) & f32;
        pieces |= p;
        size += popcount(kStartsCounted ? pieces ^ starts : pieces);
        if (size > limit)
            return size;

        // The run at the block's end begins after its last equal byte, or goes on from before.
        const unsigned before = carried ? phase : 0;
        carried = (d >> (n - 1)) & 1;
        if (carried) {
            phase = e ? static_cast<unsigned>((n - 64 + __builtin_clzll(e)) & 7)
                      : static_cast<unsigned>((before + n) & 7);
            equalTail = 0;
        } else {
            phase = 0;
            equalTail = d ? n - 64 + static_cast<size_t>(__builtin_clzll(d)) : equalTail + n;
        }
    }
    return size;
}

// Rows of up to 64 KiB keep the difference masks of their count for their sizing, which then
// takes a word a block instead of comparing the rows a second time.
constexpr size_t kKeptWords = 1024;

uint64_t KeptMask(const uint64_t* words, size_t at) {
    return words[at / 64];
}

// The runs of differing bytes that begin in the block `d`, `above` being the block before it.
uint64_t RunStarts(uint64_t d, uint64_t above) {
    return d & ~((d << 1) | (above >> 63));
}

// The sizing's lower bound: every differing byte and at least one command byte for each run and
// for every eight differing bytes.
size_t LeastSize(size_t differ, size_t runs) {
    return differ + std::max(runs, (differ + 7) / 8);
}

// The masks of the row's blocks of 64 bytes into `words`, the differing bytes and the runs they
// make into *counted; false as soon as they alone cannot fit.
bool MaskRow(const uint8_t* seed, const uint8_t* row, size_t length, size_t limit, uint64_t* words,
             size_t* counted) {
    size_t differ = 0, runs = 0;
    uint64_t above = 0;
    for (size_t at = 0; at < length; at += 64) {
        const uint64_t d = DifferingBits(seed, row, at, length - at < 64 ? length - at : 64);
        words[at / 64] = d;
        differ += Popcount(d);
        runs += Popcount(RunStarts(d, above));
        above = d;
        if (LeastSize(differ, runs) > limit)
            return false;
    }
    *counted = differ + runs;
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) inline __m256i Load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline size_t Total(__m256i sums) {
    return static_cast<size_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                               _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
}

// With 32-byte registers the differing bytes and the runs are counted without masks: a run
// begins where a byte differs and the one before it does not, which a second pair of loads one
// byte back tells, and the counts add up in the bytes of two registers. Only the rows that pass
// this count get their masks, taken again as SizeFromMasks walks them.
template <bool kSeed>
__attribute__((target("avx2,popcnt"))) bool CountRunsAvx2(const uint8_t* seed, const uint8_t* row,
                                                          size_t length, size_t limit,
                                                          size_t* counted) {
    const auto bits = [&](size_t at, size_t n) { return DifferingBits(seed, row, at, n); };
    const size_t head = length < 32 ? length : 32;
    uint64_t d = bits(0, head);
    size_t differ = static_cast<size_t>(__builtin_popcountll(d));
    size_t runs = static_cast<size_t>(__builtin_popcountll(RunStarts(d, 0)));
    size_t at = head;
    const __m256i zero = _mm256_setzero_si256();
    // Each byte of the sums counts at most 2 per step, so 64 steps (4 KiB) stay below 256.
    while (at + 64 <= length) {
        __m256i equal = zero, starts = zero;
        const size_t from = at;
        const size_t end = std::min(length, at + 64 * 64) - 63;
        for (; at < end; at += 64) {
            const __m256i e0 =
                _mm256_cmpeq_epi8(Load32(row + at), kSeed ? Load32(seed + at) : zero);
            const __m256i e1 =
                _mm256_cmpeq_epi8(Load32(row + at + 32), kSeed ? Load32(seed + at + 32) : zero);
            const __m256i b0 =
                _mm256_cmpeq_epi8(Load32(row + at - 1), kSeed ? Load32(seed + at - 1) : zero);
            const __m256i b1 =
                _mm256_cmpeq_epi8(Load32(row + at + 31), kSeed ? Load32(seed + at + 31) : zero);
            equal = _mm256_sub_epi8(_mm256_sub_epi8(equal, e0), e1);
            starts = _mm256_sub_epi8(_mm256_sub_epi8(starts, _mm256_andnot_si256(e0, b0)),
                                     _mm256_andnot_si256(e1, b1));
        }
        differ += (at - from) - Total(_mm256_sad_epu8(equal, zero));
        runs += Total(_mm256_sad_epu8(starts, zero));
        if (LeastSize(differ, runs) > limit)
            return false;
    }
    if (at < length) {
        const uint64_t above = bits(at - 1, 1) << 63;
        d = bits(at, length - at);
        differ += static_cast<size_t>(__builtin_popcountll(d));
        runs += static_cast<size_t>(__builtin_popcountll(RunStarts(d, above)));
    }
    *counted = differ + runs;
    return LeastSize(differ, runs) <= limit;
}

// The masks of 64 bytes with the wider registers, and the processor's count of set bits, for
// SizeFromMasks: objects rather than lambdas, so that they are compiled for those registers
// and inlined into it.
struct DifferingBitsAvx2 {
    const uint8_t* seed;
    const uint8_t* row;
    __attribute__((target("avx2"))) uint64_t operator()(size_t at, size_t n) const {
        if (n < 64)
            return DifferingBits(seed, row, at, n);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i r0 = Load32(row + at), r1 = Load32(row + at + 32);
        const __m256i s0 = seed ? Load32(seed + at) : zero,
                      s1 = seed ? Load32(seed + at + 32) : zero;
        const uint32_t e0 = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(r0, s0)));
        const uint32_t e1 = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(r1, s1)));
        return ~(static_cast<uint64_t>(e1) << 32 | e0);
    }
};

struct PopcountInsn {
    __attribute__((target("popcnt"))) unsigned operator()(uint64_t v) const {
        return static_cast<unsigned>(__builtin_popcountll(v));
    }
};

__attribute__((target("avx2,popcnt"))) size_t SizeFromMasksAvx2(const uint8_t* seed,
                                                                const uint8_t* row, size_t length,
                                                                size_t limit, size_t counted) {
    return SizeFromMasks<true>(DifferingBitsAvx2{seed, row}, PopcountInsn{}, length, limit,
                               counted);
}
#endif

// The seed-row size of the row when it may fit in `limit` (above it otherwise, or SIZE_MAX when
// it has to be counted run by run); false when its differing bytes alone cannot fit.
bool SeedRowSize(const uint8_t* seed, const uint8_t* row, size_t length, size_t limit,
                 size_t* size) {
    size_t counted = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (Processor_HasAvx2()) {
        if (!(seed ? CountRunsAvx2<true>(seed, row, length, limit, &counted)
                   : CountRunsAvx2<false>(seed, row, length, limit, &counted)))
            return false;
        *size = SizeFromMasksAvx2(seed, row, length, limit, counted);
        return true;
    }
#endif
    if (length > kKeptWords * 64) {
        if (!MayFit(seed, row, length, limit, &counted))
            return false;
        *size = SizeFromMasks<false>(
            [&](size_t at, size_t n) { return DifferingBits(seed, row, at, n); }, Popcount, length,
            limit, counted);
        return true;
    }
    uint64_t words[kKeptWords];
    if (!MaskRow(seed, row, length, limit, words, &counted))
        return false;
    *size = SizeFromMasks<true>([&](size_t at, size_t) { return KeptMask(words, at); }, Popcount,
                                length, limit, counted);
    return true;
}

} // namespace

size_t VELA_LeadingRun(const uint8_t* row, size_t length, uint8_t value) {
    return RunLength(row, 0, length, value, length);
}

size_t VELA_TrailingRun(const uint8_t* row, size_t length, uint8_t value) {
    size_t k = length;
#ifdef __SSE2__
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    for (; k >= 16; k -= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k - 16));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, v)));
        if (same != 0xFFFF)
            return length - k + static_cast<size_t>(__builtin_clz(~same << 16));
    }
#endif
    while (k > 0 && row[k - 1] == value)
        --k;
    return length - k;
}

size_t VELA_PackBitsEncode(const uint8_t* input, size_t length, uint8_t* output) {
    // Runs of three or more equal bytes become repeat packets; everything between them goes
    // out in literal packets, so a run of two stays literal.
    const size_t capacity = VELA_PackBitsBound(length);
    size_t out = 0;
    size_t i = 0;
    // The row is scanned plainly until three runs in a row follow each other closely; from
    // there on it is walked through the masks. Either finds the same runs.
    EqualNext equal(input, length);
    bool masks = false;
    int closeRuns = 0;
    while (i < length) {
        const size_t run = masks ? equal.NextTriple(i) : NextTriple(input, i, length);
        out = PutLiterals(input, i, run, length, output, out, capacity);
        if (run == length)
            break;
        closeRuns = run - i < 8 ? closeRuns + 1 : 0;
        masks = masks || closeRuns >= 3;
        const size_t n =
            masks ? equal.RunLength(run, 128) : RunLength(input, run, length, input[run], 128);
        output[out++] = static_cast<uint8_t>(257 - n);
        output[out++] = input[run];
        i = run + n;
    }
    return out;
}

bool VELA_SeedRowEncode(const uint8_t* seed, const uint8_t* row, size_t length, uint8_t* output,
                        size_t limit, size_t* outLength) {
    // The size first, without writing: most rows that cannot fit are photographs' rows of
    // nearly all different bytes, told apart by their count of equal bytes alone.
    size_t size = 0;
    if (!SeedRowSize(seed, row, length, limit, &size))
        return false;
    if (size == SIZE_MAX) {
        size = 0;
        const bool small = ForEachRun(seed, row, length, [&](size_t gap, size_t, size_t run) {
            size += run + (run + 7) / 8 + (gap >= 31 ? (gap - 31) / 255 + 1 : 0);
            return size <= limit;
        });
        if (!small)
            return false;
    }
    if (size > limit)
        return false;
    size_t out = 0;
    const bool fits = ForEachRun(seed, row, length, [&](size_t gap, size_t start, size_t run) {
        // Pieces of at most 8 bytes; the first carries the equal bytes before the run.
        size_t offset = gap;
        for (size_t i = start; i < start + run;) {
            const size_t count = start + run - i < 8 ? start + run - i : 8;
            const size_t extra = offset >= 31 ? (offset - 31) / 255 + 1 : 0;
            if (out + 1 + extra + count > limit)
                return false;
            output[out++] = static_cast<uint8_t>(((count - 1) << 5) | (offset < 31 ? offset : 31));
            if (offset >= 31) {
                offset -= 31;
                while (offset >= 255) {
                    output[out++] = 255;
                    offset -= 255;
                }
                output[out++] = static_cast<uint8_t>(offset);
            }
            // Eight bytes at once where both rows have room for them; the bytes past
            // `count` are written over by what follows or lie past the result.
            if (i + 8 <= length && out + 8 <= limit)
                std::memcpy(output + out, row + i, 8);
            else
                std::memcpy(output + out, row + i, count);
            out += count;
            i += count;
            offset = 0;
        }
        return true;
    });
    if (!fits)
        return false;
    *outLength = out;
    return true;
}
