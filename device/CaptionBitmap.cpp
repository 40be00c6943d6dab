/*
 * Draws a text into an off-screen bitmap and saves the part it covers as a BMP file.
 * WriteTextBitmap prepares a white canvas, lets DrawCaptionText draw and measure the text, copies
 * the rows cropped to that width, recolours them with ReplaceColour and writes the headers and
 * pixels itself. Canvas and file are both bottom-up with rows padded by RowBytes, so rows are
 * copied in order without flipping.
 */
#include "device/CaptionBitmap.h"

#include "base/BitmapUtil.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr char kCaptionFace[] = "MS-UI-Gothic";
constexpr int kCaptionDpi = 300;

// Rounds a row up to a multiple of 4 bytes, as BMP rows require: 5 pixels take 15 bytes and occupy
// 16, while 4 pixels fill their 12 exactly.
size_t RowBytes(int width) {
    return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
}

// A write that succeeds but stores fewer bytes than asked counts as a failure.
bool WriteAll(HANDLE file, const void* data, DWORD count) {
    DWORD written = 0;
    return ::WriteFile(file, data, count, &written, nullptr) && written == count;
}

} // namespace

void InitCaptionBitmapHeader(BITMAPINFOHEADER* header, int width, int height) {
    FillBitmapInfoHeader(header, width, height, 24, kCaptionDpi);
}

// A null text is drawn as an empty one. The font is put back afterwards, but the mapping mode,
// background mode, alignment and text colour stay changed in dc.
void DrawCaptionText(HDC dc, int fontHeight, const char* text, CaptionColour colour, SIZE* extent) {
    const char* drawn = text ? text : "";
    const int length = static_cast<int>(std::strlen(drawn));
    ::SetMapMode(dc, MM_TEXT);
    ::SetBkMode(dc, TRANSPARENT);
    // A positive height is the character cell's height, not the letters' own, so a line created
    // with the canvas height fits the canvas.
    HFONT font = ::CreateFontA(fontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               VARIABLE_PITCH, kCaptionFace);
    HGDIOBJ previous = font ? ::SelectObject(dc, font) : nullptr;
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(dc, drawn, length, &size);
    ::SetTextAlign(dc, TA_LEFT | TA_TOP);
    ::SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
    ::TextOutA(dc, 0, 0, drawn, length);
    // The font must be out of the device context before it is deleted.
    if (previous)
        ::SelectObject(dc, previous);
    if (font)
        ::DeleteObject(font);
    if (extent)
        *extent = size;
}

void ReplaceColour(uint8_t* pixels, size_t byteCount, CaptionColour key, CaptionColour colour) {
    if (!pixels)
        return;
    // Steps by whole pixels, so pixels must start on a pixel boundary. One or two bytes left over
    // at the end are not touched: of 8 bytes, the last two stay as they are.
    for (size_t i = 0; i + 3 <= byteCount; i += 3) {
        if (pixels[i] == key.blue && pixels[i + 1] == key.green && pixels[i + 2] == key.red) {
            pixels[i] = colour.blue;
            pixels[i + 1] = colour.green;
            pixels[i + 2] = colour.red;
        }
    }
}

bool WriteTextBitmap(const char* fileName, const char* text, CaptionColour colour,
                     int heightParameter) {
    // Integer division rounds down: 600 gives 10000 x 55 and 300 gives 5000 x 27. Below 11 the
    // height becomes 0 and the call is refused.
    const int canvasWidth = heightParameter * 10000 / 600;
    const int canvasHeight = heightParameter * 55 / 600;
    if (!fileName || canvasWidth <= 0 || canvasHeight <= 0)
        return false;

    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!dc)
        return false;
    BITMAPINFO canvasInfo = {};
    InitCaptionBitmapHeader(&canvasInfo.bmiHeader, canvasWidth, canvasHeight);
    // This memory belongs to the DIB section and goes away with it, so the rows have to be copied
    // out before the canvas is deleted.
    void* bits = nullptr;
    HBITMAP canvas = ::CreateDIBSection(dc, &canvasInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!canvas || !bits) {
        if (canvas)
            ::DeleteObject(canvas);
        ::DeleteDC(dc);
        return false;
    }
    // Sets every pixel to white, the background the transparent text is drawn on.
    std::memset(bits, 0xFF, RowBytes(canvasWidth) * canvasHeight);
    HGDIOBJ previous = ::SelectObject(dc, canvas);
    SIZE extent = {0, 0};
    // GDI may batch its drawing, so the flush that follows is needed before the bits are read
    // directly.
    DrawCaptionText(dc, canvasHeight, text, colour, &extent);
    ::GdiFlush();

    // The file holds only the text's width, cut at the canvas's edge so that a long text
    // never reads past the canvas; an empty text still gives a blank strip to print.
    const int width = std::max(1, std::min(static_cast<int>(extent.cx), canvasWidth));
    const size_t rowBytes = RowBytes(width);
    // The zero fill supplies the padding bytes, because the loop copies only the pixel bytes of
    // each row.
    std::vector<uint8_t> pixels(rowBytes * canvasHeight, 0);
    const uint8_t* canvasRows = static_cast<const uint8_t*>(bits);
    for (int row = 0; row < canvasHeight; ++row) {
        uint8_t* target = pixels.data() + rowBytes * row;
        std::memcpy(target, canvasRows + RowBytes(canvasWidth) * row,
                    static_cast<size_t>(width) * 3);
        // Row by row, so that the padding never shifts the 3-byte groups of the next row.
        ReplaceColour(target, static_cast<size_t>(width) * 3, kCaptionBlack, colour);
    }
    ::SelectObject(dc, previous);
    ::DeleteObject(canvas);
    ::DeleteDC(dc);

    BITMAPINFOHEADER info;
    InitCaptionBitmapHeader(&info, width, canvasHeight);
    BITMAPFILEHEADER head = {};
    head.bfType = 0x4D42; // "BM"
    // The pixels follow the two headers directly, at 14 + 40 = 54 bytes. A strip of 100 x 55 has
    // 300-byte rows, giving 16,500 pixel bytes and a file size of 16,554.
    head.bfOffBits = sizeof head + sizeof info;
    head.bfSize = static_cast<DWORD>(head.bfOffBits + pixels.size());
    HANDLE file = ::CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool written = WriteAll(file, &head, sizeof head) && WriteAll(file, &info, sizeof info) &&
                         WriteAll(file, pixels.data(), static_cast<DWORD>(pixels.size()));
    // The file is closed even after a failed write: it was opened without sharing, so it could not
    // be deleted while the handle is open.
    const bool closed = ::CloseHandle(file) != FALSE;
    if (!written || !closed) {
        // A caption cut short would print as a broken strip; none is better.
        ::DeleteFileA(fileName);
        return false;
    }
    return true;
}
