// The list that edits one configured column through the list view's own label editor: F2
// opens it over that column, a new text goes into that column, an emptied one changes
// nothing; and the shortening of texts to a width.
#include "tests/support/ControlHost.h"
#include "tests/support/TestResources.h"
#include "tests/support/resources/TestResourceIds.h"
#include "ui/controls/ListSubEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using testing_support::Canvas;
using testing_support::ControlHostDialog;
using testing_support::DisplayFocusLock;
using testing_support::PumpThroughPreTranslate;
using testing_support::SendDrawItem;
using testing_support::TestResources;

namespace {

// Gives each test a fresh dialog whose list holds three rows and three columns, with cell texts
// built from the row number, so a changed cell can be told from its neighbours. OpenEditor starts
// an edit and Finish ends it. The list is declared after the host and so is destroyed before it.
class ListSubEdit : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here makes the test framework skip the test body, so no test runs on a
        // list that was not attached.
        ASSERT_TRUE(host.Open());
        ASSERT_TRUE(list.SubclassDlgItem(IDC_TEST_EDIT_LIST, &host));
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        list.InsertColumn(0, "Archive", LVCFMT_LEFT, 80);
        list.InsertColumn(1, "Name", LVCFMT_LEFT, 70);
        list.InsertColumn(2, "Panel", LVCFMT_RIGHT, 60);
        for (int i = 0; i < 3; ++i) {
            std::string n = std::to_string(i);
            list.InsertItem(i, ("File" + n + ".am1").c_str());
            list.SetItemText(i, 1, ("Name " + n).c_str());
            list.SetItemText(i, 2, ("Panel " + n).c_str());
        }
    }
    void TearDown() override { host.DestroyWindow(); }

    // The operator selects the row and presses F2.
    HWND OpenEditor(int item) {
        list.SetFocus();
        // Item -1 addresses all rows, so a selection left by an earlier call is cleared and the
        // wanted row is the only one selected.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // The key is posted, not sent, so that it goes through the message queue that the next
        // line pumps.
        PostMessageA(list.m_hWnd, WM_KEYUP, VK_F2, 0);
        PumpThroughPreTranslate(host.m_hWnd);
        // Null when no label edit is open; NoColumnToEditOpensNoEditor relies on that.
        return list.GetEditControl();
    }
    // Replaces the whole text, then commits it with Enter. The label editor is gone afterwards, so
    // callers must not use the handle again.
    void Finish(HWND editor, const char* text) {
        SetWindowTextA(editor, text);
        PostMessageA(editor, WM_KEYDOWN, VK_RETURN, 0);
        PumpThroughPreTranslate(host.m_hWnd);
    }

    TestResources resources;
    DisplayFocusLock focusLock;
    ControlHostDialog host;
    CListSubEdit list;
};

TEST_F(ListSubEdit, EditorOverTheConfiguredColumnWritesThatColumn) {
    for (int column : {0, 1}) {
        SCOPED_TRACE(column);
        // Column 0 is edited in row 1 and column 1 in row 2, so the second pass starts on a row
        // the first one has not touched.
        const int row = column + 1;
        list.m_editColumn = column;
        HWND editor = OpenEditor(row);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(list.m_activeColumn, column);
        char text[64] = {};
        GetWindowTextA(editor, text, sizeof text);
        // The editor must start with the cell's own text: for column 1 in row 2 that is "Name 2",
        // not the label "File2.am1".
        EXPECT_EQ(list.GetItemText(row, column).str(), text);
        // Held over the column: from the label's left edge past the columns before it.
        CRect label, placed;
        list.GetItemRect(row, &label, LVIR_LABEL);
        GetWindowRect(editor, &placed);
        // GetWindowRect gives screen coordinates while the label rectangle is in the list's client
        // coordinates, so one must be converted before they are compared.
        list.ScreenToClient(&placed);
        EXPECT_EQ(placed.left, label.left + (column == 1 ? list.GetColumnWidth(0) : 0));
        EXPECT_EQ(placed.top, label.top - 1);
        EXPECT_EQ(placed.Width(), list.GetColumnWidth(column) + 1);
        // Starting one pixel above the label and being four taller, the editor reaches three
        // pixels below it.
        EXPECT_EQ(placed.Height(), label.Height() + 4);

        Finish(editor, "Changed.am1");
        EXPECT_EQ(list.GetEditControl(), nullptr);
        EXPECT_EQ(list.m_activeColumn, -1);
        EXPECT_EQ(list.GetItemText(row, column).str(), "Changed.am1");
        const std::string n = std::to_string(row);
        // 1 - column names the other of the two columns: its text must survive, which shows the
        // edit did not also land in the label.
        EXPECT_EQ(list.GetItemText(row, 1 - column).str(),
                  column == 0 ? "Name " + n : "File" + n + ".am1");
        EXPECT_EQ(list.GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED),
                  static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    }
}

TEST_F(ListSubEdit, ClearedLabelLeavesTheCell) {
    list.m_editColumn = 0;
    HWND editor = OpenEditor(2);
    ASSERT_NE(editor, nullptr);
    Finish(editor, "");
    EXPECT_EQ(list.GetEditControl(), nullptr);
    // An empty text ends the edit like any other but is not written, so the old label stays.
    EXPECT_EQ(list.GetItemText(2, 0).str(), "File2.am1");
    // The editor object let go of the window it had taken over.
    EXPECT_EQ(list.m_labelEdit.m_hWnd, nullptr);
    // And takes the next one.
    editor = OpenEditor(0);
    ASSERT_NE(editor, nullptr);
    Finish(editor, "Next.am1");
    EXPECT_EQ(list.GetItemText(0, 0).str(), "Next.am1");
}

TEST_F(ListSubEdit, NoColumnToEditOpensNoEditor) {
    list.m_editColumn = -1;
    EXPECT_EQ(OpenEditor(0), nullptr);
    // The columns are 0 to 2, so 3 is the first index past the end, as -1 is the first before the
    // start.
    list.m_editColumn = 3;
    EXPECT_EQ(OpenEditor(0), nullptr);
    EXPECT_EQ(list.GetItemText(0, 0).str(), "File0.am1");
}

TEST_F(ListSubEdit, DrawsTheSelectionAndAlignsColumns) {
    list.SetFocus();
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    CRect client, row, panel;
    list.GetClientRect(&client);
    list.GetItemRect(1, &row, LVIR_BOUNDS);
    list.GetSubItemRect(1, 2, LVIR_BOUNDS, &panel);
    auto draw = [&](Canvas& canvas, int item) {
        CRect bounds;
        list.GetItemRect(item, &bounds, LVIR_BOUNDS);
        // The item state passed is 0, so the highlight can only come from the selection the list
        // itself holds. The row rectangle is in the list's client coordinates, which is why each
        // canvas has the size of the client area.
        SendDrawItem(host.m_hWnd, list.m_hWnd, ODT_LISTVIEW, item, 0, canvas.Dc(), bounds);
    };
    Canvas selected(client.Width(), client.Height());
    draw(selected, 1);
    const COLORREF text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    EXPECT_GT(selected.Count(row, GetSysColor(COLOR_HIGHLIGHT)), 0);
    // The panel column is right-aligned: its text ends near the cell's right edge.
    CRect leftHalf(panel.left, panel.top, panel.CenterPoint().x, panel.bottom);
    CRect rightHalf(panel.CenterPoint().x, panel.top, panel.right, panel.bottom);
    EXPECT_GT(selected.Count(rightHalf, text), selected.Count(leftHalf, text));

    Canvas plain(client.Width(), client.Height());
    draw(plain, 0);
    CRect row0;
    list.GetItemRect(0, &row0, LVIR_BOUNDS);
    EXPECT_EQ(plain.Count(row0, GetSysColor(COLOR_HIGHLIGHT)), 0);
    EXPECT_GT(plain.Count(row0, GetSysColor(COLOR_WINDOWTEXT)), 0);
}

TEST_F(ListSubEdit, TextsShortenedToTheWidth) {
    HDC screen = GetDC(list.m_hWnd);
    CDC dc;
    dc.Attach(screen);
    // Text widths depend on the selected font, so the list's font goes into the DC before anything
    // is measured.
    HGDIOBJ old = dc.SelectObject(list.GetFont());
    auto width = [&dc](const std::string& text) {
        return dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx;
    };
    const std::string name = "A rather long archive name.am1";

    const char* same = list.FitTextToWidth(&dc, name.c_str(), width(name));
    // The pointers are compared, not the texts: a text exactly as wide as the limit counts as
    // fitting and comes back without a copy.
    EXPECT_EQ(same, name.c_str());
    EXPECT_STREQ(list.FitTextToWidth(&dc, "", 5), "");

    const int narrow = width(name) / 2;
    // Copied into a string at once, because the shortened text lives in a buffer that later calls
    // share.
    std::string cut = list.FitTextToWidth(&dc, name.c_str(), narrow);
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    const std::string kept = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
    EXPECT_LE(width(kept) + width("..."), narrow);
    // One character more would not have fitted.
    EXPECT_GT(width(name.substr(0, kept.size() + 1)) + width("..."), narrow);

    // Nothing of it fits: only the dots.
    EXPECT_STREQ(list.FitTextToWidth(&dc, name.c_str(), 1), "...");

    // Longer than the shared buffer: cut to what it holds, never past it.
    const std::string huge(3000, 'i');
    // One pixel too narrow for the whole text, so it has to be shortened, yet the width alone
    // would leave far more than the buffer holds.
    const int wide = width(huge) - 1;
    cut = list.FitTextToWidth(&dc, huge.c_str(), wide);
    // 1020 characters and three dots make 1023, which with the terminating zero fills 1024 bytes.
    EXPECT_EQ(cut.size(), 1023u);
    EXPECT_EQ(cut, std::string(1020, 'i') + "...");

    dc.SelectObject(old);
    // The DC came from GetDC and must go back through ReleaseDC, so the CDC object has to give it
    // up first and not delete it in its destructor.
    dc.Detach();
    ReleaseDC(list.m_hWnd, screen);
}

} // namespace
