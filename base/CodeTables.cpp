/*
 * Translates between small integer ids and the codes, captions, code pages and mode bits that
 * belong to them. Constant tables hold the values, and FindRow scans them for the lookups in both
 * directions; only the test print levels go through a switch. An id or text without a row gives a
 * neutral result, mostly 0 or the empty string, so callers need no error path. Captions are kept
 * as string ids and loaded at the moment of the call.
 */
#include "base/CodeTables.h"

#include "classlib/Mbcs.h"
#include "resources/ResourceIds.h"

// The tables are constant data: nothing ever changes them, and constant data is there before
// the first global constructor runs, so start-up code of any order may use them.

const LanguageResourceRow LanguageResourceTable[10] = {
    {0, 0, "", "", "", 2, 0, 0},
    {1, 1041, "VLRRESJP.DLL", "JA", "JP", 1, 932, 932},
    {2, 1033, "VLRRESEN.DLL", "EN", "US", 2, 28591, 28591},
    {3, 1036, "VLRRESFR.DLL", "FR", "FR", 3, 28591, 28591},
    {4, 1040, "VLRRESIT.DLL", "IT", "IT", 4, 28591, 28591},
    {5, 1031, "VLRRESDE.DLL", "DE", "GE", 5, 28591, 28591},
    {6, 1034, "VLRRESES.DLL", "ES", "ES", 6, 28591, 28591},
    {7, 2052, "VLRRESSC.DLL", "SC", "CN", 7, 936, 936},
    {8, 1042, "VLRRESKO.DLL", "KO", "KR", 8, 949, 949},
    // Russian names in CLIP data were always written in ISO 8859-1; only the MIT entries
    // carry them in the Cyrillic code page.
    {9, 1049, "VLRRESRU.DLL", "RU", "RU", 9, 28591, 1251},
};

// The lookup compares these as plain text, so ".*" is no wildcard: ".txt" matches no row and falls
// back to 0.
const FileExtensionRow FileExtensionTable[9] = {
    {0, ".*"},    {1, ".amf"}, {2, ".am1"}, {3, ".med"}, {4, ".icc"},
    {5, ".html"}, {6, ".csv"}, {7, ".mit"}, {8, ""},
};

const RegionRow RegionTable[7] = {
    {0, ""}, {1, "JP"}, {2, "US"}, {3, "EU"}, {4, "AS"}, {5, "OC"}, {6, "AL"},
};

// Row order matters twice: FillPrintPriorities hands the priorities out in it, and a text search
// stops at the first row whose caption fits.
const PrintPriorityRow PrintPriorityTable[5] = {
    {ePriorityNone, 0, 0},
    {ePriorityQuality, IDS_PRIORITY_QUALITY, 4},
    {ePrioritySpeed, IDS_PRIORITY_SPEED, 2},
    {ePriorityNormal, IDS_PRIORITY_NORMAL, 1},
    // Shares the speed bit: media with the high-speed flag show this caption for it.
    {ePrioritySpeedPlus, IDS_PRIORITY_SPEED_PLUS, 2},
};

// A string id of 0 marks a kind without a caption: kind 4 is found here and still gives the empty
// text, just as an unlisted kind 42 does.
const FileKindRow FileKindTable[11] = {
    {0, 0},
    {1, IDS_FILEKIND_SETUP_PACKAGE},
    {2, IDS_FILEKIND_PACKAGE},
    {3, IDS_FILEKIND_ARCHIVE},
    {4, 0},
    {5, IDS_FILEKIND_MEDIAFILE},
    {6, 0},
    {7, 0},
    {8, 0},
    {9, 0},
    {10, 0},
};

namespace {

// N is deduced from the array, so a table can grow without a change here. The result points into
// the constant table itself and stays valid for the whole run; nullptr means no row matched.
template <typename Row, size_t N, typename Match>
const Row* FindRow(const Row (&table)[N], Match match) {
    for (const Row& row : table)
        if (match(row))
            return &row;
    return nullptr;
}

const LanguageResourceRow* FindLanguage(int languageId) {
    return FindRow(LanguageResourceTable, [languageId](const LanguageResourceRow& r) {
        return r.languageId == languageId;
    });
}

// String id 0 and an id the library lacks both give the empty text.
CString LoadResourceText(unsigned stringId) {
    CString text;
    if (stringId != 0)
        text.LoadString(stringId);
    return text;
}

} // namespace

int GetLanguageLangId(int languageId) {
    const LanguageResourceRow* row = FindLanguage(languageId);
    return row ? row->langId : 0;
}

// The whole id must match, sublanguage included: 1033 gives 2, but 2057 (British English) has no
// row and gives 0. An id of 0 finds row 0 and gives 0 as well.
int GetLanguageIdByLangId(int langId) {
    const LanguageResourceRow* row =
        FindRow(LanguageResourceTable,
                [langId](const LanguageResourceRow& r) { return r.langId == langId; });
    return row ? row->languageId : 0;
}

// The row for language 0 also holds 2, so "no language" and an unlisted id such as 42 end at the
// same language.
int GetEffectiveLanguageId(int languageId) {
    const LanguageResourceRow* row = FindLanguage(languageId);
    return row ? row->helpLanguageId : 2;
}

int GetLanguageCodePage(int languageId) {
    const LanguageResourceRow* row = FindLanguage(languageId);
    return row ? row->codePage : 0;
}

int GetLanguageCodePage2(int languageId) {
    const LanguageResourceRow* row = FindLanguage(languageId);
    return row ? row->codePage2 : 0;
}

CString GetResourceLibraryName(int languageId) {
    const LanguageResourceRow* row = FindLanguage(languageId);
    return CString(row ? row->resourceLibrary : "");
}

CString GetLanguageCode(int languageId) {
    const LanguageResourceRow* row = FindLanguage(languageId);
    return CString(row ? row->languageCode : "");
}

CString GetLanguageCountryCode(int languageId) {
    const LanguageResourceRow* row = FindLanguage(languageId);
    return CString(row ? row->countryCode : "");
}

// Null and the empty string differ: null gives 0 at once, while "" is compared and finds row 8.
// Case does not count, so ".ICC" gives 4.
int GetExtensionId(const char* extension) {
    if (!extension)
        return 0;
    const FileExtensionRow* row =
        FindRow(FileExtensionTable, [extension](const FileExtensionRow& r) {
            return mbcs::CompareNoCase(r.extension, extension) == 0;
        });
    return row ? row->id : 0;
}

int GetRegionId(const char* code) {
    if (!code)
        return 0;
    const RegionRow* row = FindRow(
        RegionTable, [code](const RegionRow& r) { return mbcs::CompareNoCase(r.code, code) == 0; });
    return row ? row->id : 0;
}

CString GetRegionCode(int regionId) {
    const RegionRow* row =
        FindRow(RegionTable, [regionId](const RegionRow& r) { return r.id == regionId; });
    return CString(row ? row->code : "");
}

// Not reversible: ePrioritySpeed and ePrioritySpeedPlus both give 2, so a mask with that bit does
// not tell which was meant.
int GetPriorityBit(EPrintPriority priority) {
    const PrintPriorityRow* row =
        FindRow(PrintPriorityTable,
                [priority](const PrintPriorityRow& r) { return r.priority == priority; });
    return row ? row->modeBit : 0;
}

// Loads the caption of one row after another until one fits, so the answer depends on the language
// of the loaded resources. A caption the library lacks reads as empty, but "" still gives
// ePriorityNone because row 0 is tried first.
EPrintPriority GetPriorityIdByText(const char* text) {
    if (!text)
        return ePriorityNotFound;
    const PrintPriorityRow* row = FindRow(PrintPriorityTable, [text](const PrintPriorityRow& r) {
        return mbcs::CompareNoCase(LoadResourceText(r.stringId), text) == 0;
    });
    return row ? row->priority : ePriorityNotFound;
}

// The test on modeBit leaves out the ePriorityNone row. The array is not emptied first, so a
// second call on the same array adds the four priorities again.
void FillPrintPriorities(CArray<EPrintPriority, EPrintPriority>& priorities) {
    for (const PrintPriorityRow& row : PrintPriorityTable)
        if (row.modeBit != 0)
            priorities.Add(row.priority);
}

CString GetFileKindText(int kind) {
    const FileKindRow* row =
        FindRow(FileKindTable, [kind](const FileKindRow& r) { return r.kind == kind; });
    return row ? LoadResourceText(row->stringId) : CString();
}

// Level 3 takes its caption from the standard choice instead of an ink level string of its own.
// Levels below 0 or above 5 give 0, the id that LoadResourceText treats as no text.
UINT TestPrintLevelTextId(int level) {
    switch (level) {
    case 0:
        return IDS_INK_LEVEL_BASE;
    case 1:
        return IDS_INK_LEVEL_1;
    case 2:
        return IDS_INK_LEVEL_2;
    case 3:
        return IDS_CHOICE_STANDARD;
    case 4:
        return IDS_INK_LEVEL_4;
    case 5:
        return IDS_INK_LEVEL_5;
    default:
        return 0;
    }
}
