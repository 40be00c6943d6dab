// The wizard's caption and help pages, used by every page. The program's title (value
// "Title" of the program information file) and the UI language are the application's; it
// hands them in at start-up.
#pragma once

#include "classlib/CWnd.h"

void SetWizardTitle(const char* title);
void SetWizardLanguage(int uiLanguage);

// The window's caption: the title, a blank, string id1 and, unless id2 is -1, string id2
// right after it. A string the language library lacks counts as empty.
void SetWizardCaption(CWnd* window, int id1, int id2);

// The help file of a topic, with "%s" where the language letter goes.
const char* GetHelpFileName(int topic);
// The letter of the UI language in help file names ("E" for any unknown language).
const char* GetLanguageLetter();
// Opens the topic's help page of the program folder's help folder with the shell.
void OpenHelpPage(CWnd* window, int topic);
