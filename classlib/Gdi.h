// GDI wrappers: the drawing objects (CBitmap, CFont, CBrush) own their handle and delete it;
// the device contexts (CDC and the paint and client contexts) wrap an HDC with the calls
// the drawing code makes.
#pragma once

#include "classlib/CString.h"
#include "classlib/Geometry.h"

class CWnd;

// Sole owner of one GDI handle. Copying is barred because two owners would delete the same handle.
// Select the object out of any device context before it is deleted or replaced; DeleteObject
// forgets the handle even when the system call fails.
class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    HGDIOBJ m_hObject = nullptr;
};

class CBitmap : public CGdiObject {
public:
    // From the current resource handle.
    BOOL LoadBitmap(UINT id);
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height);
    BOOL GetBitmap(BITMAP* info) const {
        return ::GetObjectA(m_hObject, sizeof(BITMAP), info) != 0;
    }
    // Lends the handle without giving it up, so the CBitmap must outlive its use. Detach is the
    // way to hand over ownership.
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CFont : public CGdiObject {
public:
    // The new font is made before Attach deletes the old one, so a failure returns FALSE and keeps
    // the old font.
    BOOL CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }
    BOOL GetLogFont(LOGFONTA* font) const {
        return ::GetObjectA(m_hObject, sizeof(LOGFONTA), font) != 0;
    }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

// Holds at most one HDC, either borrowed through Attach or made by CreateCompatibleDC. Only the
// second kind is deleted with the object; Detach passes that duty to the caller.
class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    BOOL Attach(HDC dc);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL CreateCompatibleDC(HDC dc);
    BOOL DeleteDC();

    // Returns the object selected before. Keep it and select it back before deleting the new
    // object or the context. For a bitmap, this must be a memory context.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    HGDIOBJ SelectObject(const CGdiObject* object) { return SelectObject(object->m_hObject); }
    COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
    COLORREF SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    void FillSolidRect(const RECT* rect, COLORREF colour);
    void FillRect(const RECT* rect, HBRUSH brush) { ::FillRect(m_hDC, rect, brush); }
    void FrameRect(const RECT* rect, HBRUSH brush) { ::FrameRect(m_hDC, rect, brush); }
    // The length of -1 means text runs to its terminator. rect is not const because DT_CALCRECT
    // resizes it to fit the text instead of drawing.
    int DrawText(const char* text, RECT* rect, UINT format) {
        return ::DrawTextA(m_hDC, text, -1, rect, format);
    }
    BOOL TextOut(int x, int y, const char* text, int length) {
        return ::TextOutA(m_hDC, x, y, text, length);
    }
    CSize GetTextExtent(const char* text, int length) const;
    BOOL BitBlt(int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, width, height, source, sx, sy, rop);
    }
    // Unlike BitBlt, scales when the two sizes differ; SetStretchBltMode must be called beforehand
    // on this destination context to affect the result.
    BOOL StretchBlt(int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                    DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, width, height, source, sx, sy, sw, sh, rop);
    }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    // Outlines with the selected pen and fills with the selected brush. The right and bottom edges
    // lie just outside what is drawn.
    BOOL Rectangle(const RECT* rect) {
        return ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
    }
    // Drawn by XOR, so a second call with the same rectangle erases it.
    void DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }
    BOOL DrawFrameControl(RECT* rect, UINT type, UINT state) {
        return ::DrawFrameControl(m_hDC, rect, type, state);
    }
    // Later drawing skips this area until the clipping is restored, for example by a SaveDC before
    // and a RestoreDC after.
    int ExcludeClipRect(const RECT* rect) {
        return ::ExcludeClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
    }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the value SaveDC returned, or -1 for the latest save. Saves made after the restored
    // one are dropped.
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

    HDC m_hDC = nullptr;

private:
    bool owned_ = false; // made by CreateCompatibleDC, deleted with the object
};

// BeginPaint and EndPaint around the painting of a window.
class CPaintDC : public CDC {
public:
    // For use while handling WM_PAINT: BeginPaint also clears the window's update region. window
    // must not be null.
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    // EndPaint needs the same structure BeginPaint filled; rcPaint in it is the area to redraw.
    PAINTSTRUCT m_ps{};

private:
    HWND hWnd_;
};

// GetDC and ReleaseDC of a window's client area.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

private:
    // Kept so that ReleaseDC names the window GetDC was called with, even if the CWnd has since
    // changed.
    HWND hWnd_;
};
