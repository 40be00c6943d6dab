// The base medium page and its finder dialog in the program's main window, over the program's
// language library: the categories the media offer, the regular and alias rows of a category,
// the finder's input rules and nearest medium, and the default names Next stores.
#include "ui/dialogs/DlgInputMediaInfo.h"
#include "ui/pages/DlgPageSelectBaseMedia.h"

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

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Loads a text by its string id, so expectations built with it follow the language library and
// survive a rewording there.
std::string Text(UINT id) {
    return LoadedText(id);
}

// A click on a button of a dialog, as its owner hears it; a radio button is checked first.
void Press(HWND dialog, int id) {
    // Sending WM_COMMAND does not move the radio mark as a real click would, so a handler that
    // reads the buttons would still see the old choice. The ids between weight and thickness must
    // stay one group for this call.
    if (id == IDC_INFO_BY_WEIGHT || id == IDC_INFO_BY_THICKNESS)
        CheckRadioButton(dialog, IDC_INFO_BY_WEIGHT, IDC_INFO_BY_THICKNESS, id);
    // SendMessage returns after the handler has run, so callers can look at message boxes or the
    // modal result on the next line.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// One panel name yields the other names: Medium(0x101, 1, "Light", 100, 300) has media name "Orvik
// Light", panel name "Light" and English panel name "Light-EN". The "Orvik " prefix matters to the
// default names that Next builds.
MediaEntry Medium(uint32_t id, int category, const std::string& panel, int weight = 0,
                  int thickness = 0) {
    MediaEntry e;
    e.mediaId = id;
    e.clipMediaId = id;
    e.mediaKind = 3;
    e.mediaName = ("Orvik " + panel).c_str();
    e.panelName = panel.c_str();
    e.panelNameEn = (panel + "-EN").c_str();
    e.mitParams.category = static_cast<uint8_t>(category);
    // The finder compares a typed weight with settingWord426 and a typed thickness, in
    // micrometres, with settingWord424.
    e.mitParams.settingWord426 = static_cast<uint16_t>(weight);
    e.mitParams.settingWord424 = static_cast<uint16_t>(thickness);
    return e;
}

// Shared setup for the page tests. A test first fills app_.Media().list, then calls Open, then
// drives the page through wizard_ and reads the message boxes back from seams_. Tests that change
// the list later must refill the page or come back to it.
class BaseMediaPageTest : public testing::Test {
protected:
    void SetUp() override {
        SetWizardTitle("Road");
        app_.m_infoFile.SetValue("PrinterPanelMax", "24");
        // Tests dereference GetUserMedia() without a check, so a failure here has to stop the test
        // before its body runs.
        ASSERT_TRUE(app_.CreateUserMedia());
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeAddUserMedia);
    }
    // The title is set through a free function and not held by the fixture, so it is cleared here
    // to keep it from reaching the next test.
    void TearDown() override { SetWizardTitle(""); }

    // A failed ASSERT in here leaves this helper but not the test that called it, which is why
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    void Open(bool calibration = false) {
        InfoPairs pairs;
        if (calibration)
            pairs.push_back({"CalibTargetButton", "1"});
        model_.reset(new RoadModel(app_, std::string(), "Base Queue", pairs));
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_BASE_MEDIA));
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_BASE_MEDIA));
    }
    // The cast is unchecked and the page is made anew when the wizard comes back to it, so fetch
    // the reference at each use and do not keep it across a page change.
    CDlgPageSelectBaseMedia& Page() {
        return *static_cast<CDlgPageSelectBaseMedia*>(wizard_.Frame().GetPage(IDD_PAGE_BASE_MEDIA));
    }
    // Reads the codes from the row data instead of the row texts, so the comparison does not
    // depend on the language.
    std::vector<int> CategoryCodes() {
        std::vector<int> codes;
        for (int row = 0; row < wizard_.RowCount(IDC_BASE_CATEGORIES); ++row)
            codes.push_back(static_cast<int>(Page().m_categoryList.GetItemData(row)));
        return codes;
    }
    // Turns a category code into its present row. The same code can sit on another row when the
    // media change, and -1 means the category is not offered.
    int CategoryRow(int code) {
        const std::vector<int> codes = CategoryCodes();
        for (size_t row = 0; row < codes.size(); ++row)
            if (codes[row] == code)
                return static_cast<int>(row);
        return -1;
    }
    // Gives one column from top to bottom for the category now selected; read it again after
    // selecting another category.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> cells;
        for (int row = 0; row < wizard_.RowCount(IDC_BASE_MEDIA_LIST); ++row)
            cells.push_back(wizard_.Cell(IDC_BASE_MEDIA_LIST, row, column));
        return cells;
    }
    std::vector<std::string> BoxTexts() { return seams_.MessageBoxTexts(); }
    // Builds an alias row's text as the page should show it: the string of the given id and the
    // alias mark, set into the row format.
    std::string Alias(UINT id) {
        CString text;
        text.Format(Text(IDS_BASE_ALIAS_ROW).c_str(), Text(id).c_str(),
                    Text(IDS_BASE_ALIAS_MARK).c_str());
        return text.str();
    }
    // The message expected when a medium is chosen; it takes the panel name, not the media name.
    std::string Chosen(const std::string& name) {
        CString text;
        text.Format(Text(IDS_BASE_MEDIUM_CHOSEN).c_str(), name.c_str());
        return text.str();
    }

    // Members are destroyed in reverse order: the wizard goes first, then the model, then the app
    // the model was built from. Keep this order when adding members.
    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    std::unique_ptr<RoadModel> model_;
    RoadWizard wizard_{"BaseMediaPage"};
};

TEST(BaseMediaTables, CalibrationTextAndTableStringsLoad) {
    // This test does not use the fixture, so it holds the resources itself while strings are
    // loaded.
    ProgramResources resources;
    // The second argument decides whether there is calibration at all: with 2 the first argument
    // picks one or two steps, while with 1 the answer is none even for a first argument of 2.
    EXPECT_EQ(GetBaseCalibrationText(2, 2), IDS_BASE_CALIBRATION_TWO_STEP);
    EXPECT_EQ(GetBaseCalibrationText(1, 2), IDS_BASE_CALIBRATION_ONE_STEP);
    EXPECT_EQ(GetBaseCalibrationText(2, 1), IDS_BASE_CALIBRATION_NONE);
    // Every text the tables name is in the language library.
    for (const BaseMediaCategoryRow& row : BaseMediaCategoryTable)
        EXPECT_FALSE(Text(row.stringId).empty()) << row.stringId;
    for (const BaseMediaAliasRow& row : BaseMediaAliasTable)
        EXPECT_FALSE(Text(row.stringId).empty()) << row.stringId;
    for (const BaseMediaColumn& column : BaseMediaColumnTable)
        EXPECT_FALSE(Text(column.headingId).empty()) << column.headingId;
}

// Code 100 is offered in all three cases. Code 10 appears for a medium of category 10 or of a
// category without a row of its own, and the codes come out ascending whatever the order of the
// media.
TEST_F(BaseMediaPageTest, CategoriesFollowTheMediaPresent) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const struct {
        std::vector<int> categories;
        std::vector<int> codes;
    } cases[] = {
        {{0, 0, 12}, {10, 100}}, // 12 is of no category of its own: the others
        {{0, 3}, {3, 100}},      // category 0 alone offers no others
        {{5, 10, 1}, {1, 5, 10, 100}},
    };
    for (const auto& c : cases) {
        app_.Media().list.clear();
        uint32_t id = 0x100;
        for (int category : c.categories) {
            app_.Media().list.push_back(Medium(id, category, "M" + std::to_string(id)));
            ++id;
        }
        // Refills the open page from the changed list. Comparing the whole vector also catches
        // rows left over from the case before.
        Page().FillCategoryList();
        EXPECT_EQ(CategoryCodes(), c.codes) << c.categories.size();
    }
}

TEST_F(BaseMediaPageTest, OthersListMediaOfNoCategoryButNeverUserMedia) {
    app_.Media().list = {Medium(0x101, 0, "Zero"), Medium(0x102, 12, "Twelve"),
                         Medium(0x103, 10, "Ten"), Medium(0x104, 3, "Three"),
                         Medium(0xFF01, 0, "Mine")};
    // Medium() sets another kind, so it is changed afterwards. With category 0 this medium would
    // be listed among the others if its kind did not keep it out.
    app_.Media().list.back().mediaKind = kUserMediaKind;
    ASSERT_NO_FATAL_FAILURE(Open());
    // Under code 10 come categories 0, 12 and 10 in library order. "Three" has a row of its own,
    // so it shows up again only under 100.
    wizard_.SelectRows(IDC_BASE_CATEGORIES, {CategoryRow(10)});
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Zero", "Twelve", "Ten"}));
    EXPECT_EQ(Page().m_baseMedia.size(), 3u);
    wizard_.SelectRows(IDC_BASE_CATEGORIES, {CategoryRow(100)});
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Zero", "Twelve", "Ten", "Three"}));
}

TEST_F(BaseMediaPageTest, AliasRowsFollowTheRegularRowsForTheMediaThatExist) {
    // The ids 36 and 298 are decimal because the alias table names these very media. They belong
    // to categories 2 and 1, yet are also listed under category 6 through their aliases.
    app_.Media().list = {Medium(0x101, 6, "Film A"), Medium(36, 2, "White"),
                         Medium(298, 1, "Clear")};
    // This is the medium 298. The value 1 turns its ink cell to matte, which shows that an alias
    // row takes its cells from its own medium.
    app_.Media().list[2].mitParams.setting407 = 1;
    ASSERT_NO_FATAL_FAILURE(Open(true));
    wizard_.SelectRows(IDC_BASE_CATEGORIES, {CategoryRow(6)});
    // Table order: 298 (string 71) before 36 (string 72); their cells are the media's own.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Film A", Alias(71), Alias(72)}));
    EXPECT_EQ(Column(1),
              (std::vector<std::string>{Text(IDS_BASE_INK_PHOTO), Text(IDS_BASE_INK_MATTE),
                                        Text(IDS_BASE_INK_PHOTO)}));
    EXPECT_EQ(Column(2)[0], Text(IDS_BASE_CALIBRATION_NONE));
    // Alias rows carry the media id as row data but have no entry in m_baseMedia, which holds one
    // medium against three rows here. Rows 1 and 2 must therefore be resolved by id, not used as
    // an index into it.
    EXPECT_EQ(Page().m_baseMediaList.GetItemData(1), 298u);
    EXPECT_EQ(Page().m_baseMediaList.GetItemData(2), 36u);
    EXPECT_EQ(Page().m_baseMedia.size(), 1u);
    // The finder serves categories up to 4 only.
    EXPECT_FALSE(wizard_.Enabled(IDC_BASE_FIND));
    EXPECT_FALSE(wizard_.Enabled(IDC_BASE_FIND_LABEL));
    // In its own category the same medium is a regular row under its panel name, without the alias
    // mark, and the finder is available again.
    wizard_.SelectRows(IDC_BASE_CATEGORIES, {CategoryRow(2)});
    EXPECT_TRUE(wizard_.Enabled(IDC_BASE_FIND));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"White"}));
}

TEST_F(BaseMediaPageTest, ComingBackSelectsTheStoredBaseMedium) {
    app_.Media().list = {Medium(0x101, 1, "Photo"), Medium(0x102, 3, "Matte A"),
                         Medium(0x103, 3, "Matte B")};
    // Stored before the page opens, because the page picks its selection while opening. The medium
    // is third in the library but second within category 3, hence row 1.
    app_.GetUserMedia()->baseMedia = app_.Media().list[2];
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(wizard_.SelectedRows(IDC_BASE_CATEGORIES), std::vector<int>{CategoryRow(3)});
    EXPECT_EQ(wizard_.SelectedRows(IDC_BASE_MEDIA_LIST), std::vector<int>{1});
}

// A medium's category is not always the code it is listed under: category 12 is found under 10,
// and category 0 under 10 or, without others, under 100. The page has to find that row again from
// the stored medium.
TEST_F(BaseMediaPageTest, ComingBackFromTheNamesPageSelectsTheRowThatListsTheBaseMedium) {
    const struct {
        std::vector<int> categories; // of the media 0x101, 0x102, ...
        int chosen;                  // index of the base medium
        int code;                    // the category row it is listed under
    } cases[] = {
        {{0, 12, 3}, 0, 10},  // category 0: under the others
        {{0, 12, 3}, 1, 10},  // category 12 too
        {{0, 3}, 0, 100},     // no others offered: under all media
        {{10, 12, 3}, 0, 10}, // category 10 is its own code
    };
    bool opened = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        app_.Media().list.clear();
        for (size_t i = 0; i < c.categories.size(); ++i)
            app_.Media().list.push_back(
                Medium(0x101 + static_cast<uint32_t>(i), c.categories[i], "M" + std::to_string(i)));
        // The page is made anew for each list: opened, or come back to from the names page.
        if (!opened) {
            ASSERT_NO_FATAL_FAILURE(Open());
            opened = true;
        } else {
            // The previous case ended on the names page, so going back builds a new page from the
            // list that was just replaced. The list must be changed before this step.
            wizard_.Frame().GoBackPage(0);
            ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_BASE_MEDIA));
        }
        // The base medium stored by the previous case may have preselected something else, so
        // category and row are chosen explicitly.
        wizard_.SelectRows(IDC_BASE_CATEGORIES, {CategoryRow(c.code)});
        const std::vector<std::string> rows = Column(0);
        const std::string name = "M" + std::to_string(c.chosen);
        const int row = static_cast<int>(std::find(rows.begin(), rows.end(), name) - rows.begin());
        wizard_.SelectRows(IDC_BASE_MEDIA_LIST, {row});
        wizard_.Click(IDC_USER_MEDIA_NEXT);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA_NAME));
        wizard_.Frame().GoBackPage(0);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_BASE_MEDIA));
        EXPECT_EQ(wizard_.SelectedRows(IDC_BASE_CATEGORIES), std::vector<int>{CategoryRow(c.code)});
        EXPECT_EQ(wizard_.SelectedRows(IDC_BASE_MEDIA_LIST), std::vector<int>{row});
        // Next goes on with the same base medium.
        wizard_.Click(IDC_USER_MEDIA_NEXT);
        EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA_NAME));
        EXPECT_EQ(app_.GetUserMedia()->baseMedia.mediaId, 0x101u + c.chosen);
    }
}

// Weight 120 is 20 away from 100 and from 140, so the first row wins. Weight 139 is 1 away from
// both "Heavy" and "Heavier", and again the earlier one wins. Thickness 0.45 mm is 450
// micrometres: the distances are 150, 330 and 50, so "Heavier" is taken.
TEST_F(BaseMediaPageTest, FinderSelectsTheNearestAndTheEarlierOfTwo) {
    app_.Media().list = {Medium(0x101, 1, "Light", 100, 300), Medium(0x102, 1, "Heavy", 140, 120),
                         Medium(0x103, 1, "Heavier", 140, 500)};
    // Set before the finder opens, so that "0.45" is read in millimetres without choosing a unit.
    app_.m_uiLanguage = 1; // millimetres first
    ASSERT_NO_FATAL_FAILURE(Open());
    const struct {
        int radio;
        int edit;
        const char* text;
        std::string chosen;
        int row;
    } cases[] = {
        {IDC_INFO_BY_WEIGHT, IDC_INFO_WEIGHT, "120", "Light", 0}, // 20 from both: the earlier
        {IDC_INFO_BY_WEIGHT, IDC_INFO_WEIGHT, "139", "Heavy", 1},
        {IDC_INFO_BY_THICKNESS, IDC_INFO_THICKNESS, "0.45", "Heavier", 2}, // millimetres
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The recorder keeps the boxes of earlier cases, so new ones are counted from here.
        const size_t before = seams_.MessageBoxes().size();
        // Registered before the click, because the dialog is opened and closed again within Click.
        wizard_.OnDialog(IDC_INFO_RANGE, [this, &c, before](HWND dialog) {
            Press(dialog, c.radio);
            SetDlgItemTextA(dialog, c.edit, c.text);
            Press(dialog, IDC_INFO_OK);
            // A refused value keeps the dialog open: close it, the test then fails.
            if (seams_.MessageBoxes().size() > before)
                Press(dialog, IDC_INFO_CANCEL);
        });
        wizard_.Click(IDC_BASE_FIND);
        EXPECT_EQ(wizard_.SelectedRows(IDC_BASE_MEDIA_LIST), std::vector<int>{c.row});
        ASSERT_EQ(seams_.MessageBoxes().size(), before + 1);
        EXPECT_EQ(seams_.MessageBoxes().back().text, Chosen(c.chosen));
    }
}

// The finder dialog on its own: each case types one value and presses OK.
struct FinderCase {
    int language;
    bool byWeight;
    const char* text;
    const char* unit; // null: the first item
    bool accepted;
    // Compared only when the input is accepted; refused cases put 0 here.
    int value; // the weight, or the thickness in micrometres
};

class FinderInputTest : public BaseMediaPageTest {
protected:
    // Runs one case through a real modal dialog. Accepted input must close it with IDOK and no
    // message; refused input must show exactly one warning and leave it open until it is
    // cancelled.
    void Type(const FinderCase& c) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.language));
        const size_t before = seams_.MessageBoxes().size();
        bool stayed = false;
        // The language is handed to the dialog directly, so these cases do not depend on the app's
        // language setting.
        CDlgInputMediaInfo dialog(&wizard_.Frame(), c.language);
        wizard_.OnDialog(IDC_INFO_RANGE, [&c, &stayed, &dialog](HWND window) {
            Press(window, c.byWeight ? IDC_INFO_BY_WEIGHT : IDC_INFO_BY_THICKNESS);
            if (c.unit) {
                HWND combo = GetDlgItem(window, IDC_INFO_UNIT);
                // Searches from the top for an item that starts with the text. Selecting from code
                // sends no CBN_SELCHANGE, so the next message tells the dialog about the new unit.
                SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(c.unit));
                SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_INFO_UNIT, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(combo));
            }
            SetDlgItemTextA(window, c.byWeight ? IDC_INFO_WEIGHT : IDC_INFO_THICKNESS, c.text);
            Press(window, IDC_INFO_OK);
            // A refused value leaves the dialog running, and DoModal would not return unless it
            // were cancelled here.
            if (dialog.GetModalResult() != IDOK) {
                stayed = true;
                Press(window, IDC_INFO_CANCEL);
            }
        });
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(stayed, !c.accepted);
        const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
        ASSERT_EQ(boxes.size(), before + (c.accepted ? 0 : 1));
        if (!c.accepted) {
            EXPECT_EQ(boxes.back().text, Text(IDS_MEDIA_INFO_INVALID));
            EXPECT_EQ(boxes.back().caption, Text(IDS_CAPTION_WARNING));
            // After a refusal there is no query to compare.
            return;
        }
        const MediaInfoQuery& query = *dialog.GetMediaInfo();
        // Mode 1 is a search by weight and 2 by thickness; a cancelled dialog leaves 0.
        EXPECT_EQ(query.mode, c.byWeight ? 1 : 2);
        EXPECT_EQ(c.byWeight ? query.weight : query.thickness, c.value);
    }
};

TEST_F(FinderInputTest, Thickness) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const FinderCase cases[] = {
        {4, false, "0,1", "Millimetres", true, 100}, {2, false, "0,1", "Millimetres", false, 0},
        {2, false, "0.1", "Millimetres", true, 100}, {1, false, "31.50", "Mils", true, 800},
        {1, false, "31.51", "Mils", false, 0},       {1, false, "2.76", "Mils", true, 70},
        {1, false, "2.75", "Mils", false, 0},        {1, false, "800.9", "Micrometres", true, 800},
        {1, false, "69", "Micrometres", false, 0},   {1, false, "0.07", nullptr, true, 70},
        {1, false, ".", nullptr, false, 0},          {1, false, "1.2.3", nullptr, false, 0},
    };
    for (const FinderCase& c : cases)
        Type(c);
}

// Both limits, 60 and 500, are themselves accepted. Empty text and digits followed by a letter are
// refused instead of being read as far as they go.
TEST_F(FinderInputTest, Weight) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const FinderCase cases[] = {
        {1, true, "", nullptr, false, 0},
        {1, true, "59", nullptr, false, 0},
        {1, true, "60", nullptr, true, 60},
        {1, true, "500", nullptr, true, 500},
        {1, true, "501", nullptr, false, 0},
        {1, true, "12a", nullptr, false, 0},
        // 2^32 + 100: a weight read into 32 bits would pass as 100.
        {1, true, "4294967396", nullptr, false, 0},
    };
    for (const FinderCase& c : cases)
        Type(c);
}

// The three ranges are the same 70 to 800 micrometres, written in the first unit of the language
// and with its decimal sign.
TEST_F(BaseMediaPageTest, FinderUnitsAndRangesByLanguage) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const struct {
        int language;
        std::vector<std::string> units;
        std::string firstRange;
    } cases[] = {
        {2, {"Mils", "Millimetres", "Micrometres"}, "(2.76 - 31.50)"},
        {4, {"Millimetres", "Micrometres", "Mils"}, "(0,070 - 0,800)"},
        {1, {"Millimetres", "Micrometres", "Mils"}, "(0.070 - 0.800)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        std::vector<std::string> units;
        std::string range;
        // Each flag starts at the opposite of what is expected, so the test fails if the dialog
        // callback never runs.
        bool weightOn = false, thicknessOn = true, thicknessLater = false;
        CDlgInputMediaInfo dialog(&wizard_.Frame(), c.language);
        wizard_.OnDialog(IDC_INFO_RANGE, [&](HWND window) {
            HWND combo = GetDlgItem(window, IDC_INFO_UNIT);
            for (int i = 0; i < SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
                char text[64] = {};
                SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                units.push_back(text);
            }
            char text[64] = {};
            // Read before anything is pressed, so this is the range for the unit the dialog starts
            // with.
            GetDlgItemTextA(window, IDC_INFO_RANGE, text, sizeof text);
            range = text;
            weightOn = IsWindowEnabled(GetDlgItem(window, IDC_INFO_WEIGHT)) != FALSE;
            thicknessOn = IsWindowEnabled(GetDlgItem(window, IDC_INFO_THICKNESS)) != FALSE;
            // The dialog starts with weight enabled; switching to thickness must enable the unit
            // list and disable the weight box.
            Press(window, IDC_INFO_BY_THICKNESS);
            thicknessLater = IsWindowEnabled(GetDlgItem(window, IDC_INFO_UNIT)) &&
                             !IsWindowEnabled(GetDlgItem(window, IDC_INFO_WEIGHT));
            Press(window, IDC_INFO_CANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(units, c.units);
        EXPECT_EQ(range, c.firstRange);
        EXPECT_TRUE(weightOn);
        EXPECT_FALSE(thicknessOn);
        EXPECT_TRUE(thicknessLater);
        EXPECT_EQ(dialog.GetMediaInfo()->mode, 0);
    }
}

TEST_F(BaseMediaPageTest, NextWithoutABaseMediumStays) {
    app_.Media().list = {Medium(0x101, 1, "Photo")};
    ASSERT_NO_FATAL_FAILURE(Open());
    // Clears the selection, so that Next finds no medium whatever the page selected on opening.
    wizard_.SelectRows(IDC_BASE_MEDIA_LIST, {});
    wizard_.Click(IDC_USER_MEDIA_NEXT);
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_BASE_MEDIA);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text(IDS_BASE_NONE_SELECTED)});
    // An id of 0 means that no base medium was stored.
    EXPECT_EQ(app_.GetUserMedia()->baseMedia.mediaId, 0u);
}

// When adding, "Orvik " gives way to "User ", and a name already in use gets a number: "User
// Glossy" is taken, so "User2 Glossy" follows. The ASCII name stays unnumbered here, as nothing
// else uses it. When editing, the medium's names are taken unchanged.
TEST_F(BaseMediaPageTest, NextStoresTheBaseMediumWithUniqueDefaultNames) {
    MediaEntry glossy = Medium(0x101, 1, "Glossy");
    MediaEntry capitals = Medium(0x102, 1, "Luster");
    // The prefix is matched by case, so "ORVIK" is not replaced and the result is "User ORVIK
    // Luster".
    capitals.mediaName = "ORVIK Luster";
    MediaEntry noClip = Medium(0x103, 1, "Banner");
    noClip.noClipRecord = 1;
    // This media name has to come through Next unchanged, while the panel names still get their
    // "User " prefix.
    noClip.mediaName = kNoClipMediaName;
    MediaEntry taken = Medium(0x104, 1, "Other");
    taken.mediaName = "User Glossy"; // the first candidate media name is used
    app_.Media().list = {glossy, capitals, noClip, taken};
    MediaEntry printerOnly = Medium(0xFF05, 0, "User Glossy-EN");
    // Panel names must also be unique against media that exist on the printer only, not just
    // against the library list.
    printerOnly.panelName = "User Glossy"; // and the first panel name, on the printer only
    app_.Media().printerOnly = {printerOnly};
    ASSERT_NO_FATAL_FAILURE(Open());
    const struct {
        int mode;
        int row;
        std::string name, panel, ascii;
    } cases[] = {
        {kModeAddUserMedia, 0, "User2 Glossy", "User2 Glossy", "User Glossy-EN"},
        {kModeAddUserMedia, 1, "User ORVIK Luster", "User Luster", "User Luster-EN"},
        {kModeAddUserMedia, 2, kNoClipMediaName, "User Banner", "User Banner-EN"},
        {kModeEditUserMedia, 0, "Orvik Glossy", "Glossy", "Glossy-EN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The mode changes while the page is already open, so the page must read it no earlier
        // than the selection or Next.
        app_.GetParamMap()->SetParamInt(kParamOperationMode, c.mode);
        // Set to 1 so that the check for 0 below proves that choosing a base medium resets it.
        app_.GetUserMedia()->adjustmentDone = 1;
        wizard_.SelectRows(IDC_BASE_MEDIA_LIST, {c.row});
        wizard_.Click(IDC_USER_MEDIA_NEXT);
        EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA_NAME));
        const CInfoUserMedia& medium = *app_.GetUserMedia();
        EXPECT_EQ(medium.mediaName.str(), c.name);
        EXPECT_EQ(medium.panelName.str(), c.panel);
        EXPECT_EQ(medium.asciiPanelName.str(), c.ascii);
        // The row also serves as the library index, because all four media are of category 1 and
        // are listed in library order.
        EXPECT_EQ(medium.baseMedia.mediaId, app_.Media().list[c.row].mediaId);
        EXPECT_EQ(medium.adjustmentDone, 0);
        EXPECT_EQ(seams_.MessageBoxes().back().text,
                  Chosen(app_.Media().list[c.row].panelName.str()));
        wizard_.Frame().GoBackPage(0);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_BASE_MEDIA));
    }
}

TEST_F(BaseMediaPageTest, ABaseMediumThatCannotBeCalibratedIsConfirmed) {
    app_.Media().list = {Medium(0x101, 1, "Plain"), Medium(0x102, 1, "Photo")};
    // The value 2 makes "Photo" a medium that can be calibrated; "Plain" keeps its default and
    // brings up the question.
    app_.Media().list[1].mitParams.calibrationSupport = 2;
    ASSERT_NO_FATAL_FAILURE(Open(true));
    EXPECT_EQ(wizard_.Text(IDC_PAGE_TITLE), Text(IDS_BASE_TITLE_CALIBRATION));
    CString question;
    question.Format(Text(IDS_BASE_NOT_CALIBRATABLE).c_str(), "Plain");
    wizard_.SelectRows(IDC_BASE_MEDIA_LIST, {0});
    // The answer must be queued before the click, as the question is asked while Next is handled.
    seams_.AnswerMessageBox(IDCANCEL);
    wizard_.Click(IDC_USER_MEDIA_NEXT);
    // Lets pending messages run, so that a page change requested by mistake would show before the
    // page is checked.
    wizard_.Pump(50);
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_BASE_MEDIA);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{question.str()});
    EXPECT_EQ(seams_.MessageBoxes()[0].style & MB_OKCANCEL, static_cast<UINT>(MB_OKCANCEL));
    // Stored all the same.
    EXPECT_EQ(app_.GetUserMedia()->baseMedia.mediaId, 0x101u);
    // One that can be calibrated is only reported.
    wizard_.SelectRows(IDC_BASE_MEDIA_LIST, {1});
    wizard_.Click(IDC_USER_MEDIA_NEXT);
    EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA_NAME));
    EXPECT_EQ(seams_.MessageBoxes().back().text, Chosen("Photo"));
}

} // namespace
