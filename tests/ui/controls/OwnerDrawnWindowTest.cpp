// The owner-drawn controls in a real dialog: the bitmap button's mouse and Space state machine
// and its faces read back from the screen, the combo box with separators and pending items,
// the edit's key handling, the statics and the list that ignores clicks.
#include "tests/support/ControlHost.h"
#include "tests/support/TestResources.h"
#include "tests/support/resources/TestResourceIds.h"
#include "ui/controls/MyBmpButton.h"
#include "ui/controls/MyComboBox.h"
#include "ui/controls/MyEdit.h"
#include "ui/controls/MyListCtrlNoSel.h"
#include "ui/controls/MyStatic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::BitmapPixels;
using testing_support::Canvas;
using testing_support::ControlHostDialog;
using testing_support::DisplayFocusLock;
using testing_support::LoadBitmapPixels;
using testing_support::PumpThroughPreTranslate;
using testing_support::RecordedMessage;
using testing_support::SendDrawItem;
using testing_support::TestResources;

namespace {

// Given to the button when it is created and looked for again in Clicks, to pick out this button's
// commands.
constexpr UINT kButtonId = 9150;

// Packs client coordinates as mouse messages carry them, negative ones included: -5 becomes 0xFFFB
// in its 16-bit word, which reads back as -5 when taken as a signed short.
LPARAM PointParam(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

// Opens a new dialog for each test and destroys it afterwards. Derived fixtures must call this
// SetUp before they subclass a control, since the control's window exists only once the dialog is
// open.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.Open()); }
    void TearDown() override { host.DestroyWindow(); }
    void Pump() { PumpThroughPreTranslate(host.m_hWnd); }
    HWND Item(int id) const { return GetDlgItem(host.m_hWnd, id); }

    TestResources resources;
    DisplayFocusLock focusLock;
    ControlHostDialog host;
};

// The button is created by each test and not in SetUp, because the tests need different sizes: a
// fixed 40 by 30, or exactly that of a bitmap.
class BmpButton : public HostFixture {
protected:
    void MakeButton(int width, int height) {
        CRect rect(440, 200, 440 + width, 200 + height);
        ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, &host, kButtonId));
    }
    // Pumps first, since the click is posted and not yet delivered when the key or mouse message
    // returns. The count covers the whole test so far: SpacePressPostsOneCommand sees 0, then 1,
    // and still 1 after a stray key-up.
    int Clicks() {
        Pump();
        int clicks = 0;
        for (const RecordedMessage& m : host.Received(WM_COMMAND)) {
            // The high word of wParam is the notification code; 0 is BN_CLICKED.
            if (m.wParam == MAKEWPARAM(kButtonId, 0) &&
                m.lParam == reinterpret_cast<LPARAM>(button.m_hWnd))
                ++clicks;
        }
        return clicks;
    }
    // What the button shows on the screen now.
    COLORREF Shown(int x, int y) {
        // Invalidates and paints before returning, so the pixel read below reflects the current
        // state and not an earlier face.
        button.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(button.m_hWnd);
        COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(button.m_hWnd, dc);
        return colour;
    }
    // Gives all four states the same bitmaps, so the expected pixels do not depend on which state
    // the button happens to be in.
    void SetAllStates(int image, int mask, int shade) {
        for (int s = 0; s < 4; ++s) {
            button.m_imageIds[s] = image;
            button.m_maskIds[s] = mask;
            button.m_shadeIds[s] = shade;
        }
    }

    CMyBmpButton button;
};

TEST_F(BmpButton, SpacePressPostsOneCommand) {
    MakeButton(40, 30);
    button.SetFocus();
    // The key repeats while held; the click comes once, when it is let go.
    for (int i = 0; i < 3; ++i)
        PostMessageA(button.m_hWnd, WM_KEYDOWN, VK_SPACE, 0);
    Pump();
    // Held down by the keyboard, the button is both pressed and armed, as it is when the mouse
    // button goes down over it.
    EXPECT_TRUE(button.m_pressed && button.m_armed);
    EXPECT_EQ(Clicks(), 0);
    PostMessageA(button.m_hWnd, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_FALSE(button.m_pressed || button.m_armed);
    // A key-up without its press clicks nothing.
    PostMessageA(button.m_hWnd, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(BmpButton, PressLeaveReleasePostsNothing) {
    MakeButton(40, 30);
    button.SendMessage(WM_MOUSEMOVE, 0, PointParam(10, 10));
    // Moving over the button already arms it and takes the capture, before anything is pressed.
    // The capture is how it learns that the pointer has left.
    EXPECT_TRUE(button.m_armed);
    EXPECT_EQ(GetCapture(), button.m_hWnd);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(10, 10));
    EXPECT_TRUE(button.m_pressed);
    EXPECT_EQ(GetFocus(), button.m_hWnd);
    // Left of the button and below its 30 pixels of height, so outside in both directions.
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(-5, 50));
    EXPECT_FALSE(button.m_armed);
    EXPECT_EQ(GetCapture(), button.m_hWnd); // still pressed: the release must come here
    button.SendMessage(WM_LBUTTONUP, 0, PointParam(-5, 50));
    EXPECT_FALSE(button.m_pressed);
    EXPECT_EQ(GetCapture(), nullptr);
    // A release counts as a click only while the button is armed; leaving it cleared that flag, so
    // this release ends the press and the capture without a command.
    EXPECT_EQ(Clicks(), 0);

    // Pressed and released over it: one click.
    button.SendMessage(WM_MOUSEMOVE, 0, PointParam(10, 10));
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(10, 10));
    button.SendMessage(WM_LBUTTONUP, 0, PointParam(10, 10));
    EXPECT_EQ(Clicks(), 1);
    EXPECT_FALSE(button.m_pressed || button.m_armed);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(BmpButton, NoClickWithoutTheFocusOrWithTheParentDisabled) {
    MakeButton(40, 30);
    button.SetFocus();
    // Disabling the parent keeps real input away, but messages sent directly still arrive, so the
    // button itself has to refuse the click.
    host.EnableWindow(FALSE);
    button.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    button.SendMessage(WM_KEYUP, VK_SPACE, 0);
    host.EnableWindow(TRUE);
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(BmpButton, MouseTakenByAnotherWindowResetsTheButton) {
    MakeButton(40, 30);
    button.SendMessage(WM_MOUSEMOVE, 0, PointParam(10, 10));
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(10, 10));
    ASSERT_TRUE(button.m_pressed && button.m_armed);
    // SetCapture sends WM_CAPTURECHANGED to the window that loses the capture before it returns,
    // so the flags can be checked without pumping.
    SetCapture(Item(IDC_TEST_OTHER));
    EXPECT_FALSE(button.m_pressed || button.m_armed);
    ReleaseCapture();
    button.SendMessage(WM_LBUTTONUP, 0, PointParam(10, 10));
    // The release came over the button, but the press it belonged to was already dropped.
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(BmpButton, ComposedFacePixelByPixel) {
    const BitmapPixels image = LoadBitmapPixels(IDB_TEST_FACE);
    const BitmapPixels mask = LoadBitmapPixels(IDB_TEST_MASK);
    const BitmapPixels shade = LoadBitmapPixels(IDB_TEST_SHADE);
    const BitmapPixels smallMask = LoadBitmapPixels(IDB_TEST_SMALL_MASK);
    ASSERT_EQ(image.width, 12);
    ASSERT_EQ(mask.width, 12);
    ASSERT_EQ(smallMask.width, 6);
    // With the button exactly as large as the image, pixel (x, y) of the button is pixel (x, y) of
    // the bitmaps.
    MakeButton(image.width, image.height);
    button.m_composed = 1;
    SetFocus(Item(IDC_TEST_OTHER)); // no focus rectangle over the face
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Multiplies each channel by the same channel of the button face colour and divides by 256,
    // rounding down: 200 on a face of 240 gives 187.
    auto shaded = [face](COLORREF c) {
        return RGB(GetRValue(c) * GetRValue(face) / 256, GetGValue(c) * GetGValue(face) / 256,
                   GetBValue(c) * GetBValue(face) / 256);
    };

    // Full-size mask and shade: the shade wins, then the mask, else the image shows.
    SetAllStates(IDB_TEST_FACE, IDB_TEST_MASK, IDB_TEST_SHADE);
    int shadedPixels = 0, maskedPixels = 0, plainPixels = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            COLORREF expected = image.At(x, y);
            // Only the red channel decides: 255 in the shade bitmap darkens the pixel, and
            // anything but 0 in the mask replaces it with the face colour. The order of the two
            // tests matters where both apply.
            if (GetRValue(shade.At(x, y)) == 255) {
                expected = shaded(expected);
                ++shadedPixels;
            } else if (GetRValue(mask.At(x, y)) != 0) {
                expected = face;
                ++maskedPixels;
            } else {
                ++plainPixels;
            }
            ASSERT_EQ(Shown(x, y), expected) << x << "," << y;
        }
    }
    // The three counts prove that the test bitmaps reach every branch; without them a bitmap of
    // one colour would let the loop pass while checking little.
    EXPECT_GT(shadedPixels, 0);
    EXPECT_GT(maskedPixels, 0);
    EXPECT_GT(plainPixels, 0);

    // A mask of half the size and no shade at all: nothing is read past them.
    SetAllStates(IDB_TEST_FACE, IDB_TEST_SMALL_MASK, IDB_TEST_ABSENT);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The small mask is 6 pixels wide, so it covers columns 0 to 5; from column 6 on the
            // image must show unmasked.
            const bool masked = x < smallMask.width && y < smallMask.height;
            ASSERT_EQ(Shown(x, y), masked ? face : image.At(x, y)) << x << "," << y;
        }
    }

    // Without its image the face is plain.
    SetAllStates(IDB_TEST_ABSENT, IDB_TEST_MASK, IDB_TEST_SHADE);
    EXPECT_EQ(Shown(0, 0), face);
    EXPECT_EQ(Shown(11, 7), face);

    // The state picks the bitmaps: disabled shows the third set.
    SetAllStates(IDB_TEST_ABSENT, IDB_TEST_ABSENT, IDB_TEST_ABSENT);
    // Only the disabled state gets an image, so seeing it proves that the state chose it, and
    // enabling the button must bring back the plain face.
    button.m_imageIds[CMyBmpButton::kDisabled] = IDB_TEST_FACE;
    button.EnableWindow(FALSE);
    EXPECT_EQ(Shown(3, 2), image.At(3, 2));
    button.EnableWindow(TRUE);
    EXPECT_EQ(Shown(3, 2), face);
}

TEST_F(BmpButton, PlainFormCentresTheStatesBitmap) {
    MakeButton(40, 30);
    SetFocus(Item(IDC_TEST_OTHER));
    // All states are emptied first, so the picture can come from the normal state's entry alone.
    for (int s = 0; s < 4; ++s)
        button.m_imageIds[s] = IDB_TEST_ABSENT;
    button.m_imageIds[CMyBmpButton::kNormal] = IDB_TEST_PLAIN;
    const COLORREF picture = RGB(10, 120, 230);
    EXPECT_EQ(Shown(17, 13), picture); // (40 - 6) / 2, (30 - 4) / 2
    // The last pixel of the 6 by 4 bitmap: 17 + 6 - 1 and 13 + 4 - 1. The two checks below lie
    // just outside it.
    EXPECT_EQ(Shown(22, 16), picture);
    EXPECT_NE(Shown(16, 13), picture);
    EXPECT_NE(Shown(23, 17), picture);
    // The focused state shows the normal bitmap.
    button.SetFocus();
    EXPECT_EQ(Shown(17, 13), picture);
    // Pressed shows the pressed one, which is missing: the frame alone.
    button.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_NE(Shown(17, 13), picture);
    // Lets the key go again, so the button is not left pressed with its click unfinished.
    button.SendMessage(WM_KEYUP, VK_SPACE, 0);
}

// Enabled or disabled, the button draws its new face by itself: read without a forced redraw,
// the screen shows the state's bitmap after each change.
TEST_F(BmpButton, EnablingAndDisablingRedrawTheFace) {
    MakeButton(40, 30);
    SetFocus(Item(IDC_TEST_OTHER));
    for (int s = 0; s < 4; ++s)
        button.m_imageIds[s] = IDB_TEST_ABSENT;
    button.m_imageIds[CMyBmpButton::kNormal] = IDB_TEST_PLAIN;
    const COLORREF picture = RGB(10, 120, 230);
    ASSERT_EQ(Shown(17, 13), picture);
    auto onScreen = [this] {
        // UpdateWindow paints only what is already marked invalid. Unlike Shown it invalidates
        // nothing itself, so a button that failed to ask for a redraw would still show its old
        // face here.
        button.UpdateWindow();
        HDC dc = GetDC(button.m_hWnd);
        const COLORREF colour = GetPixel(dc, 17, 13);
        ReleaseDC(button.m_hWnd, dc);
        return colour;
    };
    button.EnableWindow(FALSE);
    EXPECT_NE(onScreen(), picture) << "disabled: the disabled face, not the normal one";
    button.EnableWindow(TRUE);
    EXPECT_EQ(onScreen(), picture) << "enabled again";

    // Disabled while Space holds it down, it comes back up when enabled.
    button.SetFocus();
    button.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    button.EnableWindow(FALSE);
    // Disabling drops the press at once; otherwise the key-up, which may never reach a disabled
    // window, would leave the button stuck down.
    EXPECT_EQ(button.m_pressed, 0);
    button.EnableWindow(TRUE);
    EXPECT_EQ(onScreen(), picture);
}

// Attaches the control under test to the dialog's own combo box, so its messages and owner-draw
// requests go through a real parent.
class ComboBox : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_TRUE(combo.SubclassDlgItem(IDC_TEST_COMBO, &host));
    }
    // Replaces the whole content with pairs of text and item data. A pair with an empty text
    // stands for a separator.
    void Fill(std::initializer_list<std::pair<const char*, int>> items) {
        combo.ResetContent();
        for (const auto& item : items)
            combo.SetItemData(combo.AddString(item.first), static_cast<DWORD_PTR>(item.second));
    }
    // Sends the draw request to the parent, as the system does for an owner-drawn control, but
    // with the canvas's DC, so the pixels can be counted.
    void Draw(Canvas& canvas, int item, UINT state, const RECT& rect) {
        SendDrawItem(host.m_hWnd, combo.m_hWnd, ODT_COMBOBOX, item, state, canvas.Dc(), rect);
    }
    void Key(UINT key) {
        PostMessageA(combo.m_hWnd, WM_KEYDOWN, key, 0);
        Pump();
    }

    CMyComboBox combo;
};

TEST_F(ComboBox, ArrowKeysStepOverSeparators) {
    // By index: A is 0, B is 2 and C is 5; 1, 3 and 4 are separators.
    Fill({{"A", 1}, {"", 0}, {"B", 2}, {"", 0}, {"", 0}, {"C", 3}});
    combo.SetFocus();
    combo.SetCurSel(0);
    Key(VK_DOWN);
    // Down would land on the separator at 1, so the selection moves one further, to 2.
    EXPECT_EQ(combo.GetCurSel(), 2);
    Key(VK_UP);
    EXPECT_EQ(combo.GetCurSel(), 0);
    Key(VK_RIGHT);
    EXPECT_EQ(combo.GetCurSel(), 2);
    Key(VK_DOWN); // one separator is stepped over at a time
    // From 2 the next item is the separator at 3; stepping over it lands on 4, which is itself a
    // separator and stays selected.
    EXPECT_EQ(combo.GetCurSel(), 4);
}

TEST_F(ComboBox, SelectItemDataAndTheLastSelection) {
    Fill({{"A", 10}, {"B", 20}, {"C", 30}});
    EXPECT_EQ(combo.GetSelectedItemData(), -1);
    // The result is the index plus one, here 3 for index 2, while a value that is not found gives
    // -1 and selects the first item.
    EXPECT_EQ(combo.SelectItemData(30), 3);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetSelectedItemData(), 30);
    EXPECT_EQ(combo.SelectItemData(99), -1);
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.m_lastSelection, 0);
    EXPECT_EQ(combo.SetCurSel(7), CB_ERR);
    // A refused index must not overwrite the remembered selection, whereas the deliberate -1 below
    // is remembered. CB_SETCURSEL answers CB_ERR in both cases, so its result alone cannot tell
    // them apart.
    EXPECT_EQ(combo.m_lastSelection, 0);
    combo.SetCurSel(-1);
    EXPECT_EQ(combo.m_lastSelection, -1);
    combo.SetCurSel(1);
    // A selection that ends on nothing goes back to the last one the control accepted.
    combo.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1));
    // The raw message above cleared the selection without going through SetCurSel, so the
    // remembered index is still 1. This notification, sent as the combo box would send it, makes
    // the control put that index back.
    host.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST_COMBO, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(combo.m_hWnd));
    EXPECT_EQ(combo.GetCurSel(), 1);
}

TEST_F(ComboBox, CommitPendingItemsRebuildsOnlyAChangedList) {
    // Passes false for the first item, which starts a new pending list, and true for the rest,
    // which extend it. The list belongs to the class and not to one combo box, so it must be
    // committed before another control's items are collected.
    auto pend = [](std::initializer_list<std::pair<const char*, int>> items) {
        bool append = false;
        for (const auto& item : items) {
            CMyComboBox::AddPendingItem(append, item.first, item.second);
            append = true;
        }
    };
    pend({{"Folder A", 1}, {"Folder B", 2}, {"Folder C", 3}});
    combo.CommitPendingItems(FALSE);
    ASSERT_EQ(combo.GetCount(), 3);
    // The selection serves as a marker: a rebuild clears it, so finding it still at 2 after the
    // second commit shows that an equal list was left alone.
    combo.SetCurSel(2);

    pend({{"Folder A", 1}, {"Folder B", 2}, {"Folder C", 3}});
    combo.CommitPendingItems(FALSE);
    EXPECT_EQ(combo.GetCurSel(), 2);

    // Each case is compared with the content the one before it left, so their order matters: B
    // becomes X, then the data of X goes from 2 to 5, then the last item is dropped.
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const char*, int>> items;
    } changes[] = {
        {"a text", {{"Folder A", 1}, {"Folder X", 2}, {"Folder C", 3}}},
        {"an item data", {{"Folder A", 1}, {"Folder X", 5}, {"Folder C", 3}}},
        {"the count", {{"Folder A", 1}, {"Folder X", 5}}},
    };
    for (const Case& c : changes) {
        SCOPED_TRACE(c.what);
        combo.SetCurSel(1);
        pend(c.items);
        combo.CommitPendingItems(TRUE);
        // Item 1 was selected just before, so an empty selection shows the list was rebuilt.
        EXPECT_EQ(combo.GetCurSel(), CB_ERR);
        ASSERT_EQ(combo.GetCount(), static_cast<int>(c.items.size()));
        int i = 0;
        for (const auto& item : c.items) {
            CString text;
            combo.GetLBText(i, text);
            EXPECT_EQ(text.str(), item.first);
            EXPECT_EQ(static_cast<int>(combo.GetItemData(i)), item.second);
            ++i;
        }
    }
    // The pending list is empty after every commit: committing again empties the control.
    combo.CommitPendingItems(FALSE);
    EXPECT_EQ(combo.GetCount(), 0);
}

TEST_F(ComboBox, DroppedWidthFitsTheWidestItem) {
    CRect window;
    combo.GetWindowRect(&window);
    Fill({{"short", 1}});
    combo.AdjustDroppedWidth(FALSE, 0);
    // One short text needs less than the control's own width, and the list never gets narrower
    // than that.
    EXPECT_EQ(combo.SendMessage(CB_GETDROPPEDWIDTH), window.Width());
    std::string wide(80, 'W');
    Fill({{"short", 1}, {wide.c_str(), 2}});
    HDC dc = GetDC(combo.m_hWnd);
    // The expected width has to be measured in the combo box's font, since a new DC starts with
    // the system font.
    HGDIOBJ old = SelectObject(dc, combo.GetFont());
    SIZE extent{};
    GetTextExtentPoint32A(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(combo.m_hWnd, dc);
    combo.AdjustDroppedWidth(FALSE, 5);
    // The widest text, plus the 5 passed by the caller, plus a fixed 8 pixels; TRUE below adds the
    // width of a scroll bar.
    EXPECT_EQ(combo.SendMessage(CB_GETDROPPEDWIDTH), extent.cx + 5 + 8);
    combo.AdjustDroppedWidth(TRUE, 5);
    EXPECT_EQ(combo.SendMessage(CB_GETDROPPEDWIDTH),
              extent.cx + 5 + 8 + GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(ComboBox, DrawsSeparatorsAsLinesAndTellsTheParentOfItems) {
    std::string longText(700, 'x');
    longText += "END";
    Fill({{"Alpha", 1}, {"", 0}, {longText.c_str(), 2}});
    Canvas canvas(100, 16);
    const CRect rect(0, 0, 100, 16);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    const COLORREF window = GetSysColor(COLOR_WINDOW);

    Draw(canvas, 1, ODS_SELECTED, rect);
    // A line one pixel high at half of the 16-pixel height, from x = 1 to 97, which makes 97
    // pixels. The next check finds no grey anywhere else.
    EXPECT_EQ(canvas.Count(CRect(1, 8, 98, 9), grey), 97);
    EXPECT_EQ(canvas.Count(rect, grey), 97);
    EXPECT_EQ(canvas.Count(rect, window), 100 * 16 - 97); // a separator is never highlighted
    // Separators are not reported to the parent; only real items are.
    EXPECT_TRUE(host.Received(WM_COMBO_ITEMDRAWN).empty());

    Draw(canvas, 0, ODS_SELECTED, rect);
    EXPECT_GT(canvas.Count(rect, GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);
    EXPECT_GT(canvas.Count(rect, GetSysColor(COLOR_HIGHLIGHT)), 0);
    Draw(canvas, 2, 0, rect); // far longer than any item the system draws: read whole
    EXPECT_GT(canvas.Count(rect, GetSysColor(COLOR_WINDOWTEXT)), 0);
    Draw(canvas, 0, ODS_DISABLED, rect);
    EXPECT_GT(canvas.Count(rect, GetSysColor(COLOR_BTNFACE)), 0);
    // A disabled item is painted on the button face colour, with none of the normal background
    // left.
    EXPECT_EQ(canvas.Count(rect, window), 0);
    auto drawn = host.Received(WM_COMBO_ITEMDRAWN);
    // Four draws, three reports: items 0, 2 and 0 again. The separator is missing, and lParam
    // carries the item's index.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].lParam, 0);
    EXPECT_EQ(drawn[1].lParam, 2);
}

// Attaches the edit to a dialog control. Type feeds characters through the filter and returns what
// remains, while Events returns the notification codes in the order they arrived.
class NumericEdit : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_TRUE(edit.SubclassDlgItem(IDC_TEST_NUMBER, &host));
    }
    std::string Type(const std::string& characters) {
        SetWindowTextA(edit.m_hWnd, "");
        // The cast keeps a character above 127 from being sign-extended into a huge wParam.
        for (char c : characters)
            PostMessageA(edit.m_hWnd, WM_CHAR, static_cast<unsigned char>(c), 0);
        Pump();
        char text[64] = {};
        GetWindowTextA(edit.m_hWnd, text, sizeof text);
        return text;
    }
    // Checks the sender of each notification as it collects the codes: the low word is the
    // control's id, and lParam is the address of the edit object, not its window handle.
    std::vector<WORD> Events() {
        Pump();
        std::vector<WORD> events;
        for (const RecordedMessage& m : host.Received(WM_MYEDIT_NOTIFY)) {
            EXPECT_EQ(LOWORD(m.wParam), IDC_TEST_NUMBER);
            EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(&edit));
            events.push_back(HIWORD(m.wParam));
        }
        return events;
    }
    void Key(UINT key) {
        PostMessageA(edit.m_hWnd, WM_KEYDOWN, key, 0);
        Pump();
    }

    CMyEdit edit;
};

TEST_F(NumericEdit, FilterKeepsWhatTheOptionsAllow) {
    char separator[8] = {};
    // The decimal character is the user's own, a comma on many systems, so the test asks for it
    // and does not assume a point.
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator);
    // Backspace passes the filter and removes the 5, and the tab never appears. With digits only,
    // the minus, the letter and the separator are dropped too: 1, 5, backspace, 6 leaves "16".
    const std::string typed = std::string("-1a") + separator[0] + "5\t\b6";
    const std::string point(1, separator[0]);
    struct Case {
        int numeric, decimal, minus;
        std::string shown;
    } cases[] = {
        {1, 0, 0, "16"},
        {1, 0, 1, "-16"},
        {1, 1, 0, "1" + point + "6"},
        {1, 1, 1, "-1" + point + "6"},
        {0, 0, 0, "-1a" + point + "6"},
    };
    for (const Case& c : cases) {
        edit.m_numericOnly = c.numeric;
        edit.m_allowDecimal = c.decimal;
        edit.m_allowMinus = c.minus;
        EXPECT_EQ(Type(typed), c.shown) << c.numeric << c.decimal << c.minus;
    }
}

TEST_F(NumericEdit, KeysTellTheNotifyWindow) {
    edit.SetFocus();
    // Forgets what taking the focus may have caused, so the next check sees the Enter key's
    // messages alone.
    host.Forget();
    Key(VK_RETURN);
    // Enter reports twice, and the order counts: first that the input is done, then that Enter
    // ended it.
    EXPECT_EQ(Events(), (std::vector<WORD>{kMyEditDone, kMyEditEnter}));

    host.Forget();
    Key('7');
    EXPECT_EQ(Events(), (std::vector<WORD>{kMyEditKey}));

    host.Forget();
    edit.SetFocus();
    Key(VK_TAB);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The high bit means that the key is down. Setting it in this thread's key state lets the edit
    // see Shift held without any real input.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    // The first Tab may have moved the focus on, so it is put back before the second.
    edit.SetFocus();
    Key(VK_TAB);
    // Shift must be released again, or every later key in this thread would count as shifted.
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    auto moves = host.Received(WM_NEXTDLGCTL);
    ASSERT_EQ(moves.size(), 2u);
    // WM_NEXTDLGCTL with lParam 0 takes wParam as a direction: 0 moves to the next control, and 1,
    // sent with Shift held, to the previous one.
    EXPECT_EQ(moves[0].wParam, 0u);
    EXPECT_EQ(moves[1].wParam, 1u);
    EXPECT_EQ(moves[0].lParam, 0);

    // Esc goes on to the owner, here the dialog (where it would cancel the dialog).
    host.Forget();
    edit.SetFocus();
    edit.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    MSG escape{};
    // Taken out of the dialog's queue before anything pumps; otherwise the dialog would handle the
    // Esc itself and nothing would be left to check.
    ASSERT_TRUE(PeekMessageA(&escape, host.m_hWnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(escape.wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_TRUE(Events().empty());

    // Leaving the edit is also "done"; a notify window of its own gets it instead.
    host.Forget();
    SetFocus(Item(IDC_TEST_OTHER));
    EXPECT_EQ(Events(), (std::vector<WORD>{kMyEditDone}));

    const UINT code = static_cast<UINT>(edit.SendMessage(WM_GETDLGCODE));
    // DLGC_WANTALLKEYS makes the dialog manager hand Enter, Tab and Esc to the edit, without which
    // the key handling tested above would not see them in a dialog.
    EXPECT_TRUE(code & DLGC_WANTALLKEYS);
    EXPECT_TRUE(code & DLGC_UNDEFPUSHBUTTON);
    edit.m_undefPushButton = 0;
    EXPECT_FALSE(edit.SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON);
}

TEST_F(HostFixture, TransparentTitleAndStretchedPicture) {
    CMyStaticWizard title;
    ASSERT_TRUE(title.SubclassDlgItem(IDC_TEST_TITLE, &host));
    HDC dc = GetDC(title.m_hWnd);
    LRESULT brush = host.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(title.m_hWnd));
    // The hollow brush leaves the background unpainted and the transparent mode does the same
    // behind the letters, so what lies under the title shows through.
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH)));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    // Put back to opaque, so the second half can tell whether a title that is not transparent
    // leaves the mode alone.
    SetBkMode(dc, OPAQUE);
    title.m_transparent = 0;
    brush = host.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                             reinterpret_cast<LPARAM>(title.m_hWnd));
    EXPECT_NE(brush, reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH)));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    ReleaseDC(title.m_hWnd, dc);

    CMyStaticBmp picture;
    // The control must hold a bitmap beforehand, or finding none after subclassing would prove
    // nothing.
    ASSERT_NE(SendMessageA(Item(IDC_TEST_PICTURE), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    ASSERT_TRUE(picture.SubclassDlgItem(IDC_TEST_PICTURE, &host));
    // Attaching turns the picture control into an owner-drawn one, so from here on its content
    // comes from the draw request and not from the system.
    EXPECT_EQ(picture.GetStyle() & SS_TYPEMASK, static_cast<DWORD>(SS_OWNERDRAW));
    EXPECT_EQ(picture.GetBitmap(), nullptr);
    CRect client;
    picture.GetClientRect(&client);
    auto draw = [&](Canvas& canvas) {
        SendDrawItem(host.m_hWnd, picture.m_hWnd, ODT_STATIC, 0, 0, canvas.Dc(), client);
    };
    Canvas shadow(client.Width(), client.Height());
    draw(shadow);
    // Without a bitmap id the whole area is filled with the shadow colour, down to the last pixel.
    EXPECT_EQ(shadow.Count(client, GetSysColor(COLOR_BTNSHADOW)), client.Width() * client.Height());

    picture.m_bitmapId = IDB_TEST_QUADRANTS;
    const BitmapPixels quadrants = LoadBitmapPixels(IDB_TEST_QUADRANTS);
    ASSERT_EQ(quadrants.width, 2);
    Canvas stretched(client.Width(), client.Height());
    draw(stretched);
    const int w = client.Width(), h = client.Height();
    // The 2 by 2 bitmap is stretched so that each of its pixels fills a quarter. Sampling near the
    // four corners stays clear of the borders between them; w - 3 lies as far from the right edge
    // as 2 does from the left.
    EXPECT_EQ(stretched.Pixel(2, 2), quadrants.At(0, 0));
    EXPECT_EQ(stretched.Pixel(w - 3, 2), quadrants.At(1, 0));
    EXPECT_EQ(stretched.Pixel(2, h - 3), quadrants.At(0, 1));
    EXPECT_EQ(stretched.Pixel(w - 3, h - 3), quadrants.At(1, 1));
}

TEST_F(HostFixture, ListWithoutSelectionIgnoresClicks) {
    CMyListCtrlNoSel list;
    ASSERT_TRUE(list.SubclassDlgItem(IDC_TEST_LIST, &host));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    list.InsertItem(0, "first");
    list.InsertItem(1, "second");
    CRect row;
    list.GetItemRect(1, &row, LVIR_BOUNDS);
    // A point inside the second row, at half its height, where an ordinary list would select the
    // item.
    const LPARAM at = PointParam(row.left + 10, (row.top + row.bottom) / 2);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    // The right button selects a row in an ordinary list view too, so both buttons have to be
    // ignored.
    list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
    list.SendMessage(WM_RBUTTONUP, 0, at);
    EXPECT_EQ(list.GetSelectedCount(), 0);
}

} // namespace
