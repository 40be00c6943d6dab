// The list edit controls in a real dialog, driven by the messages the operator's clicks, keys
// and drags send: check boxes, grey cells (pixels read back), the in-place edit protocol with
// the parent, reordering rows with a bound media list, scrolling while dragging, and the
// unavailable rows of the archive list.
#include "base/BitmapUtil.h"
#include "mediadata/MediaList.h"
#include "tests/support/ControlHost.h"
#include "tests/support/TestResources.h"
#include "tests/support/resources/TestResourceIds.h"
#include "ui/controls/CheckListCtrl.h"
#include "ui/controls/MyListEditCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::Canvas;
using testing_support::ControlHostDialog;
using testing_support::DisplayFocusLock;
using testing_support::PumpThroughPreTranslate;
using testing_support::RecordedMessage;
using testing_support::SendDrawItem;
using testing_support::TestResources;

namespace {

// The id of the row added as number n is kFirstId + n, so a row can still be recognised by its id
// after it has moved.
constexpr DWORD kFirstId = 0x101;

// Packs a client position as mouse messages carry it, x in the low word and y in the high word.
LPARAM PointParam(POINT p) {
    return MAKELPARAM(p.x, p.y);
}

// A list control subclassed in the tests' dialog, with three columns in a font drawn without
// smoothing (so that text pixels have the text colour exactly) and rows of distinct data.
template <class List> class ListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Open());
        // Uses listId as it stands at this moment, so a derived fixture that wants another control
        // must set it before calling this SetUp.
        ASSERT_TRUE(list.SubclassDlgItem(listId, &host));
        LOGFONTA face{};
        GetObjectA(host.GetFont(), sizeof face, &face);
        // A negative height asks for the character height without the font's internal leading; the
        // row height test counts on this 14.
        face.lfHeight = -14;
        face.lfQuality = NONANTIALIASED_QUALITY;
        font.CreateFontIndirect(&face);
        list.SetFont(font);
        list.InsertColumn(0, "Kind", LVCFMT_LEFT, 60);
        list.InsertColumn(1, "Name", LVCFMT_LEFT, 90);
        list.InsertColumn(2, "Panel", LVCFMT_LEFT, 90);
    }
    void TearDown() override { host.DestroyWindow(); }

    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            std::string n = std::to_string(i);
            list.InsertItem(i, ("K" + n).c_str());
            list.SetItemText(i, 1, ("Name " + n).c_str());
            list.SetItemText(i, 2, ("Panel " + n).c_str());
            // The flags 3 leave both editable columns open. They are kept under the item data, so
            // the row must exist first and a later SetItemData can lose them.
            list.SetItemDataAndFlags(i, kFirstId + i, 3);
        }
    }
    // The current media list of a page: entries in the rows' order, ids as the item data.
    void Bind(int count) {
        bound.clear();
        for (int i = 0; i < count; ++i) {
            MediaEntry e;
            e.index = i;
            e.mediaId = kFirstId + i;
            e.mediaName = ("Name " + std::to_string(i)).c_str();
            bound.push_back(e);
        }
        // The control holds a pointer, so a move in the list reorders this very vector and the
        // tests can look at it directly.
        list.m_boundList = &bound;
    }
    std::vector<DWORD> RowIds() const {
        std::vector<DWORD> ids;
        for (int i = 0; i < list.GetItemCount(); ++i)
            ids.push_back(static_cast<DWORD>(list.GetItemData(i)));
        return ids;
    }
    std::vector<DWORD> ListIds() const {
        std::vector<DWORD> ids;
        for (const MediaEntry& e : bound)
            ids.push_back(e.mediaId);
        return ids;
    }
    // The bound list is in the rows' order and numbered 0..n-1; the names went with the ids.
    void ExpectBoundInStep() {
        EXPECT_EQ(ListIds(), RowIds());
        for (size_t i = 0; i < bound.size(); ++i) {
            EXPECT_EQ(bound[i].index, static_cast<int>(i));
            EXPECT_EQ(std::string(bound[i].mediaName),
                      "Name " + std::to_string(bound[i].mediaId - kFirstId));
        }
    }
    // Turns the numbers the rows were added under into ids, so that an expected order can be
    // written as {0, 2, 1}.
    static std::vector<DWORD> Ids(std::initializer_list<int> rows) {
        std::vector<DWORD> ids;
        for (int r : rows)
            ids.push_back(kFirstId + r);
        return ids;
    }

    CRect Row(int item) const {
        CRect r;
        list.GetItemRect(item, &r, LVIR_BOUNDS);
        return r;
    }
    CRect Cell(int item, int column) const {
        CRect r;
        // LVIR_LABEL matters for column 0, where LVIR_BOUNDS would give the rectangle of the whole
        // row.
        list.GetSubItemRect(item, column, LVIR_LABEL, &r);
        return r;
    }
    CPoint CheckBoxPoint(int item) const {
        CRect r = Row(item);
        // The box takes a square as high as the row, 4 pixels in from the left. In a row 18 high
        // its centre is 4 + 9 = 13 pixels from the edge.
        return CPoint(r.left + 4 + r.Height() / 2, (r.top + r.bottom) / 2);
    }
    CPoint NamePoint(int item) const { return Cell(item, 1).CenterPoint(); }

    std::vector<RecordedMessage> CheckChanges() {
        // The control posts its check changes, so the queue is emptied before the parent's record
        // is read. The record grows until host.Forget() clears it.
        PumpThroughPreTranslate(host.m_hWnd);
        return host.Received(WM_LIST_CHECKCHANGED);
    }
    bool Selected(int item) const { return list.GetItemState(item, LVIS_SELECTED) != 0; }

    // Draws the row as the list view would ask the parent to, into a canvas of the list's size.
    void DrawRow(Canvas& canvas, int item) {
        SendDrawItem(host.m_hWnd, list.m_hWnd, ODT_LISTVIEW, item, 0, canvas.Dc(), Row(item));
    }
    CRect ClientRect() const {
        CRect r;
        list.GetClientRect(&r);
        return r;
    }

    // Sends the parent the notification a list view sends when a drag starts; the control takes up
    // the drag from there, without real mouse movement.
    void BeginDrag(int item) {
        NMLISTVIEW info{};
        info.hdr.hwndFrom = list.m_hWnd;
        info.hdr.idFrom = listId;
        info.hdr.code = LVN_BEGINDRAG;
        info.iItem = item;
        info.ptAction = NamePoint(item);
        host.SendMessage(WM_NOTIFY, listId, reinterpret_cast<LPARAM>(&info));
    }
    // Runs a whole drag: begin, one move to the target, release at the same point. The ASSERT
    // leaves this helper alone, so a calling test continues after a failure here.
    void DragTo(int item, CPoint target) {
        BeginDrag(item);
        ASSERT_TRUE(list.IsDragging());
        list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(target));
        list.SendMessage(WM_LBUTTONUP, 0, PointParam(target));
        EXPECT_FALSE(list.IsDragging());
        // The mouse capture taken for the drag must be released, or later clicks would still go to
        // the list.
        EXPECT_EQ(GetCapture(), nullptr);
    }

    TestResources resources;
    DisplayFocusLock focusLock;
    ControlHostDialog host;
    CFont font;
    List list;
    MediaList bound;
    int listId = IDC_TEST_LIST;
};

class ListEditCtrl : public ListFixture<CMyListEditCtrl> {};
class CheckListCtrl : public ListFixture<c_checklistctrl> {};
class ListInPlaceEdit : public ListFixture<CMyListEditCtrl> {
protected:
    void SetUp() override {
        // Set before the base SetUp, which subclasses the control that has this id.
        listId = IDC_TEST_EDIT_LIST;
        ListFixture::SetUp();
        AddRows(3);
    }
    // The operator clicks a selected row's cell: the list view begins a label edit with the
    // cursor over the cell.
    void BeginEdit(int item, int column) {
        // EditLabel names a row but no column. The control finds the column from the cursor, so
        // the real cursor is moved over the cell, in screen coordinates.
        CPoint p = Cell(item, column).CenterPoint();
        list.ClientToScreen(&p);
        SetCursorPos(p.x, p.y);
        // A list view begins a label edit only while it has the focus.
        list.SetFocus();
        list.EditLabel(item);
    }
    // The control's own editor is a child window of the list with the id 100; null means that no
    // edit is open.
    HWND Editor() const { return GetDlgItem(list.m_hWnd, 100); }
    void TypeIntoEditor(const char* text) { SetWindowTextA(Editor(), text); }
    void Key(HWND window, UINT key) {
        // The key is posted, not sent, because a sent message would bypass the message loop and
        // with it PreTranslateMessage.
        PostMessageA(window, WM_KEYDOWN, key, 0);
        PumpThroughPreTranslate(host.m_hWnd);
    }
    // No pumping is needed here: the control waits for the parent's answer to these messages, so
    // they have arrived by the time the call that caused them returns.
    std::vector<RecordedMessage> EditMessages() { return host.Received(WM_LISTEDIT_NOTIFY); }
};

TEST_F(ListEditCtrl, CheckStateIsStateImageTwoOnly) {
    AddRows(1);
    EXPECT_FALSE(list.GetCheck(0)); // no state image at all
    list.SetCheck(0, TRUE);
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_EQ(list.GetItemState(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    list.SetCheck(0, FALSE);
    EXPECT_FALSE(list.GetCheck(0));
    // A further state image also reads as unticked, so a test for any image other than 1 would be
    // wrong.
    list.SetItemState(0, INDEXTOSTATEIMAGEMASK(3), LVIS_STATEIMAGEMASK);
    EXPECT_FALSE(list.GetCheck(0));
}

TEST_F(ListEditCtrl, ItemFlagsFollowTheItemData) {
    AddRows(2);
    // The odd start value shows whether a failed lookup leaves the caller's variable alone.
    DWORD flags = 77;
    ASSERT_TRUE(list.SetItemDataAndFlags(1, 0x555, 2));
    EXPECT_TRUE(list.GetItemFlags(1, flags));
    EXPECT_EQ(flags, 2u);
    list.SetItemData(0, 0);
    flags = 77;
    EXPECT_FALSE(list.GetItemFlags(0, flags));
    // Row 0 was added with flags 3 under its first id. With new item data it has none, so the
    // flags belong to the data value and not to the row.
    list.SetItemData(0, 0x999);
    EXPECT_FALSE(list.GetItemFlags(0, flags));
    EXPECT_EQ(flags, 77u);
    EXPECT_FALSE(list.SetItemDataAndFlags(5, 0x777, 1)); // no such row: nothing kept
    ASSERT_TRUE(list.DeleteAllItems());
    list.InsertItem(0, "again");
    // 0x555 had the flags 2 before DeleteAllItems. A new row with the same data finds none, so
    // emptying the list drops the kept flags as well.
    list.SetItemData(0, 0x555);
    EXPECT_FALSE(list.GetItemFlags(0, flags));
}

TEST_F(ListEditCtrl, RowHeightFollowsTheFont) {
    AddRows(2);
    LOGFONTA face{};
    GetObjectA(font, sizeof face, &face);
    face.lfHeight = -20;
    CFont bigger;
    bigger.CreateFontIndirect(&face);
    list.SetFont(bigger);
    // The row is the font's height plus 4: 20 gives 24, and the fixture's 14 gives 18 below.
    EXPECT_EQ(Row(0).Height(), 24);
    // Checks that rows shrink again, and takes the local font out of use before it is destroyed.
    list.SetFont(font);
    EXPECT_EQ(Row(0).Height(), 18);
}

TEST_F(ListEditCtrl, CheckBoxTogglesByMouseAndSpace) {
    list.m_options = LEC_CHECKBOX;
    list.m_checkColumn = 0;
    AddRows(3);

    // A click on the box of a row that is not selected selects it, ticks it and tells.
    list.SendMessage(WM_LBUTTONDOWN, 0, PointParam(CheckBoxPoint(1)));
    list.SendMessage(WM_LBUTTONUP, 0, PointParam(CheckBoxPoint(1)));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_TRUE(Selected(1));
    auto changes = CheckChanges();
    ASSERT_EQ(changes.size(), 1u);
    // The message names the control in wParam and the row in lParam, so a parent with several
    // lists can tell them apart.
    EXPECT_EQ(changes[0].wParam, static_cast<WPARAM>(IDC_TEST_LIST));
    EXPECT_EQ(changes[0].lParam, 1);

    // Space toggles the focused row and says so in bit 16.
    host.Forget();
    list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(list.GetCheck(1));
    changes = CheckChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].wParam, static_cast<WPARAM>(IDC_TEST_LIST) | kCheckChangedBySpace);
    EXPECT_EQ(changes[0].lParam, 1);

    // The second click of a double click toggles it again.
    host.Forget();
    // Windows sends this message in place of the second button-down, so a control that handled
    // WM_LBUTTONDOWN alone would miss every other quick click.
    list.SendMessage(WM_LBUTTONDBLCLK, 0, PointParam(CheckBoxPoint(1)));
    EXPECT_TRUE(list.GetCheck(1));
    changes = CheckChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].wParam, static_cast<WPARAM>(IDC_TEST_LIST));
    list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(list.GetCheck(1));
    // Takes the posted message of the space key off the queue; otherwise it would arrive after
    // Forget and be counted against the Shift+click.
    CheckChanges();

    // Shift+click on a box extends the selection and ticks nothing.
    host.Forget();
    // Row 1 is still selected from the first click and is the anchor from which the selection
    // extends to row 2.
    list.SendMessage(WM_LBUTTONDOWN, MK_SHIFT, PointParam(CheckBoxPoint(2)));
    list.SendMessage(WM_LBUTTONUP, MK_SHIFT, PointParam(CheckBoxPoint(2)));
    EXPECT_FALSE(list.GetCheck(2));
    EXPECT_TRUE(Selected(1));
    EXPECT_TRUE(Selected(2));
    EXPECT_TRUE(CheckChanges().empty());

    // A click beside the box selects and ticks nothing.
    list.SendMessage(WM_LBUTTONDOWN, 0, PointParam(NamePoint(0)));
    list.SendMessage(WM_LBUTTONUP, 0, PointParam(NamePoint(0)));
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_TRUE(Selected(0));
    EXPECT_FALSE(Selected(2));
    EXPECT_TRUE(CheckChanges().empty());
}

TEST_F(ListEditCtrl, SpaceWithoutCheckBoxesDoesNothing) {
    // A check column is named but LEC_CHECKBOX is not set, so this shows that the option alone
    // turns the boxes on.
    list.m_checkColumn = 0;
    AddRows(3);
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    list.SendMessage(WM_LBUTTONDOWN, 0, PointParam(CheckBoxPoint(2)));
    list.SendMessage(WM_LBUTTONUP, 0, PointParam(CheckBoxPoint(2)));
    // The state image stays 0, meaning no box at all, which differs from an unticked box.
    EXPECT_EQ(list.GetItemState(1, LVIS_STATEIMAGEMASK), 0u);
    EXPECT_EQ(list.GetItemState(2, LVIS_STATEIMAGEMASK), 0u);
    EXPECT_TRUE(CheckChanges().empty());
}

TEST_F(ListEditCtrl, ClickBelowTheRowsKeepsOnlyTheFocusedSelection) {
    AddRows(3);
    for (int i : {0, 2})
        list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
    // This point is in the list but on no row. Rows 0 and 2 are selected and row 2 has the focus,
    // so row 2 is the one to stay selected.
    CPoint below(NamePoint(2).x, Row(2).bottom + 10);
    list.SendMessage(WM_LBUTTONDOWN, 0, PointParam(below));
    EXPECT_FALSE(Selected(0));
    EXPECT_TRUE(Selected(2));
}

TEST_F(ListEditCtrl, GreyLockedCellsDrawnGreyWhereTheFlagsLockThem) {
    list.m_options = LEC_GREYLOCKED;
    // Column 1 is opened by kItemFlagColumnA and column 2 by kItemFlagColumnB. Column 0 is
    // neither, so its text is not greyed in any row.
    list.m_editColumnA = 1;
    list.m_editColumnB = 2;
    AddRows(4);
    // The new item data has no flags kept for it, and a failed lookup counts as locked, not as
    // open.
    list.SetItemData(0, 0x900); // no flags kept: both editable columns locked
    list.SetItemDataAndFlags(1, 0x901, 3);
    list.SetItemDataAndFlags(2, 0x902, kItemFlagColumnA);
    list.SetItemDataAndFlags(3, 0x903, kItemFlagColumnB);
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);

    const COLORREF normal = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF grey = GreyedColor(RGB(0xB0, 0xB0, 0xB0));
    // A selected row has its own pair of colours, since the usual grey is meant for the plain
    // background. Row 3 has flag B alone, so its name is grey and its panel name is not.
    const COLORREF selectedNormal = GetSysColor(COLOR_HIGHLIGHTTEXT);
    const COLORREF selectedGrey = GetSysColor(COLOR_GRAYTEXT);
    struct Case {
        int row;
        COLORREF kind, name, panel, absentName, absentPanel;
    } cases[] = {
        {0, normal, grey, grey, normal, normal},
        {1, normal, normal, normal, grey, grey},
        {2, normal, normal, grey, grey, normal},
        {3, selectedNormal, selectedGrey, selectedNormal, selectedNormal, selectedGrey},
    };
    CRect client = ClientRect();
    for (const Case& c : cases) {
        // Colours are counted exactly, which works because the font is drawn without smoothing.
        // The absent colours are checked too, so a cell drawn in both colours would fail.
        Canvas canvas(client.Width(), client.Height());
        DrawRow(canvas, c.row);
        EXPECT_GT(canvas.Count(Cell(c.row, 0), c.kind), 0) << c.row;
        EXPECT_GT(canvas.Count(Cell(c.row, 1), c.name), 0) << c.row;
        EXPECT_GT(canvas.Count(Cell(c.row, 2), c.panel), 0) << c.row;
        EXPECT_EQ(canvas.Count(Cell(c.row, 1), c.absentName), 0) << c.row;
        EXPECT_EQ(canvas.Count(Cell(c.row, 2), c.absentPanel), 0) << c.row;
    }
    // Without the option every cell is plain.
    list.m_options = 0;
    Canvas canvas(client.Width(), client.Height());
    DrawRow(canvas, 0);
    EXPECT_GT(canvas.Count(Cell(0, 1), normal), 0);
    EXPECT_EQ(canvas.Count(Cell(0, 1), grey), 0);
}

TEST_F(ListEditCtrl, DragReordersRowsAndTheBoundList) {
    list.m_options = LEC_DRAGMOVE;
    const int x = NamePoint(0).x;
    // A row dragged up lands in front of the target: 3 onto 1 gives 0, 3, 1, 2. Dragged down onto
    // its neighbour it changes places with it, and below the last row it goes to the end.
    struct Case {
        const char* what;
        int from;
        int target; // a row, 6 for below the last row, -1 for outside the rows horizontally
        std::vector<int> order;
        int selected;
    } cases[] = {
        {"row 3 onto row 1", 3, 1, {0, 3, 1, 2, 4, 5}, 1},
        {"onto the next row", 1, 2, {0, 2, 1, 3, 4, 5}, 2},
        {"onto the previous row", 2, 1, {0, 2, 1, 3, 4, 5}, 1},
        {"below the last row", 1, 6, {0, 2, 3, 4, 5, 1}, 5},
        {"the last row below itself", 5, 6, {0, 1, 2, 3, 4, 5}, 5},
        {"onto itself", 2, 2, {0, 1, 2, 3, 4, 5}, 2},
        {"outside the rows", 3, -1, {0, 1, 2, 3, 4, 5}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows and bound list are built anew, because the previous case left them reordered.
        list.DeleteAllItems();
        AddRows(6);
        Bind(6);
        // Ticking the dragged row alone marks it, so the check below can tell whether the tick
        // moved with the row.
        list.SetCheck(c.from, TRUE);
        CPoint target;
        if (c.target == 6)
            target = CPoint(x, Row(5).bottom + 3);
        else if (c.target < 0)
            target = CPoint(Row(0).right + 10, NamePoint(1).y);
        else
            target = NamePoint(c.target);
        DragTo(c.from, target);
        std::vector<DWORD> expected;
        for (int r : c.order)
            expected.push_back(kFirstId + r);
        EXPECT_EQ(RowIds(), expected);
        ExpectBoundInStep();
        // The row took its check box along; the others stayed unticked.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(list.GetCheck(i) != FALSE, i == c.selected) << i;
        EXPECT_TRUE(Selected(c.selected));
        EXPECT_NE(list.GetItemState(c.selected, LVIS_FOCUSED), 0u);
        // The texts of the further columns must move too: the panel name still carries the number
        // the row started with.
        EXPECT_EQ(list.GetItemText(c.selected, 2).str(), "Panel " + std::to_string(c.from));
    }
}

TEST_F(ListEditCtrl, MoveItemUpAndDownKeepsTheBoundListInStep) {
    AddRows(5);
    Bind(5);
    // The target comes first and the row to move second; the result is the row's new place. Here
    // row 2 goes in front of row 1.
    EXPECT_EQ(list.MoveItem(1, 2), 1); // Up
    EXPECT_EQ(RowIds(), Ids({0, 2, 1, 3, 4}));
    ExpectBoundInStep();
    EXPECT_EQ(list.MoveItem(4, 3), 4); // Down onto the last row
    EXPECT_EQ(RowIds(), Ids({0, 2, 1, 4, 3}));
    ExpectBoundInStep();
    // The row is put in front of row 4, but taking it out from above moves the others up by one,
    // so it ends at 3 and not at 4.
    EXPECT_EQ(list.MoveItem(4, 0), 3); // down over several rows: before row 4
    EXPECT_EQ(RowIds(), Ids({2, 1, 4, 0, 3}));
    ExpectBoundInStep();
    EXPECT_EQ(list.MoveItem(0, 4), 0); // up to the top
    EXPECT_EQ(RowIds(), Ids({3, 2, 1, 4, 0}));
    ExpectBoundInStep();
    // Targets outside the rows move nothing.
    EXPECT_EQ(list.MoveItem(-1, 0), 0);
    // A refused move returns the second argument, the row that was to move, even when that row
    // does not exist, as with the 7 below.
    EXPECT_EQ(list.MoveItem(6, 2), 2);
    EXPECT_EQ(list.MoveItem(1, 7), 7);
    EXPECT_EQ(RowIds(), Ids({3, 2, 1, 4, 0}));
    ExpectBoundInStep();
}

TEST_F(ListEditCtrl, MoveItemMovesNothingForAnIdMissingOrTwiceInTheList) {
    struct Case {
        const char* what;
        int entry; // the bound entry changed
        DWORD id;  // its new id
    } cases[] = {
        {"the moved row's id missing", 3, 0x999},
        {"the target row's id missing", 1, 0x999},
        {"the moved row's id twice", 0, kFirstId + 3},
        {"the target row's id twice", 4, kFirstId + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.DeleteAllItems();
        AddRows(5);
        Bind(5);
        // The bound entry changes while the rows keep their ids. Entries are found by id, so a
        // missing or doubled id leaves no certain entry to move, although the positions still
        // agree.
        bound[c.entry].mediaId = c.id;
        const MediaList before = bound;
        // Moves row 3 to row 1, so the ids of entries 3 and 1 are the two that must each be found
        // exactly once.
        EXPECT_EQ(list.MoveItem(1, 3), 3);
        EXPECT_EQ(RowIds(), Ids({0, 1, 2, 3, 4}));
        EXPECT_EQ(IsSameMediaList(bound, before), 1);
        for (size_t i = 0; i < bound.size(); ++i)
            EXPECT_EQ(bound[i].index, static_cast<int>(i));
    }
}

TEST_F(ListEditCtrl, MoveAfterADeletionRenumbersTheBoundList) {
    // The media list page removes an entry and leaves the others' index fields as they were.
    AddRows(5);
    Bind(5);
    list.DeleteItem(1);
    bound.erase(bound.begin() + 1);
    // The rows are now 0, 2, 3, 4 with those same numbers in their index fields. Row 0 goes in
    // front of the last one, at place 2, and the fields must afterwards read 0 to 3.
    EXPECT_EQ(list.MoveItem(3, 0), 2);
    EXPECT_EQ(RowIds(), Ids({2, 3, 0, 4}));
    ExpectBoundInStep();
}

TEST_F(ListEditCtrl, HoldingTheDraggedRowAboveOrBelowScrollsOneRowPerTick) {
    list.m_options = LEC_DRAGMOVE;
    AddRows(30);
    // Starts from the bottom of the list, so that there is room for three ticks upward; the check
    // on top below makes sure of it.
    list.EnsureVisible(29, FALSE);
    const int top = list.GetTopIndex();
    ASSERT_GT(top, 5);
    BeginDrag(top + 1);
    ASSERT_TRUE(list.IsDragging());
    CRect window;
    list.GetWindowRect(&window);
    // A timer message carries no position, so the control reads the real cursor, which is placed
    // 15 pixels outside the window.
    SetCursorPos(window.left + 40, window.top - 15);
    for (int tick = 1; tick <= 3; ++tick) {
        // The tick is sent directly and no messages are pumped in this test, so ticks of a real
        // timer cannot add to the count.
        list.SendMessage(WM_TIMER, 101, 0);
        EXPECT_EQ(list.GetTopIndex(), top - tick) << tick;
    }
    SetCursorPos(window.left + 40, window.bottom + 15);
    list.SendMessage(WM_TIMER, 101, 0);
    // Three ticks up and one down leave the list at top - 3 + 1.
    EXPECT_EQ(list.GetTopIndex(), top - 2);
    // Any key ends the drag where it began.
    list.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(list.IsDragging());
    EXPECT_TRUE(Selected(top + 1));
    // A tick that arrives after the end of the drag must not scroll, even with the cursor still
    // below the window.
    list.SendMessage(WM_TIMER, 101, 0);
    EXPECT_EQ(list.GetTopIndex(), top - 2);
}

TEST_F(ListEditCtrl, MouseTakenByAnotherWindowEndsTheDrag) {
    list.m_options = LEC_DRAGMOVE;
    AddRows(4);
    Bind(4);
    BeginDrag(3);
    ASSERT_TRUE(list.IsDragging());
    // Gives the drag a target on row 0 first, so that a move carried out by mistake would show in
    // the order.
    list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(NamePoint(0)));
    // Windows tells the list that it has lost the capture, and this alone must end the drag.
    SetCapture(GetDlgItem(host.m_hWnd, IDC_TEST_OTHER));
    EXPECT_FALSE(list.IsDragging());
    ReleaseCapture();
    // The release comes after the drag has ended and must not complete the move.
    list.SendMessage(WM_LBUTTONUP, 0, PointParam(NamePoint(0)));
    EXPECT_EQ(RowIds(), Ids({0, 1, 2, 3}));
    ExpectBoundInStep();
    EXPECT_TRUE(Selected(3));
}

TEST_F(ListInPlaceEdit, ParentLetsTheEditBeginOrRefusesIt) {
    // The answers are used up in order: the first request gets 1, which refuses the edit, and the
    // second finds none left and is let through.
    host.listEditAnswers = {1};
    BeginEdit(1, 2);
    EXPECT_EQ(Editor(), nullptr);
    BeginEdit(1, 2);
    auto asked = EditMessages();
    ASSERT_EQ(asked.size(), 2u);
    for (const RecordedMessage& m : asked) {
        // The low word says what is asked and the high word gives the column; the row is in
        // lParam.
        EXPECT_EQ(m.wParam, MAKEWPARAM(kListEditBegin, 2));
        EXPECT_EQ(m.lParam, 1);
    }
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(GetFocus(), Editor());
    char text[32] = {};
    GetWindowTextA(Editor(), text, sizeof text);
    EXPECT_STREQ(text, "Panel 1");
    DWORD start = 1, end = 0;
    SendMessageA(Editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    // The text comes up fully selected, 0 to 7 for "Panel 1", so typing replaces it.
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 7u);
    // The list view's own editor stays closed.
    EXPECT_EQ(list.GetEditControl(), nullptr);
}

TEST_F(ListInPlaceEdit, CommitAsksTheParentAboutAChangedText) {
    // kListEditAccept alone writes the new text. kListEditKeepOpen leaves the editor open over the
    // old text, and other answers, such as 0 or 7, close it and drop the text.
    struct Case {
        LRESULT answer;
        const char* cell;
        bool staysOpen;
    } cases[] = {{kListEditAccept, "Renamed", false},
                 {kListEditKeepOpen, "Name 0", true},
                 {0, "Name 0", false},
                 {7, "Name 0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        BeginEdit(0, 1);
        ASSERT_NE(Editor(), nullptr);
        // Clears the question sent when the edit began, and sets the answer after it, so that the
        // answer goes to the validation.
        host.Forget();
        host.listEditAnswers = {c.answer};
        TypeIntoEditor("Renamed");
        Key(Editor(), VK_RETURN);
        auto asked = EditMessages();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].wParam, MAKEWPARAM(kListEditValidate, 1));
        EXPECT_EQ(asked[0].lParam, 0);
        EXPECT_EQ(list.GetItemText(0, 1).str(), c.cell);
        EXPECT_EQ(Editor() != nullptr, c.staysOpen);
        if (c.staysOpen) {
            EXPECT_EQ(GetFocus(), Editor());
            DWORD start = 1, end = 0;
            SendMessageA(Editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                         reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, 7u);
            // The editor kept open is closed without another question, so that the next case can
            // begin its own edit.
            Key(Editor(), VK_ESCAPE);
        } else {
            EXPECT_EQ(GetFocus(), list.m_hWnd);
        }
        EXPECT_EQ(Editor(), nullptr);
        // The accepted case changed the cell; the following ones expect to start from "Name 0".
        list.SetItemText(0, 1, "Name 0");
    }
}

TEST_F(ListInPlaceEdit, UnchangedTextEscapeAndFocusLossAskNothing) {
    auto validations = [this] {
        int n = 0;
        for (const RecordedMessage& m : EditMessages())
            n += LOWORD(m.wParam) == kListEditValidate;
        return n;
    };
    BeginEdit(2, 0);
    Key(Editor(), VK_RETURN); // unchanged
    EXPECT_EQ(Editor(), nullptr);

    BeginEdit(2, 0);
    TypeIntoEditor("Other");
    Key(Editor(), VK_ESCAPE);
    EXPECT_EQ(Editor(), nullptr);

    BeginEdit(2, 0);
    TypeIntoEditor("Other");
    // Losing the focus to another control drops the typed text without asking, whereas Return
    // would offer it to the parent.
    SetFocus(GetDlgItem(host.m_hWnd, IDC_TEST_OTHER));
    PumpThroughPreTranslate(host.m_hWnd);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(validations(), 0);
    EXPECT_EQ(list.GetItemText(2, 0).str(), "K2");

    // A click in the list commits: the changed text is offered, once.
    BeginEdit(2, 0);
    TypeIntoEditor("Clicked");
    // Set after BeginEdit, whose own question to the parent would otherwise use up this answer.
    host.listEditAnswers = {kListEditAccept};
    list.SendMessage(WM_LBUTTONDOWN, 0, PointParam(NamePoint(0)));
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(validations(), 1);
    EXPECT_EQ(list.GetItemText(2, 0).str(), "Clicked");
}

TEST_F(ListInPlaceEdit, ScrollingOrResizingAColumnCancelsTheEdit) {
    BeginEdit(1, 1);
    TypeIntoEditor("Other");
    list.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Editor(), nullptr);

    BeginEdit(1, 1);
    TypeIntoEditor("Other");
    NMHEADERA track{};
    // The header is a child of the list and notifies it directly, so the message goes to the list
    // and not to the dialog.
    track.hdr.hwndFrom = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    track.hdr.code = HDN_BEGINTRACKA;
    track.iItem = 1;
    // The result 0 lets the header go on with the resizing; a nonzero one would forbid it.
    EXPECT_EQ(list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&track)), 0);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(list.GetItemText(1, 1).str(), "Name 1");
    for (const RecordedMessage& m : EditMessages())
        EXPECT_EQ(LOWORD(m.wParam), kListEditBegin);
}

TEST_F(CheckListCtrl, UnavailableRowToggleAndLook) {
    list.m_options = LEC_CHECKBOX;
    list.m_checkColumn = 0;
    AddRows(3);
    // The mark is the item data itself, so it takes the place of the row's id.
    list.SetItemData(1, c_checklistctrl::kUnavailableRow);

    // It toggles and posts like any other row; the page decides what to make of it.
    list.SendMessage(WM_LBUTTONDOWN, 0, PointParam(CheckBoxPoint(1)));
    list.SendMessage(WM_LBUTTONUP, 0, PointParam(CheckBoxPoint(1)));
    EXPECT_TRUE(list.GetCheck(1));
    auto changes = CheckChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].lParam, 1);

    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF grey = GreyedColor(RGB(0xB0, 0xB0, 0xB0));
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    // Item -1 addresses all rows. With the selection gone, the highlight cannot be counted as
    // drawn pixels.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    SetFocus(GetDlgItem(host.m_hWnd, IDC_TEST_OTHER)); // no focus rectangle over the cells
    CRect client = ClientRect();
    auto drawnPixels = [&](int row) {
        Canvas canvas(client.Width(), client.Height());
        DrawRow(canvas, row);
        CRect cell = Cell(row, 0);
        // Whatever is not window background counts as drawn, be it box, tick or text. Zero
        // therefore also proves that the text "K1" is not drawn in the check column.
        return cell.Width() * cell.Height() - canvas.Count(cell, window);
    };
    EXPECT_GT(drawnPixels(1), 0); // ticked: the box shows
    list.SetCheck(1, FALSE);
    EXPECT_EQ(drawnPixels(1), 0); // unticked: an empty cell
    EXPECT_GT(drawnPixels(0), 0); // an available row always shows its box

    Canvas canvas(client.Width(), client.Height());
    DrawRow(canvas, 1);
    EXPECT_GT(canvas.Count(Cell(1, 1), grey), 0);
    EXPECT_EQ(canvas.Count(Cell(1, 1), text), 0);
    // Both rows share one canvas, which works because they are drawn to different rectangles.
    DrawRow(canvas, 2);
    EXPECT_GT(canvas.Count(Cell(2, 2), text), 0);
    EXPECT_EQ(canvas.Count(Cell(2, 2), grey), 0);
}

} // namespace
