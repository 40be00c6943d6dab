// CGdi_Tiff: the image work of an ink test print over GDI+. An object brackets the GDI+
// session (started when it is made, shut down when it goes); the token is one static value,
// so objects are used one at a time. It converts images into uncompressed 24-bit TIFF files
// at a job's resolution and answers what the test print asks of image files: their size in
// centimetres, their pixel format and whether a TIFF is uncompressed.
//
// Sizes taken from a file are checked before they are used: a resolution of 0 counts as
// 72 dpi everywhere, and an image whose converted size or size in centimetres would not fit
// the program's integer sizes is refused.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>

// The largest image side, in centimetres, that the test print lays out: its tenths of a
// millimetre for five stacked images still fit a 32-bit size.
constexpr double kMaxImageSideCm = 2147483.0;

// The arithmetic behind the class, on what GDI+ reports of an image: a resolution of 0 is
// 72 dpi; a negative or undefined one is refused (false, 0).
bool UsableDpi(double reported, double* dpi);
// A side of pixels at sourceDpi converted to targetDpi, truncated; 0 when it is below one
// pixel or beyond an int.
int ScaledSide(uint32_t pixels, int targetDpi, double sourceDpi);
// A side of pixels at dpi in centimetres; false (0) beyond kMaxImageSideCm.
bool SideCm(uint32_t pixels, double dpi, double* cm);

class CGdi_Tiff {
public:
    CGdi_Tiff();
    virtual ~CGdi_Tiff();
    CGdi_Tiff(const CGdi_Tiff&) = delete;
    CGdi_Tiff& operator=(const CGdi_Tiff&) = delete;

    // The source scaled to xDpi x yDpi (its size in inches kept) into a 3-sample 24-bit TIFF
    // without compression at targetPath. 1 written; 0 when the source is missing (the target
    // is then not touched), cannot be loaded, has an unusable resolution, would not fit, or
    // the save failed.
    int SaveImageAsTiff(int xDpi, int yDpi, const char* sourcePath, const char* targetPath);

    // Width and height in centimetres; 0 and 0 (false) when the image cannot be loaded or its
    // size is refused.
    bool GetImageSizeCm(const char* path, double* width, double* height);
    // {0, 0, 1 + whole centimetres of the width, 1 + those of the height}; from sizes of 0
    // (false) when GetImageSizeCm gives none.
    bool GetImageRectCm(const char* path, RECT* rect);

    // True when the image loads and its pixel format is 24-bit RGB.
    bool IsRgb24Image(const char* path);
    // True when the file is a TIFF whose first image directory holds Compression (259) = 1.
    static bool IsUncompressedTiff(const char* path);

    // Index and class id of the GDI+ encoder of a MIME type; -1 when there is none.
    static int GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid);

    // In the TIFF's byte order: 'I' little-endian, anything else big-endian; 0 when the read
    // fails.
    static uint32_t ReadTiffU32(std::FILE* file, char byteOrder);
    static uint16_t ReadTiffU16(std::FILE* file, char byteOrder);

private:
    static ULONG_PTR s_token;
};
