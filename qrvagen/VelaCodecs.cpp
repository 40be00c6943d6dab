#include "qrvagen/VelaCodecs.h"

size_t VELA_PackBitsEncode(const uint8_t* input, size_t length, uint8_t* output) {
    size_t out = 0;
    size_t i = 0;
    size_t literalStart = 0; // the literal packet collected so far is [literalStart, i)
    const auto flushLiteral = [&](size_t end) {
        while (literalStart < end) {
            const size_t n = end - literalStart < 128 ? end - literalStart : 128;
            output[out++] = static_cast<uint8_t>(n - 1);
            for (size_t k = 0; k < n; ++k)
                output[out++] = input[literalStart + k];
            literalStart += n;
        }
    };
    while (i < length) {
        size_t run = 1;
        while (i + run < length && run < 128 && input[i + run] == input[i])
            ++run;
        if (run >= 3) {
            flushLiteral(i);
            output[out++] = static_cast<uint8_t>(257 - run);
            output[out++] = input[i];
            i += run;
            literalStart = i;
        } else {
            i += run;
            // A literal packet closes when it holds 128 bytes.
            if (i - literalStart >= 128)
                flushLiteral(literalStart + 128);
        }
    }
    flushLiteral(length);
    return out;
}

bool VELA_SeedRowEncode(const uint8_t* seed, const uint8_t* row, size_t length, uint8_t* output,
                        size_t limit, size_t* outLength) {
    size_t out = 0;
    size_t i = 0;
    size_t sinceLast = 0; // equal bytes since the end of the previous piece (or the row start)
    while (i < length) {
        const uint8_t s = seed ? seed[i] : 0;
        if (row[i] == s) {
            ++i;
            ++sinceLast;
            continue;
        }
        size_t runEnd = i;
        while (runEnd < length && row[runEnd] != (seed ? seed[runEnd] : 0))
            ++runEnd;
        bool firstPiece = true;
        while (i < runEnd) {
            const size_t count = runEnd - i < 8 ? runEnd - i : 8;
            size_t offset = firstPiece ? sinceLast : 0;
            // The command byte, the extra offset bytes and the data.
            size_t need = 1 + count;
            if (offset >= 31)
                need += (offset - 31) / 255 + 1;
            if (out + need > limit)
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
            for (size_t k = 0; k < count; ++k)
                output[out++] = row[i + k];
            i += count;
            firstPiece = false;
        }
        sinceLast = 0;
    }
    *outLength = out;
    return true;
}
