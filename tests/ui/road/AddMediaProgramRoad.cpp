// The road of adding media from files, walked by VLR.exe itself in a program folder and TEMP of
// its own over the simulator behind the installed queue, driven from outside by control ids:
// the start page, the printer on page 140, its media on page 150, Add, a folder dropped on the
// add-media page (a media package of two media and a colour profile, and a mini ".med"), Add,
// the confirmation page, back to the list, Execute on page 141. The printer and the model's
// base ".med" then hold the three media after the model's own, "AddedminiMED" their three
// ".med" files, the program's "icc" folder the profile, and the program's archive work folder
// is gone. Packages whose paths reach out of their extraction folder are refused with nothing
// written outside it and the list as it was. Each page's screenshot is kept
// (build/screenshots/AddMediaProgramRoad).
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/IccProfileBuilder.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"
#include "tests/ui/road/AddMediaRoadFixture.h"

#include "app/ErrorMessage.h"
#include "base/ResultCodes.h"
#include "base/FileUtil.h"
#include "mediadata/MedFile.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::string WithoutBackslash(std::string folder) {
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

const FixtureMedium kGlossy = NamedMedium(0x0101, 3, "Glossy");
const FixtureMedium kLuster = NamedMedium(0x0102, 3, "Luster");

class AddMediaProgramRoad : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InstallSimQueue()); }
    static void TearDownTestSuite() { RemoveSimQueue(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitOf({kGlossy, kLuster}), "State=0x00060000\r\n"));
        program_ = MakeProgramFolder();
        WriteInfoFile(
            program_ + "vlr_info",
            {{"Title", kProgramTitle}, {"VendorID_ranges", "100-200"}, {"PrinterPanelMax", "20"}});
        model_ = MakeProgramModel(program_, baseName_, MedOf({kGlossy, kLuster}));
        temp_ = MakeScratchFolder("programtemp");
        media_ = MakeScratchFolder("addmedia");
    }
    void TearDown() override { DeleteFileA(DriverFolderCopy(baseName_).c_str()); }

    // The start page, the installed printer on page 140, its two media on page 150, Add.
    void ToAddMediaPage(RoadProgram& vlr) {
        ASSERT_NO_FATAL_FAILURE(
            WalkToOperation(vlr, IDC_TOP_EDIT_MEDIA_LIST, IDD_PAGE_EDIT_MEDIA_LIST));
        ASSERT_EQ(ListShown(vlr), (std::vector<std::string>{"Glossy", "Luster"}));
        vlr.Click(IDC_MEDIA_ADD);
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_ADD_MEDIA));
    }

    // The panel names page 150 shows, in order.
    static std::vector<std::string> ListShown(RoadProgram& vlr) {
        std::vector<std::string> names;
        for (int row = 0; row < vlr.RowCount(IDC_MEDIA_LIST); ++row)
            names.push_back(vlr.Cell(IDC_MEDIA_LIST, row, 2));
        return names;
    }

    SimHarness sim_;
    ProgramResources resources_; // the page captions the harness compares, the texts expected
    std::string baseName_ = ProgramFolderFiles::UniqueName("AddProgram") + ".med";
    std::string program_, model_, temp_, media_;
};

TEST_F(AddMediaProgramRoad, APackageAndAMiniMedReachThePrinterAndTheModelsFiles) {
    WriteAddRoadFolder(media_);
    RoadProgram vlr(program_, temp_, "AddMediaProgramRoad");
    ASSERT_NO_FATAL_FAILURE(ToAddMediaPage(vlr));
    // A file of the folder dropped: the page lists the folder that holds it.
    ASSERT_TRUE(vlr.Drop(IDC_ADD_FILES, {media_ + "bond.med"}));
    EXPECT_EQ(vlr.Chosen(IDC_ADD_FOLDER), media_);
    ASSERT_EQ(vlr.RowCount(IDC_ADD_FILES), 2);
    EXPECT_EQ(vlr.Cell(IDC_ADD_FILES, 0, 1), "road.amf");
    EXPECT_EQ(vlr.Cell(IDC_ADD_FILES, 0, 3), LoadedText(IDS_FILEKIND_PACKAGE));
    EXPECT_EQ(vlr.Cell(IDC_ADD_FILES, 1, 1), "bond.med");
    EXPECT_EQ(vlr.Cell(IDC_ADD_FILES, 1, 3), LoadedText(IDS_FILEKIND_MEDIAFILE));
    vlr.Shot("folder listed");

    vlr.Click(IDC_ADD_ADD);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_ADD_MEDIA_CONFIRMATION, 30000)) << vlr.AnswerMessageBox(0);
    std::vector<std::string> lines;
    for (int row = 0; row < vlr.RowCount(IDC_ADDCONF_LIST); row += 2)
        lines.push_back(vlr.Cell(IDC_ADDCONF_LIST, row, 0) + " | " +
                        vlr.Cell(IDC_ADDCONF_LIST, row, 1) + " | " +
                        vlr.Cell(IDC_ADDCONF_LIST, row, 2));
    EXPECT_EQ(lines, AddRoadConfirmationLines());
    vlr.Click(IDC_ADDCONF_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));
    EXPECT_EQ(ListShown(vlr),
              (std::vector<std::string>{"Glossy", "Luster", "Canvas", "Film", "Bond"}));
    std::string box;
    EXPECT_EQ(vlr.MessageBoxUp(&box), nullptr) << box;

    ASSERT_NO_FATAL_FAILURE(ExecuteMediaListUpdate(vlr));

    ExpectAddRoadApplied(model_ + baseName_, sim_.DumpMit(), model_ + "AddedminiMED\\",
                         program_ + "icc\\");
    EXPECT_TRUE(PathExists(temp_)) << "the program's TEMP is the test's";
    EXPECT_FALSE(PathExists(temp_ + "ArcvFile"));

    vlr.Click(IDC_TOP_CANCEL);
    EXPECT_EQ(vlr.WaitForExit(), 0u);
}

// Each package holds a good medium and a file whose path leaves the extraction folder: the
// Add is refused with the archive message, nothing lands in the program's TEMP or program
// folder or at a drive's root, and the list returns to page 150 as it was.
TEST_F(AddMediaProgramRoad, PackagesReachingOutOfTheirFolderAreRefused) {
    const char* hostile[] = {"..\\x", "C:\\x", "\\x", "a/../../x"};
    std::vector<std::string> folders;
    for (const char* path : hostile) {
        folders.push_back(MakeScratchFolder("hostile"));
        WriteFileBytes(folders.back() + "hostile.amf",
                       ArchiveBuilder()
                           .Kind('1')
                           .HeaderId(kFixtureHeaderId)
                           .Add("common\\ok.med", MedOf({NamedMedium(0x0201, 3, "Canvas")}, '1'))
                           .Add(path, "hostile")
                           .Build());
    }
    const std::string programRoot = program_.substr(0, 3) + "x";
    ASSERT_FALSE(PathExists("C:\\x"));
    ASSERT_FALSE(PathExists(programRoot));

    RoadProgram vlr(program_, temp_, "AddMediaProgramRoad");
    ASSERT_NO_FATAL_FAILURE(ToAddMediaPage(vlr));
    // The program's TEMP, its program folder and the media folders all lie below this
    // process's TEMP.
    std::set<std::string> before;
    FilesBelow(ProcessTempFolder(), before);
    const std::string refused = GetErrorMessageText(kResultArchiveInvalid).str();
    ASSERT_FALSE(refused.empty());
    for (size_t i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(hostile[i]);
        ASSERT_TRUE(vlr.Drop(IDC_ADD_FILES, {WithoutBackslash(folders[i])}));
        ASSERT_EQ(vlr.RowCount(IDC_ADD_FILES), 1);
        vlr.Click(IDC_ADD_ADD);
        EXPECT_EQ(vlr.AnswerMessageBox(), refused + "\n\n" +
                                              LoadedFormat(IDS_CAUSE_FILE_REFUSED, "hostile.amf",
                                                           LoadedText(IDS_REFUSED_DAMAGED)));
        EXPECT_TRUE(vlr.WaitForPage(IDD_PAGE_ADD_MEDIA));
    }
    std::set<std::string> after;
    FilesBelow(ProcessTempFolder(), after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(PathExists("C:\\x"));
    EXPECT_FALSE(PathExists(programRoot));

    vlr.Click(IDC_ADD_BACK);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));
    EXPECT_EQ(ListShown(vlr), (std::vector<std::string>{"Glossy", "Luster"}));
}

// A model whose base ".med" holds CLIP data of version 3.0 cannot take media of version 3.1 (the
// rebuild joins CLIP data of one version only): the add-media page refuses such a file and names
// it. A file that turns into one after its Add makes Execute fail, and the failed Execute
// leaves the model's files and the printer's table as they were.
TEST_F(AddMediaProgramRoad, MediaDataOfAnotherVersionAreRefusedAndAFailedExecuteChangesNothing) {
    const FixtureMedium bond = NamedMedium(0x0203, 3, "Bond");
    const FixtureMedium film = NamedMedium(0x0202, 3, "Film");
    WriteFileBytes(model_ + baseName_, MedOf({kGlossy, kLuster}, '0', "3.0"));
    ASSERT_EQ(EnsureDirectory((model_ + "AddedminiMED").c_str()), 0);
    WriteFileBytes(model_ + "AddedminiMED\\luster.med", MedOf({kLuster}, '1', "3.0"));
    const std::string newer = MakeScratchFolder("newer");
    WriteFileBytes(newer + "bond.med", MedOf({bond}, '1', "3.1"));
    WriteFileBytes(media_ + "film.med", MedOf({film}, '1', "3.0"));

    RoadProgram vlr(program_, temp_, "AddMediaProgramRoad\\OtherVersion");
    ASSERT_NO_FATAL_FAILURE(ToAddMediaPage(vlr));
    ASSERT_TRUE(vlr.Drop(IDC_ADD_FILES, {newer + "bond.med"}));
    ASSERT_EQ(vlr.RowCount(IDC_ADD_FILES), 1);
    vlr.Click(IDC_ADD_ADD);
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedFormat(IDS_CAUSE_FILE_REFUSED, "bond.med",
                                                   LoadedText(IDS_REFUSED_CLIP_VERSION)));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_ADD_MEDIA));

    ASSERT_TRUE(vlr.Drop(IDC_ADD_FILES, {media_ + "film.med"}));
    vlr.Click(IDC_ADD_ADD);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_ADD_MEDIA_CONFIRMATION, 30000)) << vlr.AnswerMessageBox(0);
    vlr.Click(IDC_ADDCONF_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));
    EXPECT_EQ(ListShown(vlr), (std::vector<std::string>{"Glossy", "Luster", "Film"}));

    const std::string base = ReadFileBytes(model_ + baseName_);
    const std::string mini = ReadFileBytes(model_ + "AddedminiMED\\luster.med");
    const std::vector<uint8_t> table = sim_.DumpMit();
    // The file the medium came from, written anew with data of the other version.
    WriteFileBytes(media_ + "film.med", MedOf({film}, '1', "3.1"));
    vlr.Click(IDC_MEDIA_LIST_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    vlr.Click(IDC_UPDATE_EXECUTE);
    EXPECT_EQ(vlr.AnswerMessageBox(), LoadedText(IDS_CONFIRM_LIST_UPDATE));
    EXPECT_EQ(vlr.AnswerMessageBox(), GetErrorMessageText(kResultMedRead).str());

    EXPECT_EQ(ReadFileBytes(model_ + baseName_), base);
    EXPECT_EQ(FolderEntries(model_ + "AddedminiMED\\"), (std::vector<std::string>{"luster.med"}));
    EXPECT_EQ(ReadFileBytes(model_ + "AddedminiMED\\luster.med"), mini);
    EXPECT_TRUE(sim_.DumpMit() == table);
}

// A good package and a damaged one checked: the Add is refused with a message that names the
// damaged file and why; the files the page cannot use at all (another model's package, a file
// that is no media file) are not listed, and the page names each and why.
TEST_F(AddMediaProgramRoad, TheDamagedFileIsNamedAndTheFilesLeftOutAreListed) {
    WriteAddRoadFolder(media_);
    const std::string whole =
        ArchiveBuilder()
            .Kind('1')
            .HeaderId(kFixtureHeaderId)
            .Add("common\\paper.med", MedOf({NamedMedium(0x0204, 3, "Paper")}, '1'))
            .Build();
    WriteFileBytes(media_ + "broken.amf", whole.substr(0, whole.size() - 100));
    WriteFileBytes(
        media_ + "foreign.amf",
        ArchiveBuilder().Kind('1').HeaderId("OTHRHEAD").Add("common\\x.med", "x").Build());
    WriteFileBytes(media_ + "junk.med", "no media file");
    RoadProgram vlr(program_, temp_, "AddMediaProgramRoad");
    ASSERT_NO_FATAL_FAILURE(ToAddMediaPage(vlr));
    ASSERT_TRUE(vlr.Drop(IDC_ADD_FILES, {WithoutBackslash(media_)}));
    ASSERT_EQ(vlr.RowCount(IDC_ADD_FILES), 3);
    EXPECT_EQ(vlr.Cell(IDC_ADD_FILES, 0, 1), "broken.amf");
    EXPECT_EQ(
        vlr.Text(IDC_ADD_LEFT_OUT),
        LoadedText(IDS_ADD_LEFT_OUT) + "\r\n" +
            LoadedFormat(IDS_ADD_LEFT_FILE, "foreign.amf", LoadedText(IDS_ADD_LEFT_OTHER_MODEL)) +
            "\r\n" +
            LoadedFormat(IDS_ADD_LEFT_FILE, "junk.med", LoadedText(IDS_REFUSED_NOT_MEDIA_FILE)));
    vlr.Shot("files left out");

    vlr.Click(IDC_ADD_ADD);
    EXPECT_EQ(vlr.AnswerMessageBox(), GetErrorMessageText(kResultArchiveInvalid).str() + "\n\n" +
                                          LoadedFormat(IDS_CAUSE_FILE_REFUSED, "broken.amf",
                                                       LoadedText(IDS_REFUSED_DAMAGED)));
    EXPECT_TRUE(vlr.WaitForPage(IDD_PAGE_ADD_MEDIA));
    vlr.Click(IDC_ADD_BACK);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));
    EXPECT_EQ(ListShown(vlr), (std::vector<std::string>{"Glossy", "Luster"}));
}

} // namespace
