/*
 * Translates the settings of a user medium between the texts shown in the wizard, the byte codes
 * of the printer's settings block and the values kept in a media entry. Fixed choice tables hold
 * the three forms side by side, and the lookups scan one table for the first match. The setting
 * texts of the object are the shared state: they are filled from a printer block or a media entry
 * and later turned back into codes. The texts come from the current language library, so a text
 * stored under one language may not be found under another. A failed lookup generally leaves the
 * destination as it was.
 */
#include "app/InfoUserMedia.h"

#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "resources/ResourceIds.h"

#include <new>

namespace {

// Each row reads text, settings code, entry value. The printer code 39, for example, selects the
// row whose entry value is 4. The two numbers are unrelated and must not be swapped.
const ChoiceRow kHeadHeightRows[] = {
    {IDS_CHOICE_AUTO, 1, 127},    {IDS_HEAD_HEIGHT_5, 20, 5}, {IDS_HEAD_HEIGHT_4, 39, 4},
    {IDS_CHOICE_STANDARD, 21, 3}, {IDS_HEAD_HEIGHT_2, 40, 2}, {IDS_HEAD_HEIGHT_1, 22, 1},
    {IDS_HEAD_HEIGHT_0, 45, 0},
};

// The entry values are seconds. 300 and above do not fit in a byte, so this setting is compared as
// a full 16-bit number.
const ChoiceRow kInkDryingTimeRows[] = {
    {IDS_DRYING_NONE, 3, 0},     {IDS_DRYING_30S, 33, 30},    {IDS_DRYING_1MIN, 4, 60},
    {IDS_DRYING_3MIN, 34, 180},  {IDS_DRYING_5MIN, 6, 300},   {IDS_DRYING_10MIN, 7, 600},
    {IDS_DRYING_30MIN, 8, 1800}, {IDS_DRYING_60MIN, 9, 3600},
};

// Off has the entry value -1, which an entry stores as the byte 0xFF; it must be read back as
// signed to match.
const ChoiceRow kAdsorptionPowerRows[] = {
    {IDS_CHOICE_AUTO, 1, 4},      {IDS_ADSORPTION_3, 30, 3}, {IDS_ADSORPTION_2, 31, 2},
    {IDS_CHOICE_STANDARD, 21, 1}, {IDS_ADSORPTION_0, 41, 0}, {IDS_ADSORPTION_OFF, 25, -1},
};

const ChoiceRow kBorderlessPrintRows[] = {
    {IDS_BORDERLESS_ON, 18, 0},
    {IDS_BORDERLESS_OFF, 19, -1},
};

const ChoiceRow kRollPaperCutRows[] = {
    {IDS_ROLL_CUT_NORMAL, 1, 0},
    {IDS_ROLL_CUT_AFTER_DRYING, 42, 1},
    {IDS_ROLL_CUT_NONE, 43, -1},
};

// The settings codes are all 0 because this setting has no byte in the block. A search by code
// would return the first row for 0, so ink levels are looked up only by text or entry value.
const ChoiceRow kInkLevelRows[] = {
    {IDS_INK_LEVEL_BASE, 0, 0},  {IDS_INK_LEVEL_5, 0, 5}, {IDS_INK_LEVEL_4, 0, 4},
    {IDS_CHOICE_STANDARD, 0, 3}, {IDS_INK_LEVEL_2, 0, 2}, {IDS_INK_LEVEL_1, 0, 1},
};

struct ChoiceTable {
    const ChoiceRow* rows;
    int count;
};

// The row count is taken from the array type, so a row added to a table is counted without further
// changes.
template <size_t N> constexpr ChoiceTable TableOf(const ChoiceRow (&rows)[N]) {
    return {rows, static_cast<int>(N)};
}

ChoiceTable TableOfType(int type) {
    switch (type) {
    case kChoiceHeadHeight:
        return TableOf(kHeadHeightRows);
    case kChoiceInkDryingTime:
        return TableOf(kInkDryingTimeRows);
    case kChoiceAdsorptionPower:
        return TableOf(kAdsorptionPowerRows);
    case kChoiceBorderlessPrint:
        return TableOf(kBorderlessPrintRows);
    case kChoiceRollPaperCut:
        return TableOf(kRollPaperCutRows);
    case kChoiceInkLevel:
        return TableOf(kInkLevelRows);
    default:
        // x
        return {nullptr, 0};
    }
}

// The first row whose text is text, without regard to case. A row whose text the library
// lacks matches nothing: an empty setting must not pass for the first row.
const ChoiceRow* FindRowByText(int type, const CString& text) {
    ChoiceTable t = TableOfType(type);
    for (int i = 0; i < t.count; ++i) {
        // Loaded anew on each search, so the comparison follows the language library in use at
        // that moment.
        CString rowText = GetChoiceText(t.rows[i]);
        if (!rowText.IsEmpty() && rowText.CompareNoCase(text) == 0)
            return &t.rows[i];
    }
    return nullptr;
}

const ChoiceRow* FindRowByCode(int type, uint8_t code) {
    ChoiceTable t = TableOfType(type);
    for (int i = 0; i < t.count; ++i) {
        if (t.rows[i].settingsCode == code)
            return &t.rows[i];
    }
    return nullptr;
}

// The caller supplies the comparison, because entries store their values as unsigned bytes, signed
// bytes or 16-bit numbers.
template <class Match> const ChoiceRow* FindRowByValue(int type, Match matches) {
    ChoiceTable t = TableOfType(type);
    for (int i = 0; i < t.count; ++i) {
        if (matches(t.rows[i].entryValue))
            return &t.rows[i];
    }
    return nullptr;
}

// A value without a row keeps the previous text, so a reused object can still show the choice of
// an earlier medium.
void SetTextOfRow(const ChoiceRow* row, CString& text) {
    if (row)
        text = GetChoiceText(*row);
}

// A head-height or adsorption text up to its first "(": the automatic form keeps the chosen
// row's text in parentheses after the automatic text.
CString BeforeParenthesis(const CString& text) {
    // "Auto(Standard)" gives "Auto", which finds the automatic row with code 1. Row texts of these
    // two settings must not contain "(" themselves, or they would be cut and no longer match.
    int open = text.Find('(');
    return open >= 0 ? text.Left(open) : text;
}

void SetCodeOfText(int type, const CString& text, uint8_t& byte) {
    if (const ChoiceRow* row = FindRowByText(type, text))
        byte = row->settingsCode;
}

// The text of an automatic-capable setting: "<auto>(<row>)" when automatic, "<row>" when not.
CString AutomaticCapableText(int type, uint8_t code, uint8_t automatic) {
    CString text;
    // Stays 0 for a plain setting. With an automatic text of "Auto" the string is "Auto()" and the
    // row's text goes in at position 5, giving "Auto(Standard)". An unknown code leaves "Auto()"
    // or an empty text.
    int insertAt = 0;
    if (automatic == 1) {
        text.LoadString(IDS_CHOICE_AUTO);
        text += "(";
        insertAt = text.GetLength();
        text += ")";
    }
    if (const ChoiceRow* row = FindRowByCode(type, code))
        text.Insert(insertAt, GetChoiceText(*row));
    return text;
}

} // namespace

const ChoiceRow* GetChoiceTable(int type, int& rowCount) {
    ChoiceTable t = TableOfType(type);
    if (!t.rows)
        return nullptr;
    rowCount = t.count;
    return t.rows;
}

CString GetChoiceText(const ChoiceRow& row) {
    CString text;
    text.LoadString(row.stringId);
    return text;
}

CInfoUserMedia::CInfoUserMedia() = default;
CInfoUserMedia::~CInfoUserMedia() = default;

int CInfoUserMedia::GetInkLevel() const {
    const ChoiceRow* row = FindRowByText(kChoiceInkLevel, inkLevelText);
    // 0 is a valid result, the entry value of the base row; only -1 means that no row matched.
    return row ? row->entryValue : -1;
}

void CInfoUserMedia::MakeSettingsBlock(CustomMediaSettings* block) const {
    if (!block)
        return;
    // Only head height and adsorption power can have the parenthesised form, so only they are cut
    // first. An automatic text writes the automatic row's code, not that of the row in
    // parentheses.
    SetCodeOfText(kChoiceHeadHeight, BeforeParenthesis(headHeightText), block->headHeight);
    SetCodeOfText(kChoiceAdsorptionPower, BeforeParenthesis(adsorptionText),
                  block->adsorptionPower);
    SetCodeOfText(kChoiceRollPaperCut, rollPaperCutText, block->rollPaperCut);
    SetCodeOfText(kChoiceBorderlessPrint, borderlessText, block->borderlessPrint);
    SetCodeOfText(kChoiceInkDryingTime, dryingTimeText, block->inkDryingTime);
}

void CInfoUserMedia::SetTextsFromSettings(const CustomMediaSettings& block) {
    // These two texts are replaced even when the code is unknown, while the three below keep their
    // old text in that case.
    headHeightText =
        AutomaticCapableText(kChoiceHeadHeight, block.headHeight, block.headHeightAuto);
    adsorptionText = AutomaticCapableText(kChoiceAdsorptionPower, block.adsorptionPower,
                                          block.adsorptionPowerAuto);
    SetTextOfRow(FindRowByCode(kChoiceRollPaperCut, block.rollPaperCut), rollPaperCutText);
    SetTextOfRow(FindRowByCode(kChoiceBorderlessPrint, block.borderlessPrint), borderlessText);
    SetTextOfRow(FindRowByCode(kChoiceInkDryingTime, block.inkDryingTime), dryingTimeText);
}

int CInfoUserMedia::SetTextsFromRecord(const MediaEntry* entry, const MediaList& list,
                                       const ParamMap* params) {
    if (!entry)
        return -1;
    // Done before the base medium is looked up, so after a 182 editedMedia already holds the new
    // entry while baseMedia and the texts are still the old ones.
    SetUserMediaEntry(*entry);

    const MediaEntry* base = nullptr;
    for (const MediaEntry& candidate : list) {
        if (candidate.mediaId == entry->mitParams.baseMediaId) {
            base = &candidate;
            break;
        }
    }
    if (!base)
        return kResultMediumNotFound;
    baseMedia = *base;

    mediaName = entry->mediaName;
    panelName = entry->panelName;
    asciiPanelName = entry->panelNameEn;

    const MitParams& p = entry->mitParams;
    // The entry keeps bytes; the tables keep ints. Unsigned settings compare by their low
    // byte, signed ones as the signed byte they are.
    auto lowByte = [](uint8_t byte) { return [byte](int32_t v) { return (v & 0xFF) == byte; }; };
    auto signedByte = [](uint8_t byte) {
        return [byte](int32_t v) { return v == static_cast<int8_t>(byte); };
    };
    SetTextOfRow(FindRowByValue(kChoiceInkLevel, lowByte(p.inkLevel)), inkLevelText);
    SetTextOfRow(FindRowByValue(kChoiceHeadHeight, lowByte(p.headHeight)), headHeightText);
    // A stored 0xFF becomes -1 and selects the off row; 0 selects the weakest row that is still
    // on.
    SetTextOfRow(FindRowByValue(kChoiceAdsorptionPower, signedByte(p.suction)), adsorptionText);
    SetTextOfRow(FindRowByValue(kChoiceRollPaperCut, signedByte(p.rollPaperCut)), rollPaperCutText);
    SetTextOfRow(FindRowByValue(kChoiceBorderlessPrint, signedByte(p.borderless)), borderlessText);
    // Compared in full: 1800 finds the 30 minute row, which its low byte, 8, could not.
    uint16_t drying = p.dryingTime;
    SetTextOfRow(FindRowByValue(kChoiceInkDryingTime, [drying](int32_t v) { return v == drying; }),
                 dryingTimeText);

    adjustmentDone = p.calibrated;
    // Outside vendor mode vendorMediaId is not cleared and keeps whatever it held.
    if (params && params->IsVendorMode())
        vendorMediaId = entry->mediaId;
    return 0;
}

// entry must not refer to the current *editedMedia, which is destroyed before the copy is made.
void CInfoUserMedia::SetUserMediaEntry(const MediaEntry& entry) {
    // The old copy goes first: a failed copy leaves no stale medium behind.
    editedMedia.reset();
    editedMedia.reset(new (std::nothrow) MediaEntry(entry));
}
