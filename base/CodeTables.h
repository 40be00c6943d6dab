// The program's fixed vocabularies: UI languages with their resource libraries, Windows
// language ids and code pages; file extensions; region codes; print priorities; kinds of the
// files found in folders and archives. Every lookup scans its table from the first row and
// takes the first match, so row 0 (the "nothing" row of most tables) answers too.
#pragma once

#include "classlib/CString.h"
#include "classlib/Collections.h"

#include <vector>

// The string id of an ink test print level's text as the captions and the choice of the best
// pattern name it: level 0 is the base medium's; 0 for a level without one.
UINT TestPrintLevelTextId(int level);

// A print priority of a medium's print modes. 0 is what a failed text lookup gives.
enum EPrintPriority : int {
    ePriorityNone = -1,
    ePriorityNotFound = 0,
    ePriorityQuality = 1,
    ePrioritySpeed = 2,
    ePriorityNormal = 3,
    ePrioritySpeedPlus = 4,
};

struct LanguageResourceRow {
    int languageId;
    int langId; // Windows LANGID
    const char* resourceLibrary;
    const char* languageCode;
    const char* countryCode;
    int helpLanguageId;
    int codePage;  // names taken from CLIP data
    int codePage2; // names taken from MIT entries
};

struct FileExtensionRow {
    int id;
    const char* extension;
};

struct RegionRow {
    int id;
    const char* code;
};

struct PrintPriorityRow {
    EPrintPriority priority;
    unsigned stringId;
    int modeBit;
};

struct FileKindRow {
    int kind;
    unsigned stringId;
};

extern const LanguageResourceRow LanguageResourceTable[10];
extern const FileExtensionRow FileExtensionTable[9];
extern const RegionRow RegionTable[7];
extern const PrintPriorityRow PrintPriorityTable[5];
extern const FileKindRow FileKindTable[11];

// Languages: 0 stands for no language; 1..9 are the UI languages.
int GetLanguageLangId(int languageId);          // 0 when not in the table
int GetLanguageIdByLangId(int langId);          // 0 when not in the table
int GetEffectiveLanguageId(int languageId);     // 2 when not in the table
int GetLanguageCodePage(int languageId);        // 0 when not in the table
int GetLanguageCodePage2(int languageId);       // 0 when not in the table
CString GetResourceLibraryName(int languageId); // "" when not in the table
CString GetLanguageCode(int languageId);        // "" when not in the table
CString GetLanguageCountryCode(int languageId); // "" when not in the table

// Extensions carry their dot; "" (no extension) is id 8, anything unknown (and ".*") is 0.
int GetExtensionId(const char* extension);

int GetRegionId(const char* code);   // 0 when unknown or empty
CString GetRegionCode(int regionId); // "" when unknown

// Mode bit of a priority in a medium's print-priority mask; 0 when unknown.
int GetPriorityBit(EPrintPriority priority);
// The priority whose display text (from the current resource library) matches the text
// without regard to case; the empty text matches the no-priority row (-1); 0 for no match.
EPrintPriority GetPriorityIdByText(const char* text);
// Appends, in table order, every priority that has a mode bit: 1, 2, 3, 4.
void FillPrintPriorities(CArray<EPrintPriority, EPrintPriority>& priorities);

// Display text of an archive item's kind from the current resource library; "" when the
// kind has none or the library lacks the text.
CString GetFileKindText(int kind);
