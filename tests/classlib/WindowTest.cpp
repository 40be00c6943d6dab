// The window layer: the application entry, subclassing with reflection back to the control,
// timers through the handlers, and a modal dialog ended from its initialisation.
#include "classlib/CDialog.h"
#include "classlib/CWinApp.h"
#include "tests/support/TestResources.h"
#include "tests/support/resources/TestResourceIds.h"

#include <gtest/gtest.h>

namespace {

class TestApp : public CWinApp {
public:
    BOOL keepRunning = FALSE;
    int initCalls = 0;
    BOOL InitInstance() override {
        ++initCalls;
        if (keepRunning)
            PostQuitMessage(42);
        return keepRunning;
    }
    int ExitInstance() override { return CWinApp::ExitInstance() + 1000; }
};

TEST(CWinApp, EntryRunsInitInstanceAndTheLoopUntilQuit) {
    TestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    char commandLine[] = "/path x";
    EXPECT_EQ(AfxWinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOW), 1000);
    EXPECT_EQ(app.m_lpCmdLine, commandLine);
    app.keepRunning = TRUE;
    EXPECT_EQ(AfxWinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOW), 1042);
    EXPECT_EQ(app.initCalls, 2);
}

// A button that answers its own WM_CTLCOLORBTN and BN_CLICKED reflected from the dialog.
class ReflectingButton : public CWnd {
public:
    int clicks = 0;
    bool presubclassed = false;

protected:
    void PreSubclassWindow() override { presubclassed = true; }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) override {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
            ++clicks;
            *result = 0;
            return TRUE;
        }
        return FALSE;
    }
};

class TestDialog : public CDialog {
public:
    TestDialog() : CDialog(IDD_TEST_FOCUS) {}
    ReflectingButton button;
    int parentCommands = 0;
    int timerTicks = 0;
    bool endAtOnce = false;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        if (endAtOnce)
            EndDialog(77);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_TEST_BUTTON, button); }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // Only the two notifications the test makes; focus changes send others.
        if ((LOWORD(wParam) == IDC_TEST_BUTTON && HIWORD(wParam) == BN_CLICKED) ||
            (LOWORD(wParam) == IDC_TEST_EDIT_FIRST && HIWORD(wParam) == EN_CHANGE))
            ++parentCommands;
        return CDialog::OnCommand(wParam, lParam);
    }
    void OnTimer(UINT_PTR id) override {
        if (id == 5 && ++timerTicks == 2) {
            KillTimer(5);
            EndDialog(IDOK);
        }
    }
};

TEST(CDialog, ControlsGetTheirNotificationsBackAndTheObjectMap) {
    testing_support::TestResources resources;
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.button.presubclassed);
    HWND button = GetDlgItem(dialog.m_hWnd, IDC_TEST_BUTTON);
    EXPECT_EQ(CWnd::FromHandle(button), &dialog.button);
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
    SendMessageA(button, BM_CLICK, 0, 0);
    EXPECT_EQ(dialog.button.clicks, 1);
    EXPECT_EQ(dialog.parentCommands, 0);
    // A control without an object of ours leaves its notification to the dialog.
    SendMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TEST_EDIT_FIRST, EN_CHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog.m_hWnd, IDC_TEST_EDIT_FIRST)));
    EXPECT_EQ(dialog.parentCommands, 1);
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.button.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(button), nullptr);
}

TEST(CDialog, ModalLoopRunsTimersAndEndsFromInitialisation) {
    testing_support::TestResources resources;
    // Ended by its own timer through the modal loop.
    struct Starter : TestDialog {
        BOOL OnInitDialog() override {
            TestDialog::OnInitDialog();
            SetTimer(5, 1);
            return TRUE;
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.timerTicks, 2);

    TestDialog ended;
    ended.endAtOnce = true;
    EXPECT_EQ(ended.DoModal(), 77);

    // Esc through the modal loop reaches the dialog's OnCancel.
    struct EscDialog : TestDialog {
        BOOL OnInitDialog() override {
            TestDialog::OnInitDialog();
            ::PostMessageA(::GetDlgItem(m_hWnd, IDC_TEST_EDIT_FIRST), WM_KEYDOWN, VK_ESCAPE, 1);
            return TRUE;
        }
    } esc;
    EXPECT_EQ(esc.DoModal(), IDCANCEL);
}

} // namespace
