// What the page tests share: a main window that records where the pages send the wizard, the
// application object with printer models of the test's own in the program folder, and a
// script that drives the modal dialogs a click opens, one step at a time, from a timer of
// the thread that runs their modal loops.
#pragma once

#include "ui/WizardFrame.h"

#include "app/VelloraApp.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/SeamRecorder.h"

#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class RecordingFrame : public CWizardFrame {
public:
    RecordingFrame() : CWizardFrame(IDD_MAIN_FRAME) {}
    void SetStartPage(int) override {}
    int GoToPage(int id) override {
        pagesGoneTo.push_back(id);
        return 0;
    }
    int GoBackPage(int id) override {
        pagesGoneBackTo.push_back(id);
        return 0;
    }
    int GetPreviousPageId() const override { return -1; }
    std::vector<int> pagesGoneTo;
    std::vector<int> pagesGoneBackTo;
};

// The application object with the device object the test hands it (its own when none).
class PagesApp : public CVelloraApp {
public:
    CCommunicatePrinter* GetPrinter() override {
        return printer ? printer : CVelloraApp::GetPrinter();
    }
    CCommunicatePrinter* printer = nullptr;
};

// A printer model of the test's own: its folder in the program folder with "prn_info" (driver
// "Orvik <name>", the header id given) and a base ".med" with or without the mark of having
// been written to a printer; entered into the application's model map under its name.
inline std::string AddModel(PagesApp& app, ProgramFolderFiles& files, const std::string& hint,
                            uint8_t appliedMark = 0, const std::string& headerId = "") {
    const std::string name = ProgramFolderFiles::UniqueName(hint);
    const std::string header = headerId.empty() ? (name + "HEADERID").substr(0, 8) : headerId;
    files.Write(name + "\\prn_info", InfoFileText({{"DriverName", "Orvik " + name},
                                                   {"MEDHeader", header},
                                                   {"BaseMEDName", "base.med"}}));
    files.Write(name + "\\base.med",
                MedFileBuilder().HeaderId(header).Kind('0').AppliedMark(appliedMark).Build());
    c_printer_model model;
    EXPECT_NE(model.LoadModelInfo(name.c_str()), 0) << name;
    app.m_modelMap.SetAt(name.c_str(), model);
    return name;
}

// An installed printer: its queue, driver and port.
inline FakePrinter Queue(const std::string& name, const std::string& driver,
                         const std::string& port) {
    FakePrinter printer;
    printer.name = name;
    printer.driver = driver;
    printer.port = port;
    return printer;
}

inline std::string ControlText(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

inline bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Posts the click of a button as the button itself would send it.
inline void PostClick(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The visible top-level dialog of this thread that holds a control of that id.
inline HWND FindDialogWith(int controlId) {
    struct Search {
        int id;
        HWND found;
    } search{controlId, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (IsWindowVisible(window) && GetDlgItem(window, s->id)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A step: once a dialog holding control dialogId is up, click button id in it.
inline std::function<bool()> ClickIn(int dialogId, int id) {
    return [dialogId, id] {
        HWND dialog = FindDialogWith(dialogId);
        if (!dialog)
            return false;
        PostClick(dialog, id);
        return true;
    };
}

// Steps run from a thread timer while modal dialogs are up; a step returns false to be
// called again at the next tick (its dialog is not up yet). After the deadline every dialog
// still waiting for a step is cancelled, so a test that goes wrong fails instead of hanging.
class ModalScript {
public:
    using Step = std::function<bool()>;
    explicit ModalScript(std::vector<Step> steps, DWORD deadlineMs = 30000)
        : steps_(std::move(steps)), deadline_(GetTickCount() + deadlineMs) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 40, &ModalScript::Tick);
    }
    ~ModalScript() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool Finished() const { return next_ == steps_.size(); }
    size_t StepsDone() const { return next_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        ModalScript* script = current_;
        if (!script || script->running_)
            return;
        script->running_ = true;
        if (script->next_ < script->steps_.size()) {
            if (script->steps_[script->next_]())
                ++script->next_;
            else if (GetTickCount() > script->deadline_) {
                ADD_FAILURE() << "step " << script->next_ << " never found its dialog";
                script->next_ = script->steps_.size();
                for (int id : {IDC_ADDRESS_CANCEL, IDC_SEARCH_CANCEL})
                    if (HWND dialog = FindDialogWith(id))
                        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            }
        }
        script->running_ = false;
    }

    static inline ModalScript* current_ = nullptr;
    std::vector<Step> steps_;
    size_t next_ = 0;
    DWORD deadline_;
    UINT_PTR timer_ = 0;
    bool running_ = false;
};

} // namespace testing_support
