// The wizard operations of the road that ends on the update confirmation page: read the
// chosen printer's media, take the media of archives to import, apply the operation to the
// model's files, the printer and its driver, abandon an unfinished operation, and ask before
// the edits of the media list are thrown away. They work on the application object's state
// and return 0 or a result code (the caller shows it); where a page follows they give its id.
// Questions and notices go through the message-box seam, progress windows through the
// application's progress-window factory.
#pragma once

#include "app/OperationPutBack.h"
#include "device/DeviceRecords.h"

#include <vector>

// After the printer was chosen: the model's media, the connection, the MIT check and the
// media only the printer holds. *next: 150 in mode 1, 249 in other modes; mode 6 goes on into
// the archive import and gives its result and page. 0; 184 no operation; 149 base ".med"
// invalid; 186 no media-archive version; 158 connection or read failed; the check's code.
int LoadSelectedPrinterMedia(const PrinterEntry& printer, int* next);

// The media of the archives of "IMPORT_FILE" into "SELECTED_MEDIA" and "FILE_IN_ARCV",
// adapted to the model where they can be; with confirm the operator is asked first. *next
// 141. failed gets the index of an archive that cannot be adapted, or the positions of media
// that share a key. 0; 189; -1 no work folder; 199; 150; 165 the printer would be full; 174;
// the codes of the archive check and the package import.
int ImportMediaFromArchives(int* next, std::vector<int>& failed, bool confirm);

// Carries out the operation of mode: its apply step, the MIT sent to the printer (unless
// updatePrinter is false), the base ".med" copied to the driver folder and registered, its
// ICC profiles installed. *tableCurrent: the printer's MIT had the model's version already.
// 0 (a failed driver registration is shown as a warning: the rest is done, and a failure
// of the profile step after it is returned as well); -1 no media operations; 152, 159, 180,
// 181; 148; 162; 186; 192; the codes of the steps.
int ApplyOperationToPrinter(int mode, bool updatePrinter, bool* tableCurrent);

// Ends the running operation: what a user medium left on the printer is undone, the list
// read again and "OPERATION_MODE" removed. 174 when the operator declined; 207 when the
// printer could not be put back (the operator has been told what it holds, and the operation
// stays open for the next Cancel); else the result of reading the list again.
int AbandonOperation();

// The end of every operation that ends on the user-media hub: the list read again from the
// model's base ".med" (its copy set equal when that works), the added list emptied and
// "OPERATION_MODE" removed. The read's result.
int EndOperation();

// How the operator leaves: Cancel on a page (or Esc there), or a Back that drops the work;
// the main window's close box, Alt+F4 or Esc; or a failed step that ends the operation
// itself (nothing is asked then).
enum class LeaveWay { kPage, kCloseBox, kQuiet };
enum class LeaveAnswer {
    kLeft,       // the operation has ended; the caller goes on
    kDeclined,   // the operator chose to stay
    kNotPutBack, // the printer could not be put back; the operation stays open
};

// The one leave decision of every operation mode, which every way out calls: the question of
// a printer behind the model's files, the media list's edits (mode 1), or AbandonOperation.
// On the close box a printer that could not be put back is said, with what stays on it, and
// the operator may leave all the same.
LeaveAnswer LeaveOperation(LeaveWay way);

// True when the media list's edits are thrown away (the operator agreed, or there were
// none); the lists are emptied then.
bool ConfirmDiscardMediaListEdits();

// Before the media-list operation is left while the current printer is behind the model's
// files (an Execute wrote them but the printer did not get their table, as the operation's
// record or the printer's note says): true when the operator leaves all the same, or when the
// printer is not behind.
bool ConfirmLeavePrinterBehind();

// The close box's lines of what stays on the printer after a put-back that failed.
CString LeftOnPrinterLines(const PutBackOutcome& outcome);

// What an earlier run left on the current printer, put back once it is connected; what stays
// is told with the printer's and the medium's names, and a note that cannot be read is said
// with its file and cause. True when the printer may hold what the model's files do not (the
// media-list check is then never "up to date").
bool PutOwedBackOnConnection();

// "OPERATION_MODE" of the application's parameter map; -1 when it is absent.
int CurrentOperationMode();
