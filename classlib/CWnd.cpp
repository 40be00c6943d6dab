/*
 * Ties window handles to C++ objects and turns window messages into virtual calls. SubclassWindow
 * puts an object into the shared handle map and swaps in AfxWndProc, which looks the object up for
 * each message and passes it through WindowProc and OnWndMsg to a handler. A base handler calls
 * Default, which resends the thread's current message to the procedure the window had before.
 * WM_NCDESTROY ends the tie. Handles without a mapped object get wrappers from a per-thread map,
 * valid until DeleteTempMap.
 */
#include "classlib/CWnd.h"

#include "classlib/ResourceHandle.h"
#include "classlib/Seams.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace {

// Our own windows, for every thread: a worker may ask which object stands for the dialog
// it reports to, so the map is shared and guarded.
std::mutex g_mapMutex;
// The caller must hold g_mapMutex: the returned reference is to the one shared map, built on first
// use.
std::unordered_map<HWND, CWnd*>& PermanentMap() {
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// Wrappers for handles that no object of ours stands for. Per thread, as windows belong
// to the thread that made them.
using TempMap = std::unordered_map<HWND, std::unique_ptr<CWnd>>;

TempMap& TempObjects() {
    thread_local TempMap map;
    return map;
}

// The message being handled on this thread, for Default().
struct CurrentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// AfxWndProc saves and restores this around the handling of a message, so that nested messages on
// the same thread do not disturb the outer one.
thread_local CurrentMessage t_current;

} // namespace

CWnd::~CWnd() {
    // A temporary wrapper is not in the map under its own address, so it skips all this. The
    // window's procedure is restored only while the window still exists; otherwise just the map
    // entry goes.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        if (m_pfnSuper && ::IsWindow(m_hWnd))
            UnsubclassWindow();
        else
            UnmapPermanent(m_hWnd, this);
    }
}

void CWnd::MapPermanent(HWND hWnd, CWnd* object) {
    std::lock_guard<std::mutex> lock(g_mapMutex);
    PermanentMap()[hWnd] = object;
}

void CWnd::UnmapPermanent(HWND hWnd, CWnd* object) {
    std::lock_guard<std::mutex> lock(g_mapMutex);
    auto it = PermanentMap().find(hWnd);
    // Only the object's own entry is erased, so a stale object cannot evict another one that has
    // since been mapped for the same handle value.
    if (it != PermanentMap().end() && it->second == object)
        PermanentMap().erase(it);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mapMutex);
    auto it = PermanentMap().find(hWnd);
    return it == PermanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hWnd))
        return permanent;
    // operator[] makes an empty slot for a handle not seen yet, and the wrapper is built only
    // then, so repeated calls return the same wrapper until the map is cleared.
    std::unique_ptr<CWnd>& slot = TempObjects()[hWnd];
    if (!slot)
        slot = std::make_unique<CWnd>(hWnd);
    return slot.get();
}

// Destroys the calling thread's wrappers but not their windows; a pointer that FromHandle took
// from this map dangles afterwards. CWinApp::Run calls it after each message.
void CWnd::DeleteTempMap() {
    TempObjects().clear();
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id) {
    if (m_hWnd)
        return FALSE;
    // CreateWindowExA takes a size where rect holds edges: left 10 and right 110 give a width of
    // 100. For a child window the menu argument carries the control id.
    HWND hWnd = ::CreateWindowExA(
        exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AfxGetInstanceHandle(), nullptr);
    if (!hWnd)
        return FALSE;
    // The object is mapped only now, so messages sent during creation, such as WM_CREATE, do not
    // reach its handlers. If the takeover fails, the new window is destroyed again.
    if (!SubclassWindow(hWnd)) {
        ::DestroyWindow(hWnd);
        return FALSE;
    }
    return TRUE;
}

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::mutex mutex;
    static std::set<std::string> names;
    HINSTANCE instance = AfxGetInstanceHandle();
    char name[96];
    // The name spells out all the arguments that define the class, so equal arguments yield the
    // same name and different ones a different name.
    std::snprintf(name, sizeof name, "VlrWnd:%p:%x:%p:%p:%p", static_cast<void*>(instance),
                  classStyle, static_cast<void*>(cursor), static_cast<void*>(background),
                  static_cast<void*>(icon));
    std::lock_guard<std::mutex> lock(mutex);
    auto found = names.find(name);
    if (found != names.end())
        return found->c_str();
    WNDCLASSA wc{};
    if (!::GetClassInfoA(instance, name, &wc)) {
        wc.style = classStyle;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = instance;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        if (!::RegisterClassA(&wc))
            return nullptr;
    }
    // A std::set does not move its elements when others are inserted, and none is erased here, so
    // the returned pointer stays valid.
    return names.insert(name).first->c_str();
}

BOOL CWnd::Attach(HWND hWnd) {
    if (!hWnd || m_hWnd)
        return FALSE;
    m_hWnd = hWnd;
    MapPermanent(hWnd, this);
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd)
        UnmapPermanent(hWnd, this);
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!hWnd || m_hWnd || FromHandlePermanent(hWnd))
        return FALSE;
    // The map entry must come before the procedure is swapped: AfxWndProc looks the object up by
    // handle and would otherwise give early messages to DefWindowProcA.
    if (!Attach(hWnd))
        return FALSE;
    // m_hWnd is already valid here, but messages still go to the old procedure.
    PreSubclassWindow();
    auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc)));
    if (!previous) {
        Detach();
        return FALSE;
    }
    // A window that already runs through our procedure keeps its first procedure behind it.
    if (previous != &CWnd::AfxWndProc)
        m_pfnSuper = previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent)
        return FALSE;
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd)
        return nullptr;
    // The old procedure goes back before the map entry is removed, so that messages do not reach
    // AfxWndProc without an object.
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

void CWnd::GetWindowText(CString& text) const {
    // GetWindowTextLengthA may report more than the text really has, so the string is cut to the
    // count actually copied. The extra character is for the terminating null.
    int length = ::GetWindowTextLengthA(m_hWnd);
    char* buffer = text.GetBuffer(length + 1);
    int got = ::GetWindowTextA(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer(got);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item) {
        text.Empty();
        return 0;
    }
    FromHandle(item)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::ScreenToClient(RECT* rect) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::ClientToScreen(RECT* rect) const {
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    RECT area;
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
        ::GetWindowRect(owner, &area);
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT mine;
    ::GetWindowRect(m_hWnd, &mine);
    // Half the spare space goes on each side: in an area from 100 to 900, a window 300 wide gets x
    // = 100 + (800 - 300) / 2 = 350.
    int x = area.left + ((area.right - area.left) - (mine.right - mine.left)) / 2;
    int y = area.top + ((area.bottom - area.top) - (mine.bottom - mine.top)) / 2;
    // SetWindowPos takes a child's position in its parent's client coordinates, but x and y are
    // screen coordinates so far.
    if (GetStyle() & WS_CHILD) {
        POINT p{x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    DWORD style = GetStyle();
    // Removal comes first, so a bit in both remove and add ends up set: style 5, remove 1, add 3
    // gives 7.
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

int CWnd::MessageBox(const char* text, const char* caption, UINT style) {
    return Seams().MessageBox(m_hWnd, text, caption, style);
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

// Passes on the parameters as they arrived, so a handler's changes to its own arguments have no
// effect here; to pass changed values, call DefWindowProc directly.
LRESULT CWnd::Default() {
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The saved value may be a handle rather than a plain function address, so it must go through
    // CallWindowProcA.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Only a mapped child is asked; a null or unmapped handle gives FALSE, and the parent then handles
// the message itself.
BOOL CWnd::ReflectChildNotify(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT* result) {
    CWnd* control = FromHandlePermanent(child);
    return control && control->OnChildNotify(message, wParam, lParam, result);
}

// TRUE means the message is finished and *result is its answer; FALSE makes WindowProc run the
// default processing. The void base handlers call Default themselves, so their cases can return
// TRUE without losing it.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_COMMAND:
        // lParam is the control's window; it is 0 for a menu or accelerator, which has no child to
        // ask.
        if (lParam &&
            ReflectChildNotify(reinterpret_cast<HWND>(lParam), message, wParam, lParam, result))
            return TRUE;
        if (OnCommand(wParam, lParam)) {
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && ReflectChildNotify(header->hwndFrom, message, wParam, lParam, result))
            return TRUE;
        LRESULT answer = 0;
        if (OnNotify(wParam, lParam, &answer)) {
            *result = answer;
            return TRUE;
        }
        return FALSE;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // For a menu item hwndItem holds a menu handle, not a window, so it must not be looked up
        // as a child.
        if (item->CtlType != ODT_MENU &&
            ReflectChildNotify(item->hwndItem, message, wParam, lParam, result))
            return TRUE;
        OnDrawItem(static_cast<int>(wParam), item);
        *result = TRUE;
        return TRUE;
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU &&
            ReflectChildNotify(::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID)), message, wParam,
                               lParam, result))
            return TRUE;
        OnMeasureItem(static_cast<int>(wParam), item);
        *result = TRUE;
        return TRUE;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HWND control = reinterpret_cast<HWND>(lParam);
        // A dialog gets WM_CTLCOLORDLG with its own handle; without the first test it would offer
        // the message to itself as a child. The kind passed on is the offset from
        // WM_CTLCOLORMSGBOX, which yields the CTLCOLOR_ codes: WM_CTLCOLOREDIT gives 1,
        // WM_CTLCOLORSTATIC 6.
        if (control != m_hWnd && ReflectChildNotify(control, message, wParam, lParam, result))
            return TRUE;
        *result = reinterpret_cast<LRESULT>(
            OnCtlColor(reinterpret_cast<HDC>(wParam), FromHandle(control),
                       message == WM_CTLCOLORDLG ? CTLCOLOR_DLG : message - WM_CTLCOLORMSGBOX));
        return TRUE;
    }
    case WM_PAINT:
        OnPaint();
        return TRUE;
    case WM_ERASEBKGND:
        *result = OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
        return TRUE;
    case WM_TIMER:
        OnTimer(wParam);
        return TRUE;
    case WM_CLOSE:
        OnClose();
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return TRUE;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return TRUE;
    case WM_SETFOCUS:
        OnSetFocus(reinterpret_cast<HWND>(wParam));
        return TRUE;
    case WM_KILLFOCUS:
        OnKillFocus(reinterpret_cast<HWND>(wParam));
        return TRUE;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    // Mouse coordinates are signed: with the mouse captured, a point left of the client area can
    // arrive as 0xFFFB, which must become -5 and not 65531.
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), CPoint(static_cast<short>(LOWORD(lParam)),
                                                        static_cast<short>(HIWORD(lParam))));
        return TRUE;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam),
                    CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return TRUE;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), CPoint(static_cast<short>(LOWORD(lParam)),
                                                          static_cast<short>(HIWORD(lParam))));
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam),
                    CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return TRUE;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), CPoint(static_cast<short>(LOWORD(lParam)),
                                                        static_cast<short>(HIWORD(lParam))));
        return TRUE;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(static_cast<UINT>(wParam), CPoint(static_cast<short>(LOWORD(lParam)),
                                                          static_cast<short>(HIWORD(lParam))));
        return TRUE;
    case WM_MBUTTONDOWN:
        OnMButtonDown(static_cast<UINT>(wParam), CPoint(static_cast<short>(LOWORD(lParam)),
                                                        static_cast<short>(HIWORD(lParam))));
        return TRUE;
    case WM_MOUSEWHEEL:
        *result = OnMouseWheel(
            GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam),
            CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return TRUE;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_HSCROLL:
        OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_CANCELMODE:
        OnCancelMode();
        return TRUE;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_GETDLGCODE:
        *result = OnGetDlgCode();
        return TRUE;
    case WM_QUERYDRAGICON:
        *result = reinterpret_cast<LRESULT>(OnQueryDragIcon());
        return TRUE;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return TRUE;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CALLBACK CWnd::AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* object = FromHandlePermanent(hWnd);
    if (!object)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    // Handlers can send further messages that come back in here, so the outer message is kept and
    // put back for a Default called later.
    CurrentMessage saved = t_current;
    t_current = {message, wParam, lParam};
    LRESULT result;
    if (message == WM_NCDESTROY) {
        // The window goes: its own procedure sees the last message, then the object lets
        // the handle go and may end itself.
        result = object->DefWindowProc(message, wParam, lParam);
        UnmapPermanent(hWnd, object);
        object->m_hWnd = nullptr;
        object->m_pfnSuper = nullptr;
        // Everything is settled before PostNcDestroy, which may delete the object; after that call
        // only locals are used.
        t_current = saved;
        object->PostNcDestroy();
        return result;
    }
    result = object->WindowProc(message, wParam, lParam);
    t_current = saved;
    return result;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // Later exchanges find the control bound and leave it alone, so DoDataExchange can run any
    // number of times.
    if (control.m_hWnd)
        return;
    HWND item = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
    if (item)
        control.SubclassWindow(item);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    if (dx->m_bSaveAndValidate)
        dx->m_pDlgWnd->GetDlgItemText(id, value);
    else
        dx->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    if (dx->m_bSaveAndValidate) {
        CString text;
        dx->m_pDlgWnd->GetDlgItemText(id, text);
        // atoi reads a leading number and gives 0 when there is none: "12ab" becomes 12 and "ab"
        // becomes 0.
        value = std::atoi(text);
    } else {
        CString text;
        text.Format("%d", value);
        dx->m_pDlgWnd->SetDlgItemText(id, text);
    }
}
