// The fault table of the operations that run without a page of their own: the printer
// transfer at start-up, the media-list apply, a user medium's registration, its abandon, its
// deletion, a calibration's apply and the ink test print.
// Each runs in this process against a printer-sim of its own through the real stand-in
// library, with the message boxes and sleeps of the seam recorder.
#include "tests/faults/FaultTable.h"

#include "tests/app/MediaOpsFixture.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPrintFixtures.h"
#include "tests/ui/dialogs/TestPrintApp.h"

#include "app/Function.h"
#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "app/PrinterBehind.h"
#include "app/PrinterTransfer.h"
#include "base/CodeTables.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/clip/MedFileHeader.h"
#include "resources/ResourceIds.h"
#include "ui/operations/InkTestPrint.h"
#include "ui/operations/UserMediaOperations.h"
#include "ui/operations/WizardOperations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The model's media: two of the printer's kinds and a user medium; the printer holds them
// and one medium only it knows.
std::vector<FixtureMedium> ModelMedia() {
    return {NamedMedium(50, 3, "Gloss"), NamedMedium(0x0101, 3, "Matte"),
            NamedMedium(0xFF00, 50, "Own")};
}

// The road's application object and model over a simulator of the table's own; the printer
// has roll paper and the rear tray, both holding the user medium.
class RoadOperation : public FaultOperation {
public:
    SimHarness& Sim() override { return sim_; }
    SeamRecorder& Seams() override { return seams_; }
    // The driver folder's copy of the base ".med": the file the printer's driver ships.
    std::vector<std::string> Files() override { return {DriverFolderCopy(model_->BaseMedName())}; }
    std::string PrinterState() override { return TraysAndSettings(sim_); }
    bool Restart() override {
        app_.ReleaseUserMedia();
        app_.GetOperationRecord().Clear();
        app_.GetParamMap()->RemoveParam(kParamOperationMode);
        app_.Media().list.clear();
        app_.Media().copy.clear();
        app_.Media().added.clear();
        app_.Media().printerOnly.clear();
        sim_.Restart();
        if (testing::Test::HasFatalFailure())
            return false;
        app_.device = &sim_.Device();
        if (sim_.Device().ConnectByAddress(kSimQueue) != 0) {
            ADD_FAILURE() << "after the restart the program cannot connect to printer-sim";
            return false;
        }
        ReadList();
        PutOwedBackOnConnection();
        return true;
    }
    int ExecuteMediaList() override {
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
        ReadList();
        bool current = false;
        const int result = ApplyOperationToPrinter(kModeEditMediaList, true, &current);
        EndOperation();
        return result;
    }
    ~RoadOperation() override {
        if (model_)
            DeleteFileA(DriverFolderCopy(model_->BaseMedName()).c_str());
    }

protected:
    void Start(const std::string& printerMit) {
        model_.reset(new RoadModel(app_, MedOf(ModelMedia()), kSimQueue));
        // No driver: the registration of the driver's file is the spooler's, not the printer's.
        app_.m_currentPrinter.driverName = "";
        app_.m_uiLanguage = 2;
        sim_.SetReplyTimeout(kFaultReplyTimeoutMs);
        ASSERT_NO_FATAL_FAILURE(
            sim_.Start(printerMit, "State=0x00060000\r\nTrays=201:1:65280;101:1:65280\r\n"));
        app_.device = &sim_.Device();
        ASSERT_EQ(sim_.Device().ConnectByAddress(kSimQueue), 0);
        ReadList();
    }
    void ReadList() {
        ASSERT_EQ(ReadMediaListFromMed(model_->BaseMedPath().c_str(), app_.Media().list, nullptr,
                                       nullptr, app_.m_uiLanguage),
                  0);
        app_.Media().copy = app_.Media().list;
    }
    // The file of the marks of the printers behind the model's files.
    std::string BehindMark() {
        return PrinterBehindFilesPath(*app_.FindPrinterModel(nullptr)).str();
    }
    // The user medium's own file in the model's mini folder, by that name.
    std::string MiniFile(const std::string& name) {
        return model_->Path(kModelAddedMiniMedFolder) + "\\" + name;
    }
    // The model's user medium, the one its operations edit.
    static constexpr uint32_t kEditedId = 0xFF00;
    // The user medium 0xFF00 under edit, on base medium 0x0101.
    void EditUserMedium() {
        ASSERT_EQ(app_.CreateUserMedia(), 1);
        CInfoUserMedia& user = *app_.GetUserMedia();
        user.baseMedia = app_.Media().list[1];
        user.SetUserMediaEntry(app_.Media().list[2]);
        user.mediaName = "Edited Gloss";
        user.panelName = "Edited";
        user.asciiPanelName = "Edited";
        app_.m_infoFile.SetValue("PrinterPanelMax", "20");
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditUserMedia);
    }

    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    SimHarness sim_;
    std::unique_ptr<RoadModel> model_;
};

std::vector<FixtureMedium> PrinterMedia() {
    std::vector<FixtureMedium> media = ModelMedia();
    media.push_back(NamedMedium(0x0202, 3, "Printer only"));
    return media;
}

// The start-up's transfer: the base ".med"'s media sent to a printer that holds fewer.
class StartUpTransfer : public RoadOperation {
public:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(MitOf({ModelMedia()[0]}))); }
    int Run() override {
        return app_.RunPrinterTransfer(kTransferSyncNoWait, nullptr, nullptr, app_.Media().list,
                                       nullptr);
    }
};

// The media list's Execute: a medium hidden, the base ".med" rebuilt, the MIT sent and its
// version read back, the file copied to the driver folder.
class MediaListApply : public RoadOperation {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(MitOf(PrinterMedia())));
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
        Edit();
    }
    int Run() override {
        bool current = false;
        return ApplyOperationToPrinter(kModeEditMediaList, true, &current);
    }
    // The operator's next media-list operation: the list page shows what the base ".med"
    // holds now, and the edit is made again when it was lost.
    int Retry() override {
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
        ReadList();
        Edit();
        return Run();
    }

private:
    void Edit() {
        for (MediaEntry& entry : app_.Media().list)
            if (entry.mediaId == 0x0101)
                entry.flags &= ~kMediaFlagShown;
    }
};

class FirstPaperSource : public IPaperSourceDialog {
public:
    INT_PTR Choose(const std::vector<uint16_t>&, uint16_t&) override { return IDOK; }
};

// Next on the user-media page of an edited medium: its temporary definition on the printer,
// the edited medium hidden, the paper source chosen and the trays told. A failure that ends
// the operation promises the abandon's undo.
class Registration : public RoadOperation {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(MitOf(PrinterMedia())));
        ASSERT_NO_FATAL_FAILURE(EditUserMedium());
    }
    int Run() override { return RegisterUserMedia(app_, dialog_); }
    uint32_t EditedMediumId() override { return kEditedId; }
    // The operation ended: the operator starts the edit again.
    int Retry() override {
        if (CurrentOperationMode() != kModeEditUserMedia) {
            ReadList();
            EditUserMedium();
        }
        return Run();
    }
    bool Undo() override { return AbandonOperation() == 0; }
    std::string CheckFailure(int result) override {
        // A failure that leaves the operator on the page keeps the operation to be tried again.
        if (CurrentOperationMode() == kModeEditUserMedia)
            return std::string();
        const std::string definition = MitEntryOf(sim_.DumpMit(), 0x9999);
        if (!definition.empty() && definition[402] != 0)
            return "the operation ended with " + std::to_string(result) +
                   " but the temporary definition stays on the panel";
        return std::string();
    }

private:
    FirstPaperSource dialog_;
};

// Cancel on a user-media page after the edited medium's temporary definition was sent: the
// definition off the panel, the edited medium on it again.
class Abandon : public RoadOperation {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(MitOf(PrinterMedia())));
        ASSERT_NO_FATAL_FAILURE(EditUserMedium());
        ASSERT_EQ(app_.GetFunction()->SendUserMediaDefinition(app_.GetUserMedia()), 0);
    }
    int Run() override { return AbandonOperation(); }
    uint32_t EditedMediumId() override { return kEditedId; }
    // After the way out the operator edits the medium again, Next sends its definition, and
    // Cancel abandons it.
    int Retry() override {
        if (CurrentOperationMode() == -1) {
            ReadList();
            EditUserMedium();
            const int sent = app_.GetFunction()->SendUserMediaDefinition(app_.GetUserMedia());
            if (sent != 0)
                return sent;
        }
        return Run();
    }
};

// Execute of a user medium's deletion: the medium taken out of the base ".med" and its own
// file out of the mini folder, its identifier listed for the printer, the MIT sent and the
// base ".med" copied to the driver folder. The files are written before the printer gets the
// table.
class DeleteUserMedium : public RoadOperation {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(MitOf(PrinterMedia())));
        CreateDirectoryA(model_->Path(kModelAddedMiniMedFolder).c_str(), nullptr);
        WriteFileBytes(MiniFile("own.med"), MedOf({ModelMedia()[2]}, '1'));
        Choose();
    }
    int Run() override {
        bool current = false;
        return ApplyOperationToPrinter(kModeDeleteUserMedia, true, &current);
    }
    // After the way out the operator chooses the medium on the hub again, when the list still
    // shows it, and deletes.
    int Retry() override {
        ReadList();
        Choose();
        return Run();
    }
    std::vector<std::string> Files() override {
        return {model_->BaseMedPath(), DriverFolderCopy(model_->BaseMedName()), MiniFile("own.med"),
                model_->Path(kModelDeletedIdList), BehindMark()};
    }

private:
    void Choose() {
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeDeleteUserMedia);
        MediaList* selected = app_.GetParamMap()->GetMediaList(kParamSelectedMedia);
        selected->clear();
        for (const MediaEntry& entry : app_.Media().list)
            if (entry.mediaId == 0xFF00)
                selected->push_back(entry);
    }
};

// Execute after a calibration of the user medium 0xFF00: its entry on the printer fixed and
// read, the calibration's tables put into it, the base ".med" rebuilt and the medium's own
// file written to the mini folder, the MIT sent and the base ".med" copied to the driver
// folder. The files are written before the printer gets the table.
class CalibrationApply : public RoadOperation {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(MitOf(PrinterMedia())));
        // The region the model's files carry: the medium's own file, taken from the base
        // ".med", then names the same region before and after a rebuild.
        app_.m_regionCode = GetRegionId("EU");
        ASSERT_NE(app_.m_regionCode, 0);
        ASSERT_NO_FATAL_FAILURE(Calibrated());
    }
    int Run() override {
        bool current = false;
        return ApplyOperationToPrinter(kModeCalibrateUserMedia, true, &current);
    }
    uint32_t EditedMediumId() override { return kEditedId; }
    // After the way out the operator calibrates the medium again and applies it.
    int Retry() override {
        ReadList();
        Calibrated();
        return Run();
    }
    std::vector<std::string> Files() override {
        return {model_->BaseMedPath(), DriverFolderCopy(model_->BaseMedName()),
                MiniFile(MakeKeyMedFileName(app_.Media().list[2].mitParams.mediaKey).str()),
                BehindMark()};
    }
    // The medium's own file is compared by its MIT entries: its heads and CLIP data come from
    // the base ".med" as it stands, which each rebuild moves on, so an apply after a failed
    // one rightly writes them otherwise.
    std::string Comparable(size_t file, const std::string& bytes) override {
        if (file != 2 || bytes.size() < MedFileHeader::kSize)
            return bytes;
        const auto u32 = [&](size_t at) {
            uint32_t value = 0;
            for (size_t i = 0; i < 4; ++i)
                value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
            return value;
        };
        const size_t at = u32(MedFileHeader::kMitOffset), size = u32(MedFileHeader::kMitSize);
        if (size < testing_support::kMitHeadSize || at > bytes.size() || bytes.size() - at < size)
            return bytes;
        return bytes.substr(at + testing_support::kMitHeadSize,
                            size - testing_support::kMitHeadSize);
    }

private:
    // The calibration's tables of the user medium, both steps done.
    void Calibrated() {
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeCalibrateUserMedia);
        ASSERT_EQ(app_.CreateUserMedia(), 1);
        CInfoUserMedia& user = *app_.GetUserMedia();
        user.SetUserMediaEntry(app_.Media().list[2]);
        FillCalibrationTables(user);
    }
};

// The dialogs of the ink test print: the operator's own image at level 3, pattern 3 chosen.
class PrintDialogs : public IInkTestPrintDialogs {
public:
    INT_PTR Prepare(uint8_t, const char*, PrintPrepareChoices& given) override {
        given = choices;
        return IDOK;
    }
    INT_PTR SelectLevel(int& level) override {
        level = 3;
        return IDOK;
    }
    PrintPrepareChoices choices;
};

// The ink-quantity page's print: the user medium's settings put on the printer and read
// back, the two test-print jobs sent and awaited in the job list, the best pattern chosen.
class InkTestPrint : public FaultOperation {
public:
    void SetUp() override {
        sim_.SetReplyTimeout(kFaultReplyTimeoutMs);
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitImageBuilder().Build(),
                                           "State=0x00060000\r\nTrays=201:1:39321\r\n"
                                           "Custom=1,1,2,0,0,0,0,3\r\n"));
        ASSERT_EQ(sim_.Device().ConnectByAddress(kSimQueue), 0);
        ASSERT_NO_FATAL_FAILURE(
            app_.Set(BuildTestPrintClip({{0x0010, 0x4001}}), 0x0010, kPaperSourceRollPaper,
                     {{"RollTrayWidth_Max", "90000"}, {"RollTrayHeight_Max", "90000"}}));
        app_.app.printer = &sim_.Device();
        // The reference CLIP data of the levels the print shows.
        app_.SetReferenceClip({{0x0301}, {0x0302}, {0x0303}, {0x0304}, {0x0305}, {0x0313}});
        app_.SetPrintedUserMedium();
        const std::string image = MakeScratchFolder("faultprint") + "own.tif";
        WriteFileBytes(image, TestPrintImage(60, 30, 100));
        dialogs_.choices.imageChoice = 2;
        dialogs_.choices.imagePath = image.c_str();
        dialogs_.choices.patternFlags = 0x01 | 0x08; // the base medium's data and level 3
        dialogs_.choices.printMode = 4;
        dialogs_.choices.quality = 1;
        dialogs_.choices.resolution = 300;
    }
    SimHarness& Sim() override { return sim_; }
    SeamRecorder& Seams() override { return seams_; }
    int Run() override {
        level_ = -7;
        return RunInkTestPrint(&level_, app_.app, dialogs_);
    }
    std::string PrinterState() override { return TraysAndSettings(sim_); }
    // A print that ended well (a fault it got past) takes the operator's level; a failed one
    // takes none.
    std::string CheckFailure(int result) override {
        return result == 0 || level_ == -7
                   ? std::string()
                   : "the failed print took level " + std::to_string(level_);
    }

private:
    ProgramResources resources_;
    SeamRecorder seams_;
    SimHarness sim_;
    TestPrintApp app_;
    PrintDialogs dialogs_;
    int level_ = -7;
};

TEST(FaultTable, StartUpTransfer) {
    RunFaultTable("start-up transfer", [] { return std::make_unique<StartUpTransfer>(); });
}

TEST(FaultTable, MediaListApply) {
    RunFaultTable("media-list apply", [] { return std::make_unique<MediaListApply>(); });
}

TEST(FaultTable, UserMediumRegistration) {
    RunFaultTable("user-medium registration", [] { return std::make_unique<Registration>(); });
}

TEST(FaultTable, UserMediumAbandon) {
    RunFaultTable("user-medium abandon", [] { return std::make_unique<Abandon>(); });
}

TEST(FaultTable, UserMediumDelete) {
    RunFaultTable("user-medium delete", [] { return std::make_unique<DeleteUserMedium>(); });
}

TEST(FaultTable, CalibrationApply) {
    RunFaultTable("calibration apply", [] { return std::make_unique<CalibrationApply>(); });
}

// The calibration's apply whose medium's own file cannot be written once the base ".med" has
// taken the tables: the printer, which got no table, is marked behind the files.
class CalibrationApplyOwnFileRefused : public CalibrationApply {
public:
    bool PrinterBehind() { return IsCurrentPrinterBehindFiles(app_); }
    OperationRecord& Record() { return app_.GetOperationRecord(); }
};

TEST(FaultTableFiles, ACalibrationWhoseOwnFileCannotBeWrittenLeavesThePrinterMarkedBehind) {
    CalibrationApplyOwnFileRefused op;
    ASSERT_NO_FATAL_FAILURE(op.SetUp());
    const std::vector<std::string> files = op.Files();
    const std::string ownFile = files[2];
    CreateDirectoryA(ownFile.substr(0, ownFile.rfind('\\')).c_str(), nullptr);
    DeleteFileA(ownFile.c_str());
    ASSERT_TRUE(CreateDirectoryA(ownFile.c_str(), nullptr)) << ownFile;
    const std::string base = ReadFileBytes(files[0]);
    EXPECT_NE(op.Run(), 0);
    EXPECT_NE(ReadFileBytes(files[0]), base) << "the base .med took the calibration";
    EXPECT_TRUE(op.PrinterBehind());
    RemoveDirectoryA(ownFile.c_str());
}

// The same apply left by Cancel: the files keep the calibration, so the one question is
// whether to leave the printer behind them (not whether to throw the calibration away), and
// the entry the calibration page saved before it changed the printer is not sent back over
// the calibration the files hold.
TEST(FaultTableFiles, LeavingACalibrationTheFilesKeepAsksOnlyAboutThePrinterBehindThem) {
    CalibrationApplyOwnFileRefused op;
    ASSERT_NO_FATAL_FAILURE(op.SetUp());
    const std::string ownFile = op.Files()[2];
    CreateDirectoryA(ownFile.substr(0, ownFile.rfind('\\')).c_str(), nullptr);
    DeleteFileA(ownFile.c_str());
    ASSERT_TRUE(CreateDirectoryA(ownFile.c_str(), nullptr)) << ownFile;
    MedMediaRecord saved;
    const std::string entry = MitEntryOf(op.Sim().DumpMit(), 0xFF00);
    ASSERT_EQ(entry.size(), MedMediaRecord::kSize);
    std::memcpy(saved.bytes, entry.data(), MedMediaRecord::kSize);
    saved.bytes[412] = 99; // unlike anything the printer holds
    op.Record().savedEntries.push_back(saved);
    op.Record().entryChanged = OnPrinter::kYes;
    EXPECT_NE(op.Run(), 0);
    ASSERT_TRUE(op.PrinterBehind());
    const std::vector<uint8_t> printer = op.Sim().DumpMit();

    op.Seams().AnswerMessageBox(IDOK);
    const size_t before = op.Seams().MessageBoxes().size();
    EXPECT_EQ(LeaveOperation(LeaveWay::kPage), LeaveAnswer::kLeft);
    std::vector<std::string> texts = op.Seams().MessageBoxTexts();
    texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(texts, std::vector<std::string>{LoadedText(IDS_LEAVE_FILES_KEEP_CHANGES)});
    EXPECT_TRUE(op.Sim().DumpMit() == printer) << "nothing is put back over the files' entry";
    EXPECT_TRUE(op.PrinterBehind());
    RemoveDirectoryA(ownFile.c_str());
}

TEST(FaultTable, InkTestPrint) {
    RunFaultTable("ink test print", [] { return std::make_unique<InkTestPrint>(); });
}

} // namespace
