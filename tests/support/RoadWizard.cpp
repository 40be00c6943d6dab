/*
 * Drives the media wizard as an operator would, in two ways. RoadWizard creates the main frame in
 * this process and pumps its messages on the test's own thread; dialogs that run their own modal
 * loop are answered from a timer by handlers registered beforehand. RoadProgram works on a started
 * process through window messages, placing records in that process's memory where a message needs
 * it. Both address controls by id, wait with bounded loops and save numbered screenshots in a
 * folder per road and test. The functions at the end chain these steps into whole operations, such
 * as importing archives.
 */
#include "tests/support/RoadWizard.h"

#include "tests/app/MediaOpsFixture.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/TempFolder.h"

#include "app/InfoUserMedia.h"
#include "resources/ResourceIds.h"
#include "ui/WizardPageTable.h"

#include "classlib/CWinApp.h"

#include <commctrl.h>
#include <shlobj.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <map>

namespace testing_support {

namespace {

RoadWizard* g_wizard = nullptr; // the one whose timer answers dialogs

// Empty for a null window; longer texts are cut at 1023 characters. For a control of another
// process GetWindowText does not ask the control itself, which is why RoadProgram::Text sends
// WM_GETTEXT instead.
std::string WindowText(HWND window) {
    char text[1024] = {};
    if (window)
        GetWindowTextA(window, text, sizeof text);
    return text;
}

// The window's screenshot in the road's folder under the road's next number and that name;
// false when it was not saved.
bool SaveNumberedShot(HWND window, const std::string& road, int& number, const std::string& name) {
    // The number is counted up before the picture is tried, so a picture that fails leaves a gap
    // in the numbering. A number of 4 becomes 5 and gives "05-".
    char prefix[8];
    snprintf(prefix, sizeof prefix, "%02d-", ++number);
    return window && SaveWindowScreenshot(window, RoadShotFolder(road) + prefix + name + ".png");
}

// What a page is, for the name of its screenshot.
std::string PageShotName(int pageId) {
    static const std::map<int, const char*> names = {
        {IDD_PAGE_TOP, "start"},
        {IDD_PAGE_PRINTER_SELECT, "printer-selection"},
        {IDD_PAGE_UPDATE_CONFIRMATION, "update-confirmation"},
        {IDD_PAGE_ADD_MEDIA, "add-media"},
        {IDD_PAGE_EDIT_MEDIA_LIST, "media-list"},
        {IDD_PAGE_ADD_MEDIA_CONFIRMATION, "add-media-confirmation"},
        {IDD_PAGE_USER_MEDIA, "user-media"},
        {IDD_PAGE_USER_MEDIA_NAME, "user-medium-names"},
        {IDD_PAGE_BASE_MEDIA, "base-medium"},
        {IDD_PAGE_MIT_PARAMETER, "device-adjustment"},
        {IDD_PAGE_INK_QUANTITY, "ink-quantity"},
        {IDD_PAGE_CONFIRM_USER_MEDIA, "user-medium-confirmation"},
        {IDD_PAGE_ROLL_PAPER, "roll-paper"},
        {IDD_PAGE_CONFIRM_EDIT_MEDIA, "edit-confirmation"},
        {IDD_PAGE_CALIBRATION, "calibration"},
        {IDD_PAGE_SELECT_AM1, "archive-import"},
        {IDD_PAGE_SAVE_AM1, "archive-export"},
    };
    // A page that is not in the table still gets a distinct name: id 999 gives "page999".
    const auto found = names.find(pageId);
    return found != names.end() ? found->second : "page" + std::to_string(pageId);
}

// The first words of a window's text in lower case joined by dashes, whole words up to about
// 40 characters, for the name of the screenshot of a dialog (its caption) or a message box
// (its text); fallback when it has none.
std::string WordsShotName(const std::string& text, const std::string& fallback) {
    constexpr size_t kLongest = 40;
    std::string name, word;
    bool full = false;
    // Ends the current word and adds it to the name. The first word that would pass the limit sets
    // full, and from then on nothing is added, not even a shorter word, so the name stays an
    // unbroken beginning of the text. A first word longer than 40 characters is cut instead of
    // dropped.
    auto take = [&]() {
        if (word.empty() || full)
            return;
        if (!name.empty() && name.size() + 1 + word.size() > kLongest)
            full = true;
        else
            name += (name.empty() ? "" : "-") + word.substr(0, kLongest);
        word.clear();
    };
    for (char c : text) {
        // isalnum is only defined for values of an unsigned char, and a plain char may be
        // negative. Bytes from 0x80 up separate words like blanks do, which keeps file names
        // ASCII: "Update list? (2)" becomes "update-list-2".
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && std::isalnum(u))
            word += static_cast<char>(std::tolower(u));
        else
            take();
    }
    // The last word has no separator after it and would be lost without this call.
    take();
    return name.empty() ? fallback : name;
}

struct FoundControl {
    int id;
    HWND window;
};

// Stops at the first control with the id. EnumChildWindows goes through all levels, so a control
// on a page inside the main window is found from the main window, which GetDlgItem, looking at
// direct children only, would not do.
BOOL CALLBACK FindById(HWND child, LPARAM param) {
    FoundControl* found = reinterpret_cast<FoundControl*>(param);
    if (GetDlgCtrlID(child) != found->id)
        return TRUE;
    found->window = child;
    return FALSE;
}

HWND FindBelow(HWND parent, int id) {
    FoundControl found{id, nullptr};
    if (parent)
        EnumChildWindows(parent, FindById, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// "#32770" is the system's window class for dialogs, message boxes included. A longer class name
// is cut to fit the buffer and still does not compare equal.
bool IsDialogWindow(HWND window) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return std::string(name) == "#32770";
}

struct ProcessWindows {
    DWORD processId;
    std::vector<HWND> found;
};

// Gathers the visible top-level dialogs of one process. It returns TRUE for every window, since
// stopping early would miss later ones.
BOOL CALLBACK CollectProcessDialog(HWND window, LPARAM param) {
    ProcessWindows* windows = reinterpret_cast<ProcessWindows*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == windows->processId && IsWindowVisible(window) && IsDialogWindow(window))
        windows->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectThreadDialog(HWND window, LPARAM param) {
    if (IsWindowVisible(window) && IsDialogWindow(window))
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

// A page's caption string from the program's language library.
std::string PageCaption(int pageId) {
    // An unknown page gives an empty caption, which RoadProgram::WaitForPage would take as fitting
    // any title; it turns such a page away before asking.
    const WizardPageInfo* info = FindWizardPage(pageId);
    return info ? LoadedText(static_cast<unsigned>(info->captionId)) : std::string();
}

} // namespace

// A road named by a whole path ("C:\\...") keeps its screenshots there.
static bool IsWholePath(const std::string& road) {
    return road.size() > 2 && road[1] == ':' && road[2] == '\\';
}

std::string RoadShotFolder(const std::string& road) {
    if (IsWholePath(road)) {
        std::string folder = road.back() == '\\' ? road : road + "\\";
        // The search starts behind the drive's "C:\", which needs no creating. For "C:\shots\a\"
        // it creates "C:\shots" and then "C:\shots\a". CreateDirectory fails on a folder that
        // exists, and that result is ignored on purpose.
        for (size_t at = folder.find('\\', 3); at != std::string::npos;
             at = folder.find('\\', at + 1))
            CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
        return folder;
    }
    const std::string top = std::string(VLR_TEST_RES_DIR) + "..\\screenshots\\";
    CreateDirectoryA(top.c_str(), nullptr);
    std::string folder = top;
    // One level at a time: a road's folder holds one folder per test.
    size_t from = 0;
    // CreateDirectory makes only the last level of a path. For the road "import\Reads\2" this loop
    // makes "import" and "import\Reads", and the call after it makes the whole path.
    for (size_t at; (at = road.find('\\', from)) != std::string::npos; from = at + 1)
        CreateDirectoryA((top + road.substr(0, at)).c_str(), nullptr);
    folder += road + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

namespace {

// Tests of one road run side by side: each keeps its screenshots in a folder of its own.
std::string RoadOfTest(const std::string& road) {
    if (IsWholePath(road))
        return road;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return road;
    // A test of a table is named "<test>/<row>": a folder for the test, one below for the row.
    std::string name = test->name();
    // The slash becomes a folder level: the road "import" in the test "Reads/2" gives
    // "import\Reads\2". Outside a running test there is no name to add and the road is kept as it
    // is.
    std::replace(name.begin(), name.end(), '/', '\\');
    return road + "\\" + name;
}

} // namespace

RoadWizard::RoadWizard(const std::string& road) : road_(RoadOfTest(road)) {}

// The timer ends before the frame goes, so no tick looks at a frame that is being taken down.
// g_wizard is cleared only when it is still this wizard, because another one may have taken it
// over in its Open.
RoadWizard::~RoadWizard() {
    if (timer_)
        KillTimer(nullptr, timer_);
    if (g_wizard == this)
        g_wizard = nullptr;
    if (frame_ && frame_->GetSafeHwnd())
        frame_->DestroyWindow();
}

// May be called again on the same wizard: the old frame is destroyed and the pages count as not
// yet photographed, while the screenshot numbers, the handlers and the timer carry on. False when
// the frame cannot be created or the start page does not come in time.
bool RoadWizard::Open(int startPage) {
    if (frame_ && frame_->GetSafeHwnd())
        frame_->DestroyWindow();
    frame_.reset(new CDlgMainFrame());
    shot_.clear();
    frame_->SetStartPage(startPage);
    if (!frame_->Create())
        return false;
    frame_->ShowWindow(SW_SHOW);
    if (CWinApp* app = AfxGetApp())
        app->m_pMainWnd = frame_.get();
    // Set before the wait, so that a dialog coming up with the first page is already answered by
    // this wizard's handlers.
    g_wizard = this;
    // A timer without a window is delivered through the thread's message queue and called by
    // DispatchMessage. It therefore also runs inside the modal loop of a dialog, while the Click
    // that opened the dialog is still waiting in SendMessage.
    if (!timer_)
        timer_ = SetTimer(nullptr, 0, 50, OnTimer);
    return WaitForPage(startPage);
}

// The system passes no pointer of ours to a timer callback, hence the global g_wizard.
void CALLBACK RoadWizard::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (g_wizard)
        g_wizard->AnswerDialogs();
}

// Looks at the thread's visible dialogs and runs the first open handler whose control the dialog
// has. The main frame is passed over, being a dialog window as well. A dialog without a matching
// handler stays up.
void RoadWizard::AnswerDialogs() {
    std::vector<HWND> dialogs;
    EnumThreadWindows(GetCurrentThreadId(), CollectThreadDialog,
                      reinterpret_cast<LPARAM>(&dialogs));
    for (HWND dialog : dialogs) {
        if (frame_ && dialog == frame_->m_hWnd)
            continue;
        for (DialogHandler& handler : handlers_) {
            if (handler.done || !GetDlgItem(dialog, handler.controlId))
                continue;
            // Marked before the action runs: the action may open a further dialog, whose modal
            // loop lets the timer call this method again, and the same handler would then run a
            // second time.
            handler.done = true;
            SaveNumberedShot(
                dialog, road_, shotNumber_,
                WordsShotName(WindowText(dialog), "dialog" + std::to_string(handler.controlId)));
            handler.action(dialog);
            return; // the action may have ended the dialog: look again at the next tick
        }
    }
}

// Has to be called before the step that opens the dialog, since that step does not return until
// the dialog is closed. Each handler serves one dialog; registering the same id twice answers two
// such dialogs, in the order of registration.
void RoadWizard::OnDialog(int controlId, std::function<void(HWND)> action) {
    handlers_.push_back({controlId, std::move(action), false});
}

// True from the moment a handler was picked for its dialog, so already while its action is
// running.
bool RoadWizard::DialogSeen(int controlId) const {
    for (const DialogHandler& handler : handlers_)
        if (handler.controlId == controlId && handler.done)
            return true;
    return false;
}

// Handles the waiting messages at least once, also for a time of 0, and goes on until the time is
// over. Timers run from here too, so dialogs without a modal loop are answered as well.
void RoadWizard::Pump(DWORD milliseconds) {
    const DWORD until = GetTickCount() + milliseconds;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Asked anew for each message, because the one before may have changed the page.
            // IsDialogMessage gives the page its keyboard handling, such as Tab and the default
            // button, and has already dispatched what it takes.
            HWND page = Page();
            if (page && IsDialogMessageA(page, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Sleeps until a message arrives, for 10 ms at most, so that the end of the time is
        // noticed. The signed difference in the loop's condition stays right when the tick count
        // wraps: an end at 0x10 seen from 0xFFFFFFF0 is 32 ms away.
        if (milliseconds)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (static_cast<LONG>(until - GetTickCount()) > 0);
}

// Waits until the frame names the page as current and the page's window exists and is visible,
// pumping meanwhile because the page can only change through messages of this thread.
bool RoadWizard::WaitForPage(int pageId, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (CurrentPage() != pageId || !Page() || !IsWindowVisible(Page())) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Pump(20);
    }
    Pump();
    // insert reports true only for an id that is new in the set, so a page is photographed on its
    // first visit after Open and not again when the road returns to it.
    if (shot_.insert(pageId).second && frame_)
        SaveNumberedShot(frame_->GetSafeHwnd(), road_, shotNumber_, PageShotName(pageId));
    return true;
}

// Null before Open and when the frame has no page object for its current id; the callers test for
// it.
HWND RoadWizard::Page() const {
    if (!frame_)
        return nullptr;
    CWizardPage* page = frame_->GetPage(frame_->GetCurrentPageId());
    return page ? page->GetSafeHwnd() : nullptr;
}

HWND RoadWizard::Control(int id) const {
    return Page() ? GetDlgItem(Page(), id) : nullptr;
}

void RoadWizard::Click(int id) {
    HWND button = Control(id);
    EXPECT_NE(button, nullptr) << "no control " << id << " on page " << CurrentPage();
    if (!button)
        return;
    // What a click of the button sends its page; a disabled button takes no click.
    EXPECT_TRUE(IsWindowEnabled(button)) << "control " << id << " is disabled";
    if (!IsWindowEnabled(button))
        return;
    // Sent, not posted: the call returns when the page has finished its work, including the
    // dialogs it opened and the timer answered. A sent command would reach the page even from a
    // disabled button, so the state is checked above.
    SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    Pump();
}

void RoadWizard::SetText(int id, const std::string& text) {
    HWND control = Control(id);
    ASSERT_NE(control, nullptr) << id;
    SetWindowTextA(control, text.c_str());
    Pump();
}

// BM_CLICK goes to the control itself, which changes its check mark and then tells the page. Click
// only sends the notification and would leave the mark as it was.
void RoadWizard::Check(int id) {
    HWND control = Control(id);
    ASSERT_NE(control, nullptr) << id;
    SendMessageA(control, BM_CLICK, 0, 0);
    Pump();
}

// Replaces the selection. The row index -1 addresses all rows and clears them first; then each
// given row is selected and the first one also gets the focus. {2, 5} selects both and focuses 2,
// and an empty list leaves nothing selected.
void RoadWizard::SelectRows(int listId, const std::vector<int>& rows) {
    HWND list = Control(listId);
    ASSERT_NE(list, nullptr) << listId;
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    for (size_t i = 0; i < rows.size(); ++i) {
        item.state = LVIS_SELECTED | (i == 0 ? LVIS_FOCUSED : 0);
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(rows[i]),
                     reinterpret_cast<LPARAM>(&item));
    }
    Pump();
}

// Presses and releases a key on a control, with Ctrl held if asked. The messages themselves do not
// say whether Ctrl is down; code that handles them asks the thread's key state, which is why that
// table is changed for the time of the call.
void RoadWizard::Key(int id, UINT key, bool control) {
    HWND window = Control(id);
    ASSERT_NE(window, nullptr) << id;
    SetFocus(window);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE before = keys[VK_CONTROL];
    if (control) {
        // The high bit marks a key as held down. SetKeyboardState changes the table of this thread
        // only, not the real keyboard.
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
    }
    PostMessageA(window, WM_KEYDOWN, key, 1);
    // Bits 30 and 31 say that the key was down before and is now being released.
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
    // Through the modal loop's path: each message offered to PreTranslateMessage from the
    // window up to the main window first.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        bool taken = false;
        for (HWND w = msg.hwnd; w && !taken; w = GetParent(w)) {
            // Gives null for a window without an object of the class library, and the walk goes on
            // with its parent. The first object that takes the message ends the walk, and the
            // message is then not dispatched.
            CWnd* object = CWnd::FromHandlePermanent(w);
            if (object && object->PreTranslateMessage(&msg))
                taken = true;
            if (frame_ && w == frame_->m_hWnd)
                break;
        }
        if (!taken) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Put back only after the queue is empty, since the handlers read the state while the messages
    // are dispatched.
    if (control) {
        keys[VK_CONTROL] = before;
        SetKeyboardState(keys);
    }
}

// Finds the item by its whole text, without regard to case, searching from the first item on
// because of the start index -1.
void RoadWizard::Choose(int comboId, const std::string& text) {
    HWND combo = Control(comboId);
    ASSERT_NE(combo, nullptr) << comboId;
    const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_NE(at, CB_ERR) << text;
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // CB_SETCURSEL does not notify the parent, so the page would not learn of the choice without
    // this message.
    SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    Pump();
}

std::string RoadWizard::Text(int id) const {
    return WindowText(Control(id));
}

// Reads the control's own style bit. Unlike IsWindowVisible, it does not depend on whether the
// page around the control is shown.
bool RoadWizard::Visible(int id) const {
    HWND control = Control(id);
    return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE);
}

bool RoadWizard::Enabled(int id) const {
    HWND control = Control(id);
    return control && IsWindowEnabled(control);
}

// -1 tells a missing list from an empty one, which gives 0.
int RoadWizard::RowCount(int listId) const {
    HWND list = Control(listId);
    return list ? static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
}

std::string RoadWizard::Cell(int listId, int row, int column) const {
    char text[512] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(Control(listId), LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    return text;
}

std::string RoadWizard::ColumnCaption(int listId, int column) const {
    char text[256] = {};
    LVCOLUMNA caption{};
    caption.mask = LVCF_TEXT;
    caption.pszText = text;
    caption.cchTextMax = sizeof text;
    SendMessageA(Control(listId), LVM_GETCOLUMNA, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&caption));
    return text;
}

// Each search starts behind the row found last, from -1 for the top, and gives -1 after the last
// selected row. The rows therefore come in ascending order.
std::vector<int> RoadWizard::SelectedRows(int listId) const {
    std::vector<int> rows;
    HWND list = Control(listId);
    int at = -1;
    while (list && (at = static_cast<int>(SendMessageA(
                        list, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED))) >= 0)
        rows.push_back(at);
    return rows;
}

std::vector<std::string> RoadWizard::Items(int comboId) const {
    std::vector<std::string> items;
    HWND combo = Control(comboId);
    const int count = combo ? static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// Empty when the combo box is missing or has no item chosen.
std::string RoadWizard::Chosen(int comboId) const {
    HWND combo = Control(comboId);
    const LRESULT at = combo ? SendMessageA(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    char text[256] = {};
    if (at != CB_ERR)
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

// Saved under the bare name without a number, so a second picture of the same name goes to the
// same file.
bool RoadWizard::Shot(const std::string& name) {
    if (!frame_ || !frame_->GetSafeHwnd())
        return false;
    return SaveWindowScreenshot(frame_->m_hWnd, RoadShotFolder(road_) + name + ".png");
}

namespace {

// This process's environment block with TEMP and TMP of the program's own.
std::string EnvironmentWithTemp(const std::string& tempFolder) {
    std::map<std::string, std::string> variables;
    if (char* block = GetEnvironmentStringsA()) {
        for (const char* v = block; *v; v += strlen(v) + 1) {
            const std::string entry(v);
            // The search starts at the second character because Windows keeps entries whose names
            // begin with an equals sign: "=C:=C:\work" has to split into "=C:" and "C:\work", not
            // into an empty name and the rest.
            const size_t equals = entry.find('=', 1);
            if (equals != std::string::npos)
                variables[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        FreeEnvironmentStringsA(block);
    }
    // Windows treats variable names alike whatever their case, but the map does not: a "Temp" left
    // in it would stand beside the new "TEMP".
    for (auto it = variables.begin(); it != variables.end();) {
        if (_stricmp(it->first.c_str(), "TEMP") == 0 || _stricmp(it->first.c_str(), "TMP") == 0)
            it = variables.erase(it);
        else
            ++it;
    }
    std::string temp = tempFolder;
    if (!temp.empty() && temp.back() == '\\')
        temp.pop_back();
    variables["TEMP"] = temp;
    variables["TMP"] = temp;
    std::string environment;
    // Each entry ends with a null of its own, and the further null after the loop closes the block
    // as CreateProcess expects it.
    for (const auto& v : variables)
        environment += v.first + "=" + v.second + '\0';
    environment += '\0';
    return environment;
}

} // namespace

RoadProgram::RoadProgram(const std::string& programFolder, const std::string& tempFolder,
                         const std::string& road, const std::string& arguments,
                         const std::string& logPath)
    : process_(programFolder, arguments, EnvironmentWithTemp(tempFolder), logPath),
      road_(RoadOfTest(road)) {}

// Looks for a visible dialog that has no static text of id 0xFFFF and neither parent nor owner,
// and remembers it for the other methods. Null when the process was not started, ends, or shows
// none in time.
HWND RoadProgram::WaitForMainWindow(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (process_.Started() && GetTickCount() - start <= timeoutMs) {
        ProcessWindows windows{process_.Id(), {}};
        EnumWindows(CollectProcessDialog, reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows.found)
            // The main window holds the pages; a message box holds its text (0xFFFF).
            if (!GetDlgItem(window, 0xFFFF) && !GetParent(window)) {
                main_ = window;
                return main_;
            }
        // This wait is also the pause between two looks, and it ends the loop as soon as the
        // process does.
        if (process_.Ended(50))
            break;
    }
    return nullptr;
}

// Finds the main window first if that has not been done. That wait and the one for the page each
// have the whole timeout, so a call can take about twice as long.
bool RoadProgram::WaitForPage(int pageId, DWORD timeoutMs) {
    const WizardPageInfo* info = FindWizardPage(pageId);
    if (!info || (!main_ && !WaitForMainWindow(timeoutMs)))
        return false;
    const std::string caption = PageCaption(pageId);
    const DWORD start = GetTickCount();
    for (;;) {
        // The page's banner and default button, and the caption the page gave the window.
        HWND banner = Control(info->bannerId);
        HWND next = Control(info->nextId);
        const std::string title = WindowText(main_);
        // The title only has to end with the page's caption. With the title "Title - Start" and
        // the caption "Start" the comparison begins at 13 - 5 = 8. The length test comes first, as
        // the subtraction would wrap for a title shorter than the caption.
        const bool captionFits = caption.empty() || (title.size() >= caption.size() &&
                                                     title.compare(title.size() - caption.size(),
                                                                   caption.size(), caption) == 0);
        // The parent of the button is the page; its visibility counts, since the controls of a
        // hidden page can be found by id too.
        if (banner && next && IsWindowVisible(GetParent(next)) && captionFits)
            break;
        if (GetTickCount() - start > timeoutMs || process_.Ended(50))
            return false;
    }
    if (shot_.insert(pageId).second) {
        Sleep(200); // let the page paint itself
        SaveNumberedShot(main_, road_, shotNumber_, PageShotName(pageId));
    }
    return true;
}

HWND RoadProgram::Control(int id) const {
    return FindBelow(main_, id);
}

// Posted, not sent: the page may answer with a modal message box, and a sent message would not
// return until that box is closed, which is the next step of this same test.
void RoadProgram::Click(int id) {
    HWND button = Control(id);
    EXPECT_NE(button, nullptr) << "no control " << id;
    if (button)
        PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
}

std::string RoadProgram::Text(int id, HWND dialog) const {
    // Another process's control gives its present text only when asked (an edit typed into,
    // a combo box's chosen item).
    char text[1024] = {};
    DWORD_PTR length = 0;
    // Given up after 5 seconds or when the program hangs; the text is then empty. Without a dialog
    // the control is looked for below the main window.
    if (HWND control = ControlIn(dialog, id))
        SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                            SMTO_ABORTIFHUNG, 5000, &length);
    return text;
}

namespace {

// Sets the flag at the first child that is neither a button nor a static control. Icons are static
// controls too, so a message box leaves the flag unset.
BOOL CALLBACK FindInputControl(HWND child, LPARAM found) {
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    if (_stricmp(name, "Button") != 0 && _stricmp(name, "Static") != 0) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

// A message box holds its text (0xFFFF), buttons and an icon, nothing else: a dialog of the
// program may have an unnamed label (0xFFFF) too, but also edits, lists or combo boxes.
bool IsMessageBox(HWND window) {
    if (!GetDlgItem(window, 0xFFFF))
        return false;
    bool input = false;
    EnumChildWindows(window, FindInputControl, reinterpret_cast<LPARAM>(&input));
    return !input;
}

} // namespace

// Takes one look without waiting. The text is written only when a box is found, and the caller may
// pass null for it.
HWND RoadProgram::MessageBoxUp(std::string* text) const {
    ProcessWindows windows{process_.Id(), {}};
    EnumWindows(CollectProcessDialog, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows.found)
        if (IsMessageBox(window)) {
            HWND body = GetDlgItem(window, 0xFFFF);
            if (text)
                *text = WindowText(body);
            return window;
        }
    return nullptr;
}

// Waits for a message box, photographs it, presses the given button and returns the box's text;
// empty when no box came in time or the process ended. With a timeout of 0 a box already up is
// still answered, which the assertions below use to put its text into their failure message. After
// the button it waits up to 200 times 50 ms, 10 seconds, for the box to go; otherwise MessageBoxUp
// could find the same box again.
std::string RoadProgram::AnswerMessageBox(DWORD timeoutMs, int button) {
    const DWORD start = GetTickCount();
    std::string text;
    HWND box = nullptr;
    while (!(box = MessageBoxUp(&text))) {
        if (GetTickCount() - start > timeoutMs || process_.Ended(50))
            return std::string();
    }
    Sleep(200); // let the box paint itself
    SaveNumberedShot(box, road_, shotNumber_, "message-" + WordsShotName(text, "box"));
    PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
    // Gone before the next box is looked for.
    for (int i = 0; i < 200 && IsWindow(box) && IsWindowVisible(box); ++i)
        Sleep(50);
    return text;
}

// Posted, so that the key goes through the program's own message loop with its handling of dialog
// and shortcut keys, which a sent message would pass by.
void RoadProgram::Key(int id, UINT key) {
    HWND window = Control(id);
    EXPECT_NE(window, nullptr) << "no control " << id;
    if (!window)
        return;
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

void RoadProgram::KeyOnMainWindow(UINT key, bool alt) {
    ASSERT_NE(main_, nullptr);
    // Bit 29: the Alt key is down.
    const LPARAM down = alt ? 0x20000001 : 1;
    PostMessageA(main_, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, down);
    // Adds the bits for "was down" and "released" to the flags of the press: 0xC0000001 for a
    // plain key, 0xE0000001 with Alt.
    PostMessageA(main_, alt ? WM_SYSKEYUP : WM_KEYUP, key, down | 0xC0000000);
}

// Only asks the window to close and returns at once, so that a test can answer a question the
// program puts up before it ends. Close is for the case where no such question is expected.
void RoadProgram::CloseBox() {
    if (main_)
        PostMessageA(main_, WM_CLOSE, 0, 0);
}

DWORD RoadProgram::Close() {
    CloseBox();
    return WaitForExit();
}

DWORD RoadProgram::WaitForExit(DWORD timeoutMs) {
    return process_.WaitForExit(timeoutMs);
}

} // namespace testing_support

namespace testing_support {

namespace {

// Memory in another process, for the messages whose pointers the system does not carry
// across processes.
class RemoteBuffer {
public:
    // Reserves the block in the other process. When that fails the address stays null, and Write
    // and Read then report false, so callers need no check of their own. The process handle is
    // borrowed and has to stay open as long as the buffer exists.
    RemoteBuffer(HANDLE process, size_t size)
        : process_(process), address_(VirtualAllocEx(process, nullptr, size,
                                                     MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    ~RemoteBuffer() {
        // MEM_RELEASE demands a size of 0 and gives back the whole block.
        if (address_)
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    }
    // A copy would release the same block a second time.
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    char* Address(size_t offset = 0) const { return static_cast<char*>(address_) + offset; }
    // Succeeds only when every byte was written; Read keeps the same rule.
    bool Write(size_t offset, const void* bytes, size_t size) const {
        SIZE_T written = 0;
        return address_ && WriteProcessMemory(process_, Address(offset), bytes, size, &written) &&
               written == size;
    }
    bool Read(size_t offset, void* bytes, size_t size) const {
        SIZE_T read = 0;
        return address_ && ReadProcessMemory(process_, Address(offset), bytes, size, &read) &&
               read == size;
    }

private:
    HANDLE process_;
    void* address_;
};

// Sent with a bound, so that a program stuck in a modal loop of another thread cannot hold
// the test.
LRESULT SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    // -1 is also what list and combo box messages answer for an error, CB_ERR for one, so callers
    // can treat a timeout and a refusal alike.
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, 10000, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

// The folder picker of the process: a dialog of its own holding a tree of folders.
HWND FolderPickerOf(DWORD processId) {
    ProcessWindows windows{processId, {}};
    EnumWindows(CollectProcessDialog, reinterpret_cast<LPARAM>(&windows));
    // The tree has to be a direct child of the dialog, as FindWindowEx does not look any deeper.
    for (HWND window : windows.found)
        if (FindWindowExA(window, nullptr, WC_TREEVIEWA, nullptr))
            return window;
    return nullptr;
}

// The text a list or tree gives into its item record's buffer: record and buffer in the
// window's process.
template <typename Item>
std::string TextThrough(HANDLE process, HWND window, UINT message, WPARAM wParam, Item item,
                        LPSTR Item::*text, int Item::*size) {
    constexpr int kTextSize = 512;
    // One block holds both: the record at offset 0 and the text right behind it. The record is
    // copied byte by byte with its pointers, so both processes must have the same pointer size.
    RemoteBuffer buffer(process, sizeof item + kTextSize);
    // This is an address in the other process; it is passed on in the record and must not be read
    // through here.
    item.*text = buffer.Address(sizeof item);
    item.*size = kTextSize;
    char read[kTextSize] = {};
    // The single zero byte makes the remote text empty beforehand, so a message that is not
    // answered gives an empty string.
    if (!window || !buffer.Write(0, &item, sizeof item) || !buffer.Write(sizeof item, read, 1))
        return std::string();
    SendBounded(window, message, wParam, reinterpret_cast<LPARAM>(buffer.Address()));
    // One byte less than the buffer, whose zeros then always end the text: at most 511 characters
    // come back.
    if (!buffer.Read(sizeof item, read, kTextSize - 1))
        return std::string();
    return read;
}

std::string TreeItemText(HANDLE process, HWND tree, HTREEITEM at) {
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = at;
    return at ? TextThrough(process, tree, TVM_GETITEMA, 0, item, &TVITEMA::pszText,
                            &TVITEMA::cchTextMax)
              : std::string();
}

// Item handles are plain values that come back as the message's result, so no remote memory is
// needed for them.
HTREEITEM TreeItem(HWND tree, UINT relation, HTREEITEM from) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
}

// The item's child of that name (without case), the item opened first as the operator opens
// it, so that the picker fills it in; null when it has none.
HTREEITEM TreeChildNamed(HANDLE process, HWND tree, HTREEITEM parent, const std::string& name) {
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    for (HTREEITEM child = TreeItem(tree, TVGN_CHILD, parent); child;
         child = TreeItem(tree, TVGN_NEXT, child))
        if (_stricmp(TreeItemText(process, tree, child).c_str(), name.c_str()) == 0)
            return child;
    return nullptr;
}

} // namespace

// Recognises the dialog by a control it contains, passing over the main window. Null when the time
// is over or the process ended.
HWND RoadProgram::WaitForDialog(int controlId, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        ProcessWindows windows{process_.Id(), {}};
        EnumWindows(CollectProcessDialog, reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows.found) {
            if (window == main_ || !GetDlgItem(window, controlId))
                continue;
            Sleep(200); // let the dialog paint itself
            // The set also holds the ids of photographed pages; the negative sign keeps a control
            // id from meeting a page id of the same number.
            if (shot_.insert(-controlId).second)
                SaveNumberedShot(
                    window, road_, shotNumber_,
                    WordsShotName(WindowText(window), "dialog" + std::to_string(controlId)));
            return window;
        }
        if (GetTickCount() - start > timeoutMs || process_.Ended(50))
            return nullptr;
    }
}

// With a dialog only its direct children are searched, without one everything below the main
// window.
HWND RoadProgram::ControlIn(HWND dialog, int id) const {
    return dialog ? GetDlgItem(dialog, id) : Control(id);
}

void RoadProgram::ClickIn(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    EXPECT_NE(button, nullptr) << "no control " << id;
    if (button)
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
}

// Needs no look at the process: its windows go with it, and IsWindow then turns false.
bool RoadProgram::WaitUntilGone(HWND dialog, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (IsWindow(dialog) && IsWindowVisible(dialog)) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
    return true;
}

namespace {

// The combo's item selected, then the notification the operator's choice sends its parent.
void SelectComboItem(HWND combo, LRESULT at) {
    // Sent, so that the choice is in place before the parent handles the notification. The
    // notification is posted, as in Click, because the parent may open a modal dialog over it.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    PostMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

} // namespace

void RoadProgram::Choose(int comboId, const std::string& text, HWND dialog) {
    HWND combo = ControlIn(dialog, comboId);
    ASSERT_NE(combo, nullptr) << "no control " << comboId;
    const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_NE(at, CB_ERR) << text;
    SelectComboItem(combo, at);
}

// Finds the item by the value stored with it, which does not depend on the program's language as
// the item's text may. The first item with that value is taken, and the test fails when there is
// none.
void RoadProgram::ChooseData(int comboId, LPARAM data, HWND dialog) {
    HWND combo = ControlIn(dialog, comboId);
    ASSERT_NE(combo, nullptr) << "no control " << comboId;
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
            SelectComboItem(combo, i);
            return;
        }
    ADD_FAILURE() << "no item of data " << data << " in combo " << comboId;
}

void RoadProgram::SelectRow(int listId, int row) {
    HWND list = Control(listId);
    ASSERT_NE(list, nullptr) << "no control " << listId;
    // The record is reached through a pointer that Windows does not carry over for this message,
    // so it has to lie in the program's memory.
    RemoteBuffer remote(process_.Handle(), sizeof(LVITEMA));
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ASSERT_TRUE(remote.Write(0, &item, sizeof item));
    // The state is still 0 under a mask for selection and focus, and the row -1 means all rows:
    // this clears the old selection. The message has been handled when the call returns, so the
    // same block can take the second record.
    SendBounded(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                reinterpret_cast<LPARAM>(remote.Address()));
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    ASSERT_TRUE(remote.Write(0, &item, sizeof item));
    SendBounded(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                reinterpret_cast<LPARAM>(remote.Address()));
}

bool RoadProgram::Enabled(int id) const {
    HWND control = Control(id);
    return control && IsWindowEnabled(control);
}

bool RoadProgram::Visible(int id) const {
    HWND control = Control(id);
    return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE);
}

// Windows itself carries the string of WM_SETTEXT into the other process, so this needs no remote
// buffer.
void RoadProgram::SetText(int id, const std::string& text, HWND dialog) {
    HWND control = ControlIn(dialog, id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    // An edit control tells its parent of the change itself.
    if (control)
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// -1 when the list is missing or does not answer in time.
int RoadProgram::RowCount(int listId) const {
    HWND list = Control(listId);
    return list ? static_cast<int>(SendBounded(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
}

// LVM_GETITEMTEXT takes the row from its parameter and the column from the record's iSubItem.
std::string RoadProgram::Cell(int listId, int row, int column) const {
    LVITEMA item{};
    item.iSubItem = column;
    return TextThrough(process_.Handle(), Control(listId), LVM_GETITEMTEXTA,
                       static_cast<WPARAM>(row), item, &LVITEMA::pszText, &LVITEMA::cchTextMax);
}

// Waits for the folder picker, goes to the folder in its tree, presses OK and waits for the picker
// to close. A picker that never comes only gives false; a folder that cannot be reached or is not
// accepted also adds a test failure.
bool RoadProgram::ChooseFolder(const std::string& folder, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    HWND picker = nullptr;
    while (!(picker = FolderPickerOf(process_.Id()))) {
        if (GetTickCount() - start > timeoutMs || process_.Ended(50))
            return false;
    }
    // The drive by the picker's own selection message, as its owner selects a folder; below
    // it each folder of the path opened and the last one selected in the tree. (A folder
    // that changes while the picker is up, as TEMP does, no longer matches what the picker
    // listed, so the message cannot select it.)
    const std::string drive = folder.substr(0, 3);
    RemoteBuffer buffer(process_.Handle(), drive.size() + 1);
    if (folder.size() < 3 || folder.compare(1, 2, ":\\") != 0 ||
        !buffer.Write(0, drive.c_str(), drive.size() + 1)) {
        ADD_FAILURE() << "not a folder of a drive: " << folder;
        return false;
    }
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(picker, BFFM_SETSELECTIONA, TRUE,
                        reinterpret_cast<LPARAM>(buffer.Address()), SMTO_NORMAL, 10000, &ignored);
    HWND tree = FindWindowExA(picker, nullptr, WC_TREEVIEWA, nullptr);
    // The drive just selected is the tree's current item and the start of the walk.
    HTREEITEM item = TreeItem(tree, TVGN_CARET, nullptr);
    std::string name;
    // For "C:\am1\new" the first name starts at 3 and is "am1"; the next start is 3 + 3 + 1 = 7
    // and gives "new"; the one after, 11, lies behind the 10 characters and ends the loop. A
    // backslash at the end adds no empty name. When an item is missing the loop stops with its
    // name kept for the failure message.
    for (size_t from = 3; item && from < folder.size(); from += name.size() + 1) {
        const size_t end = folder.find('\\', from);
        name = folder.substr(from, end == std::string::npos ? std::string::npos : end - from);
        item = TreeChildNamed(process_.Handle(), tree, item, name);
    }
    if (!item) {
        ADD_FAILURE() << "the picker does not show " << name << " of " << folder;
        return false;
    }
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    HWND ok = GetDlgItem(picker, IDOK);
    // Allows the picker 100 times 50 ms, 5 seconds, to enable OK. After that the current item is
    // compared as well, since OK would otherwise confirm whichever folder is selected then.
    for (int i = 0; i < 100 && !(ok && IsWindowEnabled(ok)); ++i)
        Sleep(50);
    if (!ok || !IsWindowEnabled(ok) || TreeItem(tree, TVGN_CARET, nullptr) != item) {
        ADD_FAILURE() << "the picker does not take " << folder;
        return false;
    }
    Sleep(200); // let the tree paint itself
    SaveNumberedShot(picker, road_, shotNumber_, "folder");
    PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    for (int i = 0; i < 200 && IsWindow(picker) && IsWindowVisible(picker); ++i)
        Sleep(50);
    return !IsWindowVisible(picker);
}

// Lets the page that holds the control receive files as if dropped on it. False when the control
// is missing, the block cannot be filled or the page does not answer in time.
bool RoadProgram::Drop(int controlId, const std::vector<std::string>& paths) {
    HWND control = Control(controlId);
    if (!control)
        return false;
    // The paths stand one after another, each with its null, and one more null ends the list.
    std::string files;
    for (const std::string& p : paths)
        files += p + '\0';
    files += '\0';
    DROPFILES header{};
    // The offset from the start of the block to the list, which follows the header directly. The
    // header's wide flag stays 0, so the paths are read as ANSI text.
    header.pFiles = sizeof header;
    // A drop handle is global memory of the receiving process: a fixed block of its address
    // space is one it can lock and read. Its release of the handle cannot free memory no heap
    // of its own gave out; the block goes here, once the page has handled the drop.
    RemoteBuffer block(process_.Handle(), sizeof header + files.size());
    if (!block.Write(0, &header, sizeof header) ||
        !block.Write(sizeof header, files.data(), files.size()))
        return false;
    return SendBounded(GetParent(control), WM_DROPFILES, reinterpret_cast<WPARAM>(block.Address()),
                       0) != -1;
}

std::string RoadProgram::Chosen(int comboId, HWND dialog) const {
    HWND combo = ControlIn(dialog, comboId);
    const LRESULT at = combo ? SendBounded(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    // CB_GETLBTEXT takes no buffer size, so the length is asked first: up to 1023 characters and
    // the null fit into the 1024 below. A negative index covers a missing combo box, no choice and
    // a timeout.
    if (at < 0 || SendBounded(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) >= 1024)
        return std::string();
    // Asked in wide characters: the answer is converted once, here, whatever the program's
    // own character set.
    wchar_t text[1024] = {};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(combo, CB_GETLBTEXT, static_cast<WPARAM>(at),
                             reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000, &result))
        return std::string();
    char narrow[2048] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

// Takes the next number of the road, and the name is brought into the form of the others: "Media
// List" is saved as "media-list" behind its number.
bool RoadProgram::Shot(const std::string& name) {
    Sleep(200); // let the page paint itself
    return SaveNumberedShot(main_, road_, shotNumber_, WordsShotName(name, "shot"));
}

// Writes a model below the given program folder, which must end with a backslash, as the returned
// path does. Named kRoadModelName, the folder serves the installed printers of kRoadDriver.
// Nothing here removes it again.
std::string MakeProgramModel(const std::string& programFolder, const std::string& baseName,
                             const std::string& baseMed, const InfoPairs& extra) {
    const std::string model = programFolder + kRoadModelName + "\\";
    CreateDirectoryA(model.c_str(), nullptr);
    InfoPairs pairs = {{"DriverName", kRoadDriver},
                       {"MEDHeader", kFixtureHeaderId},
                       {"BaseMEDName", baseName},
                       {"MediaArcVersion", "05"},
                       {"MITID", "10"}};
    pairs.insert(pairs.end(), extra.begin(), extra.end());
    WriteInfoFile(model + "prn_info", pairs);
    WriteFileBytes(model + baseName, baseMed);
    return model;
}

// Goes from the start page through the printer selection to the operation's first page; an empty
// printer name keeps the one already chosen. The assertions leave only this function, so a caller
// that must not go on after a failure has to check for it. The same holds for the helpers below
// that use ASSERT.
void WalkToOperation(RoadProgram& vlr, int topButton, int firstPage, const std::string& printer) {
    ASSERT_TRUE(vlr.Started());
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_TOP)) << vlr.AnswerMessageBox(0);
    vlr.Click(topButton);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_PRINTER_SELECT));
    if (!printer.empty())
        ASSERT_NO_FATAL_FAILURE(vlr.Choose(IDC_SELECT_PRINTER, printer));
    vlr.Click(IDC_SELECT_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(firstPage, 60000)) << vlr.AnswerMessageBox(0);
}

void ExecuteMediaListUpdate(RoadProgram& vlr) {
    vlr.Click(IDC_MEDIA_LIST_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    vlr.Click(IDC_UPDATE_EXECUTE);
    // The two boxes have to be answered in this order: first the question whether to update, then
    // the report that the table was sent.
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedText(IDS_CONFIRM_LIST_UPDATE));
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedText(IDS_UPDATED_TABLE_SENT));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_TOP, 60000)) << vlr.AnswerMessageBox(0);
}

// Answers each message box on the way to the page and returns their texts in the order they came.
std::vector<std::string> AnswerUntil(RoadProgram& vlr, int page, DWORD timeoutMs) {
    std::vector<std::string> texts;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        if (vlr.MessageBoxUp()) {
            texts.push_back(vlr.AnswerMessageBox(0));
            continue;
        }
        // The short wait of 100 ms brings the loop back to the boxes quickly. A box may stand over
        // a page that is already there, so the page counts as reached only when no box is up.
        if (vlr.WaitForPage(page, 100) && !vlr.MessageBoxUp())
            return texts;
    }
    ADD_FAILURE() << "page " << page << " did not come";
    return texts;
}

// From the user media page: picks the first category, has the finder look for a weight of 240 and
// takes its result as the base medium. The messages before the name page are answered without
// checking their texts.
void ChooseBaseMediumByWeight(RoadProgram& vlr) {
    vlr.Click(IDC_USER_MEDIA_ADD);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_BASE_MEDIA, 60000)) << vlr.AnswerMessageBox(0);
    vlr.SelectRow(IDC_BASE_CATEGORIES, 0);
    vlr.Click(IDC_BASE_FIND);
    HWND finder = vlr.WaitForDialog(IDC_INFO_RANGE);
    ASSERT_NE(finder, nullptr);
    vlr.SetText(IDC_INFO_WEIGHT, "240", finder);
    vlr.ClickIn(finder, IDC_INFO_OK);
    ASSERT_TRUE(vlr.WaitUntilGone(finder));
    vlr.AnswerMessageBox(); // the base medium found
    vlr.Click(IDC_USER_MEDIA_NEXT);
    AnswerUntil(vlr, IDD_PAGE_USER_MEDIA_NAME);
}

// Names the medium and selects roll paper as its source, ending on the device adjustment page. The
// ASCII name is filled in only when its field accepts input. The source is chosen by its data
// value, not by its label.
void DefineOnTheRoll(RoadProgram& vlr, const std::string& panelName) {
    vlr.SetText(IDC_NAME_PANEL, panelName);
    if (vlr.Enabled(IDC_NAME_ASCII))
        vlr.SetText(IDC_NAME_ASCII, panelName);
    vlr.Click(IDC_NAME_NEXT);
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedFormat(IDS_REGISTER_LOAD_PAPER, panelName.c_str()));
    HWND sources = vlr.WaitForDialog(IDC_PAPER_SOURCE);
    ASSERT_NE(sources, nullptr);
    vlr.ChooseData(IDC_PAPER_SOURCE, kPaperSourceRollPaper, sources);
    vlr.ClickIn(sources, IDOK);
    ASSERT_TRUE(vlr.WaitUntilGone(sources));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_MIT_PARAMETER, 60000)) << vlr.AnswerMessageBox(0);
}

// Expects exactly one medium in the export list and returns its name. EXPECT is used throughout
// because the ASSERT macros cannot stand in a function that returns a value.
std::string ExportFirstUserMedium(RoadProgram& vlr, const std::string& folder) {
    vlr.Click(IDC_USER_MEDIA_EXPORT);
    EXPECT_TRUE(vlr.WaitForPage(IDD_PAGE_SAVE_AM1));
    EXPECT_EQ(vlr.RowCount(IDC_EXPORT_LIST), 1);
    // Read before the export, because the program leaves this page once the message is answered.
    const std::string name = vlr.Cell(IDC_EXPORT_LIST, 0, 0);
    vlr.SetText(IDC_EXPORT_FOLDER, folder);
    vlr.Click(IDC_EXPORT_SAVE);
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedText(IDS_EXPORT_DONE));
    EXPECT_TRUE(vlr.WaitForPage(IDD_PAGE_USER_MEDIA)) << vlr.AnswerMessageBox(0);
    return name;
}

void ImportArchiveFrom(RoadProgram& vlr, const std::string& folder, const std::string& archive,
                       const std::string& panelName) {
    ImportArchivesFrom(vlr, folder, {{archive, panelName}});
}

// The archives must be given in the order the page lists them, since each row is compared with the
// pair at the same place.
void ImportArchivesFrom(RoadProgram& vlr, const std::string& folder,
                        const std::vector<std::pair<std::string, std::string>>& archives) {
    vlr.Click(IDC_USER_MEDIA_IMPORT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_SELECT_AM1)) << vlr.AnswerMessageBox(0);
    vlr.Click(IDC_ARCHIVE_BROWSE);
    ASSERT_TRUE(vlr.ChooseFolder(folder));
    const int count = static_cast<int>(archives.size());
    // The list may still be filling when the picker has closed, so the expected number of rows
    // gets up to 5 seconds. The assertion after the loop decides.
    for (int i = 0; i < 100 && vlr.RowCount(IDC_ARCHIVE_LIST) != count; ++i)
        Sleep(50);
    ASSERT_EQ(vlr.RowCount(IDC_ARCHIVE_LIST), count) << vlr.Text(IDC_ARCHIVE_FOLDERS);
    EXPECT_EQ(vlr.Text(IDC_ARCHIVE_FOLDERS), folder);
    for (int row = 0; row < count; ++row) {
        EXPECT_EQ(vlr.Cell(IDC_ARCHIVE_LIST, row, 1), archives[row].first);
        EXPECT_EQ(vlr.Cell(IDC_ARCHIVE_LIST, row, 3), archives[row].second);
    }
    vlr.Shot("listed");
    ASSERT_TRUE(vlr.Enabled(IDC_ARCHIVE_NEXT));
    vlr.Click(IDC_ARCHIVE_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION)) << vlr.AnswerMessageBox(0);
    vlr.Click(IDC_UPDATE_EXECUTE);
    ASSERT_EQ(vlr.AnswerMessageBox(), LoadedText(IDS_UPDATED_TABLE_SENT));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_USER_MEDIA)) << vlr.AnswerMessageBox(0);
}

// Adds one entry per file, path and size, such as "C:\t\a.am1 120", going down into subfolders.
// Sets taken before and after a step then differ for files that were added, removed or changed in
// size. The folder needs its trailing backslash, and one that does not exist adds nothing.
void FilesBelow(const std::string& folder, std::set<std::string>& files) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = data.cFileName;
        // These two name the folder itself and its parent; following them would never end.
        if (name == "." || name == "..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            FilesBelow(folder + name + "\\", files);
        else
            files.insert(folder + name + " " + std::to_string(data.nFileSizeLow));
    } while (FindNextFileA(search, &data));
    FindClose(search);
}

} // namespace testing_support
