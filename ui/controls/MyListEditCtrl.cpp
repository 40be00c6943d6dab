/*
 * Runs a report list with owner-drawn rows, check boxes, in-place editing and rows moved by
 * dragging. An edit starts in BeginLabelEdit and ends in EndEdit, and the parent is consulted at
 * both ends through WM_LISTEDIT_NOTIFY. A drag starts in BeginDrag, is followed by OnMouseMove and
 * a timer, and finishes in Drop or CancelDrag; m_dragItem, m_dropTarget and m_dragImage hold its
 * state meanwhile. Drop calls MoveItem, which reorders the bound media list before the rows and
 * puts it back if the row cannot be inserted.
 */
#include "ui/controls/MyListEditCtrl.h"

#include "base/BitmapUtil.h"
#include "mediadata/MediaList.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr UINT kEditorId = 100;
constexpr UINT_PTR kDragScrollTimer = 101;
constexpr UINT kDragScrollPeriod = 50;
constexpr int kTextIndent = 4;
constexpr UINT kCellTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr DWORD kUnflagged = 0;

// One edit ends at a time in the whole program: the messages an ending sends (a parent's
// message box, the editor losing the focus) must not end it a second time.
int g_endingEdit = 0;

COLORREF SysColour(int index) {
    return GetSysColor(index);
}

// The colour of a cell's text: the highlight or window text where the cell may be edited,
// else the grey of a locked cell.
COLORREF CellTextColour(bool selected, bool editable) {
    if (selected)
        return SysColour(editable ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT);
    return editable ? SysColour(COLOR_WINDOWTEXT) : GreyedColor(RGB(0xB0, 0xB0, 0xB0));
}

} // namespace

// Without this a dialog would take Enter and Esc for its own buttons before OnKeyDown saw them.
UINT CMyInlineEdit::OnGetDlgCode() {
    return CEdit::OnGetDlgCode() | DLGC_WANTALLKEYS;
}

void CMyInlineEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // The parent is the list, whose EndEdit may destroy this window before SendMessage returns, so
    // nothing more is done with the key afterwards.
    if (key == VK_RETURN || key == VK_ESCAPE) {
        ::SendMessageA(::GetParent(m_hWnd), WM_LISTEDIT_NOTIFY,
                       key == VK_RETURN ? kListEditCommit : kListEditCancel, 0);
        return;
    }
    CEdit::OnKeyDown(key, repeat, flags);
}

// The flags are stored under the data value, not the row number, so items with equal data share
// one set of flags.
BOOL CMyListEditCtrl::SetItemDataAndFlags(int item, DWORD data, DWORD flags) {
    if (!SetItemData(item, data))
        return FALSE;
    m_itemFlags.SetAt(data, flags);
    return TRUE;
}

BOOL CMyListEditCtrl::GetItemFlags(int item, DWORD& flags) const {
    DWORD data = static_cast<DWORD>(GetItemData(item));
    // Data 0 counts as having no flags. The caller's variable is then left as it was, so it has to
    // be preset, as DrawItem does.
    if (data == 0)
        return FALSE;
    return m_itemFlags.Lookup(data, flags);
}

BOOL CMyListEditCtrl::DeleteAllItems() {
    if (!CListCtrl::DeleteAllItems())
        return FALSE;
    m_itemFlags.RemoveAll();
    return TRUE;
}

int CMyListEditCtrl::ColumnCount() const {
    CHeaderCtrl* header = GetHeaderCtrl();
    int count = header ? header->GetItemCount() : 0;
    // A list without a header still has its item text, so it counts as one column.
    return std::max(count, 1);
}

bool CMyListEditCtrl::IsRowSelected(int item) const {
    return (GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// ---- Moving rows

bool CMyListEditCtrl::FindBoundEntries(int to, int from, int& g, int& f) const {
    // The caller has checked m_boundList. Rows are matched to media entries by their item data,
    // and a row without a usable match stops the move.
    const MediaList& list = *m_boundList;
    const int count = GetItemCount();
    g = FindOnlyEntry(list, static_cast<uint32_t>(GetItemData(from)));
    f = FindOnlyEntry(list, static_cast<uint32_t>(GetItemData(to == count ? count - 1 : to)));
    if (g < 0 || f < 0)
        return false;
    // A drop behind the last row has no row to look up: with 5 rows, to = 5 finds the entry of row
    // 4 and goes one past it.
    if (to == count)
        ++f;
    return g != f;
}

bool CMyListEditCtrl::ReorderBoundList(int to, int from) {
    int g = 0, f = 0;
    if (!m_boundList || !FindBoundEntries(to, from, g, f))
        return false;
    // The same move as the rows'.
    return MoveMediaEntry(*m_boundList, g, f, std::abs(to - from) == 1);
}

void CMyListEditCtrl::SelectAllRows() {
    int focused = GetNextItem(-1, LVNI_FOCUSED);
    // Index -1 addresses all rows at once. The focus is set again below, on row 0 if no row had
    // it.
    SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    if (focused < 0 && GetItemCount() > 0)
        focused = 0;
    if (focused >= 0)
        SetItemState(focused, LVIS_FOCUSED, LVIS_FOCUSED);
}

int CMyListEditCtrl::MoveItem(int to, int from) {
    const int count = GetItemCount();
    // A row inserted before its next neighbour would end up where it was, so such a drop goes one
    // further: from 2 to 3 inserts at 4, and once the old row is deleted the moved one stands at
    // 3. For the last row this gives count + 1, which the range check below turns into no move.
    const int insert = to == from + 1 ? to + 1 : to;
    if (from < 0 || from >= count || insert == from || insert < 0 || insert > count)
        return from;
    MediaList before;
    // The bound list goes first because it can refuse the move; the copy allows it to be put back
    // if the row insertion fails afterwards.
    if (m_boundList) {
        before = *m_boundList;
        if (!ReorderBoundList(to, from))
            return from;
    }
    const int columns = ColumnCount();
    // Read before the insertion, which may shift the old row's index. The strings must also
    // outlive the InsertItem call, since pszText points into the first one.
    std::vector<CString> texts;
    for (int c = 0; c < columns; ++c)
        texts.push_back(GetItemText(from, c));
    const BOOL checked = GetCheck(from);
    // Inserted with its check state, so that an unticked row does not come back without a
    // state image.
    LVITEMA row{};
    row.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    row.iItem = insert;
    row.pszText = const_cast<char*>(texts[0].GetString());
    row.lParam = static_cast<LPARAM>(GetItemData(from));
    // State image 2 is the ticked box, 1 the empty one.
    row.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    row.stateMask = LVIS_STATEIMAGEMASK;
    const int at = InsertItem(&row);
    if (at < 0) {
        if (m_boundList)
            *m_boundList = std::move(before);
        return from;
    }
    for (int c = 1; c < columns; ++c)
        SetItemText(at, c, texts[c]);
    SetCheck(at, checked);
    // Both rows exist for a moment. Moving 4 up to 1 pushes the old row to 5, and the new one
    // stays at 1; moving 1 down to 4 leaves the old row at 1, and deleting it brings the new one
    // back to 3.
    const int old = at <= from ? from + 1 : from;
    DeleteItem(old);
    return old < at ? at - 1 : at;
}

// ---- Drawing

void CMyListEditCtrl::MeasureItem(MEASUREITEMSTRUCT* item) {
    LOGFONTA font{};
    HFONT handle = GetFont();
    // A font height may be negative, which means character height: -13 gives rows of 13 + 4 = 17
    // pixels. Without a font the height already in the structure stays.
    if (handle && ::GetObjectA(handle, sizeof font, &font))
        item->itemHeight = static_cast<UINT>(std::abs(font.lfHeight) + 4);
}

void CMyListEditCtrl::DrawItem(DRAWITEMSTRUCT* item) {
    const int row = static_cast<int>(item->itemID);
    const bool selected = IsRowSelected(row);
    DWORD flags = kUnflagged;
    GetItemFlags(row, flags);
    const bool greyLocked = (m_options & LEC_GREYLOCKED) != 0;
    // PaintRow does the drawing and asks this function for the look of each cell. Without
    // LEC_GREYLOCKED the two edit columns look editable whatever their flags, as other text
    // columns do.
    PaintRow(
        *item,
        [&](int column) {
            CellLook look;
            if (column == m_checkColumn && (m_options & LEC_CHECKBOX)) {
                look.checkColumn = true;
                look.drawBox = true;
                return look;
            }
            bool editable = true;
            if (column == m_editColumnA)
                editable = (flags & kItemFlagColumnA) || !greyLocked;
            else if (column == m_editColumnB)
                editable = (flags & kItemFlagColumnB) || !greyLocked;
            look.text = CellTextColour(selected, editable);
            return look;
        },
        true);
}

void CMyListEditCtrl::PaintRow(const DRAWITEMSTRUCT& item,
                               const std::function<CellLook(int column)>& look,
                               bool excludeEditor) {
    // The row is drawn into a bitmap and copied in one step, which avoids flicker; if the bitmap
    // cannot be made, the drawing goes straight to the target.
    const int row = static_cast<int>(item.itemID);
    const CRect rowRect(item.rcItem);
    const bool selected = IsRowSelected(row);
    CDC target;
    target.Attach(item.hDC);
    const int saved = target.SaveDC();

    // Off-screen in the list's coordinates, so that the cells' rectangles serve as they are.
    CDC memory;
    CBitmap bitmap;
    CDC* dc = &target;
    HGDIOBJ oldBitmap = nullptr;
    if (memory.CreateCompatibleDC(target) &&
        bitmap.CreateCompatibleBitmap(target, rowRect.Width(), rowRect.Height())) {
        oldBitmap = memory.SelectObject(&bitmap);
        ::SetViewportOrgEx(memory, -rowRect.left, -rowRect.top, nullptr);
        dc = &memory;
    }
    // Nested inside the first save when the drawing goes straight to the target, hence restored
    // before it.
    const int savedDrawing = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    if (HFONT font = GetFont())
        dc->SelectObject(font);
    const HBRUSH background = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    dc->FillRect(&rowRect, background);

    const int columns = ColumnCount();
    for (int column = 0; column < columns; ++column) {
        CRect cell;
        if (!GetSubItemRect(row, column, LVIR_LABEL, &cell))
            continue;
        dc->FillRect(&cell, background);
        const CellLook cellLook = look(column);
        if (cellLook.checkColumn) {
            if (!cellLook.drawBox)
                continue;
            // For a cell at left 0 and 17 high, the square 0 to 17 shrinks to 1 to 16, loses one
            // more pixel at the right and bottom, and moves by the indent to 5 to 19.
            const int side = cell.Height();
            CRect box(cell.left, cell.top, cell.left + side, cell.top + side);
            box.DeflateRect(1, 1);
            box.right -= 1;
            box.bottom -= 1;
            box.OffsetRect(kTextIndent, 0);
            dc->DrawFrameControl(&box, DFC_BUTTON,
                                 DFCS_BUTTONCHECK | DFCS_FLAT | (GetCheck(row) ? DFCS_CHECKED : 0));
            continue;
        }
        CString text = GetItemText(row, column);
        CRect textRect = cell;
        textRect.left += kTextIndent;
        dc->SetTextColor(cellLook.text);
        dc->DrawText(text, &textRect, kCellTextFormat);
    }
    // While the editor has the keyboard, the list does not, and the row shows no focus mark.
    if ((GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) && ::GetFocus() == m_hWnd)
        dc->DrawFocusRect(&rowRect);
    dc->RestoreDC(savedDrawing);

    // Keeps the copy below from painting over the open editor.
    if (excludeEditor && m_inlineEdit.m_hWnd && m_inlineEdit.IsWindowVisible()) {
        CRect editor;
        m_inlineEdit.GetWindowRect(&editor);
        ScreenToClient(&editor);
        target.ExcludeClipRect(&editor);
    }
    if (dc == &memory) {
        // The source position is in list coordinates too, because of the shifted origin: for a row
        // at top 40, y = 40 reads the bitmap's first line.
        target.BitBlt(rowRect.left, rowRect.top, rowRect.Width(), rowRect.Height(), memory,
                      rowRect.left, rowRect.top, SRCCOPY);
        // The bitmap is destroyed before the memory context, being declared after it, so it has to
        // be selected out first.
        memory.SelectObject(oldBitmap);
    }
    target.RestoreDC(saved);
    target.Detach();
}

// ---- Check boxes

void CMyListEditCtrl::ToggleCheck(int item, bool bySpace) {
    SetCheck(item, !GetCheck(item));
    RedrawItems(item, item);
    UpdateWindow();
    // The low word carries the control's id, with the Space mark added to it. The message is
    // posted, so the parent gets it after the click or key has been dealt with.
    WPARAM wParam = static_cast<WORD>(GetDlgCtrlID()) | (bySpace ? kCheckChangedBySpace : 0);
    ::PostMessageA(::GetParent(m_hWnd), WM_LIST_CHECKCHANGED, wParam, item);
}

bool CMyListEditCtrl::HitCell(CPoint point, int& item, int& subItem) const {
    LVHITTESTINFO hit{};
    hit.pt = point;
    item = SubItemHitTest(&hit);
    subItem = hit.iSubItem;
    // A point outside the rows gives item -1 and the answer false.
    return item >= 0 && subItem >= 0;
}

bool CMyListEditCtrl::ToggleCheckAt(UINT flags, CPoint point, bool singleClick) {
    if (!(m_options & LEC_CHECKBOX) || (flags & (MK_SHIFT | MK_CONTROL)))
        return false;
    int item = -1, subItem = -1;
    if (!HitCell(point, item, subItem) || subItem != 0)
        return false;
    CRect row;
    GetItemRect(item, &row, LVIR_BOUNDS);
    // The clickable square is as wide as the row is high: at left 0 and height 17 it covers x from
    // 4 to 20. It starts from the row's own left edge, so it follows horizontal scrolling.
    CRect box(row.left + kTextIndent, row.top, row.left + kTextIndent + row.Height(), row.bottom);
    if (!box.PtInRect(point))
        return false;
    // The default handling selects the row before its box changes; a double click skips this step.
    if (singleClick && !IsRowSelected(item))
        Default();
    ToggleCheck(item, false);
    return true;
}

// ---- Mouse and keys

bool CMyListEditCtrl::LeftButtonHandled(UINT flags, CPoint point, bool singleClick) {
    // A click during an edit commits it and does nothing else, so it neither selects nor ticks the
    // row under the cursor.
    if (IsEditing()) {
        EndEdit(kListEditCommit);
        return true;
    }
    if (::GetFocus() != m_hWnd)
        SetFocus();
    int item = -1, subItem = -1;
    // False tells the caller that the click missed the rows and that the default handling has not
    // run.
    if (!HitCell(point, item, subItem))
        return false;
    if (!ToggleCheckAt(flags, point, singleClick))
        Default();
    return true;
}

void CMyListEditCtrl::OnLButtonDown(UINT flags, CPoint point) {
    if (LeftButtonHandled(flags, point, true))
        return;
    if (flags & (MK_SHIFT | MK_CONTROL)) {
        Default();
        return;
    }
    // A plain click on the empty area clears the selection except for the focused row. The default
    // handling is left out, as it would clear that one as well.
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED)) {
        if (!(GetItemState(i, LVIS_FOCUSED) & LVIS_FOCUSED))
            SetItemState(i, 0, LVIS_SELECTED);
    }
}

void CMyListEditCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
    // On a check box both clicks of a double click toggle, so the box ends as it began. The answer
    // is dropped, which makes a double click on the empty area do nothing.
    LeftButtonHandled(flags, point, false);
}

void CMyListEditCtrl::OnLButtonUp(UINT, CPoint) {
    if (IsDragging())
        Drop();
    Default();
}

void CMyListEditCtrl::OtherButtonDown(CPoint point, int endEditAction) {
    // The middle button commits an open edit and the right one cancels it; that click goes no
    // further. A click that misses the rows is swallowed too.
    if (IsEditing()) {
        EndEdit(endEditAction);
        return;
    }
    int item = -1, subItem = -1;
    if (HitCell(point, item, subItem))
        Default();
}

void CMyListEditCtrl::OnMButtonDown(UINT, CPoint point) {
    OtherButtonDown(point, kListEditCommit);
}

void CMyListEditCtrl::OnRButtonDown(UINT, CPoint point) {
    OtherButtonDown(point, kListEditCancel);
}

void CMyListEditCtrl::OnRButtonDblClk(UINT flags, CPoint point) {
    OnRButtonDown(flags, point);
}

void CMyListEditCtrl::OnMouseMove(UINT, CPoint point) {
    if (!IsDragging()) {
        Default();
        return;
    }
    // The drag image is positioned relative to the window's corner, borders included, so the
    // client point is converted by way of the screen.
    CPoint screen = point;
    ClientToScreen(&screen);
    CRect window;
    GetWindowRect(&window);
    CImageList::DragMove(CPoint(screen.x - window.left, screen.y - window.top));
    UpdateDropTarget(point);
}

BOOL CMyListEditCtrl::OnMouseWheel(UINT, short, CPoint) {
    // Swallowed, since scrolling would move the row away from under its editor.
    if (IsEditing())
        return TRUE;
    if (!IsDragging())
        return static_cast<BOOL>(Default());
    // The wheel moves the rows while the mouse rests, so the drop target is worked out again after
    // the scroll.
    LRESULT result = DefaultWithDragImageHidden();
    UpdateDropTarget(CursorClientPoint());
    return static_cast<BOOL>(result);
}

void CMyListEditCtrl::OnKeyDown(UINT key, UINT, UINT) {
    // A key pressed during a drag cancels it and has no other effect.
    if (IsDragging()) {
        CancelDrag();
        return;
    }
    if (key == VK_SPACE) {
        if (m_options & LEC_CHECKBOX) {
            int item = GetNextItem(-1, LVNI_FOCUSED);
            // Falls back to the first selected row when none has the focus.
            if (item < 0)
                item = GetNextItem(-1, LVNI_SELECTED);
            if (item >= 0)
                ToggleCheck(item, true);
        }
        return;
    }
    // The add-media page's file list takes Ctrl+A itself.
    if (key == 'A' && GetKeyState(VK_CONTROL) < 0 && GetDlgCtrlID() == 1169) {
        SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        return;
    }
    Default();
}

void CMyListEditCtrl::OnVScroll(UINT, UINT, HWND) {
    // The editor is a window fixed at its place and would stay behind while its cell scrolls away.
    EndEdit(kListEditCancel);
    if (IsDragging()) {
        DefaultWithDragImageHidden();
        return;
    }
    Default();
    if (CHeaderCtrl* header = GetHeaderCtrl())
        header->Invalidate();
}

void CMyListEditCtrl::OnHScroll(UINT, UINT, HWND) {
    EndEdit(kListEditCancel);
    if (IsDragging())
        DefaultWithDragImageHidden();
    else
        Default();
}

void CMyListEditCtrl::OnCancelMode() {
    Default();
    EndEdit(kListEditCancel);
    CancelDrag();
}

void CMyListEditCtrl::OnDestroy() {
    // Must come before the default handling, while the window still exists to close the editor,
    // stop the timer and let the capture go.
    EndEdit(kListEditCancel);
    CancelDrag();
    Default();
}

void CMyListEditCtrl::OnCaptureChanged(HWND gaining) {
    // The ReleaseCapture in Drop and CancelDrag reports no gaining window, so neither branch runs
    // for it and a drop is not cancelled halfway.
    if (gaining == m_hWnd) {
        EndEdit(kListEditCancel);
        CancelDrag();
    } else if (gaining && IsDragging()) {
        // Another window took the mouse: the button-up that would end the drag will not
        // come here, so the drag ends now instead of hanging on with its image shown.
        CancelDrag();
    }
    Default();
}

UINT CMyListEditCtrl::OnGetDlgCode() {
    UINT code = CListCtrl::OnGetDlgCode();
    // Lets a key such as Esc reach OnKeyDown and cancel the drag, instead of acting on the dialog.
    if (IsDragging())
        code |= DLGC_WANTALLKEYS;
    return code;
}

void CMyListEditCtrl::OnDropFiles(HDROP drop) {
    ::SendMessageA(::GetParent(m_hWnd), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

// ---- Messages and notifications

BOOL CMyListEditCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Comes from the inline editor with the commit or cancel code. The same message number goes
    // from here to the list's own parent to begin and validate an edit.
    if (message == WM_LISTEDIT_NOTIFY) {
        EndEdit(LOWORD(wParam));
        *result = 1;
        return TRUE;
    }
    if (message == WM_SETFONT) {
        *result = Default();
        // An owner-drawn list measures its rows when its size changes: make it measure them
        // again in the new font.
        CRect window;
        GetWindowRect(&window);
        WINDOWPOS position{};
        position.hwnd = m_hWnd;
        position.cx = window.Width();
        position.cy = window.Height();
        position.flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOOWNERZORDER | SWP_NOZORDER;
        SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
        return TRUE;
    }
    return CListCtrl::OnWndMsg(message, wParam, lParam, result);
}

BOOL CMyListEditCtrl::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    case WM_MEASUREITEM:
        MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    case WM_NOTIFY:
        break;
    default:
        return FALSE;
    }
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    switch (header->code) {
    // The rows are drawn through WM_DRAWITEM, so custom drawing is declined.
    case NM_CUSTOMDRAW:
        *result = CDRF_DODEFAULT;
        return TRUE;
    // One cast serves both forms, because the ANSI and Unicode structures differ in the type of a
    // text pointer and the row number lies at the same place.
    case LVN_BEGINLABELEDITA:
    case LVN_BEGINLABELEDITW:
        *result = BeginLabelEdit(reinterpret_cast<const NMLVDISPINFOA*>(lParam)->item.iItem);
        return TRUE;
    case LVN_BEGINDRAG:
        BeginDrag(*reinterpret_cast<const NMLISTVIEW*>(lParam));
        *result = 0;
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CMyListEditCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == HDN_BEGINTRACKA || header->code == HDN_BEGINTRACKW) {
        // The editor would stand over the wrong place once the column moves; the column
        // itself is resized by the default handling.
        EndEdit(kListEditCancel);
        return FALSE;
    }
    return CListCtrl::OnNotify(wParam, lParam, result);
}

BOOL CMyListEditCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Losing the focus drops the typed text. When EndEdit itself moves the focus, this
    // notification arrives too, and g_endingEdit makes the call return at once.
    if (LOWORD(wParam) == kEditorId && HIWORD(wParam) == EN_KILLFOCUS &&
        reinterpret_cast<HWND>(lParam) == m_inlineEdit.m_hWnd) {
        EndEdit(kListEditCancel);
        return TRUE;
    }
    return CListCtrl::OnCommand(wParam, lParam);
}

// ---- In-place editing

LRESULT CMyListEditCtrl::BeginLabelEdit(int item) {
    // Answered 1 in every case: the list view's own editor never opens.
    if (IsEditing())
        return 1;
    // The notification names the row alone, so the column comes from the cursor. No edit starts if
    // the cursor is not over that row.
    int hitItem = -1, subItem = -1;
    if (!HitCell(CursorClientPoint(), hitItem, subItem) || hitItem != item)
        return 1;
    m_editItem = item;
    m_editSubItem = subItem;
    // The parent may forbid the edit: an answer other than 0 leaves the cell closed.
    LRESULT answer = ::SendMessageA(::GetParent(m_hWnd), WM_LISTEDIT_NOTIFY,
                                    MAKEWPARAM(kListEditBegin, subItem), item);
    if (answer != 0)
        return 1;
    CRect cell;
    GetSubItemRect(item, subItem, LVIR_LABEL, &cell);
    // One pixel more above and below makes room for the editor's border.
    cell.top -= 1;
    cell.bottom += 1;
    if (!m_inlineEdit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell, this,
                             kEditorId))
        return 1;
    m_inlineEdit.SetFont(GetFont());
    m_inlineEdit.SetWindowText(GetItemText(item, subItem));
    m_inlineEdit.SetSel(0, -1);
    m_inlineEdit.SetFocus();
    RedrawWindow();
    return 1;
}

void CMyListEditCtrl::EndEdit(int action) {
    if (!IsEditing() || g_endingEdit)
        return;
    ++g_endingEdit;
    bool close = true;
    if (action == kListEditCommit) {
        CString text;
        m_inlineEdit.GetWindowText(text);
        // An unchanged text closes the editor without asking the parent.
        if (text.Compare(GetItemText(m_editItem, m_editSubItem)) != 0) {
            LRESULT answer =
                ::SendMessageA(::GetParent(m_hWnd), WM_LISTEDIT_NOTIFY,
                               MAKEWPARAM(kListEditValidate, m_editSubItem), m_editItem);
            // Accept stores the text, and keep-open selects it again for another try. Another
            // answer closes the editor and leaves the cell as it was.
            if (answer == kListEditAccept) {
                SetItemText(m_editItem, m_editSubItem, text);
            } else if (answer == kListEditKeepOpen) {
                m_inlineEdit.SetSel(0, -1);
                m_inlineEdit.SetFocus();
                close = false;
            }
        }
    }
    if (close) {
        // The keyboard stays in the list rather than going nowhere with the editor.
        if (::GetFocus() == m_inlineEdit.m_hWnd)
            SetFocus();
        m_inlineEdit.DestroyWindow();
    }
    Invalidate();
    UpdateWindow();
    // Released last, because moving the focus, destroying the editor and repainting can send
    // messages that lead back to this method.
    --g_endingEdit;
}

// ---- Dragging

CPoint CMyListEditCtrl::CursorClientPoint() const {
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    return point;
}

LRESULT CMyListEditCtrl::DefaultWithDragImageHidden() {
    // The drag image is painted over the list, so it is taken off while the rows beneath it
    // change; otherwise remains of it would be left behind.
    CImageList::DragShowNolock(FALSE);
    LRESULT result = Default();
    CImageList::DragShowNolock(TRUE);
    return result;
}

std::unique_ptr<CImageList> CMyListEditCtrl::CreateRowDragImage(int item) {
    CRect client, firstRow, row;
    GetClientRect(&client);
    // Row 0 supplies the height and the dragged row the offset for its cells.
    if (!GetItemRect(0, &firstRow, LVIR_BOUNDS) || !GetItemRect(item, &row, LVIR_BOUNDS))
        return nullptr;
    const int width = client.Width();
    const int height = firstRow.Height();
    if (width <= 0 || height <= 0)
        return nullptr;
    CClientDC screen(this);
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(screen) || !bitmap.CreateCompatibleBitmap(screen, width, height))
        return nullptr;
    HGDIOBJ oldBitmap = memory.SelectObject(&bitmap);
    HGDIOBJ oldFont = GetFont() ? memory.SelectObject(GetFont()) : nullptr;
    CRect all(0, 0, width, height);
    memory.FillSolidRect(&all, RGB(255, 255, 255));
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(RGB(0, 0, 0));
    for (int column = 0; column < ColumnCount(); ++column) {
        CRect cell;
        if (!GetSubItemRect(item, column, LVIR_LABEL, &cell))
            continue;
        // Moves the cell from list coordinates into the bitmap: for a row at top 40, y = 40
        // becomes 0.
        cell.OffsetRect(kTextIndent, -row.top);
        CString text = GetItemText(item, column);
        memory.DrawText(text, &cell, kCellTextFormat);
    }
    if (oldFont)
        memory.SelectObject(oldFont);
    // The bitmap must be out of the context before it is handed to the image list.
    memory.SelectObject(oldBitmap);
    auto image = std::make_unique<CImageList>();
    // White is the mask colour, so of the picture just the black text shows during the drag.
    if (!image->Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 0) ||
        image->Add(static_cast<HBITMAP>(bitmap), RGB(255, 255, 255)) < 0)
        return nullptr;
    return image;
}

void CMyListEditCtrl::BeginDrag(const NMLISTVIEW& info) {
    if (!(m_options & LEC_DRAGMOVE) || IsDragging())
        return;
    const int item = info.iItem;
    if (item < 0 || item >= GetItemCount())
        return;
    // Made before the drag state is set, so a failure leaves nothing to undo.
    m_dragImage = CreateRowDragImage(item);
    if (!m_dragImage)
        return;
    m_dragItem = m_dropTarget = item;
    // With the hot spot at the clicked x the image starts out in line with the columns; with y at
    // 0 it hangs below the cursor.
    m_dragImage->BeginDrag(0, CPoint(info.ptAction.x, 0));
    CPoint screen = info.ptAction;
    ClientToScreen(&screen);
    CRect window;
    GetWindowRect(&window);
    CImageList::DragEnter(m_hWnd, CPoint(screen.x - window.left, screen.y - window.top));
    // The capture brings mouse moves and the button release here even from outside the window. The
    // timer keeps scrolling going while the mouse stands still.
    SetCapture();
    SetTimer(kDragScrollTimer, kDragScrollPeriod);
}

void CMyListEditCtrl::UpdateDropTarget(CPoint point) {
    const int count = GetItemCount();
    if (count <= 0)
        return;
    const int top = GetTopIndex();
    const int perPage = GetCountPerPage();
    CRect client, topRow, lastRow;
    GetClientRect(&client);
    GetItemRect(top, &topRow, LVIR_BOUNDS);
    GetItemRect(count - 1, &lastRow, LVIR_BOUNDS);
    // The target is the row before which the dragged one goes: -1 means no drop is possible here,
    // and count means behind the last row.
    int target;
    if (point.x < topRow.left || point.x >= topRow.right || point.x < client.left ||
        point.x >= client.right) {
        target = -1;
    } else if (point.y < topRow.bottom) {
        target = top;
    } else if (point.y >= lastRow.bottom) {
        // With 10 rows, top 4 and 8 per page, 10 - 4 = 6 rows fit the page, so the target is 10,
        // the end of the list.
        target = count - top <= perPage ? count : top + perPage;
    } else {
        LVHITTESTINFO hit{};
        hit.pt = point;
        target = SubItemHitTest(&hit);
        if (target >= 0)
            target = std::min(target, top + perPage);
    }
    ::SetCursor(::LoadCursorA(nullptr, target < 0 ? IDC_NO : IDC_ARROW));
    // An unchanged target needs no repainting, which spares the image from being hidden and shown
    // at each mouse move.
    if (target == m_dropTarget)
        return;
    CImageList::DragShowNolock(FALSE);
    // The focus mark is the drop indicator; a drop after the last row marks the last row.
    if (m_dropTarget >= 0)
        SetItemState(std::min(m_dropTarget, count - 1), 0, LVIS_FOCUSED);
    m_dropTarget = target;
    if (target >= 0)
        SetItemState(std::min(target, count - 1), LVIS_FOCUSED, LVIS_FOCUSED);
    // The rows have to be repainted before the image returns, or the late painting would run over
    // it.
    UpdateWindow();
    CImageList::DragShowNolock(TRUE);
}

void CMyListEditCtrl::ScrollWhileDragging() {
    const CPoint point = CursorClientPoint();
    CRect client, header;
    GetClientRect(&client);
    if (CHeaderCtrl* headerCtrl = GetHeaderCtrl())
        headerCtrl->GetWindowRect(&header);
    const int top = GetTopIndex();
    const int perPage = GetCountPerPage();
    const int count = GetItemCount();
    int row = -1;
    // The cursor above the rows scrolls one row up, below the window one row down, once per timer
    // tick. Just the height of the header's rectangle is used, so its screen coordinates do not
    // matter.
    if (point.y < client.top + header.Height())
        row = top - 1;
    else if (point.y >= client.bottom)
        row = top + perPage;
    else if (m_dropTarget >= 0 && m_dropTarget < count &&
             (m_dropTarget < top || m_dropTarget >= top + perPage)) {
        // The marked target has gone out of view, for example by wheel, so it is brought back.
        EnsureVisible(m_dropTarget, FALSE);
        return;
    } else {
        return;
    }
    if (row < 0 || row >= count)
        return;
    CImageList::DragShowNolock(FALSE);
    EnsureVisible(row, FALSE);
    UpdateWindow();
    CImageList::DragShowNolock(TRUE);
    // Other rows now lie under the resting cursor, and no mouse move would report that.
    UpdateDropTarget(point);
}

void CMyListEditCtrl::OnTimer(UINT_PTR id) {
    if (id != kDragScrollTimer) {
        Default();
        return;
    }
    // A tick that arrives without a drag stops the timer.
    if (IsDragging())
        ScrollWhileDragging();
    else
        KillTimer(kDragScrollTimer);
}

void CMyListEditCtrl::Drop() {
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    SetFocus();
    CImageList::DragLeave(m_hWnd);
    CImageList::EndDrag();
    m_dragImage.reset();
    UpdateWindow();
    // Copied and cleared before the move, so that handlers running during it do not find the old
    // drag positions.
    const int from = m_dragItem;
    const int target = m_dropTarget;
    m_dragItem = m_dropTarget = -1;
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    // Dropped on itself or where no drop is possible: the row stays and is selected again.
    if (target == from || target < 0) {
        SetItemState(from, both, both);
    } else {
        SetItemState(from, 0, both);
        // If the move is refused, MoveItem answers the old row number, so the marks return to the
        // row where it stands.
        const int moved = MoveItem(target, from);
        if (moved != -1) {
            SetItemState(moved, both, both);
            EnsureVisible(moved, FALSE);
        }
    }
    KillTimer(kDragScrollTimer);
    Invalidate();
}

void CMyListEditCtrl::CancelDrag() {
    if (!IsDragging())
        return;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    CImageList::DragLeave(m_hWnd);
    CImageList::EndDrag();
    m_dragImage.reset();
    KillTimer(kDragScrollTimer);
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    // Uses m_dragItem to give the row its marks back, so the field is cleared after this.
    SetItemState(m_dragItem, both, both);
    m_dragItem = m_dropTarget = -1;
    RedrawWindow();
}
