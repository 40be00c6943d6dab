// The wizard of a road test, made in this process: the program's main window over the
// program's language library, driven by control ids as the operator drives it (buttons
// pressed, texts typed, list rows selected), each page awaited by its id with a bounded wait
// and shot once when it first comes up (build/screenshots/<road>/). Dialogs that a click
// opens modally are answered by handlers the test registers, run from a timer of this thread
// while the dialog's own loop runs; message boxes are the seam recorder's.
//
// RoadProgram (below) is the other form: VLR.exe itself in a program folder and TEMP of its
// own, awaited and pressed from outside the process.
#pragma once

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/ProgramRun.h"
#include "ui/DlgMainFrame.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Where the screenshots of a road go: build/screenshots/<road>/ (a road may name a
// sub-folder: "<road>\\<test>"), or the folder a road names by its whole path; made when
// needed.
std::string RoadShotFolder(const std::string& road);

class RoadWizard {
public:
    // road names the screenshot folder.
    explicit RoadWizard(const std::string& road);
    ~RoadWizard();
    RoadWizard(const RoadWizard&) = delete;
    RoadWizard& operator=(const RoadWizard&) = delete;

    // Makes the main window (modeless, shown) on the start page; false when it cannot.
    bool Open(int startPage = 100);
    CDlgMainFrame& Frame() { return *frame_; }

    // Pumps until the page is shown, at most timeoutMs; the first time a page comes up its
    // screenshot is saved. False on time-out.
    bool WaitForPage(int pageId, DWORD timeoutMs = 10000);
    int CurrentPage() const { return frame_->GetCurrentPageId(); }
    HWND Page() const;
    HWND Control(int id) const; // on the current page; null when it has none

    // What the operator does on the current page. Click returns once the click's handler
    // has returned (a modal dialog it opens is answered by the handlers meanwhile).
    void Click(int id);
    void SetText(int id, const std::string& text);
    void Check(int id); // a radio button or check box, as a click leaves it
    // The rows of a list control selected, exactly those; the focus on the first of them.
    void SelectRows(int listId, const std::vector<int>& rows);
    // A key pressed on the control, through the modal loop's path (PreTranslateMessage).
    void Key(int id, UINT key, bool control = false);
    // The combo box's item of that text chosen, as the operator's choice notifies the page.
    void Choose(int comboId, const std::string& text);

    std::string Text(int id) const;
    bool Visible(int id) const;
    bool Enabled(int id) const;
    int RowCount(int listId) const;
    std::string Cell(int listId, int row, int column) const;
    // The caption of a list view's column.
    std::string ColumnCaption(int listId, int column) const;
    std::vector<int> SelectedRows(int listId) const;
    std::vector<std::string> Items(int comboId) const;
    std::string Chosen(int comboId) const; // the selected item's text, empty for none

    // A modal dialog that a click opens: when a visible dialog of this thread has a control
    // with that id, action runs on it once.
    void OnDialog(int controlId, std::function<void(HWND dialog)> action);
    bool DialogSeen(int controlId) const;

    void Pump(DWORD milliseconds = 0);
    // The main window's screenshot under that name (".png" added); false when not saved.
    bool Shot(const std::string& name);

private:
    struct DialogHandler {
        int controlId;
        std::function<void(HWND)> action;
        bool done;
    };
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void AnswerDialogs();

    std::string road_;
    std::unique_ptr<CDlgMainFrame> frame_;
    std::set<int> shot_;
    int shotNumber_ = 0;
    std::vector<DialogHandler> handlers_;
    UINT_PTR timer_ = 0;
};

// VLR.exe started in a program folder of its own with a TEMP folder of its own. The
// process's windows are found from outside by their control ids: a page by its banner and
// default button (the wizard's page table) and the caption it gives the main window (its
// string read from the current resource library, so the test holds the program's one). Every wait
// is bounded and ends early when the process ends. The tests that run it take the CTest locks on
// the names it touches (the single-instance mutexes, the printer queues, the driver folder).
class RoadProgram {
public:
    // programFolder holds VLR.exe and what it needs; tempFolder becomes its TEMP and TMP;
    // logPath, when given, gets its standard output and error (ProgramProcess).
    RoadProgram(const std::string& programFolder, const std::string& tempFolder,
                const std::string& road, const std::string& arguments = "",
                const std::string& logPath = "");

    bool Started() const { return process_.Started(); }
    // The main window once it is shown; null when the process ends first or on time-out.
    HWND WaitForMainWindow(DWORD timeoutMs = 30000);
    // Waits until the main window shows that page, saving its screenshot the first time.
    bool WaitForPage(int pageId, DWORD timeoutMs = 15000);
    HWND Control(int id) const; // anywhere below the main window
    // Posted, so that a message box or dialog the click opens never blocks the test.
    void Click(int id);
    // What the control holds, asked of the control itself; below the main window, or below
    // the dialog given.
    std::string Text(int id, HWND dialog = nullptr) const;
    // A visible message box of the process (text and caption), null when none is up.
    HWND MessageBoxUp(std::string* text = nullptr) const;
    // Waits for a message box, saves its screenshot and presses the button (OK unless told);
    // its text, empty when none came up in time.
    std::string AnswerMessageBox(DWORD timeoutMs = 60000, int button = IDOK);
    // A key pressed on the control: posted, so it takes the program's modal loop.
    void Key(int id, UINT key);
    // A key pressed on the main window itself (with Alt held: a system key, as Alt+F4),
    // posted as the keyboard would.
    void KeyOnMainWindow(UINT key, bool alt = false);
    // The main window's close box pressed (WM_CLOSE posted).
    void CloseBox();
    // Closes the main window and waits for the exit code (999 on time-out).
    DWORD Close();
    DWORD WaitForExit(DWORD timeoutMs = 30000);

private:
    ProgramProcess process_;
    HWND main_ = nullptr;
    std::string road_;
    std::set<int> shot_;
    int shotNumber_ = 0;

public:
    // A list control's rows and cell texts, read through a block of the program's own memory
    // (the list's messages carry pointers that must be valid in its process). -1 and an
    // empty text when there is no such list.
    int RowCount(int listId) const;
    std::string Cell(int listId, int row, int column) const;
    // The paths dropped on the page that holds the control, as the shell hands a drop over:
    // WM_DROPFILES with a drop block in the program's memory. Returns once the page has
    // handled it; false when it could not be delivered.
    bool Drop(int controlId, const std::vector<std::string>& paths);
    // Waits for the folder picker that a click opened, selects the folder in its tree, saves
    // its screenshot and presses its OK; false when no picker came up in time or OK stayed
    // disabled (the folder could not be chosen).
    bool ChooseFolder(const std::string& folder, DWORD timeoutMs = 15000);
    // The controls of the methods below with a dialog argument are looked for below that
    // dialog (a modal dialog of the process), or below the main window without one.
    // A visible dialog of the process, other than the main window, that has the control;
    // its screenshot is saved when it first comes up. Null on time-out.
    HWND WaitForDialog(int controlId, DWORD timeoutMs = 30000);
    // The control's text replaced, as the operator types it into an edit; its parent hears
    // of the change.
    void SetText(int id, const std::string& text, HWND dialog = nullptr);
    // A button of a dialog pressed (posted, as Click).
    void ClickIn(HWND dialog, int id);
    // Waits until the dialog has ended, so that nothing takes it for what comes after it;
    // false on time-out.
    bool WaitUntilGone(HWND dialog, DWORD timeoutMs = 30000);
    // The combo item of that text, or of that item data, chosen as the operator chooses it.
    void Choose(int comboId, const std::string& text, HWND dialog = nullptr);
    void ChooseData(int comboId, LPARAM data, HWND dialog = nullptr);
    // The text of the combo box's selected item, empty for none (the system carries the
    // combo box's own messages between processes).
    std::string Chosen(int comboId, HWND dialog = nullptr) const;
    // One row of the list control selected and focused, the others not.
    void SelectRow(int listId, int row);
    bool Enabled(int id) const;
    bool Visible(int id) const;
    // The main window's screenshot under the next number and that name; false when not saved.
    bool Shot(const std::string& name);

private:
    HWND ControlIn(HWND dialog, int id) const;
};

// The folder of the model of kRoadDriver's installed printers in a program folder for
// RoadProgram: its "prn_info" (the driver, the fixture's header id, that base name,
// "MediaArcVersion" and "MITID", then the pairs given) and its base ".med". The folder, with
// its trailing backslash.
std::string MakeProgramModel(const std::string& programFolder, const std::string& baseName,
                             const std::string& baseMed, const InfoPairs& extra = {});

// From the start page: the operation's button, Next on the printer selection (on the printer
// named, or the installed printer it offers), the operation's first page (a minute at most:
// the printer's media are read on the way).
void WalkToOperation(RoadProgram& vlr, int topButton, int firstPage,
                     const std::string& printer = std::string());

// From the media list page: Next, Execute on the update confirmation page, its question and
// the report that the table was sent answered, back on the start page.
void ExecuteMediaListUpdate(RoadProgram& vlr);

// Every message box answered with OK until the page comes up (a bounded wait); their texts.
std::vector<std::string> AnswerUntil(RoadProgram& vlr, int page, DWORD timeoutMs = 120000);

// On the user-media hub: Add, the base medium nearest to 240 g/m2 among the first category's
// (found through the weight dialog), Next with its reports answered, the names page.
void ChooseBaseMediumByWeight(RoadProgram& vlr);

// From the user-media names page: the panel name (and the ASCII panel name, where the language
// asks for one) given, Next, the question to load the paper (naming the panel name), the roll
// chosen in the paper-source dialog, the device adjustment page.
void DefineOnTheRoll(RoadProgram& vlr, const std::string& panelName);

// On the user-media hub: Export, the archive of the hub's first user medium saved into the
// folder typed on the export page, the report answered, back on the hub. The archive's name as
// the export page listed it.
std::string ExportFirstUserMedium(RoadProgram& vlr, const std::string& folder);

// On the user-media hub: Import, the folder chosen in the picker, the one archive it lists
// (its file name and medium's panel name as given), Next, Execute on page 141 and the report
// that the table was sent answered, back on the hub.
void ImportArchiveFrom(RoadProgram& vlr, const std::string& folder, const std::string& archive,
                       const std::string& panelName);
// The same with every archive the folder holds, listed in that order (file name, panel name).
void ImportArchivesFrom(RoadProgram& vlr, const std::string& folder,
                        const std::vector<std::pair<std::string, std::string>>& archives);

// Every file below the folder (given with its trailing backslash) with its size, to compare
// before and after a step that must write nothing there.
void FilesBelow(const std::string& folder, std::set<std::string>& files);

} // namespace testing_support
