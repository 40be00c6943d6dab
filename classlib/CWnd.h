// CWnd: a window handle with the calls the program makes on it, and the objects that stand
// for our own windows. A window that an object has made or subclassed is in the handle map,
// and its messages reach that object's virtual handlers; drawing, measuring, notifications
// and control colours are first offered back to the child control they concern. FromHandle
// and GetDlgItem hand out the mapped object, or for a window no object stands for a
// temporary wrapper owned by the calling thread.
#pragma once

#include "classlib/CString.h"
#include "classlib/Geometry.h"

#include <shellapi.h>

class CWnd;

// What the data exchange of a dialog is doing: filling the controls from the members
// (m_bSaveAndValidate false) or reading them back.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

class CWnd {
public:
    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // A wrapper does not destroy what it merely names; an object that subclassed its window
    // gives the window its own procedure back and leaves the map.
    virtual ~CWnd();

    // The object for a handle (null for a null handle): the object in the handle map, else a
    // temporary wrapper that stays valid until the thread's temporary objects are released
    // with DeleteTempMap; do not keep that one longer.
    static CWnd* FromHandle(HWND hWnd);
    // Only an object of ours that stands for the window; null otherwise.
    static CWnd* FromHandlePermanent(HWND hWnd);
    static void DeleteTempMap();

    // Makes a child or popup window of the class and takes its messages, so that they reach
    // this object's handlers. FALSE when the window cannot be made.
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id);

    // Binds the object to a window without taking its messages, or lets it go.
    BOOL Attach(HWND hWnd);
    HWND Detach();
    // Takes the messages of an existing window (a control of a dialog template): they reach
    // this object's handlers, and what they do not handle goes to the window's own procedure.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // A null CWnd pointer is not an object here: callers test the pointer first.
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
    CWnd* GetWindow(UINT command) const { return FromHandle(::GetWindow(m_hWnd, command)); }
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const {
        return FromHandle(
            ::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
    }

    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    BOOL ShowWindow(int show) { return ::ShowWindow(m_hWnd, show); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    virtual BOOL DestroyWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessage(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessage(m_hWnd, message, wParam, lParam);
    }
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
    }

    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE) {
        ::InvalidateRect(m_hWnd, rect, erase);
    }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }
    BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return ::RedrawWindow(m_hWnd, rect, region, flags);
    }

    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetDlgItemText(int id, const char* text) { ::SetDlgItemTextA(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& text) const;
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ScreenToClient(RECT* rect) const;
    void ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }
    void ClientToScreen(RECT* rect) const;
    void ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE) {
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   repaint);
    }
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy,
                              flags);
    }
    void CenterWindow(CWnd* alternateOwner = nullptr);

    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const {
        return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE));
    }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    HICON SetIcon(HICON icon, BOOL big) {
        return reinterpret_cast<HICON>(
            SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
    void SetFont(HFONT font, BOOL redraw = TRUE) {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }

    // Through the seam table, so that a test answers it.
    int MessageBox(const char* text, const char* caption = nullptr, UINT style = MB_OK);

    // Data exchange between the members and the controls (DoDataExchange).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* /*dx*/) {}

    // Offered every message before it is dispatched, from the window that is to get it up
    // through its parents; TRUE when the message has been dealt with.
    virtual BOOL PreTranslateMessage(MSG* /*msg*/) { return FALSE; }

    // The default processing of the message being handled now.
    LRESULT Default();

    HWND m_hWnd = nullptr;

protected:
    // Every message of a mapped window comes here; what OnWndMsg does not handle goes to
    // DefWindowProc (the window's own procedure for a subclassed window).
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called before SubclassWindow takes the messages of a window.
    virtual void PreSubclassWindow() {}
    // Called after the window has gone (WM_NCDESTROY); the object may delete itself here.
    virtual void PostNcDestroy() {}

    // A message that concerns this control, reflected from its parent; TRUE when handled,
    // with the parent's answer in result.
    virtual BOOL OnChildNotify(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                               LRESULT* /*result*/) {
        return FALSE;
    }
    // Offers a parent's message to the child control it concerns.
    static BOOL ReflectChildNotify(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                                   LRESULT* result);

    // Handlers; each default does the default processing. OnCommand and OnNotify return
    // TRUE when they handled the message.
    virtual BOOL OnCommand(WPARAM /*wParam*/, LPARAM /*lParam*/) { return FALSE; }
    virtual BOOL OnNotify(WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* /*result*/) {
        return FALSE;
    }
    virtual void OnDrawItem(int /*controlId*/, DRAWITEMSTRUCT* /*item*/) { Default(); }
    virtual void OnMeasureItem(int /*controlId*/, MEASUREITEMSTRUCT* /*item*/) { Default(); }
    virtual HBRUSH OnCtlColor(HDC /*dc*/, CWnd* /*control*/, UINT /*kind*/) {
        return reinterpret_cast<HBRUSH>(Default());
    }
    virtual void OnPaint() { Default(); }
    virtual BOOL OnEraseBkgnd(HDC /*dc*/) { return static_cast<BOOL>(Default()); }
    virtual void OnTimer(UINT_PTR /*id*/) { Default(); }
    virtual void OnClose() { Default(); }
    virtual void OnDestroy() { Default(); }
    virtual void OnSize(UINT /*kind*/, int /*cx*/, int /*cy*/) { Default(); }
    virtual void OnShowWindow(BOOL /*show*/, UINT /*status*/) { Default(); }
    virtual void OnSetFocus(HWND /*previous*/) { Default(); }
    virtual void OnKillFocus(HWND /*next*/) { Default(); }
    virtual void OnKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { Default(); }
    virtual void OnKeyUp(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { Default(); }
    virtual void OnChar(UINT /*character*/, UINT /*repeat*/, UINT /*flags*/) { Default(); }
    virtual void OnLButtonDown(UINT /*flags*/, CPoint /*point*/) { Default(); }
    virtual void OnLButtonUp(UINT /*flags*/, CPoint /*point*/) { Default(); }
    virtual void OnLButtonDblClk(UINT /*flags*/, CPoint /*point*/) { Default(); }
    virtual void OnMouseMove(UINT /*flags*/, CPoint /*point*/) { Default(); }
    virtual void OnRButtonDown(UINT /*flags*/, CPoint /*point*/) { Default(); }
    virtual void OnRButtonDblClk(UINT /*flags*/, CPoint /*point*/) { Default(); }
    virtual void OnMButtonDown(UINT /*flags*/, CPoint /*point*/) { Default(); }
    // The point is in screen coordinates, as the message gives it.
    virtual BOOL OnMouseWheel(UINT /*flags*/, short /*delta*/, CPoint /*point*/) {
        return static_cast<BOOL>(Default());
    }
    virtual void OnVScroll(UINT /*code*/, UINT /*position*/, HWND /*scrollBar*/) { Default(); }
    virtual void OnHScroll(UINT /*code*/, UINT /*position*/, HWND /*scrollBar*/) { Default(); }
    virtual void OnCancelMode() { Default(); }
    virtual void OnCaptureChanged(HWND /*gaining*/) { Default(); }
    virtual UINT OnGetDlgCode() { return static_cast<UINT>(Default()); }
    virtual HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
    virtual void OnSysCommand(UINT /*id*/, LPARAM /*lParam*/) { Default(); }
    virtual void OnDropFiles(HDROP /*drop*/) { Default(); }

    // The window procedure of every mapped window.
    static LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Puts an object in the handle map (and takes it out) for windows made by our classes.
    static void MapPermanent(HWND hWnd, CWnd* object);
    static void UnmapPermanent(HWND hWnd, CWnd* object);

    WNDPROC m_pfnSuper = nullptr; // the window's own procedure once we subclassed it
};

// Registers (once per set of arguments) a window class of the program with the default window
// procedure, for windows that CWnd::CreateEx makes and subclasses; returns its name, which stays
// valid until the program ends. Null when the class cannot be registered.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr,
                                HBRUSH background = nullptr, HICON icon = nullptr);

// Binds a control of the dialog to a control object on the first exchange.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
