// c_checklistctrl: the archive list of the import page, a CMyListEditCtrl whose rows can be
// unavailable (item data kUnavailableRow): such a row is drawn grey, and its check box only
// while it is ticked. The check box toggles as in any row; the page decides what it means.
#pragma once

#include "ui/controls/MyListEditCtrl.h"

class c_checklistctrl : public CMyListEditCtrl {
public:
    static constexpr DWORD kUnavailableRow = 0x10000000;

protected:
    void DrawItem(DRAWITEMSTRUCT* item) override;
};
