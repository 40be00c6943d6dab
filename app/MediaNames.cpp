/*
 * Checks, shortens and makes up media names. A check converts the ANSI text to UTF-16 and tests it
 * unit by unit against the base set and, unless it is an ASCII panel name, a set chosen by UI
 * language and field. Making a unique name runs through the other helpers: each candidate is
 * built, cut to the byte limit of its kind and only then looked up in the list. Without an
 * application object the checks fall back to the base set and the panel limit to 0.
 */
#include "app/MediaNames.h"

#include "app/VelloraApp.h"
#include "base/TextUtil.h"
#include "mediadata/MediaList.h"
#include "mediadata/MedMediaList.h"

#include <windows.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

// Both ends belong to the range, so a single character is written with first equal to last.
struct UnitRange {
    wchar_t first;
    wchar_t last;
};

bool InRanges(wchar_t unit, std::initializer_list<UnitRange> ranges) {
    for (const UnitRange& r : ranges)
        if (unit >= r.first && unit <= r.last)
            return true;
    return false;
}

// Allowed in every language, and the only characters of an ASCII panel name: what every
// printer panel can show.
bool IsBaseNameChar(wchar_t unit) {
    // The gaps are deliberate refusals: 0x2B to 0x39 takes "+" to "9" with "/" among them but not
    // "*" (0x2A), and the backslash (0x5C) falls between "[" and "]".
    return InRanges(unit, {{0x20, 0x20},
                           {0x25, 0x25},
                           {0x28, 0x29},
                           {0x2B, 0x39},
                           {0x41, 0x5B},
                           {0x5D, 0x5D},
                           {0x5F, 0x5F},
                           {0x61, 0x7A}});
}

// A media name is shown by the driver, a panel name by the printer's panel, which has only
// half-width katakana; the driver shows the full-width ones.
bool IsLanguageNameChar(wchar_t unit, int field, int uiLanguage) {
    // Language 2, like any value without a case, adds nothing to the base set.
    switch (uiLanguage) {
    case 1:
        if (InRanges(unit, {{0x3000, 0x3000}, {0x3041, 0x3096}, {0x4E00, 0x9FBB}}))
            return true;
        // The full-width ranges leave out 0x30FB, the middle dot, but keep 0x30FC, the long vowel
        // mark.
        return field == kNameFieldMedia ? InRanges(unit, {{0x30A1, 0x30FA}, {0x30FC, 0x30FC}})
                                        : InRanges(unit, {{0xFF66, 0xFF9F}});
    case 3:
    case 4:
    case 5:
    case 6:
        return InRanges(unit, {{0x00C0, 0x0237}});
    case 7:
        return InRanges(unit, {{0x2F00, 0x2FDF},
                               {0x3000, 0x3000},
                               {0x3400, 0x4DB5},
                               {0x4E00, 0x9FBB},
                               {0xF900, 0xFA6A}});
    case 8:
        return InRanges(unit,
                        {{0x1100, 0x11F9}, {0x3000, 0x3000}, {0x3131, 0x318E}, {0xAC00, 0xD7A3}});
    case 9:
        return InRanges(unit, {{0x0400, 0x052F}});
    default:
        return false;
    }
}

// The first unit of the text that allowed refuses, as ANSI text; kNameBadChar with an empty
// badChar when the text is no valid ANSI text.
template <class Allowed> int FirstBadChar(const char* text, CString& badChar, Allowed allowed) {
    badChar.Empty();
    const int bytes = text ? lstrlenA(text) : 0;
    if (bytes == 0)
        return 0;
    // The first call only counts the units. Given the byte length, it counts no terminating zero,
    // which the base set would refuse; an invalid byte sequence makes it return 0.
    const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, bytes, nullptr, 0);
    if (units <= 0)
        return kNameBadChar;
    std::vector<wchar_t> wide(static_cast<size_t>(units));
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, bytes, wide.data(), units);
    for (wchar_t unit : wide) {
        if (allowed(unit))
            continue;
        // With a length of one unit no terminating zero is written, so the zeroed buffer and the
        // byte held back supply it.
        char ansi[8] = {};
        const int n =
            WideCharToMultiByte(CP_ACP, 0, &unit, 1, ansi, sizeof ansi - 1, nullptr, nullptr);
        if (n > 0)
            badChar = CString(ansi);
        return kNameBadChar;
    }
    return 0;
}

// The reference points into the entry and must not outlive it.
const CString& NameOfKind(const MediaEntry& entry, int kind) {
    switch (kind) {
    case kNameKindFurther:
        return entry.mediaNameEn;
    case kNameKindPanel:
        return entry.panelName;
    case kNameKindAsciiPanel:
        return entry.panelNameEn;
    default:
        return entry.mediaName;
    }
}

constexpr int kMediaNameByteLimit = 32;
constexpr int kUniqueNameCandidates = 1000;

} // namespace

bool IsNameCharAllowed(wchar_t unit, int field, int uiLanguage) {
    return IsBaseNameChar(unit) || IsLanguageNameChar(unit, field, uiLanguage);
}

int ValidateMediaNameCharsIn(const char* text, int field, int uiLanguage, CString& badChar) {
    return FirstBadChar(text, badChar, [field, uiLanguage](wchar_t unit) {
        return IsNameCharAllowed(unit, field, uiLanguage);
    });
}

int ValidateMediaNameChars(const char* text, int field, CString& badChar) {
    const CVelloraApp* app = GetVelloraApp();
    return ValidateMediaNameCharsIn(text, field, app ? app->m_uiLanguage : 0, badChar);
}

int ValidateAsciiNameChars(const char* text, CString& badChar) {
    return FirstBadChar(text, badChar, IsBaseNameChar);
}

bool IsBlankName(const char* text) {
    return IsBlank(text);
}

bool TruncateToByteLength(CString& text, int limit, CString* rest) {
    if (text.GetLength() <= limit)
        return false;
    // The cut may fall short of the limit: with limit 32, a two-byte character that starts at the
    // 32nd byte goes whole into rest, and 31 bytes are kept.
    const CString kept = CutOnCharBoundary(text, limit);
    // Has to come before text is overwritten, as rest is taken from its tail.
    if (rest)
        *rest = text.Mid(kept.GetLength());
    text = kept;
    return true;
}

int GetNameByteLimit(int kind) {
    if (kind != kNameKindPanel && kind != kNameKindAsciiPanel)
        return kMediaNameByteLimit;
    const CVelloraApp* app = GetVelloraApp();
    if (!app)
        return 0;
    return app->PanelNameLimit();
}

bool IsMediaNameUsed(const MediaList& list, const char* text, int kind, int skipPosition) {
    // A null text counts as empty and so matches an entry whose name of that kind is empty.
    const char* wanted = text ? text : "";
    for (size_t i = 0; i < list.size(); ++i) {
        if (static_cast<int>(i) != skipPosition && NameOfKind(list[i], kind) == wanted)
            return true;
    }
    return false;
}

CString MakeUniqueMediaName(const MediaList& list, const char* prefix, const char* base, int kind) {
    const CString pattern = prefix ? prefix : "";
    const int limit = GetNameByteLimit(kind);
    CString candidate;
    // With prefix "New%s " and base "Matte" the candidates are "New Matte", "New2 Matte", "New3
    // Matte". A prefix without "%s" gives the same candidate each time, so the result may still be
    // in use.
    for (int counter = 1; counter <= kUniqueNameCandidates; ++counter) {
        CString counterText;
        if (counter > 1)
            counterText.Format("%d", counter);
        // Put in as text rather than formatted, so that a "%" of the base name stays as it is.
        const int at = pattern.Find("%s");
        candidate = at < 0 ? pattern : pattern.Left(at);
        if (at >= 0) {
            candidate += counterText;
            candidate += pattern.Mid(at + 2);
        }
        candidate += base ? base : "";
        // Cut before the lookup, since two long candidates can become equal once shortened. The
        // base stands last and loses its end first, which spares the counter.
        TruncateToByteLength(candidate, limit, nullptr);
        if (!IsMediaNameUsed(list, candidate, kind))
            return candidate;
    }
    return candidate;
}

void WriteMitNameFields(MedMediaRecord& record, const char* asciiPanelName, const char* panelName,
                        int uiLanguage) {
    // The loop covers the UI language's field as well, so panelName must be written after it.
    for (int language = 1; language <= 9; ++language)
        SetMitPanelName(record, asciiPanelName, language, kMitNameLimit);
    SetMitPanelName(record, panelName, uiLanguage, kMitNameLimit);
}
