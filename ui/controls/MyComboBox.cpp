/*
 * Keeps an owner-drawn combo box in step with a queued list of items and paints its entries. A
 * caller queues texts with AddPendingItem and hands them over with CommitPendingItems, which
 * rebuilds the control if something differs and then fits the drop-down through
 * AdjustDroppedWidth. The queue is shared by the whole program, so one control's items have to be
 * committed before another's are queued. SetCurSel remembers the selection, and OnChildNotify,
 * which also receives the drawing requests, puts it back when the list closes with nothing
 * selected.
 */
#include "ui/controls/MyComboBox.h"

#include <algorithm>
#include <vector>

namespace {

struct PendingItem {
    CString text;
    int data;
};

// The local static is built on the first call, so the list exists no matter how early a caller
// queues an item.
std::vector<PendingItem>& PendingItems() {
    static std::vector<PendingItem> items;
    return items;
}

} // namespace

// An item whose own data is -1 gives the same answer as no selection.
int CMyComboBox::GetSelectedItemData() const {
    const int selection = GetCurSel();
    if (selection == CB_ERR)
        return -1;
    return static_cast<int>(GetItemData(selection));
}

int CMyComboBox::SetCurSel(int index) {
    const int answer = CComboBox::SetCurSel(index);
    // The control answers CB_ERR both for a bad index and for a deliberate clearing with -1, so
    // the clearing is recognised by its index.
    if (answer != CB_ERR || index == -1)
        m_lastSelection = index;
    return answer;
}

int CMyComboBox::SelectItemData(int data) {
    const int count = GetCount();
    if (count == CB_ERR)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(GetItemData(i)) == data) {
            SetCurSel(i);
            return count;
        }
    }
    SetCurSel(0);
    return -1;
}

void CMyComboBox::AdjustDroppedWidth(BOOL withScrollBar, int extra) {
    CRect window;
    GetWindowRect(&window);
    int widest = 0;
    {
        CClientDC dc(this);
        // Measured in the control's own font; the context's default font would give other widths.
        HGDIOBJ oldFont = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
        const int count = GetCount();
        for (int i = 0; i < count; ++i) {
            CString text;
            GetLBText(i, text);
            widest =
                std::max(widest, static_cast<int>(dc.GetTextExtent(text, text.GetLength()).cx));
        }
        if (oldFont)
            dc.SelectObject(oldFont);
    }
    // With a widest text of 100, extra 0 and a scroll bar of 17 pixels the list gets 100 + 0 + 8 +
    // 17 = 125, or 150 if the control itself is 150 wide.
    int width = widest + extra + 8;
    if (withScrollBar)
        width += GetSystemMetrics(SM_CXVSCROLL);
    SetDroppedWidth(static_cast<UINT>(std::max(width, window.Width())));
}

void CMyComboBox::AddPendingItem(BOOL append, const char* text, int data) {
    if (!append)
        PendingItems().clear();
    // A null text becomes an empty one, which DrawItem shows as a separator.
    PendingItems().push_back({text ? text : "", data});
}

void CMyComboBox::CommitPendingItems(BOOL withScrollBar) {
    std::vector<PendingItem>& pending = PendingItems();
    // The counts are compared first, so the loop reads no index that the control lacks.
    bool same = GetCount() == static_cast<int>(pending.size());
    for (int i = 0; same && i < static_cast<int>(pending.size()); ++i) {
        CString text;
        GetLBText(i, text);
        same = text.Compare(pending[i].text) == 0 &&
               static_cast<int>(GetItemData(i)) == pending[i].data;
    }
    if (!same) {
        // This drops the selection as well, so after a rebuild the caller has to select again.
        ResetContent();
        for (const PendingItem& item : pending) {
            const int at = InsertString(-1, item.text);
            // Going through unsigned keeps the upper half zero where DWORD_PTR has 64 bits; the
            // cast back to int on reading restores a negative value.
            if (at >= 0)
                SetItemData(at, static_cast<DWORD_PTR>(static_cast<unsigned>(item.data)));
        }
        AdjustDroppedWidth(withScrollBar, 0);
        if (HWND parent = ::GetParent(m_hWnd))
            ::InvalidateRect(parent, nullptr, TRUE);
    }
    pending.clear();
}

BOOL CMyComboBox::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        int step = 0;
        if (msg->wParam == VK_LEFT || msg->wParam == VK_UP)
            step = -1;
        else if (msg->wParam == VK_RIGHT || msg->wParam == VK_DOWN)
            step = 1;
        // Landing on the separator first lets the key itself carry the selection past it.
        const int next = GetCurSel() + step;
        // With row 2 selected and a separator at 3, Down moves to 3 here and the same key then
        // goes on to 4. The base class call keeps the separator out of m_lastSelection.
        if (step && next >= 0 && next < GetCount() && GetLBTextLen(next) == 0)
            CComboBox::SetCurSel(next);
    }
    return FALSE;
}

void CMyComboBox::DrawItem(DRAWITEMSTRUCT* item) {
    const int index = static_cast<int>(item->itemID);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool greyed = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    CString text;
    bool separator = false;
    COLORREF textColour;
    COLORREF background;
    // Item texts are read whole, however long: the ellipsis shortens what does not fit.
    if (index == -1) {
        GetWindowText(text);
        textColour = GetSysColor(COLOR_WINDOWTEXT);
        background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    } else {
        GetLBText(index, text);
        separator = text.IsEmpty();
        if (separator)
            textColour = GetSysColor(COLOR_GRAYTEXT);
        else
            textColour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        if (greyed)
            textColour = GetSysColor(COLOR_GRAYTEXT);
        background = GetSysColor(selected && !separator ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    }
    if (greyed)
        background = GetSysColor(COLOR_BTNFACE);

    CDC dc;
    // The context is borrowed from the sender of the message, so both ways out detach it.
    dc.Attach(item->hDC);
    CRect area(item->rcItem);
    CBrush brush(background);
    dc.FillRect(&area, brush);
    if (separator) {
        // A row from 20 to 36 gets its line at y = 28, one pixel high.
        const int middle = (area.top + area.bottom) / 2;
        CRect line(area.left + 1, middle, area.right - 2, middle + 1);
        dc.FillSolidRect(&line, GetSysColor(COLOR_GRAYTEXT));
        dc.Detach();
        return;
    }
    // The parent may draw on this context in answer to WM_COMBO_ITEMDRAWN; the restore afterwards
    // undoes its settings and the text colour before the focus rectangle is drawn.
    const int saved = dc.SaveDC();
    dc.SetTextColor(textColour);
    dc.SetBkMode(TRANSPARENT);
    CRect textArea = area;
    textArea.left += 2;
    dc.DrawText(text, &textArea,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS);
    ::SendMessageA(::GetParent(m_hWnd), WM_COMBO_ITEMDRAWN, 0, reinterpret_cast<LPARAM>(item));
    dc.RestoreDC(saved);
    if (item->itemState & ODS_FOCUS)
        dc.DrawFocusRect(&area);
    dc.Detach();
}

BOOL CMyComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK && GetCurSel() == CB_ERR)
        SetCurSel(m_lastSelection);
    return FALSE;
}
