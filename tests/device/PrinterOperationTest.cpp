// The printer operation runner and the calibration run over a printer whose statuses,
// states and measurement blocks the test scripts. The clock is the seam recorder's, so
// operations of minutes pass at once and their one-second polls are counted.
#include "device/CalibrationRun.h"
#include "device/PrinterOperation.h"

#include "mediadata/MitImage.h"
#include "resources/ResourceIds.h"

#include "tests/device/FakeNdx.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"
#include "base/ResultCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Stands in for the device layer: the overridden calls answer from scripted queues and count what
// was asked, while RunCalibration, WaitPrinterReady and the rest of the base class run as they
// are.
class OperationPrinter : public CCommunicatePrinter {
public:
    // The comma operator resets the fake library before its table reaches the base class; a
    // constructor body would be too late, as the base is built before it runs.
    OperationPrinter() : CCommunicatePrinter((fake_ndx::Reset(), fake_ndx::Table())) {}

    int OpenAdmin() override {
        ++opens;
        return 1;
    }
    int CloseAdmin() override {
        ++closes;
        return 1;
    }
    // The state sits in the upper 16 bits: state 6 is handed out as 6 << 16, or 0x60000.
    int GetPrinterState(int32_t* value) override {
        *value = Next(states) << 16;
        return 0;
    }
    int StartTestPrintEx(int kind) override {
        started.push_back(kind);
        return 0;
    }
    int CancelTestPrintEx(int kind) override {
        cancelled.push_back(kind);
        return 0;
    }
    // Counted apart from the plain query, so a test can tell which of the two an operation polls.
    int GetTestPrintExStatus(int32_t* status) override {
        ++exPolls;
        return Answer(status);
    }
    int GetTestPrintStatus(int32_t* status) override {
        ++plainPolls;
        return Answer(status);
    }
    int AcquireResource(void* buffer, uint32_t* size) override { return Give(chart, buffer, size); }
    int GetMultiSensorInfo(void* buffer, uint32_t* size) override {
        return Give(sensor, buffer, size);
    }

    std::vector<int32_t> states{6};
    // 18 confirms the start, 19 means still running, 1 done and 2 failed, as the tests below use
    // them; 0 is a start not yet confirmed.
    std::vector<int32_t> statuses{18, 19, 1}; // the last one stays
    std::vector<int32_t> queryResults{0};     // of the status queries; the last one stays
    std::vector<uint8_t> chart, sensor;
    std::vector<int> started, cancelled;
    int opens = 0, closes = 0, exPolls = 0, plainPolls = 0;

private:
    // A failed query reports no status and takes none from the queue.
    int Answer(int32_t* status) {
        const int result = Next(queryResults);
        if (result == 0)
            *status = Next(statuses);
        return result;
    }
    // The queue must hold at least one value, since front() on an empty vector is undefined. The
    // last value is kept, so {18, 19} answers 18 once and then 19 for as long as it is polled.
    static int32_t Next(std::vector<int32_t>& queue) {
        const int32_t v = queue.front();
        if (queue.size() > 1)
            queue.erase(queue.begin());
        return v;
    }
    // With a null buffer it just tells the size. With a buffer it copies no more than the caller's
    // size and still reports the whole block's size, so a caller that offered less can see the
    // difference.
    static int Give(const std::vector<uint8_t>& block, void* buffer, uint32_t* size) {
        if (buffer)
            std::memcpy(buffer, block.data(), std::min<size_t>(*size, block.size()));
        *size = static_cast<uint32_t>(block.size());
        return 0;
    }
};

// The progress dialog's side: the positions asked for, and a cancel at a chosen call.
struct DialogScript {
    std::vector<int> positions;
    int cancelAtCall = 0; // 0: never
};
// The callbacks are plain functions with no argument for a test object, so they reach the current
// test's script through this pointer, which SetUp sets.
DialogScript* g_dialog = nullptr;
int RecordProgress(int percent, const char*, HWND) {
    g_dialog->positions.push_back(percent);
    // The position is stored first, so calls count from 1: with cancelAtCall 4 the fourth call
    // answers 0, which cancels, and the default 0 matches no call.
    return g_dialog->cancelAtCall == static_cast<int>(g_dialog->positions.size()) ? 0 : 1;
}
int g_done = -1;
void RecordDone(int result, HWND) {
    g_done = result;
}

class PrinterOperationTest : public testing::Test {
protected:
    void SetUp() override {
        g_dialog = &dialog_;
        g_done = -1;
        // 0x1234 is no real window; it is there to be recognised as the owner of the message
        // boxes.
        context_ = {RecordProgress, RecordDone, reinterpret_cast<HWND>(0x1234), nullptr};
    }
    int Run(int kind, uint32_t expected, uint32_t timeout, int start, int end, int confirm,
            int32_t& status) {
        return RunPrinterOperation(kind, &printer_, expected, timeout, start, end, nullptr, confirm,
                                   &status, &context_);
    }
    std::vector<std::string> BoxTexts() const { return seams_.MessageBoxTexts(); }
    static std::string Text(unsigned id) {
        CString text;
        text.LoadString(id);
        return std::string(text);
    }

    ProgramResources resources_;
    SeamRecorder seams_;
    OperationPrinter printer_;
    DialogScript dialog_;
    ProgressThreadContext context_ = {};
};

TEST_F(PrinterOperationTest, BarStepsByExpectedDurationAndStopsAtEndUntilDone) {
    // 1,500,000 ms over 0..75: one step every 20 seconds; the printer runs on past the bar.
    printer_.statuses = {18};
    // A step takes 1,500,000 / 75 = 20,000 ms. 1700 running polls, one a second, last past the
    // 1500 seconds expected but end before the 1800 second time-out, so no box comes up and the
    // bar waits at 75 for about 200 polls.
    printer_.statuses.insert(printer_.statuses.end(), 1700, 19);
    printer_.statuses.push_back(1);
    int32_t status = -1;
    EXPECT_EQ(0, Run(2, 1500000, 1800000, 0, 75, IDS_CONFIRM_CANCEL_OPERATION, status));
    EXPECT_EQ(0, status);
    const std::vector<int>& p = dialog_.positions;
    // p[0] the start, p[1] the confirmation poll, then one per progress poll.
    auto firstAt = [&](int value) { return std::find(p.begin(), p.end(), value) - p.begin(); };
    EXPECT_EQ(20, firstAt(2) - firstAt(1));
    EXPECT_EQ(20, firstAt(75) - firstAt(74));
    EXPECT_EQ(75, *std::max_element(p.begin(), p.end()));
    EXPECT_EQ(75, p.back());
    EXPECT_GT(std::count(p.begin(), p.end(), 75), 100); // held at the end until status 1
    EXPECT_EQ(std::vector<int>{2}, printer_.started);
    EXPECT_EQ(1, printer_.closes);
}

TEST_F(PrinterOperationTest, EqualStartAndEndRunsToDoneWithoutMovingTheBar) {
    // An empty range has no steps to spread the duration over; the loop still has to poll until
    // the 1 comes, reporting 50 as it goes.
    printer_.statuses = {18, 19, 19, 19, 1};
    int32_t status = -1;
    EXPECT_EQ(0, Run(3, 360000, 600000, 50, 50, IDS_CONFIRM_CANCEL_OPERATION, status));
    EXPECT_EQ(0, status);
    for (int percent : dialog_.positions)
        EXPECT_EQ(50, percent);
}

TEST_F(PrinterOperationTest, FailedOperationGives201AndTheAdjustmentReadsThePlainStatus) {
    printer_.statuses = {18, 2};
    int32_t status = -1;
    // The return value tells of a cancel in the progress dialog; the failure travels in `status`.
    // Kind 1 is polled through the plain query, where kind 2 uses the other one.
    EXPECT_EQ(0, Run(1, 300000, 600000, 0, 100, IDS_CONFIRM_CANCEL_OPERATION, status));
    EXPECT_EQ(201, status);
    EXPECT_EQ(2, printer_.plainPolls);
    EXPECT_EQ(0, printer_.exPolls);
}

TEST_F(PrinterOperationTest, UnconfirmedStartAsksAfterTenPollsAndRestartsOnOk) {
    // Ten polls of 0 use up the wait for confirmation. After OK the operation is started a second
    // time, so kind 2 is recorded twice, and the 18 then confirms it.
    printer_.statuses = std::vector<int32_t>(10, 0);
    printer_.statuses.insert(printer_.statuses.end(), {18, 1});
    seams_.AnswerMessageBox(IDOK); // box 104: start again
    int32_t status = -1;
    EXPECT_EQ(0, Run(2, 1000, 600000, 0, 100, IDS_CONFIRM_CANCEL_OPERATION, status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(std::vector<std::string>{Text(IDS_ERR_PRINTER_STATE)}, BoxTexts());
    EXPECT_EQ(context_.dialog, seams_.MessageBoxes()[0].owner);
    EXPECT_EQ((std::vector<int>{2, 2}), printer_.started);
}

TEST_F(PrinterOperationTest, UnconfirmedStartCancelledThroughTheConfirmation) {
    printer_.statuses = {0};
    seams_.AnswerMessageBox(IDCANCEL); // box 104
    seams_.AnswerMessageBox(IDOK);     // "cancel the operation?": yes
    int32_t status = -1;
    // Returns 0 although the user cancelled: the 1 is kept for the progress dialog, and a cancel
    // through the boxes shows as 174 in `status`.
    EXPECT_EQ(0, Run(2, 1000, 600000, 0, 100, IDS_CONFIRM_CANCEL_OPERATION, status));
    EXPECT_EQ(174, status);
    EXPECT_EQ(10, printer_.exPolls);
    EXPECT_EQ(
        (std::vector<std::string>{Text(IDS_ERR_PRINTER_STATE), Text(IDS_CONFIRM_CANCEL_OPERATION)}),
        BoxTexts());
}

TEST_F(PrinterOperationTest, AFailedStatusQueryEndsTheOperationWithItsCode) {
    // The printer would report the operation done right after each failure.
    const struct {
        const char* what;
        // One result per status query. With {0, 0, 152, 0} the first two queries answer 18 and 19,
        // the third fails, and the 1 left in the status queue must not be reached.
        std::vector<int32_t> queryResults;
        std::vector<int32_t> statuses;
        uint32_t timeout;
        std::vector<std::string> boxes;
        int polls;
    } cases[] = {
        {"while the start is confirmed", {152, 0}, {18, 1}, 600000, {}, 1},
        {"while the bar runs", {0, 0, 152, 0}, {18, 19, 1}, 600000, {}, 3},
        // The time-out is asked first; OK, and the failure still ends it.
        {"as the time runs out",
         {0, 0, 152, 0},
         {18, 19, 1},
         1000,
         {Text(IDS_OPERATION_TIMEOUT)},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OperationPrinter printer;
        printer.queryResults = c.queryResults;
        printer.statuses = c.statuses;
        if (!c.boxes.empty())
            seams_.AnswerMessageBox(IDOK);
        const size_t boxes = seams_.MessageBoxes().size();
        int32_t status = -1;
        EXPECT_EQ(0, RunPrinterOperation(2, &printer, 10000, c.timeout, 0, 10, nullptr,
                                         IDS_CONFIRM_CANCEL_OPERATION, &status, &context_));
        EXPECT_EQ(152, status);
        EXPECT_EQ(c.polls, printer.exPolls);
        EXPECT_EQ(std::vector<int>{2}, printer.started);
        EXPECT_TRUE(printer.cancelled.empty());
        EXPECT_EQ(1, printer.closes);
        const std::vector<std::string> texts = BoxTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + boxes, texts.end()), c.boxes);
    }
}

TEST_F(PrinterOperationTest, TimeOutAsksAndOkRestartsTheBar) {
    // 10 s expected over 0..10, a 5 s time-out; the printer finishes after 8 progress polls.
    printer_.statuses = {18, 19, 19, 19, 19, 19, 19, 19, 1};
    seams_.AnswerMessageBox(IDOK);
    int32_t status = -1;
    EXPECT_EQ(0, Run(2, 10000, 5000, 0, 10, IDS_CONFIRM_CANCEL_OPERATION, status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(std::vector<std::string>{Text(IDS_OPERATION_TIMEOUT)}, BoxTexts());
    // Before the box the bar had moved; after it, it starts again from 0.
    const std::vector<int>& p = dialog_.positions;
    // The last position is left out, so the highest one found has entries after it in which the
    // return to 0 can be looked for.
    const auto top = std::max_element(p.begin(), p.end() - 1);
    EXPECT_GT(*top, 0);
    EXPECT_EQ(0, *(std::find(top, p.end(), 0)));
}

TEST_F(PrinterOperationTest, TimeOutCancelledGives174WithoutTheDialogFlag) {
    printer_.statuses = {18, 19};
    seams_.AnswerMessageBox(IDCANCEL);
    int32_t status = -1;
    // With 0 for the confirmation there is no second question: one Cancel at the time-out box ends
    // the operation.
    EXPECT_EQ(0, Run(2, 10000, 3000, 0, 10, 0, status));
    EXPECT_EQ(174, status);
}

TEST_F(PrinterOperationTest, CancelThroughTheDialogReturnsOne) {
    // The calls before it are the start, the confirmation poll and one progress poll, so the
    // cancel falls while the bar runs.
    dialog_.cancelAtCall = 4;
    int32_t status = -1;
    printer_.statuses = {18, 19};
    EXPECT_EQ(1, Run(2, 10000, 600000, 0, 10, IDS_CONFIRM_CANCEL_OPERATION, status));
    EXPECT_EQ(174, status);
    EXPECT_EQ(1, printer_.closes);
}

TEST_F(PrinterOperationTest, WorkerWithoutParametersReportsAFailedWait) {
    // Without parameters there is no status field to write to, so the failure goes out twice: as
    // the thread's exit value and through the done callback.
    context_.userData = nullptr;
    EXPECT_EQ(0x40000000u, PrinterOperationThreadProc(&context_));
    EXPECT_EQ(0x40000000, g_done);

    PrinterOperationParams params = {2, &printer_, 1000, 600000, 0, 100, 7000, nullptr, 0, -1};
    context_.userData = &params;
    EXPECT_EQ(0u, PrinterOperationThreadProc(&context_));
    EXPECT_EQ(0, params.status);
    EXPECT_EQ(7000u, seams_.Sleeps().front());
}

TEST(WaitPrinterReadyTest, AsksWithTheStateText) {
    ProgramResources resources;
    struct Case {
        std::vector<int32_t> states;
        std::vector<int> answers;
        int confirmation;
        int expected;
        std::vector<unsigned> texts;
    };
    const Case cases[] = {
        {{6}, {}, 0, 0, {}},
        {{8, 6}, {IDOK}, 0, 0, {IDS_PRINTER_NOT_READY_STATE8}},
        {{3, 6}, {IDOK}, 0, 0, {IDS_ERR_PRINTER_NOT_READY}},
        {{3}, {IDCANCEL}, 0, 174, {IDS_ERR_PRINTER_NOT_READY}},
        // With a confirmation string, a Cancel is asked about first; OK there asks again.
        {{8, 8, 6},
         {IDCANCEL, IDOK, IDOK},
         IDS_CONFIRM_CANCEL_OPERATION,
         0,
         {IDS_PRINTER_NOT_READY_STATE8, IDS_CONFIRM_CANCEL_OPERATION,
          IDS_PRINTER_NOT_READY_STATE8}},
        {{8},
         {IDCANCEL, IDCANCEL},
         IDS_CONFIRM_CANCEL_OPERATION,
         174,
         {IDS_PRINTER_NOT_READY_STATE8, IDS_CONFIRM_CANCEL_OPERATION}},
    };
    for (const Case& c : cases) {
        SeamRecorder seams;
        OperationPrinter printer;
        printer.states = c.states;
        for (int answer : c.answers)
            seams.AnswerMessageBox(answer);
        // Tracing {8, 8, 6}: state 8 brings the box, Cancel brings the confirmation, OK there
        // reads the state again, which is 8, the box is answered with OK, and 6 ends the wait with
        // 0. Without a confirmation string the first Cancel gives 174.
        EXPECT_EQ(c.expected, printer.WaitPrinterReady(nullptr, c.confirmation));
        std::vector<std::string> expected, got;
        for (unsigned id : c.texts) {
            CString text;
            text.LoadString(id);
            expected.push_back(std::string(text));
        }
        for (const MessageBoxCall& box : seams.MessageBoxes())
            got.push_back(box.text);
        EXPECT_EQ(expected, got);
    }
}

// --- the calibration run ----------------------------------------------------------------

void PutBE16(uint8_t* p, int v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

// A measured chart behind its 58-byte header: 11 colour rows whose patches darken along the
// row, each row with its own hue, then the validation row of alternating dark and white.
std::vector<uint8_t> ChartBlock() {
    std::vector<uint8_t> block(kChartMeasurementOffset + 12 * kChartRowBytes, 0);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 29; ++j) {
            // A patch takes 78 bytes: 31 two-byte reflectances scaled by 10000 in bytes 0 to 61,
            // then three more values at 62, 64 and 66; the rest stays 0.
            uint8_t* r = block.data() + kChartMeasurementOffset + i * kChartRowBytes + j * 78;
            const double t = j / 28.0;
            for (int w = 0; w < 31; ++w) {
                const double reflectance = i == 11 ? (j % 2 ? 0.9 : 0.05) : 0.9 * (1 - 0.8 * t);
                PutBE16(r + 2 * w, static_cast<int>(reflectance * 10000));
            }
            PutBE16(r + 62,
                    i == 11 ? (j % 2 ? 9200 : 2000) : static_cast<int>((95 - 75 * t) * 100));
            // (i - 5) gives the hue: at the last patch row 0 reaches -2000 here and 1500 in the
            // next value, row 10 reaches 2000 and -1500, and row 5 stays at 0 in both.
            PutBE16(r + 64, i == 11 ? 0 : static_cast<int>((i - 5) * 400 * t));
            PutBE16(r + 66, i == 11 ? 0 : static_cast<int>((5 - i) * 300 * t));
        }
    return block;
}

struct TestMedium : ICalibrationMedium {
    const MediaEntry& BaseMedia() const override { return base; }
    void ReadCurveTable(uint8_t* table) const override {
        std::memset(table, 0x5A, kCurveTableBytes);
    }
    void StoreCalibration(const CalibrationResults& results) override { stored.push_back(results); }
    MediaEntry base;
    std::vector<CalibrationResults> stored;
};

struct TestDumpPaths : ICalibrationDumpPaths {
    const char* DumpPath(const char* key) const override {
        if (std::string(key) == "CALIB_SP_OUT_PATH")
            return chart.empty() ? nullptr : chart.c_str();
        return sensor.empty() ? nullptr : sensor.c_str();
    }
    std::string chart, sensor;
};

class CalibrationRunTest : public PrinterOperationTest {
protected:
    void SetUp() override {
        PrinterOperationTest::SetUp();
        printer_.chart = ChartBlock();
        printer_.sensor.assign(kSensorCopyBytes12 + 2 * kSensorRecordBytes, 0);
        userRecord_.assign(MedMediaRecord::kSize, 0);
        referenceRecord_.assign(MedMediaRecord::kSize, 0);
        for (size_t k = 0; k < kCalibrationThresholdBytes; ++k)
            referenceRecord_[MedMediaRecord::kContrastThresholds + k] = static_cast<uint8_t>(k % 3);
        medium_.base.mitParams.levelFirst = 1;  // target set
        medium_.base.mitParams.levelSecond = 1; // level set
    }
    // The curves are set through a free function and not on the printer, so they would outlast the
    // test; MissingTargetCurvesAreRefusedBeforeAnythingIsPrinted needs them unset.
    void TearDown() override { SetCalibrationTargetCurves(nullptr); }
    // Usable target curves for every row (0, rising, 12-bit) and the two-step mode.
    void UseTestTargetsInTwoSteps() {
        for (auto& row : targets_.rows)
            for (uint32_t k = 0; k < kTargetPoints; ++k)
                row[k] = static_cast<uint16_t>(k * 150);
        SetCalibrationTargetCurves(&targets_);
        // Mode 2 adds the second step, test print kind 3 with the sensor block, after the chart
        // print of kind 2; the zeroed record gives the one-step run.
        userRecord_[MedMediaRecord::kCalibrationMode] = 2;
    }
    int Calibrate(int32_t& status, int32_t modelFlag = 1) {
        return printer_.RunCalibration(&medium_, &dumps_, userRecord_.data(),
                                       referenceRecord_.data(), modelFlag, nullptr, &status,
                                       &context_);
    }

    TestMedium medium_;
    TestDumpPaths dumps_;
    std::vector<uint8_t> userRecord_, referenceRecord_;
    TargetCurveTable targets_ = {};
};

TEST_F(CalibrationRunTest, OneStepRunFillsTableThresholdsAndDateAndDumpsTheBlock) {
    const std::string folder = MakeScratchFolder("calib");
    dumps_.chart = folder + "\\chart.bin";
    for (int32_t modelFlag : {1, 0}) {
        medium_.stored.clear();
        dialog_.positions.clear();
        printer_.statuses = {18, 19, 1};
        int32_t status = -1;
        EXPECT_EQ(0, Calibrate(status, modelFlag));
        ASSERT_EQ(0, status) << modelFlag;
        ASSERT_EQ(1u, medium_.stored.size());
        const CalibrationResults& r = medium_.stored[0];
        EXPECT_FALSE(r.linearized);
        EXPECT_NE(std::vector<uint8_t>(kTableBytes, 0),
                  std::vector<uint8_t>(r.calibrationTable, r.calibrationTable + kTableBytes));
        // The thresholds come back as the measured contrast of each row, not the reference's.
        EXPECT_NE(0, r.thresholds[10]);
        SYSTEMTIME now = {};
        GetSystemTime(&now);
        // Date fields are two bytes, high byte first, in UTC as GetSystemTime gives it: the year
        // 2000 would be 07 D0.
        EXPECT_EQ(now.wYear, (r.date[0] << 8) | r.date[1]);
        EXPECT_EQ(now.wMonth, (r.date[2] << 8) | r.date[3]);
        EXPECT_EQ(0, (r.date[10] << 8) | r.date[11]);
        EXPECT_EQ(100, dialog_.positions.back());
        const std::string dumped = ReadFileBytes(dumps_.chart);
        EXPECT_EQ(std::string(printer_.chart.begin(), printer_.chart.end()), dumped);
    }
    EXPECT_EQ((std::vector<int>{2, 2}), printer_.started);
}

TEST_F(CalibrationRunTest, ShortChartBlockIsRefusedAndTheMediumKeptAsItWas) {
    // One byte short of header and measurement together. The print itself is reported done, so the
    // refusal comes from the length of the block.
    printer_.chart.resize(kChartMeasurementOffset + kChartMeasurementBytes - 1);
    int32_t status = -1;
    Calibrate(status);
    EXPECT_EQ(151, status);
    EXPECT_TRUE(medium_.stored.empty());
}

TEST_F(CalibrationRunTest, ShortSensorBlockIsRefused) {
    UseTestTargetsInTwoSteps();
    printer_.statuses = {18, 1, 18, 1};
    printer_.sensor.resize(kSensorCopyBytes12 + 2 * kSensorRecordBytes - 1);
    int32_t status = -1;
    Calibrate(status);
    EXPECT_EQ(151, status);
    EXPECT_TRUE(medium_.stored.empty());
    EXPECT_EQ((std::vector<int>{2, 3}), printer_.started);
}

TEST_F(CalibrationRunTest, MissingTargetCurvesAreRefusedBeforeAnythingIsPrinted) {
    // Two steps without curves. The check comes before the first test print, so nothing is printed
    // for a run that could not be finished, whichever model flag is given.
    userRecord_[MedMediaRecord::kCalibrationMode] = 2;
    for (int32_t modelFlag : {1, 0}) {
        int32_t status = -1;
        Calibrate(status, modelFlag);
        EXPECT_EQ(kResultNoTargetCurves, status);
    }
    EXPECT_TRUE(printer_.started.empty());
    EXPECT_TRUE(medium_.stored.empty());
}

TEST_F(CalibrationRunTest, FailedSecondStepKeepsTheFirstRunsTables) {
    printer_.statuses = {18, 1};
    int32_t status = -1;
    Calibrate(status);
    ASSERT_EQ(0, status);
    // Second run, two steps: the printer reports the sensor step failed.
    UseTestTargetsInTwoSteps();
    printer_.statuses = {18, 1, 18, 2};
    dialog_.positions.clear();
    Calibrate(status);
    EXPECT_EQ(kResultCalibrationPrinterFailed, status);
    // Still the one entry of the first run: the chart step of the second run succeeded, but its
    // results are not stored when the sensor step fails.
    EXPECT_EQ(1u, medium_.stored.size());
    EXPECT_EQ(75, *std::max_element(dialog_.positions.begin(), dialog_.positions.end()));
}

TEST_F(CalibrationRunTest, PrinterFailureGives205AndDialogCancelCancelsTheStep) {
    printer_.statuses = {18, 2};
    int32_t status = -1;
    EXPECT_EQ(0, Calibrate(status));
    EXPECT_EQ(kResultCalibrationPrinterFailed, status);
    EXPECT_TRUE(printer_.cancelled.empty());

    dialog_.positions.clear();
    // The third call is the first progress poll, after the start and the confirmation. A cancel
    // there is passed to the printer, whereas the failure above sends none, as the operation has
    // already ended.
    dialog_.cancelAtCall = 3;
    printer_.statuses = {18, 19};
    EXPECT_EQ(1, Calibrate(status));
    EXPECT_EQ(174, status);
    EXPECT_EQ(std::vector<int>{2}, printer_.cancelled);
    EXPECT_TRUE(medium_.stored.empty());
}

TEST_F(CalibrationRunTest, WorkerRunsTheRecordAndReportsTheCancelFlag) {
    // Null dump paths have to be accepted and mean no dump. The status goes to the last field of
    // the record; the exit value and the done callback carry the cancel flag, 0 here.
    CalibrationRunParams params = {
        &printer_, &medium_, nullptr, userRecord_.data(), referenceRecord_.data(), 1, nullptr, -1};
    context_.userData = &params;
    EXPECT_EQ(0u, CalibrationThreadProc(&context_));
    EXPECT_EQ(0, params.status);
    EXPECT_EQ(0, g_done);
    EXPECT_EQ(1u, medium_.stored.size());
}

} // namespace
