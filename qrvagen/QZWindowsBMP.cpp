// The Windows BMP reader: the 54-byte file and information headers, rows stored bottom-up
// and padded to four bytes.
#include "qrvagen/ImageInput.h"

#include "qrvagen/ImageRows.h"
#include "qrvagen/WriterMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>

namespace {

// The limit of 134217728 bytes per row also keeps later products in range: with a height of at
// most 2^31, offset and size sums such as `stored * storedRowLength` stay far below 2^64.
constexpr uint64_t kMaxRowLength = uint64_t(1) << 27;

// Each byte is widened before its shift, so the top byte cannot run into a sign bit: 36 00 00 00
// gives 54.
uint32_t LE32(const uint8_t* b, size_t o) {
    return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 |
           uint32_t(b[o + 3]) << 24;
}

// Success is signalled only by setting `readable` at the very end. Each early return leaves it
// untouched, and ReadRows tests it before using any size. Width and height are signed in the
// header, so they are checked before being stored as unsigned.
void Parse(QZWindowsBMP& m) {
    const uint8_t* b = m.file.Fetch(0, 54);
    if (!b || b[0] != 'B' || b[1] != 'M') {
        std::fprintf(QG_Err(), "QZWindowsBMP_New: '%s' is not a BMP file; no rows are read.\n",
                     m.path.c_str());
        return;
    }
    m.dataOffset = LE32(b, 10);
    const int32_t width = static_cast<int32_t>(LE32(b, 18));
    const int32_t height = static_cast<int32_t>(LE32(b, 22));
    m.bitsPerPixel = b[28] | b[29] << 8;
    // A negative height is a top-down file; the rows are then delivered in stored order.
    m.topDown = height < 0;
    // Widening before the negation matters for the lowest 32-bit value, whose positive
    // counterpart, 2147483648, does not fit in int32_t.
    const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    // Bits are rounded up to whole bytes. Five pixels of 24 bits are 120 bits, so (120 + 7) / 8
    // gives 15 bytes, and the stored length below becomes 16. A negative width counts as 0 here,
    // as the cast would otherwise make it huge.
    const uint64_t rowLength = (static_cast<uint64_t>(std::max<int32_t>(width, 0)) *
                                    static_cast<uint64_t>(m.bitsPerPixel) +
                                7) /
                               8;
    if (width <= 0 || rows <= 0 || m.bitsPerPixel <= 0 || m.bitsPerPixel > 64 ||
        rowLength > kMaxRowLength) {
        std::fprintf(QG_Err(), "QZWindowsBMP_New: '%s' has an impossible size; no rows are read.\n",
                     m.path.c_str());
        return;
    }
    m.width = static_cast<uint32_t>(width);
    m.height = static_cast<uint32_t>(rows);
    m.rowLength = static_cast<size_t>(rowLength);
    m.storedRowLength = static_cast<size_t>((rowLength + 3) & ~uint64_t(3));
    m.readable = true;
}

// The stored bytes of delivered row `index` through `file`, or nullptr when they lie outside
// the file.
const uint8_t* StoredRow(const QZWindowsBMP& m, BoundedReader& file, uint32_t index) {
    // `index` must be below the height, or the subtraction wraps. In a bottom-up file of 100 rows,
    // delivered row 0 is stored row 99.
    const uint64_t stored = m.topDown ? index : static_cast<uint64_t>(m.height) - 1 - index;
    // The step between rows includes the padding, but only the pixel bytes are fetched, so a last
    // row without its padding can still be read.
    return file.Fetch(m.dataOffset + stored * m.storedRowLength, m.rowLength);
}

// Converts the fill's rows (Image_ConvertRows).
int ReadRows(QZWindowsBMP& m, int bufferRows,
             const std::function<bool(const uint8_t*, int)>& convert) {
    if (!m.readable || m.failed || m.rowsDelivered >= m.height)
        return 0;
    // With 100 rows, 96 of them delivered and a buffer of 32, n is 4. A negative buffer size
    // counts as 0.
    const int n = static_cast<int>(std::min<uint64_t>(
        m.height - m.rowsDelivered, static_cast<uint64_t>(std::max(bufferRows, 0))));
    const uint32_t first = m.rowsDelivered;
    return Image_ConvertRows(
        m, n, static_cast<uint64_t>(n) * m.storedRowLength,
        [&](BoundedReader& file, int i) {
            return StoredRow(m, file, first + static_cast<uint32_t>(i));
        },
        convert, "QZWindowsBMP_ReadNextRasterBlock", "rows");
}

} // namespace

std::unique_ptr<QZWindowsBMP> QZWindowsBMP_FromBytes(const std::string& path,
                                                     std::vector<uint8_t> bytes) {
    auto m = std::make_unique<QZWindowsBMP>();
    m->type = kImageTypeBmp;
    m->path = path;
    m->file.UseBytes(std::move(bytes));
    Parse(*m);
    return m;
}

// Only a file that cannot be opened gives nullptr. One that opens but fails in Parse still gives
// an object, which then delivers no rows.
std::unique_ptr<QZWindowsBMP> QZWindowsBMP_New(const std::string& path) {
    auto m = std::make_unique<QZWindowsBMP>();
    if (!m->file.Open(path)) {
        // errno is saved at once, because the formatting call after it may change it.
        const int err = errno;
        char text[600];
        std::snprintf(text, sizeof text, "QZWindowsBMP_New can't open '%s'. (errno=%d)\n",
                      path.c_str(), err);
        QG_ReportError(text, err, "..\\qrvagen\\QZWindowsBMP", 78);
        return nullptr;
    }
    m->type = kImageTypeBmp;
    m->path = path;
    Parse(*m);
    return m;
}

int QZWindowsBMP_ReadNextRasterBlock(QZWindowsBMP& m, const PlaneTarget& plane) {
    if (!plane.buffer)
        return 0;
    SourceRow src;
    src.width = m.width;
    // Depths other than 1, 8 and 16 are passed to the converter as 0.
    src.sampleBits =
        (m.bitsPerPixel == 1 || m.bitsPerPixel == 8 || m.bitsPerPixel == 16) ? m.bitsPerPixel : 0;
    // Each delivered row is written whole; only the rows after them are blanked.
    // The parts of a fill convert at once: each row gets a SourceRow of its own.
    const int n = ReadRows(m, plane.buffer->Rows(), [&](const uint8_t* bytes, int i) {
        SourceRow row = src;
        row.bytes = bytes;
        return Image_ConvertPlaneRow(row, 0, false, plane, i);
    });
    Image_FillRows(*plane.buffer, n, plane.keepLight ? 0xFF : 0x00);
    return n;
}

int QZWindowsBMP_ReadNextRasterBlockRGB(QZWindowsBMP& m, RasterBuffer* r, RasterBuffer* g,
                                        RasterBuffer* b) {
    RasterBuffer* const planes[3] = {r, g, b};
    // -1 stands for "no plane seen yet". Null planes are skipped and the smallest one sets the row
    // count: 32, null and 24 rows give 24, so no plane is written past its end.
    int rows = -1;
    for (RasterBuffer* p : planes)
        if (p)
            rows = rows < 0 ? p->Rows() : std::min(rows, p->Rows());
    if (rows < 0)
        return 0;
    SourceRow src;
    src.width = m.width;
    src.channels = 3;
    src.sampleBits = m.bitsPerPixel == 24 ? 8 : m.bitsPerPixel == 48 ? 16 : 0;
    static const int order[3] = {2, 1, 0}; // stored blue, green, red
    const int n = ReadRows(m, rows, [&](const uint8_t* bytes, int i) {
        SourceRow row = src;
        row.bytes = bytes;
        return Image_ConvertRgbRow(row, order, planes, i, true);
    });
    // Planes can differ in height, so each one is filled from row n by its own size.
    for (RasterBuffer* p : planes)
        if (p)
            Image_FillRows(*p, n, 0xFF);
    return n;
}
