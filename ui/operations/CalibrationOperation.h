// The calibration page's run: the printer's entry of the user medium prepared for the
// calibration (device/CalibrationEntry.h), the charts printed and measured behind two progress
// dialogs, and the tables computed from the measurements left in the user medium with its
// done flags. The operation's record keeps the entry the printer held before the first run,
// so that abandoning the operation puts it back.
#pragma once

#include "app/VelloraApp.h"
// The run's own failures (the charts, the computations, the target curves), for the report.
#include "device/CalibrationRun.h"

#include "classlib/CWnd.h"

#include <cstdint>

// What one of the run's progress dialogs gave: -1 when its worker did not start, 174 when
// the operator cancelled, else the worker's status, and a failure (-1) for a dialog that
// ended without its worker's result (3) while the status still reads 0.
int ProgressRunResult(INT_PTR modalResult, int32_t status);

// The whole run over the admin session, the dialogs owned by page. 0 (the user medium holds
// the tables and its done flags); 174 cancelled; 184 no user medium under edit or no model;
// 152 no admin session; a failure of the preparation, the printing or the measuring.
int CalibrateUserMedium(CWnd* page, CVelloraApp& app);
