/*
 * Expands an LZ stream in which flag bits and whole bytes share one input cursor. LzReader
 * supplies both and remembers running out of input, while LzDecode turns each token into a literal
 * or a copy from earlier output. The order of reads is part of the format, because a bit refill
 * moves the cursor that the next byte is taken from.
 */
#include "mediadata/clip/ClipLz.h"

namespace {

// A failed read returns 0 and sets failed, which is not cleared again, so a token's reads can run
// on and be checked once at its end.
struct LzReader {
    const uint8_t* in;
    size_t size;
    size_t pos = 0;
    uint32_t bits = 0;
    unsigned count = 0;
    bool failed = false;

    unsigned Bits(unsigned n) {
        if (count < n) {
            if (size - pos < 2) {
                failed = true;
                return 0;
            }
            // Bits are used lowest first. A refill happens with at most 4 bits left, as no request
            // exceeds 5, so 32 bits hold old and new together.
            bits |= static_cast<uint32_t>(in[pos]) << count;
            bits |= static_cast<uint32_t>(in[pos + 1]) << (count + 8);
            pos += 2;
            count += 16;
        }
        unsigned value = bits & ((1u << n) - 1);
        bits >>= n;
        count -= n;
        return value;
    }
    unsigned Byte() {
        if (pos >= size) {
            failed = true;
            return 0;
        }
        return in[pos++];
    }
};

} // namespace

bool LzDecode(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize,
              size_t* produced) {
    LzReader r{input, input ? inputSize : 0};
    size_t out = 0;
    bool ok = true;
    while (out < outputSize) {
        if (r.Bits(1)) {
            unsigned literal = r.Byte();
            if (r.failed)
                break;
            output[out++] = static_cast<uint8_t>(literal);
            continue;
        }
        unsigned c = r.Bits(1);
        size_t length = 0, distance = 0;
        if (c == 0 && outputSize - out >= 2) {
            length = 2;
            if (r.Bits(1)) {
                unsigned h = r.Bits(3);
                distance = 256 + 256 * h + r.Byte();
            } else {
                unsigned x = r.Byte();
                // A failed read also gives 0, so failed is tested first to keep it apart from the
                // end marker.
                if (!r.failed && x == 0)
                    break; // end marker
                distance = x;
            }
        } else {
            unsigned e = r.Bits(1);
            unsigned v = r.Bits(2);
            length = 3 + v;
            if (v == 3) {
                unsigned w = r.Bits(2);
                length = 6 + w;
                if (e) {
                    unsigned h = r.Bits(5);
                    distance = 256 + 256 * h + r.Byte();
                } else {
                    distance = r.Byte();
                }
                // The extra length byte follows the distance byte in the input, so it must be read
                // after it.
                if (w == 3)
                    length = 9 + r.Byte();
            } else if (e) {
                unsigned h = r.Bits(4);
                distance = 256 + 256 * h + r.Byte();
            } else {
                distance = r.Byte();
            }
        }
        if (r.failed)
            break;
        if (distance == 0 || distance > out) {
            ok = false;
            break;
        }
        // Copied byte by byte because source and target may overlap: distance 1 with length 5
        // repeats the last byte five times. A copy longer than the remaining output is cut there.
        for (size_t k = 0; k < length && out < outputSize; ++k, ++out)
            output[out] = output[out - distance];
    }
    if (r.failed)
        ok = false;
    if (produced)
        *produced = out;
    return ok;
}
