/*
 * Works out row sizes and allocates zeroed buffers: RasterBuffer_Allocate takes its row stride
 * from RasterBuffer_RowBytes and turns that function's 0 for an impossible size into false.
 */
#include "qrvagen/RasterBuffer.h"

#include <new>

namespace {
// Widths beyond this are no printable image; it keeps every size below in 64 bits and far
// from overflow.
constexpr int64_t kMaxWidth = int64_t(1) << 24;
} // namespace

// The length without the padding in rowBytes: 5 samples of 10 bits are 50 bits, so 7 bytes here
// but 8 in the stored row.
size_t RasterBuffer::PlaneRowLength() const {
    return static_cast<size_t>((static_cast<int64_t>(depth) * Width() + 7) / 8);
}

size_t RasterBuffer_RowBytes(int depth, int64_t width) {
    if (width <= 0 || width > kMaxWidth || depth <= 0)
        return 0;
    int64_t bytes;
    switch (depth) {
    case 1:
        bytes = (width + 7) / 8;
        break;
    case 2:
        bytes = (width + 3) / 4;
        break;
    case 4:
        bytes = (width + 1) / 2;
        break;
    case 8:
        bytes = width;
        break;
    case 10:
        bytes = (width * 10 + 7) / 8;
        break; // one more byte when the row ends mid-byte
    case 16:
        bytes = width * 2;
        break;
    // Every depth not listed above takes four bytes a pixel.
    default:
        bytes = width * 4;
        break;
    }
    return static_cast<size_t>((bytes + 3) & ~int64_t(3));
}

bool RasterBuffer_Allocate(RasterBuffer& buffer, int depth, int64_t width, int rows) {
    const size_t rowBytes = RasterBuffer_RowBytes(depth, width);
    if (rowBytes == 0 || rows <= 0)
        return false;
    try {
        buffer.data.assign(rowBytes * static_cast<size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
        buffer.data.clear();
        return false;
    }
    // Set only once the memory is there: after a failed allocation the old bounds stay while data
    // is empty.
    buffer.top = 0;
    buffer.left = 0;
    buffer.bottom = rows;
    buffer.right = static_cast<int>(width);
    buffer.rowBytes = rowBytes;
    buffer.depth = depth;
    return true;
}
