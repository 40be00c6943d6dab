// The wizard operations of the user-media pages: start editing the medium chosen on the hub,
// put the new or edited medium on the printer as its temporary definition with the paper
// source that holds it, and work out its level code when the ink-quantity page is left. Also
// the hub's reads of the printer: its media read again, and the checks before a calibration.
// They work on the application object's state and return 0 or a result code; where a page
// follows they give its id (RegisterUserMedia moves on itself and reports its own failures).
#pragma once

#include "app/VelloraApp.h"

#include <cstdint>
#include <vector>

// The choice of the paper source in the media-type dialog. The program shows the dialog
// modally; a test answers in its place.
class IPaperSourceDialog {
public:
    // The sources offered, code preset: IDOK with the chosen one in code, or IDCANCEL.
    virtual INT_PTR Choose(const std::vector<uint16_t>& offered, uint16_t& code) = 0;

protected:
    ~IPaperSourceDialog() = default;
};

class CModalPaperSourceDialog : public IPaperSourceDialog {
public:
    INT_PTR Choose(const std::vector<uint16_t>& offered, uint16_t& code) override;
};

// The medium of "SELECTED_MEDIA" (exactly one) as a fresh user medium under edit (mode 7).
// *next 300. 0; -1 no user medium or no "SELECTED_MEDIA"; 184 not one medium; 182 its base
// medium is not in the list.
int BeginEditUserMedia(int* next);

// The user medium's temporary definition on the printer and the paper source chosen for it,
// then page 255. Failures are shown here: 158, 180 and 181 stay on the page; any other ends
// the operation as an abandon does (without its question) and goes back to the hub; 174 is
// silent. The result is returned for the caller's information.
int RegisterUserMedia();
int RegisterUserMedia(CVelloraApp& app, IPaperSourceDialog& dialog);

// The paper sources a base medium can take among the printer's trays, in tray order: tray 19
// alone for base medium 99, every other tray for the rest; and the one preset (the current
// choice, else the first tray holding the temporary definition, else 101 when offered).
std::vector<uint16_t> OfferedPaperSources(const LoadedMediaRecord* trays, int count,
                                          uint32_t baseMediaId, uint16_t current, uint16_t* preset);

// The user medium's level code from its ink level: 0 for level 0 (the base medium's own
// colour data); else byte 405 of the base medium and the level as two decimal digits each,
// read as hexadecimal, plus 0x10 when the base medium's CLIP flags hold 0x20000. *next 296.
// 0; -1 no user medium; 162 the base ".med"'s CLIP data cannot be had (the code is still set);
// 149 byte 405 or the level is outside 0 to 99 (the code is then 0).
int UpdateInkLevelFromClip(int* next);
int UpdateInkLevelFromClip(CVelloraApp& app, int* next);
// The code itself (flags: the base medium's CLIP flags); false when the two make none.
bool InkLevelCode(uint8_t baseLevelByte, int level, uint32_t clipFlags, uint16_t* code);

// The printer's media read again into the lists, behind the connection progress window.
// 0; 198 when the read failed.
int RefreshMediaFromPrinter();

// Before a calibration: the spectrophotometer must be ready. 0; 198 the printer cannot be
// reached; 195 not ready.
int CheckSpectrophotometer();
// Before a calibration: the printer's media read again. 0; 198 the read failed; 202 the
// printer holds a user medium whose definition was never finished.
int ReadMediaForCalibration();
