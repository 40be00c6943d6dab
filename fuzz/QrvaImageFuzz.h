// The fuzz targets of the image readers: the first byte picks the plane depth and the way
// the rows are asked for, the rest is the image file. Raster blocks are read until the image
// ends, at most a few.
#pragma once

#include "qrvagen/ImageInput.h"

#include <cstdlib>
#include <memory>
#include <vector>

inline void ReadImageBlocks(ImageFile& image, uint8_t control) {
    static const int kDepths[] = {1, 2, 4, 8, 10, 12, 16, 3};
    const int depth = kDepths[control & 7];
    // The buffer is as wide as the job says; here as wide as the image, within reason, and
    // of fewer rows than a job's, so that a run stays short.
    const int64_t width = image.width ? (image.width < 1024 ? image.width : 1024) : 16;
    RasterBuffer planes[4];
    for (RasterBuffer& p : planes)
        if (!RasterBuffer_Allocate(p, depth, width, 16))
            return;
    for (int block = 0; block < 8; ++block) {
        int rows = 0;
        switch ((control >> 3) & 3) {
        case 0:
            rows = Image_ReadBlock(image, {&planes[0], nullptr, (control & 0x20) != 0});
            break;
        case 1:
            rows = Image_ReadChannelBlock(image, (control >> 6) & 3, {&planes[0]});
            break;
        default:
            rows = Image_ReadRgbBlock(image, &planes[0], &planes[1], &planes[2]);
            break;
        }
        if (rows < 0 || rows > planes[0].Rows())
            std::abort();
        if (rows == 0)
            break;
    }
}

// Opens the input's image with a reader from bytes (QZTiff_FromBytes, QZWindowsBMP_FromBytes)
// and reads it.
template <class Open>
int FuzzImageFile(const uint8_t* data, size_t size, const char* path, Open open) {
    if (size == 0)
        return 0;
    auto image = open(path, std::vector<uint8_t>(data + 1, data + size));
    if (image)
        ReadImageBlocks(*image, data[0]);
    return 0;
}
