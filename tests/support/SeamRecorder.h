// SeamRecorder: while one lives, every call through the seam table is recorded and answered
// from a script: queued answers per seam, or a handler of the test's own. A fake clock
// stands behind Sleep and GetTickCount, so a wait of minutes passes at once. The real
// table is back when the recorder goes.
//
// Unscripted calls never block and never reach the system: a message box answers with its
// default button, the folder browser and the file dialogs are cancelled, ShellExecute
// succeeds, the printer list is empty, and process and service calls fail with
// ERROR_NOT_SUPPORTED.
#pragma once

#include "classlib/Seams.h"

#include <winspool.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

struct MessageBoxCall {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT style = 0;
    bool withCheckBox = false; // the shell's box with "do not show again"
    int defaultResult = 0;     // check-box boxes only
    std::string registryValue; // check-box boxes only
};

struct FolderBrowseCall {
    HWND owner = nullptr;
    std::string title;
    UINT flags = 0;
    bool hasCallback = false;
    // The callback data read as text: the program hands the start folder there.
    std::string startFolder;
};

struct FileDialogCall {
    bool save = false;
    std::string title;
    std::string filter; // the NUL-separated pairs joined with '|'
    std::string initialFile;
    std::string initialFolder;
    std::string defaultExtension;
    DWORD flags = 0;
};

struct ShellExecuteCall {
    std::string verb;
    std::string file;
    std::string parameters;
    std::string folder;
    int show = 0;
};

struct ProcessCall {
    std::string application;
    std::string commandLine;
    std::string folder;
    DWORD creationFlags = 0;
};

struct FakePrinter {
    std::string name;
    std::string driver;
    std::string port;
    DWORD attributes = PRINTER_ATTRIBUTE_LOCAL;
    DWORD jobs = 0;
    std::string server; // a connection to another computer's printer; empty for a local one
};

class SeamRecorder {
public:
    SeamRecorder();
    ~SeamRecorder();
    SeamRecorder(const SeamRecorder&) = delete;
    SeamRecorder& operator=(const SeamRecorder&) = delete;

    // A member set here answers its seam in place of the script, after the call has been
    // recorded. RealSeams().X passes a seam through to the system.
    SystemSeams handlers;

    // Scripted answers, taken in the order of the calls.
    void AnswerMessageBox(int answer); // plain and check-box boxes share the queue
    void ChooseFolder(const std::string& path);
    void CancelFolderBrowse();
    void ChooseFile(const std::string& path); // open and save dialogs share the queue
    void CancelFileDialog();
    // CreateProcess succeeds with a real process that ends at once with this exit code, so
    // that waiting on it and reading its exit code behave as they would.
    void AnswerProcessExit(DWORD exitCode);
    void FailProcess(DWORD error);
    void SetPrinters(std::vector<FakePrinter> printers);

    // The fake clock.
    DWORD Now() const;
    void SetNow(DWORD ticks);
    DWORD TotalSlept() const; // 64-bit sums are not needed for the waits we have

    // What was called, in order: "MessageBox", "Sleep 500", "CreateProcess <command line>",
    // "OpenService Spooler", "EnumPrinters 2", ...
    std::vector<std::string> Calls() const;
    std::vector<MessageBoxCall> MessageBoxes() const;
    std::vector<std::string> MessageBoxTexts() const; // the boxes' texts, in order
    std::vector<FolderBrowseCall> FolderBrowses() const;
    std::vector<FileDialogCall> FileDialogs() const;
    std::vector<ShellExecuteCall> ShellExecutes() const;
    std::vector<ProcessCall> Processes() const;
    std::vector<DWORD> Sleeps() const;

private:
    struct ProcessAnswer {
        bool start;
        DWORD value; // exit code or error
    };
    struct FolderAnswer {
        bool chosen;
        std::string path;
    };

    void Install();
    void Log(std::string call);
    int NextMessageBoxAnswer(UINT style);
    BOOL AnswerFileDialog(OPENFILENAMEA* request, bool save);
    BOOL AnswerProcess(PROCESS_INFORMATION* process);
    BOOL AnswerPrinters(DWORD level, BYTE* buffer, DWORD bytes, DWORD* bytesNeeded, DWORD* count);

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<MessageBoxCall> messageBoxes_;
    std::vector<FolderBrowseCall> folderBrowses_;
    std::vector<FileDialogCall> fileDialogs_;
    std::vector<ShellExecuteCall> shellExecutes_;
    std::vector<ProcessCall> processes_;
    std::vector<DWORD> sleeps_;
    std::deque<int> messageBoxAnswers_;
    std::deque<FolderAnswer> folderAnswers_;
    std::deque<FolderAnswer> fileAnswers_;
    std::deque<ProcessAnswer> processAnswers_;
    std::vector<FakePrinter> printers_;
    DWORD now_ = 0x10000;
    DWORD slept_ = 0;
};

} // namespace testing_support
