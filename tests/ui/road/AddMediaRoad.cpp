// The road of adding media from files to the printer's media list, in the program's main
// window against a printer-sim process: from the media list page to the add-media page, a
// folder with a media package (two media and a colour profile) and a mini ".med", Add, the
// confirmation page, back to the list, the update confirmation and Execute. The simulated
// printer and the model's base ".med" then hold the three media after the model's own, the
// model's "AddedminiMED" their three ".med" files, the program's "icc" folder the profile, and
// the archive work folder is gone. Each page's screenshot is kept
// (build/screenshots/AddMediaRoad).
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
#include "tests/ui/road/AddMediaRoadFixture.h"

#include "app/ParamMap.h"
#include "base/ProgramFolders.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardCaption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

TEST(AddMediaRoad, APackageAndAMiniMedReachThePrinterAndTheModelsFiles) {
    SetWizardTitle("Road");
    DisplayFocusLock focus;
    ProgramResources resources;
    SeamRecorder seams;
    RoadApp app;
    const std::vector<FixtureMedium> own = {NamedMedium(0x0101, 3, "Glossy"),
                                            NamedMedium(0x0102, 3, "Luster")};
    RoadModel model(app, MedOf(own), kSimQueue);
    app.m_infoFile.SetValue("PrinterPanelMax", "20");
    SimHarness sim;
    ASSERT_NO_FATAL_FAILURE(sim.Start(MitOf(own), "State=0x00060000\r\n"));
    app.device = &sim.Device();

    const std::string folder = MakeScratchFolder("addroad");
    WriteAddRoadFolder(folder);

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
        lines.push_back(wizard.Cell(IDC_ADDCONF_LIST, row, 0) + " | " +
                        wizard.Cell(IDC_ADDCONF_LIST, row, 1) + " | " +
                        wizard.Cell(IDC_ADDCONF_LIST, row, 2));
    EXPECT_EQ(lines, AddRoadConfirmationLines());
    // Each column says what it holds: two names side by side do not.
    EXPECT_EQ((std::vector<std::string>{wizard.ColumnCaption(IDC_ADDCONF_LIST, 0),
                                        wizard.ColumnCaption(IDC_ADDCONF_LIST, 1),
                                        wizard.ColumnCaption(IDC_ADDCONF_LIST, 2)}),
              (std::vector<std::string>{LoadedText(IDS_ADD_COLUMN_NAME),
                                        LoadedText(IDS_MEDIA_COLUMN_NAME),
                                        LoadedText(IDS_MEDIA_COLUMN_PANEL)}));
    wizard.Click(IDC_ADDCONF_NEXT);
    ASSERT_TRUE(wizard.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));
    EXPECT_EQ(wizard.RowCount(IDC_MEDIA_LIST), 5);
    // The Add itself told of nothing going wrong (the apply step's own boxes come later).
    EXPECT_TRUE(seams.MessageBoxes().empty());
    wizard.Click(IDC_MEDIA_LIST_NEXT);
    ASSERT_TRUE(wizard.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    wizard.Click(IDC_UPDATE_EXECUTE);
    ASSERT_TRUE(wizard.WaitForPage(IDD_PAGE_TOP, 60000));

    ExpectAddRoadApplied(model.BaseMedPath(), sim.DumpMit(),
                         model.Path(kModelAddedMiniMedFolder) + "\\",
                         std::string(GetProgramPath(kPathIccFolder).GetString()) + "\\");
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    EXPECT_FALSE(PathExists(std::string(temp) + "ArcvFile"));

    DeleteFileA(DriverFolderCopy(model.BaseMedName()).c_str());
    SetWizardTitle("");
}

} // namespace
