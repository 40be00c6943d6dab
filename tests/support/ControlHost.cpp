/*
 * Lets a test drive custom controls and look at what they send and draw. The dialog's window
 * procedure hook logs chosen messages before any handling, and the test reads them back through
 * Received or clears them with Forget. Edit notifications stop at the dialog and take their result
 * from the scripted queue, so answers must be queued before the control sends. Posted messages
 * reach the log only once they are pumped. SendDrawItem together with a Canvas draws one item off
 * screen, and its pixels come back as COLORREF, the same form LoadBitmapPixels gives for
 * comparison.
 */
#include "tests/support/ControlHost.h"

#include "classlib/ResourceHandle.h"
#include "tests/support/resources/TestResourceIds.h"
#include "ui/controls/ControlMessages.h"

#include <algorithm>

namespace testing_support {

namespace {

// The custom controls' messages to their owner, and what the tests watch besides.
bool Recorded(UINT message) {
    // A message outside this list still reaches the dialog but leaves no record, so Received
    // returns an empty list for it. Add a case here before a test waits for a new message.
    switch (message) {
    case WM_LISTEDIT_NOTIFY:
    case WM_MYEDIT_NOTIFY:
    case WM_COMBO_ITEMDRAWN:
    case WM_LIST_CHECKCHANGED:
    case WM_COMMAND:
    case WM_NEXTDLGCTL:
    case WM_KEYDOWN:
    case WM_DROPFILES:
        return true;
    default:
        return false;
    }
}

} // namespace

ControlHostDialog::ControlHostDialog() : CDialog(IDD_TEST_CONTROLS) {}

bool ControlHostDialog::Open() {
    if (!Create())
        return false;
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return true;
}

// Returns copies, so the result stays valid after Forget or further messages.
std::vector<RecordedMessage> ControlHostDialog::Received(UINT message) const {
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& m : received_) {
        if (m.message == message)
            found.push_back(m);
    }
    return found;
}

BOOL ControlHostDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (Recorded(message)) {
        // The item drawn is kept, not the structure that lives only while the message does.
        LPARAM kept = message == WM_COMBO_ITEMDRAWN
                          ? static_cast<LPARAM>(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->itemID)
                          : lParam;
        // Recording comes before the handling below, so messages sent from inside a handler are
        // listed after the one that caused them. Apart from the item drawn, lParam is stored as it
        // came; if it was a pointer, its target may be gone when the test reads it.
        received_.push_back({message, wParam, kept});
    }
    if (message == WM_LISTEDIT_NOTIFY) {
        *result = 0;
        if (!listEditAnswers.empty()) {
            *result = listEditAnswers.front();
            listEditAnswers.pop_front();
        }
        // TRUE marks the message as handled with *result as its answer, so CDialog does not get
        // it.
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void PumpThroughPreTranslate(HWND dialog) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        bool handled = false;
        // The dialog itself is still offered the message, then the walk ends. Windows without a
        // permanent CWnd are passed over. A message with no window skips the loop and is
        // dispatched directly.
        for (HWND h = msg.hwnd; h && !handled; h = h == dialog ? nullptr : GetParent(h)) {
            if (CWnd* object = CWnd::FromHandlePermanent(h))
                handled = object->PreTranslateMessage(&msg) != FALSE;
        }
        if (!handled) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    CWnd::DeleteTempMap();
}

void SendDrawItem(HWND parent, HWND control, UINT type, int item, UINT state, HDC dc,
                  const RECT& rect) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    // An item of -1 becomes 0xFFFFFFFF, the itemID Windows uses when a list has no item to draw.
    dis.itemID = static_cast<UINT>(item);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = control;
    dis.hDC = dc;
    dis.rcItem = rect;
    // SendMessage returns only after the parent has handled the message, so the local structure
    // outlives the drawing.
    SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

BitmapPixels LoadBitmapPixels(UINT id) {
    BitmapPixels result;
    auto bitmap = static_cast<HBITMAP>(LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        return result;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks GDI for the top row first. At 32 bits a row needs no padding, so the
    // buffer is exactly width times height DWORDs.
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> bgr(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC dc = GetDC(nullptr);
    int rows = GetDIBits(dc, bitmap, 0, info.bmHeight, bgr.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(bitmap);
    // A short read returns the result while it is still empty, so size and pixels are either both
    // filled or both absent.
    if (rows != info.bmHeight)
        return result;
    result.width = info.bmWidth;
    result.height = info.bmHeight;
    // A 32-bit DIB pixel holds red in the high colour byte, while COLORREF holds it in the lowest.
    // Orange 0x00FF8000 thus becomes 0x000080FF.
    for (DWORD p : bgr)
        result.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return result;
}

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<const DWORD*>(bits);
    old_ = SelectObject(dc_, bitmap_);
}

Canvas::~Canvas() {
    // GDI does not delete a bitmap while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

COLORREF Canvas::Pixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return CLR_INVALID;
    // GDI may batch drawing calls; without the flush, reading the bitmap memory directly could
    // miss the latest ones.
    GdiFlush();
    DWORD bgr = bits_[static_cast<size_t>(y) * width_ + x];
    return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
}

int Canvas::Count(const RECT& area, COLORREF colour) const {
    int found = 0;
    // The area is clipped to the canvas, with right and bottom exclusive. An area of -5,-5 to 3,3
    // looks at the nine pixels 0..2 by 0..2, and an empty one gives 0.
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, height_); ++y) {
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, width_); ++x)
            found += Pixel(x, y) == colour;
    }
    return found;
}

} // namespace testing_support
