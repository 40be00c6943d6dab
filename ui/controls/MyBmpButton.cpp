/*
 * Implements a push button that draws itself from bitmaps. Mouse, key, focus and capture handlers
 * keep two flags, m_pressed for a press under way and m_armed for a pointer inside or Space held;
 * CurrentState turns them into the state OnPaint draws. A press that ends properly clears both
 * flags and the capture and then calls PostClick, while an interrupted one goes through Reset and
 * sends nothing. m_composed selects between a framed bitmap and a picture blended with the button
 * face colour.
 */
#include "ui/controls/MyBmpButton.h"

#include "classlib/ResourceHandle.h"
#include "ui/controls/MyDibSection.h"

#include <algorithm>

BOOL CMyBmpButton::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    const char* windowClass =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW));
    if (!windowClass)
        return FALSE;
    return CreateEx(0, windowClass, text, style, rect, parent, id);
}

// The order of the tests is the priority. A button pressed and then dragged off has m_armed 0 and
// shows as focused, since the press gave it the focus.
CMyBmpButton::State CMyBmpButton::CurrentState() const {
    if (!IsWindowEnabled())
        return kDisabled;
    if (m_pressed && m_armed)
        return kPressed;
    if (::GetFocus() == m_hWnd)
        return kFocused;
    return kNormal;
}

void CMyBmpButton::RedrawNow() {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// The test keeps the button from ending a capture that another window holds.
void CMyBmpButton::ReleaseOwnCapture() {
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CMyBmpButton::Reset() {
    m_pressed = 0;
    m_armed = 0;
    ReleaseOwnCapture();
    RedrawNow();
}

// Posts rather than sends, so the button's handler has returned before the parent reacts. The
// click is dropped when the parent is disabled or hidden, or the focus has left the button.
void CMyBmpButton::PostClick() {
    HWND parent = ::GetParent(m_hWnd);
    if (!parent || !::IsWindowEnabled(parent) || !::IsWindowVisible(parent) ||
        ::GetFocus() != m_hWnd)
        return;
    ::PostMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

void CMyBmpButton::OnMouseMove(UINT, CPoint point) {
    CRect client;
    GetClientRect(&client);
    const bool inside = client.PtInRect(point) != FALSE;
    if (inside && !m_armed) {
        // Capture is taken on mere hovering, because otherwise no mouse move would report that the
        // pointer has left.
        if (::GetCapture() != m_hWnd)
            SetCapture();
        m_armed = 1;
        Invalidate(FALSE);
    } else if (!inside && m_armed) {
        m_armed = 0;
        // During a press the capture stays, so the button-up still arrives here and coming back
        // inside arms the button again.
        if (!m_pressed)
            ReleaseOwnCapture();
        Invalidate(FALSE);
    }
}

void CMyBmpButton::OnLButtonDown(UINT, CPoint) {
    if (::GetCapture() != m_hWnd)
        SetCapture();
    m_pressed = 1;
    Invalidate(FALSE);
    // PostClick requires the focus, so a mouse press has to take it.
    SetFocus();
}

void CMyBmpButton::OnLButtonUp(UINT, CPoint) {
    // An up without a press is ignored, for instance after Reset ended the press.
    if (!m_pressed)
        return;
    m_pressed = 0;
    Invalidate(FALSE);
    // Released outside the button: the press ends without a click.
    if (!m_armed) {
        ReleaseOwnCapture();
        return;
    }
    m_armed = 0;
    ReleaseOwnCapture();
    RedrawNow();
    PostClick();
}

void CMyBmpButton::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (key != VK_SPACE) {
        CWnd::OnKeyDown(key, repeat, flags);
        return;
    }
    // Space sets both flags because no pointer is involved; auto-repeat merely sets them again.
    m_pressed = 1;
    m_armed = 1;
    RedrawNow();
}

void CMyBmpButton::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    // Space counts only if its press is still alive: a focus loss in between has cleared
    // m_pressed, and no click follows.
    if (key != VK_SPACE || !m_pressed) {
        CWnd::OnKeyUp(key, repeat, flags);
        return;
    }
    m_pressed = 0;
    m_armed = 0;
    ReleaseOwnCapture();
    RedrawNow();
    PostClick();
}

void CMyBmpButton::OnSetFocus(HWND) {
    Default();
    Invalidate(FALSE);
}

void CMyBmpButton::OnKillFocus(HWND next) {
    Default();
    // Losing the focus abandons a press; otherwise a repaint is enough to remove the focused look.
    if ((m_pressed || m_armed) && next != m_hWnd)
        Reset();
    else
        Invalidate(FALSE);
}

void CMyBmpButton::OnCancelMode() {
    Default();
    if (m_pressed || m_armed)
        Reset();
}

// A plain ReleaseCapture arrives with a null gaining and resets nothing, so OnMouseMove can drop
// the capture and the click handlers can clear the flags themselves.
void CMyBmpButton::OnCaptureChanged(HWND gaining) {
    // The mouse taken by another window leaves the button in a state no button-up will end
    // (the up goes to that window): it resets as when the capture comes back to itself.
    if (gaining == m_hWnd || (gaining && (m_pressed || m_armed)))
        Reset();
    Default();
}

// These bits make the dialog manager treat the window as a push button although its window class
// is its own.
UINT CMyBmpButton::OnGetDlgCode() {
    return CWnd::OnGetDlgCode() | DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;
}

LRESULT CMyBmpButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_ENABLE) {
        // A button disabled while pressed would stay pressed for the next enable.
        if (!wParam && (m_pressed || m_armed))
            Reset();
        else
            Invalidate(FALSE);
    }
    return result;
}

void CMyBmpButton::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const State state = CurrentState();
    if (m_composed)
        PaintComposed(dc, client, state);
    else
        PaintPlain(dc, client, state);
}

// For an 80 by 24 client and inset 4 the rectangle is 4, 4, 75, 19; pressed, it moves to 5, 5, 76,
// 20.
void CMyBmpButton::DrawFocus(CDC& dc, const CRect& client, int inset, bool pressed) {
    CRect focus = client;
    focus.DeflateRect(inset, inset);
    focus.right -= 1;
    focus.bottom -= 1;
    if (pressed)
        focus.OffsetRect(1, 1);
    dc.DrawFocusRect(&focus);
}

void CMyBmpButton::PaintPlain(CDC& dc, const CRect& client, State state) {
    UINT frame = DFCS_BUTTONPUSH;
    if (state == kDisabled)
        frame |= DFCS_INACTIVE;
    if (state == kPressed)
        frame |= DFCS_PUSHED;
    CRect frameRect = client;
    // Leaves a pixel free for the black frame drawn around the client area further down.
    if (state == kFocused)
        frameRect.DeflateRect(1, 1);
    dc.DrawFrameControl(&frameRect, DFC_BUTTON, frame);

    // The focused state shows the normal image here, while PaintComposed looks up an image for it.
    const int id = m_imageIds[state == kFocused ? kNormal : state];
    auto bitmap = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id),
                                                    IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    if (bitmap) {
        BITMAP info{};
        ::GetObjectA(bitmap, sizeof info, &info);
        CDC memory;
        if (memory.CreateCompatibleDC(dc)) {
            HGDIOBJ old = memory.SelectObject(bitmap);
            // Centres the bitmap: 32 pixels in a client 80 wide start at 24. A larger one gets a
            // negative offset and is clipped on both sides.
            dc.BitBlt((client.Width() - info.bmWidth) / 2, (client.Height() - info.bmHeight) / 2,
                      info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
            // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
            memory.SelectObject(old);
        }
        ::DeleteObject(bitmap);
    }
    if (state == kPressed || state == kFocused) {
        dc.FrameRect(&client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        DrawFocus(dc, client, 4, state == kPressed);
    }
}

void CMyBmpButton::PaintComposed(CDC& dc, const CRect& client, State state) {
    CMyDibSection image, result, mask, shade;
    // The same bitmap is loaded twice: image stays the unchanged source, result is overwritten and
    // drawn.
    const bool haveImage = image.LoadBitmapResource(m_imageIds[state], 24) == 0 &&
                           result.LoadBitmapResource(m_imageIds[state], 24) == 0;
    if (!haveImage) {
        // Nothing to compose: an empty face rather than whatever the window held.
        dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    } else {
        // A missing mask or shade, or one smaller than the image, marks nothing where it has
        // no pixel: the image shows there.
        const bool haveMask = mask.LoadBitmapResource(m_maskIds[state], 8) == 0;
        const bool haveShade = shade.LoadBitmapResource(m_shadeIds[state], 8) == 0;
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        // Blue first, matching the byte order of 24-bit DIB pixels.
        const BYTE faceBgr[3] = {GetBValue(face), GetGValue(face), GetRValue(face)};
        const int width = std::min(image.Width(), result.Width());
        const int height = std::min(image.Height(), result.Height());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const BYTE* source = image.PixelAddress(x, y);
                BYTE* target = result.PixelAddress(x, y);
                const BYTE* shadeLevel = haveShade ? shade.PixelAddress(x, y) : nullptr;
                const BYTE* maskLevel = haveMask ? mask.PixelAddress(x, y) : nullptr;
                // Shade is tested before the mask and wins where both mark a pixel. It tints the
                // image with the face colour: 200 on a face value of 240 gives 187. A masked pixel
                // becomes the plain face colour.
                if (shadeLevel && *shadeLevel == 255) {
                    for (int c = 0; c < 3; ++c)
                        target[c] = static_cast<BYTE>(source[c] * faceBgr[c] / 256);
                } else if (maskLevel && *maskLevel != 0) {
                    for (int c = 0; c < 3; ++c)
                        target[c] = faceBgr[c];
                }
            }
        }
        result.Draw(dc, 0, 0, result.Width(), result.Height(), 0, 0);
    }
    // Asks for the focus directly, because a pressed button reports kPressed even while it has the
    // focus.
    if (state != kDisabled && ::GetFocus() == m_hWnd)
        DrawFocus(dc, client, 3, state == kPressed);
}
