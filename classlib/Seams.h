// The calls that would block a test or make it slow, in one replaceable table: message
// boxes and shell prompts, sleeping and the clock, processes and services, and the list of
// installed printers. The program runs on the real Win32 calls; a test installs recorders
// with scripted answers. Nothing else in the program calls these functions directly.
#pragma once

// Every header whose macros rename a member (MessageBox -> MessageBoxA, EnumPrinters ->
// EnumPrintersA, ...) is included here, so that every user sees the same member names.
#include <windows.h>
#include <commdlg.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winspool.h>
#include <winsvc.h>

#include <functional>

struct SystemSeams {
    // Message boxes and shell prompts.
    std::function<int(HWND owner, const char* text, const char* caption, UINT style)> MessageBox;
    // The shell's message box with a "do not show again" check box, remembered under the
    // registry value name given.
    std::function<int(HWND owner, const char* text, const char* caption, UINT style,
                      int defaultResult, const char* registryValue)>
        MessageBoxCheck;
    std::function<PIDLIST_ABSOLUTE(BROWSEINFOA* info)> BrowseForFolder;
    std::function<BOOL(OPENFILENAMEA* request)> GetOpenFileName;
    std::function<BOOL(OPENFILENAMEA* request)> GetSaveFileName;
    // Opens a document (a help page) with the shell's verb; the ShellExecute result.
    std::function<HINSTANCE(HWND owner, const char* verb, const char* file, const char* parameters,
                            const char* folder, int show)>
        ShellExecute;

    // Sleeping and the clock.
    std::function<void(DWORD milliseconds)> Sleep;
    std::function<DWORD()> GetTickCount;

    // Starting processes.
    std::function<BOOL(const char* application, char* commandLine, BOOL inheritHandles,
                       DWORD creationFlags, const char* folder, STARTUPINFOA* startup,
                       PROCESS_INFORMATION* process)>
        CreateProcess;
    std::function<BOOL(DWORD* processIds, DWORD bytes, DWORD* bytesNeeded)> EnumProcesses;
    // The program file name of a running process (first module); false when it cannot be read.
    std::function<bool(DWORD processId, char* name, DWORD size)> GetProcessBaseName;

    // Controlling services.
    std::function<SC_HANDLE(const char* machine, const char* database, DWORD access)> OpenSCManager;
    std::function<SC_HANDLE(SC_HANDLE manager, const char* service, DWORD access)> OpenService;
    std::function<BOOL(SC_HANDLE service, SERVICE_STATUS* status)> QueryServiceStatus;
    std::function<BOOL(SC_HANDLE service, QUERY_SERVICE_CONFIGA* config, DWORD bytes,
                       DWORD* bytesNeeded)>
        QueryServiceConfig;
    std::function<BOOL(SC_HANDLE service, DWORD state, ENUM_SERVICE_STATUSA* services, DWORD bytes,
                       DWORD* bytesNeeded, DWORD* count)>
        EnumDependentServices;
    std::function<BOOL(SC_HANDLE service, DWORD argumentCount, const char** arguments)>
        StartService;
    std::function<BOOL(SC_HANDLE service, DWORD control, SERVICE_STATUS* status)> ControlService;
    std::function<BOOL(SC_HANDLE handle)> CloseServiceHandle;

    // The installed printers (EnumPrintersA).
    std::function<BOOL(DWORD flags, char* name, DWORD level, BYTE* buffer, DWORD bytes,
                       DWORD* bytesNeeded, DWORD* count)>
        EnumPrinters;
};

// The table in force. Tests replace members and put the real calls back with ResetSeams.
SystemSeams& Seams();
// The real Win32 calls.
SystemSeams RealSeams();
void ResetSeams();
