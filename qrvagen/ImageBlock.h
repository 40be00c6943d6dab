// One [Image] block of the parameter file: where the image stands, the files of its planes,
// colour space, compression, planes, pixel depths, quantisation tables, resolution and the
// data-format code the raster writer acts on. Numbers are -1 while unset.
#pragma once

#include <cstdint>
#include <string>

// The sign of a position or offset that no line gave. A line can give any 32-bit position,
// -1 included, so whether one was given is told by its sign alone: +1 '+', -1 '-', 0 none.
constexpr int32_t kPositionNotGiven = INT32_MIN;

inline bool ImageBlock_PositionGiven(int32_t sign) {
    return sign != kPositionNotGiven;
}

// Depths beyond this do not fit the signed byte the raster settings keep a depth in.
constexpr int32_t kMaxPixelDepth = 127;

// Quantisation tables are named by their number of levels: 0 none, 3, 4, 5, 6 or 16; the
// all-bits-set mark tells the raster writer to send K index values as they stand.
constexpr int32_t kIndexLevelNone = 0;
constexpr int32_t kIndexLevelAllBitsSet = -1;

// The 256 entries of the table for `levels` levels (entry v is v * levels / 256), or null
// for a number of levels that has no table.
const uint8_t* QuantisationTable_ForLevels(int32_t levels);

struct ImageBlock {
    int32_t DataFormat = -1;
    int32_t StartingPositionX = -1, StartingPositionY = -1;
    int32_t StartingPositionXSign = kPositionNotGiven, StartingPositionYSign = kPositionNotGiven;
    int32_t YOffset = -1, YOffsetSign = kPositionNotGiven;
    int32_t YOffsetC = -1, YOffsetCPositioned = -1;
    int32_t YOffsetCSign = kPositionNotGiven, YOffsetCPositionedSign = kPositionNotGiven;
    std::string ImageFileCMYK, ImageFileK, ImageFileC, ImageFileM, ImageFileY, ImageFilec,
        ImageFilem, ImageFileRGB, ImageFileGy, ImageFilePgy, ImageFileR, ImageFileG, ImageFileB;
    int32_t ColorSpace = -1, CompressionMode = -1, NumOfPlanes = -1;
    int32_t PixelDepthK = -1, PixelDepthC = -1, PixelDepthM = -1, PixelDepthY = -1,
            PixelDepthc = -1, PixelDepthm = -1, PixelDepthR = -1, PixelDepthG = -1,
            PixelDepthB = -1, PixelDepthGy = -1, PixelDepthPgy = -1;
    int32_t IndexLevelK = kIndexLevelNone, IndexLevelC = kIndexLevelNone,
            IndexLevelM = kIndexLevelNone, IndexLevelY = kIndexLevelNone,
            IndexLevelc = kIndexLevelNone, IndexLevelm = kIndexLevelNone;
    int32_t GraphicResolutionH = -1, GraphicResolutionV = -1;
    int32_t SameLayoutAsFirst = -1, SameResolutionHAsFirst = -1, SameResolutionVAsFirst = -1;
};

inline void ImageBlock_Init(ImageBlock& block) {
    block = ImageBlock();
}
