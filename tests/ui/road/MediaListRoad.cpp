// The road of editing the printer's media list in the program's main window against a
// printer-sim process: from the start page to the printer selection, where the installed
// printer is offered and searches find printers at an IPv4 and an IPv6 address; the
// printer's media are read, the operator reorders, renames, hides and deletes on page 150 by
// the controls' ids, confirms on page 141 and executes. The simulated printer then holds the
// rebuilt base ".med"'s MIT, the driver folder its copy and the driver lists it; updating
// only the computer sends nothing and keeps the deleted-identifier list. The same road is
// walked by VLR.exe itself. Each page's screenshot is kept (build/screenshots/*Road*).
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"
#include "tests/ui/pages/PageTestKit.h"

#include "app/ParamMap.h"
#include "app/PrinterBehind.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardCaption.h"

#include "classlib/Seams.h"

#include <commctrl.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::vector<std::string> PanelNames(const MediaList& list) {
    std::vector<std::string> names;
    for (const MediaEntry& e : list)
        names.push_back(e.panelName.str());
    return names;
}

// What the operator does in the address dialog: the address typed, or the one it shows.
struct SearchAt {
    enum Kind { kIpv4, kIpv6, kAsShown } kind;
    std::string ipv6;
    BYTE ipv4[4];
};

const char kFoundV4[] = "VJ-628 (127.0.0.1)";
const char kFoundV6[] = "VJ-628 (::1)";

class MediaListRoad : public testing::Test {
protected:
    // The simulator's queue as an installed printer of the model's driver: page 140 offers
    // it from the spooler's own list, and the apply registers the model's file with its
    // driver.
    static void SetUpTestSuite() { ASSERT_TRUE(InstallSimQueue()); }
    static void TearDownTestSuite() { RemoveSimQueue(); }

    void SetUp() override {
        SetWizardTitle("Road");
        media_ = {NamedMedium(0x0101, 3, "Glossy"), NamedMedium(0x0102, 3, "Luster"),
                  NamedMedium(0x0103, 40, "Plain"), NamedMedium(0x0104, 40, "Bond")};
        model_.reset(new RoadModel(app_, MedOf(media_), kSimQueue, {}, kRoadModelName));
        app_.m_currentPrinter = PrinterEntry(); // chosen on page 140
        app_.m_infoFile.SetValue("PrinterPanelMax", "20");
        seams_.handlers.EnumPrinters = RealSeams().EnumPrinters;
        // The printer behind the queue holds one medium more than the model; it answers a
        // search of 127.0.0.1, a second printer of the model one of ::1.
        std::vector<FixtureMedium> printer = media_;
        printer.push_back(NamedMedium(0x0105, 3, "Canvas"));
        SimIdentity identity;
        identity.name = kFoundV4;
        ASSERT_NO_FATAL_FAILURE(
            sim_.Start(MitOf(printer),
                       "State=0x00060000\r\n\r\n[Printer2]\r\nName=" + std::string(kFoundV6) +
                           "\r\nModel=VJ-628\r\nPort=TCPIP_V6\r\n"
                           "Address=::1\r\n",
                       identity));
        app_.device = &sim_.Device();
        deletedList_ = model_->Path(kModelDeletedIdList);
    }
    void TearDown() override {
        DeleteFileA(DriverFolderCopy(model_->BaseMedName()).c_str());
        SetWizardTitle("");
    }

    // Search on page 140 through both dialogs, as the operator answers them.
    void Search(const SearchAt& at) {
        wizard_.OnDialog(IDC_SEARCH_LOCAL_PORTS, [](HWND dialog) {
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SEARCH_ADDRESS),
                      static_cast<UINT>(BST_CHECKED));
            PostClick(dialog, IDC_SEARCH_OK);
        });
        wizard_.OnDialog(IDC_ADDRESS_SEARCH, [at](HWND dialog) {
            if (at.kind == SearchAt::kIpv4) {
                SendDlgItemMessageA(dialog, IDC_ADDRESS_USE_IPV4, BM_CLICK, 0, 0);
                HWND field = GetDlgItem(dialog, IDC_ADDRESS_IPV4);
                SendMessageA(field, IPM_SETADDRESS, 0,
                             MAKEIPADDRESS(at.ipv4[0], at.ipv4[1], at.ipv4[2], at.ipv4[3]));
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ADDRESS_IPV4, EN_CHANGE),
                             reinterpret_cast<LPARAM>(field));
            } else if (at.kind == SearchAt::kIpv6) {
                SendDlgItemMessageA(dialog, IDC_ADDRESS_USE_IPV6, BM_CLICK, 0, 0);
                SetDlgItemTextA(dialog, IDC_ADDRESS_IPV6, at.ipv6.c_str());
            }
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_ADDRESS_SEARCH)));
            PostClick(dialog, IDC_ADDRESS_SEARCH);
        });
        wizard_.Click(IDC_SELECT_SEARCH);
    }

    // Start page, then page 140: the installed printer, then the printers the searches find
    // at 127.0.0.1 (twice: no second item) and at ::1.
    void ToPrinterSelection() {
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_TOP));
        wizard_.Click(IDC_TOP_EDIT_MEDIA_LIST);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_PRINTER_SELECT));
        ASSERT_EQ(wizard_.Items(IDC_SELECT_PRINTER), std::vector<std::string>{kSimQueue});
        EXPECT_EQ(wizard_.Text(IDC_SELECT_DRIVER), kRoadDriver);

        Search({SearchAt::kIpv4, "", {127, 0, 0, 1}});
        Search({SearchAt::kAsShown, "", {}});
        Search({SearchAt::kIpv6, "::1", {}});
        EXPECT_EQ(wizard_.Items(IDC_SELECT_PRINTER),
                  (std::vector<std::string>{kSimQueue, kFoundV4, kFoundV6}));
        EXPECT_EQ(wizard_.Chosen(IDC_SELECT_PRINTER), kFoundV6);
        EXPECT_EQ(wizard_.Text(IDC_SELECT_DRIVER), "VJ-628 ");
        EXPECT_EQ(wizard_.Text(IDC_SELECT_PORT), "(::1)");
        wizard_.Shot("found");
    }

    // The installed printer chosen: page 150 shows the model's media, the printer's own read.
    void ChooseInstalledPrinter() {
        ASSERT_NO_FATAL_FAILURE(ToPrinterSelection());
        wizard_.Choose(IDC_SELECT_PRINTER, kSimQueue);
        EXPECT_EQ(wizard_.Text(IDC_SELECT_PORT), "FILE:");
        wizard_.Click(IDC_SELECT_NEXT);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 30000));
        EXPECT_EQ(app_.m_currentPrinter.name.str(), kSimQueue);
        ASSERT_EQ(wizard_.RowCount(IDC_MEDIA_LIST), 4);
        ASSERT_EQ(app_.Media().printerOnly.size(), 1u);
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
        EXPECT_EQ(PanelNames(app_.Media().list),
                  (std::vector<std::string>{"Luster", "Plain", "Bond HW"}));
        wizard_.Click(IDC_MEDIA_LIST_NEXT);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    }

    std::vector<std::string> BoxTexts() const { return seams_.MessageBoxTexts(); }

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
    ASSERT_NO_FATAL_FAILURE(ChooseInstalledPrinter());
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
    // The rebuilt file's entries as they are in it; the medium only the printer held stays
    // there, and the deleted one is gone.
    for (uint32_t id : {0x0102u, 0x0103u, 0x0104u}) {
        ASSERT_FALSE(MitEntryOf(section, id).empty()) << id;
        EXPECT_EQ(MitEntryOf(printer, id), MitEntryOf(section, id)) << id;
    }
    EXPECT_EQ(MitEntryOf(printer, 0x0104).substr(32, 7), std::string("Bond HW"));
    EXPECT_FALSE(MitEntryOf(printer, 0x0105).empty());
    const bool glossy = !MitEntryOf(printer, 0x0101).empty();
    EXPECT_FALSE(glossy);
    EXPECT_EQ(GetFileAttributesA(deletedList_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadFileBytes(DriverFolderCopy(model_->BaseMedName())),
              ReadFileBytes(model_->BaseMedPath()));
    // The printer reports the sent image's checksum as its MIT version.
    EXPECT_EQ((printer[40] << 8) | printer[41], (section[0] << 8) | section[1]);
    // The installed printer's driver lists the file; no warning was needed.
    const std::vector<std::string> dependent = RoadDriverDependentFiles();
    EXPECT_NE(std::find(dependent.begin(), dependent.end(), model_->BaseMedName()),
              dependent.end());
    const std::string warning = LoadedText(IDS_DRIVER_REGISTRATION_FAILED);
    for (const std::string& text : BoxTexts())
        EXPECT_NE(text.compare(0, warning.find('%'), warning, 0, warning.find('%')), 0) << text;
}

TEST_F(MediaListRoad, OnlyTheComputerSendsNothingAndKeepsTheDeletedList) {
    ASSERT_NO_FATAL_FAILURE(ChooseInstalledPrinter());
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

// The printer stops while the edited list's table is sent: the model's files hold the list
// by then and stay so, the printer keeps its old table. The page says that the printer was
// not updated, Cancel asks before the operation is left so, the list read again says it too,
// and the next Execute sends the table.
TEST_F(MediaListRoad, AListThatDidNotReachThePrinterIsSaidAndSentByTheNextExecute) {
    ASSERT_NO_FATAL_FAILURE(ChooseInstalledPrinter());
    const std::vector<uint8_t> printerBefore = sim_.DumpMit();
    const std::string baseBefore = ReadFileBytes(model_->BaseMedPath());
    ASSERT_NO_FATAL_FAILURE(EditTheList());
    sim_.Fault(SIM_TARGET_JOB_DATA, kSimFaultDrop);
    size_t seen = BoxTexts().size();
    wizard_.Click(IDC_UPDATE_EXECUTE);
    ASSERT_EQ(wizard_.CurrentPage(), IDD_PAGE_UPDATE_CONFIRMATION);
    std::vector<std::string> said = BoxTexts();
    said.erase(said.begin(), said.begin() + static_cast<long>(seen));
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0], LoadedText(IDS_CONFIRM_LIST_UPDATE));
    EXPECT_EQ(said[2], LoadedText(IDS_PRINTER_NOT_UPDATED)) << "after the failure: " << said[1];
    EXPECT_NE(ReadFileBytes(model_->BaseMedPath()), baseBefore);
    EXPECT_TRUE(sim_.DumpMit() == printerBefore);

    // Cancel asks; declined, the page stays for Execute.
    seams_.AnswerMessageBox(IDCANCEL);
    wizard_.Click(IDC_UPDATE_CANCEL);
    EXPECT_EQ(BoxTexts().back(), LoadedText(IDS_LEAVE_PRINTER_NOT_UPDATED));
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_UPDATE_CONFIRMATION);
    seams_.AnswerMessageBox(IDOK);
    wizard_.Click(IDC_UPDATE_CANCEL);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_TOP));

    // The list read again is the model's files', and the page says the printer lacks it.
    wizard_.Click(IDC_TOP_EDIT_MEDIA_LIST);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_PRINTER_SELECT));
    EXPECT_EQ(wizard_.Chosen(IDC_SELECT_PRINTER), kSimQueue);
    seen = BoxTexts().size();
    wizard_.Click(IDC_SELECT_NEXT);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 30000));
    said = BoxTexts();
    said.erase(said.begin(), said.begin() + static_cast<long>(seen));
    EXPECT_EQ(said, std::vector<std::string>{LoadedText(IDS_LIST_NOT_ON_PRINTER)});
    EXPECT_EQ(PanelNames(app_.Media().list),
              (std::vector<std::string>{"Luster", "Plain", "Bond HW"}));

    // Execute without an edit sends the table now; nothing is said after that.
    wizard_.Click(IDC_MEDIA_LIST_NEXT);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    wizard_.Click(IDC_UPDATE_EXECUTE);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_TOP, 60000)) << BoxTexts().back();
    EXPECT_EQ(BoxTexts().back(), LoadedText(IDS_UPDATED_TABLE_SENT));
    std::vector<uint8_t> section;
    ASSERT_TRUE(CMEDFile(model_->BaseMedPath().c_str()).ReadMitSection(section));
    const std::vector<uint8_t> printer = sim_.DumpMit();
    for (uint32_t id : {0x0102u, 0x0103u, 0x0104u})
        EXPECT_EQ(MitEntryOf(printer, id), MitEntryOf(section, id)) << id;
    EXPECT_TRUE(MitEntryOf(printer, 0x0101).empty()) << "the deleted medium is gone";
    EXPECT_EQ(ReadFileBytes(DriverFolderCopy(model_->BaseMedName())),
              ReadFileBytes(model_->BaseMedPath()));
    seen = BoxTexts().size();
    wizard_.Click(IDC_TOP_EDIT_MEDIA_LIST);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_PRINTER_SELECT));
    wizard_.Click(IDC_SELECT_NEXT);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 30000));
    EXPECT_EQ(BoxTexts().size(), seen) << BoxTexts().back();
}

// After a table that did not reach the printer, going back from page 141 keeps the list as
// its own copy (the apply made it so): Cancel on page 150 and on page 140 still ask before the
// printer is left behind its files, and leaving keeps the mark with the model's files.
TEST_F(MediaListRoad, BackThenCancelAfterAFailedSendAsksBeforeLeavingThePrinterBehind) {
    ASSERT_NO_FATAL_FAILURE(ChooseInstalledPrinter());
    ASSERT_NO_FATAL_FAILURE(EditTheList());
    sim_.Fault(SIM_TARGET_JOB_DATA, kSimFaultDrop);
    wizard_.Click(IDC_UPDATE_EXECUTE);
    ASSERT_EQ(BoxTexts().back(), LoadedText(IDS_PRINTER_NOT_UPDATED));
    const c_printer_model& model = *app_.FindPrinterModel(nullptr);
    EXPECT_TRUE(IsPrinterBehindFiles(model, kSimQueue));

    wizard_.Click(IDC_UPDATE_BACK);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));
    seams_.AnswerMessageBox(IDCANCEL);
    size_t seen = BoxTexts().size();
    wizard_.Click(IDC_MEDIA_LIST_CANCEL);
    ASSERT_EQ(BoxTexts().size(), seen + 1);
    EXPECT_EQ(BoxTexts().back(), LoadedText(IDS_LEAVE_PRINTER_NOT_UPDATED));
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_EDIT_MEDIA_LIST);

    wizard_.Click(IDC_MEDIA_LIST_BACK);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_PRINTER_SELECT));
    seams_.AnswerMessageBox(IDOK);
    seen = BoxTexts().size();
    wizard_.Click(IDC_SELECT_CANCEL);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_TOP));
    ASSERT_EQ(BoxTexts().size(), seen + 1);
    EXPECT_EQ(BoxTexts().back(), LoadedText(IDS_LEAVE_PRINTER_NOT_UPDATED));
    EXPECT_TRUE(IsPrinterBehindFiles(model, kSimQueue)) << "until a table reaches it";
    // The operation was left: the start page's Cancel and the close box, which share the leave
    // decision, do not ask again.
    EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
    seen = BoxTexts().size();
    EXPECT_EQ(LeaveOperation(LeaveWay::kCloseBox), LeaveAnswer::kLeft);
    EXPECT_EQ(BoxTexts().size(), seen);
}

// A found printer that no longer answers: the operator agrees to go on without it and
// edits the list read from the model's files.
TEST_F(MediaListRoad, APrinterThatCannotBeReachedIsLeftOutWhenTheOperatorAgrees) {
    ASSERT_NO_FATAL_FAILURE(ToPrinterSelection());
    sim_.Fault(SIM_TARGET_SEARCH, kSimFaultFail, 5);
    seams_.AnswerMessageBox(IDOK);
    const size_t before = seams_.MessageBoxes().size();
    wizard_.Click(IDC_SELECT_NEXT);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 30000));
    ASSERT_EQ(seams_.MessageBoxes().size(), before + 1);
    EXPECT_EQ(seams_.MessageBoxes().back().text,
              LoadedFormat(IDS_SELECT_GO_ON_WITHOUT_PRINTER, "VJ-628", "::1"));
    EXPECT_EQ(app_.m_currentPrinter.name.str(), kFoundV6);
    EXPECT_EQ(wizard_.RowCount(IDC_MEDIA_LIST), 4);
    EXPECT_TRUE(app_.Media().printerOnly.empty());
}

} // namespace

namespace {

// VLR.exe itself in a program folder and TEMP of its own, over the simulator behind the
// installed queue: the start page, the printer offered on page 140, its media on page
// 150, one medium moved up, Execute on page 141. The printer then holds the rebuilt file's
// media in the order shown and reports its checksum; the driver folder holds the file and
// the driver lists it. Cancel on the start page ends the program.
class ProgramRoad : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InstallSimQueue()); }
    static void TearDownTestSuite() { RemoveSimQueue(); }
    void TearDown() override { DeleteFileA(DriverFolderCopy(baseName_).c_str()); }

    // The simulator holding Glossy, Luster and Plain in that order, a program folder whose
    // model's base ".med" holds the same, and a TEMP folder of the program's own.
    void SetUpPrinterAndFolder() {
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitOf(media_), "State=0x00060000\r\n"));
        program_ = MakeProgramFolder();
        model_ = MakeProgramModel(program_, baseName_, MedOf(media_));
        temp_ = MakeScratchFolder("programtemp");
    }

    std::string baseName_ = ProgramFolderFiles::UniqueName("RoadProgram") + ".med";
    const std::vector<FixtureMedium> media_ = {NamedMedium(0x0101, 3, "Glossy"),
                                               NamedMedium(0x0102, 3, "Luster"),
                                               NamedMedium(0x0103, 40, "Plain")};
    SimHarness sim_;
    std::string program_, model_, temp_;
};

// The list's second row chosen by the keyboard (Home, Down) once its rows are there, until
// the button that a chosen row enables is enabled: the page is shown before it fills its
// list, and keys that reach a list being filled choose nothing.
void ChooseSecondRowByKeys(RoadProgram& vlr, size_t rows, int enabledButton) {
    for (int i = 0; i < 200 && vlr.RowCount(IDC_MEDIA_LIST) != static_cast<int>(rows); ++i)
        Sleep(50);
    ASSERT_EQ(vlr.RowCount(IDC_MEDIA_LIST), static_cast<int>(rows));
    for (int attempt = 0; attempt < 5 && !vlr.Enabled(enabledButton); ++attempt) {
        vlr.Key(IDC_MEDIA_LIST, VK_HOME);
        vlr.Key(IDC_MEDIA_LIST, VK_DOWN);
        for (int i = 0; i < 40 && !vlr.Enabled(enabledButton); ++i)
            Sleep(50);
    }
    ASSERT_TRUE(vlr.Enabled(enabledButton));
}

uint32_t EntryId(const std::vector<uint8_t>& mit, size_t slot) {
    const uint8_t* e = mit.data() + 64 + slot * 5880;
    return (uint32_t{e[0]} << 24) | (e[1] << 16) | (e[2] << 8) | e[3];
}

TEST_F(ProgramRoad, TheProgramWalksFromItsStartPageToThePrinter) {
    ASSERT_NO_FATAL_FAILURE(SetUpPrinterAndFolder());
    ProgramResources resources; // the page captions the harness compares
    RoadProgram vlr(program_, temp_, "ProgramRoad");
    ASSERT_TRUE(vlr.Started());
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_TOP));
    std::string text;
    EXPECT_EQ(vlr.MessageBoxUp(&text), nullptr) << text;

    vlr.Click(IDC_TOP_EDIT_MEDIA_LIST);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_PRINTER_SELECT));
    EXPECT_EQ(vlr.Text(IDC_SELECT_DRIVER), kRoadDriver);
    vlr.Click(IDC_SELECT_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 60000)) << vlr.AnswerMessageBox(0);
    // Luster to the top: the second row chosen by the keyboard, then Up.
    ASSERT_NO_FATAL_FAILURE(ChooseSecondRowByKeys(vlr, media_.size(), IDC_MEDIA_UP));
    vlr.Click(IDC_MEDIA_UP);
    ASSERT_NO_FATAL_FAILURE(ExecuteMediaListUpdate(vlr));

    std::vector<uint8_t> section;
    ASSERT_TRUE(CMEDFile((model_ + baseName_).c_str()).ReadMitSection(section));
    const std::vector<uint8_t> printer = sim_.DumpMit();
    ASSERT_EQ(printer.size(), section.size());
    EXPECT_EQ(
        (std::vector<uint32_t>{EntryId(printer, 0), EntryId(printer, 1), EntryId(printer, 2)}),
        (std::vector<uint32_t>{0x0102, 0x0101, 0x0103}));
    EXPECT_TRUE(std::equal(printer.begin() + 64, printer.end(), section.begin() + 64))
        << "the printer holds the rebuilt file's entries";
    EXPECT_EQ((printer[40] << 8) | printer[41], (section[0] << 8) | section[1]);
    EXPECT_EQ(ReadFileBytes(DriverFolderCopy(baseName_)), ReadFileBytes(model_ + baseName_));
    const std::vector<std::string> dependent = RoadDriverDependentFiles();
    EXPECT_NE(std::find(dependent.begin(), dependent.end(), baseName_), dependent.end());

    vlr.Click(IDC_TOP_CANCEL);
    EXPECT_EQ(vlr.WaitForExit(), 0u);
}

// The media list's edits are never dropped without the question Cancel asks: not by the
// close box, Esc or Alt+F4 on the main window, nor by Next on the printer selection, which
// reads the list again. Declined, the edit stays; agreed to, it is gone, and at the end
// neither the model's files nor the printer were touched. VLR.exe itself, with nothing of the
// test's own in it.
TEST_F(ProgramRoad, NoWayOutOfTheListDropsItsEditsWithoutAsking) {
    ASSERT_NO_FATAL_FAILURE(SetUpPrinterAndFolder());
    const std::string baseBefore = ReadFileBytes(model_ + baseName_);
    const std::vector<uint8_t> printerBefore = sim_.DumpMit();
    ProgramResources resources;
    const std::string question = LoadedText(IDS_DISCARD_LIST_EDITS);
    RoadProgram vlr(program_, temp_, "ProgramRoad");
    ASSERT_NO_FATAL_FAILURE(
        WalkToOperation(vlr, IDC_TOP_EDIT_MEDIA_LIST, IDD_PAGE_EDIT_MEDIA_LIST));
    // Luster hidden, chosen by the keyboard.
    const auto hideLuster = [&] {
        ASSERT_NO_FATAL_FAILURE(ChooseSecondRowByKeys(vlr, media_.size(), IDC_MEDIA_DISPLAY));
        vlr.Click(IDC_MEDIA_DISPLAY);
    };
    ASSERT_NO_FATAL_FAILURE(hideLuster());

    vlr.CloseBox();
    EXPECT_EQ(vlr.AnswerMessageBox(20000, IDCANCEL), question);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 2000)) << "the program went on";

    // Back and Next again: asked before the list is read anew; declined, the page stays.
    vlr.Click(IDC_MEDIA_LIST_BACK);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_PRINTER_SELECT));
    vlr.Click(IDC_SELECT_NEXT);
    EXPECT_EQ(vlr.AnswerMessageBox(20000, IDCANCEL), question);
    Sleep(500);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_PRINTER_SELECT, 2000));
    vlr.Click(IDC_SELECT_NEXT);
    EXPECT_EQ(vlr.AnswerMessageBox(20000), question);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 60000)) << vlr.AnswerMessageBox(0);

    // The list read again, edited anew, then Esc and Alt+F4 on the main window.
    ASSERT_NO_FATAL_FAILURE(hideLuster());
    vlr.KeyOnMainWindow(VK_ESCAPE);
    EXPECT_EQ(vlr.AnswerMessageBox(20000, IDCANCEL), question);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 2000)) << "the program went on";
    vlr.KeyOnMainWindow(VK_F4, true);
    EXPECT_EQ(vlr.AnswerMessageBox(20000), question);
    EXPECT_NE(vlr.WaitForExit(), 999u) << "the program ended";

    EXPECT_EQ(ReadFileBytes(model_ + baseName_), baseBefore);
    EXPECT_TRUE(sim_.DumpMit() == printerBefore);
}

// A media-list Execute whose table does not reach the printer, then the program and the
// printer started again: the mark kept with the model's files makes the list page warn, its
// Cancel and the close box ask before the printer is left behind, and the next Execute sends
// the table, after which nothing is said any more. VLR.exe itself and a real restart of both.
TEST_F(ProgramRoad, APrinterBehindItsFilesIsKnownAfterARestartAndTheNextExecuteSendsIt) {
    ASSERT_NO_FATAL_FAILURE(SetUpPrinterAndFolder());
    const std::vector<uint8_t> printerBefore = sim_.DumpMit();
    ProgramResources resources;
    const std::string leave = LoadedText(IDS_LEAVE_PRINTER_NOT_UPDATED);
    {
        RoadProgram vlr(program_, temp_, "ProgramRoadBehind");
        ASSERT_NO_FATAL_FAILURE(
            WalkToOperation(vlr, IDC_TOP_EDIT_MEDIA_LIST, IDD_PAGE_EDIT_MEDIA_LIST));
        ASSERT_NO_FATAL_FAILURE(ChooseSecondRowByKeys(vlr, media_.size(), IDC_MEDIA_UP));
        vlr.Click(IDC_MEDIA_UP);
        vlr.Click(IDC_MEDIA_LIST_NEXT);
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
        sim_.Fault(SIM_TARGET_JOB_DATA, kSimFaultDrop);
        vlr.Click(IDC_UPDATE_EXECUTE);
        EXPECT_EQ(vlr.AnswerMessageBox(), LoadedText(IDS_CONFIRM_LIST_UPDATE));
        vlr.AnswerMessageBox(); // the failure's code
        EXPECT_EQ(vlr.AnswerMessageBox(), LoadedText(IDS_PRINTER_NOT_UPDATED));
        vlr.CloseBox();
        EXPECT_EQ(vlr.AnswerMessageBox(20000), leave);
        EXPECT_NE(vlr.WaitForExit(), 999u) << "the program ended";
    }
    EXPECT_TRUE(sim_.DumpMit() == printerBefore);
    EXPECT_NE(GetFileAttributesA((model_ + "PrinterBehind.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_NO_FATAL_FAILURE(sim_.Restart());
    EXPECT_TRUE(sim_.DumpMit() == printerBefore);

    RoadProgram vlr(program_, temp_, "ProgramRoadBehind");
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_TOP)) << vlr.AnswerMessageBox(0);
    vlr.Click(IDC_TOP_EDIT_MEDIA_LIST);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_PRINTER_SELECT));
    vlr.Click(IDC_SELECT_NEXT);
    EXPECT_EQ(vlr.AnswerMessageBox(60000), LoadedText(IDS_LIST_NOT_ON_PRINTER));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 60000)) << vlr.AnswerMessageBox(0);
    for (int i = 0; i < 200 && vlr.RowCount(IDC_MEDIA_LIST) != 3; ++i)
        Sleep(50);
    EXPECT_EQ(vlr.Cell(IDC_MEDIA_LIST, 0, 2), "Luster") << "the computer's list";

    vlr.Click(IDC_MEDIA_LIST_CANCEL);
    EXPECT_EQ(vlr.AnswerMessageBox(20000, IDCANCEL), leave);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 2000)) << "the page went";
    vlr.CloseBox();
    EXPECT_EQ(vlr.AnswerMessageBox(20000, IDCANCEL), leave);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 2000)) << "the program went on";

    // Execute without an edit sends the table and clears the mark.
    vlr.Click(IDC_MEDIA_LIST_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    vlr.Click(IDC_UPDATE_EXECUTE);
    EXPECT_EQ(AnswerUntil(vlr, IDD_PAGE_TOP),
              std::vector<std::string>{LoadedText(IDS_UPDATED_TABLE_SENT)});
    std::vector<uint8_t> section;
    ASSERT_TRUE(CMEDFile((model_ + baseName_).c_str()).ReadMitSection(section));
    const std::vector<uint8_t> printer = sim_.DumpMit();
    ASSERT_EQ(printer.size(), section.size());
    EXPECT_EQ((std::vector<uint32_t>{EntryId(printer, 0), EntryId(printer, 1)}),
              (std::vector<uint32_t>{0x0102, 0x0101}));
    EXPECT_EQ(ReadFileBytes(DriverFolderCopy(baseName_)), ReadFileBytes(model_ + baseName_));
    EXPECT_EQ(ReadFileBytes(model_ + "PrinterBehind.txt"), "") << "no printer is behind";

    // Read again, the list says nothing, and the close box leaves without a question.
    vlr.Click(IDC_TOP_EDIT_MEDIA_LIST);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_PRINTER_SELECT));
    vlr.Click(IDC_SELECT_NEXT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST, 60000)) << vlr.AnswerMessageBox(0);
    vlr.CloseBox();
    EXPECT_NE(vlr.WaitForExit(), 999u) << vlr.AnswerMessageBox(0);
}

} // namespace
