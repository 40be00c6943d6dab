// The rename dialog of a media-list entry, the model choice, the version window and the
// paper-source choice from the program's language library, driven by the messages a user's
// typing and clicks send.
#include "ui/dialogs/DlgChangeMediaName.h"
#include "ui/dialogs/DlgSelectMediaType.h"
#include "ui/dialogs/DlgSelectModel.h"
#include "ui/dialogs/DlgVersionInfo.h"

#include "tests/support/ClipBuilders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"
#include "tests/ui/dialogs/DialogDriving.h"

#include "app/MediaNames.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// What typing does: the edit's text changes and the dialog hears EN_CHANGE.
void Type(HWND dialog, int id, const std::string& text) {
    // A single-line edit sends EN_CHANGE to its parent by itself when its text is set, so no
    // WM_COMMAND is sent here. A combo box behaves differently: CB_SETCURSEL notifies nobody,
    // which is why Choose sends CBN_SELCHANGE by hand.
    SetDlgItemTextA(dialog, id, text.c_str());
}

// Enter in a dialog whose default button is disabled comes as IDOK.
void PressEnter(HWND dialog) {
    // Sent to the dialog rather than to the button, because a disabled button ignores BM_CLICK and
    // the dialog's own guard would never be reached.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Saves a picture of the dialog. Nothing compares the picture with an earlier one; the check is
// only that saving it worked.
void Screenshot(HWND dialog, const char* name) {
    // Held until the function returns, so that showing, painting and saving all happen under the
    // one lock.
    DisplayFocusLock lock;
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    // UpdateWindow paints the dialog's own area at once, but the child controls have WM_PAINT
    // messages of their own. Pumping before the capture lets them draw.
    PumpMessages(dialog);
    EXPECT_TRUE(SaveWindowScreenshot(dialog, std::string(VLR_TEST_RES_DIR) + name));
}

// One id serves as both media id and CLIP media id. The changed marks and noClipRecord are left as
// MediaEntry sets them, and the tests count on the marks starting at 0.
MediaEntry Entry(uint32_t mediaId, const char* name, const char* panelName) {
    MediaEntry e;
    e.mediaId = mediaId;
    e.clipMediaId = mediaId;
    e.mediaName = name;
    e.panelName = panelName;
    return e;
}

// Sets up a language, a panel name limit of 20, a name table and a list of three entries, then
// drives a modeless dialog over that list. The members are destroyed in reverse order, so the
// dialog object goes before the list it points to and before the application object.
class RenameDialogTest : public testing::Test {
protected:
    RenameDialogTest() {
        app_.m_uiLanguage = 2;
        app_.m_infoFile.SetValue(kInfoPrinterPanelMax, "20");
        // The table's English names: trailing blanks to be cut for 0x11, "unknown" and no
        // panel name for 0x12; nothing at all for 0x13.
        MediaNameDefRow glossy = MakeMediaNameDefRow(u"0x0011", u"Glossy");
        // With language 2 the tests expect Reset to take the media name from names[1] and the
        // panel name from names[10], so only these two columns are filled for each row.
        glossy.names[1] = u"Glossy Photo  ";
        glossy.names[10] = u"GLOSSY \t";
        MediaNameDefRow matte = MakeMediaNameDefRow(u"0x0012", u"Matte");
        matte.names[1] = u"unknown";
        matte.names[10] = u"";
        const std::string bytes = MediaNameDefBytes({glossy, matte});
        app_.Media().names.ParseMediaNameDef(bytes.data(), bytes.size());
        // The positions given to Open are indexes into this list: 0 has usable table names, 1 has
        // a row with unusable ones, and 2 has no row.
        list_ = {Entry(0x11, "My Glossy", "MY GLOSSY"), Entry(0x12, "Matte Paper", "MATTE"),
                 Entry(0x13, "Canvas", "CANVAS")};
    }
    // A dialog of its own each time: a dialog object keeps its last result.
    void Open(int position) {
        dialog_ = std::make_unique<CDlgChangeMediaName>();
        // The dialog gets the address of list_, so an accepted rename shows up directly in the
        // fixture's list. The target has to be set before Create, which fills the controls from
        // it.
        dialog_->SetTarget(&list_, position);
        ASSERT_TRUE(dialog_->Create(IDD_CHANGE_MEDIA_NAME, nullptr));
        hwnd_ = dialog_->m_hWnd;
    }
    // Runs while the fixture's members still exist, so the window is gone before the dialog
    // object, the list and the resources are destroyed. dialog_ is null if a test never got as far
    // as Open.
    void TearDown() override {
        if (dialog_)
            dialog_->DestroyWindow();
    }

    ProgramResources resources_;
    SeamRecorder seams_;
    CVelloraApp app_;
    MediaList list_;
    std::unique_ptr<CDlgChangeMediaName> dialog_;
    HWND hwnd_ = nullptr;
};

// Other text is typed before Reset, so the names read afterwards can only come from the table:
// "Glossy Photo  " gives "Glossy Photo", and "GLOSSY \t" loses its blank and its tab.
TEST_F(RenameDialogTest, OpensWithTheEntrysNamesAndResetTakesTheTablesNames) {
    Open(0);
    EXPECT_EQ(ControlText(hwnd_, IDC_RENAME_NAME), "My Glossy");
    EXPECT_EQ(ControlText(hwnd_, IDC_RENAME_PANEL_NAME), "MY GLOSSY");
    EXPECT_TRUE(Enabled(hwnd_, IDC_RENAME_NAME));
    EXPECT_TRUE(Enabled(hwnd_, IDC_RENAME_NAME_LABEL));
    EXPECT_TRUE(Enabled(hwnd_, IDC_RENAME_OK));
    Type(hwnd_, IDC_RENAME_NAME, "Something");
    Click(hwnd_, IDC_RENAME_RESET);
    // The UI language's names, without their trailing blanks.
    EXPECT_EQ(ControlText(hwnd_, IDC_RENAME_NAME), "Glossy Photo");
    EXPECT_EQ(ControlText(hwnd_, IDC_RENAME_PANEL_NAME), "GLOSSY");
}

TEST_F(RenameDialogTest, ResetFallsBackToTheCurrentNames) {
    struct Case {
        int position;
        const char* why;
    };
    for (const Case& c : {Case{1, "\"unknown\" and an empty panel name"}, Case{2, "no record"}}) {
        SCOPED_TRACE(c.why);
        // An ASSERT inside Open only leaves Open, so the caller has to check for it. Otherwise the
        // loop would go on with a window that was not created.
        ASSERT_NO_FATAL_FAILURE(Open(c.position));
        const std::string name = list_[c.position].mediaName.str();
        const std::string panel = list_[c.position].panelName.str();
        // Both edits are moved away from the entry's names first; a Reset that did nothing would
        // otherwise pass.
        Type(hwnd_, IDC_RENAME_NAME, "Other");
        Type(hwnd_, IDC_RENAME_PANEL_NAME, "OTHER");
        Click(hwnd_, IDC_RENAME_RESET);
        EXPECT_EQ(ControlText(hwnd_, IDC_RENAME_NAME), name);
        EXPECT_EQ(ControlText(hwnd_, IDC_RENAME_PANEL_NAME), panel);
        // The next Open replaces the dialog object, so its window has to be closed before that.
        dialog_->DestroyWindow();
    }
}

// A name of nothing but blanks or tabs counts as empty, in either field. Such input is refused
// silently by the disabled button, without a message box. Blanks around real text are no obstacle:
// " x " enables OK.
TEST_F(RenameDialogTest, BlankNamesKeepOkDisabled) {
    Open(0);
    const std::vector<std::pair<std::string, std::string>> blanks = {
        {"", "PANEL"}, {"   ", "PANEL"}, {"Name", ""}, {"Name", " \t "}};
    for (const auto& [name, panel] : blanks) {
        Type(hwnd_, IDC_RENAME_NAME, name);
        Type(hwnd_, IDC_RENAME_PANEL_NAME, panel);
        EXPECT_FALSE(Enabled(hwnd_, IDC_RENAME_OK)) << "[" << name << "] [" << panel << "]";
        // A click would not arrive at the disabled button, so this checks the dialog's handling of
        // IDOK itself. A result of -1 means that the dialog has not ended.
        PressEnter(hwnd_);
        EXPECT_EQ(dialog_->GetModalResult(), -1) << "Enter does not get past a disabled OK";
    }
    EXPECT_TRUE(seams_.MessageBoxes().empty());
    Type(hwnd_, IDC_RENAME_NAME, " x ");
    Type(hwnd_, IDC_RENAME_PANEL_NAME, "X");
    EXPECT_TRUE(Enabled(hwnd_, IDC_RENAME_OK));
    // Typing alone changes nothing in the list; only an accepted OK does.
    EXPECT_EQ(list_[0].mediaName.str(), "My Glossy");
}

// All cases run in one dialog: each refusal leaves it open, and the next round types over both
// names.
TEST_F(RenameDialogTest, EachRefusalNamesItsCauseAndSelectsTheFailingName) {
    // 33 bytes, one more than the limit of 32. The last byte differs from the others, so the
    // expected "Z" in the message proves that it names the first byte beyond the limit.
    const std::string name33 = std::string(32, 'n') + "Z";
    struct Case {
        std::string name, panel;
        std::string message;
        int focus;
    };
    // "GLOSSY PHOTO 12345678" has 6 + 1 + 5 + 1 + 8 = 21 bytes, so with a limit of 20 the first
    // byte too many is the "8". "Canvas" and "CANVAS" are the names of entry 2, which makes them
    // duplicates for entry 0. The last column is the control that has to get the focus.
    const Case cases[] = {
        {"Glossy*", "GLOSSY", LoadedFormat(IDS_NAME_BAD_CHAR, "*"), IDC_RENAME_NAME},
        {name33, "GLOSSY", LoadedFormat(IDS_NAME_TOO_LONG, Text(IDS_NAME_FIELD_MEDIA), 32, "Z"),
         IDC_RENAME_NAME},
        {"Canvas", "GLOSSY", Text(IDS_NAME_USED), IDC_RENAME_NAME},
        // The media name is checked first: both wrong, the name's fault is shown.
        {"Glossy!", "GLOSSY!", LoadedFormat(IDS_NAME_BAD_CHAR, "!"), IDC_RENAME_NAME},
        {"Glossy", "GLOSSY?", LoadedFormat(IDS_NAME_BAD_CHAR, "?"), IDC_RENAME_PANEL_NAME},
        {"Glossy", "GLOSSY PHOTO 12345678",
         LoadedFormat(IDS_NAME_TOO_LONG, Text(IDS_NAME_FIELD_PANEL), 20, "8"),
         IDC_RENAME_PANEL_NAME},
        {"Glossy", "CANVAS", Text(IDS_NAME_USED), IDC_RENAME_PANEL_NAME},
    };
    // Taken before the window is shown and kept through every round, because the GetFocus check
    // only holds while this window is the active one.
    DisplayFocusLock lock;
    Open(0);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.panel);
        // The recorder collects the boxes of all rounds, so each round compares with the count
        // before its click: exactly one more is expected.
        const size_t shown = seams_.MessageBoxes().size();
        Type(hwnd_, IDC_RENAME_NAME, c.name);
        Type(hwnd_, IDC_RENAME_PANEL_NAME, c.panel);
        Click(hwnd_, IDC_RENAME_OK);
        const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
        // Has to be an ASSERT: without a recorded box, the calls to back() below would read from
        // an empty vector.
        ASSERT_EQ(boxes.size(), shown + 1);
        EXPECT_EQ(boxes.back().text, c.message);
        EXPECT_EQ(boxes.back().caption, Text(IDS_CAPTION_WARNING));
        EXPECT_EQ(boxes.back().style, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(boxes.back().owner, hwnd_);
        EXPECT_EQ(dialog_->GetModalResult(), -1) << "the dialog stays open";
        HWND failing = GetDlgItem(hwnd_, c.focus);
        EXPECT_EQ(GetFocus(), failing);
        // The starting values are the opposite of a pass. If EM_GETSEL did not fill them in, start
        // would stay 1 and end 0, and both checks would fail.
        DWORD start = 1, end = 0;
        SendMessageA(failing, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, static_cast<DWORD>(ControlText(hwnd_, c.focus).size()));
        EXPECT_EQ(list_[0].mediaName.str(), "My Glossy");
        EXPECT_EQ(list_[0].panelName.str(), "MY GLOSSY");
    }
}

// Three rounds on entry 1, each with a new dialog over the same list, so that every round starts
// from what the one before has stored.
TEST_F(RenameDialogTest, OkStoresTheNamesAsTypedAndMarksTheChangedOnes) {
    Open(1);
    // Its own names pass: the entry is not compared with itself.
    Click(hwnd_, IDC_RENAME_OK);
    EXPECT_EQ(dialog_->GetModalResult(), IDOK);
    EXPECT_EQ(list_[1].mediaNameChanged, 0);
    EXPECT_EQ(list_[1].panelNameChanged, 0);
    dialog_->DestroyWindow();

    Open(1);
    // 32 bytes and 20 bytes: just within the limits; the blanks around them stay.
    const std::string name32 = " " + std::string(30, 'm') + " ";
    // 1 + 30 + 1 = 32 bytes. The blanks count towards the limit and are stored, although a name of
    // blanks alone would be refused.
    Type(hwnd_, IDC_RENAME_NAME, name32);
    Click(hwnd_, IDC_RENAME_OK);
    EXPECT_EQ(dialog_->GetModalResult(), IDOK);
    EXPECT_EQ(list_[1].mediaName.str(), name32);
    EXPECT_EQ(list_[1].mediaNameChanged, 1);
    EXPECT_EQ(list_[1].panelNameChanged, 0) << "the panel name was not changed";
    dialog_->DestroyWindow();

    Open(1);
    // 5 + 1 + 5 + 1 + 8 = 20 bytes, the longest panel name allowed here. The media name is left as
    // the second round stored it.
    Type(hwnd_, IDC_RENAME_PANEL_NAME, "MATTE PAPER 12345678");
    Click(hwnd_, IDC_RENAME_OK);
    EXPECT_EQ(dialog_->GetModalResult(), IDOK);
    EXPECT_EQ(list_[1].panelName.str(), "MATTE PAPER 12345678");
    EXPECT_EQ(list_[1].panelNameChanged, 1);
    EXPECT_EQ(list_[1].mediaNameChanged, 1) << "a mark is never taken back";
    // The other entries are as they were.
    EXPECT_EQ(list_[0].mediaName.str(), "My Glossy");
    EXPECT_EQ(list_[2].panelName.str(), "CANVAS");
    dialog_->DestroyWindow();

    // Media names are compared with media names, panel names with panel names.
    Open(2);
    // Entry 2 takes the two names of entry 0 crosswise. This also shows that case matters in the
    // comparison: "MY GLOSSY" is accepted although entry 0 has the media name "My Glossy".
    Type(hwnd_, IDC_RENAME_NAME, "MY GLOSSY");
    Type(hwnd_, IDC_RENAME_PANEL_NAME, "My Glossy");
    Click(hwnd_, IDC_RENAME_OK);
    EXPECT_TRUE(seams_.MessageBoxes().empty());
    EXPECT_EQ(dialog_->GetModalResult(), IDOK);
    EXPECT_EQ(list_[2].mediaName.str(), "MY GLOSSY");
    EXPECT_EQ(list_[2].panelName.str(), "My Glossy");
}

// The media name is locked for such an entry. Reset leaves it alone even though the table has
// "Glossy Photo" for 0x11, and OK neither checks nor marks it, while the panel name is reset,
// stored and marked as usual.
TEST_F(RenameDialogTest, AnEntryWithoutClipRecordChangesOnlyItsPanelName) {
    // Two media without CLIP record share the name of dashes: the name is not checked.
    for (size_t i : {0u, 2u}) {
        list_[i].noClipRecord = 1;
        list_[i].mediaName = kNoClipMediaName;
    }
    Open(0);
    EXPECT_FALSE(Enabled(hwnd_, IDC_RENAME_NAME));
    EXPECT_FALSE(Enabled(hwnd_, IDC_RENAME_NAME_LABEL));
    EXPECT_EQ(ControlText(hwnd_, IDC_RENAME_NAME), kNoClipMediaName);
    Type(hwnd_, IDC_RENAME_PANEL_NAME, "OTHER");
    Click(hwnd_, IDC_RENAME_RESET);
    EXPECT_EQ(ControlText(hwnd_, IDC_RENAME_NAME), kNoClipMediaName);
    EXPECT_EQ(ControlText(hwnd_, IDC_RENAME_PANEL_NAME), "GLOSSY");
    Type(hwnd_, IDC_RENAME_PANEL_NAME, "NO CLIP");
    Click(hwnd_, IDC_RENAME_OK);
    EXPECT_TRUE(seams_.MessageBoxes().empty());
    EXPECT_EQ(dialog_->GetModalResult(), IDOK);
    EXPECT_EQ(list_[0].mediaName.str(), kNoClipMediaName);
    EXPECT_EQ(list_[0].mediaNameChanged, 0);
    EXPECT_EQ(list_[0].panelName.str(), "NO CLIP");
    // The rebuild of the media file writes a panel name only when it is marked.
    EXPECT_EQ(list_[0].panelNameChanged, 1);
}

TEST_F(RenameDialogTest, CancelLeavesTheListAlone) {
    Open(0);
    // A copy taken before any typing, so the whole list can be compared and not just the entry
    // being renamed.
    const MediaList before = list_;
    Type(hwnd_, IDC_RENAME_NAME, "New");
    Type(hwnd_, IDC_RENAME_PANEL_NAME, "NEW");
    Click(hwnd_, IDC_RENAME_CANCEL);
    EXPECT_EQ(dialog_->GetModalResult(), IDCANCEL);
    EXPECT_TRUE(list_ == before);
    EXPECT_EQ(list_[0].mediaNameChanged, 0);
}

TEST_F(RenameDialogTest, Screenshot) {
    Open(0);
    Screenshot(hwnd_, "ChangeMediaName.bmp");
}

// Opens the model choice over a given list of names. The result is read from the dialog object,
// which stays alive after the dialog has ended.
class SelectModelTest : public testing::Test {
protected:
    void Open(const std::vector<CString>& names) {
        dialog_ = std::make_unique<c_dlg_select_model>(names);
        ASSERT_TRUE(dialog_->Create(IDD_SELECT_MODEL, nullptr));
        hwnd_ = dialog_->m_hWnd;
    }
    void TearDown() override {
        if (dialog_)
            dialog_->DestroyWindow();
    }
    ProgramResources resources_;
    std::unique_ptr<c_dlg_select_model> dialog_;
    HWND hwnd_ = nullptr;
};

// The order tells given order from sorted order: sorted as text, "VJ-1628" would come before
// "VJ-628". The first model is selected in the list from the start, but GetSelectedModel stays
// empty until OK takes the selection over.
TEST_F(SelectModelTest, OffersTheModelsInOrderAndOkTakesTheChosenOne) {
    Open({"VJ-628", "VJ-1628", "VJ-2628"});
    EXPECT_EQ(Items(hwnd_, IDC_MODEL_LIST),
              (std::vector<std::string>{"VJ-628", "VJ-1628", "VJ-2628"}));
    EXPECT_EQ(Selected(hwnd_, IDC_MODEL_LIST), "VJ-628");
    EXPECT_TRUE(dialog_->GetSelectedModel().IsEmpty());
    Choose(hwnd_, IDC_MODEL_LIST, "VJ-1628");
    Click(hwnd_, IDOK);
    EXPECT_EQ(dialog_->GetModalResult(), IDOK);
    EXPECT_EQ(dialog_->GetSelectedModel().str(), "VJ-1628");
}

// The second model is chosen in the list before Cancel, so an empty result shows that the
// selection was dropped and not merely that none was made.
TEST_F(SelectModelTest, CancelChoosesNothing) {
    Open({"VJ-628", "VJ-1628"});
    Choose(hwnd_, IDC_MODEL_LIST, "VJ-1628");
    Click(hwnd_, IDCANCEL);
    EXPECT_EQ(dialog_->GetModalResult(), IDCANCEL);
    EXPECT_TRUE(dialog_->GetSelectedModel().IsEmpty());
}

TEST_F(SelectModelTest, Screenshot) {
    Open({"VJ-628", "VJ-1628"});
    Screenshot(hwnd_, "SelectModel.bmp");
}

// A model folder in the program folder with its "prn_info" and base ".med", and the
// program information file's model version.
class VersionDialogTest : public testing::Test {
protected:
    // The files have to be in place before LoadModelInfo reads the folder, and the model and its
    // version have to be set before Create fills the window. An empty med writes no base.med,
    // although prn_info still names one; loading the model has to succeed even then.
    void Open(const std::string& med) {
        modelName_ = ProgramFolderFiles::UniqueName("VersionModel");
        files_.Write(modelName_ + "\\prn_info", InfoFileText({{"DriverName", "Orvik VJ-628"},
                                                              {"BaseMEDName", "base.med"},
                                                              {"MediaArcVersion", "07"}}));
        if (!med.empty())
            files_.Write(modelName_ + "\\base.med", med);
        ASSERT_NE(model_.LoadModelInfo(modelName_.c_str()), 0);
        app_.m_infoFile.SetValue("ModelVersion", "1.2");
        // The dialog is given the address of model_, which is declared before dialog_ and
        // therefore outlives it.
        dialog_ = std::make_unique<CDlgVersionInfo>(&model_);
        ASSERT_TRUE(dialog_->Create(IDD_VERSION_INFO, nullptr));
        hwnd_ = dialog_->m_hWnd;
    }
    void TearDown() override {
        if (dialog_)
            dialog_->DestroyWindow();
    }
    // Whole CLIP data (as ClipDataOf makes it) with header texts of its own.
    static std::string Clip() {
        ClipFileBuilder file;
        // The three header texts are all different, so each can be recognised in the window: "A1B"
        // and "042" appear together as "A1B (042)", and "REL20250" has a line of its own.
        file.Text12("A1B").Text15("REL20250").SaveCounter("042");
        file.Blocks().Block(1, 1, "blk1").Records({ClipRecordBuilder().Id(0x10).Build()});
        for (int n = 3; n <= 18; ++n)
            file.Blocks().Block(n, 0, "");
        file.Blocks().Languages({"EN"});
        return file.Build();
    }

    ProgramResources resources_;
    CVelloraApp app_;
    ProgramFolderFiles files_;
    std::string modelName_;
    c_printer_model model_;
    std::unique_ptr<CDlgVersionInfo> dialog_;
    HWND hwnd_ = nullptr;
};

TEST_F(VersionDialogTest, ShowsTheProgramAndEveryPartOfTheMediaFile) {
    // Built separately because the expected checksum is taken from the first two bytes of this
    // same image.
    const std::string mit = MitImageBuilder().MitText("M205").Build();
    Open(MedFileBuilder().Region("JP").CreatedDate("25/01/05").Mit(mit).Clip(Clip()).Build());
    // "1.2" from the program information file and "07" from the model's prn_info are joined
    // without a separator to "1.207".
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_MODEL), "1.207 x64");
    // The test program's version resource says 3.0.5.0.
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_PROGRAM), "3.05");
    // Not yet applied to a printer (header byte 79 is 0): the region in brackets.
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_MEDIA_FILE), "[JP] 25/01/05");
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_CLIP), "A1B (042)");
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_CLIP_TEXT), "REL20250");
    char checksum[8];
    // The casts matter because char may be signed: a byte such as 0xA5 would be widened to a
    // negative int and printed as FFFFFFA5 instead of A5. Four digits and the terminator fit into
    // the 8 bytes.
    snprintf(checksum, sizeof checksum, "%02X%02X", static_cast<uint8_t>(mit[0]),
             static_cast<uint8_t>(mit[1]));
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_MIT), std::string("M205 (") + checksum + ")");
    EXPECT_NE(std::string(checksum), "0000") << "a checksum that shows which bytes it came from";
}

TEST_F(VersionDialogTest, AnAppliedMediaFileShowsItsRegionPlain) {
    Open(MedFileBuilder().Region("EU").CreatedDate("24/12/31").AppliedMark(1).Build());
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_MEDIA_FILE), "EU 24/12/31");
}

// The CLIP line keeps its brackets: it is the pattern of "A1B (042)" with both texts empty. The
// date and the MIT text are not set here, so they are the builder's own defaults.
TEST_F(VersionDialogTest, WithoutClipDataItsLinesStayEmpty) {
    Open(MedFileBuilder().Region("JP").Build());
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_CLIP), " ()");
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_CLIP_TEXT), "");
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_MEDIA_FILE), "[JP] 24/05/01");
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // checksum after it open.
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_MIT).rfind("V100 (", 0), 0u);
}

// The model and program versions do not depend on the media file, so they still have to appear
// when base.med does not exist.
TEST_F(VersionDialogTest, WithoutAMediaFileOnlyTheVersionsShow) {
    Open(std::string());
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_MODEL), "1.207 x64");
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_PROGRAM), "3.05");
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_MEDIA_FILE), "-") << "the template's text";
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_CLIP), " ()");
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_CLIP_TEXT), "");
    EXPECT_EQ(ControlText(hwnd_, IDC_VERSION_MIT), "");
}

TEST_F(VersionDialogTest, CloseEndsTheWindowAndNoWorkFileIsLeft) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // Counts the entries in the temp folder that match "~VL*". GetTempPathA ends the path with a
    // backslash, so the pattern can be appended directly. FindFirstFileA already delivers the
    // first match, hence the counting before FindNextFileA.
    auto workFiles = [&temp] {
        int count = 0;
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((std::string(temp) + "~VL*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do
                ++count;
            while (FindNextFileA(find, &found));
            FindClose(find);
        }
        return count;
    };
    // Compared with an earlier count rather than with zero, because the temp folder may already
    // hold files that match.
    const int before = workFiles();
    Open(MedFileBuilder().Clip(Clip()).Build());
    // Checked while the window is still open: any work file has to be gone once the dialog has
    // been created, not only after it closes.
    EXPECT_EQ(workFiles(), before);
    Click(hwnd_, IDC_VERSION_CLOSE);
    // The window has nothing to confirm, so its Close button ends it with the same result as
    // Cancel.
    EXPECT_EQ(dialog_->GetModalResult(), IDCANCEL);
}

TEST_F(VersionDialogTest, Screenshot) {
    Open(MedFileBuilder().Region("JP").Clip(Clip()).Build());
    Screenshot(hwnd_, "VersionInfo.bmp");
}

class SelectMediaTypeTest : public testing::Test {
protected:
    // The offered codes and the preset both have to be set before Create, which fills the list and
    // picks the first selection from them.
    void Open(const std::vector<uint16_t>& codes, uint16_t preset) {
        dialog_ = std::make_unique<CDlgSelectMediaType>();
        dialog_->SetCodeList(codes);
        dialog_->SetCode(preset);
        ASSERT_TRUE(dialog_->Create(IDD_SELECT_MEDIA_TYPE, nullptr));
        hwnd_ = dialog_->m_hWnd;
    }
    void TearDown() override {
        if (dialog_)
            dialog_->DestroyWindow();
    }
    ProgramResources resources_;
    std::unique_ptr<CDlgSelectMediaType> dialog_;
    HWND hwnd_ = nullptr;
};

// Code 7 has no name and is left out, which shifts the items: the front source is item 1 in the
// list but the third code given. The 101 expected at the end shows that the choice is mapped to
// its code and not to its position among the codes.
TEST_F(SelectMediaTypeTest, OnlyNamedSourcesAreOfferedAndOkWaitsForAChoice) {
    Open({201, 7, 101}, 0);
    EXPECT_EQ(
        Items(hwnd_, IDC_PAPER_SOURCE),
        (std::vector<std::string>{Text(IDS_PAPER_SOURCE_ROLL), Text(IDS_PAPER_SOURCE_FRONT)}));
    EXPECT_EQ(Selected(hwnd_, IDC_PAPER_SOURCE), "<none>");
    EXPECT_FALSE(Enabled(hwnd_, IDOK));
    // OK is disabled, so the IDOK goes straight to the dialog, which has to refuse it while
    // nothing is selected.
    PressEnter(hwnd_);
    EXPECT_EQ(dialog_->GetModalResult(), -1) << "no choice, nothing to confirm";
    Choose(hwnd_, IDC_PAPER_SOURCE, Text(IDS_PAPER_SOURCE_FRONT));
    EXPECT_TRUE(Enabled(hwnd_, IDOK));
    Click(hwnd_, IDOK);
    EXPECT_EQ(dialog_->GetModalResult(), IDOK);
    EXPECT_EQ(dialog_->GetCode(), 101);
}

TEST_F(SelectMediaTypeTest, AnOfferedPresetIsSelected) {
    struct Case {
        std::vector<uint16_t> codes;
        uint16_t preset;
        UINT selected; // 0: nothing
    };
    // The preset decides only while several named sources are offered. With {7, 201} and preset
    // 101, 7 drops out for want of a name and 201 is the only one left, so it is selected although
    // the preset asks for another. With {7} the list is empty and OK stays disabled.
    const Case cases[] = {
        {{201, 7, 101}, 101, IDS_PAPER_SOURCE_FRONT},
        {{18, 19, 201}, 19, IDS_PAPER_SOURCE_MANUAL},
        {{18, 19, 201}, 201, IDS_PAPER_SOURCE_ROLL},
        // Not among the named sources, or not offered: nothing selected.
        {{201, 7, 101}, 7, 0},
        {{201, 101}, 18, 0},
        // The only named source offered is the medium's, whatever the preset.
        {{201}, 0, IDS_PAPER_SOURCE_ROLL},
        {{7, 201}, 101, IDS_PAPER_SOURCE_ROLL},
        {{7}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        ASSERT_NO_FATAL_FAILURE(Open(c.codes, c.preset));
        EXPECT_EQ(Selected(hwnd_, IDC_PAPER_SOURCE), c.selected ? Text(c.selected) : "<none>");
        EXPECT_EQ(Enabled(hwnd_, IDOK), c.selected != 0);
        dialog_->DestroyWindow();
    }
}

// The codes are given in falling and rising order mixed, and the items have to keep that order.
// Choosing the second item has to return the second code, 18.
TEST_F(SelectMediaTypeTest, EachSourceKeepsItsOwnName) {
    Open({19, 18, 101, 201}, 0);
    EXPECT_EQ(
        Items(hwnd_, IDC_PAPER_SOURCE),
        (std::vector<std::string>{Text(IDS_PAPER_SOURCE_MANUAL), Text(IDS_PAPER_SOURCE_CUT),
                                  Text(IDS_PAPER_SOURCE_FRONT), Text(IDS_PAPER_SOURCE_ROLL)}));
    Choose(hwnd_, IDC_PAPER_SOURCE, Text(IDS_PAPER_SOURCE_CUT));
    Click(hwnd_, IDOK);
    EXPECT_EQ(dialog_->GetCode(), 18);
}

// The front source is chosen before Cancel, so the 201 read back shows that GetCode changes only
// with OK and not with the selection in the list.
TEST_F(SelectMediaTypeTest, CancelKeepsThePreset) {
    Open({201, 101}, 201);
    Choose(hwnd_, IDC_PAPER_SOURCE, Text(IDS_PAPER_SOURCE_FRONT));
    Click(hwnd_, IDCANCEL);
    EXPECT_EQ(dialog_->GetModalResult(), IDCANCEL);
    EXPECT_EQ(dialog_->GetCode(), 201);
}

TEST_F(SelectMediaTypeTest, Screenshot) {
    Open({201, 7, 101}, 201);
    Screenshot(hwnd_, "SelectMediaType.bmp");
}

} // namespace
