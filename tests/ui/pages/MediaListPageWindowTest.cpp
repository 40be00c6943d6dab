// The media list page in the program's main window, over the program's language library and
// a model whose base ".med" holds media of several kinds, display states and MIT classes:
// the categories, the delete rule, the display cycle, the moves and their focus, Ctrl+A, and
// a deletion followed by a drag stored in the order shown.
#include "ui/pages/DlgPageEditMediaList.h"

#include "tests/support/BaseMedFixture.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TestResources.h"

#include "app/ErrorMessage.h"
#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"
#include "ui/WizardCaption.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Kinds: 3 photo paper, 40 plain paper, 45 film, 14 banner (each a category of its own).
const std::vector<BaseMedMedium> kMedia = {
    {0x0101, 0x0A01, 3, "Glossy", "GL", 0, 1, 0x01}, // panel and CLIP
    {0x0102, 0x0A02, 3, "Luster", "LU", 0, 1, 0x01}, // panel and CLIP
    {0x0103, 0x0A03, 40, "Plain", "PL", 0, 0, 0x10}, // hidden
    {0x0104, 0x0A04, 40, "Bond", "BO", 0, 0, 0x01},  // CLIP only
    {0x0105, 0, 14, "", "BN", 0, 0, 0x01},           // no CLIP record
    {0x0106, 0x0A06, 45, "Film", "FI", 1, 0, 0x01},  // another MIT class, CLIP only
};
enum Row { kGlossy, kLuster, kPlain, kBond, kBanner, kFilm };

class MediaListPageTest : public testing::Test {
protected:
    void SetUp() override {
        SetWizardTitle("Road");
        model_.reset(new RoadModel(app_, BuildBaseMed(kMedia), "Page Queue"));
        ASSERT_EQ(ReadMediaListFromMed(model_->BaseMedPath().c_str(), app_.Media().list, nullptr,
                                       nullptr, 2),
                  0);
        ASSERT_EQ(app_.Media().list.size(), kMedia.size());
        app_.Media().copy = app_.Media().list;
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_EDIT_MEDIA_LIST));
    }
    void TearDown() override { SetWizardTitle(""); }

    CDlgPageEditMediaList& Page() {
        return *static_cast<CDlgPageEditMediaList*>(wizard_.Frame().GetPage(150));
    }
    std::vector<std::string> ShownNames() {
        std::vector<std::string> names;
        for (int row = 0; row < wizard_.RowCount(IDC_MEDIA_LIST); ++row)
            names.push_back(wizard_.Cell(IDC_MEDIA_LIST, row, 2));
        return names;
    }
    std::vector<std::string> ListNames() {
        std::vector<std::string> names;
        for (const MediaEntry& e : app_.Media().list)
            names.push_back(e.panelName.str());
        return names;
    }
    DWORD RowFlags(int row) {
        DWORD flags = 0xFF;
        Page().m_mediaList.GetItemFlags(row, flags);
        return flags;
    }
    int EntryFlags(uint32_t id) {
        for (const MediaEntry& e : app_.Media().list)
            if (e.mediaId == id)
                return e.flags & 3;
        return -1;
    }

    // The button's pixels: as the screen shows them after the pending paints, or as it draws
    // itself for the state it is in.
    std::vector<COLORREF> Face(int id, bool redraw) {
        HWND button = wizard_.Control(id);
        if (redraw)
            RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        else
            wizard_.Pump(50);
        RECT client;
        GetClientRect(button, &client);
        std::vector<COLORREF> pixels;
        HDC dc = GetDC(button);
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(button, dc);
        return pixels;
    }
    // Up and Down look as their state is: the face on the screen is the one a redraw makes.
    void ExpectMoveButtonsLookAsTheyAre(const char* when) {
        for (int id : {IDC_MEDIA_UP, IDC_MEDIA_DOWN}) {
            const std::vector<COLORREF> shown = Face(id, false);
            EXPECT_EQ(shown, Face(id, true)) << when << (id == IDC_MEDIA_UP ? ": Up" : ": Down");
        }
    }

    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    std::unique_ptr<RoadModel> model_;
    RoadWizard wizard_{"MediaListPage"};
};

TEST(MediaListRules, DeleteRuleAndDisplayCycle) {
    MediaList list(3);
    list[0].flags = 1;
    list[1].flags = 1 | 2;
    list[2].flags = 2;
    const struct {
        DWORD rowFlags;
        uint32_t entryKind;
        bool allowed;
    } deletes[] = {
        {1, 0, true},  // two entries on the panel
        {2, 0, true},  // two in the CLIP data
        {3, 0, true},  // both twice
        {0, 1, false}, // another MIT class never
        {0, 0, true},
    };
    for (const auto& d : deletes) {
        MediaEntry e;
        e.entryKind = d.entryKind;
        EXPECT_EQ(MayDeleteMedium(list, e, d.rowFlags), d.allowed) << d.rowFlags;
    }
    // One of the two panel entries gone: the other is the last on the panel.
    list.erase(list.begin());
    EXPECT_FALSE(MayDeleteMedium(list, list[0], 1));
    EXPECT_FALSE(MayDeleteMedium(list, list[0], 3));
    EXPECT_TRUE(MayDeleteMedium(list, list[0], 2));

    const struct {
        std::vector<DWORD> collected;
        DWORD next;
    } cycles[] = {{{0}, 1}, {{1}, 3}, {{3}, 0}, {{2}, 3}, {{0, 0}, 1}, {{0, 1, 3}, 3}, {{3, 1}, 3}};
    for (const auto& c : cycles)
        EXPECT_EQ(NextDisplayFlags(c.collected), c.next) << c.collected.size();
}

TEST_F(MediaListPageTest, CategoriesKindsAndGreyColumnsOfTheList) {
    // In table order, each category once, those of absent kinds left out, "all" last.
    std::vector<std::string> categories;
    for (int row = 0; row < wizard_.RowCount(IDC_MEDIA_CATEGORIES); ++row)
        categories.push_back(wizard_.Cell(IDC_MEDIA_CATEGORIES, row, 0));
    EXPECT_EQ(categories,
              (std::vector<std::string>{LoadedText(IDS_CATEGORY_11), LoadedText(IDS_CATEGORY_131),
                                        LoadedText(IDS_CATEGORY_210), LoadedText(IDS_CATEGORY_422),
                                        LoadedText(IDS_CATEGORY_ALL)}));
    EXPECT_EQ(wizard_.SelectedRows(IDC_MEDIA_CATEGORIES), (std::vector<int>{4}));
    EXPECT_EQ(ShownNames(),
              (std::vector<std::string>{"GL-2", "LU-2", "PL-2", "BO-2", "BN-2", "FI-2"}));
    EXPECT_EQ(wizard_.Cell(IDC_MEDIA_LIST, kGlossy, 0), LoadedText(IDS_MEDIA_KIND_VENDOR));
    EXPECT_EQ(wizard_.Cell(IDC_MEDIA_LIST, kFilm, 0), "") << "another MIT class";
    EXPECT_EQ(wizard_.Cell(IDC_MEDIA_LIST, kBanner, 1), kNoClipMediaName);
    EXPECT_EQ(wizard_.Cell(IDC_MEDIA_LIST, kGlossy, 1), "Glossy");
    for (int row : {kGlossy, kPlain, kBond, kBanner})
        EXPECT_EQ(RowFlags(row), static_cast<DWORD>(EntryFlags(0x0101 + row))) << row;
    EXPECT_EQ(RowFlags(kGlossy), 3u);
    EXPECT_EQ(RowFlags(kPlain), 0u);
    EXPECT_EQ(RowFlags(kBond), 2u);
    EXPECT_EQ(wizard_.SelectedRows(IDC_MEDIA_LIST), (std::vector<int>{0}));

    // Plain paper: its two kinds' media only.
    wizard_.SelectRows(IDC_MEDIA_CATEGORIES, {2});
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"PL-2", "BO-2"}));
    EXPECT_EQ(wizard_.Text(IDC_MEDIA_LIST_TITLE).empty(), false);
}

// A category whose only medium is deleted shows an empty list: nothing is there to rename,
// delete or show, and the buttons say so; choosing a category with media enables them again.
TEST_F(MediaListPageTest, AnEmptyCategoryLeavesNothingToRenameDeleteOrShow) {
    wizard_.SelectRows(IDC_MEDIA_CATEGORIES, {3}); // banners: BN alone
    ASSERT_EQ(ShownNames(), std::vector<std::string>{"BN-2"});
    for (int id : {IDC_MEDIA_RENAME, IDC_MEDIA_DELETE, IDC_MEDIA_DISPLAY})
        EXPECT_TRUE(wizard_.Enabled(id)) << id;
    wizard_.Click(IDC_MEDIA_DELETE);
    EXPECT_EQ(wizard_.RowCount(IDC_MEDIA_LIST), 0);
    for (int id :
         {IDC_MEDIA_RENAME, IDC_MEDIA_DELETE, IDC_MEDIA_DISPLAY, IDC_MEDIA_UP, IDC_MEDIA_DOWN})
        EXPECT_FALSE(wizard_.Enabled(id)) << id;
    // Another category and back again: still empty, still disabled.
    wizard_.SelectRows(IDC_MEDIA_CATEGORIES, {2});
    EXPECT_TRUE(wizard_.Enabled(IDC_MEDIA_DISPLAY));
    wizard_.SelectRows(IDC_MEDIA_CATEGORIES, {3});
    EXPECT_EQ(wizard_.RowCount(IDC_MEDIA_LIST), 0);
    for (int id : {IDC_MEDIA_RENAME, IDC_MEDIA_DELETE, IDC_MEDIA_DISPLAY})
        EXPECT_FALSE(wizard_.Enabled(id)) << id;
}

TEST_F(MediaListPageTest, OnlyOneOfTwoPanelEntriesMayGo) {
    // Glossy and Luster are the only media on the panel.
    wizard_.SelectRows(IDC_MEDIA_LIST, {kLuster});
    EXPECT_TRUE(wizard_.Enabled(IDC_MEDIA_DELETE));
    wizard_.SelectRows(IDC_MEDIA_LIST, {kFilm});
    EXPECT_FALSE(wizard_.Enabled(IDC_MEDIA_DELETE)) << "another MIT class";
    wizard_.SelectRows(IDC_MEDIA_LIST, {kGlossy});
    EXPECT_TRUE(wizard_.Enabled(IDC_MEDIA_DELETE));
    wizard_.Click(IDC_MEDIA_DELETE);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"LU-2", "PL-2", "BO-2", "BN-2", "FI-2"}));
    // The unchanged medium is remembered as deleted, once.
    ASSERT_EQ(app_.Media().added.size(), 1u);
    EXPECT_EQ(app_.Media().added[0].mediaId, 0x0101u);
    EXPECT_EQ(app_.Media().added[0].editState, kEditDeleted);
    // The row at the same place is selected: Luster, now the last on the panel.
    EXPECT_EQ(wizard_.SelectedRows(IDC_MEDIA_LIST), (std::vector<int>{0}));
    EXPECT_FALSE(wizard_.Enabled(IDC_MEDIA_DELETE));
    Page().OnBnClickedDelete();
    const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetErrorMessageText(kResultEntryNotDeletable).str());
    EXPECT_EQ(app_.Media().list.size(), 5u);
}

TEST_F(MediaListPageTest, DisplayCyclesTheSelection) {
    wizard_.SelectRows(IDC_MEDIA_LIST, {kPlain});
    for (int expected : {1, 3, 0, 1}) {
        wizard_.Click(IDC_MEDIA_DISPLAY);
        EXPECT_EQ(EntryFlags(0x0103), expected);
        EXPECT_EQ(RowFlags(kPlain), static_cast<DWORD>(expected));
    }
    // Without CLIP data a medium only goes on and off the panel.
    wizard_.SelectRows(IDC_MEDIA_LIST, {kBanner});
    for (int expected : {1, 0, 1}) {
        wizard_.Click(IDC_MEDIA_DISPLAY);
        EXPECT_EQ(EntryFlags(0x0105), expected);
    }
    // States 3, 1 and 2 mixed: all go to 3 (the banner to 1) at the first click.
    wizard_.SelectRows(IDC_MEDIA_LIST, {kGlossy, kPlain, kBond, kBanner});
    wizard_.Click(IDC_MEDIA_DISPLAY);
    EXPECT_EQ(EntryFlags(0x0101), 3);
    EXPECT_EQ(EntryFlags(0x0103), 3);
    EXPECT_EQ(EntryFlags(0x0104), 3);
    EXPECT_EQ(EntryFlags(0x0105), 1);
    wizard_.Shot("display-mixed");
}

TEST_F(MediaListPageTest, NothingShownInTheClipDataKeepsThePage) {
    wizard_.Key(IDC_MEDIA_LIST, 'A', true); // Ctrl+A through the language library's table
    EXPECT_EQ(wizard_.SelectedRows(IDC_MEDIA_LIST).size(), kMedia.size());
    wizard_.Click(IDC_MEDIA_DISPLAY); // mixed: all to 3 (the banner to 1)
    wizard_.Click(IDC_MEDIA_DISPLAY); // all the same: all to 0
    for (const MediaEntry& e : app_.Media().list)
        EXPECT_EQ(e.flags & 2, 0) << e.panelName.str();
    wizard_.Click(IDC_MEDIA_LIST_NEXT);
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_EDIT_MEDIA_LIST);
    ASSERT_FALSE(seams_.MessageBoxes().empty());
    EXPECT_EQ(seams_.MessageBoxes().back().text, LoadedText(IDS_NOTHING_SHOWN));
}

TEST_F(MediaListPageTest, MovesAndWhereTheFocusGoes) {
    // Row 0 selected: Up disabled, and it looks so; the disabled face is not the enabled one.
    ExpectMoveButtonsLookAsTheyAre("at the top");
    const std::vector<COLORREF> upDisabled = Face(IDC_MEDIA_UP, true);
    wizard_.SelectRows(IDC_MEDIA_LIST, {1});
    EXPECT_TRUE(wizard_.Enabled(IDC_MEDIA_UP));
    ExpectMoveButtonsLookAsTheyAre("row 1 selected");
    EXPECT_NE(Face(IDC_MEDIA_UP, false), upDisabled) << "Up no longer looks disabled";
    wizard_.Click(IDC_MEDIA_UP);
    EXPECT_EQ(ShownNames()[0], "LU-2");
    EXPECT_EQ(wizard_.SelectedRows(IDC_MEDIA_LIST), (std::vector<int>{0}));
    EXPECT_EQ(GetFocus(), wizard_.Control(IDC_MEDIA_DOWN)) << "Up is disabled at the top";
    EXPECT_FALSE(wizard_.Enabled(IDC_MEDIA_UP));
    ExpectMoveButtonsLookAsTheyAre("moved up to the top");

    const int lastButOne = static_cast<int>(kMedia.size()) - 2;
    wizard_.SelectRows(IDC_MEDIA_LIST, {lastButOne});
    ExpectMoveButtonsLookAsTheyAre("last row but one selected");
    wizard_.Click(IDC_MEDIA_DOWN);
    EXPECT_EQ(ShownNames().back(), "BN-2");
    EXPECT_EQ(GetFocus(), wizard_.Control(IDC_MEDIA_UP));
    EXPECT_FALSE(wizard_.Enabled(IDC_MEDIA_DOWN));
    ExpectMoveButtonsLookAsTheyAre("moved down to the last row");
    // The bound list moved along.
    EXPECT_EQ(ListNames(), ShownNames());
}

TEST_F(MediaListPageTest, RenameWritesTheNewNamesIntoTheRowAndTheEntry) {
    app_.m_infoFile.SetValue("PrinterPanelMax", "20");
    wizard_.OnDialog(IDC_RENAME_PANEL_NAME, [](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_RENAME_NAME, "Bond Heavy");
        SetDlgItemTextA(dialog, IDC_RENAME_PANEL_NAME, "BOH");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_RENAME_OK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_RENAME_OK)));
    });
    wizard_.SelectRows(IDC_MEDIA_LIST, {kBond});
    wizard_.Click(IDC_MEDIA_RENAME);
    EXPECT_TRUE(wizard_.DialogSeen(IDC_RENAME_PANEL_NAME));
    EXPECT_EQ(wizard_.Cell(IDC_MEDIA_LIST, kBond, 1), "Bond Heavy");
    EXPECT_EQ(wizard_.Cell(IDC_MEDIA_LIST, kBond, 2), "BOH");
    EXPECT_EQ(app_.Media().list[kBond].mediaName.str(), "Bond Heavy");
    EXPECT_EQ(app_.Media().list[kBond].panelName.str(), "BOH");
    EXPECT_EQ(app_.Media().list[kBond].panelNameChanged, 1);
    EXPECT_EQ(app_.Media().list[kPlain].panelName.str(), "PL-2") << "only the entry renamed";
}

TEST_F(MediaListPageTest, ADeleteThenADragStoresTheOrderShown) {
    wizard_.SelectRows(IDC_MEDIA_LIST, {kPlain});
    wizard_.Click(IDC_MEDIA_DELETE);
    // The entries behind the deleted one are numbered by their new places at once.
    for (size_t i = 0; i < app_.Media().list.size(); ++i)
        EXPECT_EQ(app_.Media().list[i].index, static_cast<int32_t>(i));
    // The operator drags the last row to the top.
    const int last = wizard_.RowCount(IDC_MEDIA_LIST) - 1;
    EXPECT_EQ(Page().m_mediaList.MoveItem(0, last), 0);
    wizard_.Pump();
    const std::vector<std::string> shown = ShownNames();
    EXPECT_EQ(shown, (std::vector<std::string>{"FI-2", "GL-2", "LU-2", "BO-2", "BN-2"}));
    wizard_.Click(IDC_MEDIA_LIST_NEXT);
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_UPDATE_CONFIRMATION);
    EXPECT_EQ(ListNames(), shown);
    for (size_t i = 0; i < app_.Media().list.size(); ++i)
        EXPECT_EQ(app_.Media().list[i].index, static_cast<int32_t>(i));
}

} // namespace
