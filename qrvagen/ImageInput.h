// Image input of the job-data generator: baseline TIFF and Windows BMP files, read by our
// own readers (no image library) and delivered into the raster buffers of an image block,
// each sample converted to the depth of the plane it feeds. Opening a file reads its
// headers only; rows are read as the fills need them, through one window of the file (a fill
// of rows stored unchanged, in parts at once, through a window for each part), so the memory
// an image takes grows with its width, not its height. Every offset, strip and
// size is checked against the file's size in 64 bits: a damaged file is never read past its
// end. A file its reader refuses, rows that end early and samples no plane can take are
// reported by the reader and fail the image: a job must not go out with rows missing.
#pragma once

#include "qrvagen/BoundedReader.h"
#include "qrvagen/RasterBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum : uint32_t {
    kImageTypeTiff = 0x54494646, // 'TIFF'
    kImageTypeBmp = 0x424D5000,  // 'BMP' and a zero byte
};

// An opened image. An image whose header was refused stays open, delivers no rows and is
// not `readable`; one whose rows could not all be delivered has `failed` (both reported).
struct ImageFile {
    uint32_t type = 0;
    std::string path;
    BoundedReader file;
    uint32_t width = 0, height = 0;
    int bitsPerPixel = 0;
    size_t rowLength = 0;
    uint32_t rowsDelivered = 0;
    bool readable = false; // header and sizes accepted
    bool failed = false;   // rows ended early or did not fit their planes; none follow
    // Readers of the same file on threads of their own, which read the later parts of a fill's
    // rows while the caller reads the first: each thread's copy out of the system's file cache
    // and its split into planes then stay on one core. Made at the first fill that spans more
    // than a window of a file on disk; destroyed, their threads ended, before `file` closes.
    struct Helper {
        BoundedReader file;
        BackgroundTask task; // after the file: ends before the file closes
    };
    std::vector<std::unique_ptr<Helper>> helpers;
    bool helpersTried = false;
    virtual ~ImageFile() = default;
};

struct QZTiff : ImageFile {
    bool bigEndian = false;
    uint32_t compression = 1, photometric = 1, planarConfig = 1;
    uint64_t rowsPerStrip = 0; // 0: the whole image is one strip
    std::vector<uint64_t> stripOffsets;
    std::vector<uint32_t> bitsPerSample; // kept for arrays of 3 or more values
    std::vector<uint8_t> row;            // a PackBits row, decoded
    std::vector<uint64_t> rowOffsets;    // unchanged rows: where each row of the fill lies
    size_t strip = 0;
    uint64_t rowsLeftInStrip = 0;
    uint64_t position = 0; // read position in the current strip
    // PackBits decoder, kept across the rows of a strip.
    uint32_t repeatLeft = 0, literalLeft = 0;
    uint8_t repeatByte = 0;
};

struct QZWindowsBMP : ImageFile {
    uint32_t dataOffset = 0;
    size_t storedRowLength = 0;
    bool topDown = false; // a negative height in the header
};

// The quantisation table of `levels` levels (3, 4, 5, 6 or 16): entry v is v x levels / 256.
// nullptr for any other count.
const uint8_t* Image_LevelTable(int levels);

// Readers from a file (nullptr when it cannot be opened; reported) or from bytes in memory.
std::unique_ptr<QZTiff> QZTiff_New(const std::string& path);
std::unique_ptr<QZTiff> QZTiff_FromBytes(const std::string& path, std::vector<uint8_t> bytes);
std::unique_ptr<QZWindowsBMP> QZWindowsBMP_New(const std::string& path);
std::unique_ptr<QZWindowsBMP> QZWindowsBMP_FromBytes(const std::string& path,
                                                     std::vector<uint8_t> bytes);

// By the text after the path's last '.', upper-cased, of which four characters count: "BMP"
// is a BMP, "TIF" and "TIFF" a TIFF; anything else is no image (0).
uint32_t Image_TypeByExtension(const std::string& path);
// Opens the file by its type; nullptr for no image type or a file that does not open.
std::unique_ptr<ImageFile> Image_OpenByExtension(const std::string& path);
void Image_Close(std::unique_ptr<ImageFile>& image);

// One plane to fill: its buffer, its quantisation table (nullptr: the 4-level table for depth
// 2, the 16-level table for depth 4) and whether it keeps light values (the K plane of the
// gray format at depth 8 or 10: blank 0xFF, values unchanged).
struct PlaneTarget {
    RasterBuffer* buffer = nullptr;
    const uint8_t* table = nullptr;
    bool keepLight = false;
};

// Each fills its buffers with the image's next rows (what they leave of the buffer is blank:
// 0x00, or 0xFF for light-value planes) and returns the rows delivered, 0 at the end. A row
// that cannot be delivered is reported once and fails the image, which then ends.
int QZTiff_ReadNextRasterBlock(QZTiff& tiff, const PlaneTarget& plane);
// The K, C, M and Y planes (in this order; a plane without a buffer is left out) from one
// four-channel image, whose channels are stored C, M, Y, K: each row is read once.
int QZTiff_ReadNextRasterBlockCMYK(QZTiff& tiff, const PlaneTarget (&kcmy)[4]);
int QZTiff_ReadNextRasterBlockRGB(QZTiff& tiff, RasterBuffer* r, RasterBuffer* g, RasterBuffer* b);
int QZWindowsBMP_ReadNextRasterBlock(QZWindowsBMP& bmp, const PlaneTarget& plane);
int QZWindowsBMP_ReadNextRasterBlockRGB(QZWindowsBMP& bmp, RasterBuffer* r, RasterBuffer* g,
                                        RasterBuffer* b);

// The same by the image's type. A BMP cannot supply the planes of a four-channel image: it
// reports "*.BMP: unsupported file type." and fails.
int Image_ReadBlock(ImageFile& image, const PlaneTarget& plane);
int Image_ReadCmykBlock(ImageFile& image, const PlaneTarget (&kcmy)[4]);
int Image_ReadRgbBlock(ImageFile& image, RasterBuffer* r, RasterBuffer* g, RasterBuffer* b);
