// The update confirmation page in the program's main window: which operations let the
// operator update only the computer, when that choice is made for them, the printer's
// name as an installed and as a found printer, Back from the user-media hub and the title
// of the calibration.
#include "ui/pages/DlgPageEntryUpdateConfirmation.h"

#include "tests/support/BaseMedFixture.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TestResources.h"

#include "app/ParamMap.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"
#include "ui/WizardCaption.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace testing_support;

namespace {

// Drives the page in a wizard window and reads its controls back. SetUp gives the application one
// model and makes the media list and its copy equal, so a test starts without edits. A test then
// changes the media data or the current printer where its case needs it, and calls Show, which
// stores the operation mode and enters the page. OptionsShown and ComputerOnlyChosen return what
// the page decided and also hold expectations of their own, so calling them checks that the
// related controls agree.
class UpdateConfirmationPageTest : public testing::Test {
protected:
    void SetUp() override {
        SetWizardTitle("Road");
        model_.reset(new RoadModel(app_, BuildBaseMed({{0x0101, 0x0A01, 3, "Glossy", "GL", 0, 1}}),
                                   "Office Queue"));
        ASSERT_EQ(ReadMediaListFromMed(model_->BaseMedPath().c_str(), app_.Media().list, nullptr,
                                       nullptr, 2),
                  0);
        // The copy is the unedited state: a list equal to it counts as unchanged, and a test can
        // restore the list from it.
        app_.Media().copy = app_.Media().list;
    }
    // The title is set through a free function, outside the fixture's members, so it has to be
    // emptied here or "Road" would remain for later tests.
    void TearDown() override { SetWizardTitle(""); }

    // The page shown in mode, after the page `from`.
    void Show(int mode, int from = IDD_PAGE_EDIT_MEDIA_LIST) {
        // The mode is stored before the wizard opens, so that both the starting page and the
        // confirmation page find it.
        app_.GetParamMap()->SetParamInt(kParamOperationMode, mode);
        ASSERT_TRUE(wizard_.Open(from));
        wizard_.Frame().GoToPage(IDD_PAGE_UPDATE_CONFIRMATION);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    }
    // The label's visibility answers for all three controls; a radio button that differs from it
    // is reported as a failure, but the test goes on.
    bool OptionsShown() {
        const bool label = wizard_.Visible(IDC_UPDATE_OPTIONS_LABEL);
        EXPECT_EQ(wizard_.Visible(IDC_UPDATE_COMPUTER_ONLY), label);
        EXPECT_EQ(wizard_.Visible(IDC_UPDATE_PRINTER_TOO), label);
        return label;
    }
    bool ComputerOnlyChosen() {
        const bool only = SendMessageA(wizard_.Control(IDC_UPDATE_COMPUTER_ONLY), BM_GETCHECK, 0,
                                       0) == BST_CHECKED;
        // Exactly one button must be checked: two equal values, both or neither, fail here. The
        // check state can be read from hidden buttons too, so this also works when the options are
        // not shown.
        EXPECT_NE(only, SendMessageA(wizard_.Control(IDC_UPDATE_PRINTER_TOO), BM_GETCHECK, 0, 0) ==
                            BST_CHECKED);
        // The note on the printer stands beside its option.
        EXPECT_EQ(wizard_.Visible(IDC_UPDATE_PRINTER_NOTE), !only);
        return only;
    }
    // The path is the same for every kind, so the cases differ by kind and not by file name.
    static ArchiveItem Item(int kind) {
        ArchiveItem item;
        item.kind = kind;
        item.path = "support.icc";
        return item;
    }

    // Members are destroyed in reverse order: the wizard goes first, then the model and the
    // application it was built with, and the focus lock is held until the end.
    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    std::unique_ptr<RoadModel> model_;
    RoadWizard wizard_{"UpdateConfirmationPage"};
};

TEST_F(UpdateConfirmationPageTest, AnInstalledPrinterWithBothOptions) {
    Show(kModeEditMediaList);
    EXPECT_TRUE(OptionsShown());
    EXPECT_FALSE(ComputerOnlyChosen());
    EXPECT_EQ(wizard_.Text(IDC_UPDATE_NAME), "Office Queue");
    EXPECT_EQ(wizard_.Text(IDC_UPDATE_DRIVER), "Orvik VJ-628");
    EXPECT_EQ(wizard_.Text(IDC_UPDATE_PORT), "ROAD:");
    // Without SS_NOPREFIX a static control takes an ampersand in a printer's name as a shortcut
    // mark and does not draw it.
    EXPECT_TRUE(GetWindowLongA(wizard_.Control(IDC_UPDATE_NAME), GWL_STYLE) & SS_NOPREFIX);
    EXPECT_TRUE(wizard_.Visible(IDC_UPDATE_BACK));
    EXPECT_EQ(GetFocus(), wizard_.Control(IDC_UPDATE_EXECUTE));
    // The note has to follow the selection while the page is open, not just when it is entered.
    wizard_.Check(IDC_UPDATE_COMPUTER_ONLY);
    EXPECT_FALSE(wizard_.Visible(IDC_UPDATE_PRINTER_NOTE));
    wizard_.Check(IDC_UPDATE_PRINTER_TOO);
    EXPECT_TRUE(wizard_.Visible(IDC_UPDATE_PRINTER_NOTE));
}

TEST_F(UpdateConfirmationPageTest, AMediumAddedAndDeletedAgainMustLeaveThePrinter) {
    // A medium of the list that was deleted leaves the choice to the operator.
    MediaEntry deleted;
    deleted.mediaId = 0x0666;
    deleted.editState = kEditDeleted;
    app_.Media().added.push_back(deleted);
    Show(kModeEditMediaList);
    EXPECT_TRUE(OptionsShown());

    MediaEntry added;
    added.mediaId = 0x0777;
    added.editState = kEditAdded;
    // The deleted entry is still in the vector, so one added medium beside it is enough to take
    // the choice away.
    app_.Media().added.push_back(added);
    Show(kModeEditMediaList);
    EXPECT_FALSE(OptionsShown());
    // With the options hidden the printer is still the chosen target, and the helper expects its
    // note to be visible.
    EXPECT_FALSE(ComputerOnlyChosen());
}

TEST_F(UpdateConfirmationPageTest, OnlyFilesThatNeedNoPrinterChooseTheComputer) {
    const struct {
        const char* what;
        int kind;
        bool listChanged;
        bool computerOnly;
    } cases[] = {
        {"an ICC profile only", kItemIcc, false, true},
        {"a media file among the files", kItemMed, false, false},
        {"an ICC profile and a changed list", kItemIcc, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The HTML item is in each case, so the first one also shows that such a file does not
        // call for the printer.
        app_.Media().archiveItems[1] = {Item(kItemHtml), Item(c.kind)};
        // Undoes the flag change of an earlier case, so that each case starts from an unchanged
        // list.
        app_.Media().list = app_.Media().copy;
        // Flipping a bit makes the list differ from its copy whatever the flags were, for example
        // 0 becomes 2 and 3 becomes 1.
        if (c.listChanged)
            app_.Media().list[0].flags ^= 2;
        Show(kModeEditMediaList);
        EXPECT_TRUE(OptionsShown());
        EXPECT_EQ(ComputerOnlyChosen(), c.computerOnly);
    }
}

TEST_F(UpdateConfirmationPageTest, OptionsByModeBackFromTheHubAndTheCalibrationTitle) {
    const struct {
        int mode;
        int from;
        bool options;
        bool back;
    } cases[] = {
        {kModeImportArchive, IDD_PAGE_SELECT_AM1, true, true},
        {kModeAddUserMedia, IDD_PAGE_CONFIRM_USER_MEDIA, false, true},
        {kModeDeleteUserMedia, IDD_PAGE_USER_MEDIA, false, false},
        {kModeCalibrateUserMedia, IDD_PAGE_CALIBRATION, false, true},
    };
    // Keeps the title of the last case that is not the calibration, here the deletion, for the
    // comparison after the loop.
    std::string otherTitle;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Show(c.mode, c.from);
        EXPECT_EQ(OptionsShown(), c.options);
        EXPECT_EQ(wizard_.Visible(IDC_UPDATE_BACK), c.back);
        if (c.mode == kModeCalibrateUserMedia)
            EXPECT_EQ(wizard_.Text(IDC_UPDATE_TITLE), LoadedText(IDS_TITLE_CALIBRATION_UPDATE));
        else
            otherTitle = wizard_.Text(IDC_UPDATE_TITLE);
    }
    // Guards against a page that shows the calibration title in every mode, which the check inside
    // the loop would not notice.
    EXPECT_NE(otherTitle, LoadedText(IDS_TITLE_CALIBRATION_UPDATE));
    EXPECT_FALSE(otherTitle.empty());
}

TEST_F(UpdateConfirmationPageTest, AFoundPrinterIsNamedByItsTwoParts) {
    // The name is split before the parenthesis, and the space in front of it stays with the first
    // part. A name without a parenthesis goes whole into the second field.
    const struct {
        const char* name;
        const char* printer;
        const char* model;
    } cases[] = {{"VJ-628 Office (VJ-628 Series)", "VJ-628 Office ", "(VJ-628 Series)"},
                 {"NoParenthesis", "", "NoParenthesis"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The printer is changed before Show, because the page is entered anew for each case and
        // fills its fields from it.
        app_.m_currentPrinter.driverName = "";
        app_.m_currentPrinter.name = c.name;
        Show(kModeEditMediaList);
        EXPECT_EQ(wizard_.Text(IDC_UPDATE_NAME_LABEL), LoadedText(IDS_SELECT_FOUND_MODEL));
        EXPECT_EQ(wizard_.Text(IDC_UPDATE_NAME), c.printer);
        EXPECT_EQ(wizard_.Text(IDC_UPDATE_DRIVER_LABEL), LoadedText(IDS_FOUND_ADDRESS_LABEL));
        EXPECT_EQ(wizard_.Text(IDC_UPDATE_DRIVER), c.model);
        EXPECT_FALSE(wizard_.Visible(IDC_UPDATE_PORT_LABEL));
        EXPECT_FALSE(wizard_.Visible(IDC_UPDATE_PORT));
    }
}

} // namespace
