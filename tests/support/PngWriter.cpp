/*
 * Builds a complete PNG byte string from raw picture bytes without any compression library.
 * PngOfBottomUpBgr turns the picture into filtered top-down RGB rows, Deflate packs them, and
 * PutChunk frames the result with lengths and checksums. Two byte orders meet here: BitWriter
 * fills each byte from its lowest bit, while PNG and zlib numbers go out through PutBigEndian. The
 * two checksums cover different data: Adler32 the rows before compression, Crc32 a chunk's type
 * and stored data.
 */
#include "tests/support/PngWriter.h"

#include <vector>

namespace testing_support {

namespace {

// Sums the bytes from the given position to the end of the string. Entry 1 of the table is nonzero
// once filled, so it tells whether the table exists; entry 0 could not, as its value is 0 in the
// finished table too.
uint32_t Crc32(const std::string& bytes, size_t from) {
    static uint32_t table[256];
    if (table[1] == 0) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
        crc = table[(crc ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Reducing after every byte keeps both sums below 65521, so they cannot overflow and each fits its
// 16-bit half. The bytes 1, 2 give a = 4 and b = 2 + 4 = 6, hence 0x00060004; no data gives 1.
uint32_t Adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data alone, but the CRC starts at the type, which is why start is taken
// after the length is written.
void PutChunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png += type;
    png += data;
    PutBigEndian(png, Crc32(png, start));
}

// Deflate's bit stream: values from their lowest bit, Huffman codes from their highest.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void Bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            Bit((value >> i) & 1);
    }
    void Code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i)
            Bit((code >> i) & 1);
    }
    // Also pads an unfinished last byte with zero bits; with nothing pending it writes no byte, so
    // a stream ending on a byte boundary gains none.
    void Flush() {
        if (used_ > 0)
            out_ += static_cast<char>(byte_);
        byte_ = 0;
        used_ = 0;
    }

private:
    void Bit(uint32_t bit) {
        byte_ |= bit << used_;
        if (++used_ == 8)
            Flush();
    }
    std::string& out_;
    uint32_t byte_ = 0;
    int used_ = 0;
};

// The fixed literal/length code of a symbol (0..287).
void PutSymbol(BitWriter& bits, int symbol) {
    // For example, 65 becomes 0x71 in 8 bits, 200 becomes 0x1C8 in 9, the end mark 256 becomes 0
    // in 7 and 285 becomes 0xC5 in 8.
    if (symbol < 144)
        bits.Code(0x30 + symbol, 8);
    else if (symbol < 256)
        bits.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        bits.Code(symbol - 256, 7);
    else
        bits.Code(0xC0 + symbol - 280, 8);
}

// Index n belongs to symbol 257 + n. The length 258 has an entry of its own without extra bits.
const int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int kDistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Expects a length of 3 to 258 and a distance of 1 to 32768; smaller values would run the searches
// below index 0. Length 20 picks base 19, so symbol 269 and the value 1 in 2 extra bits; distance
// 20 picks base 17, so code 8 and the value 3 in 3 extra bits.
void PutMatch(BitWriter& bits, int length, int distance) {
    int l = 28;
    while (kLengthBase[l] > length)
        --l;
    PutSymbol(bits, 257 + l);
    bits.Bits(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance)
        --d;
    bits.Code(static_cast<uint32_t>(d), 5);
    bits.Bits(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// One final block of fixed codes; each match is the longest at the last position whose three
// bytes hashed alike, within the format's window.
std::string Deflate(const std::vector<uint8_t>& data) {
    constexpr int kHashBits = 15;
    constexpr size_t kWindow = 32768;
    constexpr size_t kMaxMatch = 258;
    std::vector<int64_t> last(size_t(1) << kHashBits, -1);
    auto hash = [&](size_t at) {
        const uint32_t v = data[at] | data[at + 1] << 8 | data[at + 2] << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    std::string out;
    BitWriter bits(out);
    bits.Bits(1, 1); // the final block
    bits.Bits(1, 2); // of fixed codes
    size_t i = 0;
    while (i < data.size()) {
        size_t length = 0, distance = 0;
        // The hash reads three bytes, so the last one or two positions skip the search and go out
        // as literals.
        if (i + 3 <= data.size()) {
            const uint32_t h = hash(i);
            const int64_t candidate = last[h];
            last[h] = static_cast<int64_t>(i);
            if (candidate >= 0 && i - static_cast<size_t>(candidate) <= kWindow) {
                const size_t from = static_cast<size_t>(candidate);
                // Comparing the bytes themselves makes a hash collision harmless: it merely ends
                // below three equal bytes. The match may run past i into its own output, so a long
                // run of zeros is coded at distance 1.
                while (length < kMaxMatch && i + length < data.size() &&
                       data[from + length] == data[i + length])
                    ++length;
                distance = i - from;
            }
        }
        if (length >= 3) {
            PutMatch(bits, static_cast<int>(length), static_cast<int>(distance));
            // Positions inside the match are entered too, so later data can refer to them; the
            // bound keeps the hash within the data.
            for (size_t k = 1; k < length && i + k + 3 <= data.size(); ++k)
                last[hash(i + k)] = static_cast<int64_t>(i + k);
            i += length;
        } else {
            PutSymbol(bits, data[i]);
            ++i;
        }
    }
    PutSymbol(bits, 256);
    bits.Flush();
    return out;
}

} // namespace

std::string PngOfBottomUpBgr(const uint8_t* bits, int width, int height, int stride) {
    // Rows top down, each with its filter byte 1: every byte less the one of the pixel to its
    // left.
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * static_cast<size_t>(height));
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* p = bits + static_cast<size_t>(y) * static_cast<size_t>(stride);
        raw.push_back(1);
        for (size_t x = 0; x < row; x += 3) {
            for (int c = 2; c >= 0; --c) { // red, green, blue
                const uint8_t left = x >= 3 ? p[x - 3 + c] : 0;
                // The difference wraps modulo 256: 10 after 20 is stored as 246. A row of one
                // colour becomes its first pixel followed by zeros, which Deflate shortens well.
                raw.push_back(static_cast<uint8_t>(p[x + c] - left));
            }
        }
    }
    std::string zlib("\x78\x01", 2); // deflate, 32 KB window, no dictionary
    zlib += Deflate(raw);
    PutBigEndian(zlib, Adler32(raw));

    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    // The explicit length is needed because the string would otherwise end at its first zero byte.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, filters, plain
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", std::string());
    return png;
}

} // namespace testing_support
