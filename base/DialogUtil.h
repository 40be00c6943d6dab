// Focus and enabling of dialog controls that keep the dialog's keyboard focus sound, and
// the folder picker of the wizard pages.
#pragma once

#include "classlib/CWnd.h"

// Moves the focus to control once the current message has been handled (posted
// WM_NEXTDLGCTL). Nothing happens when either window is missing.
void PostNextDlgCtl(CWnd* dialog, CWnd* control);
void FocusDlgItem(CWnd* dialog, int controlId);

// Enables or disables a control; a control that loses its enabled state while it holds the
// focus first hands the focus on to the next control of the dialog.
void EnableDlgControl(CWnd* dialog, CWnd* control, bool enable);
void EnableDlgItem(CWnd* dialog, int controlId, bool enable);

// Lets the user pick a file-system folder, starting at the folder in the buffer. On 0 the
// buffer holds the chosen folder with a trailing backslash, NUL-terminated. 174 when the
// user cancels; 184 when the buffer is unusable or the chosen folder does not fit in it
// (the buffer is then unchanged).
int BrowseForFolder(HWND owner, char* folder, int size, const char* title);

// The picker's callback: opens at the start folder (data, a path), and allows OK only on
// items that are file-system folders.
int CALLBACK BrowseForFolderCallback(HWND picker, UINT message, LPARAM lParam, LPARAM data);
