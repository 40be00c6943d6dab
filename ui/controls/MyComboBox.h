// CMyComboBox: an owner-drawn combo box whose items with an empty text are separators: drawn
// as a line and stepped over by the arrow keys. Its items can be rebuilt from a pending list
// shared by every combo box, which leaves an unchanged list and its selection alone.
#pragma once

#include "classlib/Controls.h"
#include "classlib/Gdi.h"
#include "ui/controls/ControlMessages.h"

class CMyComboBox : public CComboBox {
public:
    // The item data of the selection; -1 when nothing is selected.
    int GetSelectedItemData() const;
    // The list's answer; the index is remembered as the last selection unless that is -1 and
    // the index was not.
    int SetCurSel(int index);
    // Selects the first item carrying data and returns the item count; without such an item
    // selects item 0 and returns -1 (-1 with nothing selected when the count cannot be read).
    int SelectItemData(int data);
    // The drop-down list as wide as the control, or as the widest item text + extra + 8 (and
    // a scroll bar when asked) where that is wider.
    void AdjustDroppedWidth(BOOL withScrollBar, int extra);
    // Appends to the pending list, emptied first when append is FALSE.
    static void AddPendingItem(BOOL append, const char* text, int data);
    // Puts the pending items in the control when they differ from its items, then empties the
    // pending list.
    void CommitPendingItems(BOOL withScrollBar);

    BOOL PreTranslateMessage(MSG* msg) override;

    int m_lastSelection = -1;

protected:
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
