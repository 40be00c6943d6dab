// Row transfer of an image block into the VELA stream: blank rows become row skips, every
// other row goes out plane by plane, each plane row as one transfer command compressed by
// the block's mode (0 none, 2 PackBits, 3 seed row, 128 PackBits block, 256 PackBits or
// seed row per row). Everything leaves through QRVA_WriteData. One block at a time; the
// transfer state is library-wide like the rest of the job state. Several planes in modes 2, 3
// and 256 are encoded on threads of the block's own, which end with its buffers; their rows
// still leave in order, from the caller's thread.
#pragma once

#include "qrvagen/RasterBuffer.h"

#include <cstddef>
#include <vector>

// One node of the block's plane list, in sending order (K, C, c, M, m, Y, Gy, Pgy, R, G, B).
// A plane without a buffer sends empty rows.
struct PlaneNode {
    const RasterBuffer* buffer = nullptr;
    int depth = 0;
};
using PlaneList = std::vector<PlaneNode>;

// The block's settings the transfer acts on.
struct VelaRowSettings {
    int dataFormat = 0;     // group code (2000, 3000, 4000, 5000, 10000) + compression mode
    int numOfPlanes = 0;    // NumOfPlanes of the block
    int printableWidth = 0; // pixels; the head of every PackBits block
};

// The transfer state of a freshly loaded library.
void VELA_ResetRowTransfer();

// A block begins: its settings, no rows waiting to be skipped, and the mode its raster start
// announced (2 for mode 256, the mode itself otherwise).
void VELA_BeginRowTransfer(const VelaRowSettings& settings);

// The mode of the last "\033*b%dM" of the block.
int VELA_AnnouncedCompression();

// The output buffer, the interleave rows and the PackBits block for the planes; 0, or 1
// when memory runs out.
int VELA_AllocRowBuffers(const PlaneList& planes, int dataFormat);

// Sends rows 0 to n - 1 of the planes' buffers (one fill of at most 300 rows).
void VELA_SendRows(const PlaneList& planes, int n, int dataFormat);

// Sends "\033*b%dM" when the mode differs from the announced one.
void VELA_SetCompression(int mode);

void VELA_FreeRowBuffers(int dataFormat);
