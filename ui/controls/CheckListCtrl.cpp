/*
 * Picks the text colour for a row from its item data and selection, then leaves the painting to
 * PaintRow, which gets the column looks through a lambda.
 */
#include "ui/controls/CheckListCtrl.h"

#include "base/BitmapUtil.h"

void c_checklistctrl::DrawItem(DRAWITEMSTRUCT* item) {
    const int row = static_cast<int>(item->itemID);
    const bool selected = IsRowSelected(row);
    // The whole item data is compared, not one bit, so a row holding a further value counts as
    // available.
    const bool unavailable = GetItemData(row) == kUnavailableRow;
    const bool ticked = GetCheck(row) != FALSE;
    COLORREF text;
    if (unavailable)
        text = selected ? GetSysColor(COLOR_GRAYTEXT) : GreyedColor(RGB(0xB0, 0xB0, 0xB0));
    else
        text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    PaintRow(
        *item,
        [&](int column) {
            CellLook look;
            look.text = text;
            if (column == m_checkColumn) {
                look.checkColumn = true;
                look.drawBox = !unavailable || ticked;
            }
            return look;
        },
        false);
}
