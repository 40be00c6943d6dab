/*
 * Draws the rows of a report list and moves the list view's own label editor over a chosen column.
 * A begin notification places and fills the editor through CLVEdit and records the open cell in
 * m_activeColumn and m_activeItem; the end notification writes the text back and clears both.
 * DrawItem reads the same two members, so the highlight disappears and the covered cell stays
 * blank while an edit is open. Focus changes repaint the rows whose look depends on the focus.
 */
#include "ui/controls/ListSubEdit.h"

#include "base/TextUtil.h"
#include "classlib/Mbcs.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr char kEllipsis[] = "...";
// One buffer for every list's shortened texts, room for the text and "..." with its NUL.
char g_fittedText[1024];

int TextWidth(CDC* dc, const char* text, size_t length) {
    return dc->GetTextExtent(text, static_cast<int>(length)).cx;
}

} // namespace

// Overrides the list view's placing of the editor by rewriting the proposed position before it
// takes effect. SWP_NOMOVE is cleared because x and y would otherwise be ignored.
BOOL CLVEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_WINDOWPOSCHANGING) {
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        position->x = m_x;
        position->y = m_y;
        position->flags &= ~SWP_NOMOVE;
        if (m_width > 0 || m_height > 0) {
            // With SWP_NOSIZE set, cx and cy carry no usable size. The current size is filled in
            // first, so a dimension without a fixed value stays as it is.
            if (position->flags & SWP_NOSIZE) {
                CRect now;
                GetWindowRect(&now);
                position->cx = now.Width();
                position->cy = now.Height();
                position->flags &= ~SWP_NOSIZE;
            }
            if (m_width > 0)
                position->cx = m_width;
            if (m_height > 0)
                position->cy = m_height;
        }
    } else if (message == WM_DESTROY) {
        // The list view puts its own procedure back when its editor goes, which would leave
        // this object bound to a dead window: let go of it first.
        WNDPROC previous = m_pfnSuper;
        // The handle, like the procedure above, is read before UnsubclassWindow, because the
        // message must still reach the old procedure after this object has let go.
        HWND window = m_hWnd;
        UnsubclassWindow();
        *result = ::CallWindowProcA(previous, window, message, wParam, lParam);
        return TRUE;
    }
    return CEdit::OnWndMsg(message, wParam, lParam, result);
}

// Without a header the count is 0, so DrawItem draws no text and BeginLabelEdit refuses the edit.
int CListSubEdit::ColumnCount() const {
    CHeaderCtrl* header = GetHeaderCtrl();
    return header ? header->GetItemCount() : 0;
}

// Returns the caller's own pointer when the text fits. Otherwise it shortens a copy until text and
// dots fit together: with width 50 and dots 9 wide, the kept part may take 41. A width smaller
// than the dots still yields "...".
const char* CListSubEdit::FitTextToWidth(CDC* dc, const char* text, int width) {
    if (!text || !*text)
        return text;
    const size_t length = std::strlen(text);
    if (TextWidth(dc, text, length) <= width)
        return text;
    size_t keep = length;
    // 1024 bytes less the 4 of "..." and its NUL leave room for 1020 bytes of text.
    const size_t room = sizeof g_fittedText - sizeof kEllipsis;
    if (keep > room)
        keep = mbcs::CharStart(text, length, room);
    std::memcpy(g_fittedText, text, keep);
    const int ellipsis = TextWidth(dc, kEllipsis, sizeof kEllipsis - 1);
    // Cuts go through mbcs::CharStart, since a plain byte count could fall inside a double-byte
    // character.
    while (keep > 0 && TextWidth(dc, g_fittedText, keep) + ellipsis > width)
        keep = mbcs::CharStart(g_fittedText, keep, keep - 1);
    std::memcpy(g_fittedText + keep, kEllipsis, sizeof kEllipsis);
    return g_fittedText;
}

void CListSubEdit::InvalidateRow(int item) {
    CRect label, bounds;
    if (!GetItemRect(item, &label, LVIR_LABEL) || !GetItemRect(item, &bounds, LVIR_BOUNDS))
        return;
    // The area runs from the label's left edge to the end of the last column, so subitems are
    // repainted along with the label.
    CRect area(label.left, label.top, bounds.right, label.bottom);
    InvalidateRect(&area);
}

void CListSubEdit::RedrawFocusedItem() {
    int focused = GetNextItem(-1, LVNI_FOCUSED);
    if (focused >= 0)
        InvalidateRow(focused);
    // Without LVS_SHOWSELALWAYS the highlight comes and goes with the focus, so the selected rows
    // change too; with it, only the focus rectangle does.
    if (!(GetStyle() & LVS_SHOWSELALWAYS)) {
        for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
            InvalidateRow(i);
    }
    UpdateWindow();
}

void CListSubEdit::DrawItem(DRAWITEMSTRUCT* item) {
    const int row = static_cast<int>(item->itemID);
    CDC dc;
    dc.Attach(item->hDC);
    // The DC belongs to the list view. Font and colours are restored at the end, and Detach gives
    // the handle back before dc goes out of scope.
    const int saved = dc.SaveDC();
    if (HFONT font = GetFont())
        dc.SelectObject(font);
    // True for every row while any cell is being edited, which takes the highlight off the whole
    // list.
    const bool editing = m_activeColumn != -1;
    const bool marked = (GetItemState(row, LVIS_SELECTED | LVIS_DROPHILITED) &
                         (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
    const bool shown = (GetStyle() & LVS_SHOWSELALWAYS) || ::GetFocus() == m_hWnd;
    const bool highlighted = marked && !editing && shown;
    CRect rowRect(item->rcItem);
    dc.FillSolidRect(&rowRect, GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));

    const int columns = ColumnCount();
    for (int column = 0; column < columns; ++column) {
        if (editing && row == m_activeItem && column == m_activeColumn)
            continue;
        CString text = GetItemText(row, column);
        CRect cell;
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        // For column 0, LVIR_BOUNDS would cover the whole row, so the label rectangle is used. The
        // other columns are inset: one 100 pixels wide leaves 88 for text.
        if (column == 0) {
            GetItemRect(row, &cell, LVIR_LABEL);
        } else {
            GetSubItemRect(row, column, LVIR_BOUNDS, &cell);
            cell.left += 4;
            cell.right -= 8;
            LVCOLUMNA info{};
            info.mask = LVCF_FMT;
            GetColumn(column, &info);
            if ((info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
                format |= DT_RIGHT;
            else if ((info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
                format |= DT_CENTER;
        }
        const char* shortened = FitTextToWidth(&dc, text, cell.Width());
        dc.DrawText(shortened, &cell, format);
    }
    if ((GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) && ::GetFocus() == m_hWnd)
        dc.DrawFocusRect(&rowRect);
    dc.RestoreDC(saved);
    dc.Detach();
}

// Runs while the list view is opening its editor. A result of 1 cancels the edit, 0 lets it go on.
LRESULT CListSubEdit::BeginLabelEdit(const NMLVDISPINFOA& info) {
    const int row = info.item.iItem;
    // Without a column to edit there is nothing to open an editor for.
    if (m_editColumn < 0 || m_editColumn >= ColumnCount())
        return 1;
    CRect label;
    GetItemRect(row, &label, LVIR_LABEL);
    // The left edge is the label's plus the widths of the columns before the edited one: label at
    // 2, widths 100 and 80, and column 2 starts at 182.
    int x = label.left;
    for (int column = 0; column < m_editColumn; ++column)
        x += GetColumnWidth(column);
    // A window still attached from an earlier edit is released before the new editor is attached.
    if (m_labelEdit.m_hWnd)
        m_labelEdit.UnsubclassWindow();
    m_labelEdit.m_x = x;
    m_labelEdit.m_y = label.top - 1;
    m_labelEdit.m_width = GetColumnWidth(m_editColumn) + 1;
    m_labelEdit.m_height = label.Height() + 4;
    if (HWND editor = GetEditControl()) {
        m_labelEdit.SubclassWindow(editor);
        m_labelEdit.SetWindowText(GetItemText(row, m_editColumn));
        // The zeros and the no-move, no-size flags are deliberate: the call only raises
        // WM_WINDOWPOSCHANGING, where CLVEdit puts in the values set above.
        m_labelEdit.SetWindowPos(nullptr, 0, 0, 0, 0,
                                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    }
    m_activeColumn = m_editColumn;
    m_activeItem = row;
    return 0;
}

// A cancelled edit arrives here as an empty text and leaves the cell alone. The text must be
// stored before m_activeColumn is reset, as that member names the target column.
void CListSubEdit::EndLabelEdit(int item, const CString& text) {
    if (!text.IsEmpty() && m_activeColumn >= 0)
        SetItemText(item, m_activeColumn, text);
    m_activeColumn = -1;
    m_activeItem = -1;
    // CLVEdit may already have let go on WM_DESTROY, hence the test.
    if (m_labelEdit.m_hWnd)
        m_labelEdit.UnsubclassWindow();
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    SetItemState(item, both, both);
}

BOOL CListSubEdit::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    }
    if (message != WM_NOTIFY)
        return FALSE;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    switch (header->code) {
    // Both forms can be read as the ANSI structure because only iItem is used, and the two differ
    // just in the type of the text pointer.
    case LVN_BEGINLABELEDITA:
    case LVN_BEGINLABELEDITW:
        *result = BeginLabelEdit(*reinterpret_cast<const NMLVDISPINFOA*>(lParam));
        return TRUE;
    case LVN_ENDLABELEDITA: {
        const auto& info = *reinterpret_cast<const NMLVDISPINFOA*>(lParam);
        EndLabelEdit(info.item.iItem, info.item.pszText ? info.item.pszText : "");
        // The list view itself leaves the row's label as it is.
        *result = 0;
        return TRUE;
    }
    case LVN_ENDLABELEDITW: {
        const auto& info = *reinterpret_cast<const NMLVDISPINFOW*>(lParam);
        CString text;
        if (info.item.pszText && *info.item.pszText) {
            // Two bytes for each wide character plus the NUL: 10 characters get 21 bytes.
            const int size = static_cast<int>(std::wcslen(info.item.pszText)) * 2 + 1;
            const bool converted = WideToAnsi(info.item.pszText, text.GetBuffer(size), size);
            // A failed conversion leaves an empty text, which EndLabelEdit treats as no change.
            text.ReleaseBuffer(converted ? -1 : 0);
        }
        EndLabelEdit(info.item.iItem, text);
        *result = 0;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CListSubEdit::OnKeyUp(UINT key, UINT, UINT) {
    if (key == VK_F2) {
        const int count = GetItemCount();
        for (int i = 0; i < count; ++i) {
            // Either state is enough, so the lowest row that is selected or focused gets the
            // editor.
            if (GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED)) {
                EditLabel(i);
                break;
            }
        }
    }
    Default();
}

void CListSubEdit::OnSetFocus(HWND previous) {
    Default();
    // A focus coming back from the label editor changes nothing in the rows.
    if (!previous || !::IsChild(m_hWnd, previous))
        RedrawFocusedItem();
}

// Focus passing into the label editor, a child of the list, leaves the rows alone; a null next
// means a real loss and redraws them.
void CListSubEdit::OnKillFocus(HWND next) {
    Default();
    if (!next || !::IsChild(m_hWnd, next))
        RedrawFocusedItem();
}
