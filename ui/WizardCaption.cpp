/*
 * Builds the main window's caption and opens help pages in the UI language. Title and language are
 * kept here for the whole program and should be set before the first page appears; until then the
 * title is empty and the help letter is "E".
 */
#include "ui/WizardCaption.h"

#include "classlib/Seams.h"
#include "base/ProgramFolders.h"
#include "base/PathNames.h"
#include "base/ResourceText.h"

#include <atomic>

namespace {
CString& Title() {
    static CString title;
    return title;
}
std::atomic<int> g_uiLanguage{0};
} // namespace

void SetWizardTitle(const char* title) {
    Title() = title ? title : "";
}

void SetWizardLanguage(int uiLanguage) {
    g_uiLanguage = uiLanguage;
}

void SetWizardCaption(CWnd* window, int id1, int id2) {
    if (!window || !window->m_hWnd)
        return;
    CString caption = Title();
    caption += ' ';
    CString text;
    if (text.LoadString(static_cast<unsigned>(id1)))
        caption += text;
    // The -1 test comes first, so no string is looked up for an unused id2.
    if (id2 != -1 && text.LoadString(static_cast<unsigned>(id2)))
        caption += text;
    window->SetWindowText(caption);
}

const char* GetHelpFileName(int topic) {
    switch (topic) {
    case 0:
        return "VLRHelp1%s.html";
    case 1:
        return "VLRHelp2%s.html";
    case 2:
        return "VLRHelp3%s.html";
    case 3:
        return "VLRHelp4%s.html";
    default:
        return "VLRHelp0%s.html";
    }
}

const char* GetLanguageLetter() {
    static const char* const letters[] = {"J", "E", "F", "I", "G", "S", "C", "K", "R"};
    // Read once, so the range check and the index use the same value.
    int language = g_uiLanguage;
    return language >= 1 && language <= 9 ? letters[language - 1] : "E";
}

void OpenHelpPage(CWnd* window, int topic) {
    CString name;
    // Topic 1 in language 3 gives "VLRHelp2F.html".
    name.Format(GetHelpFileName(topic), GetLanguageLetter());
    CString path = WithTrailingBackslash(GetProgramPath(kPathHelpFolder)) + name;
    Seams().ShellExecute(window ? window->m_hWnd : nullptr, "open", path, nullptr, nullptr,
                         SW_SHOWNORMAL);
}
