// The baseline TIFF reader: the directory chain, the tags a raster needs, rows read from
// the strips unchanged or PackBits-decoded.
#include "qrvagen/ImageInput.h"

#include "qrvagen/ImageRows.h"
#include "qrvagen/WriterMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

namespace {

// Rows wider than this many bytes are no image we could print; refusing them keeps every
// allocation small.
constexpr uint64_t kMaxRowLength = uint64_t(1) << 27;
constexpr int kMaxDirectories = 256;
// More values than any image has strips: a tag that claims them is no tag of ours.
constexpr uint64_t kMaxTagValues = uint64_t(1) << 22;
// PackBits strips are decoded from pieces of the file of this size.
constexpr size_t kPackBitsPiece = 64 * 1024;

// Numbers of the file in its byte order; every read is checked against the file's size.
struct Reader {
    BoundedReader& file;
    bool big;
    bool Has(uint64_t offset, uint64_t size) const { return file.Has(offset, size); }
    uint32_t U8(uint64_t o) const {
        const uint8_t* p = file.Fetch(o, 1);
        return p ? *p : 0;
    }
    uint32_t U16(uint64_t o) const {
        const uint8_t* p = file.Fetch(o, 2);
        if (!p)
            return 0;
        return big ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[1]) << 8 | p[0]);
    }
    uint32_t U32(uint64_t o) const {
        const uint8_t* p = file.Fetch(o, 4);
        if (!p)
            return 0;
        return big ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                   : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
};

// Values of a BYTE, SHORT or LONG tag (signed forms included), inline or from their offset;
// false for another type, values outside the file or more values than an image has strips.
bool TagValues(const Reader& r, uint64_t entry, std::vector<int64_t>& values) {
    const uint32_t type = r.U16(entry + 2);
    const uint64_t count = r.U32(entry + 4);
    uint64_t size;
    switch (type) {
    case 1:
    case 6:
        size = 1;
        break;
    case 3:
    case 8:
        size = 2;
        break;
    case 4:
    case 9:
        size = 4;
        break;
    default:
        return false;
    }
    if (count > kMaxTagValues)
        return false;
    uint64_t at = entry + 8;
    if (count * size > 4) {
        at = r.U32(entry + 8);
        if (!r.Has(at, count * size))
            return false;
    }
    values.clear();
    values.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t o = at + i * size;
        switch (type) {
        case 1:
            values.push_back(r.U8(o));
            break;
        case 6:
            values.push_back(static_cast<int8_t>(r.U8(o)));
            break;
        case 3:
            values.push_back(r.U16(o));
            break;
        case 8:
            values.push_back(static_cast<int16_t>(r.U16(o)));
            break;
        case 4:
            values.push_back(r.U32(o));
            break;
        default:
            values.push_back(static_cast<int32_t>(r.U32(o)));
            break;
        }
    }
    return true;
}

void Refuse(QZTiff& t, const char* why) {
    std::fprintf(QG_Err(), "QZTiff_New: '%s' %s; no rows are read.\n", t.path.c_str(), why);
    t.readable = false;
}

void Parse(QZTiff& t) {
    BoundedReader& f = t.file;
    const uint8_t* head = f.Fetch(0, 8);
    if (head && head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) {
        t.bigEndian = false;
    } else if (head && head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42) {
        t.bigEndian = true;
    } else {
        Refuse(t, "is not a TIFF file");
        return;
    }
    const Reader r{f, t.bigEndian};
    int64_t width = -1, height = -1;
    bool stripsGiven = false;
    size_t samples = 1;
    std::set<uint64_t> seen;
    std::vector<int64_t> v;
    uint64_t dir = r.U32(4);
    while (dir != 0) {
        if (!seen.insert(dir).second || seen.size() > kMaxDirectories || !r.Has(dir, 2))
            break; // a loop in the chain or a directory outside the file ends the chain
        const uint64_t entries = r.U16(dir);
        if (!r.Has(dir + 2, entries * 12 + 4)) {
            Refuse(t, "has a directory beyond its end");
            return;
        }
        for (uint64_t e = 0; e < entries; ++e) {
            const uint64_t entry = dir + 2 + e * 12;
            const uint32_t tag = r.U16(entry);
            // Only the tags of a raster are read: other tags may hold anything.
            if (tag != 256 && tag != 257 && tag != 258 && tag != 259 && tag != 262 && tag != 273 &&
                tag != 278 && tag != 284)
                continue;
            if (!TagValues(r, entry, v) || v.empty())
                continue;
            switch (tag) {
            case 256:
                width = v[0];
                break;
            case 257:
                height = v[0];
                break;
            case 258:
                t.bitsPerPixel = static_cast<int>(std::min<int64_t>(
                    static_cast<int64_t>(v.size()) * std::max<int64_t>(v[0], 0), 1 << 20));
                samples = v.size();
                t.bitsPerSample.clear();
                if (v.size() >= 3)
                    for (int64_t s : v)
                        t.bitsPerSample.push_back(static_cast<uint32_t>(s));
                break;
            case 259:
                t.compression = static_cast<uint32_t>(v[0]);
                break;
            case 262:
                t.photometric = static_cast<uint32_t>(v[0]);
                break;
            case 273:
                t.stripOffsets.assign(v.begin(), v.end());
                stripsGiven = true;
                break;
            case 278:
                t.rowsPerStrip = static_cast<uint64_t>(std::max<int64_t>(v[0], 0));
                break;
            default: // 284
                t.planarConfig = static_cast<uint32_t>(v[0]);
                break;
            }
        }
        dir = r.U32(dir + 2 + entries * 12);
    }
    if (t.bitsPerPixel == 0)
        t.bitsPerPixel = 1; // the format's default of one 1-bit sample
    if (width <= 0 || height <= 0 || width > 0xFFFFFFFFLL || height > 0xFFFFFFFFLL) {
        Refuse(t, "has no image size");
        return;
    }
    const uint64_t rowLength = (static_cast<uint64_t>(t.bitsPerPixel) * width + 7) / 8;
    if (rowLength > kMaxRowLength) {
        Refuse(t, "is too wide");
        return;
    }
    if (!stripsGiven || t.stripOffsets.empty()) {
        Refuse(t, "has no strips");
        return;
    }
    if (t.planarConfig == 2 && samples > 1) {
        Refuse(t, "holds separate planes");
        return;
    }
    t.width = static_cast<uint32_t>(width);
    t.height = static_cast<uint32_t>(height);
    t.rowLength = static_cast<size_t>(rowLength);
    t.strip = 0;
    t.position = t.stripOffsets[0];
    t.rowsLeftInStrip = t.rowsPerStrip == 0 ? t.height : t.rowsPerStrip;
    t.readable = true;
}

void NextStrip(QZTiff& t) {
    ++t.strip;
    t.repeatLeft = t.literalLeft = 0;
    t.rowsLeftInStrip = t.rowsPerStrip == 0 ? t.height : t.rowsPerStrip;
    if (t.strip < t.stripOffsets.size())
        t.position = t.stripOffsets[t.strip];
}

// A PackBits row from the strip, read through the file's window a piece at a time.
bool DecodePackBitsRow(QZTiff& t) {
    if (t.row.size() != t.rowLength)
        t.row.assign(t.rowLength, 0);
    BoundedReader& f = t.file;
    uint8_t* row = t.row.data();
    size_t out = 0;
    const uint8_t* in = nullptr;
    size_t avail = 0; // bytes of `in` from t.position on
    const auto more = [&]() {
        avail = static_cast<size_t>(
            std::min<uint64_t>(kPackBitsPiece, f.Size() - std::min(f.Size(), t.position)));
        in = avail ? f.Fetch(t.position, avail) : nullptr;
        return in != nullptr;
    };
    while (out < t.rowLength) {
        if (t.repeatLeft > 0) {
            const size_t n = std::min<size_t>(t.repeatLeft, t.rowLength - out);
            std::memset(row + out, t.repeatByte, n);
            out += n;
            t.repeatLeft -= static_cast<uint32_t>(n);
            continue;
        }
        if (avail == 0 && !more())
            return false;
        if (t.literalLeft > 0) {
            const size_t n =
                std::min({static_cast<size_t>(t.literalLeft), t.rowLength - out, avail});
            std::memcpy(row + out, in, n);
            out += n;
            in += n;
            avail -= n;
            t.position += n;
            t.literalLeft -= static_cast<uint32_t>(n);
            continue;
        }
        const int8_t header = static_cast<int8_t>(*in++);
        --avail;
        ++t.position;
        if (header >= 0) {
            t.literalLeft = static_cast<uint32_t>(header) + 1;
        } else if (header != -128) {
            if (avail == 0 && !more())
                return false;
            t.repeatByte = *in++;
            --avail;
            ++t.position;
            t.repeatLeft = static_cast<uint32_t>(1 - header);
        }
    }
    return true;
}

// The next PackBits row, decoded; nullptr when the strips hold no more whole row.
const uint8_t* DecodeRow(QZTiff& t) {
    if (t.strip >= t.stripOffsets.size() || !DecodePackBitsRow(t))
        return nullptr;
    if (--t.rowsLeftInStrip == 0)
        NextStrip(t);
    return t.row.data();
}

int RowsToRead(const QZTiff& t, int bufferRows) {
    if (!t.readable || t.failed || t.rowsDelivered >= t.height)
        return 0;
    return static_cast<int>(std::min<uint64_t>(t.height - t.rowsDelivered,
                                               static_cast<uint64_t>(std::max(bufferRows, 0))));
}

bool InkValues(const QZTiff& t) {
    return t.photometric == 0 || t.photometric == 5;
}

SourceRow Source(const QZTiff& t, int channels) {
    SourceRow s;
    s.bytes = nullptr; // set for each row read
    s.width = t.width;
    s.channels = channels;
    s.sampleBits = t.bitsPerPixel / channels;
    if (s.sampleBits * channels != t.bitsPerPixel)
        s.sampleBits = 0; // unsupported
    s.bigEndian = t.bigEndian;
    return s;
}

// Unchanged rows: where each row of the fill lies is known before any is read, so the fill is
// read in parts at once (Image_ConvertRows).
int ReadStoredRows(QZTiff& t, int n, const std::function<bool(const uint8_t*, int)>& convert) {
    if (n <= 0)
        return 0;
    t.rowOffsets.resize(static_cast<size_t>(n));
    int placed = 0; // rows that lie in a strip; those after them do not
    for (; placed < n && t.strip < t.stripOffsets.size(); ++placed) {
        t.rowOffsets[static_cast<size_t>(placed)] = t.position;
        t.position += t.rowLength;
        if (--t.rowsLeftInStrip == 0)
            NextStrip(t);
    }
    return Image_ConvertRows(
        t, n, static_cast<uint64_t>(n) * t.rowLength,
        [&](BoundedReader& file, int i) {
            return i < placed ? file.Fetch(t.rowOffsets[static_cast<size_t>(i)], t.rowLength)
                              : nullptr;
        },
        convert, "QZTiff_ReadNextRasterBlock", "strips");
}

// Reads rows and hands each to `convert`; the count delivered. PackBits rows are decoded one
// after another, so the caller reads them alone, in order.
int ReadRows(QZTiff& t, int bufferRows, const std::function<bool(const uint8_t*, int)>& convert) {
    const int n = RowsToRead(t, bufferRows);
    if (t.compression != 32773)
        return ReadStoredRows(t, n, convert);
    return Image_ConvertRows(
        t, n, 0, [&](BoundedReader&, int) { return DecodeRow(t); }, convert,
        "QZTiff_ReadNextRasterBlock", "strips");
}

} // namespace

std::unique_ptr<QZTiff> QZTiff_FromBytes(const std::string& path, std::vector<uint8_t> bytes) {
    auto t = std::make_unique<QZTiff>();
    t->type = kImageTypeTiff;
    t->path = path;
    t->file.UseBytes(std::move(bytes));
    Parse(*t);
    return t;
}

std::unique_ptr<QZTiff> QZTiff_New(const std::string& path) {
    auto t = std::make_unique<QZTiff>();
    if (!t->file.Open(path)) {
        const int err = errno;
        char text[600];
        std::snprintf(text, sizeof text, "QZTiff_New can't open '%s'. (errno=%d)\n", path.c_str(),
                      err);
        QG_ReportError(text, err, "..\\qrvagen\\QZTiff", 523);
        return nullptr;
    }
    t->type = kImageTypeTiff;
    t->path = path;
    Parse(*t);
    return t;
}

int QZTiff_ReadNextRasterBlock(QZTiff& t, const PlaneTarget& plane) {
    if (!plane.buffer)
        return 0;
    SourceRow src = Source(t, 1);
    // The parts of a fill convert at once: each row gets a SourceRow of its own.
    const int n = ReadRows(t, plane.buffer->Rows(), [&](const uint8_t* bytes, int i) {
        SourceRow row = src;
        row.bytes = bytes;
        return Image_ConvertPlaneRow(row, 0, InkValues(t), plane, i);
    });
    Image_FillRows(*plane.buffer, n, plane.keepLight ? 0xFF : 0x00);
    return n;
}

int QZTiff_ReadNextRasterBlockCMYK(QZTiff& t, const PlaneTarget (&kcmy)[4]) {
    static const int kChannel[4] = {3, 0, 1, 2}; // K, C, M, Y from a file stored C, M, Y, K
    int rows = -1;
    for (const PlaneTarget& plane : kcmy)
        if (plane.buffer)
            rows = rows < 0 ? plane.buffer->Rows() : std::min(rows, plane.buffer->Rows());
    if (rows < 0)
        return 0;
    SourceRow src = Source(t, 4);
    const int n = ReadRows(t, rows, [&](const uint8_t* bytes, int i) {
        SourceRow row = src;
        row.bytes = bytes;
        bool ok = true;
        for (int p = 0; p < 4; ++p)
            if (kcmy[p].buffer)
                ok = Image_ConvertPlaneRow(row, kChannel[p], InkValues(t), kcmy[p], i) && ok;
        return ok;
    });
    for (const PlaneTarget& plane : kcmy)
        if (plane.buffer)
            Image_FillRows(*plane.buffer, n, 0x00);
    return n;
}

int QZTiff_ReadNextRasterBlockRGB(QZTiff& t, RasterBuffer* r, RasterBuffer* g, RasterBuffer* b) {
    RasterBuffer* const planes[3] = {r, g, b};
    int rows = -1;
    for (RasterBuffer* p : planes)
        if (p)
            rows = rows < 0 ? p->Rows() : std::min(rows, p->Rows());
    if (rows < 0)
        return 0;
    SourceRow src = Source(t, 3);
    if (t.bitsPerPixel != 24 && t.bitsPerPixel != 48)
        src.sampleBits = 0;
    static const int order[3] = {0, 1, 2};
    const int n = ReadRows(t, rows, [&](const uint8_t* bytes, int i) {
        SourceRow row = src;
        row.bytes = bytes;
        return Image_ConvertRgbRow(row, order, planes, i, false);
    });
    for (RasterBuffer* p : planes)
        if (p)
            Image_FillRows(*p, n, 0xFF);
    return n;
}
