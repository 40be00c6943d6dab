// The device adjustment page in the program's main window against a printer-sim process: the
// question, the head-height code set, confirmed and put back, the checks of state and paper,
// the adjustment behind the program's progress dialog, every result's message, and Next.
#include "ui/pages/DlgPageSetMITParameter.h"

#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/ScriptedSettingsPrinter.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TestResources.h"

#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "app/ProgressWindows.h"
#include "resources/ResourceIds.h"
#include "standins/ovwndx6/SimFrame.h"
#include "ui/operations/WizardOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::string Text(UINT id) {
    return LoadedText(id);
}

using AdjustingPrinter = ScriptedSettingsPrinter;

// The progress dialog as a fixed end code, the worker never run.
class FixedProgress : public CProgressWindowFactory {
public:
    explicit FixedProgress(INT_PTR end) : end_(end) {}
    std::unique_ptr<CConnectionProgressHost> MakeConnectionProgress() override { return nullptr; }
    INT_PTR RunModalProgress(CWnd*, unsigned(__stdcall*)(void*), void*,
                             const ModalProgressLook& look) override {
        caption = look.caption ? look.caption : "";
        return end_;
    }
    std::string caption; // the last window's

private:
    INT_PTR end_;
};

class AdjustmentPageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitImageBuilder().Build(),
                                           "State=0x00060000\r\nTrays=201:1:39321;101:1:257\r\n"
                                           "Custom=3,0,2,0,0,0,0,3\r\nOperations=18,19,19,1\r\n"));
        printer_.reset(new AdjustingPrinter(sim_.Api()));
        ASSERT_EQ(printer_->ConnectByAddress(kSimQueue), 0);
        app_.device = printer_.get();
        ASSERT_TRUE(app_.CreateUserMedia());
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeAddUserMedia);
        Medium().paperSource = kPaperSourceRollPaper;
        Medium().panelName = "My Paper";
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_MIT_PARAMETER));
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_MIT_PARAMETER));
    }
    void TearDown() override { app_.device = nullptr; }

    CInfoUserMedia& Medium() { return *app_.GetUserMedia(); }
    // Run, the question answered with OK.
    void Run() {
        seams_.AnswerMessageBox(IDOK);
        wizard_.Click(IDC_ADJUST_RUN);
    }
    std::vector<std::string> BoxTexts() { return seams_.MessageBoxTexts(); }
    std::string Question(int minutes) {
        CString text;
        text.Format(Text(IDS_ADJUST_QUESTION).c_str(), minutes);
        return text.str();
    }
    size_t HalfSecondWaits() {
        const std::vector<DWORD> sleeps = seams_.Sleeps();
        return static_cast<size_t>(std::count(sleeps.begin(), sleeps.end(), 500u));
    }
    int PrinterHeadHeight() {
        CustomMediaSettings now = {};
        printer_->OpenAdmin();
        EXPECT_EQ(printer_->CCommunicatePrinter::GetCustomMediaSettings(&now), 0);
        return now.headHeight;
    }
    // The value the printer was last sent for the control; -1 when it never was.
    int32_t Sent(const char* attribute) {
        int32_t value = -1;
        return sim_.GetInt(attribute, &value) ? value : -1;
    }
    static CustomMediaSettings Settings(uint8_t headHeight, uint8_t confirmed) {
        CustomMediaSettings s = {};
        s.headHeight = headHeight;
        s.headHeightAuto = confirmed;
        return s;
    }

    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    SimHarness sim_;
    std::unique_ptr<AdjustingPrinter> printer_;
    RoadApp app_;
    RoadWizard wizard_{"AdjustmentPage"};
};

TEST(AdjustmentRecord, RollPaperIsQuickerAndNothingIsAskedBeforeTheStart) {
    const struct {
        uint16_t paperSource;
        int minutes;
        uint32_t expected;
    } cases[] = {{201, 5, 300000}, {101, 7, 420000}, {0, 7, 420000}};
    for (const auto& c : cases) {
        const PrinterOperationParams record = MakeAdjustmentRecord(c.paperSource, nullptr, nullptr);
        EXPECT_EQ(AdjustmentMinutes(c.paperSource), c.minutes);
        EXPECT_EQ(record.expectedDuration, c.expected) << c.paperSource;
        EXPECT_EQ(record.kind, 1);
        EXPECT_EQ(record.timeout, 600000u);
        EXPECT_EQ(record.startDelay, 0);
        EXPECT_EQ(record.confirmationStringId, 0);
        EXPECT_EQ(record.progressEnd - record.progressStart, 100);
    }
}

TEST_F(AdjustmentPageTest, RunAdjustsThePrinterAndPutsTheHeadHeightBack) {
    Run();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Question(5), Text(IDS_ADJUST_DONE)}));
    EXPECT_EQ(Medium().adjustmentDone, 1);
    EXPECT_EQ(Sent("qelvo.KTXTestPrint2Ex"), 142);
    // Code 1 for the run, then the code the medium had.
    EXPECT_EQ(printer_->headHeightsWritten, (std::vector<int>{1, 3}));
    EXPECT_EQ(PrinterHeadHeight(), 3);
    // The printer never confirmed: the second read ends the wait.
    EXPECT_EQ(printer_->reads, 3);
    EXPECT_EQ(HalfSecondWaits(), 2u);
}

TEST_F(AdjustmentPageTest, AConfirmationAtTheFirstReadEndsTheWait) {
    sim_.SetInt("qelvo.KTXcMediaHeadHeightAuto", 1);
    Run();
    EXPECT_EQ(Medium().adjustmentDone, 1);
    EXPECT_EQ(printer_->reads, 2);
    EXPECT_EQ(HalfSecondWaits(), 1u);
}

TEST_F(AdjustmentPageTest, AHeadHeightOfZeroStaysOne) {
    sim_.SetInt("qelvo.KTXcMediaHeadHeightValue", 0);
    Run();
    EXPECT_EQ(Medium().adjustmentDone, 1);
    EXPECT_EQ(printer_->headHeightsWritten, std::vector<int>{1});
    EXPECT_EQ(PrinterHeadHeight(), 1);
}

TEST_F(AdjustmentPageTest, CancellingTheQuestionDoesNothing) {
    seams_.AnswerMessageBox(IDCANCEL);
    wizard_.Click(IDC_ADJUST_RUN);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Question(5)});
    EXPECT_EQ(printer_->reads, 0);
    EXPECT_EQ(Sent("qelvo.KTXTestPrint2Ex"), -1);
}

TEST_F(AdjustmentPageTest, PrinterStatesAndAMissingMediumAreReported) {
    CString notLoaded;
    notLoaded.Format(Text(IDS_LOAD_USER_MEDIUM).c_str(), "My Paper");
    const struct {
        int32_t state;
        uint16_t paperSource;
        std::string message;
        std::vector<int> written;
    } cases[] = {
        {0x00080000, 201, Text(IDS_ERR_PRINTER_STATE), {}},
        {0x00050000, 201, Text(IDS_ERR_PRINTER_NOT_READY), {}},
        // Paper source 101 holds another medium; the head height goes back all the same.
        {0x00060000, 101, notLoaded.str(), {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        sim_.SetInt("qelvo.PrinterStateAndReason", c.state);
        Medium().paperSource = c.paperSource;
        printer_->headHeightsWritten.clear();
        const size_t before = seams_.MessageBoxes().size();
        Run();
        const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 2);
        EXPECT_EQ(boxes.back().text, c.message);
        EXPECT_EQ(boxes.back().caption, Text(IDS_CAPTION_WARNING));
        EXPECT_EQ(printer_->headHeightsWritten, c.written);
        EXPECT_EQ(Medium().adjustmentDone, 0);
    }
    EXPECT_EQ(Sent("qelvo.KTXTestPrint2Ex"), -1);
}

TEST_F(AdjustmentPageTest, ReadFailuresEndTheWait) {
    const struct {
        std::vector<AdjustingPrinter::ReadStep> script;
        int reads;
        size_t waits;
    } cases[] = {
        // The first read of the wait fails: that is the result.
        {{{0, Settings(3, 0)}, {151, {}}}, 2, 1},
        // Unconfirmed, then a printer that no longer answers: the retries end.
        {{{0, Settings(3, 0)}, {0, Settings(1, 0)}},
         2 + kHeadHeightPollRetries,
         1 + kHeadHeightPollRetries},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reads);
        printer_->script.assign(c.script.begin(), c.script.end());
        for (int i = 0; i < 40; ++i)
            printer_->script.push_back({151, {}});
        printer_->reads = 0;
        printer_->headHeightsWritten.clear();
        const size_t waitsBefore = HalfSecondWaits();
        Run();
        EXPECT_EQ(printer_->reads, c.reads);
        EXPECT_EQ(HalfSecondWaits() - waitsBefore, c.waits);
        EXPECT_EQ(seams_.MessageBoxes().back().text, Text(IDS_ERR_PRINTER_IO));
        EXPECT_EQ(printer_->headHeightsWritten, (std::vector<int>{1, 3}));
        EXPECT_EQ(Medium().adjustmentDone, 0);
    }
}

// The head height goes back on every way out of the run: a connection lost or left without
// an answer at the tray read after the change costs the session, and the put-back takes a new
// one.
TEST_F(AdjustmentPageTest, TheHeadHeightGoesBackAfterAFaultThatCostTheSession) {
    for (SimFaultKind kind : {kSimFaultDrop, kSimFaultWithhold}) {
        SCOPED_TRACE(kind);
        printer_->headHeightsWritten.clear();
        sim_.Fault("qelvo.KTXLoadedMediaTrayAlias", kind);
        Run();
        EXPECT_EQ(seams_.MessageBoxes().back().text, Text(IDS_ERR_PRINTER_IO));
        EXPECT_EQ(Medium().adjustmentDone, 0);
        EXPECT_EQ(printer_->headHeightsWritten.back(), 3);
        EXPECT_EQ(PrinterHeadHeight(), 3);
        printer_->CloseAdmin();
    }
    EXPECT_EQ(Sent("qelvo.KTXTestPrint2Ex"), -1);
}

// A put-back the printer refuses, on the session and on a new one, is told, and a run that
// ended well is not taken as done while the printer keeps the changed setting.
TEST_F(AdjustmentPageTest, AHeadHeightThatCannotGoBackIsToldAndTheRunIsNotDone) {
    printer_->writeResults = {0, 152, 152};
    Run();
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{Question(5), Text(IDS_ADJUST_SETTINGS_NOT_PUT_BACK)}));
    EXPECT_EQ(printer_->headHeightsWritten, (std::vector<int>{1, 3, 3}));
    EXPECT_EQ(Medium().adjustmentDone, 0);
    EXPECT_EQ(PrinterHeadHeight(), 1);
}

// A head height left changed is still the medium's code from before that run: the next run
// gives that one back, not the run's own code it finds on the printer, and so does Cancel;
// a Cancel that cannot is told, and the close box names it.
TEST_F(AdjustmentPageTest, AHeadHeightLeftChangedGoesBackAtTheNextRunAndAtCancel) {
    printer_->writeResults = {0, 152, 152};
    Run();
    ASSERT_EQ(PrinterHeadHeight(), 1);
    printer_->headHeightsWritten.clear();
    Run();
    EXPECT_EQ(printer_->headHeightsWritten, (std::vector<int>{1, 3}));
    EXPECT_EQ(PrinterHeadHeight(), 3);

    printer_->writeResults = {0, 152, 152};
    Run();
    ASSERT_EQ(PrinterHeadHeight(), 1);
    printer_->writeResults = {152, 152};
    seams_.AnswerMessageBox(IDOK); // the question of the abandon
    EXPECT_EQ(LeaveOperation(LeaveWay::kPage), LeaveAnswer::kNotPutBack);
    EXPECT_EQ(BoxTexts().back(), Text(IDS_SETTINGS_NOT_PUT_BACK));
    printer_->writeResults = {152, 152};
    seams_.AnswerMessageBox(IDOK);
    seams_.AnswerMessageBox(IDCANCEL);
    EXPECT_EQ(LeaveOperation(LeaveWay::kCloseBox), LeaveAnswer::kNotPutBack);
    EXPECT_EQ(BoxTexts().back(),
              LoadedFormat(IDS_LEAVE_NOT_PUT_BACK, app_.m_currentPrinter.name.str(), "My Paper",
                           Text(IDS_LEFT_ADJUST_SETTINGS)));
    EXPECT_EQ(PrinterHeadHeight(), 1);

    seams_.AnswerMessageBox(IDOK);
    EXPECT_EQ(LeaveOperation(LeaveWay::kPage), LeaveAnswer::kLeft);
    EXPECT_EQ(PrinterHeadHeight(), 3);
    EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
}

TEST_F(AdjustmentPageTest, AWorkerThatNeverRanIsAFailureAndCancelStopsThePrinter) {
    FixedProgress notRun(3); // the worker's result was neither done nor cancelled
    app_.SetProgressWindows(&notRun);
    Run();
    EXPECT_EQ(seams_.MessageBoxes().back().text, Text(IDS_TEST_PRINT_FAILED));
    EXPECT_EQ(Medium().adjustmentDone, 0);
    // Its progress window says it adjusts the printer, not that it prints a test.
    EXPECT_EQ(notRun.caption, Text(IDS_ADJUST_PROGRESS_CAPTION));
    EXPECT_NE(notRun.caption, Text(IDS_TEST_PRINT_CAPTION));

    FixedProgress cancelled(2);
    app_.SetProgressWindows(&cancelled);
    const size_t before = seams_.MessageBoxes().size();
    Run();
    EXPECT_EQ(seams_.MessageBoxes().size(), before + 1); // the question alone
    EXPECT_EQ(Sent("qelvo.KTXTestPrint2ExCancel"), 142);
    EXPECT_EQ(Medium().adjustmentDone, 0);
    app_.SetProgressWindows(nullptr);
}

TEST_F(AdjustmentPageTest, NextWithoutARunAsksAndGoesOnByThePaperSource) {
    seams_.AnswerMessageBox(IDCANCEL);
    wizard_.Click(IDC_USER_MEDIA_NEXT);
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_MIT_PARAMETER);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{Text(IDS_ADJUST_NOT_RUN)});
    EXPECT_EQ(seams_.MessageBoxes()[0].style & MB_OKCANCEL, static_cast<UINT>(MB_OKCANCEL));

    seams_.AnswerMessageBox(IDOK);
    wizard_.Click(IDC_USER_MEDIA_NEXT);
    EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_ROLL_PAPER));
    EXPECT_TRUE(Medium().rollPaperCutText.IsEmpty());

    wizard_.Frame().GoBackPage(0);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_MIT_PARAMETER));
    Medium().paperSource = 101;
    Medium().adjustmentDone = 1; // no question after a run
    const size_t before = seams_.MessageBoxes().size();
    wizard_.Click(IDC_USER_MEDIA_NEXT);
    EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_INK_QUANTITY));
    EXPECT_EQ(seams_.MessageBoxes().size(), before);
    EXPECT_EQ(Medium().dryingTimeText.str(), Text(IDS_DRYING_NONE));
    EXPECT_EQ(Medium().rollPaperCutText.str(), Text(IDS_ROLL_CUT_NORMAL));
    EXPECT_EQ(Medium().borderlessText.str(), Text(IDS_BORDERLESS_OFF));
}

} // namespace
