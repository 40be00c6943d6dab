/*
 * Replaces the functions in the process-wide seam table with ones that note the call and then
 * answer it, so code under test can be driven without dialogs, services or long waits. A call is
 * usually recorded first, then passed to the test's handler if one is set, and otherwise answered
 * from a queue or a fixed default. The records, the queues, the printer list and the fake clock
 * share one mutex, which is released before a handler runs. File dialogs, processes and printer
 * lists have longer answers of their own, which fill in the caller's structures much as Windows
 * would. The test queues its answers before the code under test makes the calls, and reads copies
 * of the records afterwards.
 */
#include "tests/support/SeamRecorder.h"
#include "tests/support/TestProcess.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace testing_support {

namespace {

// Copies the text, so a record stays valid after the caller's buffer is gone. Null becomes an
// empty string, because building a std::string from a null pointer is undefined; a record
// therefore cannot tell null from empty.
std::string Text(const char* s) {
    return s ? s : "";
}

// A double-NUL list ("Media files\0*.med\0\0") as one line.
std::string JoinFilter(const char* filter) {
    std::string out;
    if (!filter)
        return out;
    // Each step skips one string and its NUL, landing on the next string or on the extra NUL that
    // ends the list. "Media files\0*.med\0\0" gives "Media files|*.med". A list without the second
    // NUL would be read past its end.
    for (const char* p = filter; *p; p += std::strlen(p) + 1) {
        if (!out.empty())
            out += '|';
        out += p;
    }
    return out;
}

// The button that Enter would press: what a user answering without reading gives.
int DefaultButton(UINT style) {
    // The row is the MB_ type value, 0 to 6, so the rows must stay in the order of those
    // constants. The column is the default button, 0 to 2; rows with fewer than three buttons
    // repeat their last one.
    static const int buttons[][3] = {{IDOK, IDOK, IDOK},                  // MB_OK
                                     {IDOK, IDCANCEL, IDCANCEL},          // MB_OKCANCEL
                                     {IDABORT, IDRETRY, IDIGNORE},        // MB_ABORTRETRYIGNORE
                                     {IDYES, IDNO, IDCANCEL},             // MB_YESNOCANCEL
                                     {IDYES, IDNO, IDNO},                 // MB_YESNO
                                     {IDRETRY, IDCANCEL, IDCANCEL},       // MB_RETRYCANCEL
                                     {IDCANCEL, IDTRYAGAIN, IDCONTINUE}}; // MB_CANCELTRYCONTINUE
    UINT type = style & MB_TYPEMASK;
    // MB_DEFBUTTON2 is 0x100, so the shift turns it into 1. For MB_YESNO | MB_DEFBUTTON2, which is
    // 0x104, type is 4 and index is 1, giving IDNO.
    UINT index = (style & MB_DEFMASK) >> 8;
    // The masks let through values beyond the table, so both are brought back into range: an
    // unknown type answers as MB_OK, and MB_DEFBUTTON4 (index 3) as the first button.
    if (type > 6)
        type = 0;
    if (index > 2)
        index = 0;
    return buttons[type][index];
}

// Returns FALSE so that a seam can set the error and fail in one statement; the seams that return
// a handle call it for the error alone.
BOOL NotSupported() {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

// Lays printer records out as EnumPrintersA does: the fixed records first, their texts
// packed behind them in the same buffer.
class RecordPacker {
public:
    // Texts start right after the fixed records, at offset fixedBytes. With write false the packer
    // only adds up sizes, and buffer may be null.
    RecordPacker(BYTE* buffer, size_t fixedBytes, bool write)
        : buffer_(buffer), next_(fixedBytes), write_(write) {}
    char* Put(const std::string& text) {
        // The offset advances the same way in both modes, so measuring and writing agree as long
        // as both make the same Put calls. There is no bounds check here: a writing packer needs a
        // buffer of at least the size measured before.
        size_t at = next_;
        next_ += text.size() + 1;
        if (!write_)
            return nullptr;
        std::memcpy(buffer_ + at, text.c_str(), text.size() + 1);
        return reinterpret_cast<char*>(buffer_ + at);
    }
    size_t Size() const { return next_; }

private:
    BYTE* buffer_;
    size_t next_;
    bool write_;
};

// Zero marks a level that is not supported, which AnswerPrinters reports as ERROR_INVALID_LEVEL.
// The levels here and in PackPrinter must match, or records would be counted but left unfilled.
size_t RecordSize(DWORD level) {
    switch (level) {
    case 1:
        return sizeof(PRINTER_INFO_1A);
    case 2:
        return sizeof(PRINTER_INFO_2A);
    case 4:
        return sizeof(PRINTER_INFO_4A);
    case 5:
        return sizeof(PRINTER_INFO_5A);
    default:
        return 0;
    }
}

// Handles one printer in either pass. When measuring, record is null and Put returns null
// pointers, so only the text sizes matter. When writing, the record is built in a local variable
// and copied over, so the caller's byte buffer needs no particular alignment.
void PackPrinter(const FakePrinter& p, DWORD level, BYTE* record, RecordPacker& texts) {
    switch (level) {
    case 1: {
        PRINTER_INFO_1A r{};
        r.Flags = PRINTER_ENUM_ICON8;
        // The parts are joined by commas and the last is left empty: name "A" with driver "B"
        // gives "A,B,".
        r.pDescription = texts.Put(p.name + "," + p.driver + ",");
        r.pName = texts.Put(p.name);
        r.pComment = texts.Put("");
        if (record)
            std::memcpy(record, &r, sizeof r);
        break;
    }
    case 2: {
        PRINTER_INFO_2A r{};
        // A local printer keeps a null server name, unlike the share name and comment, which point
        // to empty strings and take one byte each in the buffer.
        if (!p.server.empty())
            r.pServerName = texts.Put(p.server);
        r.pPrinterName = texts.Put(p.name);
        r.pShareName = texts.Put("");
        r.pPortName = texts.Put(p.port);
        r.pDriverName = texts.Put(p.driver);
        r.pComment = texts.Put("");
        r.pLocation = texts.Put("");
        r.pSepFile = texts.Put("");
        r.pPrintProcessor = texts.Put("winprint");
        r.pDatatype = texts.Put("RAW");
        r.pParameters = texts.Put("");
        r.Attributes = p.attributes;
        r.cJobs = p.jobs;
        if (record)
            std::memcpy(record, &r, sizeof r);
        break;
    }
    case 4: {
        PRINTER_INFO_4A r{};
        r.pPrinterName = texts.Put(p.name);
        r.Attributes = p.attributes;
        if (record)
            std::memcpy(record, &r, sizeof r);
        break;
    }
    case 5: {
        PRINTER_INFO_5A r{};
        r.pPrinterName = texts.Put(p.name);
        r.pPortName = texts.Put(p.port);
        r.Attributes = p.attributes;
        r.DeviceNotSelectedTimeout = 15000;
        r.TransmissionRetryTimeout = 45000;
        if (record)
            std::memcpy(record, &r, sizeof r);
        break;
    }
    }
}

} // namespace

SeamRecorder::SeamRecorder() {
    Install();
}

// The installed functions hold a pointer to this recorder, so the table must be reset before its
// members go, and no other thread may still be inside a seam at that point.
SeamRecorder::~SeamRecorder() {
    ResetSeams();
}

// Takes the mutex itself, so it must not be called with mutex_ held: std::mutex cannot be locked
// twice by one thread.
void SeamRecorder::Log(std::string call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
}

// The functions look at handlers on each call, so a test may set or clear a handler after the
// recorder is built. Those checks are mostly made without the lock, so handlers should not be
// changed while another thread is calling seams.
void SeamRecorder::Install() {
    SystemSeams& s = Seams();

    // The lock is never held while a handler runs: a handler may call the seams itself.
    s.MessageBox = [this](HWND owner, const char* text, const char* caption, UINT style) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back("MessageBox");
            messageBoxes_.push_back({owner, Text(text), Text(caption), style, false, 0, ""});
        }
        if (handlers.MessageBox)
            return handlers.MessageBox(owner, text, caption, style);
        // This locks the mutex again, so it has to stay outside the block above.
        return NextMessageBoxAnswer(style);
    };
    s.MessageBoxCheck = [this](HWND owner, const char* text, const char* caption, UINT style,
                               int defaultResult, const char* registryValue) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back("MessageBoxCheck");
            messageBoxes_.push_back({owner, Text(text), Text(caption), style, true, defaultResult,
                                     Text(registryValue)});
        }
        if (handlers.MessageBoxCheck)
            return handlers.MessageBoxCheck(owner, text, caption, style, defaultResult,
                                            registryValue);
        // With an empty queue the answer comes from the button style; defaultResult is recorded
        // but does not influence it.
        return NextMessageBoxAnswer(style);
    };
    s.BrowseForFolder = [this](BROWSEINFOA* info) -> PIDLIST_ABSOLUTE {
        // Starts as a cancellation, which is what remains when nothing is queued.
        FolderAnswer answer{false, ""};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back("BrowseForFolder");
            FolderBrowseCall call;
            call.owner = info->hwndOwner;
            call.title = Text(info->lpszTitle);
            call.flags = info->ulFlags;
            call.hasCallback = info->lpfn != nullptr;
            // The callback data is read as a C string, so a caller must leave it null or point it
            // at NUL-terminated text.
            call.startFolder = Text(reinterpret_cast<const char*>(info->lParam));
            folderBrowses_.push_back(call);
            // An answer is taken only when no handler is set, so queued answers keep their place
            // while a handler is in charge. Taking it under the same lock as the record keeps
            // calls and answers in step between threads.
            if (!handlers.BrowseForFolder && !folderAnswers_.empty()) {
                answer = folderAnswers_.front();
                folderAnswers_.pop_front();
            }
        }
        if (handlers.BrowseForFolder)
            return handlers.BrowseForFolder(info);
        if (!answer.chosen)
            return nullptr;
        // An item list made by the shell's own allocator, as the real picker returns, so
        // the caller frees it the way it must; the folder need not exist.
        std::wstring wide(answer.path.begin(), answer.path.end());
        return SHSimpleIDListFromPath(wide.c_str());
    };
    s.GetOpenFileName = [this](OPENFILENAMEA* request) { return AnswerFileDialog(request, false); };
    s.GetSaveFileName = [this](OPENFILENAMEA* request) { return AnswerFileDialog(request, true); };
    s.ShellExecute = [this](HWND owner, const char* verb, const char* file, const char* parameters,
                            const char* folder, int show) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back("ShellExecute " + Text(file));
            shellExecutes_.push_back(
                {Text(verb), Text(file), Text(parameters), Text(folder), show});
        }
        if (handlers.ShellExecute)
            return handlers.ShellExecute(owner, verb, file, parameters, folder, show);
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42)); // above 32: success
    };

    s.Sleep = [this](DWORD milliseconds) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back("Sleep " + std::to_string(milliseconds));
            sleeps_.push_back(milliseconds);
            // Only sleeps without a handler move the clock and count in TotalSlept; Sleeps lists
            // the handled ones as well. As an example of the wrap, 0xFFFFFF00 plus 0x200 gives
            // 0x100.
            if (!handlers.Sleep) {
                now_ += milliseconds; // wraps as the real tick count does
                slept_ += milliseconds;
            }
        }
        if (handlers.Sleep)
            handlers.Sleep(milliseconds);
        else
            ::Sleep(0); // let other threads of the test run, as a real sleep would
    };
    // Clock reads are not entered in the call list. Without a handler, time stands still between
    // sleeps, so a loop that polls the clock without calling Sleep sees no progress unless SetNow
    // is called.
    s.GetTickCount = [this]() -> DWORD {
        if (handlers.GetTickCount)
            return handlers.GetTickCount();
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    };

    s.CreateProcess = [this](const char* application, char* commandLine, BOOL inheritHandles,
                             DWORD creationFlags, const char* folder, STARTUPINFOA* startup,
                             PROCESS_INFORMATION* process) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Logs the application when there is no command line. The text is copied before the
            // handler runs, since commandLine is a writable buffer that the handler may change.
            calls_.push_back("CreateProcess " + Text(commandLine ? commandLine : application));
            processes_.push_back(
                {Text(application), Text(commandLine), Text(folder), creationFlags});
        }
        if (handlers.CreateProcess)
            return handlers.CreateProcess(application, commandLine, inheritHandles, creationFlags,
                                          folder, startup, process);
        // Only the process structure is passed on: the caller's folder, flags and startup data are
        // recorded or dropped, and do not shape the scripted process.
        return AnswerProcess(process);
    };
    s.EnumProcesses = [this](DWORD* processIds, DWORD bytes, DWORD* bytesNeeded) {
        Log("EnumProcesses");
        if (handlers.EnumProcesses)
            return handlers.EnumProcesses(processIds, bytes, bytesNeeded);
        return NotSupported();
    };
    s.GetProcessBaseName = [this](DWORD processId, char* name, DWORD size) {
        Log("GetProcessBaseName " + std::to_string(processId));
        if (handlers.GetProcessBaseName)
            return handlers.GetProcessBaseName(processId, name, size);
        // Fails without setting a last error and leaves name untouched, unlike the neighbouring
        // seams that go through NotSupported.
        return false;
    };

    // The return type is spelled out because the two returns, a handle and nullptr, would
    // otherwise deduce different types and not compile.
    s.OpenSCManager = [this](const char* machine, const char* database, DWORD access) -> SC_HANDLE {
        Log("OpenSCManager");
        if (handlers.OpenSCManager)
            return handlers.OpenSCManager(machine, database, access);
        NotSupported();
        return nullptr;
    };
    s.OpenService = [this](SC_HANDLE manager, const char* service, DWORD access) -> SC_HANDLE {
        Log("OpenService " + Text(service));
        if (handlers.OpenService)
            return handlers.OpenService(manager, service, access);
        NotSupported();
        return nullptr;
    };
    s.QueryServiceStatus = [this](SC_HANDLE service, SERVICE_STATUS* status) {
        Log("QueryServiceStatus");
        if (handlers.QueryServiceStatus)
            return handlers.QueryServiceStatus(service, status);
        return NotSupported();
    };
    s.QueryServiceConfig = [this](SC_HANDLE service, QUERY_SERVICE_CONFIGA* config, DWORD bytes,
                                  DWORD* bytesNeeded) {
        Log("QueryServiceConfig");
        if (handlers.QueryServiceConfig)
            return handlers.QueryServiceConfig(service, config, bytes, bytesNeeded);
        return NotSupported();
    };
    s.EnumDependentServices = [this](SC_HANDLE service, DWORD state, ENUM_SERVICE_STATUSA* services,
                                     DWORD bytes, DWORD* bytesNeeded, DWORD* count) {
        Log("EnumDependentServices");
        if (handlers.EnumDependentServices)
            return handlers.EnumDependentServices(service, state, services, bytes, bytesNeeded,
                                                  count);
        return NotSupported();
    };
    s.StartService = [this](SC_HANDLE service, DWORD argumentCount, const char** arguments) {
        Log("StartService");
        if (handlers.StartService)
            return handlers.StartService(service, argumentCount, arguments);
        return NotSupported();
    };
    s.ControlService = [this](SC_HANDLE service, DWORD control, SERVICE_STATUS* status) {
        // The control code is logged in decimal, so SERVICE_CONTROL_STOP appears as
        // "ControlService 1".
        Log("ControlService " + std::to_string(control));
        if (handlers.ControlService)
            return handlers.ControlService(service, control, status);
        return NotSupported();
    };
    s.CloseServiceHandle = [this](SC_HANDLE handle) {
        Log("CloseServiceHandle");
        if (handlers.CloseServiceHandle)
            return handlers.CloseServiceHandle(handle);
        // Succeeds by default, so a test whose handlers hand out made-up service handles need not
        // supply a handler for closing them.
        return TRUE;
    };

    s.EnumPrinters = [this](DWORD flags, char* name, DWORD level, BYTE* buffer, DWORD bytes,
                            DWORD* bytesNeeded, DWORD* count) {
        Log("EnumPrinters " + std::to_string(level));
        if (handlers.EnumPrinters)
            return handlers.EnumPrinters(flags, name, level, buffer, bytes, bytesNeeded, count);
        // flags and name do not filter the scripted list: each enumeration reports all the
        // printers given to SetPrinters.
        return AnswerPrinters(level, buffer, bytes, bytesNeeded, count);
    };
}

// Answers leave the queue in the order they were added and are not checked against the style, so a
// queued IDYES is returned even for a box that has only an OK button.
int SeamRecorder::NextMessageBoxAnswer(UINT style) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (messageBoxAnswers_.empty())
        return DefaultButton(style);
    int answer = messageBoxAnswers_.front();
    messageBoxAnswers_.pop_front();
    return answer;
}

BOOL SeamRecorder::AnswerFileDialog(OPENFILENAMEA* request, bool save) {
    FolderAnswer answer{false, ""};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(save ? "GetSaveFileName" : "GetOpenFileName");
        FileDialogCall call;
        call.save = save;
        call.title = Text(request->lpstrTitle);
        call.filter = JoinFilter(request->lpstrFilter);
        // lpstrFile is both input and output, so the proposed name has to be copied before a
        // handler or the chosen path overwrites it.
        call.initialFile = Text(request->lpstrFile);
        call.initialFolder = Text(request->lpstrInitialDir);
        call.defaultExtension = Text(request->lpstrDefExt);
        call.flags = request->Flags;
        fileDialogs_.push_back(call);
        // Only the handler of the dialog being opened counts: with just a save handler set, an
        // open dialog still takes its answer from the shared queue.
        bool handled = save ? bool(handlers.GetSaveFileName) : bool(handlers.GetOpenFileName);
        if (!handled && !fileAnswers_.empty()) {
            answer = fileAnswers_.front();
            fileAnswers_.pop_front();
        }
    }
    if (save && handlers.GetSaveFileName)
        return handlers.GetSaveFileName(request);
    if (!save && handlers.GetOpenFileName)
        return handlers.GetOpenFileName(request);
    if (!answer.chosen)
        return FALSE; // cancelled: CommDlgExtendedError stays 0
    // nMaxFile includes the closing NUL, so a path of 10 characters needs at least 11. The queued
    // answer has already been removed by now, so a refusal uses it up.
    if (!request->lpstrFile || answer.path.size() + 1 > request->nMaxFile)
        return FALSE; // the real dialog refuses too, with FNERR_BUFFERTOOSMALL
    std::memcpy(request->lpstrFile, answer.path.c_str(), answer.path.size() + 1);
    // The offsets are counted in characters from the start of the path. For "C:\jobs\a.med" the
    // last backslash is at 7, so the name starts at 8; the dot is at 9, so the extension starts at
    // 10.
    size_t slash = answer.path.find_last_of('\\');
    size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = answer.path.find_last_of('.');
    request->nFileOffset = static_cast<WORD>(nameAt);
    // A dot before the file name belongs to a folder and does not count. "C:\v1.2\job" has its dot
    // at 5 and its name at 8, so the offset becomes 11, the position of the closing NUL, as it
    // does when there is no dot at all.
    request->nFileExtension =
        static_cast<WORD>(dot == std::string::npos || dot < nameAt ? answer.path.size() : dot + 1);
    if (request->lpstrFileTitle && request->nMaxFileTitle > 0) {
        std::string name = answer.path.substr(nameAt);
        // Keeps one place for the NUL and cuts a longer name: with nMaxFileTitle 5, "job.med"
        // becomes "job.". The check for a size above zero keeps the subtraction from wrapping.
        size_t n = std::min<size_t>(name.size(), request->nMaxFileTitle - 1);
        std::memcpy(request->lpstrFileTitle, name.c_str(), n);
        request->lpstrFileTitle[n] = '\0';
    }
    return TRUE;
}

BOOL SeamRecorder::AnswerProcess(PROCESS_INFORMATION* process) {
    // This is the result for an empty queue. The value is an error code when start is false and an
    // exit code when it is true.
    ProcessAnswer answer{false, ERROR_NOT_SUPPORTED};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!processAnswers_.empty()) {
            answer = processAnswers_.front();
            processAnswers_.pop_front();
        }
    }
    if (!answer.start) {
        SetLastError(answer.value);
        return FALSE;
    }
    // A real, harmless process that ends with the scripted code.
    char system[MAX_PATH];
    UINT n = GetSystemDirectoryA(system, MAX_PATH);
    // GetSystemDirectoryA returns 0 on failure and the size it needs when the buffer is too small;
    // in neither case is there a path to use.
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    // The quotes keep the path in one piece if it contains spaces. For exit code 3 the line ends
    // in cmd.exe" /c exit 3.
    std::string command =
        "\"" + std::string(system) + "\\cmd.exe\" /c exit " + std::to_string(answer.value);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // &command[0] gives a writable buffer, which c_str() would not.
    return StartTestProcess(&command[0], FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                            process);
}

// Follows the usual two-call pattern: a call with no buffer fails with ERROR_INSUFFICIENT_BUFFER
// but reports the size, and a second call with that much room gets the records. An unsupported
// level fails before either output is touched.
BOOL SeamRecorder::AnswerPrinters(DWORD level, BYTE* buffer, DWORD bytes, DWORD* bytesNeeded,
                                  DWORD* count) {
    std::vector<FakePrinter> printers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Both passes work on this copy, so a SetPrinters from another thread cannot make the
        // texts outgrow the size just measured.
        printers = printers_;
    }
    size_t recordSize = RecordSize(level);
    if (recordSize == 0) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // First pass: the size; second pass, when it fits: the records.
    RecordPacker measure(nullptr, recordSize * printers.size(), false);
    for (const FakePrinter& p : printers)
        PackPrinter(p, level, nullptr, measure);
    if (bytesNeeded)
        *bytesNeeded = static_cast<DWORD>(measure.Size());
    // Set to zero first, so a call that fails for lack of room reports no records.
    if (count)
        *count = 0;
    // With no printers there is nothing to write, so the call succeeds with a size of zero even
    // when the buffer is null.
    if (printers.empty())
        return TRUE;
    if (!buffer || bytes < measure.Size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // In a 64-bit build a level 4 record takes 24 bytes, so printers "A" and "BC" have records at
    // 0 and 24 and names at 48 and 50, 53 bytes in all.
    RecordPacker texts(buffer, recordSize * printers.size(), true);
    for (size_t i = 0; i < printers.size(); ++i)
        PackPrinter(printers[i], level, buffer + i * recordSize, texts);
    if (count)
        *count = static_cast<DWORD>(printers.size());
    return TRUE;
}

void SeamRecorder::AnswerMessageBox(int answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    messageBoxAnswers_.push_back(answer);
}

void SeamRecorder::ChooseFolder(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    folderAnswers_.push_back({true, path});
}

// An empty queue already cancels; a queued cancellation is needed when a later browse is to find a
// folder.
void SeamRecorder::CancelFolderBrowse() {
    std::lock_guard<std::mutex> lock(mutex_);
    folderAnswers_.push_back({false, ""});
}

// The path is not checked here, so the file need not exist; whether it fits the caller's buffer is
// decided when the dialog is answered.
void SeamRecorder::ChooseFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    fileAnswers_.push_back({true, path});
}

void SeamRecorder::CancelFileDialog() {
    std::lock_guard<std::mutex> lock(mutex_);
    fileAnswers_.push_back({false, ""});
}

void SeamRecorder::AnswerProcessExit(DWORD exitCode) {
    std::lock_guard<std::mutex> lock(mutex_);
    processAnswers_.push_back({true, exitCode});
}

// The error is what GetLastError gives after the failed CreateProcess.
void SeamRecorder::FailProcess(DWORD error) {
    std::lock_guard<std::mutex> lock(mutex_);
    processAnswers_.push_back({false, error});
}

// Replaces the whole list, and the next enumeration sees the new one. A caller that measured its
// buffer before the change may then find it too small.
void SeamRecorder::SetPrinters(std::vector<FakePrinter> printers) {
    std::lock_guard<std::mutex> lock(mutex_);
    printers_ = std::move(printers);
}

DWORD SeamRecorder::Now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

// Moves the clock without counting as sleep. Starting near 0xFFFFFFFF lets a test take a wait
// across the wrap to zero.
void SeamRecorder::SetNow(DWORD ticks) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = ticks;
}

DWORD SeamRecorder::TotalSlept() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slept_;
}

// Returns a copy made under the lock, as the other record getters do, so the result stays fixed
// while other threads go on calling seams.
std::vector<std::string> SeamRecorder::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<MessageBoxCall> SeamRecorder::MessageBoxes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messageBoxes_;
}

std::vector<std::string> SeamRecorder::MessageBoxTexts() const {
    std::vector<std::string> texts;
    // MessageBoxes takes the lock and returns a copy, so this method must not hold mutex_ itself.
    for (const MessageBoxCall& box : MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

std::vector<FolderBrowseCall> SeamRecorder::FolderBrowses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return folderBrowses_;
}

std::vector<FileDialogCall> SeamRecorder::FileDialogs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileDialogs_;
}

std::vector<ShellExecuteCall> SeamRecorder::ShellExecutes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shellExecutes_;
}

std::vector<ProcessCall> SeamRecorder::Processes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return processes_;
}

std::vector<DWORD> SeamRecorder::Sleeps() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sleeps_;
}

} // namespace testing_support
