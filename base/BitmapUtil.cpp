/*
 * Fills bitmap headers and grey palettes in the caller's memory and works out disabled-item
 * colours. PaletteSizeForBitCount is the one source of palette lengths, for biClrUsed as for the
 * grey ramp. GreyedColor reads the system colours on each call and blends each channel on its own.
 */
#include "base/BitmapUtil.h"

#include <cstring>

void FillBitmapInfoHeader(BITMAPINFOHEADER* header, int width, int height, int bitCount, int dpi) {
    if (!header)
        return;
    std::memset(header, 0, sizeof *header);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bitCount);
    header->biCompression = BI_RGB;
    // Bits round up to whole bytes, then to a multiple of 4: width 5 at 24 bits gives 15, then 16.
    long long rowBytes = (static_cast<long long>(width) * bitCount + 7) / 8;
    rowBytes = (rowBytes + 3) / 4 * 4;
    // A negative height means a top-down bitmap; the size needs its magnitude, widened before
    // negating so the smallest int cannot overflow.
    long long height64 = height < 0 ? -static_cast<long long>(height) : height;
    header->biSizeImage = static_cast<DWORD>(rowBytes * height64);
    // An inch is 25.4 mm: 96 dpi gives 3779, the fraction dropped.
    LONG pixelsPerMetre =
        static_cast<LONG>(static_cast<double>(static_cast<long long>(dpi) * 1000) / 25.4);
    header->biXPelsPerMeter = pixelsPerMetre;
    header->biYPelsPerMeter = pixelsPerMetre;
    header->biClrUsed = static_cast<DWORD>(PaletteSizeForBitCount(bitCount));
    header->biClrImportant = 0;
}

int PaletteSizeForBitCount(int bitCount) {
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

int PaletteSize(const BITMAPINFO* info) {
    return info ? PaletteSizeForBitCount(info->bmiHeader.biBitCount) : 0;
}

void FillGreyPalette(BITMAPINFO* info) {
    int n = PaletteSize(info);
    // Leaves on null or a bit count without a palette, which also keeps n - 1 from being zero
    // below.
    if (n < 2)
        return;
    RGBQUAD* colours = info->bmiColors;
    std::memset(colours, 0, sizeof(RGBQUAD) * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        BYTE grey = static_cast<BYTE>(i * 255 / (n - 1));
        colours[i].rgbRed = grey;
        colours[i].rgbGreen = grey;
        colours[i].rgbBlue = grey;
    }
}

// Linear pieces that meet at their ends: 0 gives 0, 128 gives s, 192 gives f, 223 gives l, 255
// gives 255.
int BlendGreyChannel(int c, int s, int f, int l) {
    if (c <= 128)
        return c * s / 128;
    if (c <= 192)
        return s + (f - s) * (c - 128) / 64;
    if (c <= 223)
        return f + (l - f) * (c - 192) / 31;
    return l + (c - 223) * (255 - l) / 32;
}

COLORREF GreyedColor(COLORREF color) {
    COLORREF s = GetSysColor(COLOR_BTNSHADOW);
    COLORREF f = GetSysColor(COLOR_BTNFACE);
    COLORREF l = GetSysColor(COLOR_3DLIGHT);
    int r = BlendGreyChannel(GetRValue(color), GetRValue(s), GetRValue(f), GetRValue(l));
    int g = BlendGreyChannel(GetGValue(color), GetGValue(s), GetGValue(f), GetGValue(l));
    int b = BlendGreyChannel(GetBValue(color), GetBValue(s), GetBValue(f), GetBValue(l));
    return RGB(r, g, b);
}
