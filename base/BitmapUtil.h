// Bitmap headers and palettes for the device-independent bitmaps the program draws, and
// the colour rule in which the custom controls draw a disabled item.
#pragma once

#include <windows.h>

// A BITMAPINFOHEADER for an uncompressed bitmap with rows padded to 4 bytes, the
// resolution given in dots per inch, and the palette size of its bit count.
void FillBitmapInfoHeader(BITMAPINFOHEADER* header, int width, int height, int bitCount, int dpi);

// Palette entries of a bit count: 1 -> 2, 4 -> 16, 8 -> 256, anything else -> 0.
int PaletteSizeForBitCount(int bitCount);
// The same for the bit count of a bitmap info's own header.
int PaletteSize(const BITMAPINFO* info);

// Fills the palette behind the header (which must have room for PaletteSize entries) with
// evenly spaced greys from black to white.
void FillGreyPalette(BITMAPINFO* info);

// The colour a disabled item is drawn in: each channel blended between the button
// shadow, face and light colours of the system.
COLORREF GreyedColor(COLORREF color);
// One channel of GreyedColor: c between 0 and 255, s, f and l the channel of the shadow,
// face and light colours.
int BlendGreyChannel(int c, int s, int f, int l);
