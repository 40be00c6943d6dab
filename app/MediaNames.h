// The names of media. First the rules a name of a media-list entry meets: its characters
// belong to the set of the UI language (ASCII panel names: the base set alone), it fits its
// byte limit in the ANSI code page, it is not blank, and no other entry carries it. Then the
// names a user medium carries in its MIT record and in its CLIP record, as the user-media
// operations write them: one name field of the record per UI language (20 ANSI bytes for
// languages 1 to 6, 20 UTF-16 big-endian units for 7 to 9) and one 64-byte CLIP name slot
// per UI language.
#pragma once

#include "mediadata/MediaEntry.h"
#include "mediadata/MitImage.h"

#include "classlib/CString.h"

// Name kinds, and the entry's texts they denote.
enum MediaNameKind {
    kNameKindMedia = 0,      // MediaEntry::mediaName
    kNameKindFurther = 1,    // MediaEntry::mediaNameEn
    kNameKindPanel = 2,      // MediaEntry::panelName
    kNameKindAsciiPanel = 3, // MediaEntry::panelNameEn
};

// Fields of ValidateMediaNameChars: Japanese allows other katakana in each.
enum MediaNameField {
    kNameFieldPanel = 0,
    kNameFieldMedia = 1,
};

// Results of the checks: the ids of the strings that report them.
constexpr int kNameUsed = 245;
constexpr int kNameTooLong = 252;
constexpr int kNameBadChar = 253;

// The key of "vlr_info" that limits panel names, in bytes.
constexpr char kInfoPrinterPanelMax[] = "PrinterPanelMax";

// Whether one UTF-16 code unit may stand in a name of the field (kNameFieldMedia or
// kNameFieldPanel) in UI language uiLanguage (1 to 9; any other value: the base set only).
bool IsNameCharAllowed(wchar_t unit, int field, int uiLanguage);

// 0 when every character of the text is allowed in the field for the application's UI
// language; else kNameBadChar with the first bad character in badChar (one character, in the
// ANSI code page), or with badChar empty when the text cannot be converted.
int ValidateMediaNameChars(const char* text, int field, CString& badChar);
// The same with the UI language given.
int ValidateMediaNameCharsIn(const char* text, int field, int uiLanguage, CString& badChar);
// The same test against the base set alone.
int ValidateAsciiNameChars(const char* text, CString& badChar);

// True when the text is empty, or blank characters only (IsBlank of TextUtil.h).
bool IsBlankName(const char* text);

// False, text unchanged, when text is at most limit bytes long. Else text keeps the whole
// characters that fit in limit bytes, rest (when given) gets the bytes behind them, and true.
bool TruncateToByteLength(CString& text, int limit, CString* rest);

// The byte limit of a name kind: 32 for media names (kinds 0 and 1, and any unknown kind),
// the decimal "PrinterPanelMax" of the application's "vlr_info" for panel names (kinds 2 and
// 3; 0 when it is missing or no number).
int GetNameByteLimit(int kind);

// True when an entry of the list (but the one at skipPosition, when that is a position)
// carries the text as its name of that kind, byte for byte. An unknown kind compares media
// names.
bool IsMediaNameUsed(const MediaList& list, const char* text, int kind, int skipPosition = -1);

// The first of the candidates prefix-with-counter followed by base (literally) that no entry
// of the list uses as its name of that kind: the counter text replaces the "%s" of prefix and
// is empty first, then "2" up to "1000"; each candidate is cut to GetNameByteLimit(kind).
// When every candidate is used, the last one.
CString MakeUniqueMediaName(const MediaList& list, const char* prefix, const char* base, int kind);

// The longest name a record's name field takes, its terminating zero aside (bytes in the ANSI
// fields, UTF-16 units in the others).
constexpr int kMitNameLimit = 19;
// The longest name a CLIP name slot takes, in bytes.
constexpr int kClipNameLimit = 64;
constexpr int kClipNameSlotCount = 9;

// Clears the nine name fields of a stored (big-endian) record and fills every one with
// asciiPanelName, then the UI language's field (English's for any other value) with
// panelName. Each name is cut so that a zero ends it inside its field: 19 bytes on a character
// boundary in the ANSI fields, 19 UTF-16 units in the others, converted from the ANSI code
// page. The CLIP name slot of a UI language is ClipNameSlotOfLanguage's (MedMediaList.h).
void WriteMitNameFields(MedMediaRecord& record, const char* asciiPanelName, const char* panelName,
                        int uiLanguage);
