// The seam recorder: scripted answers, records, the fake clock, and the real table back
// afterwards.
#include "classlib/Seams.h"
#include "tests/support/SeamRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

using testing::ElementsAre;
using testing_support::FakePrinter;
using testing_support::SeamRecorder;

TEST(SeamRecorder, FakeClockRunsLongWaitsAtOnce) {
    SeamRecorder recorder;
    // A ten-minute poll, as the printer operations do it.
    DWORD start = Seams().GetTickCount();
    int polls = 0;
    // The loop ends only because the fake Sleep moves the fake clock on by its argument: 600000 ms
    // in steps of 1000 makes 600 polls, without any real waiting.
    while (Seams().GetTickCount() - start < 10 * 60 * 1000) {
        Seams().Sleep(1000);
        ++polls;
    }
    EXPECT_EQ(polls, 600);
    EXPECT_EQ(recorder.TotalSlept(), 600000u);
    EXPECT_EQ(recorder.Now() - start, 600000u);
}

// 0xFFFFFF00 + 0x200 passes 2^32 and leaves 0x100. Unsigned subtraction wraps the same way, so now
// - start still gives 0x200; comparing the two tick values directly would go wrong here.
TEST(SeamRecorder, FakeClockWrapsAsTheTickCountDoes) {
    SeamRecorder recorder;
    recorder.SetNow(0xFFFFFF00u);
    DWORD start = Seams().GetTickCount();
    Seams().Sleep(0x200);
    EXPECT_EQ(Seams().GetTickCount(), 0x100u);
    EXPECT_EQ(Seams().GetTickCount() - start, 0x200u);
}

// The recorder made on this thread also serves calls from the worker. The join comes before the
// read, so that all three sleeps are in the list.
TEST(SeamRecorder, SleepsOnAnotherThreadAreRecorded) {
    SeamRecorder recorder;
    std::thread worker([] {
        for (int i = 0; i < 3; ++i)
            Seams().Sleep(250);
    });
    worker.join();
    EXPECT_THAT(recorder.Sleeps(), ElementsAre(250u, 250u, 250u));
}

// The recorder's lifetime is the inner block: leaving it puts the real functions back.
TEST(SeamRecorder, RealTableIsBackAfterwards) {
    {
        SeamRecorder recorder;
        recorder.SetNow(1);
        ASSERT_EQ(Seams().GetTickCount(), 1u);
    }
    // The system clock is read first, so seen cannot be earlier and the unsigned difference stays
    // small, even when the tick count wraps between the two reads.
    DWORD real = ::GetTickCount();
    DWORD seen = Seams().GetTickCount();
    EXPECT_LT(seen - real, 10000u); // the system's clock, not the fake one
}

// A queued answer is used up by one box. After that the style decides: Yes for MB_YESNO, No once
// MB_DEFBUTTON2 makes the second button the default, OK for a box with only that button.
TEST(SeamRecorder, MessageBoxesTakeQueuedAnswersThenTheDefaultButton) {
    SeamRecorder recorder;
    recorder.AnswerMessageBox(IDNO);
    EXPECT_EQ(Seams().MessageBox(nullptr, "Replace?", "Vellora", MB_YESNO), IDNO);
    EXPECT_EQ(Seams().MessageBox(nullptr, "Replace?", "Vellora", MB_YESNO), IDYES);
    EXPECT_EQ(Seams().MessageBox(nullptr, "Go on?", "Vellora", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(Seams().MessageBox(nullptr, "Failed", "Vellora", MB_OK | MB_ICONWARNING), IDOK);
    EXPECT_EQ(Seams().MessageBoxCheck(nullptr, "Note", "Vellora", MB_OKCANCEL, IDOK, "{GUID}"),
              IDOK);

    // Plain boxes and those with a check box share one list in call order, so index 4 is the
    // MessageBoxCheck call.
    auto boxes = recorder.MessageBoxes();
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text, "Replace?");
    EXPECT_EQ(boxes[0].caption, "Vellora");
    EXPECT_EQ(boxes[3].style, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_FALSE(boxes[3].withCheckBox);
    EXPECT_TRUE(boxes[4].withCheckBox);
    EXPECT_EQ(boxes[4].registryValue, "{GUID}");
    EXPECT_EQ(boxes[4].defaultResult, IDOK);
}

// IDNO stays queued but neither box returns it, because a handler that is set takes precedence.
// The calls are recorded all the same.
TEST(SeamRecorder, HandlerAnswersInPlaceOfTheScript) {
    SeamRecorder recorder;
    recorder.AnswerMessageBox(IDNO);
    recorder.handlers.MessageBox = [](HWND, const char* text, const char*, UINT) {
        return std::strcmp(text, "A") == 0 ? IDRETRY : IDCANCEL;
    };
    EXPECT_EQ(Seams().MessageBox(nullptr, "A", "", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(Seams().MessageBox(nullptr, "B", "", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(recorder.MessageBoxes().size(), 2u);
}

// Scripted outcomes are used in the order they were queued: the first call succeeds with exit code
// 7, the second fails with access denied, and the third finds the queue empty.
TEST(SeamRecorder, ProcessesRunForRealWithTheScriptedExitCode) {
    SeamRecorder recorder;
    recorder.AnswerProcessExit(7);
    recorder.FailProcess(ERROR_ACCESS_DENIED);

    // A writable array, since Win32 takes the command line as a non-const pointer.
    char command[] = "net stop spooler";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(Seams().CreateProcess(nullptr, command, FALSE, CREATE_NO_WINDOW, nullptr, &startup,
                                      &process));
    // The handle belongs to a real process, so code under test can wait on it and read its exit
    // code in the usual way. The time limit keeps a hung process from blocking the test run.
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ASSERT_TRUE(GetExitCodeProcess(process.hProcess, &exitCode));
    EXPECT_EQ(exitCode, 7u);
    // The caller owns both handles, just as with the real CreateProcess, and must close each of
    // them.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    EXPECT_FALSE(Seams().CreateProcess(nullptr, command, FALSE, 0, nullptr, &startup, &process));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Nothing scripted any more: refused, never run.
    EXPECT_FALSE(Seams().CreateProcess(nullptr, command, FALSE, 0, nullptr, &startup, &process));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

    // Refused attempts are recorded too, so three calls are listed although only one process ran.
    auto calls = recorder.Processes();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].commandLine, "net stop spooler");
    EXPECT_EQ(calls[0].creationFlags, static_cast<DWORD>(CREATE_NO_WINDOW));
}

// An unscripted call fails as a Win32 call would, with a null handle and a last error, and its
// name still enters the call list.
TEST(SeamRecorder, ServicesAreRefusedUnlessScripted) {
    SeamRecorder recorder;
    EXPECT_EQ(Seams().OpenSCManager(nullptr, nullptr, SC_MANAGER_CONNECT), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_THAT(recorder.Calls(), ElementsAre("OpenSCManager"));
}

TEST(SeamRecorder, PrintersAreListedWithTwoCallSizing) {
    SeamRecorder recorder;
    recorder.SetPrinters(
        {{"Roll printer", "Vela Driver", "IP_10.0.0.5", PRINTER_ATTRIBUTE_LOCAL, 2},
         {"Sheet printer", "Vela Driver", "USB001"}});
    // count starts at 9 so that the check for 0 below proves the failed call wrote to it.
    DWORD needed = 0, count = 9;
    EXPECT_FALSE(Seams().EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(count, 0u);
    // The size asked for must cover the texts as well as the two structures, because the
    // structures only point to them.
    ASSERT_GT(needed, 2 * sizeof(PRINTER_INFO_2A));

    std::vector<BYTE> buffer(needed);
    // needed is passed twice: by value as the buffer size and by address for the size the call
    // reports back.
    ASSERT_TRUE(Seams().EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed,
                                     &count));
    ASSERT_EQ(count, 2u);
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
    EXPECT_STREQ(info[0].pPrinterName, "Roll printer");
    EXPECT_STREQ(info[0].pDriverName, "Vela Driver");
    EXPECT_STREQ(info[0].pPortName, "IP_10.0.0.5");
    EXPECT_EQ(info[0].cJobs, 2u);
    EXPECT_STREQ(info[1].pPortName, "USB001");
    // The texts lie inside the caller's buffer.
    EXPECT_GE(reinterpret_cast<BYTE*>(info[1].pPortName), buffer.data());
    // The text pointers are good only as long as the buffer lives, so code that keeps a name must
    // copy it first.
    EXPECT_LT(reinterpret_cast<BYTE*>(info[1].pPortName), buffer.data() + needed);
}

TEST(SeamRecorder, FileDialogGetsTheChosenPath) {
    SeamRecorder recorder;
    recorder.ChooseFile("D:\\Media\\Roll.am1");
    // The buffer works both ways: it carries the suggested name in and the chosen path out, so the
    // recorder has to note "start.am1" before overwriting it.
    char file[MAX_PATH] = "start.am1";
    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    // Win32 filters are pairs of null-separated texts ended by an empty one; the literal's own
    // terminator supplies the final null. The record shows the separators as '|'.
    request.lpstrFilter = "Media archives\0*.am1\0All files\0*.*\0";
    request.lpstrFile = file;
    request.nMaxFile = MAX_PATH;
    ASSERT_TRUE(Seams().GetOpenFileName(&request));
    EXPECT_STREQ(file, "D:\\Media\\Roll.am1");
    // Both offsets count from the start of the path: the file name begins at 9 and the extension
    // at 14, after the dot.
    EXPECT_STREQ(file + request.nFileOffset, "Roll.am1");
    EXPECT_STREQ(file + request.nFileExtension, "am1");
    EXPECT_FALSE(Seams().GetSaveFileName(&request)); // nothing more scripted: cancelled

    auto dialogs = recorder.FileDialogs();
    // The cancelled dialog is recorded as well, and its save flag tells it from the open dialog
    // before it.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].filter, "Media archives|*.am1|All files|*.*");
    EXPECT_EQ(dialogs[0].initialFile, "start.am1");
    EXPECT_TRUE(dialogs[1].save);
}
