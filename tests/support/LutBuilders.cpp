/*
 * Builds colour-table fixtures as byte strings, in two families. The csc1 and csc2 table builders
 * append a 12-byte head, the axis positions and then the node values in the width or coding of the
 * chosen method. The layout 2, 3 and 4 builders size a zero-filled string first, then write header
 * words and cells at computed offsets, asking a callback for each channel's value in a cell.
 * Nothing is kept between calls, and value counts are not checked against the grid, so the caller
 * must pass matching ones.
 */
#include "tests/support/LutBuilders.h"

#include "tests/support/Csc2Builders.h"

#include <cmath>
#include <stdexcept>

namespace testing_support {

namespace {

// Bits most significant first into bytes.
class ByteBits {
public:
    void Put(uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            // A zero byte is added at each multiple of eight bits, so set bits need only be ORed
            // in; three 12-bit values end halfway through the fifth byte.
            if (bits_ % 8 == 0)
                bytes_.push_back('\0');
            if ((value >> i) & 1)
                bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> (bits_ % 8)));
            ++bits_;
        }
    }
    // Pads with zero bytes up to the length the format asks for. A length below the bits written
    // would cut data, so the caller derives it from the node count.
    std::string Bytes(size_t length) const {
        std::string s = bytes_;
        s.resize(length, '\0');
        return s;
    }

private:
    std::string bytes_;
    size_t bits_ = 0;
};

// Exactly four bytes are read from magic and from version, with no stop at a NUL, so both must
// point to at least four characters.
std::string Head(const char* magic, const char* version, uint8_t inputs, uint8_t outputs,
                 uint8_t points, uint8_t method) {
    std::string t = std::string(magic, 4) + std::string(version, 4);
    t += static_cast<char>(inputs);
    t += static_cast<char>(outputs);
    t += static_cast<char>(points);
    t += static_cast<char>(method);
    return t;
}

std::string Positions(const LutPositions& positions) {
    std::string s;
    for (const auto& axis : positions)
        for (uint16_t v : axis)
            s += BE16(v);
    return s;
}

// Method 7: new = previous - d, wrapping to 8 bits; the shortest code for every d.
void PutDelta(Csc2BitWriter& w, int d) {
    // The prefixes 000, 1, 01 and 001 tell a reader which form follows; the whole codes take 3, 6,
    // 8 and 12 bits.
    if (d == 0) {
        w.Put(0b000, 3);
    } else if (d >= -16 && d <= 15) {
        w.Put(1, 1);
        w.Put(static_cast<uint32_t>(d + 16), 5);
    } else if (d >= 16 && d <= 31) {
        // Two ranges share the 6-bit field without overlap: 16..31 becomes 48..63 here and
        // -64..-17 becomes 0..47 below, so 20 is sent as 52 and -17 as 47.
        w.Put(0b01, 2);
        w.Put(static_cast<uint32_t>(d + 32), 6);
    } else if (d >= -64 && d <= -17) {
        w.Put(0b01, 2);
        w.Put(static_cast<uint32_t>(d + 64), 6);
    } else {
        // What is left, -128..-65 and 32..127, is sent in 9 bits with 256 added: 100 goes out as
        // 356.
        w.Put(0b001, 3);
        w.Put(static_cast<uint32_t>(d + 256), 9);
    }
}

// Each channel opens with its first value in 8 bits, so no difference crosses from one channel to
// the next. At least one node is needed, because that first value is read without a test.
std::string DeltaStream(const std::vector<uint16_t>& values) {
    Csc2BitWriter w;
    const size_t nodes = values.size() / 3;
    for (size_t ch = 0; ch < 3; ++ch) {
        int previous = values[ch] & 0xFF;
        w.Put(static_cast<uint32_t>(previous), 8);
        for (size_t n = 1; n < nodes; ++n) {
            const int v = values[n * 3 + ch] & 0xFF;
            // The difference is taken modulo 256 and then moved to -128..127. From 10 to 250 it is
            // 16, and a reader gets 10 - 16 = -6, which wraps back to 250.
            int d = (previous - v) & 0xFF;
            if (d > 127)
                d -= 256;
            PutDelta(w, d);
            previous = v;
        }
    }
    return w.Bytes();
}

// A group is a 96-byte header, the value tables (32768 or 65536 bytes) and 124 bytes of positions
// and steps; the layout 3 size holds 4 more bytes, which stay zero.
constexpr uint32_t kL2Group = 32988;
constexpr uint32_t kL3Group = 65760;

std::string TableFileHead(uint8_t gridCode, uint32_t size, uint8_t groups) {
    std::string t(16, '\0');
    t[1] = static_cast<char>(gridCode);
    PutBE32(t, 4, size);
    PutBE32(t, 8, groups);
    return t;
}

// Merges a field into a big-endian word that already holds its neighbours. The bits of the field
// must still be zero, so each field may be written only once.
void Or32(std::string& t, size_t at, uint32_t v) {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w = w << 8 | static_cast<uint8_t>(t[at + i]);
    PutBE32(t, at, w | v);
}

// The 16 positions and 15 step words after a layout-2/3 value table (even positions).
void PutPositionBlock(std::string& t, size_t at, uint32_t scale) {
    // Adding 0.5 before the cast rounds to the nearest whole number: with scale 1023, k = 1 gives
    // 68.2 and is stored as 68.
    for (uint32_t k = 0; k < 16; ++k)
        PutBE32(t, at + 4 * k, static_cast<uint32_t>(k / 15.0 * scale + 0.5));
    for (uint32_t k = 0; k < 15; ++k)
        PutBE32(t, at + 64 + 4 * k, 0x1000 + k);
}

// The words that layouts 2 and 3 share at the start of group i's header.
void PutGroupHead23(std::string& t, size_t g, uint32_t groupSize, uint32_t i) {
    PutBE32(t, g + 0, 18);
    PutBE32(t, g + 4, 0x01020304);
    PutBE32(t, g + 8, groupSize);
    PutBE32(t, g + 16, 1);
    PutBE32(t, g + 20, i + 1);
}

} // namespace

// A single position returns early because the formula divides by n - 1. The last value may be
// below the first, as the span is signed; three positions over 0..65535 are 0, 32768 and 65535.
std::vector<uint16_t> SpacedPositions(size_t n, uint16_t first, uint16_t last) {
    std::vector<uint16_t> p;
    if (n == 1)
        return {first};
    for (size_t k = 0; k < n; ++k)
        p.push_back(static_cast<uint16_t>(
            std::lround(first + (static_cast<double>(last) - first) * k / (n - 1))));
    return p;
}

std::string BuildCsc2Lut(const LutPositions& positions, uint8_t outputs, uint8_t method,
                         const std::vector<uint16_t>& values, const char* version, uint8_t inputs) {
    std::string t =
        Head("csc2", version, inputs, outputs, static_cast<uint8_t>(positions[0].size()), method);
    t += Positions(positions);
    for (uint16_t v : values)
        t += BE16(v);
    return t;
}

std::string BuildCsc1Lut(const LutPositions& positions, uint8_t method,
                         const std::vector<uint16_t>& values, const char* version) {
    std::string t = Head("csc1", version, 3, 3, static_cast<uint8_t>(positions[0].size()), method);
    t += Positions(positions);
    const size_t nodes = values.size() / 3;
    if (method == 0) {
        for (uint16_t v : values)
            t += BE16(v);
    } else if (method == 1 || method == 2) {
        const int width = method == 1 ? 12 : 10;
        ByteBits bits;
        for (uint16_t v : values)
            bits.Put(v, width);
        // A node takes 36 or 30 bits. Five nodes of method 1 need 22.5 bytes and get 2 * 9 + 6 =
        // 24; six nodes of method 2 also need 22.5 and get 15 + 2 * 4 = 23.
        const size_t length =
            method == 1 ? nodes / 2 * 9 + nodes % 2 * 6 : nodes / 4 * 15 + nodes % 4 * 4;
        t += bits.Bytes(length);
    } else if (method == 3) {
        for (uint16_t v : values)
            t += static_cast<char>(v);
    } else if (method == 7) {
        t += DeltaStream(values);
    } else {
        throw std::invalid_argument("no such csc1 method");
    }
    return t;
}

std::string BuildCsc1Fixed(const char* version) {
    return std::string("csc1") + std::string(version, 4);
}

std::string BuildLayout2File(uint8_t groups, const TableFileValue& value) {
    const uint32_t size = 16 + groups * kL2Group;
    std::string t = TableFileHead(0x25, size, groups);
    // The zero fill must come before the cells, since Or32 adds to what is there.
    t.resize(size, '\0');
    static const int kShift[3] = {20, 10, 0};
    for (uint32_t i = 0; i < groups; ++i) {
        const size_t g = 16 + i * kL2Group;
        PutGroupHead23(t, g, kL2Group, i);
        PutBE32(t, g + 24, 0xE0000000);
        for (uint32_t ch = 0; ch < 6; ++ch)
            for (uint32_t a = 0; a < 16; ++a)
                for (uint32_t b = 0; b < 16; ++b)
                    for (uint32_t c = 0; c < 16; ++c) {
                        // Channels 0 to 2 share the words of the first table and 3 to 5 those of
                        // the second, 16384 bytes on; channel 4 lands in the second table, shifted
                        // by 10.
                        const size_t at = g + 96 + (ch / 3) * 16384 + a * 1024 + b * 64 + c * 4;
                        Or32(t, at, (value(i * 6 + ch, 0, a, b, c) & 0x3FFu) << kShift[ch % 3]);
                    }
        PutPositionBlock(t, g + 96 + 32768, 1023);
    }
    return t;
}

std::string BuildLayout3File(uint8_t groups, const TableFileValue& value, int variantAt) {
    const uint32_t size = 16 + groups * kL3Group;
    std::string t = TableFileHead(0x30, size, groups);
    t.resize(size, '\0');
    for (uint32_t i = 0; i < groups; ++i) {
        const size_t g = 16 + i * kL3Group;
        PutGroupHead23(t, g, kL3Group, i);
        PutBE32(t, g + 24, 0xC8000000);
        PutBE32(t, g + 28, 0x05A00000);
        PutBE32(t, g + 32, 0x8000FFFF);
        PutBE32(t, g + 36, 0x8000FFFF);
        PutBE32(t, g + 52, 0x8000FFFF);
        // Written after the fixed words, so that an offset of 24 or 28 replaces the word set
        // above.
        if (variantAt)
            PutBE32(t, g + variantAt, 0x27000002);
        for (uint32_t ch = 0; ch < 6; ++ch)
            for (uint32_t a = 0; a < 16; ++a)
                for (uint32_t b = 0; b < 16; ++b)
                    for (uint32_t c = 0; c < 16; ++c) {
                        // Two channels share a word, the even one in the high half. Six channels
                        // fill three tables of 16384 bytes; the fourth table's space before the
                        // positions stays zero.
                        const size_t at =
                            g + 96 + (ch / 2) * 16384 + a * 1024 + b * 64 + c * 4 + (ch % 2) * 2;
                        PutBE16(t, at, value(i * 6 + ch, 0, a, b, c));
                    }
        PutPositionBlock(t, g + 96 + 65536, 4095);
    }
    return t;
}

std::string BuildLayout4File(uint8_t groups, uint8_t points, uint8_t subTables,
                             const TableFileValue& value) {
    // A cell is 8 bytes, so 32 points take 32 * 32 * 32 * 8 = 262144 bytes and 16 points take
    // 32768 per sub-table. With 32 points, subTables is ignored.
    const uint32_t table = points == 32 ? 262144 : subTables * 32768u;
    const uint32_t group = 80 + table;
    const uint32_t size = 16 + groups * group;
    std::string t = TableFileHead(0x00, size, groups);
    t[12] = 'L';
    t[13] = '4';
    t.resize(size, '\0');
    for (uint32_t i = 0; i < groups; ++i) {
        const size_t g = 16 + i * group;
        PutBE32(t, g + 0, 18);
        PutBE32(t, g + 4, group);
        PutBE32(t, g + 8, 1);
        PutBE32(t, g + 12, 0xA1B2C3D4);
        for (size_t k = 32; k < 44; ++k)
            t[g + k] = static_cast<char>(0x40 + k);
        PutBE32(t, g + 64, points == 32 ? 1 : 0);
        const uint32_t tables = points == 32 ? 1 : subTables;
        for (uint32_t j = 0; j < tables; ++j)
            for (uint32_t ch = 0; ch < 6; ++ch)
                for (uint32_t a = 0; a < points; ++a)
                    for (uint32_t b = 0; b < points; ++b)
                        for (uint32_t c = 0; c < points; ++c) {
                            const size_t cell = points == 32
                                                    ? a * 8192 + b * 256 + c * 8
                                                    : j * 32768 + a * 2048 + b * 128 + c * 8;
                            // Here the two words of three channels lie side by side in the cell,
                            // and the first channel takes the lowest bits, the reverse of layout
                            // 2.
                            Or32(t, g + 80 + cell + 4 * (ch / 3),
                                 (value(i * 6 + ch, j, a, b, c) & 0x3FFu) << (10 * (ch % 3)));
                        }
    }
    return t;
}

} // namespace testing_support
