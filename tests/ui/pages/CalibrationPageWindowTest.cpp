// The calibration page in the program's main window against a printer-sim process whose
// operations follow status scripts and whose measurements come from its patch model: the
// entry the page prepares and sends, the two progress dialogs, the tables left in the user
// medium, the undo entry, cancelling, and the failures found before anything is printed.
// The clock is the seam recorder's, so operations of half an hour pass at once.
#include "ui/pages/DlgPageCalibration.h"

#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"

#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "device/CalibrationRun.h"
#include "mediadata/MitImage.h"
#include "resources/ResourceIds.h"
#include "ui/WizardCaption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr uint32_t kBaseId = 0x0101;
constexpr uint32_t kUserId = 0xFF00;
const uint8_t kKey[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                          0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const char kPanelName[] = "Canvas & Co";
// A byte the printer's entry and the model's entry of the medium hold differently, to tell
// which of the two the printer holds.
constexpr size_t kMarker = 3000;
constexpr uint8_t kOnPrinter = 0xAA;
constexpr uint8_t kFromModel = 0x55;

// What the model's entry of the user medium asks for.
struct UserEntry {
    uint8_t support = 2;    // byte 4939
    uint8_t secondStep = 2; // byte 429
    uint8_t state = 0;      // byte 428
    uint8_t byte4938 = 0;
};

std::string BaseRecord() {
    MedRecordBuilder base;
    base.MediaId(kBaseId).Kind(3).PanelName(2, "Glossy");
    for (size_t k = 0; k < MedMediaRecord::kContrastThresholdsSize; ++k)
        base.Byte(MedMediaRecord::kContrastThresholds + k, static_cast<uint8_t>(20 + k));
    return base.Build();
}

std::string UserRecord(const uint8_t key[16], uint8_t marker, const UserEntry& entry) {
    return MedRecordBuilder()
        .MediaId(kUserId)
        .BaseMediaId(kBaseId)
        .Kind(50)
        .PanelName(2, "Canvas")
        .Key(key)
        .UserMediaFlag(1)
        .Byte(kMarker, marker)
        .Byte(MedMediaRecord::kCalibrationSupport, entry.support)
        .Byte(MedMediaRecord::kCalibrationMode, entry.secondStep)
        .Byte(MedMediaRecord::kCalibrationState, entry.state)
        .Byte(MedMediaRecord::kCalibrationByte4938, entry.byte4938)
        .Build();
}

// The printer's MIT: the base medium in slot 0, the user medium in slot 1.
std::string PrinterMit() {
    UserEntry printed;
    printed.state = 1;
    printed.byte4938 = 9;
    return MitImageBuilder().Add(BaseRecord()).Add(UserRecord(kKey, kOnPrinter, printed)).Build();
}

std::string Slot(const std::vector<uint8_t>& image, size_t index) {
    const size_t at = testing_support::kMitHeadSize + index * kMitSlotSize;
    return image.size() >= at + kMitSlotSize
               ? std::string(image.begin() + at, image.begin() + at + kMitSlotSize)
               : std::string();
}

std::string Bytes(const MedMediaRecord& record) {
    return std::string(record.bytes, record.bytes + MedMediaRecord::kSize);
}

int Value(const uint8_t* table, int index) {
    return static_cast<int16_t>((table[2 * index] << 8) | table[2 * index + 1]);
}

// The texts the progress dialogs of this thread show, read whenever the worker sleeps: the
// worker sleeps once a second of the printer's time, so every dialog is seen.
class DialogTexts {
public:
    DialogTexts(SeamRecorder& seams, DWORD uiThread) : seams_(seams), uiThread_(uiThread) {
        seams.handlers.Sleep = [this](DWORD) {
            Look();
            // A little real time, so that the operator's clicks come within the printer's
            // minutes.
            ::Sleep(2);
        };
    }
    ~DialogTexts() { seams_.handlers.Sleep = nullptr; }
    DialogTexts(const DialogTexts&) = delete;
    DialogTexts& operator=(const DialogTexts&) = delete;

    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    void Look() {
        HWND found = nullptr;
        EnumThreadWindows(
            uiThread_,
            [](HWND window, LPARAM data) -> BOOL {
                if (!GetDlgItem(window, IDC_PROGRESS_BAR))
                    return TRUE;
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (!found)
            return;
        char text[512] = {};
        GetDlgItemTextA(found, IDC_PROGRESS_TEXT, text, sizeof text);
        std::lock_guard<std::mutex> lock(mutex_);
        if (seen_.empty() || seen_.back() != text)
            seen_.push_back(text);
    }

    SeamRecorder& seams_;
    DWORD uiThread_;
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

class CalibrationPageTest : public testing::Test {
protected:
    void SetUp() override {
        SetWizardTitle("Road");
        // Target curves that keep the rules of the program's own: from 0, rising strictly to
        // the set's end value, each row of its own shape.
        static const uint16_t kEnds[5] = {4095, 3686, 3276, 2867, 2457};
        for (uint32_t row = 0; row < kTargetRows; ++row)
            for (uint32_t k = 0; k < kTargetPoints; ++k)
                targets_.rows[row][k] = static_cast<uint16_t>(
                    std::lround(kEnds[row / kTargetRowsPerSet / 2] *
                                std::pow(k / 26.0, 1.1 + 0.03 * (row % kTargetRowsPerSet))));
        SetCalibrationTargetCurves(&targets_);
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeCalibrateUserMedia);
        app_.m_infoFile.SetValue("PrinterModel", "F");
    }
    void TearDown() override {
        SetCalibrationTargetCurves(nullptr);
        SetWizardTitle("");
    }

    // The printer with its status scripts; the device object connected, no session open.
    void StartPrinter(const std::string& operations, int channels = 12) {
        ASSERT_NO_FATAL_FAILURE(
            sim_.Start(PrinterMit(),
                       "Trays=201:1:" + std::to_string(kUserId) + "\r\nOperations=" + operations +
                           "\r\nMeasurementChannels=" + std::to_string(channels) + "\r\n"));
        ASSERT_EQ(sim_.Device().ConnectByAddress(kSimQueue), 0);
        app_.device = &sim_.Device();
        printerBefore_ = Slot(sim_.DumpMit(), 1);
        ASSERT_FALSE(printerBefore_.empty());
    }
    // A model whose base ".med" holds the base medium and the user medium's entry.
    void SetModel(const UserEntry& entry) {
        model_.reset();
        const std::string mit =
            MitImageBuilder().Add(BaseRecord()).Add(UserRecord(kKey, kFromModel, entry)).Build();
        model_.reset(new RoadModel(app_, MedFileBuilder().Mit(mit).Build(), "Office Queue"));
    }
    // The user medium as the hub's Calibration leaves it.
    CInfoUserMedia& NewUserMedium() {
        EXPECT_EQ(app_.CreateUserMedia(), 1);
        CInfoUserMedia& user = *app_.GetUserMedia();
        MediaEntry edited;
        edited.mediaId = kUserId;
        edited.mitParams.baseMediaId = kBaseId;
        edited.mitParams.mediaKey = MediaKey::FromStored(kKey);
        user.SetUserMediaEntry(edited);
        user.baseMedia.mediaId = kBaseId;
        user.baseMedia.mitParams.levelFirst = 3;  // target set
        user.baseMedia.mitParams.levelSecond = 2; // level set
        user.panelName = kPanelName;
        return user;
    }
    void ShowPage() {
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_USER_MEDIA));
        wizard_.Frame().GoToPage(IDD_PAGE_CALIBRATION);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_CALIBRATION));
    }
    int32_t SimInt(const char* attribute) {
        int32_t value = 0;
        EXPECT_TRUE(sim_.GetInt(attribute, &value));
        return value;
    }
    std::vector<MessageBoxCall> BoxesSince(size_t first) {
        std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
        return std::vector<MessageBoxCall>(boxes.begin() + static_cast<long>(first), boxes.end());
    }

    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    SimHarness sim_;
    RoadApp app_;
    std::unique_ptr<RoadModel> model_;
    RoadWizard wizard_{"CalibrationPage"};
    TargetCurveTable targets_ = {};
    std::string printerBefore_;
};

TEST(CalibrationProgressResult, ADialogWithoutItsWorkersResultIsAFailure) {
    const struct {
        INT_PTR modal;
        int32_t status;
        int result;
    } cases[] = {
        {-1, 0, -1},      {IDCANCEL, 0, 174}, {IDCANCEL, 201, 174}, {IDOK, 0, 0},
        {IDOK, 201, 201}, {3, 205, 205},      {3, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressRunResult(c.modal, c.status), c.result) << c.modal << "/" << c.status;
}

TEST_F(CalibrationPageTest, TitleNamesTheMediumAndNextFollowsTheDoneFlag) {
    NewUserMedium();
    SetModel(UserEntry());
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    EXPECT_EQ(wizard_.Text(IDC_PAGE_TITLE), "Calibration of Canvas & Co");
    EXPECT_FALSE(wizard_.Enabled(IDC_CALIB_NEXT));
    wizard_.Click(IDC_CALIB_HELP);
    ASSERT_EQ(seams_.ShellExecutes().size(), 1u);
    const std::string help = seams_.ShellExecutes()[0].file;
    EXPECT_EQ(help.substr(help.size() - 14), "VLRHelp4E.html");

    // A run of this operation that succeeded before lets the operator go on at once.
    app_.GetUserMedia()->calibrationDone = 1;
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    EXPECT_TRUE(wizard_.Enabled(IDC_CALIB_NEXT));
    wizard_.Click(IDC_CALIB_NEXT);
    EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
}

TEST_F(CalibrationPageTest, RunPreparesTheEntryAndLeavesTheTablesInTheUserMedium) {
    const struct {
        const char* what;
        const char* printerModel;
        int channels;
        UserEntry entry;
        uint8_t sentState;
        uint8_t sent4938;
        int minutes;
    } cases[] = {
        {"support 2 with the second step", "f", 12, {2, 2, 0, 0}, 2, 2, 30},
        {"no support: the state is cleared, byte 4938 kept", "F", 12, {0, 0, 5, 7}, 0, 7, 25},
        {"other support with the second step, 8 channels", "VJ", 8, {1, 2, 0, 3}, 2, 3, 30},
    };
    ASSERT_NO_FATAL_FAILURE(StartPrinter("18,19*3,1"));
    const std::string folder = MakeScratchFolder("calibpage");
    app_.GetParamMap()->SetParamString(kParamCalibSpOutPath, (folder + "chart.bin").c_str());
    app_.GetParamMap()->SetParamString(kParamCalibMsOutPath, (folder + "sensor.bin").c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app_.m_infoFile.SetValue("PrinterModel", c.printerModel);
        sim_.SetInt("sim.MeasurementChannels", c.channels);
        const std::string printerEntry = Slot(sim_.DumpMit(), 1);
        CInfoUserMedia& user = NewUserMedium();
        SetModel(c.entry);
        ASSERT_NO_FATAL_FAILURE(ShowPage());
        DialogTexts texts(seams_, GetCurrentThreadId());
        const size_t boxes = seams_.MessageBoxes().size();
        wizard_.OnDialog(IDC_PROGRESS_BAR, [](HWND) {}); // its screenshot
        wizard_.Click(IDC_CALIB_RUN);

        // The model's entry went to the printer, prepared as its support asks.
        const std::string sent = Slot(sim_.DumpMit(), 1);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(static_cast<uint8_t>(sent[kMarker]), kFromModel);
        EXPECT_EQ(static_cast<uint8_t>(sent[MedMediaRecord::kCalibrationState]), c.sentState);
        EXPECT_EQ(static_cast<uint8_t>(sent[MedMediaRecord::kCalibrationByte4938]), c.sent4938);
        EXPECT_EQ(texts.Seen(),
                  (std::vector<std::string>{LoadedFormat(IDS_CALIB_PREPARE_TEXT, 5),
                                            LoadedFormat(IDS_CALIB_MEASURE_TEXT, c.minutes)}));
        EXPECT_EQ(SimInt("qelvo.KTXTestPrint2Ex"), c.entry.secondStep == 2 ? 144 : 149)
            << "the last operation the printer ran";

        const std::vector<MessageBoxCall> shown = BoxesSince(boxes);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, LoadedText(IDS_CALIB_DONE));
        EXPECT_EQ(shown[0].caption, LoadedText(IDS_CAPTION_NOTICE));
        EXPECT_EQ(user.calibrationDone, 1);
        EXPECT_EQ(user.secondStepDone, c.entry.secondStep == 2 ? 1 : 0);
        // The medium keeps when it was calibrated: this year, in big-endian words.
        SYSTEMTIME now;
        GetSystemTime(&now);
        EXPECT_EQ(user.calibrationDate[0] << 8 | user.calibrationDate[1], now.wYear);
        EXPECT_GE(user.calibrationDate[3], 1);
        EXPECT_LE(user.calibrationDate[3], 12);
        EXPECT_TRUE(wizard_.Enabled(IDC_CALIB_NEXT));
        EXPECT_FALSE(sim_.Device().IsAdminOpen()) << "the session the page opened is closed";

        // The printer's entry from before the run is kept for undo.
        ASSERT_EQ(app_.GetOperationRecord().savedEntries.size(), 1u);
        EXPECT_EQ(Bytes(app_.GetOperationRecord().savedEntries[0]), printerEntry);

        // The tables are the measured ones: white paper's L* in the first cell, the
        // linearization only after the second step, with the copies of an 8-channel printer.
        EXPECT_NEAR(Value(user.calibrationTable, 0) / 100.0, 94.8, 0.5);
        const uint8_t* lin = user.linearizationTable;
        if (c.entry.secondStep != 2) {
            EXPECT_EQ(std::string(lin, lin + sizeof user.linearizationTable),
                      std::string(sizeof user.linearizationTable, '\0'));
        } else if (c.channels == 8) {
            const int copies[4] = {2, 5, 6, 7};
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(0, std::memcmp(lin + copies[k] * 30, lin + (8 + k) * 30, 30)) << k;
        } else {
            EXPECT_NE(0, std::memcmp(lin + 2 * 30, lin + 8 * 30, 30));
        }
        const std::string chart = ReadFileBytes(folder + "chart.bin");
        EXPECT_EQ(chart.size(), kChartMeasurementOffset + kChartMeasurementBytes);
    }
    // The sensor dump holds the last two-step run's whole block (8 channels).
    EXPECT_EQ(ReadFileBytes(folder + "sensor.bin").size(),
              kSensorCopyBytes8 + 2 * kSensorRecordBytes);
}

TEST_F(CalibrationPageTest, ASecondRunKeepsTheFirstUndoEntryAndCancelPutsItBack) {
    ASSERT_NO_FATAL_FAILURE(StartPrinter("18,19,1"));
    CInfoUserMedia& user = NewUserMedium();
    SetModel(UserEntry());
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    wizard_.Click(IDC_CALIB_RUN);
    ASSERT_EQ(user.calibrationDone, 1);
    wizard_.Click(IDC_CALIB_RUN);
    ASSERT_EQ(app_.GetOperationRecord().savedEntries.size(), 1u);
    EXPECT_EQ(Bytes(app_.GetOperationRecord().savedEntries[0]), printerBefore_);

    // Cancel abandons the calibration (after its question): the printer gets its entry back.
    wizard_.Click(IDC_PAGE_CANCEL);
    EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA));
    EXPECT_EQ(Slot(sim_.DumpMit(), 1), printerBefore_);
    EXPECT_EQ(seams_.MessageBoxes().back().text, LoadedText(IDS_ABANDON_CALIBRATION));
}

TEST_F(CalibrationPageTest, CancelInTheFirstDialogStopsThePrintersOperationQuietly) {
    // The printer's preparation never ends by itself.
    ASSERT_NO_FATAL_FAILURE(StartPrinter("18,19"));
    CInfoUserMedia& user = NewUserMedium();
    SetModel(UserEntry());
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    DialogTexts texts(seams_, GetCurrentThreadId());
    wizard_.OnDialog(IDC_PROGRESS_BAR,
                     [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    wizard_.Click(IDC_CALIB_RUN);

    EXPECT_EQ(SimInt("qelvo.KTXTestPrint2ExCancel"), 142) << "the preparation was cancelled";
    EXPECT_EQ(SimInt("qelvo.KTXTestPrint2Ex"), 142) << "nothing ran after it";
    // Only the dialog's own question: the page reports nothing.
    const std::vector<MessageBoxCall> shown = seams_.MessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, LoadedText(IDS_CONFIRM_CANCEL_OPERATION));
    EXPECT_EQ(texts.Seen(), (std::vector<std::string>{LoadedFormat(IDS_CALIB_PREPARE_TEXT, 5)}));
    EXPECT_EQ(user.calibrationDone, 0);
    EXPECT_FALSE(wizard_.Enabled(IDC_CALIB_NEXT));
    ASSERT_EQ(app_.GetOperationRecord().savedEntries.size(), 1u);
    EXPECT_EQ(Bytes(app_.GetOperationRecord().savedEntries[0]), printerBefore_);
}

TEST_F(CalibrationPageTest, FailuresBeforeThePrintingAreReportedAndPrintNothing) {
    ASSERT_NO_FATAL_FAILURE(StartPrinter("18,19,1"));
    CString lost;
    lost.Format(LoadedText(IDS_LOAD_USER_MEDIUM).c_str(), kPanelName);
    const uint8_t otherKey[16] = {0x77};
    const struct {
        const char* what;
        std::function<void(CInfoUserMedia&)> arrange;
        std::string text;
        bool sent; // the prepared entry reached the printer (or was on its way)
    } cases[] = {
        {"the printer lost the medium",
         [&](CInfoUserMedia& user) {
             user.editedMedia->mitParams.mediaKey = MediaKey::FromStored(otherKey);
         },
         lost.str(), false},
        {"the target curves are missing",
         [](CInfoUserMedia&) { SetCalibrationTargetCurves(nullptr); },
         LoadedText(IDS_ERR_NO_TARGET_CURVES), false},
        {"the printer is stopped",
         [&](CInfoUserMedia&) { sim_.SetInt("qelvo.PrinterStateAndReason", 0x00080000); },
         LoadedText(IDS_ERR_PRINTER_STATE), false},
        {"the send of the entry fails",
         [&](CInfoUserMedia&) { sim_.Fault("JobData", kSimFaultFail, 5); },
         LoadedText(IDS_CALIB_FAILED), true},
        // The printer takes a job at its close: one that did not close was not sent.
        {"the close of the entry's job fails",
         [&](CInfoUserMedia&) { sim_.Fault("JobClose", kSimFaultFail, 5); },
         LoadedText(IDS_CALIB_FAILED), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CInfoUserMedia& user = NewUserMedium();
        SetModel(UserEntry());
        SetCalibrationTargetCurves(&targets_);
        sim_.SetInt("qelvo.PrinterStateAndReason", 0x00060000);
        sim_.SetInt("qelvo.KTXTestPrint2Ex", 0);
        c.arrange(user);
        ASSERT_NO_FATAL_FAILURE(ShowPage());
        const size_t boxes = seams_.MessageBoxes().size();
        wizard_.Click(IDC_CALIB_RUN);

        const std::vector<MessageBoxCall> shown = BoxesSince(boxes);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].caption, LoadedText(IDS_CAPTION_WARNING));
        EXPECT_EQ(shown[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(SimInt("qelvo.KTXTestPrint2Ex"), 0) << "nothing was printed";
        EXPECT_FALSE(sim_.Device().IsAdminOpen());
        EXPECT_EQ(user.calibrationDone, 0);
        EXPECT_FALSE(wizard_.Enabled(IDC_CALIB_NEXT));
        // Whatever may have reached the printer can be undone.
        EXPECT_EQ(app_.GetOperationRecord().savedEntries.size(), c.sent ? 1u : 0u);
        if (!c.sent) {
            EXPECT_EQ(Slot(sim_.DumpMit(), 1), printerBefore_);
        }
    }
}

} // namespace
