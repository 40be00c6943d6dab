// The road of editing the printer's media list, from the moment the printer is chosen, in the
// program's main window against a printer-sim process: the printer's media are read, the
// operator reorders, renames, hides and deletes on page 150 by the controls' ids, confirms
// on page 141 and executes. The simulated printer then holds the rebuilt base ".med"'s MIT,
// the driver folder its copy; updating only the computer sends nothing and keeps the
// deleted-identifier list. Each page's screenshot is kept (build/screenshots/MediaListRoad*).
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"

#include "app/ParamMap.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardCaption.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

FixtureMedium Medium(uint32_t id, uint16_t kind, const char* name) {
    FixtureMedium m;
    m.mediaId = id;
    m.kind = kind;
    m.clipId = static_cast<uint16_t>(id);
    m.keySeed = static_cast<uint8_t>(id);
    m.panelName = name;
    m.clipName = std::string(name) + " paper";
    m.modeNames = {std::string(name) + " mode"};
    return m;
}

std::string DriverFolderCopy(const std::string& name) {
    char folder[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder,
                               &needed);
    return std::string(folder) + "\\3\\" + name;
}

std::vector<std::string> PanelNames(const MediaList& list) {
    std::vector<std::string> names;
    for (const MediaEntry& e : list)
        names.push_back(e.panelName.str());
    return names;
}

class MediaListRoad : public testing::Test {
protected:
    void SetUp() override {
        SetWizardTitle("Road");
        media_ = {Medium(0x0101, 3, "Glossy"), Medium(0x0102, 3, "Luster"),
                  Medium(0x0103, 40, "Plain"), Medium(0x0104, 40, "Bond")};
        model_.reset(new RoadModel(app_, MedOf(media_), kSimQueue));
        app_.m_infoFile.SetValue("PrinterPanelMax", "20");
        // The printer holds one medium more than the model.
        std::vector<FixtureMedium> printer = media_;
        printer.push_back(Medium(0x0105, 3, "Canvas"));
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitOf(printer), "State=0x00060000\r\n"));
        app_.device = &sim_.Device();
        deletedList_ = model_->Path(kModelDeletedIdList);
    }
    void TearDown() override {
        DeleteFileA(DriverFolderCopy(model_->BaseMedName()).c_str());
        SetWizardTitle("");
    }

    // What page 140 does once the printer is chosen, then page 150 on the screen.
    void ChoosePrinter() {
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
        int next = 0;
        ASSERT_EQ(LoadSelectedPrinterMedia(app_.m_currentPrinter, &next), 0);
        ASSERT_EQ(next, IDD_PAGE_EDIT_MEDIA_LIST);
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_TOP));
        wizard_.Frame().GoToPage(IDD_PAGE_PRINTER_SELECT);
        wizard_.Frame().GoToPage(next);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));
        ASSERT_EQ(wizard_.RowCount(IDC_MEDIA_LIST), 4);
    }

    // Luster up to the top, Bond renamed, Plain hidden, Glossy deleted.
    void EditTheList() {
        wizard_.OnDialog(IDC_RENAME_PANEL_NAME, [](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_RENAME_PANEL_NAME, "Bond HW");
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_RENAME_OK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_RENAME_OK)));
        });
        wizard_.SelectRows(IDC_MEDIA_LIST, {1});
        wizard_.Click(IDC_MEDIA_UP);
        wizard_.SelectRows(IDC_MEDIA_LIST, {3});
        wizard_.Click(IDC_MEDIA_RENAME);
        ASSERT_TRUE(wizard_.DialogSeen(IDC_RENAME_PANEL_NAME));
        wizard_.SelectRows(IDC_MEDIA_LIST, {2});
        wizard_.Click(IDC_MEDIA_DISPLAY); // Plain: 3 -> 0
        wizard_.SelectRows(IDC_MEDIA_LIST, {1});
        wizard_.Click(IDC_MEDIA_DELETE); // Glossy
        wizard_.Shot("edited");
        EXPECT_EQ(PanelNames(app_.m_mediaList),
                  (std::vector<std::string>{"Luster", "Plain", "Bond HW"}));
        wizard_.Click(IDC_MEDIA_LIST_NEXT);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    }

    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    SimHarness sim_;
    std::unique_ptr<RoadModel> model_;
    std::vector<FixtureMedium> media_;
    std::string deletedList_;
    RoadWizard wizard_{"MediaListRoad"};
};

TEST_F(MediaListRoad, EditedListGoesToThePrinterAndTheDriverFolder) {
    ASSERT_NO_FATAL_FAILURE(ChoosePrinter());
    ASSERT_EQ(app_.m_printerOnlyMedia.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(EditTheList());
    EXPECT_TRUE(wizard_.Visible(IDC_UPDATE_COMPUTER_ONLY));
    wizard_.Click(IDC_UPDATE_EXECUTE);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_TOP, 60000));

    // The model's base ".med" was rebuilt from the list, and the printer holds its MIT.
    MediaList rebuilt;
    ASSERT_EQ(ReadMediaListFromMed(model_->BaseMedPath().c_str(), rebuilt, nullptr, nullptr, 2), 0);
    EXPECT_EQ(PanelNames(rebuilt), (std::vector<std::string>{"Luster", "Plain", "Bond HW"}));
    std::vector<uint8_t> section;
    ASSERT_TRUE(CMEDFile(model_->BaseMedPath().c_str()).ReadMitSection(section));
    const std::vector<uint8_t> printer = sim_.DumpMit();
    ASSERT_EQ(printer.size(), section.size());
    auto entryOf = [](const std::vector<uint8_t>& mit, uint32_t id) {
        for (size_t slot = 0; slot < 128; ++slot) {
            const uint8_t* e = mit.data() + 64 + slot * 5880;
            if (((uint32_t{e[0]} << 24) | (e[1] << 16) | (e[2] << 8) | e[3]) == id)
                return std::string(reinterpret_cast<const char*>(e), 5880);
        }
        return std::string();
    };
    // The rebuilt file's entries as they are in it; the medium only the printer held stays
    // there, and the deleted one is gone.
    for (uint32_t id : {0x0102u, 0x0103u, 0x0104u}) {
        ASSERT_FALSE(entryOf(section, id).empty()) << id;
        EXPECT_EQ(entryOf(printer, id), entryOf(section, id)) << id;
    }
    EXPECT_EQ(entryOf(printer, 0x0104).substr(32, 7), std::string("Bond HW"));
    EXPECT_FALSE(entryOf(printer, 0x0105).empty());
    const bool glossy = !entryOf(printer, 0x0101).empty();
    EXPECT_FALSE(glossy);
    EXPECT_EQ(GetFileAttributesA(deletedList_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadFileBytes(DriverFolderCopy(model_->BaseMedName())),
              ReadFileBytes(model_->BaseMedPath()));
}

TEST_F(MediaListRoad, OnlyTheComputerSendsNothingAndKeepsTheDeletedList) {
    ASSERT_NO_FATAL_FAILURE(ChoosePrinter());
    const std::vector<uint8_t> before = sim_.DumpMit();
    const uint32_t jobs = sim_.JobCount();
    ASSERT_NO_FATAL_FAILURE(EditTheList());
    wizard_.Check(IDC_UPDATE_COMPUTER_ONLY);
    wizard_.Click(IDC_UPDATE_EXECUTE);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_TOP, 60000));
    EXPECT_EQ(sim_.JobCount(), jobs);
    EXPECT_TRUE(sim_.DumpMit() == before);
    // The deleted medium waits in the list for the next synchronisation.
    EXPECT_NE(GetFileAttributesA(deletedList_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(DriverFolderCopy(model_->BaseMedName()).c_str()),
              INVALID_FILE_ATTRIBUTES);
    std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, LoadedText(IDS_UPDATED_COMPUTER));
}

} // namespace

namespace {

// VLR.exe itself in a program folder and TEMP of its own, over the same simulator: the
// start page comes up with the model's media files beside it, and Cancel ends the program.
TEST(ProgramRoad, TheProgramStartsOnItsStartPageInAFolderOfItsOwn) {
    SimHarness sim;
    ASSERT_NO_FATAL_FAILURE(sim.Start(MitOf({Medium(0x0101, 3, "Glossy")})));
    const std::string program = MakeProgramFolder();
    CreateDirectoryA((program + "VJ628").c_str(), nullptr);
    WriteInfoFile(program + "VJ628\\prn_info", {{"DriverName", "Orvik VJ-628"},
                                                {"MEDHeader", kFixtureHeaderId},
                                                {"BaseMEDName", "ROADPROG.med"}});
    WriteFileBytes(program + "VJ628\\ROADPROG.med", MedOf({Medium(0x0101, 3, "Glossy")}));
    const std::string temp = MakeScratchFolder("programtemp");
    ProgramResources resources; // the page captions the harness compares
    RoadProgram vlr(program, temp, "ProgramRoad");
    ASSERT_TRUE(vlr.Started());
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_TOP));
    std::string text;
    EXPECT_EQ(vlr.MessageBoxUp(&text), nullptr) << text;
    vlr.Click(1230); // Cancel on the start page
    EXPECT_EQ(vlr.WaitForExit(), 0u);
}

} // namespace
