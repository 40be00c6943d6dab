// CMyListEditCtrl: the wizard's report lists, drawn by the control itself: an optional
// check-box column, grey text in the cells a row does not let the operator edit, an in-place
// editor for any cell, and rows reordered by dragging, the list scrolling while the row is
// held above or below it. A bound media list is kept in the order of the rows. The owner
// hears of edits and check boxes through the messages of ControlMessages.h.
#pragma once

#include "classlib/Collections.h"
#include "classlib/Controls.h"
#include "classlib/Gdi.h"
#include "mediadata/MediaEntry.h"
#include "ui/controls/ControlMessages.h"

#include <functional>
#include <memory>

// Bits of CMyListEditCtrl::m_options.
enum : unsigned {
    LEC_CHECKBOX = 1,   // the check column is drawn and can be toggled
    LEC_DRAGMOVE = 2,   // rows can be dragged to another place
    LEC_GREYLOCKED = 4, // the two editable columns are grey where the row's flags lock them
};

// Item flags: which of the two editable columns a row lets the operator edit.
enum : DWORD {
    kItemFlagColumnB = 1,
    kItemFlagColumnA = 2,
};

// The in-place editor of a list: Enter commits and Esc cancels, told to the list.
class CMyInlineEdit : public CEdit {
protected:
    UINT OnGetDlgCode() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
};

class CMyListEditCtrl : public CListCtrl {
public:
    // The row's item data, and the row's flags kept under it when the data could be set.
    BOOL SetItemDataAndFlags(int item, DWORD data, DWORD flags);
    // The flags kept for the row's item data; FALSE (flags untouched) for data 0 or none kept.
    BOOL GetItemFlags(int item, DWORD& flags) const;
    BOOL DeleteAllItems();
    // Moves row from so that it stands before row to (the row count: after the last row); a
    // move onto the next row swaps the two. The bound list moves along. Returns the row's new
    // index, or from when nothing moved.
    int MoveItem(int to, int from);
    // Every row selected (Ctrl+A); the focus stays on its row, or goes to the first.
    void SelectAllRows();

    bool IsEditing() const { return m_inlineEdit.m_hWnd != nullptr; }
    bool IsDragging() const { return m_dragImage != nullptr; }

    unsigned m_options = 0;
    MediaList* m_boundList = nullptr; // the page's; its entries carry the rows' item data as ids
    int m_editColumnA = -1;
    int m_editColumnB = -1;
    int m_checkColumn = -1;

protected:
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    virtual void MeasureItem(MEASUREITEMSTRUCT* item);

    // How one cell of a row is drawn: a check box (ticked as the row is) or nothing in the
    // check column, text of the colour given elsewhere.
    struct CellLook {
        COLORREF text = 0;
        bool checkColumn = false;
        bool drawBox = false;
    };
    // Draws the row off-screen cell by cell and copies it to the window in one go, leaving
    // out the in-place editor's area when asked.
    void PaintRow(const DRAWITEMSTRUCT& item, const std::function<CellLook(int column)>& look,
                  bool excludeEditor);
    bool IsRowSelected(int item) const;

    std::unique_ptr<CImageList> CreateRowDragImage(int item);
    void UpdateDropTarget(CPoint point);
    void CancelDrag();
    // Moves the bound list's entry of row from as MoveItem moves the row. False, with the
    // list untouched, when the entry of row from or of row to is not in the list exactly once.
    bool ReorderBoundList(int to, int from);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnVScroll(UINT code, UINT position, HWND scrollBar) override;
    void OnHScroll(UINT code, UINT position, HWND scrollBar) override;
    void OnTimer(UINT_PTR id) override;
    void OnCancelMode() override;
    void OnDestroy() override;
    void OnCaptureChanged(HWND gaining) override;
    UINT OnGetDlgCode() override;
    void OnDropFiles(HDROP drop) override;

    CMyInlineEdit m_inlineEdit;
    int m_editItem = -1;
    int m_editSubItem = -1;
    std::unique_ptr<CImageList> m_dragImage;
    int m_dragItem = -1;
    int m_dropTarget = -1;
    CMap<DWORD, DWORD, DWORD, DWORD> m_itemFlags{10};

private:
    int ColumnCount() const;
    // Whether the point lies on the check box of the row (with the options and keys that
    // allow a toggle), toggling it then; a single click selects the row first.
    bool ToggleCheckAt(UINT flags, CPoint point, bool singleClick);
    void ToggleCheck(int item, bool bySpace);
    // The left button: an open edit is committed and nothing else happens; else the list
    // takes the focus, and a click on a cell toggles its check box or goes on. False for a
    // click that hits no cell.
    bool LeftButtonHandled(UINT flags, CPoint point, bool singleClick);
    // The middle and right buttons: an open edit ends, else only a click on a cell is
    // passed on.
    void OtherButtonDown(CPoint point, int endEditAction);
    // The row and column under the point; false when it hits no cell.
    bool HitCell(CPoint point, int& item, int& subItem) const;
    LRESULT BeginLabelEdit(int item);
    void EndEdit(int action);
    void BeginDrag(const NMLISTVIEW& info);
    void Drop();
    void ScrollWhileDragging();
    // Runs the default handling of the current message with the drag image hidden.
    LRESULT DefaultWithDragImageHidden();
    CPoint CursorClientPoint() const;
    bool FindBoundEntries(int to, int from, int& g, int& f) const;
};
