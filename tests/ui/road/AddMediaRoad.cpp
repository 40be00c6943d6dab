// The road of adding media from files to the printer's media list, in the program's main
// window against a printer-sim process: from the media list page to the add-media page, a
// folder with a media package (two media and a colour profile) and a mini ".med", Add, the
// confirmation page, back to the list, the update confirmation and Execute. The simulated
// printer and the model's base ".med" then hold the three media after the model's own, the
// model's "AddedminiMED" their three ".med" files, the program's "icc" folder the profile, and
// the archive work folder is gone. Each page's screenshot is kept
// (build/screenshots/AddMediaRoad).
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/IccProfileBuilder.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"

#include "app/ParamMap.h"
#include "base/ProgramFolders.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardCaption.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

FixtureMedium Medium(uint32_t id, const char* name) {
    FixtureMedium m = MakeMedium(id, 3, static_cast<uint16_t>(id));
    m.panelName = name;
    m.clipName = std::string(name) + " paper";
    m.modeNames = {std::string(name) + " mode"};
    return m;
}

std::string Mini(const FixtureMedium& medium) {
    return MedOf({medium}, '1');
}

std::string DriverFolderCopy(const std::string& name) {
    char folder[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder,
                               &needed);
    return std::string(folder) + "\\3\\" + name;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The media identifiers of the used slots of an MIT image, in slot order.
std::vector<uint32_t> MitIds(const std::vector<uint8_t>& mit) {
    std::vector<uint32_t> ids;
    for (size_t slot = 0; slot < 128 && 64 + (slot + 1) * 5880 <= mit.size(); ++slot) {
        const uint8_t* e = mit.data() + 64 + slot * 5880;
        const uint32_t id = (uint32_t{e[0]} << 24) | (e[1] << 16) | (e[2] << 8) | e[3];
        if (id != 0)
            ids.push_back(id);
    }
    return ids;
}

TEST(AddMediaRoad, APackageAndAMiniMedReachThePrinterAndTheModelsFiles) {
    SetWizardTitle("Road");
    DisplayFocusLock focus;
    ProgramResources resources;
    SeamRecorder seams;
    RoadApp app;
    const std::vector<FixtureMedium> own = {Medium(0x0101, "Glossy"), Medium(0x0102, "Luster")};
    RoadModel model(app, MedOf(own), kSimQueue);
    app.m_infoFile.SetValue("PrinterPanelMax", "20");
    SimHarness sim;
    ASSERT_NO_FATAL_FAILURE(sim.Start(MitOf(own), "State=0x00060000\r\n"));
    app.device = &sim.Device();

    const std::string folder = MakeScratchFolder("addroad");
    WriteFileBytes(folder + "road.amf",
                   ArchiveBuilder()
                       .Kind('1')
                       .HeaderId(kFixtureHeaderId)
                       .Add("common\\canvas.med", Mini(Medium(0x0201, "Canvas")))
                       .Add("common\\film.med", Mini(Medium(0x0202, "Film")))
                       .Add("common\\road.icc", IccProfileBytes("Road profile"))
                       .Build());
    WriteFileBytes(folder + "bond.med", Mini(Medium(0x0203, "Bond")));

    app.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
    int next = 0;
    ASSERT_EQ(LoadSelectedPrinterMedia(app.m_currentPrinter, &next), 0);
    ASSERT_EQ(next, IDD_PAGE_EDIT_MEDIA_LIST);
    RoadWizard wizard("AddMediaRoad");
    ASSERT_TRUE(wizard.Open(IDD_PAGE_TOP));
    wizard.Frame().GoToPage(IDD_PAGE_PRINTER_SELECT);
    wizard.Frame().GoToPage(next);
    ASSERT_TRUE(wizard.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));

    wizard.Click(IDC_MEDIA_ADD);
    ASSERT_TRUE(wizard.WaitForPage(IDD_PAGE_ADD_MEDIA));
    seams.ChooseFolder(folder);
    wizard.Click(IDC_ADD_BROWSE);
    ASSERT_EQ(wizard.RowCount(IDC_ADD_FILES), 2);
    wizard.Shot("folder listed");
    wizard.Click(IDC_ADD_ADD);
    ASSERT_TRUE(wizard.WaitForPage(IDD_PAGE_ADD_MEDIA_CONFIRMATION));
    std::vector<std::string> lines;
    for (int row = 0; row < wizard.RowCount(IDC_ADDCONF_LIST); row += 2)
        lines.push_back(wizard.Cell(IDC_ADDCONF_LIST, row, 0));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"- road.amf [" + LoadedText(IDS_FILEKIND_PACKAGE) + "]",
                                        "     Canvas paper       Canvas",
                                        "     Film paper       Film", "- Bond paper       Bond"}));
    wizard.Click(IDC_ADDCONF_NEXT);
    ASSERT_TRUE(wizard.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));
    EXPECT_EQ(wizard.RowCount(IDC_MEDIA_LIST), 5);
    // The Add itself told of nothing going wrong (the apply step's own boxes come later).
    EXPECT_TRUE(seams.MessageBoxes().empty());
    wizard.Click(IDC_MEDIA_LIST_NEXT);
    ASSERT_TRUE(wizard.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    wizard.Click(IDC_UPDATE_EXECUTE);
    ASSERT_TRUE(wizard.WaitForPage(IDD_PAGE_TOP, 60000));

    const std::vector<uint32_t> expected = {0x0101, 0x0102, 0x0201, 0x0202, 0x0203};
    std::vector<uint8_t> section;
    ASSERT_TRUE(CMEDFile(model.BaseMedPath().c_str()).ReadMitSection(section));
    EXPECT_EQ(MitIds(section), expected);
    EXPECT_EQ(MitIds(sim.DumpMit()), expected);
    const std::string mini = model.Path(kModelAddedMiniMedFolder) + "\\";
    for (const char* name : {"canvas.med", "film.med", "bond.med"})
        EXPECT_TRUE(Exists(mini + name)) << name;
    EXPECT_EQ(ReadFileBytes(std::string(GetProgramPath(kPathIccFolder).GetString()) + "\\road.icc"),
              IccProfileBytes("Road profile"));
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    EXPECT_FALSE(Exists(std::string(temp) + "ArcvFile"));

    DeleteFileA(DriverFolderCopy(model.BaseMedName()).c_str());
    SetWizardTitle("");
}

} // namespace
