// The roll paper page and the two confirmation pages in the program's main window, over the
// program's language library: the choices selected from the stored texts (and the advised cut
// for some base media), the texts Next stores, and the summary rows of both confirmations.
#include "ui/pages/ChoiceCombo.h"
#include "ui/pages/DlgPageSetRollPaper.h"

#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TestResources.h"

#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "resources/ResourceIds.h"
#include "ui/WizardCaption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::string Text(UINT id) {
    return LoadedText(id);
}

// Each test starts with the wizard open on the user media page and a new roll paper medium in the
// application. A test writes settings into Medium(), brings a page up with Show(), and then reads
// the page's controls or the medium again. GoBackPage(0) leaves the page, so that the next Show()
// enters it afresh.
class UserMediaChoicePagesTest : public testing::Test {
protected:
    void SetUp() override {
        SetWizardTitle("Road");
        // The medium has to exist before Medium() is used, because that helper dereferences the
        // application's pointer without a check.
        ASSERT_TRUE(app_.CreateUserMedia());
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeAddUserMedia);
        Medium().paperSource = kPaperSourceRollPaper;
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_USER_MEDIA));
    }
    void TearDown() override { SetWizardTitle(""); }

    // This is the application's own medium, not a copy: what a test writes here is what the pages
    // show, and what Next stores is read back here.
    CInfoUserMedia& Medium() { return *app_.GetUserMedia(); }
    // The ASSERT ends only this helper, not the calling test, so callers wrap Show() in
    // ASSERT_NO_FATAL_FAILURE to stop when the page does not come up.
    void Show(int page) {
        wizard_.Frame().GoToPage(page);
        ASSERT_TRUE(wizard_.WaitForPage(page));
    }
    std::string Selected(int id) {
        HWND combo = wizard_.Control(id);
        const int selected = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
        // With no selection CB_GETCURSEL gives -1 and this text is returned, which keeps "nothing
        // selected" apart from an item with an empty text.
        char text[128] = "<none>";
        if (selected >= 0)
            SendMessageA(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Item index chosen in the list, as the operator's click does.
    void Choose(int id, int index) {
        HWND combo = wizard_.Control(id);
        SendMessageA(combo, CB_SETCURSEL, index, 0);
        // CB_SETCURSEL does not notify the parent, so the page would miss the change without this
        // message. SendMessageA returns after the page has handled it, so a message box it raised
        // is already recorded.
        SendMessageA(wizard_.Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
    }
    std::vector<std::string> SummaryColumn(int column) {
        std::vector<std::string> cells;
        for (int row = 0; row < wizard_.RowCount(IDC_SUMMARY_LIST); ++row)
            cells.push_back(wizard_.Cell(IDC_SUMMARY_LIST, row, column));
        return cells;
    }

    // Members are destroyed in reverse order: the wizard goes first, while the application, the
    // recorder and the resources still exist, and the focus lock is released last.
    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    RoadWizard wizard_{"UserMediaChoicePages"};
};

TEST_F(UserMediaChoicePagesTest, RollPaperSelectsTheStoredTextsAndStoresTheChosenOnes) {
    Medium().baseMedia.mediaId = 36;
    Medium().rollPaperCutText = Text(IDS_ROLL_CUT_AFTER_DRYING).c_str();
    // Stored texts are matched without case and by their beginning.
    Medium().borderlessText = "DISABLED";
    // Only the first three characters are stored, so the page must find the item by its beginning.
    Medium().dryingTimeText = Text(IDS_DRYING_5MIN).substr(0, 3).c_str();
    ASSERT_NO_FATAL_FAILURE(Show(IDD_PAGE_ROLL_PAPER));
    EXPECT_EQ(Selected(IDC_ROLL_CUT), Text(IDS_ROLL_CUT_AFTER_DRYING));
    EXPECT_EQ(Selected(IDC_ROLL_BORDERLESS), Text(IDS_BORDERLESS_OFF));
    EXPECT_EQ(Selected(IDC_ROLL_DRYING), Text(IDS_DRYING_5MIN));
    EXPECT_EQ(SendMessageA(wizard_.Control(IDC_ROLL_DRYING), CB_GETCOUNT, 0, 0), 8);

    // All three choices differ from the stored texts: after drying becomes normal, 5 minutes
    // becomes 60 (index 7, the last of 8 items) and borderless goes from off to on. A text that
    // Next failed to store would therefore show up below.
    Choose(IDC_ROLL_CUT, 0);
    Choose(IDC_ROLL_DRYING, 7);
    Choose(IDC_ROLL_BORDERLESS, 0);
    wizard_.Click(IDC_USER_MEDIA_NEXT);
    EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_INK_QUANTITY));
    EXPECT_EQ(Medium().rollPaperCutText.str(), Text(IDS_ROLL_CUT_NORMAL));
    EXPECT_EQ(Medium().dryingTimeText.str(), Text(IDS_DRYING_60MIN));
    EXPECT_EQ(Medium().borderlessText.str(), Text(IDS_BORDERLESS_ON));
    // Base medium 36 has no advised cut: no message on the way.
    EXPECT_TRUE(seams_.MessageBoxes().empty());
}

TEST_F(UserMediaChoicePagesTest, SomeBaseMediaAreBestLeftUncut) {
    // "selected" is the item expected when the page opens, "advised" whether choosing a cut brings
    // the message. The two are independent: in the last row the stored "Normal" is selected for
    // base medium 37, yet the advice still appears on a change to another cut.
    const struct {
        uint32_t baseId;
        const char* stored;
        std::string selected;
        bool advised;
    } cases[] = {
        {37, "", Text(IDS_ROLL_CUT_NONE), true}, // nothing stored: the advice
        {259, "", Text(IDS_ROLL_CUT_NONE), true},
        {36, "", Text(IDS_ROLL_CUT_NORMAL), false},      // nothing stored: the first item
        {37, "Normal", Text(IDS_ROLL_CUT_NORMAL), true}, // a stored choice wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseId);
        Medium().baseMedia.mediaId = c.baseId;
        Medium().rollPaperCutText = c.stored;
        ASSERT_NO_FATAL_FAILURE(Show(IDD_PAGE_ROLL_PAPER));
        EXPECT_EQ(Selected(IDC_ROLL_CUT), c.selected);
        // The recorder keeps the boxes of earlier cases, so only the growth from here on counts:
        // one box for both choices together if the medium has an advised cut, otherwise none.
        const size_t before = seams_.MessageBoxes().size();
        Choose(IDC_ROLL_CUT, 1); // cut after drying
        Choose(IDC_ROLL_CUT, 2); // do not cut: never a message
        const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
        ASSERT_EQ(boxes.size(), before + (c.advised ? 1 : 0));
        if (c.advised) {
            EXPECT_EQ(boxes.back().text, Text(IDS_ROLL_CUT_ADVISED));
            EXPECT_EQ(boxes.back().caption, Text(IDS_CAPTION_NOTICE));
        }
        wizard_.Frame().GoBackPage(0);
    }
}

TEST(ChoiceText, AnEmptyTextMatchesNoItem) {
    // The combo box's own search would take "" for a prefix of the first item.
    HWND window = CreateWindowExA(0, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_POPUP, 0, 0, 100, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CComboBox combo;
    combo.Attach(window);
    for (const char* item : {"Normal cut", "Cut after drying", "Do not cut"})
        combo.AddString(item);
    // Starting from item 2 shows that a failed match moves the selection to the first item instead
    // of leaving it alone.
    combo.SetCurSel(2);
    EXPECT_FALSE(SelectChoiceText(combo, ""));
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_TRUE(SelectChoiceText(combo, "cut AFTER"));
    EXPECT_EQ(combo.GetCurSel(), 1);
    // This shares only "Cut " with item 1, which is not enough. Index 0 alone could also mean a
    // match with the first item; the return value tells the two apart.
    EXPECT_FALSE(SelectChoiceText(combo, "Cut before"));
    EXPECT_EQ(combo.GetCurSel(), 0);
    // The wrapper gives up the handle before the window is destroyed, so it never holds a dead
    // one.
    combo.Detach();
    DestroyWindow(window);
}

// A stored text selects the first item it begins: an item that began an earlier one could
// never be selected again.
TEST(ChoiceText, NoItemOfTheRollPaperCombosBeginsAnEarlierOne) {
    ProgramResources resources;
    for (int table : {kChoiceRollPaperCut, kChoiceBorderlessPrint, kChoiceInkDryingTime}) {
        int count = 0;
        const ChoiceRow* rows = GetChoiceTable(table, count);
        ASSERT_NE(rows, nullptr);
        for (int later = 1; later < count; ++later)
            for (int earlier = 0; earlier < later; ++earlier) {
                const CString item = GetChoiceText(rows[earlier]);
                const CString text = GetChoiceText(rows[later]);
                // The earlier item is cut to the later one's length and compared without case. A
                // later "Cut after" would fail against an earlier "Cut after drying", as would two
                // equal texts; a later text that is longer than the earlier one cannot match.
                EXPECT_NE(CString(item.Left(text.GetLength())).CompareNoCase(text), 0)
                    << table << ": " << text.str() << " begins " << item.str();
            }
    }
}

TEST_F(UserMediaChoicePagesTest, SummariesShowEverySettingAndTheVendorIdInVendorMode) {
    CInfoUserMedia& m = Medium();
    m.mediaName = "User Glossy";
    m.panelName = "UGlossy";
    m.asciiPanelName = "UGLOSSY";
    m.baseMedia.panelName = "Glossy";
    m.headHeightText = "Higher";
    m.adsorptionText = ""; // never set: an empty cell
    m.rollPaperCutText = "Normal cut";
    m.borderlessText = "Disabled";
    m.dryingTimeText = "3 minutes";
    m.inkLevelText = "Standard";
    const std::vector<std::string> labels = {
        Text(IDS_SUMMARY_MEDIA_NAME),       Text(IDS_SUMMARY_PANEL_NAME),
        Text(IDS_SUMMARY_ASCII_PANEL_NAME), Text(IDS_SUMMARY_BASE_MEDIUM),
        Text(IDS_TEST_PRINT_HEAD_HEIGHT),   Text(IDS_TEST_PRINT_ADSORPTION),
        Text(IDS_SUMMARY_ROLL_CUT),         Text(IDS_SUMMARY_BORDERLESS),
        Text(IDS_SUMMARY_DRYING_TIME),      Text(IDS_SUMMARY_INK_LEVEL)};
    const std::vector<std::string> values = {"User Glossy", "UGlossy", "UGLOSSY",    "Glossy",
                                             "Higher",      "",        "Normal cut", "Disabled",
                                             "3 minutes",   "Standard"};
    for (int page : {IDD_PAGE_CONFIRM_USER_MEDIA, IDD_PAGE_CONFIRM_EDIT_MEDIA}) {
        SCOPED_TRACE(page);
        // The second page would otherwise inherit vendor mode from the first round and show an
        // eleventh row.
        app_.GetParamMap()->RemoveParam(kParamSpecialMode);
        ASSERT_NO_FATAL_FAILURE(Show(page));
        EXPECT_EQ(SummaryColumn(0), labels);
        EXPECT_EQ(SummaryColumn(1), values);
        wizard_.Frame().GoBackPage(0);

        app_.GetParamMap()->SetParamString(kParamSpecialMode, kVendorModeText);
        ASSERT_NO_FATAL_FAILURE(Show(page));
        // Ten settings plus the vendor id; the new row comes last, at index 10.
        ASSERT_EQ(wizard_.RowCount(IDC_SUMMARY_LIST), 11);
        EXPECT_EQ(wizard_.Cell(IDC_SUMMARY_LIST, 10, 0), Text(IDS_SUMMARY_VENDOR_ID));
        EXPECT_EQ(wizard_.Cell(IDC_SUMMARY_LIST, 10, 1), "0");
        wizard_.Frame().GoBackPage(0);
    }
    // Vendor mode is still set from the last round, so row 10 exists here too.
    m.vendorMediaId = 250;
    ASSERT_NO_FATAL_FAILURE(Show(IDD_PAGE_CONFIRM_USER_MEDIA));
    EXPECT_EQ(wizard_.Cell(IDC_SUMMARY_LIST, 10, 1), "250");
}

TEST_F(UserMediaChoicePagesTest, ConfirmationsGoOnToTheirPages) {
    ASSERT_NO_FATAL_FAILURE(Show(IDD_PAGE_CONFIRM_USER_MEDIA));
    wizard_.Click(IDC_USER_MEDIA_NEXT);
    EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    // Returns to the confirmation page, so that its Back button can be tried as well.
    wizard_.Frame().GoBackPage(0);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_CONFIRM_USER_MEDIA));
    wizard_.Click(IDC_USER_MEDIA_BACK);
    EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA));

    ASSERT_NO_FATAL_FAILURE(Show(IDD_PAGE_CONFIRM_EDIT_MEDIA));
    // The confirmation of an edit has no Back button, so only its Next is followed.
    EXPECT_EQ(wizard_.Control(IDC_USER_MEDIA_BACK), nullptr);
    wizard_.Click(IDC_USER_MEDIA_NEXT);
    EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA_NAME));
}

} // namespace
