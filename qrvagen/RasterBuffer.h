// The raster buffers of an image block: 300 rows of one plane at the plane's depth, filled
// by the image readers and sent by the row transfer. No Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kRasterRows = 300;

struct RasterBuffer {
    int top = 0, left = 0, bottom = kRasterRows, right = 0; // right = the image width
    size_t rowBytes = 0;                                    // stored row length (4-aligned)
    int depth = 0;
    std::vector<uint8_t> data; // rows * rowBytes bytes

    int Width() const { return right - left; }
    int Rows() const { return bottom - top; }
    uint8_t* Row(int i) { return data.data() + static_cast<size_t>(i) * rowBytes; }
    const uint8_t* Row(int i) const { return data.data() + static_cast<size_t>(i) * rowBytes; }
    // Bytes of a row that carry samples: (depth x width + 7) / 8.
    size_t PlaneRowLength() const;
};

// Stored row length for a depth and width, raised to a multiple of 4; 0 when the width is
// not positive or the row would not fit the address space.
size_t RasterBuffer_RowBytes(int depth, int64_t width);

// A zero-filled buffer of `rows` rows; false when the size is impossible or memory runs out.
bool RasterBuffer_Allocate(RasterBuffer& buffer, int depth, int64_t width, int rows = kRasterRows);
