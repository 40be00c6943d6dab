#include "qrvagen/ImageInput.h"

#include "qrvagen/ImageRows.h"
#include "qrvagen/ProcessorFeatures.h"
#include "qrvagen/WriterMessages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace {

// Worked out by the compiler: constant data, which no first use has to make (a runtime's guard
// of a first use can fail for want of memory).
struct LevelTables {
    uint8_t t3[256] = {}, t4[256] = {}, t5[256] = {}, t6[256] = {}, t16[256] = {};
    constexpr LevelTables() {
        for (int v = 0; v < 256; ++v) {
            t3[v] = static_cast<uint8_t>(v * 3 / 256);
            t4[v] = static_cast<uint8_t>(v * 4 / 256);
            t5[v] = static_cast<uint8_t>(v * 5 / 256);
            t6[v] = static_cast<uint8_t>(v * 6 / 256);
            t16[v] = static_cast<uint8_t>(v * 16 / 256);
        }
    }
};

constexpr LevelTables kLevelTables;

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
        return kLevelTables.t3;
    case 4:
        return kLevelTables.t4;
    case 5:
        return kLevelTables.t5;
    case 6:
        return kLevelTables.t6;
    case 16:
        return kLevelTables.t16;
    default:
        return nullptr;
    }
}

void Image_FillRows(RasterBuffer& buffer, int from, uint8_t value) {
    if (from < buffer.Rows())
        std::fill(buffer.data.begin() + static_cast<ptrdiff_t>(from) * buffer.rowBytes,
                  buffer.data.end(), value);
}

namespace {

// The bytes of a row past the first `pixels` pixels hold `blank`, as if the row had been
// prefilled.
void FillAfter(RasterBuffer& buf, int rowIndex, uint32_t pixels, uint8_t blank) {
    const size_t written = (static_cast<size_t>(pixels) * buf.depth + 7) / 8;
    uint8_t* row = buf.Row(rowIndex);
    std::fill(row + std::min(written, buf.rowBytes), row + buf.rowBytes, blank);
}

bool ConvertPlaneRow(const SourceRow& src, int channel, bool inkValues, const PlaneTarget& plane,
                     int rowIndex, uint32_t pixels) {
    RasterBuffer& buf = *plane.buffer;
    const int depth = buf.depth;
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
    const bool keep = inkValues || plane.keepLight;
    if (src.sampleBits == 8 && depth == 8) {
        // The common case, a byte per pixel either way, without a sample at a time.
        const uint8_t* in = src.bytes + channel;
        const size_t step = static_cast<size_t>(src.channels);
        if (keep && step == 1) {
            std::memcpy(out, in, pixels);
        } else if (keep) {
            for (uint32_t x = 0; x < pixels; ++x)
                out[x] = in[x * step];
        } else {
            for (uint32_t x = 0; x < pixels; ++x)
                out[x] = static_cast<uint8_t>(255 - in[x * step]);
        }
        return true;
    }
    const uint8_t* table = plane.table;
    if (!table)
        table = Image_LevelTable(depth == 2 ? 4 : 16);
    for (uint32_t x = 0; x < pixels; ++x) {
        const uint32_t raw = Sample(src, x, channel);
        // 16-bit samples count by their high bits.
        const uint32_t full = src.sampleBits == 16 ? raw : raw * 257u; // 16-bit scale
        const uint32_t v8 = src.sampleBits == 16 ? raw >> 8 : raw;
        const uint32_t ink8 = keep ? v8 : 255u - v8;
        const uint32_t ink16 = keep ? full : 65535u - full;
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

// Pixels of three bytes into three rows of one byte a pixel, the bytes of each pixel taken
// in `order`.
void SplitPixels(const uint8_t* in, uint32_t pixels, const int order[3], uint8_t* const out[3]) {
    for (uint32_t x = 0; x < pixels; ++x, in += 3) {
        out[0][x] = in[order[0]];
        out[1][x] = in[order[1]];
        out[2][x] = in[order[2]];
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) __m128i Take(__m128i a, __m128i b, __m128i c, __m128i ma,
                                              __m128i mb, __m128i mc) {
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, ma), _mm_shuffle_epi8(b, mb)),
                        _mm_shuffle_epi8(c, mc));
}

// Sixteen pixels at a time with byte shuffles, on processors that have them: the input's
// three registers each give their share of the R, G and B bytes.
__attribute__((target("ssse3"))) uint32_t SplitRgbSsse3(const uint8_t* in, uint32_t pixels,
                                                        uint8_t* r, uint8_t* g, uint8_t* b) {
    const auto mask = [](const int8_t(&m)[16]) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m));
    };
    static const int8_t rA[16] = {0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    static const int8_t rB[16] = {-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1};
    static const int8_t rC[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13};
    static const int8_t gA[16] = {1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    static const int8_t gB[16] = {-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1};
    static const int8_t gC[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14};
    static const int8_t bA[16] = {2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    static const int8_t bB[16] = {-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1};
    static const int8_t bC[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15};
    const __m128i mrA = mask(rA), mrB = mask(rB), mrC = mask(rC), mgA = mask(gA), mgB = mask(gB),
                  mgC = mask(gC), mbA = mask(bA), mbB = mask(bB), mbC = mask(bC);
    uint32_t x = 0;
    for (; x + 16 <= pixels; x += 16, in += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i bb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r + x), Take(a, bb, c, mrA, mrB, mrC));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(g + x), Take(a, bb, c, mgA, mgB, mgC));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + x), Take(a, bb, c, mbA, mbB, mbC));
    }
    return x;
}
#endif

void SplitRgb(const uint8_t* in, uint32_t pixels, const int order[3], uint8_t* const out[3]) {
    uint32_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
    // The shuffles take the bytes in stored order; any order of them (a BMP's blue, green,
    // red) only changes which row each byte goes to.
    if (Processor_HasSsse3() && order[0] != order[1] && order[0] != order[2] &&
        order[1] != order[2]) {
        uint8_t* stored[3];
        for (int c = 0; c < 3; ++c)
            stored[order[c]] = out[c];
        done = SplitRgbSsse3(in, pixels, stored[0], stored[1], stored[2]);
    }
#endif
    uint8_t* const rest[3] = {out[0] + done, out[1] + done, out[2] + done};
    SplitPixels(in + 3 * static_cast<size_t>(done), pixels - done, order, rest);
}

} // namespace

bool Image_ConvertPlaneRow(const SourceRow& src, int channel, bool inkValues,
                           const PlaneTarget& plane, int rowIndex) {
    RasterBuffer& buf = *plane.buffer;
    const uint8_t blank = plane.keepLight ? 0xFF : 0x00;
    const uint32_t pixels = std::min<uint32_t>(src.width, static_cast<uint32_t>(buf.Width()));
    if (!ConvertPlaneRow(src, channel, inkValues, plane, rowIndex, pixels)) {
        FillAfter(buf, rowIndex, 0, blank);
        return false;
    }
    FillAfter(buf, rowIndex, pixels, blank);
    return true;
}

bool Image_ConvertRgbRow(const SourceRow& src, const int order[3], RasterBuffer* const planes[3],
                         int rowIndex, bool allowDepth12) {
    bool ok = src.sampleBits == 8 || src.sampleBits == 16;
    for (int c = 0; c < 3 && ok; ++c) {
        const RasterBuffer* buf = planes[c];
        if (!buf)
            continue;
        const int depth = buf->depth;
        ok = (depth == 8 && src.sampleBits == 8) || depth == 10 || (depth == 12 && allowDepth12);
    }
    if (ok && src.sampleBits == 8 && planes[0] && planes[1] && planes[2] && planes[0]->depth == 8 &&
        planes[1]->depth == 8 && planes[2]->depth == 8 &&
        planes[0]->Width() == planes[1]->Width() && planes[0]->Width() == planes[2]->Width()) {
        // The test prints' images: three bytes of a pixel into three planes in one pass.
        const uint32_t pixels =
            std::min<uint32_t>(src.width, static_cast<uint32_t>(planes[0]->Width()));
        uint8_t* const out[3] = {planes[0]->Row(rowIndex), planes[1]->Row(rowIndex),
                                 planes[2]->Row(rowIndex)};
        SplitRgb(src.bytes, pixels, order, out);
        for (int c = 0; c < 3; ++c)
            FillAfter(*planes[c], rowIndex, pixels, 0xFF);
        return true;
    }
    for (int c = 0; c < 3; ++c) {
        RasterBuffer* buf = planes[c];
        if (!buf)
            continue;
        const uint32_t pixels =
            ok ? std::min<uint32_t>(src.width, static_cast<uint32_t>(buf->Width())) : 0;
        uint8_t* out = buf->Row(rowIndex);
        if (buf->depth == 8 && src.sampleBits == 8) {
            const uint8_t* in = src.bytes + order[c];
            for (uint32_t x = 0; x < pixels; ++x)
                out[x] = in[x * 3];
        } else {
            for (uint32_t x = 0; x < pixels; ++x) {
                const uint32_t v = Sample(src, x, order[c]);
                const uint32_t value =
                    src.sampleBits == 8 ? v << (buf->depth - 8) : v >> (16 - buf->depth);
                PutBits(out, x, buf->depth, value);
            }
            ClearTail(out, pixels, buf->depth);
        }
        FillAfter(*buf, rowIndex, pixels, 0xFF);
    }
    return ok;
}

namespace {

// A fill is read in this many parts at most.
constexpr int kMaxRowParts = 4;

// The helpers for a fill: made once, at the first fill of a file on disk that spans more than
// a window, one for each processor but the caller's.
std::vector<std::unique_ptr<ImageFile::Helper>>& HelpersFor(ImageFile& image, uint64_t fillBytes) {
    if (image.helpersTried || image.file.InMemory() || fillBytes <= BoundedReader::kWindow)
        return image.helpers;
    image.helpersTried = true;
    const size_t count = BackgroundTask::SpareProcessors(kMaxRowParts - 1);
    for (size_t k = 0; k < count; ++k) {
        auto helper = std::make_unique<ImageFile::Helper>();
        // A file that does not open again as the one the image was opened from (replaced since,
        // or changed) is read by the readers there are: the rows all come from one file.
        if (!helper->file.Open(image.path) || !helper->file.SameFileAs(image.file))
            break;
        // Each part walks its own window; reading ahead would only add threads to the cores.
        helper->file.StopReadingAhead();
        image.helpers.push_back(std::move(helper));
    }
    if (!image.helpers.empty())
        image.file.StopReadingAhead();
    return image.helpers;
}

enum class RowFault { kNone, kEndsEarly, kUnsupported };

struct Part {
    int end = 0;
    RowFault fault = RowFault::kNone;
    uint64_t work = 0;
};

// Rows `from` to `to` through `file` into part `p`: its end is the first row that fails, or `to`.
void ConvertPart(BoundedReader& file, int from, int to,
                 const std::function<const uint8_t*(BoundedReader&, int)>& rowAt,
                 const std::function<bool(const uint8_t*, int)>& convert, Part& p) {
    for (int i = from; i < to; ++i) {
        const uint8_t* bytes = rowAt(file, i);
        if (!bytes || !convert(bytes, i)) {
            p.fault = bytes ? RowFault::kUnsupported : RowFault::kEndsEarly;
            p.end = i;
            return;
        }
    }
    p.end = to;
}

} // namespace

int Image_ConvertRows(ImageFile& image, int n, uint64_t fillBytes,
                      const std::function<const uint8_t*(BoundedReader&, int)>& rowAt,
                      const std::function<bool(const uint8_t*, int)>& convert, const char* reader,
                      const char* what) {
    if (n <= 0)
        return 0;
    auto& helpers = HelpersFor(image, fillBytes);
    const int parts = static_cast<int>(std::min<size_t>(helpers.size() + 1, n));
    Part part[kMaxRowParts];
    // The helpers' parts end before this call does, whichever way it leaves: a failure on the
    // caller's part or on one of theirs must not leave them writing into these parts and the
    // fill's buffers.
    struct PartsSettled {
        std::vector<std::unique_ptr<ImageFile::Helper>>& helpers;
        ~PartsSettled() {
            for (const std::unique_ptr<ImageFile::Helper>& helper : helpers)
                helper->task.Settle();
        }
    } settled{helpers};
    for (int k = 1; k < parts; ++k) {
        const int from = n * k / parts, to = n * (k + 1) / parts;
        BoundedReader* file = &helpers[k - 1]->file;
        Part* p = &part[k];
        p->work = helpers[k - 1]->task.Start([&rowAt, &convert, file, p, from, to] {
            ConvertPart(*file, from, to, rowAt, convert, *p);
        });
    }
    ConvertPart(image.file, 0, n / parts, rowAt, convert, part[0]);
    for (int k = 1; k < parts; ++k)
        helpers[k - 1]->task.WaitFor(part[k].work);
    int delivered = n;
    for (int k = 0; k < parts && delivered == n; ++k) {
        if (part[k].fault == RowFault::kEndsEarly)
            std::fprintf(QG_Err(), "%s: the %s of '%s' end early.\n", reader, what,
                         image.path.c_str());
        else if (part[k].fault == RowFault::kUnsupported)
            std::fprintf(QG_Err(), "%s: unsupported bit depth.\n", reader);
        else
            continue;
        delivered = part[k].end;
        image.failed = true;
    }
    image.rowsDelivered += static_cast<uint32_t>(delivered);
    return delivered;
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
    image.failed = true;
    for (const PlaneTarget& plane : kcmy)
        if (plane.buffer)
            Image_FillRows(*plane.buffer, 0, 0x00);
    return 0;
}

int Image_ReadRgbBlock(ImageFile& image, RasterBuffer* r, RasterBuffer* g, RasterBuffer* b) {
    if (image.type == kImageTypeTiff)
        return QZTiff_ReadNextRasterBlockRGB(static_cast<QZTiff&>(image), r, g, b);
    return QZWindowsBMP_ReadNextRasterBlockRGB(static_cast<QZWindowsBMP&>(image), r, g, b);
}
