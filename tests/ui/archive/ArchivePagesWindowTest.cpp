// The archive pages in the program's main window over the program's language library, opened
// from the user-media hub. The import page over a folder of archives for the test model, one
// made for another model, one that cannot be unpacked and a hostile one: the list and its
// counts, the check rules, Next into the update confirmation and back, the failures, the
// folder history and Cancel. The export page over two user media of the model's base ".med":
// the proposed names, the name checks, the replacement question and the archives written.
#include "ui/pages/ArchivePageRules.h"
#include "ui/pages/DlgPageSaveAm1.h"
#include "ui/pages/DlgPageSelectAm1.h"

#include "tests/ui/archive/ArchivePagesFixture.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TestResources.h"

#include "app/Function.h"
#include "app/ParamMap.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"
#include "ui/WizardCaption.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Common ground of the import and export tests: the main window, the language library, a recorder
// for message boxes and folder choices, and a model with a scratch folder. A derived SetUp calls
// this one first and then sets the parameters its page reads on opening, so they must be in place
// before Enter.
class ArchivePageTest : public testing::Test {
protected:
    void SetUp() override {
        ProgramFolderFiles::EnsureInfoFile();
        SetWizardTitle("Road");
        // BaseMed is virtual and is called here rather than in a constructor, so a derived
        // fixture's version is used and its members already exist.
        model_.reset(new RoadModel(app_, BaseMed(), "Archive Queue"));
        folder_ = MakeScratchFolder("archives");
    }
    // The title is set through a free function and not held by the fixture, so it is cleared for
    // the tests that follow.
    void TearDown() override { SetWizardTitle(""); }
    virtual std::string BaseMed() { return MedOf({MakeMedium(0x10, 3, 0x10)}); }

    // From the hub into the page, as the hub's buttons lead there.
    void Enter(int page, int mode) {
        // The mode is stored before the page is opened, as the page belongs to an operation
        // already chosen. A failed ASSERT leaves only this helper, which is why the tests wrap
        // their call in ASSERT_NO_FATAL_FAILURE.
        app_.GetParamMap()->SetParamInt(kParamOperationMode, mode);
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_USER_MEDIA));
        wizard_.Frame().GoToPage(page);
        ASSERT_TRUE(wizard_.WaitForPage(page));
    }
    ParamMap& Params() { return *app_.GetParamMap(); }

    // Members are destroyed in reverse order: the wizard with its pages goes first, while the
    // model, the application, the recorder and the resources they use still exist. Keep wizard_
    // last.
    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    std::unique_ptr<RoadModel> model_;
    std::string folder_;
    RoadWizard wizard_{"ArchivePages"};
};

// Five archives are written and three are listed: row 0 is made for another model, rows 1 and 2
// are usable. The tests address the rows by these numbers.
class ImportPageTest : public ArchivePageTest {
protected:
    void SetUp() override {
        ArchivePageTest::SetUp();
        // In byte order: other, own1, own2.
        WriteFileBytes(folder_ + "other.am1",
                       UserArchive(ArchivedMedium(0xFF02, 20, "Other panel"), "OTHRHEAD"));
        WriteFileBytes(folder_ + "own1.am1", UserArchive(ArchivedMedium(0xFF01, 10, "First")));
        WriteFileBytes(folder_ + "own2.am1", UserArchive(ArchivedMedium(0xFF03, 30, "Second")));
        WriteFileBytes(folder_ + "broken.am1", UnpackableArchive(ArchivedMedium(0xFF04, 40, "B")));
        // The last of the hostile paths, "a/../../x.med", goes down one folder and up two, so it
        // ends above the folder it starts from.
        WriteFileBytes(folder_ + "hostile.am1",
                       UserArchive(ArchivedMedium(0xFF05, 50, "H"), kFixtureHeaderId,
                                   HostileEntryPaths("x.med").back()));
        // The page takes its starting folder from this parameter. A test that wants another folder
        // replaces it before calling Open.
        Params().SetParamString(kParamAddPath, folder_.c_str());
    }
    void Open() { Enter(IDD_PAGE_SELECT_AM1, kModeImportArchive); }

    CDlgPageSelectAm1& Page() {
        // The cast relies on the page having been created, so call this only after the page has
        // been opened once. It still works after the wizard has moved on to another page.
        return *static_cast<CDlgPageSelectAm1*>(wizard_.Frame().GetPage(IDD_PAGE_SELECT_AM1));
    }
    // One value per listed row, from the top, so a comparison with an expected vector also checks
    // the number of rows.
    std::vector<bool> Checks() {
        std::vector<bool> checks;
        for (int row = 0; row < wizard_.RowCount(IDC_ARCHIVE_LIST); ++row)
            checks.push_back(Page().m_archiveList.GetCheck(row) != FALSE);
        return checks;
    }
    // Space on the list, with the check change it posts handled.
    void Space() {
        wizard_.Key(IDC_ARCHIVE_LIST, VK_SPACE);
        wizard_.Pump(100);
    }
    // The focus on the row, no row selected.
    void FocusOnly(int row) {
        // Selecting nothing first matters: Space acts on the whole selection when there is one,
        // and the tests want the focused row alone.
        wizard_.SelectRows(IDC_ARCHIVE_LIST, {});
        LVITEMA item{};
        // The mask limits the change to the focus bit, so the row does not become selected as
        // well.
        item.stateMask = LVIS_FOCUSED;
        item.state = LVIS_FOCUSED;
        SendMessageA(wizard_.Control(IDC_ARCHIVE_LIST), LVM_SETITEMSTATE, row,
                     reinterpret_cast<LPARAM>(&item));
    }
    // A missing list and an empty one both give an empty vector, so the tests need not tell them
    // apart.
    std::vector<std::string> ImportFiles() {
        std::vector<std::string> files;
        const ParamStringList* list = Params().GetStringList(kParamImportFile);
        for (int i = 0; list && i < list->GetSize(); ++i)
            files.push_back(list->GetAt(i).str());
        return files;
    }
};

// The state of a first visit: the archive for another model stays unchecked and both usable ones
// are checked without the operator doing anything.
const std::vector<bool> kOwnChecked = {false, true, true};

TEST_F(ImportPageTest, ListsTheArchivesAndNoWayChecksTheUnavailableOne) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(wizard_.RowCount(IDC_ARCHIVE_LIST), 3) << "the broken and hostile ones unlisted";
    const char* names[] = {"other.am1", "own1.am1", "own2.am1"};
    const char* panels[] = {"Other panel", "First", "Second"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(wizard_.Cell(IDC_ARCHIVE_LIST, row, 1), names[row]);
        EXPECT_EQ(wizard_.Cell(IDC_ARCHIVE_LIST, row, 3), panels[row]);
    }
    // The item data marks the row that cannot be checked; a usable row carries 0.
    EXPECT_EQ(Page().m_archiveList.GetItemData(0), c_checklistctrl::kUnavailableRow);
    EXPECT_EQ(Page().m_archiveList.GetItemData(1), 0u);
    EXPECT_EQ(Checks(), kOwnChecked);
    EXPECT_EQ(wizard_.Text(IDC_ARCHIVE_LISTED_COUNT), LoadedFormat(IDS_ADD_FILE_COUNT, 3));
    EXPECT_EQ(wizard_.Text(IDC_ARCHIVE_CHECKED_COUNT), LoadedFormat(IDS_ADD_CHECKED_COUNT, 2));
    EXPECT_TRUE(wizard_.Enabled(IDC_ARCHIVE_NEXT));

    // Space on a selected row spreads its new state over the selection.
    wizard_.SelectRows(IDC_ARCHIVE_LIST, {1, 2});
    // Rows 1 and 2 were both checked, so Space clears both. The count falls to 0 and Next is
    // disabled, as there is nothing left to import.
    Space();
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(wizard_.Text(IDC_ARCHIVE_CHECKED_COUNT), LoadedFormat(IDS_ADD_CHECKED_COUNT, 0));
    EXPECT_FALSE(wizard_.Enabled(IDC_ARCHIVE_NEXT));

    // Ticking the unavailable row of a selection ticks the others, never itself.
    wizard_.SelectRows(IDC_ARCHIVE_LIST, {0, 1, 2});
    // Both usable rows are clear at this point, so Space checks them, while row 0 stays unchecked
    // although it was part of the selection.
    Space();
    EXPECT_EQ(Checks(), kOwnChecked);

    // Space on the focused row that is not selected.
    FocusOnly(0);
    Space();
    EXPECT_EQ(Checks(), kOwnChecked);
    EXPECT_EQ(wizard_.Text(IDC_ARCHIVE_CHECKED_COUNT), LoadedFormat(IDS_ADD_CHECKED_COUNT, 2));
    // The same key on a usable row shows that the refusal above comes from row 0 itself and not
    // from the missing selection.
    FocusOnly(2);
    Space();
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false})) << "an available row toggles";
}

TEST_F(ImportPageTest, NextHandsOnTheCheckedArchivesAndComingBackChecksExactlyThem) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Space on row 1 takes away its check, which leaves own2.am1 as the only choice.
    wizard_.SelectRows(IDC_ARCHIVE_LIST, {1});
    Space();
    ASSERT_EQ(Checks(), (std::vector<bool>{false, false, true}));
    wizard_.Click(IDC_ARCHIVE_NEXT);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    EXPECT_TRUE(seams_.MessageBoxes().empty()) << "no confirmation from this page";
    // The confirmation page receives the choice in two forms, which must agree: the full path of
    // the archive and the medium read out of it.
    EXPECT_EQ(ImportFiles(), (std::vector<std::string>{folder_ + "own2.am1"}));
    const MediaList* selected = Params().GetMediaList(kParamSelectedMedia);
    ASSERT_NE(selected, nullptr);
    ASSERT_EQ(selected->size(), 1u);
    EXPECT_EQ(selected->front().panelName.str(), "Second");
    EXPECT_STREQ(static_cast<const char*>(Params().GetParam(kParamAddPath)), folder_.c_str());

    // A remembered name of an archive the model cannot use changes nothing.
    Params().GetStringList(kParamImportFile)->Add((folder_ + "other.am1").c_str());
    wizard_.Click(IDC_UPDATE_BACK);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_SELECT_AM1));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(wizard_.Text(IDC_ARCHIVE_CHECKED_COUNT), LoadedFormat(IDS_ADD_CHECKED_COUNT, 1));
}

TEST_F(ImportPageTest, ArchivesWhoseMediaShareAKeyAreNamed) {
    const std::string twins = MakeScratchFolder("twins");
    // Both media are made with seed 10, from which the key comes, and differ in id and panel name.
    // The key alone makes them clash.
    WriteFileBytes(twins + "dupA.am1", UserArchive(ArchivedMedium(0xFF01, 10, "A")));
    WriteFileBytes(twins + "dupB.am1", UserArchive(ArchivedMedium(0xFF02, 10, "B")));
    Params().SetParamString(kParamAddPath, twins.c_str());
    ASSERT_NO_FATAL_FAILURE(Open());
    // Each archive is usable by itself, so both start checked and the clash comes up only at Next.
    ASSERT_EQ(Checks(), (std::vector<bool>{true, true}));
    wizard_.Click(IDC_ARCHIVE_NEXT);
    wizard_.Pump(50);
    ASSERT_EQ(seams_.MessageBoxes().size(), 1u);
    // One box names both archives in list order, so the operator can see which one to uncheck.
    EXPECT_EQ(seams_.MessageBoxes()[0].text,
              LoadedFormat(IDS_IMPORT_SHARED_KEY, "dupA.am1, dupB.am1"));
    EXPECT_EQ(seams_.MessageBoxes()[0].caption, LoadedText(IDS_CAPTION_WARNING));
    EXPECT_EQ(seams_.MessageBoxes()[0].style, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_SELECT_AM1);
}

TEST_F(ImportPageTest, AnArchiveThatCannotBeAdaptedAnyMoreIsNamed) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Spoilt after it was listed: the import's own adaptation fails on it.
    WriteFileBytes(folder_ + "own1.am1", "spoilt");
    // own2.am1 is still sound, yet the page does not go on with it alone: one failure holds back
    // the whole import.
    wizard_.Click(IDC_ARCHIVE_NEXT);
    wizard_.Pump(50);
    ASSERT_EQ(seams_.MessageBoxes().size(), 1u);
    EXPECT_EQ(seams_.MessageBoxes()[0].text, LoadedFormat(IDS_IMPORT_NOT_ADAPTABLE, "own1.am1"));
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_SELECT_AM1);
}

TEST_F(ImportPageTest, AChosenFolderJoinsTheHistoryAndEachFolderIsScanned) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string empty = MakeScratchFolder("empty");
    // The answer is queued before the click, because the browse handler asks for the folder while
    // the click is being handled.
    seams_.ChooseFolder(empty);
    wizard_.Click(IDC_ARCHIVE_BROWSE);
    ASSERT_EQ(seams_.FolderBrowses().size(), 1u);
    // The dialog is given the current folder without its trailing backslash.
    EXPECT_EQ(seams_.FolderBrowses()[0].startFolder, folder_.substr(0, folder_.size() - 1));
    EXPECT_EQ(wizard_.RowCount(IDC_ARCHIVE_LIST), 0);
    EXPECT_EQ(wizard_.Text(IDC_ARCHIVE_LISTED_COUNT), LoadedFormat(IDS_ADD_FILE_COUNT, 0));
    EXPECT_FALSE(wizard_.Enabled(IDC_ARCHIVE_NEXT));
    HWND folders = wizard_.Control(IDC_ARCHIVE_FOLDERS);
    // The history now holds the starting folder as entry 0 and the chosen one as entry 1, and the
    // new entry is selected.
    ASSERT_EQ(SendMessageA(folders, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(folders, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(folders, CB_GETITEMDATA, 1, 0), 1);
    EXPECT_EQ(wizard_.Text(IDC_ARCHIVE_FOLDERS), empty);

    // The first folder again, chosen from the history.
    SendMessageA(folders, CB_SETCURSEL, 0, 0);
    SendMessageA(wizard_.Page(), WM_COMMAND, MAKEWPARAM(IDC_ARCHIVE_FOLDERS, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(folders));
    // Three rows again show that the folder is scanned anew when it is picked from the history.
    EXPECT_EQ(wizard_.RowCount(IDC_ARCHIVE_LIST), 3);
    EXPECT_TRUE(wizard_.Enabled(IDC_ARCHIVE_NEXT));
}

// The hub's Import begins a new choice: the names a finished import left behind check
// nothing of the next visit.
TEST_F(ImportPageTest, TheHubsImportForgetsTheLastImportsNames) {
    SimHarness sim;
    ASSERT_NO_FATAL_FAILURE(sim.Start(MitOf({MakeMedium(0x10, 3, 0x10)}), "State=0x00060000\r\n"));
    // The device belongs to sim, a local of this test, while app_ lives on in the fixture. The
    // pointer is therefore set back to null at the end, before sim is destroyed.
    app_.device = &sim.Device();
    ASSERT_EQ(sim.Device().ConnectByAddress(kSimQueue), 0);
    Params().GetStringList(kParamImportFile)->Add((folder_ + "own1.am1").c_str());
    // Enter is not used here: it would set the mode itself, and this test is about what the hub's
    // own button does.
    ASSERT_TRUE(wizard_.Open(IDD_PAGE_USER_MEDIA));
    wizard_.Click(IDC_USER_MEDIA_IMPORT);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_SELECT_AM1)) << BoxTexts(seams_);
    // Had the old name been kept, only own1.am1 would be checked, as in the Cancel test below.
    // Both checked means a fresh start.
    EXPECT_EQ(Checks(), kOwnChecked);
    EXPECT_TRUE(ImportFiles().empty());
    // GetParam gives an untyped pointer, null for a parameter that is not set, so it is tested
    // before it is read as an int.
    const int* mode = static_cast<const int*>(Params().GetParam(kParamOperationMode));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(*mode, kModeImportArchive);
    app_.device = nullptr;
}

TEST_F(ImportPageTest, CancelForgetsTheFolderAndTheChoiceAndGoesBackToTheHub) {
    // A name remembered before the page opens restricts the first checks: own2.am1 is usable too
    // but stays unchecked.
    Params().GetStringList(kParamImportFile)->Add((folder_ + "own1.am1").c_str());
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false})) << "the remembered one only";
    wizard_.Click(IDC_PAGE_CANCEL);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA));
    // The folder parameter is gone, not merely empty, so the next visit does not find the old
    // path.
    EXPECT_EQ(Params().GetParam(kParamAddPath), nullptr);
    EXPECT_TRUE(ImportFiles().empty());
    // The page object outlives the visit, so its own list of archives has to be emptied as well.
    EXPECT_TRUE(Page().FoundArchives().empty());
}

// The model's base ".med" holds one ordinary medium and two user media. Both user media name the
// same profile, so each exported archive should contain two entries.
class ExportPageTest : public ArchivePageTest {
protected:
    // The profile's file must exist while the export runs. As a member it is made before SetUp,
    // where BaseMed needs its name, and is deleted with the fixture.
    ColourProfile profile_{"Export"};
    std::string BaseMed() override {
        return MedOf({MakeMedium(0x10, 3, 0x10),
                      ArchivedMedium(0xFF01, 10, "a/b,c", {profile_.Name()}),
                      ArchivedMedium(0xFF02, 11, "Second", {profile_.Name()})});
    }
    void SetUp() override {
        ArchivePageTest::SetUp();
        MediaList list;
        // The selection is read back from the model's own file, so the page gets entries as the
        // program would load them and not ones put together by hand.
        ASSERT_EQ(ReadMediaListFromMed(model_->BaseMedPath().c_str(), list, nullptr, nullptr, 2),
                  0);
        MediaList* selected = Params().GetMediaList(kParamSelectedMedia);
        for (const MediaEntry& e : list)
            if (e.mediaId >= 0xFF00)
                selected->push_back(e);
        ASSERT_EQ(selected->size(), 2u);
    }
    void Open() { Enter(IDD_PAGE_SAVE_AM1, kModeExportArchive); }
    CDlgPageSaveAm1& Page() {
        return *static_cast<CDlgPageSaveAm1*>(wizard_.Frame().GetPage(IDD_PAGE_SAVE_AM1));
    }

    // Sets the name in column 0 straight through the list's message, without opening the edit
    // field. The cast is needed because LVITEMA has a non-const text pointer, also for setting.
    void SetName(int row, const std::string& name) {
        LVITEMA item{};
        item.iSubItem = 0;
        item.pszText = const_cast<char*>(name.c_str());
        SendMessageA(wizard_.Control(IDC_EXPORT_LIST), LVM_SETITEMTEXTA, row,
                     reinterpret_cast<LPARAM>(&item));
    }
    // The medium of an archive as written, with its profile: the entries' names and the
    // medium the ".med" holds.
    void ExpectArchiveOf(const std::string& path, uint32_t mediaId, uint8_t seed,
                         const std::string& panel) {
        // The path goes into the trace because the helper runs once per archive. A failed ASSERT
        // ends only this call, so the other archive is still checked.
        SCOPED_TRACE(path);
        const ParsedArchive archive = ParseArchive(ReadFileBytes(path));
        ASSERT_EQ(archive.error, "");
        EXPECT_EQ(archive.kind, '4');
        // The order is fixed: the ".med" comes first and the profile second.
        ASSERT_EQ(archive.entries.size(), 2u);
        EXPECT_EQ(archive.entries[1].path, Utf16(profile_.Name()));
        EXPECT_EQ(archive.entries[1].content, "profile Export");
        // The ".med" inside is named after the medium's key, not after the archive, so the
        // expected name is worked out from the seed the medium was made with.
        const MediaKey key =
            MediaKey::FromStored(reinterpret_cast<const uint8_t*>(StoredKey(seed).data()));
        EXPECT_EQ(archive.entries[0].path, Utf16(MakeKeyMedFileName(key).str()));
        // The list reader takes a path, so the entry is written to a scratch file and read back as
        // the program would read it.
        const std::string med = MakeScratchFolder("unpacked") + "medium.med";
        WriteFileBytes(med, archive.entries[0].content);
        MediaList media;
        ASSERT_EQ(ReadMediaListFromMed(med.c_str(), media, nullptr, nullptr, 2), 0);
        ASSERT_EQ(media.size(), 1u);
        EXPECT_EQ(media[0].mediaId, mediaId);
        EXPECT_EQ(media[0].panelName.str(), panel);
    }
};

TEST_F(ExportPageTest, ProposesANamePerMediumAndWritesEachArchiveAfterAskingToReplace) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(wizard_.RowCount(IDC_EXPORT_LIST), 2);
    EXPECT_EQ(wizard_.Cell(IDC_EXPORT_LIST, 0, 0), "a_b_c.am1");
    EXPECT_EQ(wizard_.Cell(IDC_EXPORT_LIST, 0, 2), "a/b,c");
    EXPECT_EQ(wizard_.Cell(IDC_EXPORT_LIST, 1, 0), "Second.am1");
    const MediaList& selected = *Params().GetMediaList(kParamSelectedMedia);
    EXPECT_EQ(wizard_.Cell(IDC_EXPORT_LIST, 1, 1), selected[1].mediaName.str());
    // Each row carries the id of its medium, which stays right however the name in the row is
    // edited.
    EXPECT_EQ(Page().m_archiveList.GetItemData(1), 0xFF02u);
    EXPECT_EQ(wizard_.Text(IDC_EXPORT_FOLDER), DesktopFolder().str());
    EXPECT_EQ(wizard_.Text(IDC_PAGE_TITLE), LoadedText(IDS_EXPORT_TITLE));

    const std::string target = MakeScratchFolder("target");
    // The folder is given without its trailing backslash here and with it in the next test; the
    // page has to cope with both.
    wizard_.SetText(IDC_EXPORT_FOLDER, target.substr(0, target.size() - 1));
    SetName(1, "second copy.am1");
    // Only the second name already exists, so one replacement question is expected, and it must
    // quote the edited name and not the proposed one.
    WriteFileBytes(target + "second copy.am1", "old");
    // Two answers for two boxes, in this order: the question about replacing, then the notice that
    // the export is done.
    seams_.AnswerMessageBox(IDOK);
    seams_.AnswerMessageBox(IDOK);
    wizard_.Click(IDC_EXPORT_SAVE);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA)) << BoxTexts(seams_);

    const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, LoadedFormat(IDS_EXPORT_OVERWRITE, "second copy.am1"));
    EXPECT_EQ(boxes[0].caption, LoadedText(IDS_CAPTION_WARNING));
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_EQ(boxes[1].text, LoadedText(IDS_EXPORT_DONE));
    EXPECT_EQ(boxes[1].caption, LoadedText(IDS_CAPTION_NOTICE));
    EXPECT_EQ(boxes[1].style, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    ExpectArchiveOf(target + "a_b_c.am1", 0xFF01, 10, "a/b,c");
    ExpectArchiveOf(target + "second copy.am1", 0xFF02, 11, "Second");
    // The reference is to the list kept in the parameters, so it shows what the export changed:
    // the medium now names the archive it was written to.
    EXPECT_EQ(selected[0].sourcePath.str(), target + "a_b_c.am1");
    EXPECT_TRUE(IsWindowEnabled(wizard_.Frame().m_hWnd)) << "enabled again after the export";
}

TEST_F(ExportPageTest, DecliningTheReplacementWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string target = MakeScratchFolder("target");
    wizard_.SetText(IDC_EXPORT_FOLDER, target);
    // The clash is on the first row; the second name is free, which makes it the telling one
    // below.
    WriteFileBytes(target + "a_b_c.am1", "old");
    seams_.AnswerMessageBox(IDCANCEL);
    wizard_.Click(IDC_EXPORT_SAVE);
    wizard_.Pump(50);
    ASSERT_EQ(seams_.MessageBoxes().size(), 1u);
    EXPECT_EQ(ReadFileBytes(target + "a_b_c.am1"), "old");
    // Declining gives up the whole export and not just the file asked about, so the archive
    // without a clash is not written either.
    EXPECT_FALSE(PathExists(target + "Second.am1"));
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_SAVE_AM1);
}

TEST_F(ExportPageTest, AnUnusableNameOrFolderStopsSaveOnIt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string target = MakeScratchFolder("target");
    // Each case breaks one rule and keeps the others, so the text of the box shows which check
    // stopped Save. The text is also what names the case in a failure's message.
    const struct {
        std::string folder;
        std::vector<std::string> names;
        std::string text;
        int row; // -1: the folder gets the focus
    } cases[] = {
        {target + "missing", {"a.am1", "b.am1"}, LoadedText(IDS_EXPORT_FOLDER_MISSING), -1},
        {target, {"x.am1", "X.am1"}, LoadedFormat(IDS_EXPORT_NAME_TWICE, "X.am1"), 1},
        {target, {"a\\..\\x.am1", "b.am1"}, LoadedText(IDS_EXPORT_NAME_BAD_CHAR), 0},
        {target, {"b.am1", "CON.am1"}, LoadedFormat(IDS_EXPORT_NAME_UNUSABLE, "CON.am1"), 1},
        {target, {"x.amf", "b.am1"}, LoadedText(IDS_EXPORT_NOT_AM1), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A recorder for each case starts with no boxes, so the count of one holds for this case
        // alone.
        SeamRecorder seams;
        wizard_.SetText(IDC_EXPORT_FOLDER, c.folder);
        for (size_t row = 0; row < c.names.size(); ++row)
            SetName(static_cast<int>(row), c.names[row]);
        // The row selected beforehand is a different one from the row expected to fail: row 1 when
        // row 0 is bad, otherwise row 0. The selection found afterwards must therefore have been
        // moved by the page.
        wizard_.SelectRows(IDC_EXPORT_LIST, {c.row == 0 ? 1 : 0});
        wizard_.Click(IDC_EXPORT_SAVE);
        wizard_.Pump(50);
        ASSERT_EQ(seams.MessageBoxes().size(), 1u);
        EXPECT_EQ(seams.MessageBoxes()[0].text, c.text);
        EXPECT_EQ(seams.MessageBoxes()[0].caption, LoadedText(IDS_CAPTION_WARNING));
        if (c.row < 0) {
            EXPECT_EQ(GetFocus(), wizard_.Control(IDC_EXPORT_FOLDER));
        } else {
            // The bad row is the only one selected and the list has the focus, so the operator can
            // correct the name at once.
            EXPECT_EQ(wizard_.SelectedRows(IDC_EXPORT_LIST), std::vector<int>{c.row});
            EXPECT_EQ(GetFocus(), wizard_.Control(IDC_EXPORT_LIST));
        }
        // Nothing is written for the good name beside the bad one: the checks cover all rows
        // before the first archive is made.
        EXPECT_EQ(CountFiles(target), 0);
        EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_SAVE_AM1);
    }
}

// No message box answer is queued, and the hub must be reached all the same.
TEST_F(ExportPageTest, CancelGoesBackToTheHub) {
    ASSERT_NO_FATAL_FAILURE(Open());
    wizard_.Click(IDC_PAGE_CANCEL);
    EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA));
}

} // namespace
