// The controls the pages use, one small class each: every method one message to the
// control, no state that the control does not already hold.
#pragma once

#include "classlib/CWnd.h"

#include <commctrl.h>

class CStatic : public CWnd {
public:
    // Returns the bitmap shown before, or null. The control does not take ownership: the caller
    // keeps the new bitmap alive while it is shown and deletes it afterwards.
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return reinterpret_cast<HBITMAP>(
            SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
    }
};

class CButton : public CWnd {
public:
    // A three-state button can also answer BST_INDETERMINATE (2), so a nonzero result does not
    // always mean ticked.
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    // Keeps the button type and low flags such as BS_LEFTTEXT (0x20); the alignment bits, from
    // BS_LEFT (0x100) up, and the general window styles are dropped.
    UINT GetButtonStyle() const { return GetStyle() & 0xFF; }
};

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CreateEx(0, "EDIT", "", style, rect, parent, id);
    }
    // Limits what the user can type or paste; text already present or set by the program is not
    // cut.
    void SetLimitText(UINT limit) { SendMessage(EM_LIMITTEXT, limit); }
    // A range of 0 to -1 selects all the text, and a start of -1 removes the selection. EM_SETSEL
    // does not scroll by itself, hence the second message.
    void SetSel(int start, int end, BOOL noScroll = FALSE) {
        SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
        if (!noScroll)
            SendMessage(EM_SCROLLCARET);
    }
    void GetSel(int& start, int& end) const {
        DWORD s = 0, e = 0;
        // The positions are fetched through pointers because the message's return value has only
        // 16 bits for each, too few for positions above 65535. Equal positions mean that nothing
        // is selected.
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        start = static_cast<int>(s);
        end = static_cast<int>(e);
    }
    // With nothing selected, the text is inserted at the caret. By default the user cannot undo
    // the change.
    void ReplaceSel(const char* text, BOOL undo = FALSE) {
        SendMessage(EM_REPLACESEL, undo, reinterpret_cast<LPARAM>(text));
    }
    void SetReadOnly(BOOL readOnly = TRUE) { SendMessage(EM_SETREADONLY, readOnly); }
};

class CComboBox : public CWnd {
public:
    // Use the returned index for later calls: a combo box with CBS_SORT puts the item at its
    // sorted place, not at the end. Negative results are errors.
    int AddString(const char* text) {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // An index of -1 appends. Unlike AddString, this does not sort, even with CBS_SORT.
    int InsertString(int index, const char* text) {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(text)));
    }
    // Returns the number of items left. Items after the deleted one move down by one index, so
    // delete from the end when removing several.
    int DeleteString(int index) {
        return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(index)));
    }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // An index of -1 clears the selection, and the message then returns CB_ERR although it worked.
    // The parent gets no CBN_SELCHANGE for a change made here.
    int SetCurSel(int index) {
        return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
    }
    // The first item from after start whose text begins with text, without case.
    int FindString(int start, const char* text) const {
        // The search wraps round to the top of the list, and a start of -1 covers the list from
        // its first item. CB_ERR means no match.
        return static_cast<int>(
            SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    // Matches by prefix as FindString does, then selects the item found; without a match the
    // selection stays as it was.
    int SelectString(int start, const char* text) {
        return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start),
                                            reinterpret_cast<LPARAM>(text)));
    }
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const {
        return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
    }
    int SetDroppedWidth(UINT width) {
        return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width));
    }
    // Failure gives CB_ERR cast to unsigned, that is all bits set, so a stored value of -1 cannot
    // be told from an error.
    DWORD_PTR GetItemData(int index) const {
        return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
    }
    int SetItemData(int index, DWORD_PTR data) {
        return static_cast<int>(
            SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
};

class CProgressCtrl : public CWnd {
public:
    // Both limits travel as 16-bit halves of one LPARAM, the lower limit in the low half: 0 to 100
    // is sent as 0x00640000.
    void SetRange(short lower, short upper) {
        SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
    }
    // Returns the previous position, not the new one. A position outside the range is moved to the
    // nearest limit.
    int SetPos(int position) {
        return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position)));
    }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};

class CIPAddressCtrl : public CWnd {
public:
    // The first field is the top byte: fields 1, 2, 3 and 4 are 0x01020304. This is host order, so
    // convert before handing the value to socket calls.
    void SetAddress(DWORD address) { SendMessage(IPM_SETADDRESS, 0, static_cast<LPARAM>(address)); }
    // The number of fields that are not blank.
    int GetAddress(DWORD& address) const {
        // Blank fields are read as 0, so the count is what tells a blank field from a typed 0.
        return static_cast<int>(SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)));
    }
    BOOL IsBlank() const { return static_cast<BOOL>(SendMessage(IPM_ISBLANK)); }
    void ClearAddress() { SendMessage(IPM_CLEARADDRESS); }
};

class CHeaderCtrl : public CWnd {
public:
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    BOOL GetItemRect(int index, RECT* rect) const {
        return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index),
                                             reinterpret_cast<LPARAM>(rect)));
    }
};

// Rows and columns count from 0. Column 0 is the item's own text, and later columns are its
// subitems.
class CListCtrl : public CWnd {
public:
    // The zero mask makes the message replace the whole extended style. To add one flag, combine
    // it with GetExtendedStyle first. Returns the previous style.
    DWORD SetExtendedStyle(DWORD style) {
        return static_cast<DWORD>(
            SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
    }
    DWORD GetExtendedStyle() const {
        return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
    }
    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
    BOOL DeleteColumn(int column) {
        return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column)));
    }
    int GetColumnWidth(int column) const {
        return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
    }
    // Besides pixels, width may be LVSCW_AUTOSIZE or LVSCW_AUTOSIZE_USEHEADER, which fit the
    // column to its contents or heading.
    BOOL SetColumnWidth(int column, int width) {
        return static_cast<BOOL>(
            SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width));
    }
    int InsertItem(int index, const char* text);
    // Returns the row's real index, which can differ from the one asked for when the list sorts
    // itself, or -1 on failure. The item's iSubItem must be 0; other columns are filled with
    // SetItemText.
    int InsertItem(const LVITEMA* item) {
        return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItemText(int index, int column, const char* text);
    CString GetItemText(int index, int column) const;
    // Later rows move up by one index, so a loop that deletes several should run from the bottom.
    BOOL DeleteItem(int index) {
        return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index)));
    }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    int GetSelectedCount() const { return static_cast<int>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // The row at start is itself left out. Begin with -1 and pass each result back in to walk, for
    // example, the selected rows with LVNI_SELECTED; -1 ends the walk.
    int GetNextItem(int start, int flags) const {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
    }
    BOOL SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
    }
    BOOL SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    // The check state is the row's state image: 2 is ticked, 1 is not, and a row without a
    // state image (0) is not ticked either.
    BOOL GetCheck(int index) const {
        return (GetItemState(index, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
               INDEXTOSTATEIMAGEMASK(2);
    }
    BOOL SetCheck(int index, BOOL check = TRUE) {
        // The image number is shifted into bits 12 to 15: ticked sends 0x2000 and unticked 0x1000.
        // The mask keeps selection and focus unchanged.
        return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    int HitTest(POINT point, UINT* flags = nullptr) const;
    // The caller sets info->pt in client coordinates; the row and column come back in iItem and
    // iSubItem. Returns -1 when no row is hit.
    int SubItemHitTest(LVHITTESTINFO* info) const {
        return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
    }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    // info->mask must name the wanted fields beforehand; for the text, pszText and cchTextMax must
    // also describe a buffer.
    BOOL GetColumn(int column, LVCOLUMNA* info) const {
        return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(column),
                                             reinterpret_cast<LPARAM>(info)));
    }
    // The list needs LVS_EDITLABELS and the keyboard focus before this call. The returned edit
    // window belongs to the list and goes away when editing ends.
    HWND EditLabel(int index) {
        return reinterpret_cast<HWND>(SendMessage(LVM_EDITLABELA, static_cast<WPARAM>(index)));
    }
    HWND GetEditControl() const { return reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL)); }
    // The size is a distance in pixels relative to the present position, not a target position.
    BOOL Scroll(SIZE size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, size.cx, size.cy)); }
    // Only marks the rows for repainting; they are drawn at the next WM_PAINT.
    BOOL RedrawItems(int first, int last) {
        return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
    }
    BOOL EnsureVisible(int index, BOOL partialOk) {
        return static_cast<BOOL>(
            SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk));
    }
    BOOL GetItemRect(int index, RECT* rect, UINT code) const;
    BOOL GetSubItemRect(int index, int column, int code, RECT* rect) const;
    CHeaderCtrl* GetHeaderCtrl() const {
        return static_cast<CHeaderCtrl*>(
            FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER))));
    }
    // Returns the previous list of that kind. A list view destroys its image lists along with
    // itself unless it has LVS_SHAREIMAGELISTS, so a list owned by a CImageList needs that style.
    HIMAGELIST SetImageList(HIMAGELIST list, int kind) {
        return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind),
                                                        reinterpret_cast<LPARAM>(list)));
    }
};

// An image list; owns the list it made.
class CImageList {
public:
    CImageList() = default;
    ~CImageList() { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int width, int height, UINT flags, int initial, int grow) {
        // The old list goes first, so after a failed creation the object is empty rather than
        // holding the former list.
        DeleteImageList();
        m_hImageList = ImageList_Create(width, height, flags, initial, grow);
        return m_hImageList != nullptr;
    }
    BOOL DeleteImageList();
    // Copies the pixels, so the caller still owns both bitmaps. The bitmap's width decides how
    // many images are added: a strip 64 wide in a list of width 16 adds four. Returns the index of
    // the first.
    int Add(HBITMAP image, HBITMAP mask) { return ImageList_Add(m_hImageList, image, mask); }
    int Add(HBITMAP image, COLORREF maskColour) {
        return ImageList_AddMasked(m_hImageList, image, maskColour);
    }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    // Starts a drag; DragEnter, DragMove, DragLeave and EndDrag follow in that order. hotSpot is
    // measured from the image's upper left corner.
    BOOL BeginDrag(int image, POINT hotSpot) {
        return ImageList_BeginDrag(m_hImageList, image, hotSpot.x, hotSpot.y);
    }
    // The point is relative to the upper left corner of the whole window, not of its client area.
    // The later calls are static because the system tracks one drag image, not one per list.
    static BOOL DragEnter(HWND lock, POINT point) {
        return ImageList_DragEnter(lock, point.x, point.y);
    }
    static BOOL DragMove(POINT point) { return ImageList_DragMove(point.x, point.y); }
    static BOOL DragLeave(HWND lock) { return ImageList_DragLeave(lock); }
    static void EndDrag() { ImageList_EndDrag(); }
    // Hide the drag image before repainting beneath it and show it again afterwards, or the drag
    // leaves traces.
    static BOOL DragShowNolock(BOOL show) { return ImageList_DragShowNolock(show); }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }

    HIMAGELIST m_hImageList = nullptr;
};
