#include "qrvagen/VelaCodecs.h"

#include "tests/support/JobDecoding.h"

#include <gtest/gtest.h>

#include <random>

using namespace qg_test;

namespace {

Bytes Pack(const Bytes& in) {
    Bytes out(VELA_PackBitsBound(in.size()) + 16, 0xCC);
    const size_t n = VELA_PackBitsEncode(in.data(), in.size(), out.data());
    EXPECT_LE(n, VELA_PackBitsBound(in.size()));
    // Nothing beyond the bound was touched.
    for (size_t i = VELA_PackBitsBound(in.size()); i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xCC);
    out.resize(n);
    return out;
}

Bytes Runs(std::initializer_list<std::pair<size_t, uint8_t>> runs) {
    Bytes b;
    for (const auto& r : runs)
        b.insert(b.end(), r.first, r.second);
    return b;
}

} // namespace

TEST(VelaPackBits, KnownEncodings) {
    EXPECT_EQ(Pack({0xAA, 0xAA, 0xAA, 0x01, 0x02}), (Bytes{0xFE, 0xAA, 0x01, 0x01, 0x02}));
    EXPECT_EQ(Pack({0xAA, 0xAA, 0x01}), (Bytes{0x02, 0xAA, 0xAA, 0x01}));
    EXPECT_EQ(Pack({}), Bytes{});
    EXPECT_EQ(Pack(Bytes(128, 7)), (Bytes{0x81, 7}));
    EXPECT_EQ(Pack(Bytes(129, 7)), (Bytes{0x81, 7, 0x00, 7}));
    EXPECT_EQ(Pack(Bytes(130, 7)), (Bytes{0x81, 7, 0x01, 7, 7})); // a run of 2 is literal
    EXPECT_EQ(Pack(Bytes(131, 7)), (Bytes{0x81, 7, 0xFE, 7}));
    // A literal packet closes at 128 bytes.
    Bytes distinct(129);
    for (size_t i = 0; i < distinct.size(); ++i)
        distinct[i] = static_cast<uint8_t>(i);
    const Bytes p = Pack(distinct);
    ASSERT_EQ(p.size(), 131u);
    EXPECT_EQ(p[0], 127);
    EXPECT_EQ(p[129], 0);
    EXPECT_EQ(p[130], 128);
}

TEST(VelaPackBits, RoundTripsAtRunAndPacketBoundaries) {
    std::vector<Bytes> inputs = {
        Bytes(1, 0),
        Bytes(2, 0),
        Bytes(3, 0),
        Bytes(127, 9),
        Bytes(255, 9),
        Bytes(256, 9),
        Bytes(257, 9),
        Runs({{127, 1}, {1, 2}, {128, 3}}),
        Runs({{2, 1}, {2, 2}, {2, 3}, {3, 4}}),
    };
    std::mt19937 rng(7);
    for (size_t length : {1u, 126u, 127u, 128u, 129u, 254u, 255u, 256u, 1000u, 4099u}) {
        Bytes noise(length);
        for (uint8_t& b : noise)
            b = static_cast<uint8_t>(rng());
        inputs.push_back(noise);
        Bytes runs(length);
        for (size_t i = 0; i < length; ++i)
            runs[i] = static_cast<uint8_t>((i / (1 + rng() % 5)) % 3);
        inputs.push_back(runs);
    }
    for (const Bytes& in : inputs) {
        Bytes back;
        const Bytes packed = Pack(in);
        PackBitsDecode(packed.data(), packed.size(), back);
        EXPECT_EQ(back, in) << in.size();
        for (size_t i = 0; i < packed.size();) { // the separator 0x80 never appears as a header
            EXPECT_NE(packed[i], 0x80);
            const int8_t h = static_cast<int8_t>(packed[i]);
            i += h >= 0 ? static_cast<size_t>(h) + 2 : 2;
        }
    }
}

TEST(VelaSeedRow, KnownEncodings) {
    Bytes seed(40, 0x11), row = seed, out(64);
    row[35] = 0x99;
    size_t n = 0;
    ASSERT_TRUE(VELA_SeedRowEncode(seed.data(), row.data(), row.size(), out.data(), 40, &n));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), (Bytes{0x1F, 0x04, 0x99}));
    // An offset of exactly 31 is followed by one byte 0; 30 stands in the command byte.
    row = seed;
    row[31] = 0x99;
    ASSERT_TRUE(VELA_SeedRowEncode(seed.data(), row.data(), row.size(), out.data(), 40, &n));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), (Bytes{0x1F, 0x00, 0x99}));
    row = seed;
    row[30] = 0x99;
    ASSERT_TRUE(VELA_SeedRowEncode(seed.data(), row.data(), row.size(), out.data(), 40, &n));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), (Bytes{0x1E, 0x99}));
    // Ten differing bytes: pieces of 8 and 2, the second with offset 0.
    row = seed;
    for (int i = 2; i < 12; ++i)
        row[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(VELA_SeedRowEncode(seed.data(), row.data(), row.size(), out.data(), 40, &n));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n),
              (Bytes{0xE2, 2, 3, 4, 5, 6, 7, 8, 9, 0x20, 10, 11}));
    // Without a seed the row is compared with zero bytes; an equal row encodes to nothing.
    Bytes zeros(8, 0);
    ASSERT_TRUE(VELA_SeedRowEncode(nullptr, zeros.data(), zeros.size(), out.data(), 8, &n));
    EXPECT_EQ(n, 0u);
}

TEST(VelaSeedRow, LongOffsetsRoundTrip) {
    for (size_t offset : {31u, 254u, 285u, 286u, 540u, 541u, 1000u}) {
        Bytes seed(offset + 20, 0x42), row = seed, out(64);
        row[offset] = 1;
        row[offset + 1] = 2;
        size_t n = 0;
        ASSERT_TRUE(
            VELA_SeedRowEncode(seed.data(), row.data(), row.size(), out.data(), out.size(), &n));
        EXPECT_EQ(SeedRowDecode(seed, out.data(), n), row) << offset;
        EXPECT_EQ(n, 1 + (offset - 31) / 255 + 1 + 2) << offset;
    }
}

TEST(VelaSeedRow, FailsRatherThanPassTheLimit) {
    std::mt19937 rng(3);
    Bytes seed(100), row(100), out(100, 0xCC);
    for (size_t i = 0; i < 100; ++i) {
        seed[i] = static_cast<uint8_t>(rng());
        row[i] = static_cast<uint8_t>(seed[i] + 1);
    }
    size_t n = 0;
    EXPECT_FALSE(VELA_SeedRowEncode(seed.data(), row.data(), row.size(), out.data(), 100, &n));
    // A row that changes every other byte needs 2 bytes per change: it fits in 2 x 50.
    row = seed;
    for (size_t i = 1; i < 100; i += 2)
        row[i] ^= 0xFF;
    ASSERT_TRUE(VELA_SeedRowEncode(seed.data(), row.data(), row.size(), out.data(), 100, &n));
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(SeedRowDecode(seed, out.data(), n), row);
    EXPECT_FALSE(VELA_SeedRowEncode(seed.data(), row.data(), row.size(), out.data(), 99, &n));
    // Random rows near their seeds round-trip whenever they fit.
    for (int trial = 0; trial < 200; ++trial) {
        row = seed;
        for (int k = 0; k < 20; ++k)
            row[rng() % 100] = static_cast<uint8_t>(rng());
        if (VELA_SeedRowEncode(seed.data(), row.data(), row.size(), out.data(), 100, &n)) {
            EXPECT_EQ(SeedRowDecode(seed, out.data(), n), row);
        }
    }
}

// Rows that differ nearly everywhere are sized from their difference masks, 64 bytes at a time,
// so runs that cross those blocks at every phase, and runs longer than a block, must fit at
// exactly their own size and not one byte below it.
TEST(VelaSeedRow, FitsAtExactlyItsOwnSize) {
    std::mt19937 rng(11);
    for (size_t length : {1u, 9u, 63u, 64u, 65u, 130u, 200u, 1000u, 8000u}) {
        for (int kind = 0; kind < 7; ++kind) {
            Bytes seed(length), row(length);
            size_t k = 0;
            bool stretched = false;
            while (k < length) {
                // Differing runs of 1 to 8, 1 to 70 or 1 to 300 bytes between 1 to 15 equal
                // ones; kind 3 is a photograph's grain (one byte in nine equal). Kinds 4 and 5
                // take exactly the least size any row of their differing bytes can take: 4
                // differs everywhere, 5 in its first 256 bytes only (all of them counted before
                // the rest of the row is looked at). Kind 6 is grain with one stretch of 40
                // equal bytes late in the row, whose offset takes a byte of its own.
                const size_t run = kind == 0   ? 1 + rng() % 8
                                   : kind == 1 ? 1 + rng() % 70
                                   : kind == 2 ? 1 + rng() % 300
                                   : kind == 3 ? 1
                                   : kind == 6 ? 1
                                   : kind == 4 ? length
                                               : 256;
                const bool stretch = kind == 6 && !stretched && k >= length * 3 / 4;
                stretched = stretched || stretch;
                const size_t equal = kind == 4   ? 0
                                     : kind == 5 ? length
                                     : stretch   ? 40
                                     : kind >= 3 ? (rng() % 9 == 0)
                                                 : 1 + rng() % 15;
                for (size_t i = 0; i < run && k < length; ++i, ++k) {
                    seed[k] = static_cast<uint8_t>(rng());
                    row[k] = static_cast<uint8_t>(seed[k] ^ (1 + rng() % 255));
                }
                for (size_t i = 0; i < equal && k < length; ++i, ++k)
                    row[k] = seed[k] = static_cast<uint8_t>(rng());
            }
            Bytes out(2 * length + 16);
            size_t m = 0;
            ASSERT_TRUE(
                VELA_SeedRowEncode(seed.data(), row.data(), length, out.data(), out.size(), &m));
            EXPECT_EQ(SeedRowDecode(seed, out.data(), m), row) << length << " " << kind;
            size_t n = 0;
            EXPECT_TRUE(VELA_SeedRowEncode(seed.data(), row.data(), length, out.data(), m, &n))
                << length << " " << kind;
            EXPECT_EQ(n, m);
            EXPECT_FALSE(VELA_SeedRowEncode(seed.data(), row.data(), length, out.data(), m - 1, &n))
                << length << " " << kind;
        }
    }
}

// A row equal to its seed but for one byte at its start or its end is one piece whose offset
// counts the equal bytes before it, the way the format writes it; an equal row is nothing, and a
// row that differs everywhere fits only with room for a command byte per eight. Rows up to 64 KiB
// and longer ones are sized on different paths, so both sides of that length are here.
TEST(VelaSeedRow, OneDifferingByteAtEitherEnd) {
    const auto onePiece = [](size_t offset, uint8_t value) {
        Bytes out{static_cast<uint8_t>(offset < 31 ? offset : 31)};
        if (offset >= 31) {
            for (offset -= 31; offset >= 255; offset -= 255)
                out.push_back(255);
            out.push_back(static_cast<uint8_t>(offset));
        }
        out.push_back(value);
        return out;
    };
    for (size_t length : {1u, 2u, 3u, 31u, 32u, 63u, 64u, 65u, 127u, 257u, 8001u, 65536u, 65537u}) {
        Bytes seed(length), out(length + length / 8 + 16);
        for (size_t i = 0; i < length; ++i)
            seed[i] = static_cast<uint8_t>(i * 7 + 3);
        size_t n = 0;
        ASSERT_TRUE(VELA_SeedRowEncode(seed.data(), seed.data(), length, out.data(), length, &n));
        EXPECT_EQ(n, 0u) << length;
        for (size_t at : {size_t(0), length - 1}) {
            Bytes row = seed;
            row[at] ^= 0x5A;
            ASSERT_TRUE(
                VELA_SeedRowEncode(seed.data(), row.data(), length, out.data(), out.size(), &n))
                << length << " " << at;
            EXPECT_EQ(Bytes(out.begin(), out.begin() + n), onePiece(at, row[at]))
                << length << " " << at;
            EXPECT_FALSE(
                VELA_SeedRowEncode(seed.data(), row.data(), length, out.data(), n - 1, &n));
        }
        Bytes all = seed;
        for (uint8_t& b : all)
            b = static_cast<uint8_t>(~b);
        const size_t least = length + (length + 7) / 8;
        ASSERT_TRUE(VELA_SeedRowEncode(seed.data(), all.data(), length, out.data(), least, &n));
        EXPECT_EQ(n, least) << length;
        EXPECT_EQ(SeedRowDecode(seed, out.data(), n), all) << length;
        EXPECT_FALSE(VELA_SeedRowEncode(seed.data(), all.data(), length, out.data(), least - 1, &n))
            << length;
    }
}

// The blank tests and the trimming of the row transfer count runs sixteen bytes at a time:
// every length and every position of the first other byte.
TEST(VelaRuns, LeadingAndTrailingRunsAtEveryPosition) {
    for (size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u}) {
        for (size_t at = 0; at <= length; ++at) {
            Bytes row(length, 0xFF);
            if (at < length)
                row[at] = 0x7F;
            EXPECT_EQ(VELA_LeadingRun(row.data(), length, 0xFF), at) << length << " " << at;
            EXPECT_EQ(VELA_TrailingRun(row.data(), length, 0xFF),
                      at < length ? length - at - 1 : length)
                << length << " " << at;
        }
    }
}

// The encoders give the bytes of encoders written plainly from the format, at every length
// around the sizes they take at once.
TEST(VelaCodecs, SameBytesAsPlainEncoders) {
    const auto plainPackBits = [](const Bytes& in) {
        Bytes out;
        size_t i = 0, literal = 0;
        const auto flush = [&](size_t end) {
            while (literal < end) {
                const size_t n = std::min<size_t>(end - literal, 128);
                out.push_back(static_cast<uint8_t>(n - 1));
                out.insert(out.end(), in.begin() + literal, in.begin() + literal + n);
                literal += n;
            }
        };
        while (i < in.size()) {
            size_t run = 1;
            while (i + run < in.size() && run < 128 && in[i + run] == in[i])
                ++run;
            if (run >= 3) {
                flush(i);
                out.push_back(static_cast<uint8_t>(257 - run));
                out.push_back(in[i]);
                i += run;
                literal = i;
            } else {
                i += run;
                if (i - literal >= 128)
                    flush(literal + 128);
            }
        }
        flush(in.size());
        return out;
    };
    std::mt19937 rng(3);
    for (size_t length = 0; length < 300; length += 1 + length / 40) {
        // Kinds 4 and 5: runs of 67 and 131 bytes, which begin at every phase of the 16-byte
        // steps and the 64-byte masks PackBits looks through and cross them, the longer ones
        // past a packet's 128; the rows of runs switch from the one to the other on the way.
        // Kind 6 is one value throughout.
        for (int kind = 0; kind < 7; ++kind) {
            Bytes in(length), seed(length);
            for (size_t k = 0; k < length; ++k) {
                const uint8_t noise = static_cast<uint8_t>(rng());
                in[k] = kind == 0   ? noise
                        : kind == 1 ? static_cast<uint8_t>(k / (1 + rng() % 6))
                        : kind == 2 ? (rng() % 9 ? 0xFF : noise)
                        : kind == 4 ? static_cast<uint8_t>(k / 67)
                        : kind == 5 ? static_cast<uint8_t>(k / 131)
                        : kind == 6 ? 0x5A
                                    : static_cast<uint8_t>(noise & 1);
                seed[k] = rng() % 4 ? in[k] : noise;
            }
            EXPECT_EQ(Pack(in), plainPackBits(in)) << length << " " << kind;
            // The seed-row encoder fails exactly when its output would pass the limit.
            for (size_t limit : {length, length / 2}) {
                Bytes out(length + length / 8 + 16);
                size_t n = 0;
                const bool fits =
                    VELA_SeedRowEncode(seed.data(), in.data(), length, out.data(), limit, &n);
                Bytes unlimited(2 * length + 16);
                size_t m = 0;
                ASSERT_TRUE(VELA_SeedRowEncode(seed.data(), in.data(), length, unlimited.data(),
                                               unlimited.size(), &m));
                EXPECT_EQ(fits, m <= limit) << length << " " << kind;
                if (fits) {
                    EXPECT_EQ(Bytes(out.begin(), out.begin() + n),
                              Bytes(unlimited.begin(), unlimited.begin() + m));
                }
            }
        }
    }
}
