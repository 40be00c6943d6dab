// The user-media road walked by VLR.exe itself against printer-sim, driven from outside by
// control ids: from the start page through the printer selection to the user-media hub; a new
// medium on a base medium found by its weight, named, defined on the printer on the roll, the
// printer adjusted, roll-paper cut and head height chosen, confirmed and executed. The
// simulated printer, the model's base ".med", the medium's own ".med" and the driver folder's
// copy then agree on it. The medium is edited to a new panel name, an edit abandoned on the ink
// page leaves the printer as it was, and the medium is deleted again. Each page's screenshot
// and the weight dialog's are kept (build/screenshots/UserMediaRoad).
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"

#include "app/ErrorMessage.h"
#include "app/InfoUserMedia.h"
#include "device/CommunicatePrinter.h"
#include "mediadata/MedFile.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr uint32_t kUserId = 0xFF00;
constexpr uint32_t kDefinitionId = 0x9999;

// From the user-media hub: the first medium edited, named and its definition sent to the roll.
void EditFirstOnTheRoll(RoadProgram& vlr, const std::string& panelName) {
    vlr.SelectRow(IDC_USER_MEDIA_LIST, 0);
    vlr.Click(IDC_USER_MEDIA_EDIT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_CONFIRM_EDIT_MEDIA, 60000)) << vlr.AnswerMessageBox(0);
    vlr.Click(IDC_USER_MEDIA_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_USER_MEDIA_NAME));
    ASSERT_NO_FATAL_FAILURE(DefineOnTheRoll(vlr, panelName));
}

struct BaseMedium {
    FixtureMedium medium;
    uint8_t category;
    uint16_t weight;     // g/m2
    uint32_t onBase = 0; // a user medium made on this base medium, which can be calibrated
};

// The model's own media with the category and weight the base medium page chooses by.
std::string MitOfBase(const std::vector<BaseMedium>& media) {
    MitImageBuilder image;
    for (const BaseMedium& b : media) {
        std::string record = MitRecordOf(b.medium);
        record[416] = static_cast<char>(b.category);
        record[426] = static_cast<char>(b.weight >> 8);
        record[427] = static_cast<char>(b.weight & 0xFF);
        if (b.onBase) {
            for (size_t i = 0; i < 4; ++i)
                record[4 + i] = static_cast<char>(b.onBase >> (24 - 8 * i));
            record[402] = 1;  // a user medium, shown on the panel
            record[4939] = 2; // calibration supported
        }
        image.Add(record);
    }
    return image.Build();
}

std::string MedOfBase(const std::vector<BaseMedium>& media) {
    std::vector<FixtureMedium> plain;
    for (const BaseMedium& b : media)
        plain.push_back(b.medium);
    return MedFileBuilder()
        .HeaderId(kFixtureHeaderId)
        .Kind('0')
        .Mit(MitOfBase(media))
        .Clip(ClipDataOfMedia(plain))
        .Build();
}

uint32_t U32(const std::string& bytes, size_t at) {
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
    return (b(at) << 24) | (b(at + 1) << 16) | (b(at + 2) << 8) | b(at + 3);
}

std::string EntryOfMed(const std::string& path, uint32_t id) {
    std::vector<uint8_t> section;
    if (!CMEDFile(path.c_str()).ReadMitSection(section))
        return std::string();
    return MitEntryOf(section, id);
}

std::string PanelName(const std::string& entry) {
    return entry.substr(12, 20).c_str();
}

// The file a user medium's key names: its 16 stored bytes in hexadecimal.
std::string KeyFileName(const std::string& entry) {
    std::string name;
    char digits[3];
    for (size_t i = 384; i < 400; ++i) {
        snprintf(digits, sizeof digits, "%02X", static_cast<uint8_t>(entry[i]));
        name += digits;
    }
    return name + ".med";
}

class UserMediaRoad : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InstallSimQueue()); }
    static void TearDownTestSuite() { RemoveSimQueue(); }
    void TearDown() override { DeleteFileA(DriverFolderCopy(baseName_).c_str()); }

    // The program folder with the model of the installed queue, over the simulated printer
    // holding the model's media, its roll loaded.
    void SetUp() override {
        // The screenshots are this run's alone: an earlier run's would stand among them.
        const std::string shots =
            RoadShotFolder(std::string("UserMediaRoad\\") +
                           testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const std::string& name : FolderEntries(shots, "*.png"))
            DeleteFileA((shots + name).c_str());
        // A user medium takes byte 406 from medium 50 of the model.
        std::vector<BaseMedium> media = {{NamedMedium(50, 3, "Photo"), 3, 200},
                                         {NamedMedium(0x0101, 3, "Glossy"), 1, 120},
                                         {NamedMedium(258, 3, "Matte"), 1, 250},
                                         {NamedMedium(0x0103, 40, "Plain"), 2, 80}};
        if (withUserMedium_)
            media.push_back({NamedMedium(kUserId, 50, "Canvas"), 1, 250, 258});
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitOfBase(media), "State=0x00060000\r\n"
                                                             "Trays=" +
                                                                 trays_ +
                                                                 "\r\n"
                                                                 "Custom=3,0,2,0,1,0,19,3\r\n"
                                                                 "Operations=" +
                                                                 operations_ +
                                                                 "\r\n"
                                                                 "Spectrophotometer=4\r\n"));
        program_ = MakeProgramFolder();
        WriteInfoFile(
            program_ + "vlr_info",
            {{"Title", kProgramTitle}, {"VendorID_ranges", "100-200"}, {"PrinterPanelMax", "20"}});
        // With a user medium the model offers its calibration.
        InfoPairs calibration;
        if (withUserMedium_)
            calibration.push_back({"CalibTargetButton", "1"});
        model_ = MakeProgramModel(program_, baseName_, MedOfBase(media), calibration);
        temp_ = MakeScratchFolder("usermediatemp");
    }

    std::string Base() const { return model_ + baseName_; }
    std::string MiniFolder() const { return model_ + "AddedminiMED\\"; }

    // The roll-paper cut and the head height chosen on their pages. Matte is medium 258, for
    // which no cut is advised: the page says so when another is chosen.
    void ChooseSettings(RoadProgram& vlr) {
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_ROLL_PAPER)) << vlr.AnswerMessageBox(0);
        vlr.Choose(IDC_ROLL_CUT, LoadedText(IDS_ROLL_CUT_AFTER_DRYING));
        EXPECT_EQ(vlr.AnswerMessageBox(), LoadedText(IDS_ROLL_CUT_ADVISED));
        vlr.Click(IDC_USER_MEDIA_NEXT);
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_INK_QUANTITY));
        vlr.Choose(IDC_INK_HEAD_HEIGHT, LoadedText(IDS_HEAD_HEIGHT_4));
    }

    // Execute on the update confirmation; back on the hub.
    std::vector<std::string> Execute(RoadProgram& vlr) {
        EXPECT_TRUE(vlr.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
        vlr.Click(IDC_UPDATE_EXECUTE);
        return AnswerUntil(vlr, IDD_PAGE_USER_MEDIA);
    }

    CustomMediaSettings PrinterSettings() {
        CustomMediaSettings settings = {};
        CCommunicatePrinter& device = sim_.Device();
        EXPECT_EQ(device.ConnectByAddress(kSimQueue), 0);
        EXPECT_NE(device.OpenAdmin(), 0);
        EXPECT_EQ(device.GetCustomMediaSettings(&settings), 0);
        device.CloseAdmin();
        return settings;
    }

    // The printer, the base ".med", the medium's own ".med" and the driver folder's copy hold
    // the user medium alike; the hub lists it. The printer's entry of it.
    std::string ExpectEverywhere(RoadProgram& vlr, const std::string& panelName) {
        const std::string printer = MitEntryOf(sim_.DumpMit(), kUserId);
        EXPECT_FALSE(printer.empty());
        if (printer.empty())
            return printer;
        EXPECT_EQ(U32(printer, 8) >> 16, 50u) << "a user medium";
        EXPECT_EQ(static_cast<uint8_t>(printer[402]), 1) << "shown on the panel";
        EXPECT_EQ(PanelName(printer), panelName);
        EXPECT_TRUE(MitEntryOf(sim_.DumpMit(), kDefinitionId).empty());
        const std::string base = EntryOfMed(Base(), kUserId);
        EXPECT_EQ(PanelName(base), panelName);
        EXPECT_EQ(base.substr(384, 16), printer.substr(384, 16)) << "the key";
        EXPECT_NE(printer.substr(384, 16), std::string(16, '\xFF')) << "not the definition's";
        EXPECT_NE(printer.substr(384, 16), std::string(16, '\0'));
        const std::vector<std::string> minis = FolderEntries(MiniFolder(), "*.med");
        EXPECT_EQ(minis, std::vector<std::string>{KeyFileName(printer)});
        EXPECT_EQ(EntryOfMed(MiniFolder() + KeyFileName(printer), kUserId), base);
        EXPECT_EQ(ReadFileBytes(DriverFolderCopy(baseName_)), ReadFileBytes(Base()));
        EXPECT_EQ(vlr.RowCount(IDC_USER_MEDIA_LIST), 1);
        EXPECT_EQ(vlr.Cell(IDC_USER_MEDIA_LIST, 0, 1), "Road Canvas");
        EXPECT_EQ(vlr.Cell(IDC_USER_MEDIA_LIST, 0, 2), panelName);
        EXPECT_EQ(vlr.Cell(IDC_USER_MEDIA_LIST, 0, 3), "Matte paper") << "its base medium";
        return printer;
    }

    bool withUserMedium_ = false; // the model and the printer hold user medium kUserId
    std::string trays_ = "201:1:258;101:1:257"; // the roll holds Matte, the front tray Glossy
    std::string operations_ = "18,1";           // the status scripts of the printer's operations
    SimHarness sim_;
    ProgramResources resources_; // the page captions and texts the road compares
    std::string program_, model_, temp_;
    std::string baseName_ = ProgramFolderFiles::UniqueName("UserMediaRoad") + ".med";
};

TEST_F(UserMediaRoad, AUserMediumIsAddedEditedAndDeletedOnThePrinterAndTheModelsFiles) {
    RoadProgram vlr(program_, temp_, "UserMediaRoad");
    ASSERT_NO_FATAL_FAILURE(WalkToOperation(vlr, IDC_TOP_USER_MEDIA, IDD_PAGE_USER_MEDIA));
    EXPECT_EQ(vlr.RowCount(IDC_USER_MEDIA_LIST), 0);

    // Add: the base medium nearest to 240 g/m2 among the first category's.
    vlr.Click(IDC_USER_MEDIA_ADD);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_BASE_MEDIA, 60000)) << vlr.AnswerMessageBox(0);
    vlr.SelectRow(IDC_BASE_CATEGORIES, 0);
    vlr.Click(IDC_BASE_FIND);
    HWND finder = vlr.WaitForDialog(IDC_INFO_RANGE);
    ASSERT_NE(finder, nullptr);
    {
        // Over the main window, not at the screen's corner.
        RECT dialog, main;
        GetWindowRect(finder, &dialog);
        GetWindowRect(vlr.WaitForMainWindow(), &main);
        EXPECT_NEAR((dialog.left + dialog.right) / 2, (main.left + main.right) / 2, 2);
        EXPECT_NEAR((dialog.top + dialog.bottom) / 2, (main.top + main.bottom) / 2, 2);
    }
    vlr.SetText(IDC_INFO_WEIGHT, "240", finder);
    vlr.ClickIn(finder, IDC_INFO_OK);
    ASSERT_TRUE(vlr.WaitUntilGone(finder));
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedFormat(IDS_BASE_MEDIUM_CHOSEN, "Matte"));
    EXPECT_EQ(vlr.RowCount(IDC_BASE_MEDIA_LIST), 2);
    vlr.Click(IDC_USER_MEDIA_NEXT);
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedFormat(IDS_BASE_MEDIUM_CHOSEN, "Matte"));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_USER_MEDIA_NAME));

    vlr.SetText(IDC_NAME_MEDIA, "Road Canvas");
    ASSERT_NO_FATAL_FAILURE(DefineOnTheRoll(vlr, "Canvas"));
    {
        const std::string definition = MitEntryOf(sim_.DumpMit(), kDefinitionId);
        ASSERT_FALSE(definition.empty()) << "the temporary definition";
        EXPECT_EQ(PanelName(definition), "Canvas");
    }

    vlr.Click(IDC_ADJUST_RUN);
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedFormat(IDS_ADJUST_QUESTION, 5));
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedText(IDS_ADJUST_DONE));
    vlr.Click(IDC_USER_MEDIA_NEXT);
    ASSERT_NO_FATAL_FAILURE(ChooseSettings(vlr));
    vlr.Click(IDC_INK_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_CONFIRM_USER_MEDIA)) << vlr.AnswerMessageBox(0);
    EXPECT_EQ(vlr.RowCount(IDC_SUMMARY_LIST), 10);
    vlr.Click(IDC_USER_MEDIA_NEXT);
    const std::vector<std::string> added = Execute(vlr);
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.back().compare(0, LoadedText(IDS_UPDATED_TABLE_SENT).size(),
                                   LoadedText(IDS_UPDATED_TABLE_SENT)) == 0 ||
                  added.back().compare(0, LoadedText(IDS_UPDATED_TABLE_CURRENT).size(),
                                       LoadedText(IDS_UPDATED_TABLE_CURRENT)) == 0,
              true)
        << added.back();

    const std::string first = ExpectEverywhere(vlr, "Canvas");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(U32(first, 4), 258u) << "on its base medium";
    // The printer's entry holds the choices, not the base medium's values.
    EXPECT_EQ(static_cast<uint8_t>(first[408]), 1) << "cut after drying";
    EXPECT_EQ(static_cast<uint8_t>(first[409]), 4) << "the head height chosen";
    EXPECT_EQ(first.substr(412, 2), std::string(2, '\0')) << "no drying time";
    const CustomMediaSettings settings = PrinterSettings();
    EXPECT_EQ(settings.rollPaperCut, 42) << "cut after drying";
    EXPECT_EQ(settings.headHeight, 39) << "the head height chosen";

    // Edit: a new panel name; the same medium under the same key. The edit page shows the
    // settings chosen when it was added.
    vlr.SelectRow(IDC_USER_MEDIA_LIST, 0);
    vlr.Click(IDC_USER_MEDIA_EDIT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_CONFIRM_EDIT_MEDIA, 60000)) << vlr.AnswerMessageBox(0);
    EXPECT_EQ(vlr.Cell(IDC_SUMMARY_LIST, 4, 1), LoadedText(IDS_HEAD_HEIGHT_4));
    EXPECT_EQ(vlr.Cell(IDC_SUMMARY_LIST, 6, 1), LoadedText(IDS_ROLL_CUT_AFTER_DRYING));
    EXPECT_EQ(vlr.Cell(IDC_SUMMARY_LIST, 8, 1), LoadedText(IDS_DRYING_NONE));
    vlr.Click(IDC_USER_MEDIA_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_USER_MEDIA_NAME));
    EXPECT_EQ(vlr.Text(IDC_NAME_PANEL), "Canvas");
    ASSERT_NO_FATAL_FAILURE(DefineOnTheRoll(vlr, "Canvas HW"));
    EXPECT_EQ(static_cast<uint8_t>(MitEntryOf(sim_.DumpMit(), kUserId)[402]), 0)
        << "the edited medium is off the panel while its definition is made";
    vlr.Click(IDC_USER_MEDIA_NEXT);
    // The medium was adjusted before: Next asks nothing.
    ASSERT_NO_FATAL_FAILURE(ChooseSettings(vlr));
    vlr.Click(IDC_INK_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_CONFIRM_USER_MEDIA)) << vlr.AnswerMessageBox(0);
    vlr.Click(IDC_USER_MEDIA_NEXT);
    Execute(vlr);
    const std::string edited = ExpectEverywhere(vlr, "Canvas HW");
    EXPECT_EQ(edited.substr(384, 16), first.substr(384, 16)) << "the same key";

    // An edit abandoned on the ink page: the definition off the panel, the medium on it.
    ASSERT_NO_FATAL_FAILURE(EditFirstOnTheRoll(vlr, "Never"));
    vlr.Click(IDC_USER_MEDIA_NEXT);
    ASSERT_NO_FATAL_FAILURE(ChooseSettings(vlr));
    vlr.Click(IDC_PAGE_CANCEL);
    const std::vector<std::string> abandoned = AnswerUntil(vlr, IDD_PAGE_USER_MEDIA);
    EXPECT_NE(
        std::find(abandoned.begin(), abandoned.end(), LoadedText(IDS_TEMPORARY_DEFINITION_REMOVED)),
        abandoned.end());
    {
        const std::vector<uint8_t> mit = sim_.DumpMit();
        const std::string definition = MitEntryOf(mit, kDefinitionId);
        ASSERT_FALSE(definition.empty());
        EXPECT_EQ(static_cast<uint8_t>(definition[402]), 0) << "the definition is hidden";
        const std::string shown = MitEntryOf(mit, kUserId);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(static_cast<uint8_t>(shown[402]), 1) << "the medium is shown again";
        EXPECT_EQ(PanelName(shown), "Canvas HW");
    }
    EXPECT_EQ(PanelName(EntryOfMed(Base(), kUserId)), "Canvas HW");

    // Delete: straight to the update confirmation, which has no page to go back to.
    vlr.SelectRow(IDC_USER_MEDIA_LIST, 0);
    vlr.Click(IDC_USER_MEDIA_DELETE);
    EXPECT_NE(vlr.AnswerMessageBox().find("Canvas HW"), std::string::npos);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION, 60000)) << vlr.AnswerMessageBox(0);
    EXPECT_FALSE(vlr.Visible(IDC_UPDATE_BACK));
    Execute(vlr);
    EXPECT_TRUE(MitEntryOf(sim_.DumpMit(), kUserId).empty());
    EXPECT_TRUE(EntryOfMed(Base(), kUserId).empty());
    EXPECT_FALSE(EntryOfMed(Base(), 258).empty());
    EXPECT_TRUE(FolderEntries(MiniFolder(), "*.med").empty());
    EXPECT_EQ(vlr.RowCount(IDC_USER_MEDIA_LIST), 0);

    vlr.Click(IDC_PAGE_CANCEL);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_TOP));
    vlr.Click(IDC_TOP_CANCEL);
    EXPECT_EQ(vlr.WaitForExit(), 0u);
}

// The close box, Alt+F4 and Esc on the main window leave a user-media operation as its
// pages' Cancel does, through the same question: the calibration declined by Esc, a new
// medium defined on the printer declined by the close box (its Cancel then takes the
// definition off the panel), and an edit defined on the printer ended by Alt+F4, after which
// the definition is off the panel and the edited medium on it again, and the model's files
// are as they were. VLR.exe itself, with nothing of the test's own in it.
class UserMediaCloseRoad : public UserMediaRoad {
protected:
    UserMediaCloseRoad() { withUserMedium_ = true; }

    uint8_t Shown(uint32_t id) {
        const std::string entry = MitEntryOf(sim_.DumpMit(), id);
        EXPECT_FALSE(entry.empty()) << id;
        return entry.empty() ? 0xFF : static_cast<uint8_t>(entry[402]);
    }
};

TEST_F(UserMediaCloseRoad, TheCloseBoxLeavesEachOperationAsItsCancelDoes) {
    const std::string baseBefore = ReadFileBytes(Base());
    RoadProgram vlr(program_, temp_, "UserMediaRoad");
    ASSERT_NO_FATAL_FAILURE(WalkToOperation(vlr, IDC_TOP_USER_MEDIA, IDD_PAGE_USER_MEDIA));
    ASSERT_EQ(vlr.RowCount(IDC_USER_MEDIA_LIST), 1);

    // The calibration: Esc on the main window asks as Cancel does; declined, the page stays.
    vlr.SelectRow(IDC_USER_MEDIA_LIST, 0);
    vlr.Click(IDC_USER_MEDIA_CALIBRATION);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_CALIBRATION, 60000)) << vlr.AnswerMessageBox(0);
    vlr.KeyOnMainWindow(VK_ESCAPE);
    EXPECT_EQ(vlr.AnswerMessageBox(20000, IDCANCEL), LoadedText(IDS_ABANDON_CALIBRATION));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_CALIBRATION, 2000)) << "the program went on";
    vlr.Click(IDC_PAGE_CANCEL);
    EXPECT_EQ(AnswerUntil(vlr, IDD_PAGE_USER_MEDIA),
              std::vector<std::string>{LoadedText(IDS_ABANDON_CALIBRATION)});

    // A new medium defined on the printer: the close box asks; declined, the definition
    // stays shown and the page with it.
    ASSERT_NO_FATAL_FAILURE(ChooseBaseMediumByWeight(vlr));
    vlr.SetText(IDC_NAME_MEDIA, "Road Board");
    ASSERT_NO_FATAL_FAILURE(DefineOnTheRoll(vlr, "Board"));
    EXPECT_EQ(Shown(kDefinitionId), 1);
    vlr.CloseBox();
    EXPECT_EQ(vlr.AnswerMessageBox(20000, IDCANCEL), LoadedText(IDS_ABANDON_NEW_MEDIUM));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_MIT_PARAMETER, 2000)) << "the program went on";
    EXPECT_EQ(Shown(kDefinitionId), 1);
    vlr.Click(IDC_PAGE_CANCEL);
    EXPECT_EQ(AnswerUntil(vlr, IDD_PAGE_USER_MEDIA),
              (std::vector<std::string>{LoadedText(IDS_ABANDON_NEW_MEDIUM),
                                        LoadedText(IDS_TEMPORARY_DEFINITION_REMOVED)}));
    EXPECT_EQ(Shown(kDefinitionId), 0);

    // The medium edited and defined on the printer, then Alt+F4: the question, the undo, the
    // end of the program.
    ASSERT_NO_FATAL_FAILURE(EditFirstOnTheRoll(vlr, "Never"));
    EXPECT_EQ(Shown(kDefinitionId), 1);
    EXPECT_EQ(Shown(kUserId), 0) << "off the panel while its definition is made";
    vlr.KeyOnMainWindow(VK_F4, true);
    EXPECT_EQ(vlr.AnswerMessageBox(20000), LoadedText(IDS_ABANDON_EDITED_MEDIUM));
    EXPECT_EQ(vlr.AnswerMessageBox(60000), LoadedText(IDS_TEMPORARY_DEFINITION_REMOVED));
    EXPECT_NE(vlr.WaitForExit(), 999u) << "the program ended";

    EXPECT_EQ(Shown(kDefinitionId), 0) << "the definition is off the panel";
    EXPECT_EQ(Shown(kUserId), 1) << "the edited medium is on it again";
    EXPECT_EQ(PanelName(MitEntryOf(sim_.DumpMit(), kUserId)), "Canvas");
    EXPECT_EQ(ReadFileBytes(Base()), baseBefore);
    EXPECT_TRUE(FolderEntries(MiniFolder(), "*.med").empty());
}

// A printer that refuses every request from some point on (every session, new ones too),
// with an operation on it: the close box asks the operation's question, says what stays on
// the printer and ends the program when the operator accepts; the printer keeps what was said.
// A new medium's definition (mode 4), an edit's definition with the edited medium off the
// panel (mode 7), and a calibration whose preparation failed after the printer took the
// calibrating entry (mode 8). VLR.exe itself.
class UserMediaRefusedRoad : public UserMediaCloseRoad {
protected:
    UserMediaRefusedRoad() {
        trays_ = "201:1:65280;101:1:257"; // the roll holds the user medium, to be calibrated
        operations_ = "18,2";             // the calibration's preparation fails
    }
    void RefuseEverything() {
        for (int i = 0; i < 400; ++i)
            sim_.Fault("", kSimFaultFail, 7);
    }
    // The close box: the question, then what stays and the question whether to leave all the
    // same, accepted; the program ends. The faults left are dropped.
    void CloseAndLeave(RoadProgram& vlr, UINT question, const std::string& medium,
                       const std::string& stays) {
        vlr.CloseBox();
        EXPECT_EQ(vlr.AnswerMessageBox(20000), LoadedText(question));
        EXPECT_EQ(vlr.AnswerMessageBox(60000),
                  LoadedFormat(IDS_LEAVE_NOT_PUT_BACK, kSimQueue, medium, stays));
        EXPECT_NE(vlr.WaitForExit(), 999u) << "the program ended";
        sim_.Requests(true);
    }
};

TEST_F(UserMediaRefusedRoad, TheCloseBoxSaysWhatStaysOnThePrinterAndEndsTheProgram) {
    const std::string baseBefore = ReadFileBytes(Base());
    // The calibration first: a definition left on the printer makes its user medium unfinished.
    {
        const std::string entryBefore = MitEntryOf(sim_.DumpMit(), kUserId);
        RoadProgram vlr(program_, temp_, "UserMediaRefusedRoad");
        ASSERT_NO_FATAL_FAILURE(WalkToOperation(vlr, IDC_TOP_USER_MEDIA, IDD_PAGE_USER_MEDIA));
        vlr.SelectRow(IDC_USER_MEDIA_LIST, 0);
        vlr.Click(IDC_USER_MEDIA_CALIBRATION);
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_CALIBRATION, 60000)) << vlr.AnswerMessageBox(0);
        vlr.Click(IDC_CALIB_RUN);
        EXPECT_EQ(vlr.AnswerMessageBox(120000), LoadedText(IDS_TEST_PRINT_FAILED));
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_CALIBRATION, 2000));
        EXPECT_NE(MitEntryOf(sim_.DumpMit(), kUserId), entryBefore) << "the entry was sent";
        RefuseEverything();
        ASSERT_NO_FATAL_FAILURE(CloseAndLeave(vlr, IDS_ABANDON_CALIBRATION, "Canvas paper",
                                              LoadedText(IDS_LEFT_SAVED_ENTRY)));
        EXPECT_NE(MitEntryOf(sim_.DumpMit(), kUserId), entryBefore) << "it stays, as said";
    }
    {
        RoadProgram vlr(program_, temp_, "UserMediaRefusedRoad");
        ASSERT_NO_FATAL_FAILURE(WalkToOperation(vlr, IDC_TOP_USER_MEDIA, IDD_PAGE_USER_MEDIA));
        ASSERT_NO_FATAL_FAILURE(ChooseBaseMediumByWeight(vlr));
        vlr.SetText(IDC_NAME_MEDIA, "Road Board");
        ASSERT_NO_FATAL_FAILURE(DefineOnTheRoll(vlr, "Board"));
        RefuseEverything();
        // The registration set the roll to the definition, and the printer keeps it so.
        ASSERT_NO_FATAL_FAILURE(
            CloseAndLeave(vlr, IDS_ABANDON_NEW_MEDIUM, "Road Board",
                          LoadedText(IDS_LEFT_DEFINITION) + LoadedText(IDS_LEFT_TRAYS)));
        EXPECT_EQ(Shown(kDefinitionId), 1) << "the definition stays on the panel, as said";
    }
    {
        // Started again, the program gives the printer back what the last run left on it as
        // soon as it is connected, and says so.
        RoadProgram vlr(program_, temp_, "UserMediaRefusedRoad");
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_TOP)) << vlr.AnswerMessageBox(0);
        vlr.Click(IDC_TOP_USER_MEDIA);
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_PRINTER_SELECT));
        vlr.Click(IDC_SELECT_NEXT);
        EXPECT_EQ(vlr.AnswerMessageBox(60000),
                  LoadedFormat(IDS_OWED_PUT_BACK, kSimQueue, "Road Board"));
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_USER_MEDIA, 60000)) << vlr.AnswerMessageBox(0);
        EXPECT_EQ(Shown(kDefinitionId), 0) << "the definition left is off the panel";
        ASSERT_NO_FATAL_FAILURE(EditFirstOnTheRoll(vlr, "Never"));
        EXPECT_EQ(Shown(kUserId), 0);
        RefuseEverything();
        ASSERT_NO_FATAL_FAILURE(CloseAndLeave(vlr, IDS_ABANDON_EDITED_MEDIUM, "Canvas paper",
                                              LoadedText(IDS_LEFT_DEFINITION) +
                                                  LoadedText(IDS_LEFT_EDITED_HIDDEN) +
                                                  LoadedText(IDS_LEFT_TRAYS)));
        EXPECT_EQ(Shown(kDefinitionId), 1);
        EXPECT_EQ(Shown(kUserId), 0) << "the edited medium stays off the panel, as said";
    }
    EXPECT_EQ(ReadFileBytes(Base()), baseBefore) << "the model's files never knew of it";
}

// An ink quantity other than the base medium's needs its record in the model's reference
// colour data. Without it Execute fails, and the message says so: the reference data, the ink
// quantity chosen and the choice that needs none.
TEST_F(UserMediaRoad, AnInkQuantityWithoutReferenceDataIsNamedAtExecute) {
    WriteInfoFile(program_ + "vlr_info", {{"Title", kProgramTitle},
                                          {"VendorID_ranges", "100-200"},
                                          {"PrinterPanelMax", "20"},
                                          {"ReferenceCLIPName", "reference.cip"}});
    RoadProgram vlr(program_, temp_, "UserMediaRoad");
    ASSERT_NO_FATAL_FAILURE(WalkToOperation(vlr, IDC_TOP_USER_MEDIA, IDD_PAGE_USER_MEDIA));
    ASSERT_NO_FATAL_FAILURE(ChooseBaseMediumByWeight(vlr));
    vlr.SetText(IDC_NAME_MEDIA, "Road Level");
    ASSERT_NO_FATAL_FAILURE(DefineOnTheRoll(vlr, "Level"));
    vlr.Click(IDC_USER_MEDIA_NEXT);
    vlr.AnswerMessageBox(); // not adjusted: go on
    ASSERT_NO_FATAL_FAILURE(ChooseSettings(vlr));
    ASSERT_TRUE(vlr.Enabled(IDC_INK_LEVEL));
    vlr.Choose(IDC_INK_LEVEL, LoadedText(IDS_INK_LEVEL_2));
    vlr.Click(IDC_INK_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_CONFIRM_USER_MEDIA)) << vlr.AnswerMessageBox(0);
    vlr.Click(IDC_USER_MEDIA_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    vlr.Click(IDC_UPDATE_EXECUTE);
    const std::string text = vlr.AnswerMessageBox();
    const std::string failed = GetErrorMessageText(162).str();
    EXPECT_EQ(text.compare(0, failed.size(), failed), 0) << text;
    for (const std::string& named : {std::string("Custom\\reference.cip"),
                                     LoadedText(IDS_INK_LEVEL_2), LoadedText(IDS_INK_LEVEL_BASE)})
        EXPECT_NE(text.find(named), std::string::npos) << named << " in: " << text;
}

// A printer whose roll is its only paper source, holding a medium of its own.
class UserMediaRollRoad : public UserMediaRoad {
protected:
    UserMediaRollRoad() { trays_ = "201:1:257"; }
};

// The names page's messages name the field and the part that does not fit; in English the
// disabled ASCII panel name follows the panel name with what ASCII can hold, never a
// character it cannot keep. The paper-source dialog opens on the roll, the printer's only
// source, with OK enabled.
TEST_F(UserMediaRollRoad, TheNamesPageSaysWhichNameAndTheOnlyPaperSourceIsChosen) {
    RoadProgram vlr(program_, temp_, "UserMediaRoad");
    ASSERT_NO_FATAL_FAILURE(WalkToOperation(vlr, IDC_TOP_USER_MEDIA, IDD_PAGE_USER_MEDIA));
    ASSERT_NO_FATAL_FAILURE(ChooseBaseMediumByWeight(vlr));
    ASSERT_FALSE(vlr.Enabled(IDC_NAME_ASCII)) << "English: the panel name serves";

    vlr.SetText(IDC_NAME_MEDIA, "Road Canvas");
    vlr.SetText(IDC_NAME_PANEL, "Papier f\xFCr Foto");
    EXPECT_EQ(vlr.Text(IDC_NAME_ASCII), "Papier fr Foto");
    vlr.Shot("ascii panel name");
    vlr.Click(IDC_NAME_NEXT);
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedFormat(IDS_NAME_BAD_CHAR, "\xFC"));

    // "PrinterPanelMax" is 20; a media name holds 32 bytes.
    const struct {
        std::string media, panel;
        UINT field;
        int limit;
        std::string rest;
    } tooLong[] = {
        {"Road Canvas", "Canvas Extra Wide 1234", IDS_NAME_FIELD_PANEL, 20, "34"},
        {"Road Canvas of a Width Beyond All Others", "Canvas", IDS_NAME_FIELD_MEDIA, 32,
         "l Others"},
    };
    for (const auto& c : tooLong) {
        SCOPED_TRACE(c.rest);
        vlr.SetText(IDC_NAME_MEDIA, c.media);
        vlr.SetText(IDC_NAME_PANEL, c.panel);
        EXPECT_EQ(vlr.Text(IDC_NAME_ASCII), c.panel);
        vlr.Click(IDC_NAME_NEXT);
        EXPECT_EQ(vlr.AnswerMessageBox(),
                  LoadedFormat(IDS_NAME_TOO_LONG, LoadedText(c.field), c.limit, c.rest));
    }

    vlr.SetText(IDC_NAME_MEDIA, "Road Canvas");
    vlr.Click(IDC_NAME_NEXT);
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedFormat(IDS_REGISTER_LOAD_PAPER, "Canvas"));
    HWND sources = vlr.WaitForDialog(IDC_PAPER_SOURCE);
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(vlr.Chosen(IDC_PAPER_SOURCE, sources), LoadedText(IDS_PAPER_SOURCE_ROLL));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sources, IDOK)));
    vlr.ClickIn(sources, IDOK);
    ASSERT_TRUE(vlr.WaitUntilGone(sources));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_MIT_PARAMETER, 60000)) << vlr.AnswerMessageBox(0);
    EXPECT_FALSE(MitEntryOf(sim_.DumpMit(), kDefinitionId).empty()) << "defined on the roll";

    // Cancel abandons the medium: back on the hub, then the start page.
    vlr.Click(IDC_PAGE_CANCEL);
    AnswerUntil(vlr, IDD_PAGE_USER_MEDIA);
    vlr.Click(IDC_PAGE_CANCEL);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_TOP)) << vlr.AnswerMessageBox(0);
    vlr.Click(IDC_TOP_CANCEL);
    EXPECT_EQ(vlr.WaitForExit(), 0u) << vlr.AnswerMessageBox(0);
}

} // namespace
