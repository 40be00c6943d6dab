// VLR.exe itself, started on fixture program folders: the main window comes up and closes,
// a second instance is refused, a missing language library or "vlr_info" is reported with
// the right text, the installer's one-shot values are taken, and the ".am1" association is
// written. The process's exit code is the code its start-up ended with.
#include "app/StartUp.h"

#include "base/FileUtil.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

const char kTitle[] = "Fixture Wizard";

std::string BinFile(const char* name) {
    return std::string(VLR_TEST_BIN_DIR) + name;
}

// A program folder with the program, the printer I/O library and, unless told otherwise,
// the English language library and "vlr_info".
std::string MakeProgramFolder(bool withLibrary = true, bool withInfo = true) {
    const std::string folder = MakeScratchFolder("program");
    std::vector<const char*> files = {"VLR.exe", "ovwndx6.dll"};
    if (withLibrary)
        files.push_back("VLRRESEN.DLL");
    for (const char* file : files)
        EXPECT_TRUE(CopyFileA(BinFile(file).c_str(), (folder + file).c_str(), FALSE)) << file;
    if (withInfo)
        WriteInfoFile(folder + "vlr_info", {{"Title", kTitle}, {"VendorID_ranges", "100-200"}});
    return folder;
}

void SetHklmString(const char* key, const char* name, const char* value) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(h);
}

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

struct Window {
    HWND handle = nullptr;
    bool isMessageBox = false;
};

struct FindContext {
    DWORD processId;
    std::vector<Window> found;
};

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

// One started VLR.exe. Every wait is bounded and ends early when the process ends.
class Program {
public:
    Program(const std::string& folder, const std::string& arguments = "") {
        std::string command = "\"" + folder + "VLR.exe\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        started_ = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                  folder.c_str(), &startup, &process_) != FALSE;
    }
    ~Program() {
        if (!started_)
            return;
        if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(process_.hProcess, 999);
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    bool Started() const { return started_; }

    // The first visible dialog window of the process (message box or main window); null
    // when the process ends without one.
    Window WaitForWindow() {
        for (int i = 0; i < 600; ++i) {
            FindContext context{process_.dwProcessId, {}};
            EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&context));
            if (!context.found.empty())
                return context.found.front();
            if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0)
                return {};
        }
        return {};
    }

    // The exit code once the process ended; 999 when it did not end in time.
    DWORD WaitForExit() {
        if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0)
            return 999;
        DWORD code = 999;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION process_ = {};
    bool started_ = false;
};

BOOL CALLBACK FindControl(HWND child, LPARAM param) {
    std::pair<int, bool>* wanted = reinterpret_cast<std::pair<int, bool>*>(param);
    if (GetDlgCtrlID(child) == wanted->first)
        wanted->second = true;
    return !wanted->second;
}

// Whether a window below the main window has the control id.
bool HasControl(HWND main, int id) {
    std::pair<int, bool> wanted(id, false);
    EnumChildWindows(main, FindControl, reinterpret_cast<LPARAM>(&wanted));
    return wanted.second;
}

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

class ProgramRunTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"VlrprtName", "VlrPrtType", "VlrAddMedPath", "VlrAutoLoad"})
            DeleteValue(kOneShotKey, name);
        SetHklmString(kLocaleKey, "LocaleInfo", "409");
    }
    void TearDown() override {
        DeleteValue(kLocaleKey, "LocaleInfo");
        for (const char* name : {"VlrprtName", "VlrPrtType", "VlrAddMedPath", "VlrAutoLoad"})
            DeleteValue(kOneShotKey, name);
    }

    // Starts the program, expects a message box first, and gives its caption and text.
    // screenshot: the file name of the message's picture in the test output folder, or none.
    void ExpectMessage(Program& program, std::wstring& caption, std::wstring& text,
                       const std::string& screenshot = std::string()) {
        ASSERT_TRUE(program.Started());
        Window box = program.WaitForWindow();
        ASSERT_NE(box.handle, nullptr) << "no window came up";
        ASSERT_TRUE(box.isMessageBox);
        if (!screenshot.empty())
            EXPECT_TRUE(
                SaveWindowScreenshot(box.handle, std::string(VLR_TEST_RES_DIR) + screenshot));
        caption = WideText(box.handle);
        text = WideText(GetDlgItem(box.handle, 0xFFFF));
        PostMessageA(box.handle, WM_COMMAND, IDOK, 0);
    }
};

TEST_F(ProgramRunTest, MainWindowComesUpHoldsTheInstanceAndClosesCleanly) {
    // The association is written on every start: take it away first.
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".am1");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "VLR");
    const std::string folder = MakeProgramFolder();
    Program first(folder);
    ASSERT_TRUE(first.Started());
    Window main = first.WaitForWindow();
    ASSERT_NE(main.handle, nullptr);
    EXPECT_FALSE(main.isMessageBox);
    EXPECT_EQ(Text(main.handle).rfind(kTitle, 0), 0u) << Text(main.handle);
    EXPECT_TRUE(InstanceMutexExists(kGlobalInstanceMutex));
    EXPECT_TRUE(InstanceMutexExists(kLocalInstanceMutex));

    std::string value;
    ASSERT_TRUE(GetString(HKEY_CLASSES_ROOT, ".am1", "", value));
    EXPECT_EQ(value, "VLR");
    ASSERT_TRUE(GetString(HKEY_CLASSES_ROOT, "VLR\\Shell\\Open\\Command", "", value));
    EXPECT_EQ(value.front(), '"');
    const std::string tail = "\\Orvik\\Tessaline Utilities\\Vellora\\bridge.exe\" \"%1\"";
    ASSERT_GE(value.size(), tail.size()) << value;
    EXPECT_EQ(value.substr(value.size() - tail.size()), tail);

    {
        // A second start is refused with its message and leaves the first one running.
        Program second(MakeProgramFolder());
        std::wstring caption, text;
        ExpectMessage(second, caption, text);
        EXPECT_EQ(second.WaitForExit(), 154u);
        char narrow[1024] = {};
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
        EXPECT_EQ(std::string(narrow), LibraryString(10034));
    }
    EXPECT_TRUE(InstanceMutexExists(kGlobalInstanceMutex));

    PostMessageA(main.handle, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.WaitForExit(), 0u);
    EXPECT_FALSE(InstanceMutexExists(kGlobalInstanceMutex));
    EXPECT_FALSE(InstanceMutexExists(kLocalInstanceMutex));
}

TEST_F(ProgramRunTest, MissingLanguageLibraryIsToldInTheProgramsOwnText) {
    const struct {
        const char* locale;
        bool withLibrary;
        const wchar_t* caption;
        const wchar_t* textStart;
    } cases[] = {
        // French has no library here; its own texts say so in French.
        {"40c", true, L"Avertissement", L"Vellora n'est pas install\u00e9 correctement"},
        // 3082 written by an installer is no language of the table: English.
        {"c0a", true, L"Warning", L"Vellora is either not installed correctly"},
        {"409", false, L"Warning", L"Vellora is either not installed correctly"},
    };
    for (const auto& c : cases) {
        SetHklmString(kLocaleKey, "LocaleInfo", c.locale);
        Program program(MakeProgramFolder(c.withLibrary));
        std::wstring caption, text;
        ExpectMessage(program, caption, text);
        EXPECT_EQ(caption, c.caption) << c.locale;
        EXPECT_EQ(text.rfind(c.textStart, 0), 0u) << c.locale;
        EXPECT_EQ(program.WaitForExit(), 155u) << c.locale;
    }
}

TEST_F(ProgramRunTest, MissingProgramInformationFileGives156) {
    Program program(MakeProgramFolder(true, false));
    std::wstring caption, text;
    ExpectMessage(program, caption, text);
    char narrow[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    EXPECT_EQ(std::string(narrow), LibraryString(10035));
    EXPECT_EQ(program.WaitForExit(), 156u);
}

TEST_F(ProgramRunTest, EmptyPrinterNameEndsAtOnceWithoutAMessage) {
    SetHklmString(kOneShotKey, "VlrprtName", "");
    SetHklmString(kOneShotKey, "VlrPrtType", "IPv4");
    Program program(MakeProgramFolder());
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.WaitForWindow().handle, nullptr);
    EXPECT_EQ(program.WaitForExit(), 0u);
    EXPECT_FALSE(HasValue(kOneShotKey, "VlrprtName"));
    // Nothing after the name was looked at.
    EXPECT_TRUE(HasValue(kOneShotKey, "VlrPrtType"));
}

TEST_F(ProgramRunTest, OneShotValuesAreReadAndDeleted) {
    const std::string from = MakeScratchFolder("installer");
    WriteFileBytes(from + "update.amf", "package bytes");
    WriteFileBytes(from + "user.am1", "archive bytes");
    SetHklmString(kOneShotKey, "VlrPrtType", "IPv4");
    SetHklmMultiString(kOneShotKey, "VlrAddMedPath",
                       from + "update.amf" + '\0' + from + "user.am1" + '\0' + '\0');
    const std::string folder = MakeProgramFolder();
    Program program(folder);
    ASSERT_TRUE(program.Started());
    Window main = program.WaitForWindow();
    ASSERT_NE(main.handle, nullptr);
    EXPECT_FALSE(main.isMessageBox);
    EXPECT_FALSE(HasValue(kOneShotKey, "VlrPrtType"));
    EXPECT_FALSE(HasValue(kOneShotKey, "VlrAddMedPath"));
    EXPECT_EQ(ReadFileBytes(folder + "tmp1.amf"), "package bytes");
    EXPECT_EQ(ReadFileBytes(folder + "tmp2.am1"), "archive bytes");
    PostMessageA(main.handle, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST_F(ProgramRunTest, UnknownPrinterTypeEndsThePresetStartWithTheGenericText) {
    SetHklmString(kOneShotKey, "VlrprtName", "VJ-628 (Office)");
    SetHklmString(kOneShotKey, "VlrPrtType", "Serial");
    Program program(MakeProgramFolder());
    std::wstring caption, text;
    ExpectMessage(program, caption, text);
    char narrow[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    EXPECT_EQ(std::string(narrow), LibraryString(182));
    EXPECT_EQ(program.WaitForExit(), static_cast<DWORD>(-1));
    EXPECT_FALSE(HasValue(kOneShotKey, "VlrprtName"));
    EXPECT_FALSE(HasValue(kOneShotKey, "VlrPrtType"));
    std::string autoLoad;
    EXPECT_TRUE(GetString(HKEY_LOCAL_MACHINE, kOneShotKey, "VlrAutoLoad", autoLoad));
    EXPECT_EQ(autoLoad, "0");
}

TEST_F(ProgramRunTest, AnArchiveNamedOnTheCommandLineIsCheckedBeforeThePrinterPageOpens) {
    const std::string folder = MakeProgramFolder();
    ASSERT_EQ(EnsureDirectory((folder + "VJ628").c_str()), 0);
    WriteInfoFile(
        folder + "VJ628\\prn_info",
        {{"DriverName", "Orvik VJ-628"}, {"MEDHeader", "QZW1HEAD"}, {"BaseMEDName", "QZW1.med"}});
    const std::string good = folder + "good user.am1";
    WriteFileBytes(good, ArchiveBuilder()
                             .Kind('4')
                             .HeaderId("QZW1HEAD")
                             .Add("u.med", "m")
                             .Add("a.icc", "p")
                             .Build());
    const std::string other = folder + "other.am1";
    WriteFileBytes(other,
                   ArchiveBuilder().Kind('4').HeaderId("ZZZZHEAD").Add("u.med", "m").Build());
    const std::string twoMed = folder + "two.am1";
    WriteFileBytes(twoMed, ArchiveBuilder()
                               .Kind('4')
                               .HeaderId("QZW1HEAD")
                               .Add("u.med", "m")
                               .Add("v.med", "m")
                               .Build());

    {
        // The printer selection page: the page with its Next button.
        Program program(folder, "/path \"" + good + "\"");
        ASSERT_TRUE(program.Started());
        Window main = program.WaitForWindow();
        ASSERT_NE(main.handle, nullptr);
        ASSERT_FALSE(main.isMessageBox);
        EXPECT_TRUE(HasControl(main.handle, 1025));
        EXPECT_FALSE(HasControl(main.handle, 11312)) << "the start page";
        EXPECT_TRUE(SaveWindowScreenshot(main.handle,
                                         std::string(VLR_TEST_RES_DIR) + "PathArchivePrinter.bmp"));
        PostMessageA(main.handle, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.WaitForExit(), 0u);
    }
    const struct {
        std::string path;
        DWORD code;
        UINT text;
        const char* screenshot;
    } refused[] = {{other, 145, 10025, "PathArchiveOtherModel.bmp"},
                   {twoMed, 167, 247, "PathArchiveRefused.bmp"},
                   {folder + "missing.am1", 31, 182, "PathArchiveMissing.bmp"}};
    for (const auto& r : refused) {
        Program program(folder, "/path \"" + r.path + "\"");
        std::wstring caption, text;
        ExpectMessage(program, caption, text, r.screenshot);
        char narrow[1024] = {};
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
        EXPECT_EQ(std::string(narrow), LibraryString(r.text)) << r.path;
        EXPECT_EQ(program.WaitForExit(), r.code) << r.path;
    }
}

} // namespace
