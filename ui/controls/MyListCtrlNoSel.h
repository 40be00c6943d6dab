// CMyListCtrlNoSel: a read-only report list whose rows the mouse cannot select.
#pragma once

#include "classlib/Controls.h"

class CMyListCtrlNoSel : public CListCtrl {
protected:
    void OnLButtonDown(UINT, CPoint) override {}
    void OnRButtonDown(UINT, CPoint) override {}
};
