// The caption strips of an ink test print: a text drawn with the Windows GDI into a 24-bit
// BMP file as wide as the text and as high as the caption canvas, at 300 dpi.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Colours are three bytes in blue, green, red order.
struct CaptionColour {
    uint8_t blue, green, red;
};
constexpr CaptionColour kCaptionBlack = {0, 0, 0};

// The height parameter every caller passes: a canvas of 10000 x 55 pixels.
constexpr int kCaptionHeightParameter = 600;

// Renders text into the BMP file fileName (created anew). The text is cut at the canvas's
// right edge. False when the file could not be made or written (none is then left behind).
bool WriteTextBitmap(const char* fileName, const char* text, CaptionColour colour,
                     int heightParameter);

// A 24-bit bottom-up header of that size at 300 dpi, rows padded to 4 bytes.
void InitCaptionBitmapHeader(BITMAPINFOHEADER* header, int width, int height);
// Draws text at (0, 0) in the caption font of that height; extent receives its size.
void DrawCaptionText(HDC dc, int fontHeight, const char* text, CaptionColour colour, SIZE* extent);
// Every 3-byte group of the byteCount pixel bytes that equals key becomes colour.
void ReplaceColour(uint8_t* pixels, size_t byteCount, CaptionColour key, CaptionColour colour);
