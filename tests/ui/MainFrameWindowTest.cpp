// The main window over the real pages of the program's language library: navigation,
// one child page at a time, the caption, the page templates, and the keys of a page inside
// the modal main window.
#include "app/ParamMap.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TestResources.h"
#include "ui/DlgMainFrame.h"
#include "ui/WizardCaption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::DisplayFocusLock;
using testing_support::LoadedText;
using testing_support::ProgramResources;
using testing_support::PumpMessages;
using testing_support::SeamRecorder;

namespace {

std::vector<HWND> ChildDialogs(HWND parent) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (std::string(name) == "#32770")
            found.push_back(child);
    }
    return found;
}

std::string Caption(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ResourceString(int id) {
    CString text;
    text.LoadString(static_cast<unsigned>(id));
    return text.str();
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetWizardTitle("Media Wizard");
        ASSERT_TRUE(frame_.Create());
    }
    void TearDown() override {
        frame_.DestroyWindow();
        SetWizardTitle("");
    }

    // The page shown: its id, exactly one child page, the page object's window.
    void ExpectShown(int id) {
        EXPECT_EQ(frame_.GetCurrentPageId(), id);
        std::vector<HWND> pages = ChildDialogs(frame_.m_hWnd);
        ASSERT_EQ(pages.size(), 1u) << "page " << id;
        ASSERT_NE(frame_.GetPage(id), nullptr);
        EXPECT_EQ(pages[0], frame_.GetPage(id)->m_hWnd);
        EXPECT_TRUE(IsWindowVisible(pages[0]));
        EXPECT_EQ(GetDlgCtrlID(pages[0]), 0);
        RECT page;
        GetWindowRect(pages[0], &page);
        POINT topLeft{page.left, page.top};
        ScreenToClient(frame_.m_hWnd, &topLeft);
        EXPECT_EQ(topLeft.x, 0);
        EXPECT_EQ(topLeft.y, 0);
    }

    ProgramResources resources_;
    CDlgMainFrame frame_;
};

TEST_F(MainFrameTest, NavigationScriptOverRealPages) {
    ExpectShown(100);
    EXPECT_EQ(frame_.GetPreviousPageId(), -1);
    EXPECT_EQ(Caption(frame_.m_hWnd), "Media Wizard " + ResourceString(8));

    // Empty history: nothing happens.
    EXPECT_EQ(frame_.GoBackPage(0), -1);
    ExpectShown(100);

    EXPECT_EQ(frame_.GoToPage(140), 0);
    ExpectShown(140);
    EXPECT_EQ(frame_.GetPreviousPageId(), 100);
    EXPECT_EQ(Caption(frame_.m_hWnd), "Media Wizard " + ResourceString(26));
    frame_.GoToPage(249);
    frame_.GoToPage(253);
    frame_.GoToPage(252);
    ExpectShown(252);
    EXPECT_EQ(frame_.GetHistory(), (std::vector<int>{100, 140, 249, 253}));

    // Back one page.
    EXPECT_EQ(frame_.GoBackPage(0), 0);
    ExpectShown(253);
    EXPECT_EQ(frame_.GetPreviousPageId(), 252);
    EXPECT_EQ(frame_.GetHistory(), (std::vector<int>{100, 140, 249}));

    // Back to a given page pops up to it.
    frame_.GoToPage(252);
    EXPECT_EQ(frame_.GoBackPage(140), 0);
    ExpectShown(140);
    EXPECT_EQ(frame_.GetHistory(), (std::vector<int>{100}));
    EXPECT_EQ(Caption(frame_.m_hWnd), "Media Wizard " + ResourceString(26));

    // A page never visited: back to the first page left.
    frame_.GoToPage(141);
    EXPECT_EQ(frame_.GoBackPage(249), 0);
    ExpectShown(100);
    EXPECT_TRUE(frame_.GetHistory().empty());
    EXPECT_EQ(frame_.GoBackPage(0), -1);
    ExpectShown(100);
}

TEST_F(MainFrameTest, BackButtonOfAPageGoesBackOnePage) {
    frame_.GoToPage(249);
    frame_.GoToPage(252);
    CWizardPage* page = frame_.GetPage(252);
    SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(1367, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page->m_hWnd, 1367)));
    ExpectShown(249);
}

TEST_F(MainFrameTest, EveryPageFillsTheClientAreaWithItsOwnControls) {
    RECT client;
    GetClientRect(frame_.m_hWnd, &client);
    size_t count = 0;
    const WizardPageInfo* pages = WizardPages(&count);
    ASSERT_EQ(count, 17u);
    for (size_t i = 0; i < count; ++i) {
        const WizardPageInfo& info = pages[i];
        SCOPED_TRACE(info.id);
        frame_.GoToPage(info.id);
        ExpectShown(info.id);
        HWND page = frame_.GetPage(info.id)->m_hWnd;
        RECT rect;
        GetWindowRect(page, &rect);
        EXPECT_EQ(rect.right - rect.left, client.right);
        EXPECT_EQ(rect.bottom - rect.top, client.bottom);
        LONG_PTR style = GetWindowLongPtrA(page, GWL_STYLE);
        EXPECT_TRUE(style & WS_CHILD);
        EXPECT_FALSE(style & DS_CONTROL);
        for (int id : {info.titleId, info.bannerId, info.markerId, info.nextId, info.cancelId})
            EXPECT_NE(GetDlgItem(page, id), nullptr) << "control " << id;
        if (info.backId)
            EXPECT_NE(GetDlgItem(page, info.backId), nullptr);
        LRESULT def = SendMessageA(page, DM_GETDEFID, 0, 0);
        EXPECT_EQ(HIWORD(def), DC_HASDEFID);
        EXPECT_EQ(LOWORD(def), info.nextId);
        EXPECT_EQ(Caption(frame_.m_hWnd), "Media Wizard " + ResourceString(info.captionId));
        // Every title is bold.
        LOGFONTA title = {};
        HFONT font =
            reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(page, info.titleId), WM_GETFONT, 0, 0));
        ASSERT_TRUE(font && GetObjectA(font, sizeof title, &title));
        EXPECT_EQ(title.lfWeight, FW_BOLD);
        if (info.placesBanner) {
            RECT banner, marker;
            GetWindowRect(GetDlgItem(page, info.bannerId), &banner);
            GetWindowRect(GetDlgItem(page, info.markerId), &marker);
            EXPECT_EQ(banner.left, marker.left);
            EXPECT_EQ(banner.right, marker.right);
            EXPECT_EQ(banner.top, rect.top);
            EXPECT_EQ(banner.bottom, marker.top);
        }
    }
}

TEST_F(MainFrameTest, AnIdThatNamesNoPageLeavesNoPage) {
    frame_.GoToPage(140);
    frame_.ShowPage(999);
    EXPECT_EQ(frame_.GetCurrentPageId(), -1);
    EXPECT_EQ(frame_.GetPreviousPageId(), 140);
    EXPECT_TRUE(ChildDialogs(frame_.m_hWnd).empty());
}

TEST_F(MainFrameTest, ScreenshotOfTheStartPage) {
    DisplayFocusLock lock;
    frame_.ShowWindow(SW_SHOW);
    frame_.UpdateWindow();
    PumpMessages(frame_.m_hWnd);
    std::string path = std::string(VLR_TEST_RES_DIR) + "MainWindow.bmp";
    EXPECT_TRUE(testing_support::SaveWindowScreenshot(frame_.m_hWnd, path));
}

// A main window that, once it runs, plays a script of keys through its own modal loop.
class ScriptedFrame : public CDlgMainFrame {
public:
    std::vector<std::function<void(ScriptedFrame&)>> steps;
    size_t next = 0;
    static constexpr UINT kStep = WM_APP + 7;

    BOOL OnInitDialog() override {
        BOOL r = CDlgMainFrame::OnInitDialog();
        PostMessage(kStep);
        return r;
    }
    // Posts a key as the keyboard would, to the window with the focus.
    void PostKey(UINT key) {
        HWND focus = ::GetFocus();
        ::PostMessageA(focus ? focus : m_hWnd, WM_KEYDOWN, key, 1);
        ::PostMessageA(focus ? focus : m_hWnd, WM_KEYUP, key, 0xC0000001);
        PostMessage(kStep);
    }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == kStep) {
            if (next < steps.size())
                steps[next++](*this);
            return TRUE;
        }
        return CDlgMainFrame::OnWndMsg(message, wParam, lParam, result);
    }
};

// The application's state of a media-list operation with an edit made: the main window's
// close box then asks before the edit is lost.
class EditedListApp : public CVelloraApp {
public:
    EditedListApp() {
        GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
        Media().list.push_back(MediaEntry());
    }
};

TEST(MainFrameKeys, EscAndEnterOnAPageInsideTheModalMainWindow) {
    DisplayFocusLock lock;
    ProgramResources resources;
    SeamRecorder seams;
    EditedListApp app;
    ScriptedFrame frame;
    seams.AnswerMessageBox(IDCANCEL); // the close box's question keeps the wizard open
    bool focusInPage = false, searchOpened = false, pageAfterEnter = false, pageAfterEsc = false;
    frame.steps = {
        [&](ScriptedFrame& f) {
            f.GoToPage(140);
            focusInPage = IsChild(f.GetPage(140)->m_hWnd, GetFocus()) != FALSE;
            // Enter: the focused button, which with no printer to choose is Search.
            f.PostKey(VK_RETURN);
        },
        [&](ScriptedFrame& f) {
            // Inside the search dialog's own modal loop; Esc ends it.
            searchOpened = GetDlgItem(GetActiveWindow(), IDC_SEARCH_OK) != nullptr;
            f.PostKey(VK_ESCAPE);
        },
        [&](ScriptedFrame& f) {
            pageAfterEnter = f.GetCurrentPageId() == 140 && IsWindowVisible(f.GetPage(140)->m_hWnd);
            // Esc on page 140: its own Cancel, whose question is declined: the page stays.
            seams.AnswerMessageBox(IDCANCEL);
            f.PostKey(VK_ESCAPE);
        },
        [&](ScriptedFrame& f) {
            EXPECT_EQ(f.GetCurrentPageId(), 140);
            f.GoBackPage(0);
            pageAfterEsc = f.GetCurrentPageId() == 100 && IsWindowVisible(f.GetPage(100)->m_hWnd);
            // Esc and Enter on the main window itself: Enter nothing, Esc the close box's path.
            ::PostMessageA(f.m_hWnd, WM_KEYDOWN, VK_RETURN, 1);
            ::PostMessageA(f.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
            f.PostMessage(ScriptedFrame::kStep);
        },
        [&](ScriptedFrame& f) {
            f.PostKey(VK_ESCAPE); // Esc on the start page ends the wizard with Cancel
        },
    };
    INT_PTR result = frame.DoModal();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(focusInPage);
    EXPECT_TRUE(searchOpened);
    EXPECT_TRUE(pageAfterEnter);
    EXPECT_TRUE(pageAfterEsc);
    // The page's Esc asked as its Cancel does, the main window's Esc as the close box does,
    // and so did the start page's Esc, the close box's way out, while the operation is open;
    // Enter asked nothing.
    EXPECT_EQ(seams.MessageBoxTexts(),
              std::vector<std::string>(3, LoadedText(IDS_DISCARD_LIST_EDITS)));
    EXPECT_EQ(frame.next, 5u);
    EXPECT_EQ(static_cast<CDlgPageTop*>(frame.GetPage(100))->m_focusPosition, 6);
}

// The close box leaves each operation as its pages' Cancel does: the question of the mode,
// declined (the wizard stays, the operation too) and then agreed to (the wizard ends, the
// operation is over). Without an operation it ends at once.
TEST(MainFrameKeys, TheCloseBoxAsksTheOperationsQuestionAndEndsItWhenAllowed) {
    ProgramResources resources;
    const struct {
        int mode;
        UINT question; // 0: none
    } cases[] = {{-1, 0},
                 {kModeEditMediaList, IDS_DISCARD_LIST_EDITS},
                 {kModeAddUserMedia, IDS_ABANDON_NEW_MEDIUM},
                 {kModeEditUserMedia, IDS_ABANDON_EDITED_MEDIUM},
                 {kModeCalibrateUserMedia, IDS_ABANDON_CALIBRATION},
                 {kModeUserMediaMenu, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SeamRecorder seams;
        EditedListApp app;
        ParamMap& params = *app.GetParamMap();
        if (c.mode == -1)
            params.RemoveParam(kParamOperationMode);
        else
            params.SetParamInt(kParamOperationMode, c.mode);
        ScriptedFrame frame;
        bool stayed = false;
        frame.steps = {[&](ScriptedFrame& f) {
            if (c.question) {
                seams.AnswerMessageBox(IDCANCEL);
                f.SendMessage(WM_CLOSE);
                stayed = IsWindowVisible(f.m_hWnd) && f.GetCurrentPageId() == 100;
                seams.AnswerMessageBox(IDOK);
            }
            f.SendMessage(WM_CLOSE);
        }};
        EXPECT_EQ(frame.DoModal(), IDCANCEL);
        std::vector<std::string> asked;
        if (c.question)
            asked.assign(2, LoadedText(c.question));
        EXPECT_EQ(seams.MessageBoxTexts(), asked);
        EXPECT_EQ(stayed, c.question != 0);
        EXPECT_EQ(params.GetParam(kParamOperationMode), nullptr)
            << "the operation is over, whichever it was";
        EXPECT_TRUE(app.Media().list.empty() || c.mode != kModeEditMediaList)
            << "the media list's edits are dropped";
    }
}

} // namespace
