// CListSubEdit: a report list of its own drawing whose label editor (F2, or the list view's
// click on a selected row) edits one configured column instead of the first, the editor held
// over that column by CLVEdit. An emptied text leaves the cell as it was.
#pragma once

#include "classlib/Controls.h"
#include "classlib/Gdi.h"

// The list view's label editor, held at a position of the list's choosing however the list
// view places it.
class CLVEdit : public CEdit {
public:
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;  // kept when greater than 0
    int m_height = 0; // kept when greater than 0

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CListSubEdit : public CListCtrl {
public:
    // Invalidates the focused row and, unless the list always shows its selection, the
    // selected rows, then updates the window.
    virtual void RedrawFocusedItem();
    // The text, or when its extent exceeds width, as much of it as fits with "..." behind.
    // A shortened text is built in one buffer shared by every list and stays valid until the
    // next call; it holds at most 1,023 bytes, so a longer text is cut to that first.
    virtual const char* FitTextToWidth(CDC* dc, const char* text, int width);

    int m_activeColumn = -1; // the column being edited, -1 while no edit is open
    int m_editColumn = -1;   // the column the label editor edits
    CLVEdit m_labelEdit;

protected:
    virtual void DrawItem(DRAWITEMSTRUCT* item);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnSetFocus(HWND previous) override;
    void OnKillFocus(HWND next) override;

private:
    LRESULT BeginLabelEdit(const NMLVDISPINFOA& info);
    void EndLabelEdit(int item, const CString& text);
    int ColumnCount() const;
    void InvalidateRow(int item);

    int m_activeItem = -1; // the row being edited
};
