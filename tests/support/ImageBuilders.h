// Fixture images written from the file formats: baseline TIFF (either byte order, strips,
// optional PackBits, optional samples per pixel and resolution) and Windows BMP (bottom-up,
// rows padded to four bytes).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qg_test {

struct TiffSpec {
    bool bigEndian = false;
    uint32_t width = 1, height = 1;
    std::vector<uint16_t> bitsPerSample = {8};
    uint16_t compression = 1;
    uint16_t photometric = 1;
    uint32_t rowsPerStrip = 0;    // 0: no tag (one strip)
    uint16_t samplesPerPixel = 0; // 0: no tag
    // XResolution and YResolution as numerator and denominator; a denominator of 0: no tag.
    uint32_t xResolution[2] = {0, 0};
    uint32_t yResolution[2] = {0, 0};
    uint16_t resolutionUnit = 0; // 0: no tag; 2 inch, 3 centimetre
    bool withoutCompressionTag = false;
    // Strip data, each already compressed as the compression says.
    std::vector<std::vector<uint8_t>> strips;
};

class TiffWriter {
public:
    explicit TiffWriter(bool big) : big_(big) {}
    void U8(uint8_t v) { b.push_back(v); }
    void U16(uint32_t v) {
        if (big_) {
            U8(static_cast<uint8_t>(v >> 8));
            U8(static_cast<uint8_t>(v));
        } else {
            U8(static_cast<uint8_t>(v));
            U8(static_cast<uint8_t>(v >> 8));
        }
    }
    void U32(uint32_t v) {
        if (big_) {
            U16(v >> 16);
            U16(v & 0xFFFF);
        } else {
            U16(v & 0xFFFF);
            U16(v >> 16);
        }
    }
    void PutU32At(size_t at, uint32_t v) {
        TiffWriter t(big_);
        t.U32(v);
        for (int i = 0; i < 4; ++i)
            b[at + i] = t.b[i];
    }
    std::vector<uint8_t> b;

private:
    bool big_;
};

// Header, strip data, then one directory: tags in ascending order, arrays after it.
inline std::vector<uint8_t> BuildTiff(const TiffSpec& s) {
    TiffWriter w(s.bigEndian);
    if (s.bigEndian) {
        w.U8('M');
        w.U8('M');
    } else {
        w.U8('I');
        w.U8('I');
    }
    w.U16(42);
    w.U32(0); // directory offset, patched below
    std::vector<uint32_t> offsets;
    for (const auto& strip : s.strips) {
        offsets.push_back(static_cast<uint32_t>(w.b.size()));
        w.b.insert(w.b.end(), strip.begin(), strip.end());
    }
    if (w.b.size() % 2)
        w.U8(0);
    struct Entry {
        uint16_t tag, type;
        std::vector<uint32_t> values;
    };
    std::vector<Entry> entries = {
        {256, 4, {s.width}},
        {257, 4, {s.height}},
        {258, 3, std::vector<uint32_t>(s.bitsPerSample.begin(), s.bitsPerSample.end())},
        {262, 3, {s.photometric}},
        {273, 4, offsets},
    };
    if (!s.withoutCompressionTag)
        entries.push_back({259, 3, {s.compression}});
    if (s.samplesPerPixel)
        entries.push_back({277, 3, {s.samplesPerPixel}});
    if (s.rowsPerStrip)
        entries.push_back({278, 4, {s.rowsPerStrip}});
    if (s.xResolution[1])
        entries.push_back({282, 5, {s.xResolution[0], s.xResolution[1]}});
    if (s.yResolution[1])
        entries.push_back({283, 5, {s.yResolution[0], s.yResolution[1]}});
    if (s.resolutionUnit)
        entries.push_back({296, 3, {s.resolutionUnit}});
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    const uint32_t dir = static_cast<uint32_t>(w.b.size());
    w.PutU32At(4, dir);
    const uint32_t arrays = dir + 2 + static_cast<uint32_t>(entries.size()) * 12 + 4;
    TiffWriter tail(s.bigEndian);
    w.U16(static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries) {
        // A RATIONAL is two LONGs and never fits the field.
        const uint32_t size = e.type == 3 ? 2 : 4;
        const uint32_t count = static_cast<uint32_t>(e.values.size()) / (e.type == 5 ? 2 : 1);
        w.U16(e.tag);
        w.U16(e.type);
        w.U32(count);
        if (e.values.size() * size <= 4) {
            const size_t at = w.b.size();
            for (uint32_t v : e.values)
                size == 2 ? w.U16(v) : w.U32(v);
            while (w.b.size() < at + 4)
                w.U8(0);
        } else {
            w.U32(arrays + static_cast<uint32_t>(tail.b.size()));
            for (uint32_t v : e.values)
                size == 2 ? tail.U16(v) : tail.U32(v);
        }
    }
    w.U32(0); // no next directory
    w.b.insert(w.b.end(), tail.b.begin(), tail.b.end());
    return w.b;
}

// Uncompressed rows as one strip.
inline std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& rows) {
    std::vector<uint8_t> out;
    for (const auto& r : rows)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

// A BMP of `rows` given top row first; each row holds ((w x bpp + 7) / 8) bytes and is padded.
inline std::vector<uint8_t> BuildBmp(int32_t width, const std::vector<std::vector<uint8_t>>& rows,
                                     uint16_t bitsPerPixel, bool topDown = false) {
    const uint32_t rowLength = (static_cast<uint32_t>(width) * bitsPerPixel + 7) / 8;
    const uint32_t stored = (rowLength + 3) & ~3u;
    const uint32_t palette = bitsPerPixel <= 8 ? (1u << bitsPerPixel) * 4 : 0;
    const uint32_t dataOffset = 54 + palette;
    const uint32_t fileSize = dataOffset + stored * static_cast<uint32_t>(rows.size());
    std::vector<uint8_t> b;
    const auto u16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    u32(fileSize);
    u32(0);
    u32(dataOffset);
    u32(40);
    u32(static_cast<uint32_t>(width));
    const int32_t h = static_cast<int32_t>(rows.size());
    u32(static_cast<uint32_t>(topDown ? -h : h));
    u16(1);
    u16(bitsPerPixel);
    u32(0); // no compression
    u32(stored * static_cast<uint32_t>(rows.size()));
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (uint32_t i = 0; i < palette / 4; ++i) { // a gray palette
        const uint8_t v = static_cast<uint8_t>(i * 255 / ((palette / 4) - 1));
        b.push_back(v);
        b.push_back(v);
        b.push_back(v);
        b.push_back(0);
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        const auto& r = rows[topDown ? k : rows.size() - 1 - k];
        std::vector<uint8_t> line(stored, 0);
        std::copy(r.begin(), r.begin() + std::min<size_t>(r.size(), rowLength), line.begin());
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

} // namespace qg_test
