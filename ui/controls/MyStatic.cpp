/*
 * Lets a static show what lies behind its text, and turns another into a stretched picture. Both
 * act on messages handed on to the control itself, the colour request for the first and the draw
 * request for the second.
 */
#include "ui/controls/MyStatic.h"

#include "classlib/Gdi.h"

BOOL CMyStatic::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_UPDATEUISTATE) {
        // The text is drawn over the page's background: a change of the keyboard cues must
        // repaint that background too.
        Invalidate(TRUE);
        *result = 0;
        return TRUE;
    }
    return CStatic::OnWndMsg(message, wParam, lParam, result);
}

BOOL CMyStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != WM_CTLCOLORSTATIC || !m_transparent)
        return FALSE;
    ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    *result = reinterpret_cast<LRESULT>(::GetStockObject(HOLLOW_BRUSH));
    return TRUE;
}

void CMyStaticBmp::PreSubclassWindow() {
    // The static gives up its bitmap here, so the handle is freed at once. This comes before the
    // style change, since a static takes image messages only while it has an image type.
    if (HBITMAP old = SetBitmap(nullptr))
        ::DeleteObject(old);
    // The type bits hold one value, not separate flags: SS_BITMAP (0x0E) combined with
    // SS_OWNERDRAW (0x0D) would give 0x0F, another type, so the old type is cleared first.
    ModifyStyle(SS_TYPEMASK, SS_OWNERDRAW);
}

BOOL CMyStaticBmp::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM)
        return FALSE;
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    *result = TRUE;
    return TRUE;
}

void CMyStaticBmp::DrawItem(DRAWITEMSTRUCT* item) {
    CRect client;
    GetClientRect(&client);
    CDC dc;
    // The DC belongs to the draw request, so both ways out detach it before dc is destroyed.
    dc.Attach(item->hDC);
    if (m_bitmapId == -1) {
        dc.FillRect(&client, GetSysColorBrush(COLOR_BTNSHADOW));
        dc.Detach();
        return;
    }
    CBitmap bitmap;
    BITMAP info{};
    CDC memory;
    if (bitmap.LoadBitmap(static_cast<UINT>(m_bitmapId)) && bitmap.GetBitmap(&info) &&
        memory.CreateCompatibleDC(dc)) {
        HGDIOBJ old = memory.SelectObject(&bitmap);
        const int oldMode = dc.SetStretchBltMode(m_stretchMode);
        dc.StretchBlt(0, 0, client.Width(), client.Height(), memory, 0, 0, info.bmWidth,
                      info.bmHeight, SRCCOPY);
        dc.SetStretchBltMode(oldMode);
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // first.
        memory.SelectObject(old);
    }
    dc.Detach();
}
