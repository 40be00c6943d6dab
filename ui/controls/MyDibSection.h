// CMyDibSection: a device-independent bitmap section whose pixels the program reads and
// writes itself (the composed faces of the bitmap buttons), with a grey colour table at 8
// bits so that a pixel reads as its grey level.
#pragma once

#include <windows.h>

class CMyDibSection {
public:
    CMyDibSection() = default;
    virtual ~CMyDibSection() { Destroy(); }
    CMyDibSection(const CMyDibSection&) = delete;
    CMyDibSection& operator=(const CMyDibSection&) = delete;

    // A new section in place of what the object holds: 0, 1 when memory runs out, -1 when the
    // section cannot be made; the object is empty after a failure.
    int CreateSection(int width, int height, int bitCount, int dpi);
    // Copies the bitmap resource into the section, made first at the bitmap's size with the
    // bit count at 96 dpi when the object holds none (the overlapping part when the sizes
    // differ); at 8 bits each pixel becomes its grey level. 0, or -1 when the bitmap or the
    // section cannot be had. Sections of 8, 24 and 32 bits only.
    int LoadBitmapResource(UINT id, int bitCount);
    // The address of pixel x in row y counted from the top (rows are stored bottom-up, each
    // padded to 4 bytes); y = -1 gives the start of the bits. Null outside the section.
    BYTE* PixelAddress(int x, int y) const;
    // Copies the part at (sourceX, sourceY) of the section to the device context.
    void Draw(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY) const;
    void Destroy();

    bool IsEmpty() const { return m_bitmap == nullptr; }
    int Width() const { return m_info ? m_info->bmiHeader.biWidth : 0; }
    int Height() const { return m_info ? m_info->bmiHeader.biHeight : 0; }
    int BitCount() const { return m_info ? m_info->bmiHeader.biBitCount : 0; }

    HBITMAP m_bitmap = nullptr;
    BITMAPINFO* m_info = nullptr; // header and colour table, owned
    BYTE* m_bits = nullptr;       // the section's pixels, owned by the bitmap
};
