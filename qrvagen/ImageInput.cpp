#include "qrvagen/ImageInput.h"

#include "qrvagen/ImageRows.h"
#include "qrvagen/WriterMessages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

struct LevelTables {
    uint8_t t3[256], t4[256], t5[256], t6[256], t16[256];
    LevelTables() {
        for (int v = 0; v < 256; ++v) {
            t3[v] = static_cast<uint8_t>(v * 3 / 256);
            t4[v] = static_cast<uint8_t>(v * 4 / 256);
            t5[v] = static_cast<uint8_t>(v * 5 / 256);
            t6[v] = static_cast<uint8_t>(v * 6 / 256);
            t16[v] = static_cast<uint8_t>(v * 16 / 256);
        }
    }
};

const LevelTables& Tables() {
    static const LevelTables tables;
    return tables;
}

uint32_t Sample(const SourceRow& row, uint32_t x, int channel) {
    const uint64_t index = static_cast<uint64_t>(x) * row.channels + channel;
    switch (row.sampleBits) {
    case 1:
        return (row.bytes[index / 8] >> (7 - index % 8)) & 1u;
    case 8:
        return row.bytes[index];
    default: { // 16
        const uint8_t* p = row.bytes + index * 2;
        return row.bigEndian ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[1]) << 8 | p[0]);
    }
    }
}

// Writes a value of `depth` bits at pixel x, most significant bit first.
void PutBits(uint8_t* row, uint32_t x, int depth, uint32_t value) {
    if (depth == 8) {
        row[x] = static_cast<uint8_t>(value);
        return;
    }
    uint64_t bit = static_cast<uint64_t>(x) * depth;
    for (int b = depth - 1; b >= 0; --b, ++bit) {
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (bit % 8));
        if ((value >> b) & 1u)
            row[bit / 8] |= mask;
        else
            row[bit / 8] &= static_cast<uint8_t>(~mask);
    }
}

// Bits of the last byte beyond the written pixels are cleared.
void ClearTail(uint8_t* row, uint32_t pixels, int depth) {
    const uint64_t bits = static_cast<uint64_t>(pixels) * depth;
    if (bits % 8)
        row[bits / 8] &= static_cast<uint8_t>(0xFF00u >> (bits % 8));
}

uint32_t Level(const uint8_t* table, uint32_t ink, uint32_t maxLevel) {
    return std::min<uint32_t>(table[ink], maxLevel);
}

} // namespace

const uint8_t* Image_LevelTable(int levels) {
    switch (levels) {
    case 3:
        return Tables().t3;
    case 4:
        return Tables().t4;
    case 5:
        return Tables().t5;
    case 6:
        return Tables().t6;
    case 16:
        return Tables().t16;
    default:
        return nullptr;
    }
}

void Image_Prefill(RasterBuffer& buffer, uint8_t value) {
    std::fill(buffer.data.begin(), buffer.data.end(), value);
}

bool Image_ConvertPlaneRow(const SourceRow& src, int channel, bool inkValues,
                           const PlaneTarget& plane, int rowIndex) {
    RasterBuffer& buf = *plane.buffer;
    const int depth = buf.depth;
    const uint32_t pixels = std::min<uint32_t>(src.width, static_cast<uint32_t>(buf.Width()));
    uint8_t* out = buf.Row(rowIndex);
    if (src.sampleBits == 1) {
        if (depth != 1)
            return false;
        for (uint32_t x = 0; x < pixels; ++x)
            PutBits(out, x, 1, Sample(src, x, channel));
        ClearTail(out, pixels, 1);
        return true;
    }
    if (src.sampleBits != 8 && src.sampleBits != 16)
        return false;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 10)
        return false;
    const uint8_t* table = plane.table;
    if (!table)
        table = Image_LevelTable(depth == 2 ? 4 : 16);
    const bool light = plane.keepLight;
    for (uint32_t x = 0; x < pixels; ++x) {
        const uint32_t raw = Sample(src, x, channel);
        // 16-bit samples count by their high bits.
        const uint32_t full = src.sampleBits == 16 ? raw : raw * 257u; // 16-bit scale
        const uint32_t v8 = src.sampleBits == 16 ? raw >> 8 : raw;
        const uint32_t ink8 = (inkValues || light) ? v8 : 255u - v8;
        const uint32_t ink16 = (inkValues || light) ? full : 65535u - full;
        switch (depth) {
        case 1:
            PutBits(out, x, 1, ink8 != 0);
            break;
        case 2:
            PutBits(out, x, 2, Level(table, ink8, 3));
            break;
        case 4:
            PutBits(out, x, 4, Level(table, ink8, 15));
            break;
        case 8:
            PutBits(out, x, 8, ink8);
            break;
        default: // 10: v x 4 for 8-bit samples, the top ten bits of 16-bit ones
            PutBits(out, x, 10, src.sampleBits == 8 ? ink8 * 4 : ink16 >> 6);
            break;
        }
    }
    ClearTail(out, pixels, depth);
    return true;
}

bool Image_ConvertRgbRow(const SourceRow& src, const int order[3], RasterBuffer* const planes[3],
                         int rowIndex, bool allowDepth12) {
    if (src.sampleBits != 8 && src.sampleBits != 16)
        return false;
    for (int c = 0; c < 3; ++c) {
        RasterBuffer* buf = planes[c];
        if (!buf)
            continue;
        const int depth = buf->depth;
        const bool ok =
            (depth == 8 && src.sampleBits == 8) || depth == 10 || (depth == 12 && allowDepth12);
        if (!ok)
            return false;
    }
    for (int c = 0; c < 3; ++c) {
        RasterBuffer* buf = planes[c];
        if (!buf)
            continue;
        const uint32_t pixels = std::min<uint32_t>(src.width, static_cast<uint32_t>(buf->Width()));
        uint8_t* out = buf->Row(rowIndex);
        for (uint32_t x = 0; x < pixels; ++x) {
            const uint32_t v = Sample(src, x, order[c]);
            uint32_t value;
            if (buf->depth == 8)
                value = v;
            else if (src.sampleBits == 8)
                value = v << (buf->depth - 8);
            else
                value = v >> (16 - buf->depth);
            PutBits(out, x, buf->depth, value);
        }
        ClearTail(out, pixels, buf->depth);
    }
    return true;
}

uint32_t Image_TypeByExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return 0;
    std::string ext = path.substr(dot + 1, 4);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == "BMP")
        return kImageTypeBmp;
    if (ext == "TIF" || ext == "TIFF")
        return kImageTypeTiff;
    return 0;
}

std::unique_ptr<ImageFile> Image_OpenByExtension(const std::string& path) {
    switch (Image_TypeByExtension(path)) {
    case kImageTypeBmp:
        return QZWindowsBMP_New(path);
    case kImageTypeTiff:
        return QZTiff_New(path);
    default:
        return nullptr;
    }
}

void Image_Close(std::unique_ptr<ImageFile>& image) {
    image.reset();
}

int Image_ReadBlock(ImageFile& image, const PlaneTarget& plane) {
    if (image.type == kImageTypeTiff)
        return QZTiff_ReadNextRasterBlock(static_cast<QZTiff&>(image), plane);
    return QZWindowsBMP_ReadNextRasterBlock(static_cast<QZWindowsBMP&>(image), plane);
}

int Image_ReadCmykBlock(ImageFile& image, const PlaneTarget (&kcmy)[4]) {
    if (image.type == kImageTypeTiff)
        return QZTiff_ReadNextRasterBlockCMYK(static_cast<QZTiff&>(image), kcmy);
    std::fputs("*.BMP: unsupported file type.\n", QG_Err());
    for (const PlaneTarget& plane : kcmy)
        if (plane.buffer)
            Image_Prefill(*plane.buffer, 0x00);
    return 0;
}

int Image_ReadRgbBlock(ImageFile& image, RasterBuffer* r, RasterBuffer* g, RasterBuffer* b) {
    if (image.type == kImageTypeTiff)
        return QZTiff_ReadNextRasterBlockRGB(static_cast<QZTiff&>(image), r, g, b);
    return QZWindowsBMP_ReadNextRasterBlockRGB(static_cast<QZWindowsBMP&>(image), r, g, b);
}
