// A reader of baseline TIFF files for the tests, written from the format: the first image
// directory's tags and, for an uncompressed image, its pixels row by row. It shares no code
// with the program's image handling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct TiffImage {
    bool read = false; // the header and first directory could be read
    bool bigEndian = false;
    uint32_t width = 0, height = 0;
    uint32_t samplesPerPixel = 1; // the tag's default
    std::vector<uint32_t> bitsPerSample;
    uint32_t compression = 0; // 0: no tag
    uint32_t photometric = 0;
    double xResolution = 0, yResolution = 0; // 0: no tag
    uint32_t resolutionUnit = 2;
    // Uncompressed 8-bit images only: width x samplesPerPixel bytes per row, top row first.
    std::vector<std::vector<uint8_t>> rows;
};

TiffImage ReadTiff(const std::string& bytes);
TiffImage ReadTiffFile(const std::string& path);

} // namespace testing_support
