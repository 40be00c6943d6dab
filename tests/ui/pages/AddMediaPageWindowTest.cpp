// The add-media page and its confirmation page in the program's main window, over the
// program's language library and a model of the test's own: the files a folder lists and
// their counts, the check spread over the selection, drops, the Adds that fail (two packages
// that replace the base media, another model's package, hostile packages, a second file that
// fails after an earlier Add was kept) with the application's state left as it was, and the
// confirmation page's Cancel and Next.
#include "ui/pages/DlgAddMediaConfirmation.h"
#include "ui/pages/DlgPageEditAddMedia.h"

#include "tests/app/MediaOpsFixture.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/IccProfileBuilder.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"

#include "app/ErrorMessage.h"
#include "app/ParamMap.h"
#include "app/StartUp.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ControlMessages.h"
#include "ui/WizardCaption.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

FixtureMedium Medium(uint32_t id, const char* name) {
    FixtureMedium m = MakeMedium(id, 3, static_cast<uint16_t>(id));
    m.panelName = name;
    m.clipName = std::string(name) + " paper";
    return m;
}

std::string Mini(const std::vector<FixtureMedium>& media, const std::string& date = "25/01/01",
                 const std::string& header = kFixtureHeaderId) {
    return MedFileBuilder()
        .HeaderId(header)
        .Kind('1')
        .CreatedDate(date)
        .Mit(MitOf(media))
        .Clip(ClipDataOfMedia(media))
        .Build();
}

// A package's archive version is the four characters at byte 35 of its header, outside the
// contents the checksum covers.
std::string WithVersion(std::string package, const std::string& four) {
    package.replace(35, 4, four);
    return package;
}

std::vector<std::string> PanelNames(const MediaList& list) {
    std::vector<std::string> names;
    for (const MediaEntry& e : list)
        names.push_back(e.panelName.str());
    return names;
}

// The files below the program folder that no test beside this one writes: the tests of this
// folder run side by side and write there under names of their own process's tag, and the
// folder's shared information file is written by whichever comes first.
std::set<std::string> OwnFilesBelowProgramFolder() {
    const std::string root = ProgramFolderFiles::Folder();
    std::set<std::string> all, own;
    FilesBelow(root, all);
    for (const std::string& file : all) {
        // Each entry is the path, a space and the size.
        const std::string path = file.substr(0, file.rfind(' '));
        const std::string top =
            path.substr(root.size(), path.find('\\', root.size()) - root.size());
        if (!ProgramFolderFiles::OfAnotherProcess(top) && top != ProgramFolderFiles::kInfoFile)
            own.insert(file);
    }
    return own;
}

// A drop of these paths as the shell hands it over.
HDROP MakeDrop(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& p : paths)
        list += p + '\0';
    list += '\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

const FixtureMedium kGlossy = Medium(0x0101, "Glossy");
const FixtureMedium kLuster = Medium(0x0102, "Luster");

class AddMediaPageTest : public testing::Test {
protected:
    void SetUp() override {
        SetWizardTitle("Road");
        model_.reset(new RoadModel(app_, MedOf({kGlossy, kLuster}), "Add Queue"));
        app_.m_infoFile.SetValue("PrinterPanelMax", "20");
        ASSERT_EQ(ReadMediaListFromMed(model_->BaseMedPath().c_str(), app_.Media().list,
                                       &app_.Media().names, nullptr, 2),
                  0);
        app_.Media().copy = app_.Media().list;
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
        folder_ = MakeScratchFolder("addfiles");
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_EDIT_MEDIA_LIST));
    }
    void TearDown() override {
        DeleteArchiveWorkFolder();
        SetWizardTitle("");
    }

    CDlgPageEditAddMedia& Page() {
        return *static_cast<CDlgPageEditAddMedia*>(wizard_.Frame().GetPage(IDD_PAGE_ADD_MEDIA));
    }
    // Page 146 listing folder.
    void OpenOn(const std::string& folder) {
        app_.GetParamMap()->SetParamString(kParamAddPath, folder.c_str());
        wizard_.Frame().GoToPage(IDD_PAGE_ADD_MEDIA);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_ADD_MEDIA));
    }
    std::vector<bool> Checks() {
        std::vector<bool> checks;
        for (int row = 0; row < wizard_.RowCount(IDC_ADD_FILES); ++row)
            checks.push_back(Page().m_fileList.GetCheck(row) != FALSE);
        return checks;
    }
    // A package that replaces the base media: its shared base ".med" and the model's folder.
    std::string SetUpPackage(const std::vector<FixtureMedium>& media,
                             const std::string& header = kFixtureHeaderId,
                             bool forThisModel = true) {
        ArchiveBuilder builder;
        if (forThisModel)
            builder.Add(model_->Name() + "\\readme.txt", "model");
        return builder.Kind('0')
            .HeaderId(header)
            .Add("common\\base.med", MedFileBuilder()
                                         .HeaderId(header)
                                         .CreatedDate("25/02/01")
                                         .Mit(MitOf(media))
                                         .Clip(ClipDataOfMedia(media))
                                         .Build())
            .Build();
    }
    std::string AddPackage(const std::vector<std::pair<std::string, std::string>>& files) {
        ArchiveBuilder builder;
        builder.Kind('1').HeaderId(kFixtureHeaderId);
        for (const auto& f : files)
            builder.Add(f.first, f.second);
        return builder.Build();
    }
    ArchiveItem Found(const std::string& name) {
        for (const ArchiveItem& item : Page().m_foundFiles)
            if (std::string(item.path.GetString()) == folder_ + name)
                return item;
        ADD_FAILURE() << name << " is not listed";
        return ArchiveItem();
    }
    // The application state an Add may change, as text.
    std::string State() {
        std::string s;
        for (const MediaEntry& e : app_.Media().list)
            s += e.panelName.str() + "@" + e.sourcePath.str() + ";";
        s += "|added " + std::to_string(app_.Media().added.size());
        for (const auto& list : app_.Media().archiveItems) {
            s += "|";
            for (const ArchiveItem& item : list)
                s += item.path.str() + ";";
        }
        s += "|names " + std::to_string(app_.Media().names.GetCount());
        const ParamStringList* doomed = app_.GetParamMap()->GetStringList(kParamDeleteMiniMed);
        s += "|delete " + std::to_string(doomed ? doomed->GetSize() : -1);
        s += "|version " +
             app_.FindPrinterModel(nullptr)->GetInfo().GetValue("MediaArcVersion").str();
        return s;
    }

    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    std::unique_ptr<RoadModel> model_;
    std::string folder_;
    RoadWizard wizard_{"AddMediaPage"};
};

TEST_F(AddMediaPageTest, TheFolderIsListedWithCountsAndTheSpreadOfAChange) {
    WriteFileBytes(folder_ + "setup.amf", SetUpPackage({kGlossy}));
    WriteFileBytes(folder_ + "add.amf",
                   AddPackage({{"common\\a.med", Mini({Medium(0x0201, "A")})}}));
    WriteFileBytes(folder_ + "mini.med", Mini({Medium(0x0203, "M")}));
    ASSERT_NO_FATAL_FAILURE(OpenOn(folder_));
    ASSERT_EQ(wizard_.RowCount(IDC_ADD_FILES), 3);
    EXPECT_EQ(wizard_.Cell(IDC_ADD_FILES, 0, 1), "setup.amf");
    EXPECT_EQ(wizard_.Cell(IDC_ADD_FILES, 0, 3), LoadedText(IDS_FILEKIND_SETUP_PACKAGE));
    EXPECT_EQ(wizard_.Cell(IDC_ADD_FILES, 1, 3), LoadedText(IDS_FILEKIND_PACKAGE));
    EXPECT_EQ(wizard_.Cell(IDC_ADD_FILES, 2, 1), "mini.med");
    EXPECT_EQ(wizard_.Cell(IDC_ADD_FILES, 2, 3), LoadedText(IDS_FILEKIND_MEDIAFILE));
    EXPECT_EQ(wizard_.Text(IDC_ADD_FILE_COUNT), "Files found: 3");
    EXPECT_EQ(wizard_.Text(IDC_ADD_CHECKED_COUNT), "Files selected: 3");
    EXPECT_EQ(wizard_.Text(IDC_ADD_LEFT_OUT), "") << "nothing left out";
    EXPECT_TRUE(wizard_.Enabled(IDC_ADD_ADD));
    EXPECT_FALSE(wizard_.Visible(IDC_ADD_UNUSED1));
    EXPECT_FALSE(wizard_.Visible(IDC_ADD_UNUSED2));

    // Space on a selected row: the other selected row follows; on a row not selected, only
    // that row changes.
    wizard_.SelectRows(IDC_ADD_FILES, {0, 1});
    wizard_.Key(IDC_ADD_FILES, VK_SPACE);
    wizard_.Pump(100);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(wizard_.Text(IDC_ADD_CHECKED_COUNT), "Files selected: 1");
    Page().m_fileList.SetCheck(2, FALSE);
    SendMessageA(wizard_.Page(), WM_LIST_CHECKCHANGED, IDC_ADD_FILES, 2);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(wizard_.Enabled(IDC_ADD_ADD));

    // An empty folder, through the browser.
    const std::string empty = MakeScratchFolder("nothing");
    seams_.ChooseFolder(empty);
    wizard_.Click(IDC_ADD_BROWSE);
    EXPECT_EQ(wizard_.Text(IDC_ADD_FOLDER), empty);
    EXPECT_EQ(wizard_.RowCount(IDC_ADD_FILES), 0);
    EXPECT_EQ(wizard_.Text(IDC_ADD_FILE_COUNT), "Files found: 0");
    EXPECT_FALSE(wizard_.Enabled(IDC_ADD_ADD));
}

// Files the list leaves out are named by why: another model's package or mini ".med" (an
// installed model's), and files that are damaged or no media file at all.
TEST_F(AddMediaPageTest, TheFilesLeftOutAreNamedByWhy) {
    c_printer_model other;
    ProgramFolderFiles files;
    const std::string otherName = ProgramFolderFiles::UniqueName("OtherModel");
    files.Write(otherName + "\\prn_info",
                InfoFileText({{"MEDHeader", "OTHRHEAD"}, {"BaseMEDName", "o.med"}}));
    ASSERT_NE(other.LoadModelInfo(otherName.c_str()), 0);
    app_.m_modelMap.SetAt(otherName.c_str(), other);
    WriteFileBytes(folder_ + "add.amf",
                   AddPackage({{"common\\a.med", Mini({Medium(0x0201, "A")})}}));
    WriteFileBytes(folder_ + "cut.amf", AddPackage({{"common\\a.med", "x"}}).substr(0, 100));
    WriteFileBytes(folder_ + "text.amf", "not a package");
    WriteFileBytes(folder_ + "text.med", "not a media file");
    WriteFileBytes(folder_ + "foreign.med", Mini({Medium(0x0203, "M")}, "25/01/01", "OTHRHEAD"));
    ASSERT_NO_FATAL_FAILURE(OpenOn(folder_));
    EXPECT_EQ(wizard_.RowCount(IDC_ADD_FILES), 1);
    // Each named on a line of its own with the reason the start gives for it, so that the
    // operator can find it: a text file is no package, a cut one is damaged.
    const auto line = [](const char* name, UINT why) {
        return "\r\n" + LoadedFormat(IDS_ADD_LEFT_FILE, name, LoadedText(why));
    };
    EXPECT_EQ(wizard_.Text(IDC_ADD_LEFT_OUT), LoadedText(IDS_ADD_LEFT_OUT) +
                                                  line("cut.amf", IDS_REFUSED_DAMAGED) +
                                                  line("foreign.med", IDS_ADD_LEFT_OTHER_MODEL) +
                                                  line("text.amf", IDS_REFUSED_NOT_PACKAGE) +
                                                  line("text.med", IDS_REFUSED_NOT_MEDIA_FILE));
}

TEST_F(AddMediaPageTest, ADroppedFileSelectsItsFolderAndDotNamesAreSkipped) {
    const std::string other = MakeScratchFolder("dropped");
    WriteFileBytes(other + "mini.med", Mini({Medium(0x0203, "M")}));
    WriteFileBytes(folder_ + ".hidden.med", Mini({Medium(0x0204, "H")}));
    ASSERT_NO_FATAL_FAILURE(OpenOn(MakeScratchFolder("start")));
    SendMessageA(wizard_.Page(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({folder_ + ".hidden.med", other + "mini.med"})),
                 0);
    EXPECT_EQ(wizard_.Text(IDC_ADD_FOLDER), other);
    EXPECT_EQ(wizard_.RowCount(IDC_ADD_FILES), 1);
    EXPECT_EQ(GetFocus(), wizard_.Control(IDC_ADD_FILES));
    // A folder is taken as it is.
    SendMessageA(wizard_.Page(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({folder_.substr(0, folder_.size() - 1)})), 0);
    EXPECT_EQ(wizard_.Text(IDC_ADD_FOLDER), folder_);
    EXPECT_EQ(Page().m_folders.GetCount(), 3);
}

TEST_F(AddMediaPageTest, RefusedAddsLeaveTheStateAsItWas) {
    WriteFileBytes(folder_ + "a_setup.amf", SetUpPackage({kGlossy}));
    WriteFileBytes(folder_ + "b_setup.amf", SetUpPackage({kLuster}));
    WriteFileBytes(folder_ + "c_foreign.amf", SetUpPackage({kGlossy}, "OTHRHEAD", false));
    const char* hostile[] = {"..\\x", "C:\\x", "\\x", "a/../../x"};
    for (int i = 0; i < 4; ++i)
        WriteFileBytes(
            folder_ + "h" + std::to_string(i) + ".amf",
            AddPackage({{"common\\ok.med", Mini({Medium(0x0201, "A")})}, {hostile[i], "hostile"}}));
    c_printer_model other;
    ProgramFolderFiles files;
    const std::string otherName = ProgramFolderFiles::UniqueName("OtherModel");
    files.Write(otherName + "\\prn_info",
                InfoFileText({{"MEDHeader", "OTHRHEAD"}, {"BaseMEDName", "o.med"}}));
    ASSERT_NE(other.LoadModelInfo(otherName.c_str()), 0);
    app_.m_modelMap.SetAt(otherName.c_str(), other);
    ASSERT_NO_FATAL_FAILURE(OpenOn(folder_));
    ASSERT_EQ(wizard_.RowCount(IDC_ADD_FILES), 7) << "another model's set-up package is listed";

    std::set<std::string> tempBefore;
    FilesBelow(ProcessTempFolder(), tempBefore);
    const std::set<std::string> programBefore = OwnFilesBelowProgramFolder();
    const std::string before = State();
    const struct {
        std::vector<std::string> files;
        int code;
    } cases[] = {
        {{"a_setup.amf", "b_setup.amf"}, 168},
        {{"c_foreign.amf"}, 149},
        {{"h0.amf"}, 167},
        {{"h1.amf"}, 167},
        {{"h2.amf"}, 167},
        {{"h3.amf"}, 167},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.front());
        std::vector<ArchiveItem> checked;
        for (const std::string& name : c.files)
            checked.push_back(Found(name));
        EXPECT_EQ(Page().AddFiles(checked), c.code);
        // The message names the file that stopped the Add (two set-up packages stop it before
        // any file is read).
        const CString cause = TakeFailureCause(c.code);
        if (c.code == 168)
            EXPECT_TRUE(cause.IsEmpty()) << cause.GetString();
        else
            EXPECT_GE(cause.Find(("\"" + c.files.back() + "\"").c_str()), 0) << cause.GetString();
        EXPECT_EQ(State(), before);
        EXPECT_TRUE(Page().m_addedMedia.empty());
    }
    std::set<std::string> tempAfter;
    FilesBelow(ProcessTempFolder(), tempAfter);
    EXPECT_EQ(tempAfter, tempBefore);
    EXPECT_EQ(OwnFilesBelowProgramFolder(), programBefore);
    EXPECT_EQ(GetFileAttributesA("C:\\x"), INVALID_FILE_ATTRIBUTES);

    // Through the button, the failure is told and the page stays.
    for (int row = 0; row < wizard_.RowCount(IDC_ADD_FILES); ++row)
        Page().m_fileList.SetCheck(row, row < 2);
    wizard_.Click(IDC_ADD_ADD);
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_ADD_MEDIA);
    ASSERT_FALSE(seams_.MessageBoxes().empty());
    EXPECT_EQ(seams_.MessageBoxes().back().caption, LoadedText(IDS_CAPTION_WARNING));
}

TEST_F(AddMediaPageTest, ASecondAddThatFailsKeepsTheFirstAndUndoesItsOwnChanges) {
    // The model's mini ".med" of Glossy is older than the set-up package's base media.
    WriteFileBytes(model_->Path(kModelAddedMiniMedFolder) + "\\old.med",
                   Mini({kGlossy}, "20/01/01"));
    WriteFileBytes(folder_ + "first.amf",
                   AddPackage({{"common\\first.med", Mini({Medium(0x0201, "First")})}}));
    WriteFileBytes(folder_ + "setup.amf", WithVersion(SetUpPackage({kGlossy, kLuster}), "0009"));
    WriteFileBytes(folder_ + "z_broken.amf", AddPackage({{"common\\bad.med", "not a media file"}}));
    ASSERT_NO_FATAL_FAILURE(OpenOn(folder_));

    ASSERT_EQ(Page().AddFiles({Found("first.amf")}), 0);
    EXPECT_EQ(PanelNames(app_.Media().list),
              (std::vector<std::string>{"Glossy", "Luster", "First"}));
    Page().m_chosenFiles.clear(); // kept by Next on the confirmation page
    const std::string kept = State();
    const std::vector<ArchiveItem> support = app_.Media().archiveItems[kItemsSupportFiles];
    ASSERT_FALSE(support.empty());

    // The set-up package alone fills the deletion list and raises the version...
    ASSERT_EQ(Page().AddFiles({Found("setup.amf")}), 0);
    ASSERT_EQ(app_.GetParamMap()->GetStringList(kParamDeleteMiniMed)->GetSize(), 1);
    EXPECT_EQ(app_.FindPrinterModel(nullptr)->GetInfo().GetValue("MediaArcVersion").str(), "0009");
    Page().RestoreMediaLists();
    EXPECT_EQ(State(), kept);

    // ... and with a broken package after it, all of that is undone.
    EXPECT_EQ(Page().AddFiles({Found("setup.amf"), Found("z_broken.amf")}), 167);
    EXPECT_EQ(TakeFailureCause(167).str(), LoadedFormat(IDS_CAUSE_FILE_REFUSED, "z_broken.amf",
                                                        LoadedText(IDS_REFUSED_NOT_MEDIA_FILE)));
    EXPECT_EQ(State(), kept);
    for (const ArchiveItem& item : support)
        EXPECT_NE(GetFileAttributesA(item.path), INVALID_FILE_ATTRIBUTES) << item.path.str();
}

TEST_F(AddMediaPageTest, MediaOfTheFirstFileComeFirstWhenAddedAtTheTop) {
    app_.m_infoFile.SetValue("miniMEDPosition", "1");
    WriteFileBytes(folder_ + "a.med", Mini({Medium(0x0201, "A")}));
    WriteFileBytes(folder_ + "b.med", Mini({Medium(0x0202, "B")}));
    WriteFileBytes(folder_ + "pack.amf",
                   AddPackage({{"common\\p1.med", Mini({Medium(0x0203, "P1")})},
                               {"common\\p2.med", Mini({Medium(0x0204, "P2")})}}));
    ASSERT_NO_FATAL_FAILURE(OpenOn(folder_));
    ASSERT_EQ(Page().AddFiles({Found("pack.amf"), Found("a.med"), Found("b.med")}), 0);
    EXPECT_EQ(PanelNames(app_.Media().list),
              (std::vector<std::string>{"P1", "P2", "A", "B", "Glossy", "Luster"}));
}

// The same medium from two files: the Add is refused, and the message names the medium and
// both files (a package by its own name, not by the file it unpacked).
TEST_F(AddMediaPageTest, TheSameMediumFromTwoFilesNamesTheMediumAndTheFiles) {
    WriteFileBytes(folder_ + "a.med", Mini({Medium(0x0201, "A")}));
    WriteFileBytes(folder_ + "pack.amf",
                   AddPackage({{"common\\p.med", Mini({Medium(0x0201, "A")})}}));
    ASSERT_NO_FATAL_FAILURE(OpenOn(folder_));
    const std::string before = State();
    ASSERT_EQ(Page().AddFiles({Found("pack.amf"), Found("a.med")}), 150);
    EXPECT_EQ(TakeFailureCause(150).str(),
              LoadedFormat(IDS_CAUSE_SAME_MEDIUM_TWICE, "A", "pack.amf", "a.med"));
    EXPECT_EQ(State(), before);
}

TEST_F(AddMediaPageTest, ConfirmationCancelUndoesAndComingBackChecksTheChosenFiles) {
    WriteFileBytes(folder_ + "a_setup.amf", SetUpPackage({Medium(0x0301, "Canvas")}));
    WriteFileBytes(folder_ + "b_add.amf",
                   AddPackage({{"common\\p.icc", IccProfileBytes("")},
                               {"common\\q.icc", IccProfileBytes("Matte profile")}}));
    WriteFileBytes(folder_ + "mini.med", Mini({Medium(0x0203, "Mini")}));
    ASSERT_NO_FATAL_FAILURE(OpenOn(folder_));
    const std::string before = State();
    const std::vector<std::string> names = PanelNames(app_.Media().list);

    wizard_.SelectRows(IDC_ADD_FILES, {2});
    wizard_.Key(IDC_ADD_FILES, VK_SPACE); // the mini ".med" stays out
    wizard_.Pump(100);
    wizard_.Click(IDC_ADD_ADD);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_ADD_MEDIA_CONFIRMATION));
    EXPECT_EQ(PanelNames(app_.Media().list), (std::vector<std::string>{"Canvas"}));
    std::vector<std::string> lines;
    for (int row = 0; row < wizard_.RowCount(IDC_ADDCONF_LIST); ++row)
        lines.push_back(wizard_.Cell(IDC_ADDCONF_LIST, row, 0));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "- a_setup.amf [" + LoadedText(IDS_FILEKIND_SETUP_PACKAGE) + "]", "",
                         "- b_add.amf [" + LoadedText(IDS_FILEKIND_PACKAGE) + "]", "",
                         "     - ICC Profile", "", "          p.icc []", "",
                         "          q.icc [Matte profile]", ""}));

    wizard_.Click(IDC_ADDCONF_CANCEL);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_ADD_MEDIA));
    EXPECT_EQ(State(), before);
    EXPECT_EQ(PanelNames(app_.Media().list), names);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, true, false}));

    // Next keeps the addition and forgets the folder and the chosen files.
    wizard_.Click(IDC_ADD_ADD);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_ADD_MEDIA_CONFIRMATION));
    wizard_.Click(IDC_ADDCONF_NEXT);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));
    EXPECT_EQ(PanelNames(app_.Media().list), (std::vector<std::string>{"Canvas"}));
    EXPECT_EQ(app_.GetParamMap()->GetParam(kParamAddPath), nullptr);
    EXPECT_TRUE(Page().m_chosenFiles.empty());
}

TEST_F(AddMediaPageTest, BackForgetsTheFolderAndLeavesTheStateAlone) {
    WriteFileBytes(folder_ + "mini.med", Mini({Medium(0x0203, "Mini")}));
    ASSERT_NO_FATAL_FAILURE(OpenOn(folder_));
    const std::string before = State();
    wizard_.Click(IDC_ADD_BACK);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_EDIT_MEDIA_LIST));
    EXPECT_EQ(State(), before);
    EXPECT_EQ(app_.GetParamMap()->GetParam(kParamAddPath), nullptr);
    EXPECT_TRUE(Page().m_foundFiles.empty());
}

} // namespace
