// CMyBmpButton: a push button that shows bitmaps of the language library, one per state
// (normal, pressed, disabled, focused). The plain form draws a push-button frame with the
// state's bitmap centred in it; the composed form builds the face from an image, a mask
// (button-face colour) and a shade (the image darkened by the button-face colour). A click
// by mouse or Space posts WM_COMMAND to the parent.
#pragma once

#include "classlib/CWnd.h"
#include "classlib/Gdi.h"

class CMyBmpButton : public CWnd {
public:
    enum State { kNormal = 0, kPressed = 1, kDisabled = 2, kFocused = 3 };

    // A child window of the button's own class (arrow cursor, no background, redrawn whole
    // on every size change).
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BYTE m_pressed = 0; // the left button or Space is down on the button
    BYTE m_armed = 0;   // the cursor is over the button (captured meanwhile), or Space is down
    int m_composed = 0;
    int m_imageIds[4] = {};
    int m_maskIds[4] = {};
    int m_shadeIds[4] = {};

protected:
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnSetFocus(HWND previous) override;
    void OnKillFocus(HWND next) override;
    void OnCancelMode() override;
    void OnCaptureChanged(HWND gaining) override;
    UINT OnGetDlgCode() override;
    // Enabling or disabling changes the face: it is drawn again at once.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    State CurrentState() const;
    void PaintPlain(CDC& dc, const CRect& client, State state);
    void PaintComposed(CDC& dc, const CRect& client, State state);
    // The focus rectangle inset into the client area, one pixel further in at the right and
    // bottom, pushed by (1, 1) with the button.
    static void DrawFocus(CDC& dc, const CRect& client, int inset, bool pressed);
    void PostClick();
    // Back to idle: both flags cleared, the capture let go, drawn at once.
    void Reset();
    void RedrawNow();
    void ReleaseOwnCapture();
};
