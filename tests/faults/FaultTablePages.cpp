// The fault table of the operations that run from a page of the wizard: the device adjustment
// (page 255) and the calibration run (page 302), each on the program's main window in this
// process, behind the program's own progress dialogs, against a printer-sim of its own.
#include "tests/faults/FaultTable.h"

#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TestResources.h"

#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "mediadata/MedFile.h"
#include "resources/ResourceIds.h"
#include "ui/operations/WizardOperations.h"
#include "ui/pages/DlgPageSetMITParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The wizard over the road's application object and a simulator of the table's own.
class PageOperation : public FaultOperation {
public:
    SimHarness& Sim() override { return sim_; }
    SeamRecorder& Seams() override { return seams_; }
    std::string PrinterState() override { return TraysAndSettings(sim_); }

protected:
    void Start(const std::string& mit, const std::string& state) {
        sim_.SetReplyTimeout(kFaultReplyTimeoutMs);
        ASSERT_NO_FATAL_FAILURE(sim_.Start(mit, state));
        ASSERT_EQ(sim_.Device().ConnectByAddress(kSimQueue), 0);
        app_.device = &sim_.Device();
    }
    bool Shown(UINT id) {
        const std::vector<std::string> texts = seams_.MessageBoxTexts();
        return std::find(texts.begin() + static_cast<long>(boxesBefore_), texts.end(),
                         LoadedText(id)) != texts.end();
    }

    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    SimHarness sim_;
    RoadApp app_;
    size_t boxesBefore_ = 0;
};

// Run on page 255: the head-height code 1 written and confirmed, the adjustment run and
// followed, the medium's own code put back. The printer's settings end as they began.
class DeviceAdjustment : public PageOperation {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(MitImageBuilder().Build(),
                                      "State=0x00060000\r\nTrays=201:1:39321;101:1:257\r\n"
                                      "Custom=3,0,2,0,0,0,0,3\r\nOperations=18,19,19,1\r\n"));
        ASSERT_NO_FATAL_FAILURE(NewMedium());
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_MIT_PARAMETER));
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_MIT_PARAMETER));
    }
    // Run on the page, as the operator presses it: 0 for the notice that the adjustment has
    // finished, -3 for the warning that the settings stay changed after a run that ended
    // well, 1 for another message, -1 for none.
    int Run() override {
        boxesBefore_ = seams_.MessageBoxes().size();
        wizard_.Click(IDC_ADJUST_RUN);
        if (Shown(IDS_ADJUST_DONE))
            return 0;
        if (Shown(IDS_ADJUST_SETTINGS_NOT_PUT_BACK))
            return -3;
        // The question before the run is one box.
        return seams_.MessageBoxes().size() > boxesBefore_ + 1 ? 1 : -1;
    }
    // After the way out the operator begins a new user medium and comes back to the page.
    int Retry() override {
        if (CurrentOperationMode() == -1)
            NewMedium();
        return Run();
    }
    std::string CheckFailure(int result) override {
        return result == -1 ? "the failure was not shown" : std::string();
    }

private:
    void NewMedium() {
        ASSERT_TRUE(app_.CreateUserMedia());
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeAddUserMedia);
        app_.GetUserMedia()->paperSource = kPaperSourceRollPaper;
        app_.GetUserMedia()->panelName = "My Paper";
    }

    RoadWizard wizard_{"FaultTable\\Adjustment"};
};

constexpr uint32_t kBaseId = 0x0101;
constexpr uint32_t kUserId = 0xFF00;
const uint8_t kKey[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                          0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
// A byte the printer's and the model's entries of the user medium hold differently.
constexpr size_t kMarker = 3000;

std::string BaseRecord() {
    MedRecordBuilder base;
    base.MediaId(kBaseId).Kind(3).PanelName(2, "Glossy");
    for (size_t k = 0; k < MedMediaRecord::kContrastThresholdsSize; ++k)
        base.Byte(MedMediaRecord::kContrastThresholds + k, static_cast<uint8_t>(20 + k));
    return base.Build();
}

// The user medium's entry: calibrated in one step (no linearization), no calibration support.
std::string UserRecord(uint8_t marker) {
    return MedRecordBuilder()
        .MediaId(kUserId)
        .BaseMediaId(kBaseId)
        .Kind(50)
        .PanelName(2, "Canvas")
        .Key(kKey)
        .UserMediaFlag(1)
        .Byte(kMarker, marker)
        .Build();
}

// Run on page 302: the printer's entry saved for the undo, the model's entry sent in its
// place, the printer prepared, the chart printed and measured, the tables computed.
class CalibrationRun : public PageOperation {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            Start(MitImageBuilder().Add(BaseRecord()).Add(UserRecord(0xAA)).Build(),
                  "Trays=201:1:" + std::to_string(kUserId) +
                      "\r\nOperations=18,19,1\r\nMeasurementChannels=12\r\n"));
        printerEntry_ = MitEntryOf(sim_.DumpMit(), kUserId);
        model_.reset(new RoadModel(
            app_,
            MedFileBuilder()
                .Mit(MitImageBuilder().Add(BaseRecord()).Add(UserRecord(0x55)).Build())
                .Build(),
            kSimQueue));
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeCalibrateUserMedia);
        app_.m_infoFile.SetValue("PrinterModel", "F");
        ASSERT_EQ(app_.CreateUserMedia(), 1);
        CInfoUserMedia& user = *app_.GetUserMedia();
        MediaEntry edited;
        edited.mediaId = kUserId;
        edited.mitParams.baseMediaId = kBaseId;
        edited.mitParams.mediaKey = MediaKey::FromStored(kKey);
        user.SetUserMediaEntry(edited);
        user.baseMedia.mediaId = kBaseId;
        user.baseMedia.mitParams.levelFirst = 3;  // target set
        user.baseMedia.mitParams.levelSecond = 2; // level set
        user.panelName = "Canvas";
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_USER_MEDIA));
        wizard_.Frame().GoToPage(IDD_PAGE_CALIBRATION);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_CALIBRATION));
    }
    std::vector<std::string> Files() override { return {model_->BaseMedPath()}; }
    uint32_t EditedMediumId() override { return kUserId; }
    // The page reports its result: 0 only for the notice that the calibration has finished.
    int Run() override {
        boxesBefore_ = seams_.MessageBoxes().size();
        wizard_.Click(IDC_CALIB_RUN);
        if (Shown(IDS_CALIB_DONE))
            return app_.GetUserMedia()->calibrationDone == 1 ? 0 : -2;
        return seams_.MessageBoxes().size() > boxesBefore_ ? 1 : -1;
    }
    // After the way out the operator chooses the medium's calibration on the hub again.
    int Retry() override {
        if (CurrentOperationMode() == -1)
            app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeCalibrateUserMedia);
        return Run();
    }
    // Cancel on the page puts the printer's entry back.
    bool Undo() override { return AbandonOperation() == 0; }
    std::string CheckFailure(int result) override {
        if (result == -1)
            return "the failure was not shown";
        // The printer's entry was changed: the undo must hold it as it was.
        const std::vector<MedMediaRecord>& saved = app_.GetOperationRecord().savedEntries;
        if (MitEntryOf(sim_.DumpMit(), kUserId) != printerEntry_ &&
            (saved.empty() ||
             std::string(saved.front().bytes, saved.front().bytes + MedMediaRecord::kSize) !=
                 printerEntry_))
            return "the printer's entry changed and the undo does not hold it";
        return std::string();
    }

private:
    std::unique_ptr<RoadModel> model_;
    RoadWizard wizard_{"FaultTable\\Calibration"};
    std::string printerEntry_;
};

TEST(FaultTablePages, DeviceAdjustment) {
    RunFaultTable("device adjustment", [] { return std::make_unique<DeviceAdjustment>(); });
}

TEST(FaultTablePages, CalibrationRun) {
    RunFaultTable("calibration run", [] { return std::make_unique<CalibrationRun>(); });
}

} // namespace
