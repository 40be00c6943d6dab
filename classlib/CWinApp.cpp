/*
 * Runs a windowed program from its start-up values to its exit code. Constructing the application
 * object records it in g_app, where AfxWinMain finds it, so the object must exist before
 * AfxWinMain is called. Run then pumps messages, offering each one to the object mapped for its
 * window before dispatching it.
 */
#include "classlib/CWinApp.h"

#include "classlib/Seams.h"

namespace {
CWinApp* g_app = nullptr;
} // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) {
    // One application object per program; a second one (a test's) stands in while it lives.
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::Run() {
    MSG msg;
    for (;;) {
        int got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            m_exitCode = static_cast<int>(msg.wParam);
            break;
        }
        // GetMessageA reports an error as -1, which a plain truth test would take for a message;
        // m_exitCode then keeps its value.
        if (got == -1)
            break;
        CWnd* target = CWnd::FromHandlePermanent(msg.hwnd);
        if (!target || !target->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        CWnd::DeleteTempMap();
    }
    return ExitInstance();
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, char* commandLine, int show) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    app->m_hInstance = instance;
    app->m_lpCmdLine = commandLine;
    app->m_nCmdShow = show;
    if (!app->InitApplication() || !app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

int AfxMessageBox(const char* text, UINT style) {
    CWnd* main = AfxGetMainWnd();
    CWinApp* app = AfxGetApp();
    return Seams().MessageBox(main ? main->m_hWnd : nullptr, text,
                              app ? app->m_pszAppName : nullptr, style);
}

int AfxMessageBox(UINT stringId, UINT style) {
    CString text;
    text.LoadString(stringId);
    return AfxMessageBox(text, style);
}

// SetCursor returns the cursor it replaces, so a nested object saves the wait cursor and puts that
// back.
CWaitCursor::CWaitCursor() : previous_(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}

CWaitCursor::~CWaitCursor() {
    ::SetCursor(previous_ ? previous_ : ::LoadCursorA(nullptr, IDC_ARROW));
}

void CWaitCursor::Restore() {
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
}
