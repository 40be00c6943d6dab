// CWinApp: the one application object of a program and its entry. The program defines one
// global object of a class derived from it; the entry (WinMain in WinMain.cpp, or
// AfxWinMain called directly) fills in the start-up values, runs InitInstance and, when
// that returns TRUE, the message loop, and ends with the code of ExitInstance.
#pragma once

#include "classlib/CWnd.h"

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitApplication() { return TRUE; }
    // FALSE ends the program without a message loop (a dialog program runs its main window
    // modally in here).
    virtual BOOL InitInstance() { return TRUE; }
    // The message loop, until WM_QUIT; its result is ExitInstance's.
    virtual int Run();
    virtual int ExitInstance() { return m_exitCode; }

    HINSTANCE m_hInstance = nullptr;
    char* m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    const char* m_pszAppName = nullptr;
    CWnd* m_pMainWnd = nullptr;

protected:
    int m_exitCode = 0; // the WM_QUIT code after Run
};

// The application object; null when the program has none.
CWinApp* AfxGetApp();
// The application's main window; null without an application or main window.
CWnd* AfxGetMainWnd();

// The entry of a program built on CWinApp.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int show);

// AfxMessageBox: a message box owned by the main window, through the seam table. The
// caption is the application's name.
int AfxMessageBox(const char* text, UINT style = MB_OK);
int AfxMessageBox(UINT stringId, UINT style = MB_OK);

// The wait cursor for as long as the object lives (nested ones keep it).
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Puts the wait cursor back after something (a message box) changed it.
    void Restore();

private:
    HCURSOR previous_ = nullptr;
};
