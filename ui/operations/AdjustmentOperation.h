// The device adjustment page's run: the printer prepared (device/DeviceAdjustment.h), the
// adjustment behind the program's progress window, and the head height given back, with the
// operation's record told when it could not be.
#pragma once

#include "app/VelloraApp.h"
// The adjustment's timing and worker record, which the page's question names.
#include "device/DeviceAdjustment.h"

#include "classlib/CWnd.h"

// The run over the admin session, the progress window over page and the worker's prompts
// owned by owner. 0 or the code the page reports (152 no admin session; 174 cancelled; -1 the
// worker did not start; 201 or the worker's status for a failed run; a failure of the
// preparation). putBackFailed: set when the printer's settings could not be given back their
// head height.
int AdjustUserMedium(CWnd* page, HWND owner, CVelloraApp& app, bool* putBackFailed);
