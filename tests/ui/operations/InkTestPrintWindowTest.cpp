// The ink-quantity page's print against a printer-sim process, with the test answering the
// two dialogs and the tests' own generator beside this program: the settings put on the
// printer and read back, the preparation, the worker behind the progress window, and every
// result's message.
#include "ui/operations/InkTestPrint.h"

#include "tests/support/ImageBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/ScriptedSettingsPrinter.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPrintFixtures.h"
#include "tests/ui/dialogs/TestPrintApp.h"

#include "resources/ResourceIds.h"
#include "standins/ovwndx6/SimFrame.h"
#include "base/ResultCodes.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::string Text(UINT id) {
    return LoadedText(id);
}

// Stands in for both dialogs of the print. Each call is counted and its arguments kept, so a test
// can tell not only what was asked but also how far the run got before it ended.
class ScriptedDialogs : public IInkTestPrintDialogs {
public:
    INT_PTR Prepare(uint8_t code, const char* name, PrintPrepareChoices& given) override {
        ++prepares;
        levelCode = code;
        mediaName = name;
        // The choices are handed over only with IDOK; on a cancel the caller's own structure stays
        // as it came in.
        if (prepareAnswer == IDOK)
            given = choices;
        return prepareAnswer;
    }
    INT_PTR SelectLevel(int& level) override {
        ++selects;
        // The level is answered with IDOK in each test here, so a run that gets this far ends with
        // chosenLevel in the caller's variable.
        level = chosenLevel;
        return IDOK;
    }
    INT_PTR prepareAnswer = IDOK;
    PrintPrepareChoices choices;
    int chosenLevel = 3;
    int prepares = 0, selects = 0;
    // Prepare receives an unsigned byte, so -1 can only mean that it was never called.
    int levelCode = -1;
    std::string mediaName;
};

using OperationPrinter = ScriptedSettingsPrinter;

// The members' order matters: they are destroyed from the last to the first, so the app goes
// before the printer it points to, and the printer before the sim whose API it was built on.
class InkTestPrintTest : public testing::Test {
protected:
    void SetUp() override {
        // Tray 201 holds medium 39321, which is 0x9999. The same tray and number are looked for in
        // the job's bytes after a successful print.
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitImageBuilder().Build(),
                                           "State=0x00060000\r\nTrays=201:1:39321\r\n"
                                           "Custom=1,1,2,0,0,0,0,3\r\n"));
        printer_.reset(new OperationPrinter(sim_.Api()));
        ASSERT_EQ(printer_->ConnectByAddress(kSimQueue), 0);
        // Comes after the printer is made, because SetModel hands the app the printer's pointer.
        // Flag 0x4000 in this value is what makes the preparation receive level code 8.
        ASSERT_NO_FATAL_FAILURE(SetModel(0x4001));
        folder_ = MakeScratchFolder("inkprint");
        image_ = folder_ + "own.tif";
        WriteFileBytes(image_, TestPrintImage(60, 30, 100));
        // Choice 2 prints the image named by imagePath. Values 0 and 3 end the run with -1, as a
        // later test shows.
        dialogs_.choices.imageChoice = 2;
        dialogs_.choices.imagePath = image_.c_str();
        // Two bits set give two jobs per run, in this order. A test that wants a single job sets
        // 0x08 alone.
        dialogs_.choices.patternFlags = 0x01 | 0x08; // the base medium's data and level 3
        dialogs_.choices.printMode = 4;
        dialogs_.choices.quality = 1;
        dialogs_.choices.resolution = 300;
    }

    // The model, its reference CLIP data and a user medium on base medium 0x10 with these
    // CLIP flags, base level 3.
    void SetModel(uint32_t baseFlags) {
        // A failure inside Set only leaves Set itself; the assertion stops this method too, and
        // callers wrap SetModel in the same way for the same reason. The tray given, 201, is the
        // one the sim was started with.
        ASSERT_NO_FATAL_FAILURE(
            app_.Set(BuildTestPrintClip({{0x0010, baseFlags}}), 0x0010, 201,
                     {{"RollTrayWidth_Max", "90000"}, {"RollTrayHeight_Max", "90000"}}));
        // The app gets a plain pointer; printer_ keeps the ownership.
        app_.app.printer = printer_.get();
        // The reference CLIP data of the levels the print shows.
        app_.SetReferenceClip({{0x0301}, {0x0302}, {0x0303}, {0x0304}, {0x0305}, {0x0313}});
        app_.SetPrintedUserMedium();
    }

    int Run() { return RunInkTestPrint(&level_, app_.app, dialogs_); }

    std::vector<std::string> Texts() { return seams_.MessageBoxTexts(); }
    // Builds the two-line form of a message: what happened, then the hint about its cause.
    std::string Joined(UINT first, UINT second) { return Text(first) + "\n" + Text(second); }

    ProgramResources resources_;
    SeamRecorder seams_;
    SimHarness sim_;
    std::unique_ptr<OperationPrinter> printer_;
    TestPrintApp app_;
    ScriptedDialogs dialogs_;
    std::string folder_, image_;
    // A value that no dialog answer here gives, so a test can see that a failed or cancelled run
    // left the caller's level alone.
    int level_ = -7;
};

TEST_F(InkTestPrintTest, SuccessPrintsTheSetAndTakesTheChosenLevel) {
    // The printer reports its head height as its own automatic choice after the print: the
    // read-back differs, the next read ends its wait, the last is the one after the print.
    CustomMediaSettings differing = {};
    differing.borderlessPrint = 5;
    const CustomMediaSettings automatic = {40, 1, 30, 0, 1, 0, 19, 33};
    // Each step is the result code of one read and the settings it returns. All three reads
    // succeed here; only the values differ.
    printer_->script = {{0, differing}, {0, differing}, {0, automatic}};
    ASSERT_EQ(Run(), 0);
    // The preparation names the base medium and its level code (flag 0x4000: 8).
    EXPECT_EQ(dialogs_.prepares, 1);
    EXPECT_EQ(dialogs_.levelCode, 8);
    EXPECT_EQ(dialogs_.mediaName, "Glossy Photo");
    // An assertion rather than an expectation, because the bytes of both jobs are fetched next.
    ASSERT_EQ(sim_.JobCount(), 2u);
    const std::string first = sim_.JobBytes(0), level = sim_.JobBytes(1);
    EXPECT_NE(first.find(TestPrintTableText("colour conversion", 0x0010)), std::string::npos);
    // 0x0303 is base level 3 in the high byte and printed level 3 in the low byte.
    EXPECT_NE(level.find(TestPrintTableText("colour conversion", 0x0303)), std::string::npos);
    EXPECT_NE(level.find("TrayAlias=201\r"), std::string::npos);
    EXPECT_NE(level.find("Medium=3\r"), std::string::npos);
    EXPECT_NE(level.find("MediumTypeEx=39321\r"), std::string::npos);
    EXPECT_NE(level.find("file.tiff\""), std::string::npos) << "the own image names its file";
    EXPECT_EQ(Texts(), (std::vector<std::string>{Text(IDS_TEST_PRINT_DONE)}));
    EXPECT_EQ(seams_.MessageBoxes()[0].caption, Text(IDS_CAPTION_NOTICE));
    // The mask keeps only the icon bits, so the check doesn't depend on the box's buttons.
    EXPECT_EQ(seams_.MessageBoxes()[0].style & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(dialogs_.selects, 1);
    EXPECT_EQ(level_, 3);
    EXPECT_FALSE(printer_->IsAdminOpen()) << "the session the operation opened is closed";
    // The user medium's texts follow what the printer reports: its head height is automatic.
    const CInfoUserMedia& user = *app_.app.GetUserMedia();
    EXPECT_EQ(printer_->reads, 3);
    // An automatic head height shows the choice's name with the reported height in brackets, not
    // one of the two alone.
    EXPECT_EQ(user.headHeightText.str(),
              Text(IDS_CHOICE_AUTO) + "(" + Text(IDS_HEAD_HEIGHT_2) + ")");
    EXPECT_EQ(user.adsorptionText.str(), Text(IDS_ADSORPTION_3));
    EXPECT_EQ(user.rollPaperCutText.str(), Text(IDS_ROLL_CUT_NORMAL));
    EXPECT_EQ(user.dryingTimeText.str(), Text(IDS_DRYING_30S));
}

TEST_F(InkTestPrintTest, RollPaperThatIsNotCutIsCutByHand) {
    // This text alone differs from the plain successful print, which shows one message. It brings
    // the second one, after the notice that the print is done.
    app_.app.GetUserMedia()->rollPaperCutText = Text(IDS_ROLL_CUT_NONE).c_str();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Text(IDS_TEST_PRINT_DONE),
                                                 Text(IDS_TEST_PRINT_CUT_BY_HAND)}));
    EXPECT_EQ(seams_.MessageBoxes()[1].caption, Text(IDS_CAPTION_NOTICE));
}

TEST_F(InkTestPrintTest, PaperNotLoadedIsReportedAndNothingPrinted) {
    // The sim has only tray 201, so source 18 can't hold the medium. The run ends before the
    // preparation is asked, with the session closed and the level untouched.
    app_.app.GetUserMedia()->paperSource = 18;
    EXPECT_EQ(Run(), 176);
    CString expected;
    expected.Format(Text(IDS_LOAD_USER_MEDIUM).c_str(), "Canvas");
    EXPECT_EQ(Texts(), (std::vector<std::string>{expected.str()}));
    EXPECT_EQ(seams_.MessageBoxes()[0].caption, Text(IDS_CAPTION_WARNING));
    EXPECT_EQ(seams_.MessageBoxes()[0].style & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(dialogs_.prepares, 0);
    EXPECT_FALSE(printer_->IsAdminOpen());
    EXPECT_EQ(sim_.JobCount(), 0u);
    EXPECT_EQ(level_, -7);
}

TEST_F(InkTestPrintTest, AReadBackThatDiffersWaitsForTheNextAnswer) {
    CustomMediaSettings differing = {};
    differing.rollPaperCut = 9;
    CustomMediaSettings other = {};
    other.inkDryingTime = 7;
    // The second read fails with 151 and is passed over, because a first read had already
    // succeeded. The third ends the wait merely by answering, though its values don't match what
    // was set either.
    printer_->script = {{0, differing}, {151, {}}, {0, other}};
    // Cancelling at the preparation keeps the print, and the read that follows it, out of the
    // counts below.
    dialogs_.prepareAnswer = IDCANCEL;
    EXPECT_EQ(Run(), 174);
    EXPECT_EQ(dialogs_.prepares, 1) << "the read with other values goes on to the preparation";
    EXPECT_EQ(printer_->reads, 3);
    // Three reads go with three waits of 500 ms.
    EXPECT_EQ(seams_.Sleeps(), (std::vector<DWORD>{500, 500, 500}));
    EXPECT_TRUE(Texts().empty()) << "a cancel shows nothing";
    EXPECT_FALSE(printer_->IsAdminOpen());
}

TEST_F(InkTestPrintTest, ReadBackFailures) {
    CustomMediaSettings differing = {};
    differing.borderlessPrint = 5;
    struct Case {
        const char* what;
        std::deque<OperationPrinter::ReadStep> script;
        int reads;
    };
    // One answer that differs, then as many failures as there are retries, which makes 1 +
    // kSettingsReadBackRetries reads before the run gives up.
    std::deque<OperationPrinter::ReadStep> forever = {{0, differing}};
    for (int i = 0; i < kSettingsReadBackRetries; ++i)
        forever.push_back({151, {}});
    // The two cases end with the same code but not after the same effort: a first read that fails
    // ends the run at once, and the retries apply only once a read has answered with other values.
    const Case cases[] = {
        {"the first read fails", {{151, {}}}, 1},
        {"a read that differs, then none answers", forever, 1 + kSettingsReadBackRetries},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The printer object serves both cases, so its script and read count start afresh, while
        // the recorded message boxes pile up and are compared with the count taken before the run.
        printer_->script = c.script;
        printer_->reads = 0;
        const size_t boxes = seams_.MessageBoxes().size();
        EXPECT_EQ(Run(), 151);
        EXPECT_EQ(printer_->reads, c.reads);
        ASSERT_EQ(seams_.MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(seams_.MessageBoxes().back().text, Text(IDS_TEST_PRINT_FAILED));
        EXPECT_EQ(dialogs_.prepares, 0);
    }
}

// A job the printer may not have taken (its close failed, came too late or never came) and a
// job list that cannot be read are failed prints, never "done"; the next print goes through.
TEST_F(InkTestPrintTest, AJobCloseOrJobListThatFailsIsAFailureAndTheNextPrintWorks) {
    const struct {
        const char* target;
        SimFaultKind kind;
        int32_t value;
    } cases[] = {
        {SIM_TARGET_JOB_CLOSE, kSimFaultFail, 7},
        {SIM_TARGET_JOB_CLOSE, kSimFaultDelay, 6000}, // past the library's reply time-out
        {SIM_TARGET_JOB_CLOSE, kSimFaultWithhold, 0},
        {"qelvo.JobHandleCount", kSimFaultDrop, 0},
        {"qelvo.JobHandleCount", kSimFaultWithhold, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.kind));
        // Nothing clears the fault afterwards. The failing run has to use it up, or the second run
        // of the same case would not return 0.
        sim_.Fault(c.target, c.kind, c.value);
        const int failed = Run();
        // The exact code is left open, since the faults strike at different points. A cancel is
        // ruled out because it shows no message, and the operator must hear of this failure.
        EXPECT_NE(failed, 0);
        EXPECT_NE(failed, kResultCancelled);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // last message doesn't begin with the "done" text.
        EXPECT_EQ(Texts().back().rfind(Text(IDS_TEST_PRINT_DONE), 0), std::string::npos);
        EXPECT_EQ(level_, -7);
        EXPECT_FALSE(printer_->IsAdminOpen());

        // The count runs on over the cases; the good run must add exactly one question for the
        // level.
        const size_t selects = static_cast<size_t>(dialogs_.selects);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Texts().back(), Text(IDS_TEST_PRINT_DONE));
        EXPECT_EQ(static_cast<size_t>(dialogs_.selects), selects + 1);
        // The good run stored the chosen level, so the mark is set again for the next case's
        // check.
        level_ = -7;
    }
}

TEST_F(InkTestPrintTest, AnImageChoiceThatIsNeitherEndsSilently) {
    // The choice reaches the run through the answered preparation, so it ends after that dialog
    // but before any job, and closes the session it had opened.
    for (int choice : {0, 3}) {
        dialogs_.choices.imageChoice = choice;
        EXPECT_EQ(Run(), -1) << choice;
    }
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(sim_.JobCount(), 0u);
    EXPECT_EQ(dialogs_.selects, 0);
    EXPECT_FALSE(printer_->IsAdminOpen());
}

TEST_F(InkTestPrintTest, NoAdminSessionIsAPrinterFailure) {
    // The sim fails the opening with 9, yet the run returns its own code 152 and the message
    // speaks of the connection.
    sim_.Fault(SIM_TARGET_OPEN_SESSION, kSimFaultFail, 9);
    EXPECT_EQ(Run(), 152);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Joined(IDS_ERR_PRINTER_IO, IDS_HINT_CONNECTION)}));
    EXPECT_EQ(seams_.MessageBoxes()[0].caption, Text(IDS_CAPTION_WARNING));
    EXPECT_EQ(dialogs_.prepares, 0);
}

TEST_F(InkTestPrintTest, ACaptionImageThatCannotBeMadeIsResult5) {
    // An image of a billionth of a dot per inch: kilometres wide at the job's resolution.
    qg_test::TiffSpec spec;
    spec.width = 8;
    spec.height = 4;
    spec.bitsPerSample = {8, 8, 8};
    spec.samplesPerPixel = 3;
    spec.photometric = 2;
    // The resolution is a fraction, 1/1000000000 dots per inch. Eight pixels then span
    // 8,000,000,000 inches, or 2,400,000,000,000 dots at 300 dpi.
    spec.xResolution[0] = spec.yResolution[0] = 1;
    spec.xResolution[1] = spec.yResolution[1] = 1000000000;
    spec.resolutionUnit = 2;
    // The strip holds exactly the 96 bytes that 8 x 4 pixels of three samples need, so the
    // resolution is the only odd thing about the image.
    spec.strips = {std::vector<uint8_t>(8 * 4 * 3, 0x80)};
    const std::vector<uint8_t> bytes = qg_test::BuildTiff(spec);
    WriteFileBytes(image_, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Run(), 5);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Joined(IDS_TEST_PRINT_FAILED, IDS_HINT_CAPTION)}));
    // The base medium's data was asked for as well, but not even that job goes out: the captions
    // are made before anything is sent.
    EXPECT_EQ(sim_.JobCount(), 0u);
    EXPECT_EQ(dialogs_.selects, 0);
    EXPECT_EQ(level_, -7);
}

// The message of a failed set names its cause: the generator missing from the program folder
// or its result, the printer not ready or refusing the job, the tables or files not made.
TEST(InkTestPrintMessage, EveryFailureNamesItsCause) {
    // This test has no fixture, so it brings its own resources, and does so before the first text
    // is loaded.
    ProgramResources resources;
    const std::string failed = Text(IDS_TEST_PRINT_FAILED) + "\n";
    // The fault picks the sentence, and the code fills in its number where it has one. A refused
    // job with code 152 and result 4 must name 152, not 4.
    const struct {
        TestPrintFault fault;
        int code, result;
        std::string cause;
    } cases[] = {
        {kTestPrintFaultNoGenerator, 0, 8, LoadedFormat(IDS_TP_NO_GENERATOR, "QRVAgen6.dll")},
        {kTestPrintFaultGenerator, 1, 8, LoadedFormat(IDS_TP_GENERATOR_FAILED, "QRVAgen6.dll", 1)},
        {kTestPrintFaultNoJobFile, 0, 4, LoadedFormat(IDS_TP_NO_JOB_FILE, "QRVAgen6.dll")},
        {kTestPrintFaultSend, 152, 4, LoadedFormat(IDS_TP_JOB_REFUSED, 152)},
        {kTestPrintFaultNotReady, 0x00080000, 3, LoadedFormat(IDS_TP_NOT_READY, 0x00080000u)},
        {kTestPrintFaultNoSession, 0, 3, Text(IDS_HINT_CONNECTION)},
        {kTestPrintFaultTables, 0, 8, Text(IDS_TP_TABLES)},
        {kTestPrintFaultCaptions, 0, 5, Text(IDS_HINT_CAPTION)},
        {kTestPrintFaultConfig, 0, 8, Text(IDS_TP_FILES_NOT_WRITTEN)},
        {kTestPrintFaultBaseLevel, 100, 8, LoadedFormat(IDS_TP_BASE_LEVEL, 100)},
        {kTestPrintFaultNoJob, 0, 13, Text(IDS_TP_NO_PATTERN)},
        {kTestPrintFaultWait, 9, 9, Text(IDS_HINT_JOB_FAILED)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TestPrintFailure failure;
        failure.fault = c.fault;
        failure.code = c.code;
        EXPECT_EQ(TestPrintFailureText(c.result, failure).str(), failed + c.cause);
    }
    // Both sides of the table's comparisons come from the same loader, so they would still agree
    // if the text lacked the file name. This checks the name itself.
    EXPECT_NE(LoadedFormat(IDS_TP_NO_GENERATOR, "QRVAgen6.dll").find("QRVAgen6.dll"),
              std::string::npos);
}

TEST_F(InkTestPrintTest, ThePreparationLevelAndTheLevelCodesFollowTheBaseMediumsFlags) {
    struct Case {
        uint32_t flags;
        int preparation;
        uint16_t levelMedium;
    };
    // The flags have an order: 0x3001 carries both 0x1000 and 0x2000 and gives 32, the value of
    // 0x1000, not 16. The level's medium stays 0x0303 throughout, except with 0x20000, where it
    // becomes 0x0303 + 0x10 = 0x0313.
    const Case cases[] = {{0x1001, 32, 0x0303},
                          {0x3001, 32, 0x0303},
                          {0x2001, 16, 0x0303},
                          {0x8001, 4, 0x0303},
                          {0x10001, 2, 0x0303},
                          {0x1, 0, 0x0303},
                          // Media with the high-ink flag print the level codes 16 above.
                          {0x20001, 0, 0x0313}};
    // With only the level's pattern chosen, each run sends one job.
    dialogs_.choices.patternFlags = 0x08;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_NO_FATAL_FAILURE(SetModel(c.flags));
        // The sim keeps the jobs of earlier cases, so the count before a run is also the index of
        // the job it adds.
        const uint32_t before = sim_.JobCount();
        ASSERT_EQ(Run(), 0);
        EXPECT_EQ(dialogs_.levelCode, c.preparation);
        ASSERT_EQ(sim_.JobCount(), before + 1);
        EXPECT_NE(
            sim_.JobBytes(before).find(TestPrintTableText("colour conversion", c.levelMedium)),
            std::string::npos);
    }
}

TEST_F(InkTestPrintTest, NoUserMediumIsSilent) {
    // Without a user medium there is nothing to check or prepare: the run returns -1 before any
    // dialog and leaves no session open.
    app_.app.ReleaseUserMedia();
    EXPECT_EQ(Run(), -1);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(dialogs_.prepares, 0);
    EXPECT_FALSE(printer_->IsAdminOpen());
}

} // namespace
