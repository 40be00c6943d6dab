// The printer operations and the calibration run against a real simulator whose operations
// follow status scripts and whose measurements come from its model of the printed patches.
// The clock is the seam recorder's, so operations of minutes pass at once.
#include "device/CalibrationRun.h"
#include "device/PrinterOperation.h"

#include "mediadata/MitImage.h"
#include "resources/ResourceIds.h"

#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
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

// Fills the curve table the medium hands out. A byte that still holds it after a run was not
// written, which is how the test tells kept slots from computed ones.
constexpr uint8_t kKeptSlotByte = 0x5A;

// Keeps each stored result in memory, so the length of the list tells whether a run changed the
// medium and how often. ReadCurveTable writes kCurveTableBytes, so the caller's buffer must hold
// that many.
struct SimMedium : ICalibrationMedium {
    const MediaEntry& BaseMedia() const override { return base; }
    void ReadCurveTable(uint8_t* table) const override {
        std::memset(table, kKeptSlotByte, kCurveTableBytes);
    }
    void StoreCalibration(const CalibrationResults& results) override { stored.push_back(results); }
    MediaEntry base;
    std::vector<CalibrationResults> stored;
};

// One key selects the chart path, every other key the sensor path. The returned pointers belong to
// the two strings and hold only while those stay unchanged.
struct FolderDumps : ICalibrationDumpPaths {
    const char* DumpPath(const char* key) const override {
        return std::string(key) == "CALIB_SP_OUT_PATH" ? chart.c_str() : sensor.c_str();
    }
    std::string chart, sensor;
};

// The count for cancelAtCall begins at 1, because a position is recorded before the comparison;
// with 6, the sixth report is answered with a cancel.
struct DialogScript {
    std::vector<int> positions;
    int cancelAtCall = 0; // 0: never
};
// The progress callback is a plain function with no pointer to the fixture, so it finds its script
// here. SetUp must set this before a run can report progress.
DialogScript* g_dialog = nullptr;
int RecordProgress(int percent, const char*, HWND) {
    g_dialog->positions.push_back(percent);
    // 0 asks the run to cancel, 1 lets it go on.
    return g_dialog->cancelAtCall == static_cast<int>(g_dialog->positions.size()) ? 0 : 1;
}
void IgnoreDone(int, HWND) {}

// Reads a signed 16-bit value stored high byte first; the index counts values, not bytes. Bytes
// 0xFF 0x38 give -200, which the callers divide by 100 to get -2.00.
int Value(const uint8_t* table, int index) {
    return static_cast<int16_t>((table[2 * index] << 8) | table[2 * index + 1]);
}

class CalibrationSimTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside a helper leaves only that helper; the macro makes it end SetUp
        // too.
        ASSERT_NO_FATAL_FAILURE(
            sim_.Start(MitImageBuilder().Build(), "MeasurementChannels=12\r\n"));
        ASSERT_NO_FATAL_FAILURE(sim_.Connect());
        g_dialog = &dialog_;
        // Both callbacks ignore the window handle, so a made-up value does. The user data stays
        // null until the adjustment test sets it.
        context_ = {RecordProgress, IgnoreDone, reinterpret_cast<HWND>(0x4321), nullptr};
        userRecord_.assign(MedMediaRecord::kSize, 0);
        userRecord_[MedMediaRecord::kCalibrationMode] = 2;
        referenceRecord_.assign(MedMediaRecord::kSize, 0);
        // The thresholds start as 20, 21, 22 and so on, one value per row.
        for (size_t k = 0; k < kCalibrationThresholdBytes; ++k)
            referenceRecord_[MedMediaRecord::kContrastThresholds + k] =
                static_cast<uint8_t>(20 + k);
        medium_.base.mitParams.levelFirst = 3;  // target set
        medium_.base.mitParams.levelSecond = 2; // level set
        // Target curves that keep the rules of the program's own: from 0, rising strictly to
        // the set's end value, each row of its own shape.
        static const uint16_t kEnds[5] = {4095, 3686, 3276, 2867, 2457};
        // Integer division gives two neighbouring sets the same end value: the first two sets end
        // at 4095, the next two at 3686. The exponent grows by 0.03 per row within a set, which
        // gives each row its own shape. At k = 26 the power is 1, so the curve meets its end value
        // exactly.
        for (uint32_t row = 0; row < kTargetRows; ++row)
            for (uint32_t k = 0; k < kTargetPoints; ++k)
                targets_.rows[row][k] = static_cast<uint16_t>(
                    std::lround(kEnds[row / kTargetRowsPerSet / 2] *
                                std::pow(k / 26.0, 1.1 + 0.03 * (row % kTargetRowsPerSet))));
        SetCalibrationTargetCurves(&targets_);
        folder_ = MakeScratchFolder("calibsim");
        dumps_.chart = folder_ + "chart.bin";
        dumps_.sensor = folder_ + "sensor.bin";
    }
    // The curves are a member of this fixture, so they are withdrawn before it is destroyed.
    void TearDown() override { SetCalibrationTargetCurves(nullptr); }

    // Semicolons separate the scripts of successive starts, commas the statuses of successive
    // reads, and *n repeats a status n times. The last status of a script goes on being reported.
    void Scripts(const std::string& text) {
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(0, sim_.Control(SimWriter(kSimOpCtlSetData)
                                      .Str(kSimPrinter)
                                      .Str("sim.Operations")
                                      .Bytes(bytes.data(), bytes.size())));
    }
    int32_t GetInt(const char* attribute) {
        int32_t value = 0;
        EXPECT_TRUE(sim_.GetInt(attribute, &value));
        return value;
    }
    // The return value and the status are separate outcomes: a cancelled run returns 1 and sets
    // the status to 174.
    int Calibrate(int32_t& status, int32_t modelFlag = 1) {
        return sim_.Device().RunCalibration(&medium_, &dumps_, userRecord_.data(),
                                            referenceRecord_.data(), modelFlag, nullptr, &status,
                                            &context_);
    }
    // Asks twice: with a null buffer to learn the size, then with a buffer of that size.
    template <typename Read> std::string Block(Read read) {
        uint32_t size = 0;
        EXPECT_EQ(0, read(nullptr, &size));
        std::string bytes(size, '\0');
        EXPECT_EQ(0, read(&bytes[0], &size));
        return bytes;
    }

    // Members are built in this order and destroyed in reverse, so the resources and the recorded
    // clock exist before the simulator and outlast it.
    ProgramResources resources_;
    SeamRecorder seams_;
    SimHarness sim_;
    DialogScript dialog_;
    ProgressThreadContext context_ = {};
    SimMedium medium_;
    FolderDumps dumps_;
    std::string folder_;
    std::vector<uint8_t> userRecord_, referenceRecord_;
    TargetCurveTable targets_ = {};
};

TEST_F(CalibrationSimTest, OperationsFollowTheirScriptsAndTheCancelEndsOne) {
    CCommunicatePrinter& device = sim_.Device();
    Scripts("18,19*2,1;18,2");
    int32_t status = -1;
    ASSERT_EQ(0, device.StartTestPrintEx(2));
    std::vector<int32_t> read;
    for (int k = 0; k < 5; ++k) {
        ASSERT_EQ(0, device.GetTestPrintExStatus(&status));
        read.push_back(status);
    }
    // Five reads of 18,19*2,1: the repeat yields two 19s, and the fifth read sees the final 1
    // again.
    EXPECT_EQ((std::vector<int32_t>{18, 19, 19, 1, 1}), read);
    // The adjustment reports on the plain status; the last script serves every later start.
    ASSERT_EQ(0, device.StartTestPrintEx(1));
    read.clear();
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(0, device.GetTestPrintStatus(&status));
        read.push_back(status);
    }
    EXPECT_EQ((std::vector<int32_t>{18, 2, 2}), read);
    ASSERT_EQ(0, device.StartTestPrintEx(3));
    ASSERT_EQ(0, device.GetTestPrintExStatus(&status));
    EXPECT_EQ(18, status);
    // The operation is cancelled after a single read, while its script still stands at 18; the
    // status must then drop to 0 instead of moving on to 2.
    ASSERT_EQ(0, device.CancelTestPrintEx(3));
    ASSERT_EQ(0, device.GetTestPrintExStatus(&status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(144, GetInt("qelvo.KTXTestPrint2ExCancel"));

    // An empty text, an empty entry, a repeat count of zero and a status that is no number.
    const char* malformed[] = {"", "18,,1", "18*0", "x"};
    for (const char* text : malformed) {
        const std::vector<uint8_t> bytes(text, text + std::strlen(text));
        EXPECT_NE(0, sim_.Control(SimWriter(kSimOpCtlSetData)
                                      .Str(kSimPrinter)
                                      .Str("sim.Operations")
                                      .Bytes(bytes.data(), bytes.size())))
            << text;
    }
}

TEST_F(CalibrationSimTest, TwoStepCalibrationComputesTheModelsTablesIntoTheMedium) {
    struct Case {
        int32_t modelFlag;
        int channels;
        int mode; // byte 407 = 1 asks for mode 1, else 2
    };
    for (const Case& c : {Case{1, 12, 2}, Case{0, 8, 1}, Case{0, 8, 2}}) {
        // Puts both numbers into one trace value: 12 channels in mode 2 show as 122, 8 channels in
        // mode 1 as 81.
        SCOPED_TRACE(c.channels * 10 + c.mode);
        sim_.SetInt("sim.MeasurementChannels", c.channels);
        sim_.SetInt("sim.ChartMode", c.mode);
        userRecord_[MedMediaRecord::kSetting407] = c.mode == 1 ? 1 : 0;
        // One script is enough for both steps, since the last one serves every later start.
        Scripts("18,19*3,1");
        // The fixture lives through all three cases. Without clearing, the count of stored results
        // would add up, and the positions of two runs would not be in rising order.
        medium_.stored.clear();
        dialog_.positions.clear();
        int32_t status = -1;
        EXPECT_EQ(0, Calibrate(status, c.modelFlag));
        ASSERT_EQ(0, status);
        ASSERT_EQ(1u, medium_.stored.size());
        const CalibrationResults& r = medium_.stored[0];

        // Every cell holds the modelled patch: table row r is ink r, its chroma grows with the
        // patch along the ink's own hue, its L* falls. A cell taken from the wrong chart
        // patch breaks one of them.
        for (int row = 1; row <= 11; ++row) {
            const double hue = row * 2.0 * 3.14159265358979 / 11.0;
            // Each row takes 81 values: 27 of L*, then 27 of a*, then 27 of b*. Row 2 starts at
            // 81, its a* values at 108 and its b* values at 135.
            const int at = (row - 1) * 81;
            EXPECT_NEAR(94.8, Value(r.calibrationTable, at) / 100.0, 0.5);
            // Starts at the second patch because each L* is compared with the one before it.
            for (int p = 2; p <= 27; ++p) {
                const double a = Value(r.calibrationTable, at + 27 + p - 1) / 100.0;
                const double b = Value(r.calibrationTable, at + 54 + p - 1) / 100.0;
                // Runs from 0 at patch 1 through 30 at patch 14 to 60 at patch 27.
                const double chroma = 60.0 * (p - 1) / 26.0;
                ASSERT_NEAR(chroma * std::cos(hue), a, 0.02) << row << "/" << p;
                ASSERT_NEAR(chroma * std::sin(hue), b, 0.02) << row << "/" << p;
                ASSERT_LT(Value(r.calibrationTable, at + p - 1),
                          Value(r.calibrationTable, at + p - 2))
                    << row << "/" << p;
            }
            // The threshold comes back as the row's measured colour difference.
            auto span = [&](int plane) {
                return (Value(r.calibrationTable, at + plane * 27 + 26) -
                        Value(r.calibrationTable, at + plane * 27)) /
                       100.0;
            };
            const double difference =
                std::sqrt(span(0) * span(0) + span(1) * span(1) + span(2) * span(2));
            // A quarter of the distance between the row's first and last patch, rounded to the
            // nearest integer. If L* falls by 80 while chroma grows by 60, the distance is 100 and
            // the threshold 25.
            EXPECT_EQ(static_cast<int>(difference * 0.25 + 0.5), r.thresholds[row - 1]);
        }

        ASSERT_TRUE(r.linearized);
        std::vector<int> lin(180);
        // The table has 12 channels of 15 steps even when the printer measures 8. The values are
        // read unsigned, unlike in Value, because the upper limit 32768 would turn negative as a
        // signed 16-bit number.
        for (int k = 0; k < 180; ++k) {
            lin[k] = (r.linearizationTable[2 * k] << 8) | r.linearizationTable[2 * k + 1];
            EXPECT_GE(lin[k], 104);
            EXPECT_LE(lin[k], 32768);
        }
        // Each channel's values rise with the step and differ from the printer's copy.
        for (int ch = 0; ch < c.channels; ++ch) {
            // Equal neighbours are allowed here; only a fall is an error.
            for (int s = 1; s < 15; ++s)
                EXPECT_GE(lin[ch * 15 + s], lin[ch * 15 + s - 1]) << ch << "/" << s;
            int moved = 0;
            // The printer's copy holds 2000 per step plus 16 per channel, so channel 2 begins at
            // 2032. One changed step is enough to count as moved.
            for (int s = 0; s < 15; ++s)
                moved += lin[ch * 15 + s] != 2000 * (s + 1) + 16 * ch;
            EXPECT_GT(moved, 0) << ch;
        }
        EXPECT_EQ(1, r.curveTable[0]);
        // The slots begin at byte 50 and take 192 bytes per channel: 8 channels end at 1586, 12 at
        // 2354.
        const size_t slotsEnd = 50 + 192 * static_cast<size_t>(c.channels);
        if (c.channels == 8) {
            // With 8 channels, rows 8 to 11 of the linearization repeat channels 2, 5, 6 and 7, in
            // that order.
            const int copies[4] = {2, 5, 6, 7};
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(std::equal(lin.begin() + copies[k] * 15,
                                       lin.begin() + copies[k] * 15 + 15,
                                       lin.begin() + (8 + k) * 15));
            EXPECT_EQ(std::string(kCurveTableBytes - slotsEnd, static_cast<char>(kKeptSlotByte)),
                      std::string(r.curveTable + slotsEnd, r.curveTable + kCurveTableBytes));
        }
        // Looks at the first byte of the last used slot, so a run that stops short of the last
        // channel shows.
        EXPECT_NE(kKeptSlotByte, r.curveTable[50 + 192 * (c.channels - 1)]);

        SYSTEMTIME now = {};
        GetSystemTime(&now);
        EXPECT_EQ(now.wYear, (r.date[0] << 8) | r.date[1]);
        // The chart step runs the bar to 75, the sensor step on to 100.
        const std::vector<int>& p = dialog_.positions;
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
        EXPECT_NE(p.end(), std::find(p.begin(), p.end(), 75));
        EXPECT_EQ(100, p.back());

        // The dumps hold the whole blocks as the printer reported them.
        CCommunicatePrinter& device = sim_.Device();
        // The blocks are read from the device again after the run and compared with the files the
        // run wrote.
        const std::string chart = Block(
            [&](void* buffer, uint32_t* size) { return device.AcquireResource(buffer, size); });
        const std::string sensor = Block(
            [&](void* buffer, uint32_t* size) { return device.GetMultiSensorInfo(buffer, size); });
        EXPECT_EQ(kChartMeasurementOffset + kChartMeasurementBytes, chart.size());
        EXPECT_EQ((c.channels == 12 ? kSensorCopyBytes12 : kSensorCopyBytes8) +
                      2 * kSensorRecordBytes,
                  sensor.size());
        EXPECT_EQ(chart, ReadFileBytes(dumps_.chart));
        EXPECT_EQ(sensor, ReadFileBytes(dumps_.sensor));
    }
}

TEST_F(CalibrationSimTest, ShortChartBlockIsRefusedAndTheMediumKeptAsItWas) {
    Scripts("18,1");
    // The operation itself ends well, so the block being two bytes short is the only reason to
    // refuse.
    sim_.Fault("qelvo.AcquireResource", kSimFaultShorten,
               static_cast<int32_t>(kChartMeasurementOffset + kChartMeasurementBytes - 2));
    int32_t status = -1;
    Calibrate(status);
    EXPECT_EQ(151, status);
    EXPECT_TRUE(medium_.stored.empty());
}

TEST_F(CalibrationSimTest, SecondRunFailingInItsSecondStepKeepsTheFirstRunsTables) {
    // Each run starts two operations, so the first run uses up scripts one and two, and the second
    // run fails on the fourth, which ends in 2.
    Scripts("18,1;18,1;18,1;18,19,2");
    int32_t status = -1;
    Calibrate(status);
    ASSERT_EQ(0, status);
    Calibrate(status);
    EXPECT_EQ(kResultCalibrationPrinterFailed, status);
    EXPECT_EQ(1u, medium_.stored.size());
    EXPECT_EQ(144, GetInt("qelvo.KTXTestPrint2Ex"));
}

TEST_F(CalibrationSimTest, CancelThroughTheDialogCancelsThePrintersOperation) {
    // The script never reaches an end status: 19 repeats until the operation is cancelled.
    Scripts("18,19");
    dialog_.cancelAtCall = 6;
    int32_t status = -1;
    EXPECT_EQ(1, Calibrate(status));
    EXPECT_EQ(174, status);
    EXPECT_EQ(149, GetInt("qelvo.KTXTestPrint2ExCancel"));
    int32_t running = -1;
    ASSERT_EQ(0, sim_.Device().GetTestPrintExStatus(&running));
    EXPECT_EQ(0, running);
    EXPECT_TRUE(medium_.stored.empty());
}

TEST_F(CalibrationSimTest, AdjustmentWorkerFollowsThePlainStatusToItsEnd) {
    Scripts("18,19*40,1");
    PrinterOperationParams params = {
        1, &sim_.Device(), 300000, 600000, 0, 100, 10000, nullptr, IDS_CONFIRM_CANCEL_OPERATION,
        -1};
    // The worker gets its parameters through the context and writes its result back into them,
    // replacing the initial -1.
    context_.userData = &params;
    EXPECT_EQ(0u, PrinterOperationThreadProc(&context_));
    EXPECT_EQ(0, params.status);
    EXPECT_EQ(142, GetInt("qelvo.KTXTestPrint2Ex"));
    // 300,000 ms over 0..100: one step every 3 s, 40 s of running, then done at 100.
    const std::vector<int>& p = dialog_.positions;
    EXPECT_EQ(100, p.back());
    // The last position is left out because it is the jump to 100 on completion. 40 s at 3 s a
    // step gives about 13, with one step of tolerance either way.
    const int reached = *std::max_element(p.begin(), p.end() - 1);
    EXPECT_GE(reached, 12);
    EXPECT_LE(reached, 14);
    // The first sleep is the 10000 ms given in the parameters.
    EXPECT_EQ(10000u, seams_.Sleeps().front());
}

} // namespace
