/*
 * Prepares a list control with a tick column and three text columns whose widths add up to no more
 * than the space beside a vertical scroll bar.
 */
#include "ui/pages/FoundFilesList.h"

#include "base/ResourceText.h"
#include "resources/ResourceIds.h"

void SetUpFoundFilesList(CMyListEditCtrl& list, HFONT font, const CString& lastColumn) {
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list.SetFont(font);
    list.m_options = LEC_CHECKBOX;
    list.m_checkColumn = 0;
    CRect outer;
    list.GetWindowRect(&outer);
    // For a width of 473 and a 17-pixel scroll bar, w is 450 and the columns get 30, 130, 125 and
    // 165.
    const int w = outer.Width() - GetSystemMetrics(SM_CXVSCROLL) - 6;
    const int checkWidth = w * 30 / 450;
    const int nameWidth = w * 120 / 450 + 10;
    const int rest = (w - nameWidth - checkWidth) / 2;
    list.InsertColumn(0, "", LVCFMT_CENTER, checkWidth);
    list.InsertColumn(1, LoadText(IDS_ADD_COLUMN_NAME), LVCFMT_LEFT, nameWidth);
    list.InsertColumn(2, LoadText(IDS_ADD_COLUMN_DATE), LVCFMT_LEFT, rest - 20);
    list.InsertColumn(3, lastColumn, LVCFMT_LEFT, rest + 20);
}
