// vlr-demo-drive <seconds> [apply]: walks the running wizard of the headless demo as the
// operator would. Without "apply": from its start page to the printer's media list (the
// once-per-run notice answered, "edit the media list" chosen, the printer the selection page
// offers taken with Next, the media list page awaited until it shows the printer's media).
// With "apply", from there on: the last medium moved to the top, Next, Execute, the
// messages answered, back on the start page. The wizard is driven from outside by its
// control ids; every wait ends after the seconds given. Exit code 0 when the walk got there.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The control ids of the pages walked.
constexpr int kStartEditMediaList = 11314;
constexpr int kSelectPrinter = 1055;
constexpr int kSelectNext = 1025;
constexpr int kMediaList = 1193;
constexpr int kMediaUp = 1013;
constexpr int kMediaListNext = 1194;
constexpr int kUpdateExecute = 1056;
constexpr int kMessageText = 0xFFFF; // the text of a message box

DWORD g_deadline = 0;

bool TimeLeft() {
    return static_cast<LONG>(g_deadline - GetTickCount()) > 0;
}

std::string ClassOf(HWND window) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::vector<HWND> VisibleDialogs(DWORD processId) {
    struct Search {
        DWORD processId;
        std::vector<HWND> found;
    } search{processId, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if ((s->processId == 0 || owner == s->processId) && IsWindowVisible(window) &&
                ClassOf(window) == "#32770")
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindBelow(HWND parent, int id) {
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (GetDlgCtrlID(child) != s->id)
                return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The wizard's main window: the dialog that holds the control of the page it shows.
HWND WaitForWizard(int pageControl) {
    while (TimeLeft()) {
        for (HWND window : VisibleDialogs(0))
            if (!GetParent(window) && FindBelow(window, pageControl))
                return window;
        Sleep(200);
    }
    return nullptr;
}

// A control of the main window once it is shown.
HWND WaitForControl(HWND main, int id) {
    while (TimeLeft()) {
        HWND control = FindBelow(main, id);
        if (control && IsWindowVisible(control))
            return control;
        Sleep(100);
    }
    return nullptr;
}

void Click(HWND button) {
    PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// Any message box or notice of the wizard's process gets its affirmative answer (OK, or
// Yes where the platform's do-not-show-again box offers Yes and No); a progress window is
// left alone. False when none was up.
bool AnswerMessages(HWND main) {
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    bool answered = false;
    for (HWND window : VisibleDialogs(processId)) {
        if (window == main || FindWindowExA(window, nullptr, PROGRESS_CLASSA, nullptr))
            continue;
        for (int answer : {IDOK, IDYES}) {
            HWND button = GetDlgItem(window, answer);
            if (!button || !IsWindowVisible(button))
                continue;
            char text[512] = {};
            if (HWND body = FindBelow(window, kMessageText))
                GetWindowTextA(body, text, sizeof text);
            else
                GetWindowTextA(window, text, sizeof text);
            std::printf("demo: answering \"%s\"\n", text);
            PostMessageA(window, WM_COMMAND, answer, 0);
            answered = true;
            break;
        }
    }
    return answered;
}

int Fail(const char* what) {
    std::fprintf(stderr, "vlr-demo-drive: %s\n", what);
    return 1;
}

// From the start page to the media list page showing the printer's media.
int WalkToMediaList(HWND main) {
    // The notice comes up once the start page has shown itself.
    for (int i = 0; i < 15 && !AnswerMessages(main); ++i)
        Sleep(200);
    HWND edit = WaitForControl(main, kStartEditMediaList);
    if (!edit)
        return Fail("no start page");
    Sleep(500);
    Click(edit);

    HWND printers = WaitForControl(main, kSelectPrinter);
    HWND next = printers ? WaitForControl(main, kSelectNext) : nullptr;
    if (!next)
        return Fail("the printer selection page did not come up");
    Sleep(500);
    if (!IsWindowEnabled(next))
        return Fail("the printer selection page offers no printer");
    Click(next);

    // The media are read behind the connection progress window.
    while (TimeLeft()) {
        AnswerMessages(main);
        HWND list = FindBelow(main, kMediaList);
        if (list && IsWindowVisible(list) && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0) {
            std::printf("demo: the media list page shows %d media\n",
                        static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)));
            return 0;
        }
        Sleep(200);
    }
    return Fail("the media list page did not come up");
}

// From the media list page: the last medium up to the top, then the update carried out.
int Apply(HWND main) {
    HWND list = WaitForControl(main, kMediaList);
    if (!list)
        return Fail("no media list page");
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    PostMessageA(list, WM_KEYDOWN, VK_END, 1);
    PostMessageA(list, WM_KEYUP, VK_END, 0xC0000001);
    HWND up = WaitForControl(main, kMediaUp);
    for (int moved = 1; up && moved < count && TimeLeft(); ++moved) {
        for (int i = 0; i < 50 && !IsWindowEnabled(up); ++i)
            Sleep(100);
        Click(up);
        Sleep(300);
    }
    HWND next = WaitForControl(main, kMediaListNext);
    if (!next)
        return Fail("no Next on the media list page");
    Click(next);
    HWND execute = WaitForControl(main, kUpdateExecute);
    if (!execute)
        return Fail("the update confirmation page did not come up");
    Sleep(500);
    Click(execute);
    // The update asks first and tells how it went; then the start page is back.
    Sleep(1000);
    while (TimeLeft()) {
        AnswerMessages(main);
        HWND start = FindBelow(main, kStartEditMediaList);
        if (start && IsWindowVisible(start)) {
            std::printf("demo: the update is done, the start page is back\n");
            return 0;
        }
        Sleep(300);
    }
    return Fail("the update did not end on the start page");
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    g_deadline = GetTickCount() + static_cast<DWORD>(seconds > 0 ? seconds : 60) * 1000;
    const bool apply = argc > 2 && std::string(argv[2]) == "apply";
    HWND main = WaitForWizard(apply ? kMediaList : kStartEditMediaList);
    if (!main)
        return Fail("the wizard's window did not come up");
    return apply ? Apply(main) : WalkToMediaList(main);
}
