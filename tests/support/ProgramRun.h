// VLR.exe started as its own process on a program folder of the test's own: the folder with
// the program and its libraries, the registry values start-up reads, and the started process
// with bounded waits for its first window and its end.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

// The "Title" of the program folders made here.
extern const char kProgramTitle[];

std::string BinFile(const char* name);
// A program folder with the program, the printer I/O library and, unless told otherwise,
// the English language library and "vlr_info".
std::string MakeProgramFolder(bool withLibrary = true, bool withInfo = true);

void SetHklmString(const char* key, const char* name, const char* value);
void SetHklmMultiString(const char* key, const char* name, const std::string& block);
// The value's text; false when it is not there.
bool GetString(HKEY root, const char* key, const char* name, std::string& value);
bool HasValue(const char* key, const char* name);
void DeleteValue(const char* key, const char* name);

struct Window {
    HWND handle = nullptr;
    bool isMessageBox = false;
};

std::wstring WideText(HWND window);
std::string Text(HWND window);
// A wide text in the ANSI code page.
std::string Narrow(const std::wstring& text);

// The process of one started VLR.exe, ended when the test lets it go if it still runs.
class ProgramProcess {
public:
    // environment: a block as CreateProcess takes it ("name=value\0...\0"); empty for this
    // process's own. logPath: a file that the program's standard output and error are added
    // to (the job-data generator it loads writes there); empty: they are this process's own.
    ProgramProcess(const std::string& folder, const std::string& arguments,
                   std::string environment = std::string(),
                   const std::string& logPath = std::string());
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool Started() const { return started_; }
    HANDLE Handle() const { return info_.hProcess; }
    DWORD Id() const { return info_.dwProcessId; }
    // Whether the process has ended, waiting at most that long.
    bool Ended(DWORD waitMs) const;
    // The exit code once the process ended; 999 when it was not started or did not end in time.
    DWORD WaitForExit(DWORD timeoutMs) const;

private:
    PROCESS_INFORMATION info_ = {};
    bool started_ = false;
};

// One started VLR.exe. Every wait is bounded and ends early when the process ends.
class Program {
public:
    explicit Program(const std::string& folder, const std::string& arguments = "");
    bool Started() const { return process_.Started(); }

    // The first visible dialog window of the process (message box or main window); null
    // when the process ends without one.
    Window WaitForWindow();
    // The first message box, or the first window holding the control (a page of the main
    // window), passing over the progress windows that come and go before; null when the
    // process ends without one.
    Window WaitForMessageOrControl(int controlId);
    // The exit code once the process ended; 999 when it did not end in time.
    DWORD WaitForExit();

private:
    ProgramProcess process_;
};

// Expects a message box as the program's first window, gives its caption and text and
// presses its OK button; with a screenshot path, the box's picture is saved there first.
void ExpectMessage(Program& program, std::wstring& caption, std::wstring& text,
                   const std::string& screenshot = std::string());

// Starts the program on the folder and expects its main window (the first window holding the
// control) with no message before it, and closes it.
void ExpectMainWindowAlone(const std::string& folder, int controlId);
// Starts the program on the folder and expects one message, which it answers, and then the
// main window, which it closes; the message's text.
std::string MessageBeforeMainWindow(const std::string& folder, int controlId);

// Whether a window below the main window has the control id.
bool HasControl(HWND main, int id);
// A string of the program's English language library.
std::string LibraryString(UINT id);
// The same string with its "%s" fields filled in order.
std::string LibraryString(UINT id, const std::vector<std::string>& values);

} // namespace testing_support
