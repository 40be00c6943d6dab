/*
 * Carries out the control calls that take more than a single send: filling a structure, sizing a
 * text buffer, or passing input through an output rectangle. The list view calls mostly build a
 * zeroed structure on the stack, set the fields the message reads and send its address. Text is
 * fetched straight into the buffer of a CString, which is then released with the length the
 * control reported. Destroying an image list also clears its handle, so that can be asked for
 * repeatedly.
 */
#include "classlib/Controls.h"

void CComboBox::GetLBText(int index, CString& text) const {
    // CB_GETLBTEXT is given no buffer size, so the length is asked first; a bad index ends here
    // with empty text.
    LRESULT length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length == CB_ERR) {
        text.Empty();
        return;
    }
    char* buffer = text.GetBuffer(static_cast<int>(length) + 1);
    LRESULT got =
        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    text.ReleaseBuffer(got == CB_ERR ? 0 : static_cast<int>(got));
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) {
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
    c.fmt = format;
    c.pszText = const_cast<char*>(heading);
    c.iSubItem = column;
    // Without LVCF_WIDTH in the mask the control ignores cx, so -1 leaves the width to the
    // control.
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

int CListCtrl::InsertItem(int index, const char* text) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<char*>(text);
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int index, int column, const char* text) {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int index, int column) const {
    // The control copies at most the buffer's size: grow until the text fits.
    CString text;
    for (int size = 256; size <= 0x10000; size *= 4) {
        LVITEMA item{};
        item.iSubItem = column;
        item.cchTextMax = size;
        item.pszText = text.GetBuffer(size);
        LRESULT got = SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(index),
                                  reinterpret_cast<LPARAM>(&item));
        text.ReleaseBuffer(static_cast<int>(got));
        // A reply of size - 1 may have been cut short: 255 characters in a buffer of 256 lead to
        // another try with 1024. The last size tried is 65536, so text too long for that comes
        // back cut.
        if (got < size - 1)
            break;
    }
    return text;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    LVITEMA item{};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = static_cast<LPARAM>(data);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // A failed read gives 0, which looks the same as a row whose stored value is 0.
    if (!SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
        return 0;
    return static_cast<DWORD_PTR>(item.lParam);
}

int CListCtrl::HitTest(POINT point, UINT* flags) const {
    LVHITTESTINFO info{};
    info.pt = point;
    int item = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags)
        *flags = info.flags;
    return item;
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const {
    // The message reads the wanted part of the row from left, then overwrites the whole rectangle.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(
        SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int index, int column, int code, RECT* rect) const {
    // The message takes the column from top and the wanted part from left, so both must be set
    // before sending.
    rect->top = column;
    rect->left = code;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index),
                                         reinterpret_cast<LPARAM>(rect)));
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList)
        return FALSE;
    BOOL done = ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return done;
}
