// The rules of the user-media pages that need no window: the calibration-state texts of the
// hub and the vendor media ids the names page takes.
#include "ui/pages/DlgPageEditUserMedia.h"
#include "ui/pages/DlgPageSetUserMediaName.h"

#include "tests/support/ProgramResources.h"

#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

TEST(UserMediaRules, CalibrationStateTexts) {
    const struct {
        uint8_t stepState, stepMode, calibState, calibSupport;
        bool button;
        UINT text;
    } cases[] = {
        {2, 2, 2, 1, true, IDS_CALIBRATION_STATE_NONE}, // cannot be calibrated
        {2, 2, 2, 2, true, IDS_CALIBRATION_STATE_BOTH_STEPS},
        {2, 2, 2, 2, false, IDS_CALIBRATION_STATE_BOTH_STEPS}, // shown without the button too
        {2, 0, 2, 2, true, IDS_CALIBRATION_STATE_DONE},        // one-step medium
        {0, 2, 2, 2, true, IDS_CALIBRATION_STATE_DONE},        // second step not done
        {0, 2, 2, 2, false, IDS_CALIBRATION_STATE_NONE},
        {2, 2, 0, 2, true, IDS_CALIBRATION_STATE_POSSIBLE}, // not calibrated
        {2, 2, 0, 2, false, IDS_CALIBRATION_STATE_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCalibrationStateText(c.stepState, c.stepMode, c.calibState, c.calibSupport,
                                          c.button),
                  c.text)
            << int(c.stepState) << int(c.stepMode) << int(c.calibState) << int(c.calibSupport)
            << c.button;
}

TEST(UserMediaRules, VendorIdsComeFromTheRangesAndNeverTheTemporaryOne) {
    ParamMap params;
    params.SetParamString("VENDOR_ID_LOWER1", "200");
    params.SetParamString("VENDOR_ID_UPPER1", "300");
    const struct {
        const char* text;
        unsigned id;
    } first[] = {
        {"250", 250},      {"200", 200}, {"300", 300}, {"301", 0},
        {"199", 0},        {"", 0},      {"abc", 0},   {"250x", 250}, // the leading digits count
        {"4294967546", 0}, // 2^32 + 250 does not wrap into the range
    };
    for (const auto& c : first)
        EXPECT_EQ(VendorMediaIdOf(c.text, params), c.id) << c.text;

    // A second range over the temporary id and past 16 bits.
    params.SetParamString("VENDOR_ID_LOWER2", "39000");
    params.SetParamString("VENDOR_ID_UPPER2", "70000");
    EXPECT_EQ(VendorMediaIdOf("39320", params), 39320u);
    EXPECT_EQ(VendorMediaIdOf("39321", params), 0u) << "0x9999";
    EXPECT_EQ(VendorMediaIdOf("65535", params), 65535u);
    EXPECT_EQ(VendorMediaIdOf("65536", params), 0u);
    // Without ranges nothing is a vendor's.
    EXPECT_EQ(VendorMediaIdOf("250", ParamMap()), 0u);
}

// A combo selects a stored text by the first item that begins with it, without regard to
// case: an item whose text begins an earlier item's could never be selected.
TEST(UserMediaRules, NoChoiceTextBeginsAnEarlierOne) {
    testing_support::ProgramResources resources;
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (int type = kChoiceHeadHeight; type <= kChoiceInkLevel; ++type) {
        int rows = 0;
        const ChoiceRow* table = GetChoiceTable(type, rows);
        ASSERT_NE(table, nullptr);
        for (int j = 0; j < rows; ++j) {
            const std::string later = lower(GetChoiceText(table[j]).str());
            EXPECT_FALSE(later.empty()) << type << " " << table[j].stringId;
            for (int i = 0; i < j; ++i)
                EXPECT_NE(lower(GetChoiceText(table[i]).str()).rfind(later, 0), 0u)
                    << "table " << type << ": " << table[j].stringId << " begins "
                    << table[i].stringId;
        }
    }
}

} // namespace
