// Bitmap headers, grey palettes and the greyed-colour rule.
#include "base/BitmapUtil.h"

#include <gtest/gtest.h>

#include <vector>

// Checks bitmap headers, palette sizes, grey palettes and the greying of colours against values
// worked out by hand. The header has to be filled first, because the palette size and the grey
// steps follow from its bit count.
TEST(BitmapUtil, InfoHeaderForOneBitAt300Dpi) {
    BITMAPINFOHEADER h;
    FillBitmapInfoHeader(&h, 101, 10, 1, 300);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 101);
    EXPECT_EQ(h.biHeight, 10);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(h.biSizeImage, 160u); // 13 bytes a row, padded to 16
    // 300 dots per inch divided by 0.0254 m gives 11811.02 dots per metre.
    EXPECT_EQ(h.biXPelsPerMeter, 11811);
    EXPECT_EQ(h.biYPelsPerMeter, 11811);
    EXPECT_EQ(h.biClrUsed, 2u);
    EXPECT_EQ(h.biClrImportant, 0u);
}

TEST(BitmapUtil, InfoHeaderRowsAndColours) {
    // Rows are rounded up to whole bytes, then to a multiple of 4: 101 pixels of 4 bits need 50.5
    // bytes, so 51, then 52, and 10 rows give 520.
    struct Case {
        int width, bitCount;
        DWORD imageSize, colours;
    } cases[] = {
        {101, 24, 3040, 0},                                      // 303 bytes a row, padded to 304
        {101, 8, 1040, 256}, {101, 4, 520, 16}, {4, 8, 40, 256}, // already a multiple of 4
        {1, 32, 40, 0},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER h;
        FillBitmapInfoHeader(&h, c.width, 10, c.bitCount, 300);
        EXPECT_EQ(h.biSizeImage, c.imageSize) << c.width << "x" << c.bitCount;
        EXPECT_EQ(h.biClrUsed, c.colours) << c.bitCount;
    }
    BITMAPINFOHEADER h;
    // 72 dpi tells cutting from rounding; 300 dpi gives 11811 either way.
    FillBitmapInfoHeader(&h, 10, 10, 24, 72);
    EXPECT_EQ(h.biXPelsPerMeter, 2834); // 2834.6 cut toward zero
}

TEST(BitmapUtil, PaletteSizes) {
    EXPECT_EQ(PaletteSizeForBitCount(1), 2);
    EXPECT_EQ(PaletteSizeForBitCount(4), 16);
    EXPECT_EQ(PaletteSizeForBitCount(8), 256);
    // Two bits get no palette, so the size is not simply a power of two.
    EXPECT_EQ(PaletteSizeForBitCount(2), 0);
    EXPECT_EQ(PaletteSizeForBitCount(24), 0);
}

TEST(BitmapUtil, GreyPaletteOfFourBits) {
    // BITMAPINFO declares a single colour, so room for 16 is allocated behind the header. The 0xCC
    // filling exposes entries left unwritten.
    std::vector<BYTE> storage(sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD), 0xCC);
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    FillBitmapInfoHeader(&info->bmiHeader, 8, 8, 4, 300);
    ASSERT_EQ(PaletteSize(info), 16);
    FillGreyPalette(info);
    for (int i = 0; i < 16; ++i) {
        const RGBQUAD& c = info->bmiColors[i];
        // 15 steps span 0 to 255, which makes 17 a step.
        EXPECT_EQ(c.rgbRed, i * 17) << i;
        EXPECT_EQ(c.rgbGreen, i * 17) << i;
        EXPECT_EQ(c.rgbBlue, i * 17) << i;
        EXPECT_EQ(c.rgbReserved, 0) << i;
    }
}

TEST(BitmapUtil, GreyPaletteOfOneBitIsBlackAndWhite) {
    std::vector<BYTE> storage(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD), 0xCC);
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    FillBitmapInfoHeader(&info->bmiHeader, 8, 8, 1, 300);
    FillGreyPalette(info);
    EXPECT_EQ(info->bmiColors[0].rgbRed, 0);
    EXPECT_EQ(info->bmiColors[1].rgbBlue, 255);
}

TEST(BitmapUtil, GreyedColorMeetsTheSystemColoursAtTheBreakPoints) {
    // Read at run time, since these colours depend on the user's settings.
    COLORREF s = GetSysColor(COLOR_BTNSHADOW);
    COLORREF f = GetSysColor(COLOR_BTNFACE);
    COLORREF l = GetSysColor(COLOR_3DLIGHT);
    EXPECT_EQ(GreyedColor(RGB(0, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(GreyedColor(RGB(128, 128, 128)), s);
    EXPECT_EQ(GreyedColor(RGB(192, 192, 192)), f);
    EXPECT_EQ(GreyedColor(RGB(223, 223, 223)), l);
    EXPECT_EQ(GreyedColor(RGB(255, 255, 255)), RGB(255, 255, 255));
    // Channels go separately.
    EXPECT_EQ(GreyedColor(RGB(128, 0, 255)), RGB(GetRValue(s), 0, 255));
}

TEST(BitmapUtil, BlendGreyChannelBetweenTheBreakPoints) {
    // Shadow 100, face 200, light 230.
    struct Case {
        // Between the break points 0, 128, 192, 223 and 255 the result is interpolated and cut:
        // 207 gives 200 + 30 * 15 / 31 = 214.5, so 214, and 129 gives 100 + 100 / 64 = 101.6, so
        // 101.
        int c, expected;
    } cases[] = {{64, 50}, {160, 150}, {207, 214}, {239, 242}, {129, 101}, {224, 230}};
    for (const Case& c : cases)
        EXPECT_EQ(BlendGreyChannel(c.c, 100, 200, 230), c.expected) << c.c;
}
