// The folder picker through the seam recorder, its callback against a real window, and
// focus handling in a real dialog from the tests' resource library (needs the display).
#include "base/DialogUtil.h"
#include "classlib/ResourceHandle.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"
#include "tests/support/resources/TestResourceIds.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

using testing_support::SeamRecorder;

// The recorder answers in place of the system dialog and keeps what it was asked. The trailing
// backslash is dropped on the way in and added on the way out: "D:\Media\" is passed on as
// "D:\Media", and the choice "D:\Media\Rolls" comes back as "D:\Media\Rolls\".
TEST(BrowseForFolder, OpensAtTheStartFolderAndReturnsTheChoiceWithBackslash) {
    SeamRecorder recorder;
    recorder.ChooseFolder("D:\\Media\\Rolls");
    // The buffer is both input and output: it carries the start folder in and the chosen folder
    // out.
    char folder[520] = "D:\\Media\\";
    ASSERT_EQ(BrowseForFolder(nullptr, folder, sizeof folder, "Choose a folder"), 0);
    EXPECT_STREQ(folder, "D:\\Media\\Rolls\\");

    auto browses = recorder.FolderBrowses();
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(browses[0].startFolder, "D:\\Media");
    EXPECT_EQ(browses[0].title, "Choose a folder");
    EXPECT_TRUE(browses[0].flags & BIF_RETURNONLYFSDIRS);
    EXPECT_TRUE(browses[0].hasCallback);
}

// "C:" without its backslash means the current folder on that drive, not the root, so a root is
// the exception to dropping it.
TEST(BrowseForFolder, DriveRootKeepsItsBackslash) {
    SeamRecorder recorder;
    recorder.ChooseFolder("C:\\");
    char folder[MAX_PATH] = "C:\\";
    ASSERT_EQ(BrowseForFolder(nullptr, folder, sizeof folder, ""), 0);
    EXPECT_EQ(recorder.FolderBrowses().at(0).startFolder, "C:\\");
    EXPECT_STREQ(folder, "C:\\"); // no second backslash
}

TEST(BrowseForFolder, CancelGives174AndKeepsTheBuffer) {
    SeamRecorder recorder;
    recorder.CancelFolderBrowse();
    char folder[MAX_PATH] = "D:\\Media\\";
    EXPECT_EQ(BrowseForFolder(nullptr, folder, sizeof folder, ""), 174);
    EXPECT_STREQ(folder, "D:\\Media\\");
}

TEST(BrowseForFolder, ChoiceThatDoesNotFitIsRefusedWhole) {
    SeamRecorder recorder;
    recorder.ChooseFolder("D:\\Media\\Rolls");
    // "D:\Media\Rolls\" needs 16 bytes with its NUL.
    char folder[32];
    // The filler shows any write beyond the size passed to the call. The 4 bytes copied next
    // include the NUL.
    std::memset(folder, 'x', sizeof folder);
    std::memcpy(folder, "D:\\", 4);
    // With a size of 15 the path's 15 characters would fit but not their NUL. The call must leave
    // the old text whole instead of cutting the new one short, and must not touch folder[15].
    EXPECT_EQ(BrowseForFolder(nullptr, folder, 15, ""), 184);
    EXPECT_STREQ(folder, "D:\\");
    EXPECT_EQ(folder[15], 'x');

    recorder.ChooseFolder("D:\\Media\\Rolls");
    // The exact fit: the NUL lands in folder[15], and folder[16] is the first byte the call may
    // not write.
    ASSERT_EQ(BrowseForFolder(nullptr, folder, 16, ""), 0);
    EXPECT_STREQ(folder, "D:\\Media\\Rolls\\");
    EXPECT_EQ(folder[16], 'x');
}

TEST(BrowseForFolder, UnterminatedStartTextIsReadWithinTheBuffer) {
    SeamRecorder recorder;
    recorder.CancelFolderBrowse();
    char folder[12];
    // No NUL anywhere in the 12 bytes. With a size of 8 the start folder must be exactly eight
    // characters; reading on would give a longer text.
    std::memset(folder, 'a', sizeof folder);
    EXPECT_EQ(BrowseForFolder(nullptr, folder, 8, ""), 174);
    EXPECT_EQ(recorder.FolderBrowses().at(0).startFolder, "aaaaaaaa");
}

namespace {

// A window standing in for the picker: it keeps the picker messages it receives.
struct PickerMessage {
    UINT message;
    WPARAM wParam;
    // A copy taken while the message is handled, because the sender's string need not outlive the
    // call.
    std::string text; // BFFM_SETSELECTIONA's path
    LPARAM lParam;
};
// Global because the window procedure gets no pointer to the test. A test that uses it has to
// clear it first.
std::vector<PickerMessage> g_pickerMessages;

// Keeps the two picker messages in order of arrival and leaves the rest to the default procedure.
// lParam is read as a string for BFFM_SETSELECTIONA alone; for BFFM_ENABLEOK it is a flag.
LRESULT CALLBACK PickerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BFFM_SETSELECTIONA) {
        g_pickerMessages.push_back(
            {message, wParam, reinterpret_cast<const char*>(lParam), lParam});
        return 0;
    }
    if (message == BFFM_ENABLEOK) {
        g_pickerMessages.push_back({message, wParam, "", lParam});
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The window is never shown; it exists so that the callback has a real handle to send to.
HWND MakePickerWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PickerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VlrTestPicker";
    RegisterClassA(&wc);
    return CreateWindowA("VlrTestPicker", "picker", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                         nullptr, wc.hInstance, nullptr);
}

} // namespace

TEST(BrowseForFolderCallback, SelectsTheStartFolderAndAllowsOnlyFileSystemFolders) {
    HWND picker = MakePickerWindow();
    ASSERT_NE(picker, nullptr) << "no display? error " << GetLastError();
    g_pickerMessages.clear();

    char start[] = "C:\\windows";
    // The list is checked right after the call without serving the queue, so the callback has to
    // send its messages, not post them.
    BrowseForFolderCallback(picker, BFFM_INITIALIZED, 0, reinterpret_cast<LPARAM>(start));
    ASSERT_EQ(g_pickerMessages.size(), 1u);
    EXPECT_EQ(g_pickerMessages[0].message, static_cast<UINT>(BFFM_SETSELECTIONA));
    EXPECT_EQ(g_pickerMessages[0].wParam, static_cast<WPARAM>(TRUE)); // a path, not a list
    EXPECT_EQ(g_pickerMessages[0].text, "C:\\windows");

    // An item list for a file-system folder needs a folder that exists, hence the scratch folder.
    // The list belongs to the test, which frees it after the call.
    std::string scratch = testing_support::MakeScratchFolder("picker");
    PIDLIST_ABSOLUTE folder = ILCreateFromPathA(scratch.c_str());
    ASSERT_NE(folder, nullptr);
    BrowseForFolderCallback(picker, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(folder), 0);
    ILFree(folder);
    ASSERT_EQ(g_pickerMessages.size(), 2u);
    EXPECT_EQ(g_pickerMessages[1].message, static_cast<UINT>(BFFM_ENABLEOK));
    // For BFFM_ENABLEOK the on or off state travels in lParam.
    EXPECT_EQ(g_pickerMessages[1].lParam, TRUE);

    // "My Computer" has no file-system path: OK is disabled.
    PIDLIST_ABSOLUTE computer = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
    BrowseForFolderCallback(picker, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(computer), 0);
    ILFree(computer);
    ASSERT_EQ(g_pickerMessages.size(), 3u);
    EXPECT_EQ(g_pickerMessages[2].lParam, FALSE);

    DestroyWindow(picker);
}

namespace {

// What the dialog saw of WM_NEXTDLGCTL: whether the control about to be disabled was still
// enabled then (the focus must be moved before, not after).
struct NextDlgCtlSeen {
    int count = 0;
    bool firstEditWasEnabled = false;
};
NextDlgCtlSeen g_nextDlgCtl;

// Returning FALSE hands WM_NEXTDLGCTL on to the default dialog handling, which does the actual
// focus move. The state is noted before that happens. TRUE for WM_INITDIALOG lets the dialog set
// its initial focus.
INT_PTR CALLBACK QuietDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_NEXTDLGCTL) {
        ++g_nextDlgCtl.count;
        g_nextDlgCtl.firstEditWasEnabled =
            IsWindowEnabled(GetDlgItem(dialog, IDC_TEST_EDIT_FIRST)) != FALSE;
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class FocusDialog : public testing::Test {
protected:
    void SetUp() override {
        // The counters are global, so a count left by an earlier test has to be cleared before the
        // dialog exists.
        g_nextDlgCtl = NextDlgCtlSeen();
        dialog_ = CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDD_TEST_FOCUS),
                                     nullptr, QuietDialogProc, 0);
        ASSERT_NE(dialog_, nullptr) << "error " << GetLastError();
        ShowWindow(dialog_, SW_SHOW);
        SetForegroundWindow(dialog_);
        // Showing and activating the dialog leaves messages in the queue; they are served here so
        // that they cannot move the focus in the middle of a test.
        testing_support::PumpMessages(dialog_);
    }
    // The window goes first, then its remaining messages are served, and only then are the CWnd
    // objects handed out by Dialog and Item dropped. Pointers from those two must not be kept
    // beyond the test.
    void TearDown() override {
        if (dialog_)
            DestroyWindow(dialog_);
        testing_support::PumpMessages();
        CWnd::DeleteTempMap();
    }
    CWnd* Dialog() const { return CWnd::FromHandle(dialog_); }
    CWnd* Item(int id) const { return Dialog()->GetDlgItem(id); }

    // Both members are built before SetUp loads the dialog template and outlive TearDown. The lock
    // is declared first, so it is held until after the resources are released.
    testing_support::DisplayFocusLock displayLock_;
    testing_support::TestResources resources_;
    HWND dialog_ = nullptr;
};

} // namespace

TEST_F(FocusDialog, DisablingTheFocusedControlMovesTheFocusOn) {
    CWnd* first = Item(IDC_TEST_EDIT_FIRST);
    ASSERT_NE(first, nullptr);
    first->SetFocus();
    testing_support::PumpMessages(dialog_);
    // Comparing pointers works because FromHandle gives one object per handle, as the last test
    // here checks.
    ASSERT_EQ(CWnd::GetFocus(), first);

    EnableDlgControl(Dialog(), first, false);
    // Counted before the queue is served, so the message was sent directly. The order matters: a
    // control disabled while it holds the focus leaves the keyboard without a working target.
    EXPECT_EQ(g_nextDlgCtl.count, 1);
    EXPECT_TRUE(g_nextDlgCtl.firstEditWasEnabled);
    testing_support::PumpMessages(dialog_);

    EXPECT_FALSE(first->IsWindowEnabled());
    HWND focus = ::GetFocus();
    ASSERT_NE(focus, nullptr);
    // Having some focus is not enough: it must be on another enabled control of the same dialog.
    EXPECT_NE(focus, first->GetSafeHwnd());
    EXPECT_TRUE(IsChild(dialog_, focus));
    EXPECT_TRUE(IsWindowEnabled(focus));

    // Enabled again, it does not take the focus back.
    EnableDlgItem(Dialog(), IDC_TEST_EDIT_FIRST, true);
    EXPECT_TRUE(first->IsWindowEnabled());
    EXPECT_EQ(::GetFocus(), focus);
}

TEST_F(FocusDialog, DisablingAnotherControlLeavesTheFocus) {
    CWnd* first = Item(IDC_TEST_EDIT_FIRST);
    first->SetFocus();
    testing_support::PumpMessages(dialog_);
    ASSERT_EQ(::GetFocus(), first->GetSafeHwnd());

    EnableDlgItem(Dialog(), IDC_TEST_BUTTON, false);
    EXPECT_FALSE(Item(IDC_TEST_BUTTON)->IsWindowEnabled());
    // The button did not hold the focus, so disabling it must not send WM_NEXTDLGCTL at all.
    EXPECT_EQ(g_nextDlgCtl.count, 0);
    EXPECT_EQ(::GetFocus(), first->GetSafeHwnd());
}

TEST_F(FocusDialog, FocusMovesOnceTheMessageIsHandled) {
    Item(IDC_TEST_EDIT_FIRST)->SetFocus();
    testing_support::PumpMessages(dialog_);

    FocusDlgItem(Dialog(), IDC_TEST_BUTTON);
    // Posted: the focus is still where it was until the queue is served.
    EXPECT_EQ(::GetFocus(), Item(IDC_TEST_EDIT_FIRST)->GetSafeHwnd());
    testing_support::PumpMessages(dialog_);
    EXPECT_EQ(::GetFocus(), Item(IDC_TEST_BUTTON)->GetSafeHwnd());

    // Missing windows are ignored.
    PostNextDlgCtl(Dialog(), nullptr);
    PostNextDlgCtl(nullptr, Item(IDC_TEST_EDIT_FIRST));
    FocusDlgItem(Dialog(), 12345);
    EnableDlgItem(Dialog(), 12345, false);
    // Served before the check so that a message posted by mistake would have moved the focus by
    // then.
    testing_support::PumpMessages(dialog_);
    EXPECT_EQ(::GetFocus(), Item(IDC_TEST_BUTTON)->GetSafeHwnd());
}

TEST(CWnd, FromHandleGivesOneObjectPerHandle) {
    HWND desktop = GetDesktopWindow();
    CWnd* a = CWnd::FromHandle(desktop);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(CWnd::FromHandle(desktop), a);
    EXPECT_EQ(a->GetSafeHwnd(), desktop);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    CWnd::DeleteTempMap();
}
