// A print monitor for the port library's tests, loaded by ovwport6 like any monitor. Each
// port is a loopback: what is written can be read back. Environment variables shape it:
// VLRTESTMON_LOG (journal file), VLRTESTMON_OMIT (table entries left empty, by name),
// VLRTESTMON_SIZE (the table size it declares), VLRTESTMON_FAIL (OpenPort or StartDocPort
// fails with ERROR_NOT_READY).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Port {
    std::string data;
};

// Gives an empty string for an unset variable and for a value of 1024 characters or more: when the
// buffer is too small the call returns the size it needs, which fails the n < sizeof(value) test.
// The longest value that comes through has 1023 characters.
std::string Env(const char* name) {
    char value[1024];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    return n > 0 && n < sizeof(value) ? std::string(value, n) : std::string();
}

// Opens, appends and closes for one line at a time, so the journal is complete on disk after each
// call and a test can read it while the monitor is still loaded. Without a path, or when the file
// can't be opened, the line is dropped and the port call goes on.
void Log(const std::string& line) {
    std::string path = Env("VLRTESTMON_LOG");
    if (path.empty())
        return;
    HANDLE f = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return;
    std::string text = line + "\n";
    DWORD w = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &w, nullptr);
    CloseHandle(f);
}

// Compares the whole value, so one run can fail one function, not a list of them. The variable is
// read at each call, so a test can switch the failure on or off between calls.
bool Fails(const char* what) {
    return Env("VLRTESTMON_FAIL") == what;
}

BOOL WINAPI OpenPort(LPWSTR name, PHANDLE handle) {
    char narrow[520] = {};
    WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, sizeof(narrow), nullptr, nullptr);
    Log(std::string("OpenPort ") + narrow);
    if (Fails("OpenPort")) {
        // Set after Log, because the file calls in there change the thread's last error.
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    *handle = new Port();
    return TRUE;
}

// The journal says doc=empty when docInfo is given and its first three pointers are null. A null
// docInfo is logged as "other", like one with a pointer set.
BOOL WINAPI StartDocPort(HANDLE, LPWSTR printer, DWORD job, DWORD level, LPBYTE docInfo) {
    const LPWSTR* doc = reinterpret_cast<const LPWSTR*>(docInfo);
    char line[160];
    snprintf(line, sizeof(line), "StartDocPort printer=%s job=%lu level=%lu doc=%s",
             printer ? "set" : "null", static_cast<unsigned long>(job),
             static_cast<unsigned long>(level),
             doc && !doc[0] && !doc[1] && !doc[2] ? "empty" : "other");
    Log(line);
    if (Fails("StartDocPort")) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI WritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written) {
    Log("WritePort " + std::to_string(size));
    // Data piles up behind what is still unread, so several writes can be read back as one run of
    // bytes. The whole size is taken and reported as written.
    static_cast<Port*>(handle)->data.append(reinterpret_cast<char*>(buffer), size);
    *written = size;
    return TRUE;
}

BOOL WINAPI ReadPort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read) {
    Port* port = static_cast<Port*>(handle);
    // Gives the smaller of what is stored and what is asked for, then removes it from the front.
    // After a write of 5 bytes, a read of 3 gives 3 and a read of 10 gives the last 2; one more
    // succeeds with 0 bytes. The journal holds the sizes asked for, 3 and 10, not those given.
    DWORD n = static_cast<DWORD>(port->data.size() < size ? port->data.size() : size);
    port->data.copy(reinterpret_cast<char*>(buffer), n);
    port->data.erase(0, n);
    *read = n;
    Log("ReadPort " + std::to_string(size));
    return TRUE;
}

BOOL WINAPI EndDocPort(HANDLE) {
    Log("EndDocPort");
    return TRUE;
}

BOOL WINAPI ClosePort(HANDLE handle) {
    Log("ClosePort");
    // Frees what OpenPort allocated, together with any bytes not yet read; the handle is dead
    // afterwards.
    delete static_cast<Port*>(handle);
    return TRUE;
}

// Logs the first input byte, or -1 without input, so in is not touched when inSize is 0. The
// answer fills the output buffer by bytes, not wide characters: outSize 4 gives "ABCD".
BOOL WINAPI GetPrinterDataFromPort(HANDLE, DWORD code, LPWSTR valueName, LPWSTR in, DWORD inSize,
                                   LPWSTR out, DWORD outSize, LPDWORD returned) {
    char line[160];
    snprintf(line, sizeof(line), "GetPrinterDataFromPort code=%lu value=%s in=%lu first=%d out=%lu",
             static_cast<unsigned long>(code), valueName ? "set" : "null",
             static_cast<unsigned long>(inSize),
             inSize > 0 ? reinterpret_cast<unsigned char*>(in)[0] : -1,
             static_cast<unsigned long>(outSize));
    Log(line);
    for (DWORD i = 0; i < outSize; ++i)
        reinterpret_cast<char*>(out)[i] = static_cast<char>('A' + i);
    *returned = outSize;
    return TRUE;
}

BOOL WINAPI SetPortTimeOuts(HANDLE, LPCOMMTIMEOUTS timeouts, DWORD reserved) {
    char line[120];
    snprintf(line, sizeof(line), "SetPortTimeOuts read=%lu write=%lu reserved=%lu",
             static_cast<unsigned long>(timeouts->ReadTotalTimeoutConstant),
             static_cast<unsigned long>(timeouts->WriteTotalTimeoutConstant),
             static_cast<unsigned long>(reserved));
    Log(line);
    return TRUE;
}

struct Table {
    DWORD size;
    // A function is known by its position alone, so the order in InitializePrintMonitor must stay
    // as it is.
    void* entries[14];
};
// Static, as the caller keeps using the returned pointer after InitializePrintMonitor has ended.
Table g_table;

} // namespace

extern "C" __declspec(dllexport) Table* WINAPI InitializePrintMonitor(LPWSTR root) {
    Log(root ? "InitializePrintMonitor root=set" : "InitializePrintMonitor root=null");
    void* entries[14] = {nullptr,
                         reinterpret_cast<void*>(&OpenPort),
                         nullptr,
                         reinterpret_cast<void*>(&StartDocPort),
                         reinterpret_cast<void*>(&WritePort),
                         reinterpret_cast<void*>(&ReadPort),
                         reinterpret_cast<void*>(&EndDocPort),
                         reinterpret_cast<void*>(&ClosePort),
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         reinterpret_cast<void*>(&GetPrinterDataFromPort),
                         reinterpret_cast<void*>(&SetPortTimeOuts)};
    static const char* const names[14] = {"",
                                          "OpenPort",
                                          "",
                                          "StartDocPort",
                                          "WritePort",
                                          "ReadPort",
                                          "EndDocPort",
                                          "ClosePort",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "GetPrinterDataFromPort",
                                          "SetPortTimeOuts"};
    // The added commas make the search match whole names: "ReadPort,WritePort" becomes
    // ",ReadPort,WritePort,". A space after a comma would keep the next name from matching.
    std::string omit = "," + Env("VLRTESTMON_OMIT") + ",";
    for (int i = 0; i < 14; ++i) {
        if (names[i][0] && omit.find(std::string(",") + names[i] + ",") != std::string::npos)
            entries[i] = nullptr;
        g_table.entries[i] = entries[i];
    }
    std::string size = Env("VLRTESTMON_SIZE");
    // By default the size covers the entries without the size field itself. A size from the
    // environment changes this number only, and the table behind it stays complete; text that is
    // not a number gives 0.
    g_table.size = size.empty() ? sizeof(g_table.entries) : strtoul(size.c_str(), nullptr, 10);
    return &g_table;
}
