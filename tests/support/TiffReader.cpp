/*
 * Decodes a TIFF held in memory as a byte string. ReadTiff checks the header, walks the entries of
 * the first directory into a TiffImage and, for uncompressed 8-bit samples, copies the rows out of
 * the strips. Numbers are read through Reader, which applies the file's byte order but checks no
 * bounds, so a range is tested with Has before it is read. A failure returns the image as filled
 * so far with read still false.
 */
#include "tests/support/TiffReader.h"

#include "tests/support/TempFolder.h"

#include <windows.h>

namespace testing_support {

namespace {

class Reader {
public:
    // Keeps a reference to the bytes, not a copy: they must outlive the Reader.
    Reader(const std::string& bytes, bool big) : b_(bytes), big_(big) {}
    bool Has(uint64_t at, uint64_t n) const { return at + n <= b_.size(); }
    // The cast to uint8_t keeps bytes of 0x80 and above from being sign-extended.
    uint32_t U8(uint64_t at) const { return static_cast<uint8_t>(b_[static_cast<size_t>(at)]); }
    // The bytes 01 02 give 0x0102 in big-endian order and 0x0201 in little-endian order.
    uint32_t U16(uint64_t at) const {
        return big_ ? U8(at) << 8 | U8(at + 1) : U8(at) | U8(at + 1) << 8;
    }
    uint32_t U32(uint64_t at) const {
        return big_ ? U16(at) << 16 | U16(at + 2) : U16(at) | U16(at + 2) << 16;
    }

private:
    const std::string& b_;
    bool big_;
};

// The values of one entry (SHORT, LONG or RATIONAL as numerator, denominator pairs).
std::vector<uint32_t> Values(const Reader& r, uint64_t entry, bool& ok) {
    // An entry takes 12 bytes: tag at 0, type at 2, count at 4, value or offset at 8.
    const uint32_t type = r.U16(entry + 2);
    const uint32_t count = r.U32(entry + 4);
    // Bytes per value; a type not handled here gets 0 and fails the read below.
    const uint32_t size = type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 0;
    std::vector<uint32_t> values;
    // The limit on count keeps a damaged entry from asking for a huge vector.
    if (size == 0 || count > 1u << 20) {
        ok = false;
        return values;
    }
    const uint64_t total = static_cast<uint64_t>(size) * count;
    // Up to four bytes of values sit in the entry itself, more are found at an offset. Two SHORTs
    // (4 bytes) are read at entry + 8, three (6 bytes) at the offset stored there.
    const uint64_t at = total <= 4 ? entry + 8 : r.U32(entry + 8);
    if (!r.Has(at, total)) {
        ok = false;
        return values;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (type == 3)
            values.push_back(r.U16(at + 2ull * i));
        else if (type == 4)
            values.push_back(r.U32(at + 4ull * i));
        else {
            values.push_back(r.U32(at + 8ull * i));
            values.push_back(r.U32(at + 8ull * i + 4));
        }
    }
    return values;
}

double Rational(const std::vector<uint32_t>& v) {
    // A missing or zero denominator gives 0, the same as no tag; 300 over 1 gives 300.
    return v.size() >= 2 && v[1] ? static_cast<double>(v[0]) / v[1] : 0;
}

} // namespace

TiffImage ReadTiff(const std::string& bytes) {
    TiffImage image;
    if (bytes.size() < 8 || bytes[0] != bytes[1] || (bytes[0] != 'I' && bytes[0] != 'M'))
        return image;
    image.bigEndian = bytes[0] == 'M';
    Reader r(bytes, image.bigEndian);
    if (r.U16(2) != 42)
        return image;
    const uint64_t directory = r.U32(4);
    if (!r.Has(directory, 2))
        return image;
    const uint32_t count = r.U16(directory);
    if (!r.Has(directory + 2, 12ull * count))
        return image;
    std::vector<uint32_t> offsets, byteCounts;
    // Without the tag all rows belong to strip 0, since row / 0xFFFFFFFF is 0.
    uint32_t rowsPerStrip = 0xFFFFFFFF;
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const uint64_t entry = directory + 2 + 12ull * i;
        const std::vector<uint32_t> v = Values(r, entry, ok);
        // The cases below use v[0], so an entry without values must not reach them.
        if (!ok || v.empty())
            break;
        switch (r.U16(entry)) {
        case 256:
            image.width = v[0];
            break;
        case 257:
            image.height = v[0];
            break;
        case 258:
            image.bitsPerSample = v;
            break;
        case 259:
            image.compression = v[0];
            break;
        case 262:
            image.photometric = v[0];
            break;
        case 273:
            offsets = v;
            break;
        case 277:
            image.samplesPerPixel = v[0];
            break;
        case 278:
            rowsPerStrip = v[0];
            break;
        case 279:
            byteCounts = v;
            break;
        case 282:
            image.xResolution = Rational(v);
            break;
        case 283:
            image.yResolution = Rational(v);
            break;
        case 296:
            image.resolutionUnit = v[0];
            break;
        default:
            break;
        }
    }
    if (!ok)
        return image;
    // Set before the pixel checks: a compressed image still reports its tags, with rows left
    // empty.
    image.read = true;
    bool eightBit = !image.bitsPerSample.empty();
    for (uint32_t bits : image.bitsPerSample)
        eightBit = eightBit && bits == 8;
    if (image.compression != 1 || !eightBit || rowsPerStrip == 0)
        return image;
    const uint64_t rowBytes = static_cast<uint64_t>(image.width) * image.samplesPerPixel;
    for (uint32_t row = 0; row < image.height; ++row) {
        // With 16 rows per strip, row 35 is in strip 2 (35 / 16), as its row 3 (35 % 16).
        const size_t strip = row / rowsPerStrip;
        if (strip >= offsets.size())
            break;
        const uint64_t at = offsets[strip] + (row % rowsPerStrip) * rowBytes;
        // When pixel data ends early, the rows read so far stay, so rows.size() can be less than
        // height.
        if (!r.Has(at, rowBytes))
            break;
        image.rows.emplace_back(bytes.begin() + static_cast<size_t>(at),
                                bytes.begin() + static_cast<size_t>(at + rowBytes));
    }
    return image;
}

TiffImage ReadTiffFile(const std::string& path) {
    // A missing file gives a default image with read false, without reaching ReadFileBytes.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return TiffImage();
    return ReadTiff(ReadFileBytes(path));
}

} // namespace testing_support
