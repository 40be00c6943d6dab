// The raster commands of the image blocks: each block's images opened, one raster buffer per
// plane, the commands that configure the image, set its resolution and position and start
// the raster, the rows handed to the row transfer in fills of 300, and the end of the
// raster. Also the printable width, from the parameter file or from the images' headers.
#pragma once

#include "qrvagen/ParamRecord.h"

#include <array>
#include <cstdint>

// The settings of the block being sent (replaced for each block).
struct VelaBlockSettings {
    int32_t colorSpace = -1, compressionMode = -1, numOfPlanes = -1;
    // K, C, M, Y, c, m, R, G, B, Gy, Pgy; -1 when the block does not give it.
    std::array<int8_t, 11> depths = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t resolutionH = -1, resolutionV = -1;
};

enum VelaDepth {
    kDepthK,
    kDepthC,
    kDepthM,
    kDepthY,
    kDepthc,
    kDepthm,
    kDepthR,
    kDepthG,
    kDepthB,
    kDepthGy,
    kDepthPgy
};

// The raster state of a freshly loaded library: no block settings, the printable width unset.
void VELA_ResetRasterState();

void VELA_SetPrintableWidth(int32_t width);
int32_t VELA_PrintableWidth();

// The block's raster settings, taken before it is sent.
void VELA_TakeBlockSettings(const ImageBlock& block);
const VelaBlockSettings& VELA_BlockSettings();

// Sends one block: 0 when it was sent, 1 when it could not be (an image that does not open,
// a buffer that cannot be had); the reason is reported and the job is abandoned.
int VELA_SendImageBlock(const ImageBlock& block);

void VELA_BeginImage(int32_t sameLayoutAsFirst, int32_t sameResolutionHAsFirst,
                     int32_t sameResolutionVAsFirst);
void VELA_WriteConfigureImageData();
void VELA_StartRaster();
void VELA_SkipRows(int32_t n);
void VELA_SkipRowsRelative(int32_t n);

// The widest image of every block (the Gy and Pgy images not looked at), from the images'
// headers; -1 when an image does not open or none gives a width (reported).
int32_t VELA_PrescanPrintableWidth(const ParamRecord& record);
