/*
 * Prepares a program folder and registry values, starts the program in a separate process and
 * drives its windows from outside. ProgramProcess owns the process handles, and Program adds the
 * polling for windows on top of it. The waiting methods enumerate the top-level windows again in
 * each round and give up when the process ends or the rounds run out. The Expect helpers read a
 * window's text first and then post the message that closes it, since the text is gone with the
 * window. Registry helpers write to the machine-wide hive, so their values outlive the process.
 */
#include "tests/support/ProgramRun.h"

#include "tests/support/ProgramResources.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace testing_support {

const char kProgramTitle[] = "Fixture Wizard";

namespace {

struct FindContext {
    DWORD processId;
    std::vector<Window> found;
};

// Keeps visible windows of the wanted process that have the system's dialog class, "#32770". A
// child with the id 0xFFFF, which a message box gives its text, marks the window as a message box.
// Returning TRUE continues the enumeration, so all matches are collected.
BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
    FindContext* context = reinterpret_cast<FindContext*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (owner == context->processId && IsWindowVisible(window) && std::string(name) == "#32770")
        context->found.push_back({window, GetDlgItem(window, 0xFFFF) != nullptr});
    return TRUE;
}

// Returning FALSE on a match ends the enumeration early; the answer travels back in the pair's
// second member.
BOOL CALLBACK FindControl(HWND child, LPARAM param) {
    std::pair<int, bool>* wanted = reinterpret_cast<std::pair<int, bool>*>(param);
    if (GetDlgCtrlID(child) == wanted->first)
        wanted->second = true;
    return !wanted->second;
}

} // namespace

std::string BinFile(const char* name) {
    return std::string(VLR_TEST_BIN_DIR) + name;
}

// A program folder with the program, the printer I/O library and, unless told otherwise,
// the English language library and "vlr_info".
std::string MakeProgramFolder(bool withLibrary, bool withInfo) {
    const std::string folder = MakeScratchFolder("program");
    std::vector<const char*> files = {"VLR.exe", "ovwndx6.dll"};
    if (withLibrary)
        files.push_back("VLRRESEN.DLL");
    for (const char* file : files)
        EXPECT_TRUE(CopyFileA(BinFile(file).c_str(), (folder + file).c_str(), FALSE)) << file;
    if (withInfo)
        WriteInfoFile(folder + "vlr_info",
                      {{"Title", kProgramTitle}, {"VendorID_ranges", "100-200"}});
    return folder;
}

void SetHklmString(const char* key, const char* name, const char* value) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value includes the closing NUL, hence the added 1.
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(h);
}

// The block is stored exactly as given, so the caller supplies the NUL after each string and the
// extra one that ends the list.
void SetHklmMultiString(const char* key, const char* name, const std::string& block) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(h, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(block.data()),
                   static_cast<DWORD>(block.size()));
    RegCloseKey(h);
}

// The value's text; false when it is not there.
bool GetString(HKEY root, const char* key, const char* name, std::string& value) {
    char buffer[1024] = {};
    // Registry text need not be stored with a closing NUL. Holding back one byte of the zeroed
    // buffer guarantees that the text ends.
    DWORD size = sizeof buffer - 1;
    HKEY h = nullptr;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
        return false;
    const LONG result =
        RegQueryValueExA(h, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(h);
    value = buffer;
    return result == ERROR_SUCCESS;
}

bool HasValue(const char* key, const char* name) {
    std::string ignored;
    return GetString(HKEY_LOCAL_MACHINE, key, name, ignored);
}

void DeleteValue(const char* key, const char* name) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
        RegDeleteValueA(h, name);
        RegCloseKey(h);
    }
}

std::wstring WideText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

std::string Text(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string Narrow(const std::wstring& text) {
    char narrow[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

ProgramProcess::ProgramProcess(const std::string& folder, const std::string& arguments,
                               std::string environment, const std::string& logPath) {
    std::string command = "\"" + folder + "VLR.exe\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    HANDLE log = INVALID_HANDLE_VALUE;
    if (!logPath.empty()) {
        // The handle must be inheritable for the child to write to it. Append access with
        // OPEN_ALWAYS keeps what earlier runs logged.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        log = CreateFileA(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &inherit, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // Without a log path, or when the log cannot be opened, the program starts without redirected
    // handles.
    if (log != INVALID_HANDLE_VALUE) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = INVALID_HANDLE_VALUE;
        startup.hStdOutput = log;
        startup.hStdError = log;
    }
    started_ = StartTestProcess(&command[0], log != INVALID_HANDLE_VALUE, 0,
                                environment.empty() ? nullptr : &environment[0], folder.c_str(),
                                &startup, &info_) != FALSE;
    // The program holds its own handle now.
    if (log != INVALID_HANDLE_VALUE)
        CloseHandle(log);
}

// A program still running is terminated. Termination finishes asynchronously, so up to 10 seconds
// are allowed for the process to be gone before its handles are closed.
ProgramProcess::~ProgramProcess() {
    if (!started_)
        return;
    if (!Ended(0))
        TerminateProcess(info_.hProcess, 999);
    WaitForSingleObject(info_.hProcess, 10000);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

// Zero milliseconds makes this a mere poll. A process that never started counts as not ended.
bool ProgramProcess::Ended(DWORD waitMs) const {
    return started_ && WaitForSingleObject(info_.hProcess, waitMs) == WAIT_OBJECT_0;
}

DWORD ProgramProcess::WaitForExit(DWORD timeoutMs) const {
    // Stays 999 on a timeout or when nothing was started, the same code the destructor terminates
    // with.
    DWORD code = 999;
    if (Ended(timeoutMs))
        GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

Program::Program(const std::string& folder, const std::string& arguments)
    : process_(folder, arguments) {}

// Waits for any dialog or message box, for about 30 seconds: 600 rounds of 50 ms. An empty Window
// means that the process ended or the time ran out.
Window Program::WaitForWindow() {
    for (int i = 0; i < 600; ++i) {
        FindContext context{process_.Id(), {}};
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&context));
        if (!context.found.empty())
            return context.found.front();
        // This wait is also the pause between rounds, and it returns at once when the process
        // ends.
        if (process_.Ended(50))
            return {};
    }
    return {};
}

// Passes over dialogs that are neither a message box nor hold the control, so a passing window is
// not mistaken for the main one. 1200 rounds of 50 ms allow about 60 seconds.
Window Program::WaitForMessageOrControl(int controlId) {
    for (int i = 0; i < 1200; ++i) {
        FindContext context{process_.Id(), {}};
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&context));
        for (const Window& window : context.found) {
            if (window.isMessageBox || HasControl(window.handle, controlId))
                return window;
        }
        if (process_.Ended(50))
            return {};
    }
    return {};
}

DWORD Program::WaitForExit() {
    return process_.WaitForExit(30000);
}

// The results come back through references because gtest's ASSERT macros need a function returning
// void. After a failed assertion both strings are left as they were, and the caller's test goes on
// unless it checks for the failure.
void ExpectMessage(Program& program, std::wstring& caption, std::wstring& text,
                   const std::string& screenshot) {
    ASSERT_TRUE(program.Started());
    Window box = program.WaitForWindow();
    ASSERT_NE(box.handle, nullptr) << "no window came up";
    ASSERT_TRUE(box.isMessageBox);
    if (!screenshot.empty())
        EXPECT_TRUE(SaveWindowScreenshot(box.handle, screenshot));
    caption = WideText(box.handle);
    text = WideText(GetDlgItem(box.handle, 0xFFFF));
    // Posting returns without waiting for the box to close; the program's exit is left to the
    // caller.
    PostMessageA(box.handle, WM_COMMAND, IDOK, 0);
}

bool HasControl(HWND main, int id) {
    std::pair<int, bool> wanted(id, false);
    // The enumeration covers nested children as well, so a control inside a child dialog is found
    // too.
    EnumChildWindows(main, FindControl, reinterpret_cast<LPARAM>(&wanted));
    return wanted.second;
}

// A message box in place of the main window fails the test with its text in the output. Otherwise
// the window is asked to close and the program must exit with code 0.
void ExpectMainWindowAlone(const std::string& folder, int controlId) {
    Program program(folder);
    ASSERT_TRUE(program.Started());
    const Window main = program.WaitForMessageOrControl(controlId);
    ASSERT_NE(main.handle, nullptr);
    ASSERT_FALSE(main.isMessageBox) << Narrow(WideText(GetDlgItem(main.handle, 0xFFFF)));
    PostMessageA(main.handle, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0u);
}

std::string MessageBeforeMainWindow(const std::string& folder, int controlId) {
    Program program(folder);
    EXPECT_TRUE(program.Started());
    const Window box = program.WaitForMessageOrControl(controlId);
    EXPECT_TRUE(box.isMessageBox);
    // The function returns a value, so it cannot use ASSERT; it leaves by hand with an empty text.
    if (!box.isMessageBox)
        return std::string();
    const std::string text = Narrow(WideText(GetDlgItem(box.handle, 0xFFFF)));
    PostMessageA(box.handle, WM_COMMAND, IDOK, 0);
    // The next window, once the message has gone, is the main window: a second message would
    // come up before it.
    Window next;
    // The dismissed box can still be visible for a moment, so its handle is passed over until
    // another window shows up.
    for (int i = 0; i < 200 && (!next.handle || next.handle == box.handle); ++i) {
        Sleep(50);
        next = program.WaitForMessageOrControl(controlId);
    }
    EXPECT_NE(next.handle, nullptr);
    EXPECT_FALSE(next.isMessageBox) << Narrow(WideText(GetDlgItem(next.handle, 0xFFFF)));
    // A second message box is confirmed with OK, while the main window gets a close request, which
    // ignores the IDOK passed along.
    PostMessageA(next.handle, next.isMessageBox ? WM_COMMAND : WM_CLOSE, IDOK, 0);
    EXPECT_EQ(program.WaitForExit(), 0u);
    return text;
}

// Loaded as a data file, the library serves its resources without its code being run. The text is
// empty when the library or the string is missing.
std::string LibraryString(UINT id) {
    HMODULE library =
        LoadLibraryExA(BinFile("VLRRESEN.DLL").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    char text[1024] = {};
    if (library) {
        LoadStringA(library, id, text, sizeof text);
        FreeLibrary(library);
    }
    return text;
}

// Fills the "%s" places from left to right; surplus values are ignored and surplus places stay.
std::string LibraryString(UINT id, const std::vector<std::string>& values) {
    std::string text = LibraryString(id);
    size_t from = 0;
    for (const std::string& value : values) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        // Searching resumes behind the inserted value, so a "%s" within it is kept: "%s on %s"
        // with "a%s" and "b" gives "a%s on b".
        from = at + value.size();
    }
    return text;
}

} // namespace testing_support
