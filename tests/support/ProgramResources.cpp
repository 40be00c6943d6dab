#include "tests/support/ProgramResources.h"

#include "classlib/CString.h"
#include "classlib/ResourceHandle.h"

#include <gtest/gtest.h>

#include <windows.h>
// GDI+'s headers need the COM property types before them.
#include <objidl.h>

#include <gdiplus.h>

#include <cstdio>
#include <vector>

namespace testing_support {

ProgramResources::ProgramResources()
    : ResourceLibraryScope(std::string(VLR_TEST_BIN_DIR) + "VLRRESEN.DLL") {}

std::string LoadedText(unsigned id) {
    CString text;
    text.LoadString(id);
    return text.str();
}

namespace {

// GDI+'s PNG encoder, which the program's own pictures go through as well.
const CLSID kPngEncoder = {
    0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

bool SavePng(HBITMAP bitmap, const std::string& path) {
    using namespace Gdiplus::DllExports;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;
    Gdiplus::GpBitmap* image = nullptr;
    bool saved = false;
    if (GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok) {
        const std::wstring wide(path.begin(), path.end());
        saved = GdipSaveImageToFile(image, wide.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
        GdipDisposeImage(image);
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

} // namespace

bool SaveWindowScreenshot(HWND window, const std::string& path) {
    // Parallel window tests share the display: lift the window above theirs and let it paint
    // itself whole before its pixels are copied from the screen.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (int i = 0; i < 20; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    // Without a window manager nobody draws the frame: the screen shows what lies behind it
    // there. The picture is the window's own client area, under a caption drawn here with the
    // window's title.
    RECT client;
    if (!GetClientRect(window, &client))
        return false;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const int width = client.right - client.left;
    const bool titled = (GetWindowLongA(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    const int caption = titled ? GetSystemMetrics(SM_CYCAPTION) : 0;
    const int height = caption + client.bottom - client.top;
    if (width <= 0 || height <= caption)
        return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT bar = {0, 0, width, caption};
        if (titled)
            DrawCaption(window, memory, &bar, DC_ACTIVE | DC_TEXT | DC_ICON | DC_GRADIENT);
        ok = BitBlt(memory, 0, caption, width, height - caption, screen, origin.x, origin.y,
                    SRCCOPY) != FALSE;
        SelectObject(memory, old);
        GdiFlush();
    }
    if (ok) {
        const DWORD row = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
        const DWORD size = row * static_cast<DWORD>(height);
        // A window of one colour means nothing was drawn (or something covered it); its rows
        // come first in the bottom-up picture, the caption's last.
        const unsigned char* p = static_cast<const unsigned char*>(bits);
        const DWORD windowBytes = row * static_cast<DWORD>(height - caption);
        bool uniform = true;
        for (DWORD i = 3; i < windowBytes && uniform; ++i)
            uniform = p[i] == p[i % 3];
        EXPECT_FALSE(uniform) << "the screenshot shows a single colour";
        const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
        if (png) {
            ok = SavePng(bitmap, path);
        } else {
            FILE* out = std::fopen(path.c_str(), "wb");
            BITMAPFILEHEADER file{};
            file.bfType = 0x4D42;
            file.bfOffBits = sizeof file + sizeof info.bmiHeader;
            file.bfSize = file.bfOffBits + size;
            ok = out && std::fwrite(&file, sizeof file, 1, out) == 1 &&
                 std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                 std::fwrite(bits, size, 1, out) == 1;
            if (out)
                ok = std::fclose(out) == 0 && ok;
        }
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

} // namespace testing_support
