// The progress windows from the program's language library: the modal progress dialog with
// real workers, and the connection progress window moved from a worker thread.
#include "resources/ResourceIds.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TestResources.h"
#include "ui/DlgProgEntryNowConnecting.h"
#include "ui/ProgressDlg.h"

#include <gtest/gtest.h>

#include <process.h>

#include <string>

using testing_support::ProgramResources;
using testing_support::PumpMessages;
using testing_support::SeamRecorder;

namespace {

// Carries a test's instructions to the worker and its observations back. The worker fills it while
// DoModal runs, and the test reads it after DoModal has returned.
struct WorkerRecord {
    unsigned result = 0;
    // When false, the worker ends without calling DoneCallback, leaving only its return value to
    // tell the result.
    bool reportDone = true;
    // Cancel clicks made while running, with what ProgressCallback said after each.
    int cancelClicks = 0;
    // -1 means no click was made. The array has two places, so cancelClicks must not exceed 2.
    int goOnAfterClick[2] = {-1, -1};
    // Layout seen while running.
    bool cancelVisible = true;
    // Screen coordinates, both taken with GetWindowRect, so their edges can be compared directly.
    RECT dialog{}, bar{};
    int marginPixels = 0;
    std::string text;
};

unsigned __stdcall Worker(void* raw) {
    auto* context = static_cast<ProgressThreadContext*>(raw);
    auto* record = static_cast<WorkerRecord*>(context->userData);
    if (!record)
        return 0x40000000;
    HWND dialog = context->dialog;
    context->ProgressCallback(10, "Step one", dialog);
    // A null text moves the position only: the text read back next is still expected to be "Step
    // one".
    context->ProgressCallback(50, nullptr, dialog);
    char text[64] = {};
    GetDlgItemTextA(dialog, IDC_PROGRESS_TEXT, text, sizeof text);
    record->text = text;
    record->cancelVisible = IsWindowVisible(GetDlgItem(dialog, IDCANCEL)) != FALSE;
    GetWindowRect(dialog, &record->dialog);
    GetWindowRect(GetDlgItem(dialog, IDC_PROGRESS_BAR), &record->bar);
    // Maps 7000 horizontal dialog units instead of 7, to keep the fraction of a pixel, then
    // divides by 1000 rounding up. If 7000 units map to 10500 pixels, the margin is (10500 + 999)
    // / 1000 = 11.
    RECT margin{0, 0, 7000, 0};
    MapDialogRect(dialog, &margin);
    record->marginPixels = (margin.right + 999) / 1000;
    for (int i = 0; i < record->cancelClicks; ++i) {
        // As the operator's click: handled on the dialog's thread before this returns.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        record->goOnAfterClick[i] = context->ProgressCallback(60 + i, nullptr, dialog);
    }
    if (record->reportDone)
        context->DoneCallback(static_cast<int>(record->result), dialog);
    return record->result;
}

// Runs Worker under a modal dialog and returns what DoModal gave. GetResult must hold the worker's
// own code, while DoModal's value is the code translated to a dialog result. A confirmStyle of 0
// sets no confirmation at all.
INT_PTR RunProgress(WorkerRecord& record, int cancelable = 0, int confirmStyle = 0) {
    CProgressDlg dialog;
    dialog.SetThreadProc(&Worker);
    dialog.SetThreadParam(&record);
    dialog.SetTitle("Adjusting");
    dialog.SetText("Starting");
    dialog.SetCancelable(cancelable);
    if (confirmStyle)
        dialog.SetCancelConfirm("Stop the adjustment?", "Adjustment", confirmStyle);
    INT_PTR result = dialog.DoModal();
    EXPECT_EQ(dialog.GetResult(), static_cast<int>(record.result));
    return result;
}

TEST(ProgressDlg, EndsWithTheWorkersResult) {
    ProgramResources resources;
    // Worker code 0 becomes IDOK, 1 becomes IDCANCEL and the others tried become 3. The codes 174
    // and 0x40000000 show that 3 is a fixed answer and not the worker's code passed through.
    struct Case {
        unsigned worker;
        INT_PTR dialog;
    } cases[] = {{0, IDOK}, {1, IDCANCEL}, {3, 3}, {174, 3}, {0x40000000, 3}};
    for (const Case& c : cases) {
        WorkerRecord record;
        record.result = c.worker;
        EXPECT_EQ(RunProgress(record), c.dialog) << c.worker;
        EXPECT_EQ(record.text, "Step one");
    }
}

// With DoneCallback left out, the dialog has to end by itself when the thread does and take the
// result from there; the mapping stays the same.
TEST(ProgressDlg, EndsWhenTheDoneMessageNeverComes) {
    ProgramResources resources;
    for (unsigned worker : {0u, 1u, 3u}) {
        WorkerRecord record;
        record.result = worker;
        record.reportDone = false;
        EXPECT_EQ(RunProgress(record), worker == 0 ? IDOK : worker == 1 ? IDCANCEL : 3);
    }
}

TEST(ProgressDlg, CancelQueryAnsweredBothWays) {
    ProgramResources resources;
    SeamRecorder seams;
    // The answers are used in the order queued. The first click is declined, so ProgressCallback
    // returns 1 (go on); the second is agreed to, so it returns 0 (stop).
    seams.AnswerMessageBox(IDCANCEL); // first click: keep going
    seams.AnswerMessageBox(IDOK);     // second click: stop
    WorkerRecord record;
    record.result = 1;
    record.cancelClicks = 2;
    EXPECT_EQ(RunProgress(record, 1, MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    EXPECT_EQ(record.goOnAfterClick[0], 1);
    EXPECT_EQ(record.goOnAfterClick[1], 0);
    auto boxes = seams.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Stop the adjustment?");
    EXPECT_EQ(boxes[0].caption, "Adjustment");
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_TRUE(record.cancelVisible);
}

TEST(ProgressDlg, CancelWithoutConfirmationStopsAtOnce) {
    ProgramResources resources;
    SeamRecorder seams;
    WorkerRecord record;
    record.result = 1;
    record.cancelClicks = 1;
    // No confirm style is passed, so the first click must make ProgressCallback return 0 with no
    // message box shown.
    EXPECT_EQ(RunProgress(record, 1), IDCANCEL);
    EXPECT_EQ(record.goOnAfterClick[0], 0);
    EXPECT_TRUE(seams.MessageBoxes().empty());
}

TEST(ProgressDlg, NotCancelableHidesCancelNarrowsAndIgnoresIt) {
    ProgramResources resources;
    SeamRecorder seams;
    WorkerRecord record;
    // The click is sent straight to the dialog as a command, so it arrives even though the button
    // is hidden. It must neither stop the worker nor open the confirmation that is set here.
    record.cancelClicks = 1;
    EXPECT_EQ(RunProgress(record, 0, MB_OKCANCEL), IDOK);
    EXPECT_EQ(record.goOnAfterClick[0], 1);
    EXPECT_TRUE(seams.MessageBoxes().empty());
    EXPECT_FALSE(record.cancelVisible);
    // Without the button the dialog ends one margin past the bar: a bar ending at 400 with a
    // margin of 11 puts the dialog's right edge at 411.
    EXPECT_EQ(record.dialog.right, record.bar.right + record.marginPixels);

    // The same dialog with Cancel allowed must be wider, which shows that the width above was
    // really reduced.
    WorkerRecord cancelable;
    RunProgress(cancelable, 1);
    EXPECT_GT(cancelable.dialog.right - cancelable.dialog.left,
              record.dialog.right - record.dialog.left);
}

TEST(ProgressDlg, WorkerThatCannotStartEndsWithMinusOne) {
    ProgramResources resources;
    // No thread procedure is set, so there is no worker to start.
    CProgressDlg dialog;
    EXPECT_EQ(dialog.DoModal(), -1);
}

struct ConnectingWork {
    IConnectionProgress* progress;
};

// Steps through 0, 20, 40, 60, 80 and 100, then reads the position back from this thread. The exit
// code carries the outcome to the test: 7 if it read 100, otherwise 8.
unsigned __stdcall MoveBar(void* raw) {
    auto* work = static_cast<ConnectingWork*>(raw);
    for (int percent = 0; percent <= 100; percent += 20)
        work->progress->SetProgressPos(percent);
    work->progress->SetProgressText("Reading the media list");
    return work->progress->GetProgressPos() == 100 ? 7 : 8;
}

TEST(DlgProgEntryNowConnecting, MovedFromAWorkerWhileTheUiThreadPumps) {
    ProgramResources resources;
    CDlgProgEntryNowConnecting window;
    window.SetInitialProgress(5);
    window.SetInitialCaption("Connecting");
    window.SetInitialText("Searching");
    window.SetInitialPosition(20, 30);
    ASSERT_TRUE(window.Create(nullptr));
    window.ShowWindow(SW_SHOW);
    EXPECT_EQ(window.GetProgressPos(), 5);
    RECT rect;
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 30);

    ConnectingWork work{&window};
    HANDLE thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &MoveBar, &work, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    // The window belongs to this thread, so messages sent to it from the worker are handled only
    // while this thread lets them in. The wait also keeps work, a local of this test, alive until
    // the worker has finished with it.
    EXPECT_EQ(window.WaitForWorker(thread), 7u);
    CloseHandle(thread);
    EXPECT_EQ(window.GetProgressPos(), 100);
    CString text;
    window.GetDlgItemText(IDC_PROGRESS_TEXT, text);
    EXPECT_EQ(text, "Reading the media list");

    // Esc and Enter do not close it.
    HWND bar = GetDlgItem(window.m_hWnd, IDC_PROGRESS_BAR);
    // The keys go to a child control, as typed keys would, and IsDialogMessage in PumpMessages
    // turns them into dialog commands. The third message posts the cancel command directly. All
    // three are only queued here and take effect in PumpMessages.
    PostMessageA(bar, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageA(bar, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(window.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    PumpMessages(window.m_hWnd);
    EXPECT_TRUE(window.IsWindowVisible());
    window.DestroyWindow();
}

} // namespace

namespace {

struct SlowWork {
    // Set just before the worker returns, so reading 1 after WaitForWorker shows that it did not
    // come back early.
    volatile LONG ended = 0;
};

// The delay keeps the worker running well past the moment the wait fails; a worker that ended at
// once could hide a missing wait.
unsigned __stdcall EndLate(void* raw) {
    ::Sleep(300);
    InterlockedExchange(&static_cast<SlowWork*>(raw)->ended, 1);
    return 9;
}

// A handle that cannot be waited on (no right to synchronise with the thread): the wait fails
// at once, and still the worker must have ended before its context may go.
TEST(DlgProgEntryNowConnecting, AWaitThatFailsStillWaitsForTheWorkersEnd) {
    ProgramResources resources;
    CDlgProgEntryNowConnecting window;
    ASSERT_TRUE(window.Create(nullptr));
    SlowWork work;
    HANDLE thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &EndLate, &work, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    HANDLE unwaitable = nullptr;
    // The duplicate has only the query right: waiting on it fails, yet the thread's exit code can
    // still be read through it, which is how 9 can be returned.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &unwaitable,
                                THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0));
    ASSERT_EQ(WaitForSingleObject(unwaitable, 0), WAIT_FAILED) << "the platform lets it wait";
    EXPECT_EQ(window.WaitForWorker(unwaitable), 9u);
    EXPECT_EQ(work.ended, 1);
    // Waits on the original handle, which has the right to wait, so that work outlives the thread
    // even when an expectation above has failed.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(unwaitable);
    CloseHandle(thread);
    window.DestroyWindow();
}

} // namespace
