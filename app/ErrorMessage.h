// ShowErrorMessage: the one table from a result code to the message box the operator sees,
// shown through the message-box seam. Texts come from the language resource library (the
// current resource handle); code 155, which says that no library could be loaded, takes its
// caption and text from the program's own string table instead while no library is loaded.
// The program hands in where its own table is (SetProgramStringSource); by default it is the
// string table of the running program file.
#pragma once

#include "classlib/CString.h"

#include <functional>

// The program's own string in exactly that language: true and the text when its table holds
// the string there.
using ProgramStringSource = std::function<bool(UINT id, LANGID language, CString& text)>;

// Replaces the program's own table; an empty function puts the default back.
void SetProgramStringSource(ProgramStringSource source);

// The string id of a module's string table in exactly that language, without the fallbacks of
// LoadString: true and the text (in the ANSI code page) when the module holds it there.
bool LoadStringForLanguage(HMODULE module, UINT id, LANGID language, CString& text);

// The message text of a code, from the current resource library: empty for 0 and 174. Code 155
// gives the library's string 10035 here; ShowErrorMessage chooses its source.
CString GetErrorMessageText(int code);

// The text of stringId followed, each on a line of its own, by the hints 10003, 10004 and
// 10005 that every failure to reach a printer carries.
CString WithConnectionHints(UINT stringId);

// A failure's cause: what the operation that failed knows and its code's text cannot say (the
// file, the profile, the reason, the choice that works). Any thread may record it; the next
// message of that code shows it below the code's text. Every message takes it away, so a later
// failure never shows an earlier one's cause.
void SetFailureCause(int code, const CString& cause);
// The recorded cause of code (empty when none, or when it was recorded for another code); the
// record is cleared either way.
CString TakeFailureCause(int code);

// The system's text of a Windows error code, on one line, for a cause to say why; the number
// itself when the system has no text.
CString SystemErrorText(DWORD error);

// Shows the message of code in a message box (owner: the window, or the desktop for null) with
// the caption string captionId and style; uiLanguage (1..9, 0 none) chooses the language of
// the program's own texts for code 155. The code's recorded cause follows the text after an
// empty line. The box's result; 1 without a box for 0 and 174.
int ShowErrorMessage(HWND owner, int code, UINT captionId, UINT style, int uiLanguage);
