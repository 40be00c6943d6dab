// CInfoUserMedia: the one user medium the wizard is creating, editing or calibrating: its
// names, its base medium, the settings chosen on the pages (kept as the texts of the pages'
// combo boxes), its identifiers, the calibration tables measured for it and the printer's
// entries saved for undo. The six choice tables translate a setting between its text, the
// byte of the printer's custom-media settings and the value a medium's entry keeps.
#pragma once

#include "classlib/CString.h"
#include "device/DeviceRecords.h"
#include "mediadata/MediaEntry.h"
#include "mediadata/MitImage.h"

#include <cstdint>
#include <memory>
#include <vector>

class ParamMap;

// One choice of a setting.
struct ChoiceRow {
    uint32_t stringId;    // its text in the language resource library
    uint8_t settingsCode; // its byte in a CustomMediaSettings block
    int32_t entryValue;   // its value in a MediaEntry and the medium's MIT entry
};

enum ChoiceTableType {
    kChoiceHeadHeight = 1,
    kChoiceInkDryingTime = 2,
    kChoiceAdsorptionPower = 3,
    kChoiceBorderlessPrint = 4,
    kChoiceRollPaperCut = 5,
    kChoiceInkLevel = 6,
};

// The first row of table type (1..6) and its row count; null (count untouched) for any other.
const ChoiceRow* GetChoiceTable(int type, int& rowCount);
// The row's text from the current resource library; empty when the library lacks it.
CString GetChoiceText(const ChoiceRow& row);

// The paper-source code of roll paper.
constexpr uint16_t kPaperSourceRollPaper = 201;

class CInfoUserMedia {
public:
    static constexpr size_t kLinearizationTableSize = 360;
    static constexpr size_t kCurveTableSize = 2354;
    static constexpr size_t kMeasurementSize = 11;
    static constexpr size_t kCalibrationTableSize = 1782;

    CInfoUserMedia();
    virtual ~CInfoUserMedia();
    CInfoUserMedia(const CInfoUserMedia&) = delete;
    CInfoUserMedia& operator=(const CInfoUserMedia&) = delete;

    CString GetMediaName() const { return mediaName; }
    CString GetPanelName() const { return panelName; }
    CString GetAsciiPanelName() const { return asciiPanelName; }
    CString GetHeadHeightText() const { return headHeightText; }
    CString GetBorderlessPrintText() const { return borderlessText; }
    CString GetInkDryingTimeText() const { return dryingTimeText; }
    CString GetAdsorptionPowerText() const { return adsorptionText; }
    CString GetRollPaperCutText() const { return rollPaperCutText; }
    CString GetInkLevelText() const { return inkLevelText; }

    // The entry value of the ink-level row whose text is inkLevelText (without regard to
    // case); -1 when none is.
    int GetInkLevel() const;

    // Fills bytes 0, 2, 4, 6 and 7 of the block from the settings texts; a text that names no
    // row leaves its byte, and bytes 1, 3 and 5 stay as the caller set them.
    void MakeSettingsBlock(CustomMediaSettings* block) const;
    // The five settings texts from a block read from the printer; an automatic head height or
    // adsorption power reads as the automatic text with the row's text in parentheses.
    void SetTextsFromSettings(const CustomMediaSettings& block);
    // Takes an edited user medium: its copy, its base medium from list, its names and
    // settings texts, its adjustment state and, in vendor mode (params), its identifier. 0;
    // 182 when list lacks the base medium (texts unchanged); -1 for a null entry.
    int SetTextsFromRecord(const MediaEntry* entry, const MediaList& list, const ParamMap* params);
    // A new copy of entry as editedMedia (null when it cannot be made).
    void SetUserMediaEntry(const MediaEntry& entry);

    CString mediaName;
    CString panelName;
    CString asciiPanelName;

    CString headHeightText;
    CString borderlessText;
    CString dryingTimeText;
    CString adsorptionText;
    CString rollPaperCutText;
    CString inkLevelText;

    uint32_t assignedMediaId = 0; // set when the medium is committed
    uint32_t vendorMediaId = 0;   // typed in vendor mode; 0 none
    uint16_t paperSource = 0;
    uint16_t inkLevelCode = 0;

    MediaEntry baseMedia;
    std::unique_ptr<MediaEntry> editedMedia; // null for a new user medium

    int adjustmentDone = 0;
    uint8_t calibrationDone = 0;
    uint8_t secondStepDone = 0;

    uint8_t linearizationTable[kLinearizationTableSize] = {};
    uint8_t curveTable[kCurveTableSize] = {};
    uint8_t measurementBytes[kMeasurementSize] = {};
    uint8_t calibrationTable[kCalibrationTableSize] = {};
    // When the last calibration succeeded, in UTC: year, month, day, hour, minute and 0 as
    // big-endian 16-bit words; all zero before any.
    uint8_t calibrationDate[12] = {};
};
