#include "tests/support/ProgramResources.h"

#include "tests/support/PngWriter.h"

#include "classlib/CString.h"
#include "classlib/ResourceHandle.h"

#include <gtest/gtest.h>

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
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return false;
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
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
        ok = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != FALSE;
        SelectObject(memory, old);
        GdiFlush();
    }
    if (ok) {
        DWORD row = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
        DWORD size = row * static_cast<DWORD>(height);
        // A picture of one colour means nothing was drawn (or something covered it).
        const unsigned char* p = static_cast<const unsigned char*>(bits);
        bool uniform = true;
        for (DWORD i = 3; i < size && uniform; ++i)
            uniform = p[i] == p[i % 3];
        EXPECT_FALSE(uniform) << "the screenshot shows a single colour";
        FILE* out = std::fopen(path.c_str(), "wb");
        const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
        if (png) {
            const std::string bytes = PngOfBottomUpBgr(p, width, height, static_cast<int>(row));
            ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        } else {
            BITMAPFILEHEADER file{};
            file.bfType = 0x4D42;
            file.bfOffBits = sizeof file + sizeof info.bmiHeader;
            file.bfSize = file.bfOffBits + size;
            ok = out && std::fwrite(&file, sizeof file, 1, out) == 1 &&
                 std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                 std::fwrite(bits, size, 1, out) == 1;
        }
        if (out)
            ok = std::fclose(out) == 0 && ok;
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

} // namespace testing_support
