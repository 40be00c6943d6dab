// Inside the image readers: one row of an image file as samples, and its conversion into a
// row of a raster buffer at the plane's depth. Shared by the TIFF and BMP readers.
#pragma once

#include "qrvagen/ImageInput.h"

#include <cstdint>
#include <functional>

struct SourceRow {
    const uint8_t* bytes = nullptr;
    uint32_t width = 0;
    int channels = 1;
    int sampleBits = 8;     // 1, 8 or 16 are read; others are unsupported
    bool bigEndian = false; // 16-bit samples
};

// Rows `from` to the buffer's end hold `value`: what a fill leaves of them is blank.
void Image_FillRows(RasterBuffer& buffer, int from, uint8_t value);

// One channel of the row into row `rowIndex` of the plane; `inkValues` when the file holds
// ink values already. Whatever the row's pixels leave of it is blank (0x00, or 0xFF for a
// plane of light values); false for a depth combination that is not supported, and the
// row is blank.
bool Image_ConvertPlaneRow(const SourceRow& row, int channel, bool inkValues,
                           const PlaneTarget& plane, int rowIndex);

// Channels `order[0..2]` of the row into the R, G and B planes (light values, blank 0xFF).
// Depth 12 only when `allowDepth12`.
bool Image_ConvertRgbRow(const SourceRow& row, const int order[3], RasterBuffer* const planes[3],
                         int rowIndex, bool allowDepth12);

// Rows 0 to n - 1 of the image's next fill, whose stored rows take `fillBytes` of the file:
// `rowAt(file, i)` gives row i's stored bytes read through `file` (nullptr: they lie outside
// it), `convert(bytes, i)` puts them into the planes (false: a depth no plane takes). A fill
// that spans more than a window of a file on disk is read in parts at once, the first by the
// caller through the image's own reader, each later part by one of the image's helpers. The
// rows delivered are those before the first that fails, which alone is reported, as `reader`
// reports (the rows after it are the caller's to blank); it fails the image. `what` names what
// the rows are read from ("rows", "strips"). Rows that can only be read in order give a
// `fillBytes` of 0: the caller reads them alone, first to last.
int Image_ConvertRows(ImageFile& image, int n, uint64_t fillBytes,
                      const std::function<const uint8_t*(BoundedReader&, int)>& rowAt,
                      const std::function<bool(const uint8_t*, int)>& convert, const char* reader,
                      const char* what);
