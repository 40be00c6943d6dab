/*
 * Sends an image block as raster data. VELA_SendImageBlock opens the images, gives their planes
 * buffers, writes settings and positions, and then repeats a cycle: FillPass reads the images'
 * next rows into the plane buffers and VELA_SendRows sends them, until a pass delivers none.
 * Depths, resolution and printable width come from g_raster and not from the block passed in, so
 * VELA_TakeBlockSettings and VELA_SetPrintableWidth have to run first.
 */
#include "qrvagen/VelaRaster.h"

#include "qrvagen/ImageInput.h"
#include "qrvagen/QrvaWriter.h"
#include "qrvagen/VelaRowTransfer.h"
#include "qrvagen/WriterMessages.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace {

struct RasterState {
    VelaBlockSettings block;
    int32_t printableWidth = -1;
};

RasterState g_raster;

using B = ImageBlock;
using ImagePtr = std::unique_ptr<ImageFile>;

int32_t Depth(VelaDepth plane) {
    return g_raster.block.depths[plane];
}

// A depth that is not set is sent as 0.
uint8_t DepthByte(VelaDepth plane) {
    return Depth(plane) < 0 ? 0 : static_cast<uint8_t>(Depth(plane));
}

// One image of the block, opened; false when it does not open or its reader refused it
// (reported).
bool OpenImage(const std::string& path, ImagePtr& image) {
    // An empty path is success with image left null, so callers have to test the pointer before
    // they use it.
    if (path.empty())
        return true;
    if (Image_TypeByExtension(path) == 0) {
        std::fprintf(QG_Err(),
                     "ERROR!: Can't open file \"%s\" as an image: only BMP and TIFF files are "
                     "read.\n",
                     path.c_str());
        return false;
    }
    image = Image_OpenByExtension(path);
    return image && image->readable; // the reader reported why
}

// The images of a block and the plane each feeds.
struct BlockImages {
    ImagePtr cmyk, k, c, m, y, lc, lm, rgb, gy, pgy, r, g, b;

    bool Open(const ImageBlock& block) {
        // A CMYK image replaces the four single files, which are then not opened. The RGB image
        // also wins over R, G and B in Source and FillPass, but those three still have to open if
        // they are named.
        if (!block.ImageFileCMYK.empty()) {
            if (!OpenImage(block.ImageFileCMYK, cmyk))
                return false;
        } else if (!OpenImage(block.ImageFileK, k) || !OpenImage(block.ImageFileC, c) ||
                   !OpenImage(block.ImageFileM, m) || !OpenImage(block.ImageFileY, y)) {
            return false;
        }
        return OpenImage(block.ImageFilec, lc) && OpenImage(block.ImageFilem, lm) &&
               OpenImage(block.ImageFileRGB, rgb) && OpenImage(block.ImageFileGy, gy) &&
               OpenImage(block.ImageFilePgy, pgy) && OpenImage(block.ImageFileR, r) &&
               OpenImage(block.ImageFileG, g) && OpenImage(block.ImageFileB, b);
    }

    // An image whose rows could not all be delivered: the block would go out with rows
    // missing.
    bool Failed() const {
        for (const ImagePtr* image : {&cmyk, &k, &c, &m, &y, &lc, &lm, &rgb, &gy, &pgy, &r, &g, &b})
            if (*image && (*image)->failed)
                return true;
        return false;
    }

    // The image whose rows fill `plane`, or null.
    ImageFile* Source(VelaDepth plane) const {
        // The choice between a combined and a single image must match FillPass: Allocate sizes a
        // plane's buffer by the width of the image returned here, and FillPass picks the image
        // that fills it.
        switch (plane) {
        case kDepthK:
            return cmyk ? cmyk.get() : k.get();
        case kDepthC:
            return cmyk ? cmyk.get() : c.get();
        case kDepthM:
            return cmyk ? cmyk.get() : m.get();
        case kDepthY:
            return cmyk ? cmyk.get() : y.get();
        case kDepthc:
            return lc.get();
        case kDepthm:
            return lm.get();
        case kDepthR:
            return rgb ? rgb.get() : r.get();
        case kDepthG:
            return rgb ? rgb.get() : g.get();
        case kDepthB:
            return rgb ? rgb.get() : b.get();
        case kDepthGy:
            return gy.get();
        case kDepthPgy:
            return pgy.get();
        }
        return nullptr;
    }
};

// VELA_TakeBlockSettings and SetTargets fill arrays by position in this order and read them by
// plane, so the VelaDepth values have to follow it too.
constexpr VelaDepth kAllPlanes[11] = {kDepthK, kDepthC, kDepthM, kDepthY,  kDepthc,  kDepthm,
                                      kDepthR, kDepthG, kDepthB, kDepthGy, kDepthPgy};
// The order in which a row's planes are sent.
constexpr VelaDepth kSendingOrder[11] = {kDepthK,  kDepthC,   kDepthc, kDepthM, kDepthm, kDepthY,
                                         kDepthGy, kDepthPgy, kDepthR, kDepthG, kDepthB};

const uint8_t* TableOf(int32_t levels) {
    return levels == kIndexLevelAllBitsSet ? nullptr : Image_LevelTable(levels);
}

// The targets and the result of List point into buffers, so the object must stay in place once
// SetTargets has run.
struct BlockPlanes {
    RasterBuffer buffers[11];
    bool has[11] = {};
    PlaneTarget targets[11];

    RasterBuffer* Buffer(VelaDepth p) { return has[p] ? &buffers[p] : nullptr; }

    // A buffer for every plane that has a depth and an open image to fill it.
    bool Allocate(const BlockImages& images) {
        for (VelaDepth p : kAllPlanes) {
            const ImageFile* source = images.Source(p);
            if (Depth(p) < 1 || !source)
                continue;
            if (!RasterBuffer_Allocate(buffers[p], Depth(p), source->width)) {
                QG_ReportError("QZewGWorld failed.", ENOMEM, "..\\qrvagen\\QZGWorldLib", 79);
                return false;
            }
            has[p] = true;
        }
        return true;
    }

    // Must follow Allocate, because Buffer reads has.
    void SetTargets(const ImageBlock& block) {
        // Six levels are given and the other five are zero; the test for kDepthm below keeps those
        // from being looked up, so the planes from R on get no table.
        const int32_t levels[11] = {block.IndexLevelK, block.IndexLevelC, block.IndexLevelM,
                                    block.IndexLevelY, block.IndexLevelc, block.IndexLevelm};
        for (VelaDepth p : kAllPlanes)
            targets[p] = {Buffer(p), p <= kDepthm ? TableOf(levels[p]) : nullptr, false};
        // The gray format's K plane at depth 8 or 10 keeps the light values.
        targets[kDepthK].keepLight =
            block.DataFormat / 1000 == 2 && block.IndexLevelK == kIndexLevelAllBitsSet;
    }

    // A plane that has a depth but no image is still listed, with a null buffer.
    PlaneList List() {
        PlaneList list;
        for (VelaDepth p : kSendingOrder)
            if (Depth(p) >= 1)
                list.push_back({Buffer(p), Depth(p)});
        return list;
    }
};

// One fill: every image delivers its next rows into its planes' buffers; the rows of the
// pass are the most any image delivered.
int FillPass(const BlockImages& images, BlockPlanes& planes) {
    // The pass is as long as its longest image: if K delivers 64 rows and C delivers 20, the
    // result is 64.
    int rows = 0;
    const auto single = [&](ImageFile* image, VelaDepth p) {
        if (image && planes.has[p])
            rows = std::max(rows, Image_ReadBlock(*image, planes.targets[p]));
    };
    if (images.cmyk) {
        if (planes.has[kDepthK] || planes.has[kDepthC] || planes.has[kDepthM] ||
            planes.has[kDepthY]) {
            const PlaneTarget kcmy[4] = {planes.targets[kDepthK], planes.targets[kDepthC],
                                         planes.targets[kDepthM], planes.targets[kDepthY]};
            rows = std::max(rows, Image_ReadCmykBlock(*images.cmyk, kcmy));
        }
    } else {
        single(images.k.get(), kDepthK);
        single(images.c.get(), kDepthC);
        single(images.m.get(), kDepthM);
        single(images.y.get(), kDepthY);
    }
    single(images.lc.get(), kDepthc);
    single(images.lm.get(), kDepthm);
    single(images.gy.get(), kDepthGy);
    single(images.pgy.get(), kDepthPgy);
    if (images.rgb) {
        if (planes.has[kDepthR] || planes.has[kDepthG] || planes.has[kDepthB])
            rows =
                std::max(rows, Image_ReadRgbBlock(*images.rgb, planes.Buffer(kDepthR),
                                                  planes.Buffer(kDepthG), planes.Buffer(kDepthB)));
    } else {
        single(images.r.get(), kDepthR);
        single(images.g.get(), kDepthG);
        single(images.b.get(), kDepthB);
    }
    return rows;
}

// A position: absolute when written without a sign, relative when written with one.
void Position(int32_t value, int32_t sign, char axis) {
    if (!ImageBlock_PositionGiven(sign))
        return;
    // %d prints a minus but no plus, so a positive relative value needs the + written out: 30
    // gives "+30X", -30 gives "-30X". A relative 0 is not sent.
    if (sign == 0)
        QRVA_WriteDataF("\033*p%d%c", value, axis);
    else if (value > 0)
        QRVA_WriteDataF("\033*p+%d%c", value, axis);
    else if (value < 0)
        QRVA_WriteDataF("\033*p%d%c", value, axis);
}

void Offset(int32_t value, int32_t sign) {
    if (sign == 0)
        VELA_SkipRows(value);
    else if (sign == 1)
        VELA_SkipRowsRelative(value);
}

} // namespace

void VELA_ResetRasterState() {
    g_raster = RasterState();
}

void VELA_SetPrintableWidth(int32_t width) {
    g_raster.printableWidth = width;
}

int32_t VELA_PrintableWidth() {
    return g_raster.printableWidth;
}

void VELA_TakeBlockSettings(const ImageBlock& b) {
    VelaBlockSettings& s = g_raster.block;
    s.colorSpace = b.ColorSpace;
    s.compressionMode = b.CompressionMode;
    s.numOfPlanes = b.NumOfPlanes;
    const int32_t depths[11] = {b.PixelDepthK, b.PixelDepthC,  b.PixelDepthM,  b.PixelDepthY,
                                b.PixelDepthc, b.PixelDepthm,  b.PixelDepthR,  b.PixelDepthG,
                                b.PixelDepthB, b.PixelDepthGy, b.PixelDepthPgy};
    // The narrowing keeps -1, which VELA_WriteConfigureImageData tests for as a depth that is not
    // set.
    for (int i = 0; i < 11; ++i)
        s.depths[i] = static_cast<int8_t>(depths[i]);
    s.resolutionH = b.GraphicResolutionH;
    s.resolutionV = b.GraphicResolutionV;
}

const VelaBlockSettings& VELA_BlockSettings() {
    return g_raster.block;
}

void VELA_WriteConfigureImageData() {
    const VelaBlockSettings& s = g_raster.block;
    const uint8_t cs = static_cast<uint8_t>(s.colorSpace);
    const uint8_t planes = static_cast<uint8_t>(s.numOfPlanes);
    // The two tests differ for depth 0: set counts it as given, above0 does not. With color space
    // 2 and a K depth, an R depth of 0 is thus enough to choose the six-byte form over the K-only
    // one.
    const auto set = [](VelaDepth p) { return Depth(p) != -1; };
    const auto above0 = [](VelaDepth p) { return Depth(p) > 0; };
    std::vector<uint8_t> data;
    if (s.colorSpace == 2 && above0(kDepthK) && !set(kDepthR) && !set(kDepthG) && !set(kDepthB)) {
        data = {2, 1, 0, 0, 0, 0, DepthByte(kDepthK), 0, 0, 0};
    } else if (s.colorSpace == 2 || s.colorSpace == 18) {
        data = {cs, planes, 0, DepthByte(kDepthR), DepthByte(kDepthG), DepthByte(kDepthB)};
    } else {
        data = {cs,
                planes,
                0,
                DepthByte(kDepthR),
                DepthByte(kDepthG),
                DepthByte(kDepthB),
                DepthByte(kDepthK),
                DepthByte(kDepthC),
                DepthByte(kDepthM),
                DepthByte(kDepthY)};
        // The data grows in steps: ten bytes, twelve with c and m, fourteen with Gy and Pgy as
        // well. Color space 5 with these seven depths above 0 gives 14; Pgy is not among them and
        // goes out as 0 when it is not set.
        const bool seven = above0(kDepthK) && above0(kDepthC) && above0(kDepthM) &&
                           above0(kDepthY) && above0(kDepthc) && above0(kDepthm) &&
                           above0(kDepthGy);
        if ((s.colorSpace == 5 && seven) || (set(kDepthc) && set(kDepthm))) {
            data.push_back(DepthByte(kDepthc));
            data.push_back(DepthByte(kDepthm));
        }
        if (s.colorSpace == 5 && seven) {
            data.push_back(DepthByte(kDepthGy));
            data.push_back(DepthByte(kDepthPgy));
        }
    }
    QRVA_WriteDataF("\033*v%uW", static_cast<unsigned>(data.size()));
    QRVA_WriteData(data.data(), data.size());
}

void VELA_BeginImage(int32_t sameLayoutAsFirst, int32_t sameResolutionHAsFirst,
                     int32_t sameResolutionVAsFirst) {
    if (sameLayoutAsFirst != 1)
        VELA_WriteConfigureImageData();
    // Both flags must be 1 for the resolution to be left out; when one axis differs, both are sent
    // again. 600 by 600 takes the single command, 600 by 1200 the X and Y pair.
    if (sameResolutionHAsFirst == 1 && sameResolutionVAsFirst == 1)
        return;
    const VelaBlockSettings& s = g_raster.block;
    if (s.resolutionH == s.resolutionV)
        QRVA_WriteDataF("\033*t%dR", s.resolutionH);
    else
        QRVA_WriteDataF("\033$r%dX\033$r%dY", s.resolutionH, s.resolutionV);
}

void VELA_StartRaster() {
    // The 5 counts the escape as one byte and leaves out the terminating zero; it must change with
    // the text.
    QRVA_WriteData("\033*r1A", 5);
    QRVA_WriteDataF("\033*b%dM", VELA_AnnouncedCompression());
}

void VELA_SkipRows(int32_t n) {
    if (n >= 0)
        QRVA_WriteDataF("\033*b%dY", n);
}

void VELA_SkipRowsRelative(int32_t n) {
    // Zero is written without the plus sign, and a negative count sends nothing.
    if (n > 0)
        QRVA_WriteDataF("\033*b+%dY", n);
    else if (n == 0)
        QRVA_WriteData("\033*b0Y", 5);
}

int VELA_SendImageBlock(const ImageBlock& block) {
    BlockImages images;
    // Opening and allocating come before the first write, so a block that fails in either has put
    // nothing into the stream.
    if (!images.Open(block))
        return 1;
    auto planes = std::make_unique<BlockPlanes>();
    if (!planes->Allocate(images))
        return 1;
    planes->SetTargets(block);

    VELA_BeginImage(block.SameLayoutAsFirst, block.SameResolutionHAsFirst,
                    block.SameResolutionVAsFirst);
    // The order shapes the output: YOffsetC, the position and YOffsetCPositioned go out before the
    // raster starts, YOffset after it.
    Offset(block.YOffsetC, block.YOffsetCSign);
    Position(block.StartingPositionX, block.StartingPositionXSign, 'X');
    Position(block.StartingPositionY, block.StartingPositionYSign, 'Y');
    Offset(block.YOffsetCPositioned, block.YOffsetCPositionedSign);
    VelaRowSettings rows;
    rows.dataFormat = block.DataFormat;
    rows.numOfPlanes = g_raster.block.numOfPlanes;
    rows.printableWidth = g_raster.printableWidth;
    VELA_BeginRowTransfer(rows);
    VELA_StartRaster();
    Offset(block.YOffset, block.YOffsetSign);

    // Built once, as the passes refill the same buffers. planes is declared before held and so is
    // destroyed after it: the encoders' threads have ended before the plane buffers go.
    const PlaneList list = planes->List();
    if (VELA_AllocRowBuffers(list, block.DataFormat) != 0) {
        std::fputs("Memory Full.\n", QG_Err());
        return 1;
    }
    // The row buffers and the encoders' threads end with the block on every way out, a
    // failure thrown by a write included: no thread of the library outlives its job.
    struct RowBuffersHeld {
        int dataFormat;
        ~RowBuffersHeld() { VELA_FreeRowBuffers(dataFormat); }
    } held{block.DataFormat};
    for (;;) {
        const int n = FillPass(images, *planes);
        // Tested before the row count, because 0 rows from a failed image would look like the
        // normal end of the block. The rows of a failed pass are not sent.
        if (images.Failed())
            return 1;
        if (n < 1)
            break;
        VELA_SendRows(list, n, block.DataFormat);
    }
    QRVA_WriteData("\033*rC", 4);
    return 0;
}

int32_t VELA_PrescanPrintableWidth(const ParamRecord& record) {
    int32_t widest = -1;
    for (const ImageBlock& block : record.ImageBlocks) {
        const std::string* names[] = {&block.ImageFileCMYK, &block.ImageFileK,   &block.ImageFileC,
                                      &block.ImageFileM,    &block.ImageFileY,   &block.ImageFilec,
                                      &block.ImageFilem,    &block.ImageFileRGB, &block.ImageFileR,
                                      &block.ImageFileG,    &block.ImageFileB};
        // One image is held at a time, released at the end of its turn. Widths of 2400, 4800 and
        // 3000 give 4800, but an image that does not open ends the search whatever was found
        // before.
        for (const std::string* name : names) {
            ImagePtr image;
            if (!OpenImage(*name, image))
                return -1;
            // A width above INT32_MAX is capped before the cast, which could otherwise make it
            // negative.
            if (image)
                widest = std::max(
                    widest, static_cast<int32_t>(std::min<uint32_t>(image->width, INT32_MAX)));
        }
    }
    // Also catches images whose width is 0, so the result is either above 0 or -1.
    if (widest <= 0) {
        std::fputs("ERROR!: The printable width is unknown: no image gives it and "
                   "PrintableWidthInPixel is not set.\n",
                   QG_Err());
        return -1;
    }
    return widest;
}
