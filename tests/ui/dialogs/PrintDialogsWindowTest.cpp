// The ink test print's dialogs from the program's language library, driven by the messages a
// user's clicks send: the preparation dialog over the base medium's CLIP data of a model in
// the program folder, and the choice of the best pattern.
#include "ui/dialogs/DlgPrintPrepareInk.h"
#include "ui/dialogs/DlgSelectPrintLevel.h"

#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPrintFixtures.h"
#include "tests/support/TestResources.h"
#include "tests/ui/dialogs/DialogDriving.h"
#include "tests/ui/dialogs/TestPrintApp.h"

#include "device/TestPrint.h"
#include "app/TestPrintLayout.h"

#include "base/ProgramFolders.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Quality: "Fine" at 600 and 300 dpi, "Standard" at 300. Speed: "Fine" at 300, "Standard"
// at 600. Normal, with the other quality names: "Maximum" at 1200, "Standard" at 150.
std::vector<TestPrintPriority> Priorities(uint32_t speedFlags = 0) {
    // In each innermost pair the second number selects the resolution: 0, 1, 2 and 3 appear in the
    // dialog as 150, 300, 600 and 1200 dpi. So {1, 3} under quality 4 of the last priority becomes
    // "Maximum (1200 dpi)". That priority is the one carrying 0x100, and its items use the other
    // names.
    return {{4, 0, {{4, {{2, 2}, {1, 1}}}, {2, {{1, 1}}}}},
            {2, speedFlags, {{4, {{1, 1}}}, {2, {{2, 2}}}}},
            {1, 0x100, {{4, {{1, 3}}}, {1, {{1, 0}}}}}};
}

std::string BaseClip() {
    // The three media share the same tables and differ in one flag each, so a test can pin a
    // difference in the mode list on that flag: 0x400000 in the second medium's own flags, 0x10000
    // in the third one's speed priority.
    return BuildTestPrintClip({{0x0010, 1, Priorities()},
                               {0x0020, 0x400001, Priorities()},
                               {0x0030, 1, Priorities(0x10000)}});
}

// Each test calls Open itself, because the medium, level, CLIP data and paper source vary. The
// resources, the recorder and the application object are declared before the dialog, so they exist
// before it and outlive it.
class PrepareDialogTest : public testing::Test {
protected:
    // The model, level and media name are set before Create, since the window fills its title and
    // lists from them while it opens. Create returns with the window open, so a test can send
    // clicks and read the results in between.
    void Open(uint16_t medium = 0x0010, uint8_t level = 8, const std::string& clip = BaseClip(),
              uint16_t paperSource = 201) {
        ASSERT_NO_FATAL_FAILURE(app_.Set(clip, medium, paperSource));
        dialog_.SetLevel(level);
        dialog_.SetMediaName("Glossy Photo");
        ASSERT_TRUE(dialog_.Create(IDD_PRINT_PREPARE_INK, nullptr));
        hwnd_ = dialog_.m_hWnd;
    }
    void TearDown() override { dialog_.DestroyWindow(); }

    ProgramResources resources_;
    SeamRecorder seams_;
    TestPrintApp app_;
    CDlgPrintPrepareInk dialog_;
    HWND hwnd_ = nullptr;
    // File names are appended to this directly, so it has to end with a path separator.
    std::string folder_ = MakeScratchFolder("prepare");
};

TEST_F(PrepareDialogTest, OpensWithEveryPatternTheStandardImageAndTheMediumsModes) {
    Open();
    EXPECT_EQ(ControlText(hwnd_, IDC_PREPARE_TITLE),
              LoadedFormat(IDS_PREPARE_TITLE, "Glossy Photo " + Text(IDS_CHOICE_STANDARD)));
    EXPECT_EQ(ControlText(hwnd_, IDC_PREPARE_FIXED_TEXT), Text(IDS_PREPARE_FIXED));
    // All six boxes start checked, which matters to the other tests: a first click on a box
    // removes its pattern.
    for (int id : {IDC_PATTERN_BIT0, IDC_PATTERN_BIT1, IDC_PATTERN_BIT2, IDC_PATTERN_BIT3,
                   IDC_PATTERN_BIT4, IDC_PATTERN_BIT5})
        EXPECT_EQ(IsDlgButtonChecked(hwnd_, id), BST_CHECKED) << id;
    EXPECT_EQ(IsDlgButtonChecked(hwnd_, IDC_STANDARD_IMAGE), BST_CHECKED);
    EXPECT_FALSE(Enabled(hwnd_, IDC_IMAGE_PATH));
    EXPECT_FALSE(Enabled(hwnd_, IDC_BROWSE_IMAGE));
    EXPECT_TRUE(Enabled(hwnd_, IDC_PREPARE_START));
    EXPECT_EQ(Items(hwnd_, IDC_PRINT_MODE),
              (std::vector<std::string>{Text(IDS_PRIORITY_QUALITY), Text(IDS_PRIORITY_SPEED),
                                        Text(IDS_PRIORITY_NORMAL)}));
    EXPECT_EQ(Selected(hwnd_, IDC_PRINT_MODE), Text(IDS_PRIORITY_QUALITY));
    // The items follow the CLIP data's order: the two resolutions of quality 4 first, then the one
    // of quality 2. The default checked below is therefore the last item, not the first.
    EXPECT_EQ(Items(hwnd_, IDC_PRINT_RESOLUTION),
              (std::vector<std::string>{"Fine (600 dpi)", "Fine (300 dpi)", "Standard (300 dpi)"}));
    // Nothing chosen before: the standard quality.
    EXPECT_EQ(Selected(hwnd_, IDC_PRINT_RESOLUTION), "Standard (300 dpi)");
}

TEST_F(PrepareDialogTest, TitleNamesTheLevelCode) {
    Open();
    struct Case {
        uint8_t code;
        UINT text;
    };
    // The codes are single bits that run against the level numbers: level n has the code 64 >> n,
    // so level 5 is 2 and level 1 is 32. Code 8 would be level 3, which is named as the standard,
    // and 0 gets the same name.
    for (const Case& c :
         {Case{2, IDS_INK_LEVEL_5}, Case{4, IDS_INK_LEVEL_4}, Case{8, IDS_CHOICE_STANDARD},
          Case{16, IDS_INK_LEVEL_2}, Case{32, IDS_INK_LEVEL_1}, Case{0, IDS_CHOICE_STANDARD}}) {
        dialog_.SetLevel(c.code);
        // The window is already open, so the title has to be written again after each SetLevel.
        dialog_.InitTexts();
        EXPECT_EQ(ControlText(hwnd_, IDC_PREPARE_TITLE),
                  LoadedFormat(IDS_PREPARE_TITLE, "Glossy Photo " + Text(c.text)))
            << int(c.code);
    }
}

TEST_F(PrepareDialogTest, ModesFollowTheMediumsFlags) {
    struct Case {
        uint16_t medium;
        std::vector<std::string> modes;
    };
    const Case cases[] = {
        // High-speed media name their speed mode so.
        {0x0020,
         {Text(IDS_PRIORITY_QUALITY), Text(IDS_PRIORITY_SPEED_PLUS), Text(IDS_PRIORITY_NORMAL)}},
        // A priority flagged as not offered is left out.
        {0x0030, {Text(IDS_PRIORITY_QUALITY), Text(IDS_PRIORITY_NORMAL)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medium);
        ASSERT_NO_FATAL_FAILURE(Open(c.medium));
        EXPECT_EQ(Items(hwnd_, IDC_PRINT_MODE), c.modes);
        // The same dialog object opens a new window for the next medium, so the old one has to go
        // first. TearDown calls DestroyWindow once more after the last round.
        dialog_.DestroyWindow();
    }
}

TEST_F(PrepareDialogTest, StartNeedsAPatternAndAnImage) {
    Open();
    // Five of the six boxes are cleared here; bit 5 is left so that the next click is the one that
    // removes the last pattern.
    for (int id :
         {IDC_PATTERN_BIT0, IDC_PATTERN_BIT1, IDC_PATTERN_BIT2, IDC_PATTERN_BIT3, IDC_PATTERN_BIT4})
        Click(hwnd_, id);
    EXPECT_TRUE(Enabled(hwnd_, IDC_PREPARE_START)) << "one box is still checked";
    Click(hwnd_, IDC_PATTERN_BIT5);
    EXPECT_FALSE(Enabled(hwnd_, IDC_PREPARE_START));
    Click(hwnd_, IDC_OWN_IMAGE);
    EXPECT_FALSE(Enabled(hwnd_, IDC_PREPARE_START)) << "no pattern, whatever the image";
    Click(hwnd_, IDC_PATTERN_BIT2);
    // The own image with an empty path: no start; any text: start.
    EXPECT_TRUE(Enabled(hwnd_, IDC_IMAGE_PATH));
    EXPECT_TRUE(Enabled(hwnd_, IDC_BROWSE_IMAGE));
    EXPECT_FALSE(Enabled(hwnd_, IDC_PREPARE_START));
    // While the user types, only an empty path blocks the start. "x" names no image, yet it
    // enables the button; whether the file exists is checked when Start is clicked.
    SetDlgItemTextA(hwnd_, IDC_IMAGE_PATH, "x");
    EXPECT_TRUE(Enabled(hwnd_, IDC_PREPARE_START));
    // The text "x" is still in the path box, but it no longer counts once the standard image is
    // chosen.
    Click(hwnd_, IDC_STANDARD_IMAGE);
    EXPECT_FALSE(Enabled(hwnd_, IDC_IMAGE_PATH));
    EXPECT_TRUE(Enabled(hwnd_, IDC_PREPARE_START));
}

TEST_F(PrepareDialogTest, AMissingImageOrFolderIsRefusedAtStart) {
    Open();
    Click(hwnd_, IDC_OWN_IMAGE);
    // Three ways to miss: no such file in an existing folder, no such folder, and a bare name
    // without a folder.
    for (const std::string& path :
         {folder_ + "none.tif", folder_ + "none\\own.tif", std::string("own.tif")}) {
        SCOPED_TRACE(path);
        SetDlgItemTextA(hwnd_, IDC_IMAGE_PATH, path.c_str());
        Click(hwnd_, IDC_PREPARE_START);
        // This has to be an ASSERT, because back() on an empty vector is undefined.
        ASSERT_FALSE(seams_.MessageBoxes().empty());
        EXPECT_EQ(seams_.MessageBoxes().back().text, Text(IDS_IMAGE_NOT_FOUND));
        EXPECT_EQ(seams_.MessageBoxes().back().caption, Text(IDS_CAPTION_WARNING));
        EXPECT_EQ(seams_.MessageBoxes().back().style & MB_ICONMASK, MB_ICONWARNING);
        // The modal result stays -1 until the dialog is ended, so this value shows that the
        // refusal did not close it.
        EXPECT_EQ(dialog_.GetModalResult(), -1) << "the dialog stays open";
    }
}

TEST_F(PrepareDialogTest, ChangingTheModeKeepsAResolutionItOffersToo) {
    Open();
    Choose(hwnd_, IDC_PRINT_RESOLUTION, "Fine (300 dpi)");
    Choose(hwnd_, IDC_PRINT_MODE, Text(IDS_PRIORITY_SPEED));
    EXPECT_EQ(Items(hwnd_, IDC_PRINT_RESOLUTION),
              (std::vector<std::string>{"Fine (300 dpi)", "Standard (600 dpi)"}));
    // The item moved from index 1 in the quality list to index 0 in the speed list, so the
    // selection must be carried over by what the item says and not by its position.
    EXPECT_EQ(Selected(hwnd_, IDC_PRINT_RESOLUTION), "Fine (300 dpi)");
    // A mode without it: the standard quality's first item.
    Choose(hwnd_, IDC_PRINT_RESOLUTION, "Standard (600 dpi)");
    Choose(hwnd_, IDC_PRINT_MODE, Text(IDS_PRIORITY_QUALITY));
    // "Standard (600 dpi)" is not among the quality mode's items. The fallback passes over "Fine
    // (600 dpi)", although it comes first and has the same resolution.
    EXPECT_EQ(Selected(hwnd_, IDC_PRINT_RESOLUTION), "Standard (300 dpi)");
    // The mode with the other quality names, and no standard item of its own kind first.
    Choose(hwnd_, IDC_PRINT_MODE, Text(IDS_PRIORITY_NORMAL));
    EXPECT_EQ(Items(hwnd_, IDC_PRINT_RESOLUTION),
              (std::vector<std::string>{"Maximum (1200 dpi)", "Standard (150 dpi)"}));
}

TEST_F(PrepareDialogTest, StartShowsThePaperAndHandsOverTheChoices) {
    // Paper source 18 needs one piece of paper for each pattern, unlike the roll source 201 that
    // Open uses by default.
    Open(0x0010, 8, BaseClip(), 18);
    Click(hwnd_, IDC_PATTERN_BIT1); // 0x02 off: five patterns
    Choose(hwnd_, IDC_PRINT_RESOLUTION, "Fine (600 dpi)");
    // This answer serves the next box only; the second click on Start gets OK again.
    seams_.AnswerMessageBox(IDCANCEL);
    Click(hwnd_, IDC_PREPARE_START);
    EXPECT_EQ(dialog_.GetModalResult(), -1) << "Cancel leaves the dialog open";
    EXPECT_TRUE(IsWindowEnabled(hwnd_));

    Click(hwnd_, IDC_PREPARE_START); // the box answers OK
    EXPECT_EQ(dialog_.GetModalResult(), IDOK);
    // Each box is one bit, so all six give 0x3F, and without 0x02 that leaves 0x3D.
    EXPECT_EQ(dialog_.GetPatternFlags(), 0x3D);
    // The mode and the quality come back as the CLIP data's own numbers: 4 is the key of the first
    // priority, and also the key of "Fine" inside it.
    EXPECT_EQ(dialog_.GetPrintMode(), 4);
    EXPECT_EQ(dialog_.GetQuality(), 4);
    EXPECT_EQ(dialog_.GetResolution(), 600);
    EXPECT_EQ(dialog_.GetImageChoice(), kImageChoiceStandard);
    EXPECT_EQ(dialog_.GetImagePath().str(), GetProgramPath(kPathDefaultImage).str());

    // The last argument is 0 here and 1 in the roll paper test. In the text below, the first 5 is
    // the number of patterns and the second the number of pieces, which a roll reduces to 1.
    const TestPrintLayout l = ComputeTestPrintLayout(dialog_.GetImagePath(), 5, 0, 0);
    CString expected;
    expected.Format(Text(IDS_PAPER_NEEDED).c_str(), 5, l.widthMm, l.widthInches, l.lengthMm,
                    l.lengthInches, 5, l.totalMetres, l.totalInches);
    const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
    // The cancelled box is recorded too, so the accepted one is at index 1.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, expected.str());
    EXPECT_EQ(boxes[1].caption, Text(IDS_CAPTION_NOTICE));
    EXPECT_EQ(boxes[1].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
    EXPECT_EQ(boxes[1].owner, hwnd_);
}

TEST_F(PrepareDialogTest, QualityAndResolutionAreReadFromTheItemsText) {
    struct Case {
        const char* mode;
        const char* item;
        uint16_t quality;
        int resolution;
    };
    Open();
    // The cases keep only pointers to these texts, so the strings need to be locals that live as
    // long as the table.
    const std::string quality = Text(IDS_PRIORITY_QUALITY), normal = Text(IDS_PRIORITY_NORMAL);
    const Case cases[] = {
        {quality.c_str(), "Fine (300 dpi)", 4, 300},
        {quality.c_str(), "Standard (300 dpi)", 2, 300},
        // The other names: "Maximum" is quality 4 and "Standard" quality 1.
        {normal.c_str(), "Maximum (1200 dpi)", 4, 1200},
        {normal.c_str(), "Standard (150 dpi)", 1, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The mode goes first, because changing it refills the resolution list; the item of the
        // case may not exist before that.
        Choose(hwnd_, IDC_PRINT_MODE, c.mode);
        Choose(hwnd_, IDC_PRINT_RESOLUTION, c.item);
        // Called directly, this reads the choices without the paper notice and without ending the
        // dialog, so one window serves all the cases.
        dialog_.CollectPrepareSettings();
        EXPECT_EQ(dialog_.GetQuality(), c.quality);
        EXPECT_EQ(dialog_.GetResolution(), c.resolution);
    }
}

TEST_F(PrepareDialogTest, RollPaperIsOnePiece) {
    Open(0x0010, 8, BaseClip(), 201);
    Click(hwnd_, IDC_PREPARE_START);
    const TestPrintLayout l = ComputeTestPrintLayout(dialog_.GetImagePath(), 6, 0, 1);
    CString expected;
    expected.Format(Text(IDS_PAPER_NEEDED).c_str(), 6, l.widthMm, l.widthInches, l.lengthMm,
                    l.lengthInches, 1, l.totalMetres, l.totalInches);
    ASSERT_EQ(seams_.MessageBoxes().size(), 1u);
    EXPECT_EQ(seams_.MessageBoxes()[0].text, expected.str());
}

TEST_F(PrepareDialogTest, BrowseTakesOnlyAnUncompressedTiff) {
    Open();
    Click(hwnd_, IDC_OWN_IMAGE);
    const std::string good = folder_ + "good.tif", packed = folder_ + "packed.tif";
    // The two images differ only in the last argument, so the refusal of the second can only come
    // from its compression.
    WriteFileBytes(good, TestPrintImage(30, 20, 100));
    WriteFileBytes(packed, TestPrintImage(30, 20, 100, true));
    seams_.ChooseFile(good);
    Click(hwnd_, IDC_BROWSE_IMAGE);
    EXPECT_EQ(ControlText(hwnd_, IDC_IMAGE_PATH), good);
    EXPECT_TRUE(Enabled(hwnd_, IDC_PREPARE_START));
    seams_.ChooseFile(packed);
    Click(hwnd_, IDC_BROWSE_IMAGE);
    EXPECT_EQ(ControlText(hwnd_, IDC_IMAGE_PATH), good) << "the path is left as it was";
    // Two files were picked but one box was shown, so the good image was taken without a message.
    ASSERT_EQ(seams_.MessageBoxes().size(), 1u);
    EXPECT_EQ(seams_.MessageBoxes()[0].text, Text(IDS_IMAGE_NOT_USABLE));
    EXPECT_EQ(seams_.MessageBoxes()[0].caption, Text(IDS_CAPTION_WARNING));
    const std::vector<FileDialogCall> dialogs = seams_.FileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].filter, Text(IDS_TIFF_FILTER) + " (*.tif, *.tiff)|*.tif; *.tiff");
    EXPECT_TRUE(dialogs[0].flags & OFN_HIDEREADONLY);

    // The own image goes to the caller as chosen.
    Click(hwnd_, IDC_PREPARE_START);
    EXPECT_EQ(dialog_.GetModalResult(), IDOK);
    EXPECT_EQ(dialog_.GetImageChoice(), kImageChoiceOwn);
    EXPECT_EQ(dialog_.GetImagePath().str(), good);
}

TEST_F(PrepareDialogTest, WithoutCopiedClipDataTheCombosStayEmpty) {
    Open(0x0010, 8, std::string()); // a base ".med" without a CLIP section
    EXPECT_TRUE(Items(hwnd_, IDC_PRINT_MODE).empty());
    EXPECT_TRUE(Items(hwnd_, IDC_PRINT_RESOLUTION).empty());
    EXPECT_TRUE(Enabled(hwnd_, IDC_PREPARE_START));
    Click(hwnd_, IDC_PREPARE_START);
    EXPECT_EQ(dialog_.GetModalResult(), IDOK);
    // With no items to read, the start is still allowed and the caller receives zeros for mode,
    // quality and resolution.
    EXPECT_EQ(dialog_.GetPrintMode(), 0);
    EXPECT_EQ(dialog_.GetQuality(), 0);
    EXPECT_EQ(dialog_.GetResolution(), 0);
}

TEST_F(PrepareDialogTest, Screenshot) {
    Open();
    DisplayFocusLock lock;
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    // UpdateWindow paints the dialog itself; its controls get their own paint messages, which must
    // be handled before the picture is taken.
    PumpMessages(hwnd_);
    EXPECT_TRUE(SaveWindowScreenshot(hwnd_, std::string(VLR_TEST_RES_DIR) + "PrintPrepareInk.bmp"));
}

class SelectLevelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialog_.Create(IDD_SELECT_PRINT_LEVEL, nullptr));
        hwnd_ = dialog_.m_hWnd;
    }
    void TearDown() override { dialog_.DestroyWindow(); }
    ProgramResources resources_;
    CDlgSelectPrintLevel dialog_;
    HWND hwnd_ = nullptr;
};

TEST_F(SelectLevelTest, NamesEachPatternByItsLevelAndStartsAtTheFirst) {
    // The index is at once the offset of the radio button from IDC_LEVEL_FIRST and the number
    // GetLevel returns, so the order here, and the consecutive control ids, must be kept.
    const UINT texts[6] = {IDS_INK_LEVEL_BASE,  IDS_INK_LEVEL_1, IDS_INK_LEVEL_2,
                           IDS_CHOICE_STANDARD, IDS_INK_LEVEL_4, IDS_INK_LEVEL_5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ControlText(hwnd_, IDC_LEVEL_FIRST + i), Text(texts[i])) << i;
    EXPECT_EQ(IsDlgButtonChecked(hwnd_, IDC_LEVEL_FIRST), BST_CHECKED);
    EXPECT_TRUE(Enabled(hwnd_, IDOK));
    // The first button is already checked, but the choice is read only when OK is clicked; until
    // then the level is -1.
    EXPECT_EQ(dialog_.GetLevel(), -1);
    Click(hwnd_, IDOK);
    EXPECT_EQ(dialog_.GetModalResult(), IDOK);
    EXPECT_EQ(dialog_.GetLevel(), 0);
}

TEST_F(SelectLevelTest, OkTakesTheCheckedPattern) {
    Click(hwnd_, IDC_LEVEL_FIRST + 3);
    Click(hwnd_, IDOK);
    EXPECT_EQ(dialog_.GetLevel(), 3);
    // The window outlives the first OK, so a second choice can be made in it, and each OK reads
    // the buttons afresh.
    Click(hwnd_, IDC_LEVEL_LAST);
    Click(hwnd_, IDOK);
    EXPECT_EQ(dialog_.GetLevel(), 5);
}

TEST_F(SelectLevelTest, Screenshot) {
    DisplayFocusLock lock;
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    PumpMessages(hwnd_);
    EXPECT_TRUE(
        SaveWindowScreenshot(hwnd_, std::string(VLR_TEST_RES_DIR) + "SelectPrintLevel.bmp"));
}

// The item texts are read back for the quality and resolution: a quality name that held a
// resolution or another quality's name would be read as that one.
TEST(PrintDialogTexts, QualityNamesHoldNoResolutionAndNoOtherName) {
    ProgramResources resources;
    const UINT names[4] = {IDS_QUALITY_NAME_1, IDS_QUALITY_NAME_2, IDS_QUALITY_NAME_3,
                           IDS_QUALITY_NAME_4};
    CString format;
    ASSERT_TRUE(format.LoadString(IDS_RESOLUTION_ITEM));
    for (UINT a : names) {
        const std::string name = Text(a);
        // An empty name would be found at position 0 of every other name and make the comparison
        // below meaningless.
        ASSERT_FALSE(name.empty()) << a;
        // The item format is searched as well: a "300" in it would be in every item, whatever its
        // real resolution.
        for (const char* dpi : {"150", "300", "600", "1200"}) {
            EXPECT_EQ(name.find(dpi), std::string::npos) << a;
            EXPECT_EQ(format.str().find(dpi), std::string::npos);
        }
        // Each pair is compared in both directions, because a short name can be inside a longer
        // one but not the reverse.
        for (UINT b : names) {
            if (a != b) {
                EXPECT_EQ(name.find(Text(b)), std::string::npos) << a << " holds " << b;
            }
        }
    }
}

} // namespace
