/*
 * Builds a device-independent bitmap in memory and gives direct access to its pixels.
 * CreateSection allocates the header with its colour table and lets GDI make the bitmap from it;
 * the header is kept because Width, Height and BitCount read it. LoadBitmapResource fills the
 * section pixel by pixel through PixelAddress, and Draw copies it to a device context. Destroy
 * returns the object to its empty state, from which CreateSection starts.
 */
#include "ui/controls/MyDibSection.h"

#include "base/BitmapUtil.h"
#include "base/MemoryUtil.h"
#include "classlib/ResourceHandle.h"

#include <algorithm>
#include <vector>

int CMyDibSection::CreateSection(int width, int height, int bitCount, int dpi) {
    Destroy();
    // The colour table follows the header in one block: a table of 256 entries makes 40 + 4 * 256
    // = 1064 bytes.
    const size_t size =
        sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * PaletteSizeForBitCount(bitCount);
    if (AllocBuffer(m_info, size) != 0)
        return 1;
    FillBitmapInfoHeader(&m_info->bmiHeader, width, height, bitCount, dpi);
    FillGreyPalette(m_info);
    HDC screen = ::GetDC(nullptr);
    void* bits = nullptr;
    m_bitmap = ::CreateDIBSection(screen, m_info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (!m_bitmap) {
        // Frees the header too, so that Width, Height and BitCount read 0 after the failure.
        Destroy();
        return -1;
    }
    m_bits = static_cast<BYTE*>(bits);
    return 0;
}

int CMyDibSection::LoadBitmapResource(UINT id, int bitCount) {
    auto source = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id),
                                                    IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!source)
        return -1;
    BITMAP info{};
    ::GetObjectA(source, sizeof info, &info);
    // A section that exists already keeps its size and depth, and bitCount is then ignored.
    if (IsEmpty() && CreateSection(info.bmWidth, info.bmHeight, bitCount, 96) != 0) {
        ::DeleteObject(source);
        return -1;
    }
    if (BitCount() != 8 && BitCount() != 24 && BitCount() != 32) {
        ::DeleteObject(source);
        return -1;
    }
    const int width = std::min<int>(info.bmWidth, Width());
    const int height = std::min<int>(info.bmHeight, Height());
    // The pixels are converted here rather than by a blit: GDI matches colours to a colour
    // table at 5 bits a channel, which would turn grey level 255 into 252 and 0 into 4.
    BITMAPINFO rgb{};
    rgb.bmiHeader.biSize = sizeof rgb.bmiHeader;
    rgb.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for the rows from the top down, the order in which PixelAddress
    // counts y.
    rgb.bmiHeader.biHeight = -info.bmHeight;
    rgb.bmiHeader.biPlanes = 1;
    rgb.bmiHeader.biBitCount = 32;
    rgb.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so row y starts at y * bmWidth.
    std::vector<RGBQUAD> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, source, 0, static_cast<UINT>(info.bmHeight), pixels.data(),
                                 &rgb, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(source);
    if (rows != info.bmHeight)
        return -1;
    const int bytesPerPixel = BitCount() / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const RGBQUAD& c = pixels[static_cast<size_t>(y) * info.bmWidth + x];
            BYTE* target = PixelAddress(x, y);
            // The weights add up to 100 and the 50 rounds: white gives (25500 + 50) / 100 = 255,
            // pure red (7650 + 50) / 100 = 77.
            if (bytesPerPixel == 1) {
                // The grey colour table: the level is the index.
                *target = static_cast<BYTE>(
                    (c.rgbRed * 30 + c.rgbGreen * 59 + c.rgbBlue * 11 + 50) / 100);
            } else if (bytesPerPixel >= 3) {
                target[0] = c.rgbBlue;
                target[1] = c.rgbGreen;
                target[2] = c.rgbRed;
            }
        }
    }
    return 0;
}

BYTE* CMyDibSection::PixelAddress(int x, int y) const {
    if (!m_bits)
        return nullptr;
    if (y == -1)
        return m_bits;
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return nullptr;
    // At 24 bits a width of 5 takes 15 bytes, padded to 16. With height 4, pixel (2, 0) lies in
    // stored row 3, at 3 * 16 + 2 * 3 = 54.
    const long long stride = ((static_cast<long long>(Width()) * BitCount() + 7) / 8 + 3) & ~3LL;
    const long long row = Height() - 1 - y;
    return m_bits + row * stride + static_cast<long long>(x) * BitCount() / 8;
}

void CMyDibSection::Draw(HDC dc, int x, int y, int width, int height, int sourceX,
                         int sourceY) const {
    if (!m_bitmap)
        return;
    HDC memory = ::CreateCompatibleDC(dc);
    // The old bitmap goes back in afterwards, since the section must not stay selected in a
    // context that is being deleted.
    HGDIOBJ old = ::SelectObject(memory, m_bitmap);
    ::BitBlt(dc, x, y, width, height, memory, sourceX, sourceY, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

void CMyDibSection::Destroy() {
    // Deleting the bitmap frees its pixels as well, so m_bits is merely cleared.
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_bits = nullptr;
    FreeBuffer(m_info);
}
