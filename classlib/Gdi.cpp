/*
 * Manages the lifetimes of GDI handles and does the drawing steps that take several calls. New
 * drawing objects pass through Attach, which frees the one held before. A CDC instead refuses a
 * second handle, and its destructor deletes only one it made itself, so the paint and client
 * contexts give their borrowed handle back in their own destructors.
 */
#include "classlib/Gdi.h"

#include "classlib/CWnd.h"
#include "classlib/ResourceHandle.h"

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // A failed creation arrives here as null and leaves the present object in place.
    if (!object)
        return FALSE;
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    BOOL done = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return done;
}

BOOL CBitmap::LoadBitmap(UINT id) {
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)));
}

// Pass a window or screen context for colour: a fresh memory context holds a monochrome bitmap,
// and the result would match it.
BOOL CBitmap::CreateCompatibleBitmap(HDC dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc, width, height));
}

CDC::~CDC() {
    if (owned_)
        DeleteDC();
}

BOOL CDC::Attach(HDC dc) {
    if (!dc || m_hDC)
        return FALSE;
    m_hDC = dc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC dc = m_hDC;
    m_hDC = nullptr;
    owned_ = false;
    return dc;
}

BOOL CDC::CreateCompatibleDC(HDC dc) {
    if (m_hDC)
        return FALSE;
    m_hDC = ::CreateCompatibleDC(dc);
    owned_ = m_hDC != nullptr;
    return owned_;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    BOOL done = ::DeleteDC(m_hDC);
    m_hDC = nullptr;
    owned_ = false;
    return done;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour) {
    // Opaque output without text fills the rectangle with the background colour, so no brush is
    // made.
    COLORREF previous = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, previous);
}

CSize CDC::GetTextExtent(const char* text, int length) const {
    SIZE size{0, 0};
    ::GetTextExtentPoint32A(m_hDC, text, length, &size);
    return CSize(size);
}

CPaintDC::CPaintDC(CWnd* window) : hWnd_(window->m_hWnd) {
    Attach(::BeginPaint(hWnd_, &m_ps));
}

CPaintDC::~CPaintDC() {
    ::EndPaint(hWnd_, &m_ps);
    Detach();
}

CClientDC::CClientDC(CWnd* window) : hWnd_(window ? window->m_hWnd : nullptr) {
    // With no window, the null handle makes GetDC return the screen's context.
    Attach(::GetDC(hWnd_));
}

CClientDC::~CClientDC() {
    ::ReleaseDC(hWnd_, Detach());
}
