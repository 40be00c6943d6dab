// The user-media hub, the names page and the ink quantity page in the program's main window,
// over the program's language library: the hub's columns by the model's switches, its buttons
// by the selection, Ctrl+A and Enter in its list, its questions and the printer's capacity
// (against printer-sim); the names page's checks and its vendor ids; the ink quantity page's
// choices, their fallbacks and the warning for a calibrated medium.
#include "ui/pages/DlgPageEditUserMedia.h"
#include "ui/pages/DlgPageSetInkQuantity.h"
#include "ui/pages/DlgPageSetUserMediaName.h"

#include "tests/support/BaseMedFixture.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TestResources.h"

#include "app/ErrorMessage.h"
#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "resources/ResourceIds.h"
#include "ui/WizardCaption.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Drives three wizard pages the way a user would, then compares the controls, the app's parameters
// and user medium, and the recorded message boxes with texts loaded from the resources. Each test
// goes through Open, which builds a model, replaces its media with those of HubMedia and only then
// creates the wizard; a printer, where a test needs one, is started before that. User places a
// medium under definition straight into the app, so the name and ink pages can be entered without
// the steps that normally lead there. Recorded boxes add up over a test, so a count taken before a
// click tells what that click raised.
std::string Text(UINT id) {
    return LoadedText(id);
}

// A clipId of 0 stands for a medium without CLIP record: it sets noClipRecord and leaves out
// kMediaFlagShown. The user-medium flag is set on base media as well, so the hub's choice of three
// rows out of five cannot rest on that flag alone.
MediaEntry Entry(uint32_t id, uint32_t kind, const char* name, const char* panel, uint32_t clipId) {
    MediaEntry e;
    e.mediaId = id;
    e.mediaKind = kind;
    e.clipMediaId = clipId;
    e.noClipRecord = clipId == 0;
    e.mediaName = name;
    e.panelName = panel;
    e.panelNameEn = panel;
    e.flags = kMediaFlagUserMedium | (clipId ? kMediaFlagShown : 0);
    // The id goes into the key low byte first, 0xFF01 giving 01 FF, so two media with different
    // 16-bit ids never share a key.
    e.mitParams.mediaKey.bytes[0] = static_cast<uint8_t>(id);
    e.mitParams.mediaKey.bytes[1] = static_cast<uint8_t>(id >> 8);
    return e;
}

// The model's media as the hub finds them: two base media (one without CLIP record) and three
// user media, calibrated in both steps, calibratable, and not calibratable.
MediaList HubMedia() {
    // The second base medium carries the placeholder name kNoClipMediaName, so a page that names
    // it has to fall back to its panel name "BN".
    MediaList list = {Entry(0x0101, 3, "Glossy", "GL", 0x0101),
                      Entry(0x0105, 14, kNoClipMediaName, "BN", 0)};
    // With support, state and both step values at 2, Canvas A gets the both-steps text and is the
    // medium the hub asks about before it calibrates again.
    MediaEntry a = Entry(0xFF00, 50, "Canvas A", "CA", 0xFF00);
    a.mitParams.baseMediaId = 0x0101;
    a.mitParams.calibrationSupport = 2;
    a.mitParams.calibrationByte4938 = 2;
    a.mitParams.calibrationState = 2;
    a.mitParams.calibrationMode = 2;
    // Level 3 is what the ink quantity page shows as the standard choice; the test of the
    // calibration warning starts from it.
    a.mitParams.inkLevel = 3;
    // Canvas B has only its support set, so its state reads "possible" with the calibration button
    // switched on and "none" without it. Its base is the medium without CLIP record.
    MediaEntry b = Entry(0xFF01, 50, "Canvas B", "CB", 0xFF01);
    b.mitParams.baseMediaId = 0x0105;
    b.mitParams.calibrationSupport = 2;
    // Support 1 means no calibration: the state stays "none" and the calibration button is
    // disabled for this row.
    MediaEntry c = Entry(0xFF02, 50, "Canvas C", "CC", 0);
    c.mitParams.baseMediaId = 0x0101;
    c.mitParams.calibrationSupport = 1;
    // The order fixes two numberings used below: in the list Canvas A, B and C are at 2, 3 and 4,
    // while the hub, which leaves out the base media, shows them in rows 0, 1 and 2. User takes
    // list positions, SelectRows takes hub rows.
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
    // The index has to equal the position in the list, so it is set once the order is final.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].index = static_cast<int32_t>(i);
    return list;
}

// Holds the app, the model, the wizard and, if asked for, the simulated printer for one test.
// Helpers with ASSERT checks only end themselves when one fails, so tests call them inside
// ASSERT_NO_FATAL_FAILURE to stop as well.
class UserMediaPagesTest : public testing::Test {
protected:
    void SetUp() override { SetWizardTitle("Road"); }
    // The wizard goes first, while the app and model its pages use still exist. The device pointer
    // is cleared because it points into sim_, which is destroyed before app_.
    void TearDown() override {
        wizard_.reset();
        app_.device = nullptr;
        SetWizardTitle("");
    }

    // A model with these "prn_info" pairs holding the hub's media; the wizard on page.
    void Open(int page, const InfoPairs& info = {}) {
        // Some tests call Open once per case, so the old wizard has to be gone before the model
        // under it is replaced.
        wizard_.reset();
        model_.reset(new RoadModel(app_, BuildBaseMed({{0x0101, 0x0101, 3, "Glossy", "GL"}}),
                                   kSimQueue, info));
        // Set after the model is built, so that it replaces whatever media the model brought, and
        // before the page opens, since the hub fills its rows from this list.
        app_.Media().list = HubMedia();
        // The copy starts equal to the list, so the model opens with no difference between the
        // two.
        app_.Media().copy = app_.Media().list;
        wizard_.reset(new RoadWizard("UserMediaPages"));
        ASSERT_TRUE(wizard_->Open(page));
    }
    // The printer, holding the first base medium.
    void StartPrinter() {
        sim_.reset(new SimHarness);
        // Spectrophotometer=4 is the state in which the hub lets a calibration start; a test below
        // changes it to 2 to have the start refused.
        ASSERT_NO_FATAL_FAILURE(sim_->Start(
            MitImageBuilder().Add(MedRecordBuilder().MediaId(0x0101).Kind(3).Build()).Build(),
            "State=0x00060000\r\nSpectrophotometer=4\r\n"));
        // The app gets a plain pointer; the harness in sim_ keeps the ownership and has to outlive
        // its use.
        app_.device = &sim_->Device();
        ASSERT_EQ(sim_->Device().ConnectByAddress(kSimQueue), 0);
    }
    // A user medium under definition on base medium position of the list.
    CInfoUserMedia& User(int mode, size_t base, int edited = -1) {
        // The mode is in the parameters before the user medium is created. An edited position of
        // -1 leaves the names and choices for the test to fill in; otherwise they come from that
        // record of the list.
        app_.GetParamMap()->SetParamInt(kParamOperationMode, mode);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this method
        // returns a reference.
        EXPECT_EQ(app_.CreateUserMedia(), 1);
        CInfoUserMedia& user = *app_.GetUserMedia();
        user.baseMedia = app_.Media().list[base];
        if (edited >= 0)
            EXPECT_EQ(user.SetTextsFromRecord(&app_.Media().list[edited], app_.Media().list,
                                              app_.GetParamMap()),
                      0);
        return user;
    }
    // A list view has no message that gives its number of columns, so the header control inside it
    // is asked.
    int ColumnCount() {
        HWND header = ListView_GetHeader(wizard_->Control(IDC_USER_MEDIA_LIST));
        return Header_GetItemCount(header);
    }
    std::vector<std::string> Boxes() { return seams_.MessageBoxTexts(); }

    // Members are destroyed from the last to the first: the wizard, the model and the simulator go
    // before the app, and the resources outlast them all. Keep this order when adding a member.
    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    std::unique_ptr<SimHarness> sim_;
    std::unique_ptr<RoadModel> model_;
    std::unique_ptr<RoadWizard> wizard_;
};

// The count is four fixed columns, plus one for the state when CalibTargetHistory is "1", plus one
// for the id in vendor mode: history and vendor mode give 4 + 1 + 1 = 6, with the id last at index
// 5. The button switch adds no column, but it turns Canvas B's state from "none" into "possible".
TEST_F(UserMediaPagesTest, HubColumnsFollowTheModelsSwitchesAndVendorMode) {
    const struct {
        const char* history;
        const char* button;
        bool vendor;
        int columns;
        int idColumn;
        std::vector<UINT> states; // rows FF00, FF01, FF02; empty: no column
    } cases[] = {
        {"0", "1", false, 4, -1, {}},
        {"1",
         "0",
         false,
         5,
         -1,
         {IDS_CALIBRATION_STATE_BOTH_STEPS, IDS_CALIBRATION_STATE_NONE,
          IDS_CALIBRATION_STATE_NONE}},
        {"1",
         "1",
         true,
         6,
         5,
         {IDS_CALIBRATION_STATE_BOTH_STEPS, IDS_CALIBRATION_STATE_POSSIBLE,
          IDS_CALIBRATION_STATE_NONE}},
        {"", "", true, 5, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.history) + c.button + (c.vendor ? " vendor" : ""));
        // The mode is set or removed before Open because the page builds its columns as it opens,
        // and app_ carries its parameters from one case to the next.
        if (c.vendor)
            app_.GetParamMap()->SetParamString(kParamSpecialMode, kVendorModeText);
        else
            app_.GetParamMap()->RemoveParam(kParamSpecialMode);
        ASSERT_NO_FATAL_FAILURE(Open(IDD_PAGE_USER_MEDIA, {{"CalibTargetHistory", c.history},
                                                           {"CalibTargetButton", c.button}}));
        ASSERT_EQ(wizard_->RowCount(IDC_USER_MEDIA_LIST), 3) << "the user media only";
        EXPECT_EQ(ColumnCount(), c.columns);
        EXPECT_EQ(wizard_->Cell(IDC_USER_MEDIA_LIST, 0, 1), "Canvas A");
        EXPECT_EQ(wizard_->Cell(IDC_USER_MEDIA_LIST, 0, 2), "CA");
        EXPECT_EQ(wizard_->Cell(IDC_USER_MEDIA_LIST, 0, 3), "Glossy");
        EXPECT_EQ(wizard_->Cell(IDC_USER_MEDIA_LIST, 1, 3), "BN") << "no CLIP record: panel name";
        // The state column, where there is one, is at index 4, ahead of the id; cases without it
        // have no states and skip the loop.
        for (size_t row = 0; row < c.states.size(); ++row)
            EXPECT_EQ(wizard_->Cell(IDC_USER_MEDIA_LIST, static_cast<int>(row), 4),
                      Text(c.states[row]));
        // The id is shown in decimal: row 1 is Canvas B, and 0xFF01 is 65281.
        if (c.idColumn > 0)
            EXPECT_EQ(wizard_->Cell(IDC_USER_MEDIA_LIST, 1, c.idColumn), "65281");
        // The button's visibility and the page title hang on the same switch, so both are compared
        // with it.
        const bool button = std::string(c.button) == "1";
        EXPECT_EQ(wizard_->Visible(IDC_USER_MEDIA_CALIBRATION), button);
        EXPECT_EQ(wizard_->Text(IDC_PAGE_TITLE) == Text(IDS_USER_MEDIA_TITLE_CALIBRATION), button);
    }
    app_.GetParamMap()->RemoveParam(kParamSpecialMode);
}

TEST_F(UserMediaPagesTest, HubButtonsFollowTheSelectionAndCtrlASelectsAll) {
    ASSERT_NO_FATAL_FAILURE(Open(IDD_PAGE_USER_MEDIA, {{"CalibTargetButton", "1"}}));
    // The page selects its first row by itself, so the buttons have a medium to act on from the
    // start.
    EXPECT_EQ(wizard_->SelectedRows(IDC_USER_MEDIA_LIST), std::vector<int>({0}));
    // Export and Delete take one or more rows and Edit exactly one. Calibration also takes exactly
    // one, and that medium must be calibratable. Add and Import do not depend on the selection.
    const struct {
        std::vector<int> rows;
        bool exportDelete, edit, calibration;
    } cases[] = {
        {{0}, true, true, true},
        {{2}, true, true, false}, // cannot be calibrated
        {{0, 1}, true, false, false},
        {{}, false, false, false},
    };
    for (const auto& c : cases) {
        wizard_->SelectRows(IDC_USER_MEDIA_LIST, c.rows);
        SCOPED_TRACE(c.rows.size());
        EXPECT_EQ(wizard_->Enabled(IDC_USER_MEDIA_EXPORT), c.exportDelete);
        EXPECT_EQ(wizard_->Enabled(IDC_USER_MEDIA_DELETE), c.exportDelete);
        EXPECT_EQ(wizard_->Enabled(IDC_USER_MEDIA_EDIT), c.edit);
        EXPECT_EQ(wizard_->Enabled(IDC_USER_MEDIA_CALIBRATION), c.calibration);
        EXPECT_TRUE(wizard_->Enabled(IDC_USER_MEDIA_ADD));
        EXPECT_TRUE(wizard_->Enabled(IDC_USER_MEDIA_IMPORT));
    }

    // Row 1 is selected first so that the focus is on neither end of the list; Ctrl+A has to
    // extend the selection and leave the focus there.
    wizard_->SelectRows(IDC_USER_MEDIA_LIST, {1});
    wizard_->Key(IDC_USER_MEDIA_LIST, 'A', true);
    EXPECT_EQ(wizard_->SelectedRows(IDC_USER_MEDIA_LIST), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(ListView_GetNextItem(wizard_->Control(IDC_USER_MEDIA_LIST), -1, LVNI_FOCUSED), 1);
    // Enter in the list would press Add, the page's default button.
    wizard_->Key(IDC_USER_MEDIA_LIST, VK_RETURN);
    // A page change may need messages still in the queue, so they get time to run; otherwise the
    // check that the page stayed would prove little.
    wizard_->Pump(100);
    EXPECT_EQ(wizard_->CurrentPage(), IDD_PAGE_USER_MEDIA);
    EXPECT_TRUE(seams_.MessageBoxes().empty());
}

TEST_F(UserMediaPagesTest, HubDeleteAsksForOneOrAllAndAddStopsAtTheCapacity) {
    ASSERT_NO_FATAL_FAILURE(StartPrinter());
    ASSERT_NO_FATAL_FAILURE(Open(IDD_PAGE_USER_MEDIA));
    wizard_->SelectRows(IDC_USER_MEDIA_LIST, {0, 1});
    // The answer has to be lined up before the click, because the box comes up while the click is
    // being handled.
    seams_.AnswerMessageBox(IDCANCEL);
    wizard_->Click(IDC_USER_MEDIA_DELETE);
    ASSERT_EQ(seams_.MessageBoxes().size(), 1u);
    EXPECT_EQ(seams_.MessageBoxes()[0].text, Text(IDS_DELETE_USER_MEDIA));
    EXPECT_EQ(seams_.MessageBoxes()[0].caption, Text(IDS_CAPTION_QUESTION));
    EXPECT_EQ(wizard_->CurrentPage(), IDD_PAGE_USER_MEDIA);
    // The selected media are put into the parameters before the question is asked, so both are
    // there although it was cancelled.
    ASSERT_EQ(app_.GetParamMap()->GetMediaList(kParamSelectedMedia)->size(), 2u);

    // For a single medium the question is another text, which names it by media name and panel
    // name.
    wizard_->SelectRows(IDC_USER_MEDIA_LIST, {1});
    seams_.AnswerMessageBox(IDOK);
    wizard_->Click(IDC_USER_MEDIA_DELETE);
    EXPECT_EQ(seams_.MessageBoxes().back().text,
              LoadedFormat(IDS_DELETE_USER_MEDIUM, "Canvas B", "CB"));
    EXPECT_TRUE(wizard_->WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    // GetParam hands out an untyped pointer. The mode is stored as an int, hence the cast, and the
    // pointer is checked before it is read.
    const int* mode = static_cast<const int*>(app_.GetParamMap()->GetParam(kParamOperationMode));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(*mode, kModeDeleteUserMedia);

    // 126 media in the model's lists leave room for one more; 127 do not.
    for (const size_t count : {126u, 127u}) {
        SCOPED_TRACE(count);
        // The first round comes back from the update confirmation page, the second from the base
        // media page that Add opened.
        wizard_->Frame().GoBackPage(IDD_PAGE_USER_MEDIA);
        ASSERT_TRUE(wizard_->WaitForPage(IDD_PAGE_USER_MEDIA));
        // The list grows only after the hub is open, so the click has to count the media at that
        // moment. HubMedia gives 5, and the loop adds 121 or 122 to reach the count, with ids from
        // 0x0205 upwards that stay distinct.
        app_.Media().list = HubMedia();
        while (app_.Media().list.size() < count)
            app_.Media().list.push_back(
                Entry(0x0200 + static_cast<uint32_t>(app_.Media().list.size()), 3, "M", "M", 0));
        const size_t boxes = seams_.MessageBoxes().size();
        wizard_->Click(IDC_USER_MEDIA_ADD);
        if (count == 126) {
            EXPECT_TRUE(wizard_->WaitForPage(IDD_PAGE_BASE_MEDIA));
            EXPECT_NE(app_.GetUserMedia(), nullptr);
        } else {
            EXPECT_EQ(wizard_->CurrentPage(), IDD_PAGE_USER_MEDIA);
            ASSERT_EQ(seams_.MessageBoxes().size(), boxes + 1);
            EXPECT_EQ(seams_.MessageBoxes().back().text,
                      GetErrorMessageText(kResultMediaListFull).str());
        }
    }
}

TEST_F(UserMediaPagesTest, HubEditStartsTheEditAndACalibratedMediumIsAskedAbout) {
    ASSERT_NO_FATAL_FAILURE(StartPrinter());
    ASSERT_NO_FATAL_FAILURE(Open(IDD_PAGE_USER_MEDIA, {{"CalibTargetButton", "1"}}));
    // Row 1 is Canvas B, whose base medium 0x0105 has no CLIP record; the edit still has to find
    // it by the base id in the medium's record.
    wizard_->SelectRows(IDC_USER_MEDIA_LIST, {1});
    wizard_->Click(IDC_USER_MEDIA_EDIT);
    ASSERT_TRUE(wizard_->WaitForPage(IDD_PAGE_CONFIRM_EDIT_MEDIA));
    const CInfoUserMedia* user = app_.GetUserMedia();
    ASSERT_NE(user, nullptr);
    ASSERT_NE(user->editedMedia, nullptr);
    EXPECT_EQ(user->editedMedia->mediaId, 0xFF01u);
    EXPECT_EQ(user->baseMedia.mediaId, 0x0105u);
    EXPECT_EQ(user->panelName.str(), "CB");

    wizard_->Frame().GoBackPage(IDD_PAGE_USER_MEDIA);
    ASSERT_TRUE(wizard_->WaitForPage(IDD_PAGE_USER_MEDIA));
    // Canvas A is already calibrated, so the hub asks first. After a cancel the mode is still that
    // of the earlier edit, which shows that the calibration mode is written only once the question
    // is passed.
    wizard_->SelectRows(IDC_USER_MEDIA_LIST, {0});
    seams_.AnswerMessageBox(IDCANCEL);
    wizard_->Click(IDC_USER_MEDIA_CALIBRATION);
    ASSERT_FALSE(seams_.MessageBoxes().empty());
    EXPECT_EQ(seams_.MessageBoxes().back().text, Text(IDS_CALIBRATE_AGAIN));
    EXPECT_EQ(wizard_->CurrentPage(), IDD_PAGE_USER_MEDIA);
    const int* mode = static_cast<const int*>(app_.GetParamMap()->GetParam(kParamOperationMode));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(*mode, kModeEditUserMedia) << "as the edit's start left it";
}

TEST_F(UserMediaPagesTest, HubCalibrationOpensTheCalibrationPageOrReportsWhatStopsIt) {
    ASSERT_NO_FATAL_FAILURE(StartPrinter());
    ASSERT_NO_FATAL_FAILURE(Open(IDD_PAGE_USER_MEDIA, {{"CalibTargetButton", "1"}}));
    // Canvas B was never calibrated: nothing to ask.
    const struct {
        const char* what;
        std::function<void(SimHarness&)> printer;
        int code;
    } stops[] = {
        {"the spectrophotometer is not ready",
         [](SimHarness& sim) { sim.SetInt("qelvo.SpectrophotometerState", 2); }, 195},
        {"no session with the printer",
         [](SimHarness& sim) { sim.Fault(SIM_TARGET_OPEN_SESSION, kSimFaultFail, 9); }, 198},
    };
    // Each round makes the printer fail in one way, and the hub has to stay open with exactly one
    // more box that holds the text of that code.
    for (const auto& c : stops) {
        SCOPED_TRACE(c.what);
        c.printer(*sim_);
        wizard_->SelectRows(IDC_USER_MEDIA_LIST, {1});
        const size_t boxes = seams_.MessageBoxes().size();
        wizard_->Click(IDC_USER_MEDIA_CALIBRATION);
        EXPECT_EQ(wizard_->CurrentPage(), IDD_PAGE_USER_MEDIA);
        ASSERT_EQ(seams_.MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(seams_.MessageBoxes().back().text, GetErrorMessageText(c.code).str());
        // The click after the loop needs state 4 again. Only the state is put back here; the
        // session fault is expected not to outlast its own round.
        sim_->SetInt("qelvo.SpectrophotometerState", 4);
    }

    // With nothing in the way the same click reaches the calibration page without a box, sets the
    // calibration mode and takes Canvas B as the edited medium.
    wizard_->SelectRows(IDC_USER_MEDIA_LIST, {1});
    const size_t boxes = seams_.MessageBoxes().size();
    wizard_->Click(IDC_USER_MEDIA_CALIBRATION);
    ASSERT_TRUE(wizard_->WaitForPage(IDD_PAGE_CALIBRATION));
    EXPECT_EQ(seams_.MessageBoxes().size(), boxes);
    const int* mode = static_cast<const int*>(app_.GetParamMap()->GetParam(kParamOperationMode));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(*mode, kModeCalibrateUserMedia);
    const CInfoUserMedia* user = app_.GetUserMedia();
    ASSERT_NE(user, nullptr);
    ASSERT_NE(user->editedMedia, nullptr);
    EXPECT_EQ(user->editedMedia->mediaId, 0xFF01u);
}

TEST_F(UserMediaPagesTest, HubCalibrationIsRefusedWhileThePrinterHoldsAnUnfinishedUserMedium) {
    // A definition only tried on the printer: a user medium whose key is all 0xFF.
    const uint8_t trial[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // StartPrinter loads a single base medium, so this test starts its own printer with a second
    // record. Its id 0x9999 is 39321, the temporary id that is refused as a vendor id, and its
    // kind 50 is that of the user media.
    sim_.reset(new SimHarness);
    ASSERT_NO_FATAL_FAILURE(
        sim_->Start(MitImageBuilder()
                        .Add(MedRecordBuilder().MediaId(0x0101).Kind(3).Build())
                        .Add(MedRecordBuilder().MediaId(0x9999).Kind(50).Key(trial).Build())
                        .Build(),
                    "State=0x00060000\r\nSpectrophotometer=4\r\n"));
    app_.device = &sim_->Device();
    ASSERT_EQ(sim_->Device().ConnectByAddress(kSimQueue), 0);
    ASSERT_NO_FATAL_FAILURE(Open(IDD_PAGE_USER_MEDIA, {{"CalibTargetButton", "1"}}));
    // Canvas B was never calibrated, so no question comes before the refusal and the last box is
    // the error itself.
    wizard_->SelectRows(IDC_USER_MEDIA_LIST, {1});
    wizard_->Click(IDC_USER_MEDIA_CALIBRATION);
    EXPECT_EQ(wizard_->CurrentPage(), IDD_PAGE_USER_MEDIA);
    ASSERT_FALSE(seams_.MessageBoxes().empty());
    EXPECT_EQ(seams_.MessageBoxes().back().text,
              GetErrorMessageText(kResultUnfinishedUserMedium).str());
}

TEST_F(UserMediaPagesTest, NamesAreCheckedAgainstEveryMediumButTheEditedOne) {
    app_.m_infoFile.SetValue("PrinterPanelMax", "10");
    // One character over the limit of 32. The message quotes the part that does not fit, here the
    // single "n"; with a panel limit of 0 it is the whole "CA".
    const std::string longName(33, 'n');
    // Canvas A is the edited medium, so its own names pass. "PO" belongs to a medium found only on
    // the printer, and "Canvas B" to another medium of the list; both count as used.
    const struct {
        const char* panelMax;
        std::string media, panel;
        std::string message; // empty: the names pass (and the printer, not reached, is told)
        int focus;
    } cases[] = {
        {"10", "Canvas A", "CA", GetErrorMessageText(kResultConnectFailed).str(), 0},
        {"10", "Canvas A", "PO", Text(IDS_NAME_USED), IDC_NAME_PANEL},
        {"10", "Canvas B", "CA", Text(IDS_NAME_USED), IDC_NAME_MEDIA},
        {"10", longName, "CA", LoadedFormat(IDS_NAME_TOO_LONG, Text(IDS_NAME_FIELD_MEDIA), 32, "n"),
         IDC_NAME_MEDIA},
        {"0", "Canvas A", "CA",
         LoadedFormat(IDS_NAME_TOO_LONG, Text(IDS_NAME_FIELD_PANEL), 0, "CA"), IDC_NAME_PANEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media + "/" + c.panel + "/" + c.panelMax);
        app_.m_infoFile.SetValue("PrinterPanelMax", c.panelMax);
        ASSERT_NO_FATAL_FAILURE(Open(IDD_PAGE_USER_MEDIA));
        // List position 2 is Canvas A, edited on base medium Glossy.
        User(kModeEditUserMedia, 0, 2);
        app_.Media().printerOnly = {Entry(0x0300, 3, "Printer Only", "PO", 0x0300)};
        wizard_->Frame().GoToPage(IDD_PAGE_USER_MEDIA_NAME);
        ASSERT_TRUE(wizard_->WaitForPage(IDD_PAGE_USER_MEDIA_NAME));
        EXPECT_EQ(wizard_->Text(IDC_NAME_MEDIA), "Canvas A");
        EXPECT_FALSE(wizard_->Visible(IDC_NAME_VENDOR_ID));
        wizard_->SetText(IDC_NAME_MEDIA, c.media);
        wizard_->SetText(IDC_NAME_PANEL, c.panel);
        // The ASCII name gets the same text as the panel name, so that the outcome depends only on
        // the two fields under test.
        wizard_->SetText(IDC_NAME_ASCII, c.panel);
        const size_t before = seams_.MessageBoxes().size();
        wizard_->Click(IDC_NAME_NEXT);
        // Only the first new box is compared, at index before, so further boxes after it do not
        // matter.
        ASSERT_GT(seams_.MessageBoxes().size(), before);
        EXPECT_EQ(seams_.MessageBoxes()[before].text, c.message);
        // A refused name puts the focus on the field at fault and leaves the user medium as it
        // was. Names that pass are stored before the printer is contacted, so they stay stored
        // although the connection fails and the page does not change.
        if (c.focus) {
            EXPECT_EQ(GetFocus(), wizard_->Control(c.focus));
            EXPECT_EQ(app_.GetUserMedia()->mediaName.str(), "Canvas A") << "nothing stored";
        } else {
            EXPECT_EQ(app_.GetUserMedia()->panelName.str(), c.panel) << "stored";
        }
        EXPECT_EQ(wizard_->CurrentPage(), IDD_PAGE_USER_MEDIA_NAME);
    }
}

TEST_F(UserMediaPagesTest, NamesInEnglishMirrorThePanelNameAndVendorIdsAreChecked) {
    app_.m_infoFile.SetValue("PrinterPanelMax", "10");
    // Language, vendor mode and id range are all set before the names page opens, since they
    // decide which fields it enables and shows.
    app_.m_uiLanguage = 2;
    app_.GetParamMap()->SetParamString(kParamSpecialMode, kVendorModeText);
    app_.GetParamMap()->SetParamString("VENDOR_ID_LOWER1", "200");
    app_.GetParamMap()->SetParamString("VENDOR_ID_UPPER1", "300");
    ASSERT_NO_FATAL_FAILURE(Open(IDD_PAGE_USER_MEDIA));
    // Takes the id 250, which lies inside the range 200 to 300, so that the check for used ids is
    // reached and not the range check.
    app_.Media().list.push_back(Entry(250, 3, "Vendor", "VE", 250));
    CInfoUserMedia& user = User(kModeAddUserMedia, 0);
    user.mediaName = "New";
    user.panelName = "NW";
    user.asciiPanelName = "NW";
    wizard_->Frame().GoToPage(IDD_PAGE_USER_MEDIA_NAME);
    ASSERT_TRUE(wizard_->WaitForPage(IDD_PAGE_USER_MEDIA_NAME));
    EXPECT_FALSE(wizard_->Enabled(IDC_NAME_ASCII));
    // With the ASCII field locked, the page itself has to copy the panel name into it, and does so
    // at once, without waiting for Next.
    wizard_->SetText(IDC_NAME_PANEL, "NX");
    EXPECT_EQ(wizard_->Text(IDC_NAME_ASCII), "NX");
    ASSERT_TRUE(wizard_->Visible(IDC_NAME_VENDOR_ID));
    const struct {
        const char* id;
        UINT message;
    } cases[] = {{"301", IDS_VENDOR_ID_OUT_OF_RANGE},
                 {"", IDS_VENDOR_ID_OUT_OF_RANGE},
                 {"250", IDS_VENDOR_ID_USED}};
    // 301 is one above the upper bound and an empty field counts as out of range too. Each refusal
    // puts the focus on the id field and leaves the stored id at 0.
    for (const auto& c : cases) {
        wizard_->SetText(IDC_NAME_VENDOR_ID, c.id);
        wizard_->Click(IDC_NAME_NEXT);
        EXPECT_EQ(seams_.MessageBoxes().back().text, Text(c.message)) << c.id;
        EXPECT_EQ(GetFocus(), wizard_->Control(IDC_NAME_VENDOR_ID));
        EXPECT_EQ(user.vendorMediaId, 0u);
    }
    // 251 is in the range and free, so Next stores it together with the mirrored ASCII name. No
    // printer is running here, so only the stored values are checked, not the page that follows.
    wizard_->SetText(IDC_NAME_VENDOR_ID, "251");
    wizard_->Click(IDC_NAME_NEXT);
    EXPECT_EQ(user.vendorMediaId, 251u);
    EXPECT_EQ(user.asciiPanelName.str(), "NX");
    app_.GetParamMap()->RemoveParam(kParamSpecialMode);
    app_.m_uiLanguage = 0;
}

TEST_F(UserMediaPagesTest, InkChoicesFallBackToTheBaseMedium) {
    ASSERT_NO_FATAL_FAILURE(Open(IDD_PAGE_USER_MEDIA));
    // The stored text is tried first, then the base medium's byte, then the first item. Medium 99
    // does not offer height 2: byte 5 leads to height 5, while byte 2 fails as well and ends at
    // the automatic choice. The adsorption bytes -1, 1 and 3 show as off, standard and 3. An
    // automatic text adds no item, as the count stays 7.
    const struct {
        uint32_t baseId;
        uint8_t headByte;
        int8_t adsorptionByte;
        UINT storedHead; // 0: none
        std::string automaticHead;
        int headItems;
        std::string head, adsorption;
    } cases[] = {
        // Base medium 99: three heights; a stored row not offered falls back to the byte.
        {99, 5, -1, IDS_HEAD_HEIGHT_2, "", 3, Text(IDS_HEAD_HEIGHT_5), Text(IDS_ADSORPTION_OFF)},
        // ... and to the first item when the byte's row is not offered either.
        {99, 2, 3, IDS_HEAD_HEIGHT_2, "", 3, Text(IDS_CHOICE_AUTO), Text(IDS_ADSORPTION_3)},
        {0x0101, 2, 1, 0, "", 7, Text(IDS_HEAD_HEIGHT_2), Text(IDS_CHOICE_STANDARD)},
        // The automatic form stands first and is chosen.
        {0x0101, 2, 1, 0, Text(IDS_CHOICE_AUTO) + "(" + Text(IDS_HEAD_HEIGHT_4) + ")", 7,
         Text(IDS_CHOICE_AUTO) + "(" + Text(IDS_HEAD_HEIGHT_4) + ")", Text(IDS_CHOICE_STANDARD)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseId);
        CInfoUserMedia& user = User(kModeAddUserMedia, 0);
        user.baseMedia.mediaId = c.baseId;
        user.baseMedia.mitParams.headHeight = c.headByte;
        // The field is unsigned, so -1 is stored as 255 and the page has to show that value as
        // "off".
        user.baseMedia.mitParams.suction = static_cast<uint8_t>(c.adsorptionByte);
        // Both branches yield a pointer that is valid until the end of this statement, long enough
        // for the assignment.
        user.headHeightText = c.storedHead ? Text(c.storedHead).c_str() : c.automaticHead.c_str();
        // Level 4 is among the choices, so the stored text itself has to appear, without any
        // fallback.
        user.inkLevelText = Text(IDS_INK_LEVEL_4).c_str();
        wizard_->Frame().GoToPage(IDD_PAGE_INK_QUANTITY);
        ASSERT_TRUE(wizard_->WaitForPage(IDD_PAGE_INK_QUANTITY));
        HWND head = wizard_->Control(IDC_INK_HEAD_HEIGHT);
        EXPECT_EQ(static_cast<int>(SendMessageA(head, CB_GETCOUNT, 0, 0)), c.headItems);
        EXPECT_EQ(wizard_->Text(IDC_INK_HEAD_HEIGHT), c.head);
        EXPECT_EQ(wizard_->Text(IDC_INK_ADSORPTION), c.adsorption);
        EXPECT_EQ(wizard_->Text(IDC_INK_LEVEL), Text(IDS_INK_LEVEL_4));
        EXPECT_TRUE(wizard_->Enabled(IDC_INK_PRINT));
        // Back to the hub, so that the next case enters the ink page anew and fills its combos
        // from the new user medium.
        wizard_->Frame().GoBackPage(IDD_PAGE_USER_MEDIA);
        ASSERT_TRUE(wizard_->WaitForPage(IDD_PAGE_USER_MEDIA));
    }
}

TEST_F(UserMediaPagesTest, ChangingACalibratedMediumsInkWarnsAndGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Open(IDD_PAGE_USER_MEDIA, {{"CalibTargetButton", "1"}}));
    for (const UINT level : {IDS_CHOICE_STANDARD, IDS_INK_LEVEL_BASE}) {
        SCOPED_TRACE(level);
        // The medium is set up again in each round, because Next stores the chosen level in it.
        User(kModeEditUserMedia, 0, 2); // level 3, calibrated
        wizard_->Frame().GoToPage(IDD_PAGE_INK_QUANTITY);
        ASSERT_TRUE(wizard_->WaitForPage(IDD_PAGE_INK_QUANTITY));
        EXPECT_EQ(wizard_->Text(IDC_INK_LEVEL), Text(IDS_CHOICE_STANDARD));
        HWND combo = wizard_->Control(IDC_INK_LEVEL);
        // A start index of -1 searches from the top for the first item that begins with the text.
        // A selection made by message sends the page no CBN_SELCHANGE, so Next has to read the
        // combo itself.
        SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(Text(level).c_str()));
        const size_t before = seams_.MessageBoxes().size();
        wizard_->Click(IDC_INK_NEXT);
        // The warning does not hold the user back: the confirmation page follows in both rounds,
        // and the chosen level is stored whether or not a box came up.
        ASSERT_TRUE(wizard_->WaitForPage(IDD_PAGE_CONFIRM_USER_MEDIA));
        const std::vector<std::string> boxes = Boxes();
        if (level == IDS_CHOICE_STANDARD) {
            EXPECT_EQ(boxes.size(), before) << "the level is unchanged";
        } else {
            ASSERT_EQ(boxes.size(), before + 1);
            EXPECT_EQ(boxes.back(), Text(IDS_CALIBRATION_NO_LONGER_FITS));
        }
        EXPECT_EQ(app_.GetUserMedia()->inkLevelText.str(), Text(level));
        wizard_->Frame().GoBackPage(IDD_PAGE_USER_MEDIA);
        ASSERT_TRUE(wizard_->WaitForPage(IDD_PAGE_USER_MEDIA));
    }
}

} // namespace
