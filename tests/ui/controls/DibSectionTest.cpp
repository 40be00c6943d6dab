// The DIB section of the composed button faces: bottom-up rows with a padded stride, the
// grey colour table at 8 bits, and bitmaps of the resource library copied in.
#include "tests/support/ControlHost.h"
#include "tests/support/TestResources.h"
#include "tests/support/resources/TestResourceIds.h"
#include "ui/controls/MyDibSection.h"

#include <gtest/gtest.h>

using testing_support::BitmapPixels;
using testing_support::LoadBitmapPixels;
using testing_support::TestResources;

namespace {

// Sets one pixel through GDI, as a drawing into the section would.
void SetPixelThroughGdi(const CMyDibSection& section, int x, int y, COLORREF colour) {
    // The bitmap handle is selected into a memory DC, so GDI does the row and byte order itself
    // and PixelAddress can be checked against it.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section.m_bitmap);
    SetPixel(dc, x, y, colour);
    // A bitmap cannot be deleted while a DC holds it, so the old one goes back in before the DC is
    // deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    // GDI may batch its drawing, so the batch is flushed before a test reads the section's memory
    // directly.
    GdiFlush();
}

TEST(CMyDibSection, PixelAddressRunsBottomUpWithPaddedRows) {
    // A row is padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and get 16, 5 at
    // 8 bits get 8, while 4 at 24 bits fill 12 exactly.
    struct Case {
        int width, height, bitCount, stride, bytesPerPixel;
    } cases[] = {{5, 3, 24, 16, 3}, {5, 3, 8, 8, 1}, {4, 2, 24, 12, 3}, {3, 4, 32, 12, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitCount);
        CMyDibSection section;
        ASSERT_EQ(section.CreateSection(c.width, c.height, c.bitCount, 96), 0);
        // Row -1 asks for the start of the pixel memory, which is where the bottom row lies.
        BYTE* bits = section.PixelAddress(0, -1);
        ASSERT_EQ(bits, section.m_bits);
        EXPECT_EQ(section.PixelAddress(0, 0), bits + (c.height - 1) * c.stride);
        EXPECT_EQ(section.PixelAddress(c.width - 1, c.height - 1),
                  bits + (c.width - 1) * c.bytesPerPixel);
        // In the 5 by 3 case at 24 bits this is (3 - 2) * 16 + 3, byte 19 from the start.
        EXPECT_EQ(section.PixelAddress(1, 1), bits + (c.height - 2) * c.stride + c.bytesPerPixel);
        // One step past the right or bottom edge gives null rather than an address in the padding
        // or a neighbouring row.
        EXPECT_EQ(section.PixelAddress(c.width, 0), nullptr);
        EXPECT_EQ(section.PixelAddress(0, c.height), nullptr);
        EXPECT_EQ(section.m_info->bmiHeader.biHeight, c.height); // bottom-up

        // What GDI draws at (1, 1) is found there; at 8 bits a grey is its own level.
        const COLORREF colour = c.bitCount == 8 ? RGB(77, 77, 77) : RGB(10, 20, 30);
        SetPixelThroughGdi(section, 1, 1, colour);
        const BYTE* pixel = section.PixelAddress(1, 1);
        if (c.bitCount == 8) {
            EXPECT_EQ(pixel[0], 77);
        } else {
            // A 24 or 32 bit pixel is stored blue first, so RGB(10, 20, 30) reads 30, 20, 10.
            EXPECT_EQ(pixel[0], 30);
            EXPECT_EQ(pixel[1], 20);
            EXPECT_EQ(pixel[2], 10);
        }
    }
}

TEST(CMyDibSection, GreyColourTableAndFailures) {
    CMyDibSection section;
    ASSERT_EQ(section.CreateSection(2, 2, 8, 96), 0);
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(section.m_info->bmiColors[i].rgbRed, i);
        EXPECT_EQ(section.m_info->bmiColors[i].rgbBlue, i);
    }
    // A size of zero fails, and the 2 by 2 section held until now is given up with it: no bitmap,
    // no header and no pixel address remain.
    EXPECT_EQ(section.CreateSection(0, 0, 24, 96), -1);
    EXPECT_TRUE(section.IsEmpty());
    EXPECT_EQ(section.m_info, nullptr);
    EXPECT_EQ(section.PixelAddress(0, -1), nullptr);
}

TEST(CMyDibSection, BitmapResourcesCopiedIn) {
    TestResources resources;
    const BitmapPixels face = LoadBitmapPixels(IDB_TEST_FACE);
    const BitmapPixels mask = LoadBitmapPixels(IDB_TEST_MASK);
    // The loops below run over a fixed 12 by 8, so a changed test bitmap stops the test here.
    ASSERT_EQ(face.width, 12);

    CMyDibSection image;
    ASSERT_EQ(image.LoadBitmapResource(IDB_TEST_FACE, 24), 0);
    EXPECT_EQ(image.Width(), 12);
    EXPECT_EQ(image.Height(), 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
            const BYTE* p = image.PixelAddress(x, y);
            ASSERT_EQ(RGB(p[2], p[1], p[0]), face.At(x, y)) << x << "," << y;
        }
    }

    CMyDibSection grey;
    ASSERT_EQ(grey.LoadBitmapResource(IDB_TEST_MASK, 8), 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(*grey.PixelAddress(x, y), GetRValue(mask.At(x, y))) << x << "," << y;
    }

    // Into a smaller section: the overlapping part.
    CMyDibSection part;
    // The section exists before the load and keeps its 5 by 3 size. Its bottom row must hold row 2
    // of the face; a copy lined up at the bottom edges would put row 7 there.
    ASSERT_EQ(part.CreateSection(5, 3, 24, 96), 0);
    ASSERT_EQ(part.LoadBitmapResource(IDB_TEST_FACE, 24), 0);
    EXPECT_EQ(part.Width(), 5);
    const BYTE* corner = part.PixelAddress(4, 2);
    EXPECT_EQ(RGB(corner[2], corner[1], corner[0]), face.At(4, 2));

    CMyDibSection missing;
    // A missing resource is reported by -1, and no section is created for it.
    EXPECT_EQ(missing.LoadBitmapResource(IDB_TEST_ABSENT, 24), -1);
    EXPECT_TRUE(missing.IsEmpty());
}

} // namespace
