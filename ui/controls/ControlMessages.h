// The private window messages through which the custom controls talk to the window that owns
// them, with their codes.
#pragma once

#include <windows.h>

// CMyInlineEdit to its list: wParam kListEditCommit or kListEditCancel; the list answers 1.
// CMyListEditCtrl to its parent: low word of wParam kListEditBegin (answer 0 lets the edit
// begin) or kListEditValidate (a changed text: answer kListEditAccept or kListEditKeepOpen,
// anything else discards it); high word the column, lParam the row.
constexpr UINT WM_LISTEDIT_NOTIFY = 0x464;
// CMyEdit to its notify window: low word of wParam the control id, high word the event;
// lParam the sending CMyEdit.
constexpr UINT WM_MYEDIT_NOTIFY = 0x466;
// CMyComboBox to its parent after an item's text is drawn: lParam the DRAWITEMSTRUCT.
constexpr UINT WM_COMBO_ITEMDRAWN = 0x467;
// CMyListEditCtrl to its parent, posted after the operator toggled a check box: low word of
// wParam the list's control id, kCheckChangedBySpace set for the Space key; lParam the row.
constexpr UINT WM_LIST_CHECKCHANGED = 0x469;

enum : WORD {
    kListEditCommit = 1,
    kListEditCancel = 2,
    kListEditBegin = 100,
    kListEditValidate = 111,
};

enum : LRESULT {
    kListEditAccept = 1,
    kListEditKeepOpen = 4,
};

constexpr WPARAM kCheckChangedBySpace = 0x10000;

// Events of WM_MYEDIT_NOTIFY.
enum : WORD {
    kMyEditDone = 0,  // focus lost, or Enter
    kMyEditKey = 1,   // any other key went through
    kMyEditEnter = 2, // Enter, after kMyEditDone
};
