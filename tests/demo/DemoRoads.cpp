// The demo without a display: VLR.exe in the demo's program folder (DemoFolder.h) against the
// demo's printer-sim, walked along the three roads by the road tests' drivers, one program
// run per road, each page and dialog shot into build/demo/<road>/, what the job-data
// generator writes kept in the demo's "generator.log". After each road the simulator's control
// client (printer-sim-ctl.exe) gives the printer's media table and the jobs it received, and
// they must be what the road asked; the walk prints each road's outcome and, at its end, what
// the client shows:
// 1. the media list edited (the last medium moved up) and applied;
// 2. a user medium defined on the roll with a device adjustment and an ink test print through
//    the built job-data generator, then edited;
// 3. media added from the demo's "files" folder (a package of two media with a profile, and a
//    mini ".med"), the user medium's archive exported there, the medium deleted and imported
//    again from its archive together with the archive the folder holds.
// scripts/demo runs this walk on the demo's own folder (VLR_DEMO_DIR); here it runs on a
// scratch folder.
#include "tests/demo/DemoFolder.h"

#include "tests/demo/DemoClient.h"

#include "tests/app/MediaOpsFixture.h"
#include "tests/support/PrinterQueue.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SimHarness.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"

#include "device/SpoolerControl.h"
#include "resources/ResourceIds.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr uint16_t kUserId = 0xFF00;
constexpr uint16_t kBaseOfUser = 0x0102; // the medium nearest to 240 g/m2 of the first category

// One row of the control client's media table, as the road asked for it.
struct TableRow {
    uint32_t id, baseId, kind;
    std::string name;
};

std::string WithBackslash(std::string path) {
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path;
}

std::string FullPath(const std::string& path) {
    char full[MAX_PATH] = {};
    GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return full;
}

// The media table part of the client's output, as the client prints the rows given.
std::string ExpectedTable(const std::vector<TableRow>& rows) {
    std::string text = "  slot  media id  base id  kind  panel  name\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "  %4u  0x%04X    0x%04X   %4u  %-5s  %s\n",
                      static_cast<unsigned>(i + 1), rows[i].id, rows[i].baseId, rows[i].kind,
                      "shown", rows[i].name.c_str());
        text += line;
    }
    return text;
}

// What the client printed: the media table's rows (with their head line), and the kind of
// every job received, in order.
struct ClientView {
    std::string table;
    std::vector<std::string> jobKinds;
    std::string all;
};

ClientView ParseClient(const std::string& output) {
    ClientView view;
    view.all = output;
    std::istringstream lines(output);
    std::string line;
    enum { kHead, kTable, kJobs } part = kHead;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 11, "Media table") == 0) {
            part = kTable;
        } else if (line.compare(0, 13, "Jobs received") == 0) {
            part = kJobs;
        } else if (part == kTable) {
            view.table += line + "\n";
        } else if (part == kJobs) {
            view.jobKinds.push_back(line.find("media definition") != std::string::npos
                                        ? "media definition"
                                    : line.find("print job") != std::string::npos ? "print job"
                                                                                  : line);
        }
    }
    return view;
}

class DemoRoads : public testing::Test {
protected:
    static void SetUpTestSuite() { NetStartService("Spooler"); }

    void SetUp() override {
        char given[MAX_PATH] = {};
        const bool own = GetEnvironmentVariableA("VLR_DEMO_DIR", given, sizeof given) > 0;
        demo_ = own ? WithBackslash(given) : MakeScratchFolder("demo");
        program_ = demo_ + "program\\";
        simFolder_ = demo_ + "sim\\";
        shots_ = FullPath(std::string(VLR_TEST_BIN_DIR) + "..\\demo") + "\\";
        files_ = demo_ + "files\\";
        log_ = demo_ + "generator.log";
        ASSERT_EQ(WriteDemoFolder(program_, simFolder_, VLR_TEST_BIN_DIR), "");
        ASSERT_TRUE(CreateDirectoryA(files_.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS)
            << files_;
        ASSERT_EQ(WriteDemoAddFolder(files_), "");
        // The archive the walk exports, and the log, are this run's.
        DeleteFileA((files_ + kExported).c_str());
        DeleteFileA(log_.c_str());
        ASSERT_TRUE(InstallPrinterQueue(kDemoQueue, kDemoDriver));
        ASSERT_NO_FATAL_FAILURE(sim_.Start(simFolder_, simFolder_ + "state.ini"));
        const std::string port = std::to_string(sim_.Port());
        WriteFileBytes(program_ + "ovwndx6.ini", "[Network]\r\nPort=" + port + "\r\n[Queues]\r\n" +
                                                     kDemoQueue + "=127.0.0.1," + port + "," +
                                                     kDemoQueue + "\r\n");
        temp_ = MakeScratchFolder("demotemp");
    }

    void TearDown() override {
        RemovePrinterQueue(kDemoQueue);
        DeleteFileA(DriverFolderCopy("VJ-628.med").c_str());
    }

    // The control client's view of the demo printer.
    ClientView Client() {
        unsigned code = 999;
        const std::string output = DemoPrinterView(sim_.Port(), temp_, &code);
        EXPECT_EQ(code, 0u) << output;
        return ParseClient(output);
    }

    // The printer's table and jobs as the road asked: the rows in order, and testPrints print
    // jobs among media definitions.
    ClientView ExpectPrinter(const std::vector<TableRow>& rows, size_t testPrints) {
        const ClientView view = Client();
        EXPECT_EQ(view.table, ExpectedTable(rows)) << view.all;
        size_t prints = 0;
        for (const std::string& kind : view.jobKinds) {
            EXPECT_TRUE(kind == "print job" || kind == "media definition") << kind;
            prints += kind == "print job";
        }
        EXPECT_EQ(prints, testPrints) << view.all;
        EXPECT_GT(view.jobKinds.size(), prints) << "the media went to the printer as definitions";
        return view;
    }

    // The failures the test has met so far: a road failed when they grew while it ran.
    static int FailedParts() {
        const testing::TestResult* result =
            testing::UnitTest::GetInstance()->current_test_info()->result();
        int failed = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            failed += result->GetTestPartResult(i).failed();
        return failed;
    }

    // One line of what a road did, and whether the printer holds what it asked.
    void Outcome(int road, const std::string& what, const ClientView& view) {
        const int media =
            static_cast<int>(std::count(view.table.begin(), view.table.end(), '\n')) - 1;
        const int jobs = static_cast<int>(view.jobKinds.size());
        std::printf("demo: road %d, %s: %s; the printer holds %d %s and %d %s\n", road,
                    what.c_str(), FailedParts() > failedBeforeRoad_ ? "FAILED" : "done", media,
                    media == 1 ? "medium" : "media", jobs, jobs == 1 ? "job" : "jobs");
        std::fflush(stdout);
    }

    // VLR.exe on the start page, its notice of the run (the shell's box with a check box
    // against showing it again) answered.
    std::unique_ptr<RoadProgram> Start(const char* road) {
        failedBeforeRoad_ = FailedParts();
        std::unique_ptr<RoadProgram> vlr(new RoadProgram(program_, temp_, shots_ + road, "", log_));
        EXPECT_TRUE(vlr->WaitForPage(IDD_PAGE_TOP)) << vlr->AnswerMessageBox(0);
        if (HWND notice = vlr->WaitForDialog(IDOK, 15000)) {
            vlr->ClickIn(notice, IDOK);
            EXPECT_TRUE(vlr->WaitUntilGone(notice));
        }
        return vlr;
    }

    static void End(RoadProgram& vlr) {
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_TOP)) << vlr.AnswerMessageBox(0);
        vlr.Click(IDC_TOP_CANCEL);
        EXPECT_EQ(vlr.WaitForExit(), 0u) << vlr.AnswerMessageBox(0);
    }

    // On the ink-quantity page: Print, the preparation dialog's Start as it opens (the base
    // medium's pattern and every level), its paper notice, the report, the level chosen.
    static void TestPrint(RoadProgram& vlr) {
        vlr.Click(IDC_INK_PRINT);
        HWND prepare = vlr.WaitForDialog(IDC_PREPARE_START);
        ASSERT_NE(prepare, nullptr) << vlr.AnswerMessageBox(0);
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(prepare, IDC_PREPARE_START)));
        vlr.ClickIn(prepare, IDC_PREPARE_START);
        const std::string notice = vlr.AnswerMessageBox();
        EXPECT_FALSE(notice.empty()) << "the paper the print takes";
        ASSERT_TRUE(vlr.WaitUntilGone(prepare));
        EXPECT_EQ(vlr.AnswerMessageBox(180000), LoadedText(IDS_TEST_PRINT_DONE));
        // The notices after it (roll paper that is not cut is cut by hand), then the choice.
        HWND level = nullptr;
        for (DWORD start = GetTickCount(); !level && GetTickCount() - start < 60000;) {
            if (vlr.MessageBoxUp())
                vlr.AnswerMessageBox(0);
            else
                level = vlr.WaitForDialog(IDC_LEVEL_FIRST, 200);
        }
        ASSERT_NE(level, nullptr);
        vlr.ClickIn(level, IDOK);
        ASSERT_TRUE(vlr.WaitUntilGone(level));
    }

    // From the names page of a new or edited medium: the roll, the adjustment (the first
    // time), the roll-paper and ink pages, a test print (the first time), the confirmation
    // and Execute; back on the hub.
    static void Define(RoadProgram& vlr, const std::string& panelName, bool first) {
        ASSERT_NO_FATAL_FAILURE(DefineOnTheRoll(vlr, panelName));
        if (first) {
            vlr.Click(IDC_ADJUST_RUN);
            EXPECT_NE(vlr.AnswerMessageBox(), "") << "the adjustment's question";
            EXPECT_EQ(vlr.AnswerMessageBox(), LoadedText(IDS_ADJUST_DONE));
        }
        vlr.Click(IDC_USER_MEDIA_NEXT);
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_ROLL_PAPER)) << vlr.AnswerMessageBox(0);
        vlr.Click(IDC_USER_MEDIA_NEXT);
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_INK_QUANTITY)) << vlr.AnswerMessageBox(0);
        if (first) {
            ASSERT_NO_FATAL_FAILURE(TestPrint(vlr));
        }
        vlr.Click(IDC_INK_NEXT);
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_CONFIRM_USER_MEDIA)) << vlr.AnswerMessageBox(0);
        vlr.Click(IDC_USER_MEDIA_NEXT);
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION)) << vlr.AnswerMessageBox(0);
        vlr.Click(IDC_UPDATE_EXECUTE);
        AnswerUntil(vlr, IDD_PAGE_USER_MEDIA);
    }

    ProgramResources resources_; // the page captions the harness compares, the texts expected
    DisplayFocusLock focus_;
    SimProcess sim_;
    std::string demo_, program_, simFolder_, shots_, temp_, files_, log_;
    int failedBeforeRoad_ = 0;
    static constexpr char kExported[] = "Canvas HW.am1";
};

TEST_F(DemoRoads, TheThreeRoadsReachThePrinter) {
    // The model's media as the demo lays them out: Photo Base, Glossy, Matte, Backlit.
    std::vector<TableRow> table = {{50, 0, 3, kDemoPanelNames[0]},
                                   {0x0101, 0, 3, kDemoPanelNames[1]},
                                   {0x0102, 0, 104, kDemoPanelNames[2]},
                                   {0x0103, 0, 25, kDemoPanelNames[3]}};
    {
        SCOPED_TRACE("the media list edited and applied");
        std::unique_ptr<RoadProgram> vlr = Start("MediaList");
        ASSERT_NO_FATAL_FAILURE(
            WalkToOperation(*vlr, IDC_TOP_EDIT_MEDIA_LIST, IDD_PAGE_EDIT_MEDIA_LIST, kDemoQueue));
        ASSERT_EQ(vlr->RowCount(IDC_MEDIA_LIST), 4);
        vlr->SelectRow(IDC_MEDIA_LIST, 3);
        vlr->Click(IDC_MEDIA_UP);
        for (int i = 0; i < 100 && vlr->Cell(IDC_MEDIA_LIST, 2, 2) != kDemoPanelNames[3]; ++i)
            Sleep(50);
        vlr->Shot("moved");
        ASSERT_NO_FATAL_FAILURE(ExecuteMediaListUpdate(*vlr));
        ASSERT_NO_FATAL_FAILURE(End(*vlr));
        std::swap(table[2], table[3]);
        Outcome(1, "the media list: \"Backlit Film\" moved up and the list sent",
                ExpectPrinter(table, 0));
    }
    {
        SCOPED_TRACE("a user medium defined with an adjustment and a test print, then edited");
        std::unique_ptr<RoadProgram> vlr = Start("UserMedia");
        ASSERT_NO_FATAL_FAILURE(
            WalkToOperation(*vlr, IDC_TOP_USER_MEDIA, IDD_PAGE_USER_MEDIA, kDemoQueue));
        ASSERT_NO_FATAL_FAILURE(ChooseBaseMediumByWeight(*vlr));
        vlr->SetText(IDC_NAME_MEDIA, "Demo Canvas");
        ASSERT_NO_FATAL_FAILURE(Define(*vlr, "Canvas", true));
        ASSERT_EQ(vlr->RowCount(IDC_USER_MEDIA_LIST), 1);

        vlr->SelectRow(IDC_USER_MEDIA_LIST, 0);
        vlr->Click(IDC_USER_MEDIA_EDIT);
        ASSERT_TRUE(vlr->WaitForPage(IDD_PAGE_CONFIRM_EDIT_MEDIA, 60000))
            << vlr->AnswerMessageBox(0);
        vlr->Click(IDC_USER_MEDIA_NEXT);
        ASSERT_TRUE(vlr->WaitForPage(IDD_PAGE_USER_MEDIA_NAME));
        ASSERT_NO_FATAL_FAILURE(Define(*vlr, "Canvas HW", false));
        vlr->Click(IDC_PAGE_CANCEL);
        ASSERT_NO_FATAL_FAILURE(End(*vlr));
        table.push_back({kUserId, kBaseOfUser, 50, "Canvas HW"});
        // The base medium's pattern and the five levels.
        Outcome(2,
                "user media: \"Canvas\" defined on \"Matte Coated Paper\" with an adjustment "
                "and a test print, then renamed \"Canvas HW\"",
                ExpectPrinter(table, 6));
    }
    {
        SCOPED_TRACE("media added from files, an archive exported and imported");
        std::unique_ptr<RoadProgram> vlr = Start("FilesAndArchive");
        ASSERT_NO_FATAL_FAILURE(
            WalkToOperation(*vlr, IDC_TOP_EDIT_MEDIA_LIST, IDD_PAGE_EDIT_MEDIA_LIST, kDemoQueue));
        vlr->Click(IDC_MEDIA_ADD);
        ASSERT_TRUE(vlr->WaitForPage(IDD_PAGE_ADD_MEDIA));
        ASSERT_TRUE(vlr->Drop(IDC_ADD_FILES, {files_ + "bond.med"}));
        ASSERT_EQ(vlr->RowCount(IDC_ADD_FILES), 2);
        EXPECT_EQ(vlr->Text(IDC_ADD_LEFT_OUT), "") << "every media file of the folder is listed";
        vlr->Shot("folder listed");
        vlr->Click(IDC_ADD_ADD);
        ASSERT_TRUE(vlr->WaitForPage(IDD_PAGE_ADD_MEDIA_CONFIRMATION, 30000))
            << vlr->AnswerMessageBox(0);
        // Each file on its own line, each medium's two names in their own columns.
        const std::vector<std::vector<std::string>> confirmation = {
            {"- demo.amf [" + LoadedText(IDS_FILEKIND_PACKAGE) + "]", "", ""},
            {"", "Canvas", "Canvas"},
            {"", "Film", "Film"},
            {"- bond.med", "Bond", "Bond"}};
        ASSERT_EQ(vlr->RowCount(IDC_ADDCONF_LIST), 8);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(vlr->Cell(IDC_ADDCONF_LIST, 2 * row, column), confirmation[row][column])
                    << row << "," << column;
        vlr->Click(IDC_ADDCONF_NEXT);
        ASSERT_TRUE(vlr->WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));
        ASSERT_NO_FATAL_FAILURE(ExecuteMediaListUpdate(*vlr));
        for (const TableRow& added : std::vector<TableRow>{
                 {0x0201, 0, 3, "Canvas"}, {0x0202, 0, 3, "Film"}, {0x0203, 0, 3, "Bond"}})
            table.push_back(added);
        ExpectPrinter(table, 6);

        ASSERT_NO_FATAL_FAILURE(
            WalkToOperation(*vlr, IDC_TOP_USER_MEDIA, IDD_PAGE_USER_MEDIA, kDemoQueue));
        EXPECT_EQ(ExportFirstUserMedium(*vlr, files_), kExported);
        vlr->SelectRow(IDC_USER_MEDIA_LIST, 0);
        vlr->Click(IDC_USER_MEDIA_DELETE);
        EXPECT_NE(vlr->AnswerMessageBox().find("Canvas HW"), std::string::npos);
        ASSERT_TRUE(vlr->WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION)) << vlr->AnswerMessageBox(0);
        vlr->Click(IDC_UPDATE_EXECUTE);
        AnswerUntil(*vlr, IDD_PAGE_USER_MEDIA);
        EXPECT_EQ(vlr->RowCount(IDC_USER_MEDIA_LIST), 0);
        std::vector<TableRow> deleted = table;
        deleted.erase(deleted.begin() + 4);
        ExpectPrinter(deleted, 6);

        // The exported archive and the one the demo lays out beside the files to add.
        ASSERT_NO_FATAL_FAILURE(ImportArchivesFrom(
            *vlr, files_, {{kExported, "Canvas HW"}, {kDemoArchive, "Demo Satin"}}));
        EXPECT_EQ(vlr->RowCount(IDC_USER_MEDIA_LIST), 2);
        vlr->Click(IDC_PAGE_CANCEL);
        ASSERT_NO_FATAL_FAILURE(End(*vlr));
    }
    // The imported media take the first free slots.
    std::vector<TableRow> imported = table;
    imported.erase(imported.begin() + 4);
    imported.push_back(table[4]);
    imported.push_back({0xFF01, kBaseOfUser, 50, "Demo Satin"});
    const ClientView last = ExpectPrinter(imported, 6);
    Outcome(3,
            "files and an archive: Canvas, Film and Bond added from files, \"Canvas HW\" "
            "exported, deleted and imported again with \"Demo Satin\"",
            last);
    std::printf("demo: the printer \"%s\" holds:\n%s", kDemoQueue, last.all.c_str());
}

} // namespace
