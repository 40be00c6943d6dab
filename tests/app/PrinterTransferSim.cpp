// CVelloraApp::RunPrinterTransfer: the runner's own results, its progress window, and both
// synchronisation types against a real simulator.
#include "app/PrinterTransfer.h"
#include "app/VelloraApp.h"
#include "base/ProgramFolders.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The progress window: made, moved and removed, without a real window.
struct WindowLog {
    // Every construction adds to made and every destruction to destroyed, so a test can see that a
    // run removed its window. The counts add up over all runs of one test.
    int made = 0, destroyed = 0;
    std::vector<int> moves;
};

// Host and progress interface in one object: Progress returns the window itself. The log is held
// by reference since the window is already destroyed when a test reads what it recorded.
class RecordingWindow : public CConnectionProgressHost, public IConnectionProgress {
public:
    explicit RecordingWindow(WindowLog& log) : log_(log) { ++log_.made; }
    ~RecordingWindow() override { ++log_.destroyed; }
    bool Create(CWnd*) override { return false; } // the transfer goes on without it
    HWND Window() override { return nullptr; }
    IConnectionProgress* Progress() override { return this; }
    void SetProgressPos(int percent) override { log_.moves.push_back(percent); }
    // Answers with the last recorded position, or 0 before the first move. Clearing the log
    // therefore also sets this back to 0.
    int GetProgressPos() override { return log_.moves.empty() ? 0 : log_.moves.back(); }
    void SetProgressText(const char*) override {}

private:
    WindowLog& log_;
};

class RecordingWindows : public CProgressWindowFactory {
public:
    // Each window gets the factory's one log, and the caller owns the window, so its destruction
    // shows when the runner lets go of it.
    std::unique_ptr<CConnectionProgressHost> MakeConnectionProgress() override {
        return std::make_unique<RecordingWindow>(log);
    }
    // Returns -1 without calling the worker function it is given.
    INT_PTR RunModalProgress(CWnd*, unsigned(__stdcall*)(void*), void*,
                             const ModalProgressLook&) override {
        return -1;
    }
    WindowLog log;
};

// The application with the simulator's device object.
class SimApp : public CVelloraApp {
public:
    // Falls back to the application's own printer while device is null, as in the test that never
    // calls StartSim.
    CCommunicatePrinter* GetPrinter() override {
        return device ? device : CVelloraApp::GetPrinter();
    }
    CCommunicatePrinter* device = nullptr;
};

// The panel name carries the identifier in decimal: 0x1001 gives "M4097".
std::string Entry(uint32_t id) {
    return MedRecordBuilder().MediaId(id).Kind(50).PanelName(1, "M" + std::to_string(id)).Build();
}

// Builds both sides of the comparison: the model's base with two media at version 1000, and the
// simulator's table with one medium at version 777.
std::string Image(std::initializer_list<uint32_t> ids, uint16_t version) {
    MitImageBuilder image;
    image.MitId(0x10).MitVersion(version);
    for (uint32_t id : ids)
        image.Add(Entry(id));
    return image.Build();
}

// SetUp prepares the model alone. A test that needs the printer calls StartSim itself, so the
// failing runs can be tested without a device.
class PrinterTransferTest : public testing::Test {
protected:
    void SetUp() override {
        app.SetProgressWindows(&windows);
        // A model folder of this process's own beside the test program.
        CString folder;
        ASSERT_TRUE(GetProgramFolder(folder, nullptr));
        // The process tag keeps test processes running at the same time out of each other's
        // folder.
        modelName = "TransferModel" + testing_support::ProgramFolderFiles::ProcessTag();
        modelFolder = std::string(folder) + "\\" + modelName + "\\";
        CreateDirectoryA(modelFolder.c_str(), nullptr);
        WriteInfoFile(
            modelFolder + "prn_info",
            {{"DriverName", "Orvik " + modelName}, {"BaseMEDName", "base.med"}, {"MITID", "10"}});
        baseImage = Image({0x1001, 0x1002}, 1000);
        WriteFileBytes(modelFolder + "base.med", MedFileBuilder().Mit(baseImage).Build());
        c_printer_model model;
        ASSERT_TRUE(model.LoadModelInfo(modelName.c_str()));
        // The map key is the exact name with its process tag. A run under any other name must not
        // find this model.
        app.m_modelMap.SetAt(modelName.c_str(), model);
        app.m_infoFile.UpdateWaitBeforeQuery = 2;
        app.m_infoFile.UpdateQueryInterval = 1;
        app.m_infoFile.UpdateQueryCount = 3;
        // This value shows up in the recorded sleeps as 5000 ms. It differs from the other waits
        // set here, so the tests can count it separately.
        app.m_infoFile.UpdateWaitAfterSend = 5;
        app.m_infoFile.UpdateWaitWhenCurrent = 0;
        for (uint32_t id : {0x1001u, 0x1002u}) {
            MediaEntry e;
            e.mediaId = id;
            media.push_back(e);
        }
    }
    // The files go first because RemoveDirectoryA removes only an empty folder.
    void TearDown() override {
        DeleteFileA((modelFolder + "prn_info").c_str());
        DeleteFileA((modelFolder + "base.med").c_str());
        RemoveDirectoryA(modelFolder.c_str());
    }
    // A fatal assertion leaves only the function it stands in, so each call here is wrapped, and
    // callers must wrap StartSim the same way to stop the test.
    void StartSim() {
        ASSERT_NO_FATAL_FAILURE(sim.Start(Image({0x1001}, 777)));
        ASSERT_NO_FATAL_FAILURE(sim.Connect());
        ASSERT_EQ(sim.Device().CloseAdmin(), 1); // the workers open their own session
        app.device = &sim.Device();
    }

    SimApp app;
    RecordingWindows windows;
    std::string modelName, modelFolder, baseImage;
    MediaList media;
    SimHarness sim;
};

} // namespace

TEST_F(PrinterTransferTest, AnUnknownTypeRunsNothingAndAnUnknownModelEndsTheWorkerWith184) {
    SeamRecorder seams;
    // Starts at a value the run must overwrite: the 0 expected below shows that the result is
    // reset even for a type that is refused.
    int out = 5;
    EXPECT_EQ(app.RunPrinterTransfer(3, nullptr, &out, media, modelName.c_str()), -1);
    EXPECT_EQ(windows.log.made, 1);
    EXPECT_EQ(windows.log.destroyed, 1);
    EXPECT_EQ(out, 0);
    for (int type : {kTransferCheck, kTransferSync, kTransferSyncNoWait}) {
        SCOPED_TRACE(type);
        // "transfermodel" lacks the process tag and is not a key of the map, so all three types
        // end with the same code.
        EXPECT_EQ(app.RunPrinterTransfer(type, nullptr, nullptr, media, "transfermodel"), 184);
    }
    // One window from the unknown type and one from each of the three runs in the loop.
    EXPECT_EQ(windows.log.destroyed, 4);
    EXPECT_TRUE(seams.Sleeps().empty());
}

TEST_F(PrinterTransferTest, TheCheckAndTheSynchronisationWithoutWaiting) {
    ASSERT_NO_FATAL_FAILURE(StartSim());
    SeamRecorder seams;
    // Neither 0 nor 1, so the expected 1 can only come from the check itself.
    int differs = -1;
    ASSERT_EQ(app.RunPrinterTransfer(kTransferCheck, nullptr, &differs, media, modelName.c_str()),
              0);
    EXPECT_EQ(differs, 1);

    // Drops the moves of the check, so the last position below belongs to the synchronisation.
    windows.log.moves.clear();
    ASSERT_EQ(
        app.RunPrinterTransfer(kTransferSyncNoWait, nullptr, nullptr, media, modelName.c_str()), 0);
    std::vector<DWORD> sleeps = seams.Sleeps();
    // The 5 seconds of UpdateWaitAfterSend must not appear in this type.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 5000u), 0);
    // The bar stands at 100 for a moment before the window goes.
    ASSERT_FALSE(windows.log.moves.empty());
    EXPECT_EQ(windows.log.moves.back(), 100);
    EXPECT_EQ(sleeps.back(), 100u);
    std::vector<uint8_t> mit = sim.DumpMit();
    ASSERT_EQ(mit.size(), baseImage.size());
    // The first 64 bytes are left out and everything after them must match the model's base. The
    // size assertion before this keeps both offsets in range.
    EXPECT_TRUE(std::string(mit.begin() + 64, mit.end()) == baseImage.substr(64));

    // By the current printer's model when no name is given.
    app.m_currentPrinter.modelName = modelName.c_str();
    EXPECT_EQ(app.RunPrinterTransfer(kTransferCheck, nullptr, &differs, media, nullptr), 0);
    // The same check gave 1 before the synchronisation; now the printer holds the base's media and
    // the result turns to 0.
    EXPECT_EQ(differs, 0);
}

TEST_F(PrinterTransferTest, TheWaitingSynchronisationWaitsForTheNewVersion) {
    ASSERT_NO_FATAL_FAILURE(StartSim());
    SeamRecorder seams;
    ASSERT_EQ(app.RunPrinterTransfer(kTransferSync, nullptr, nullptr, media, modelName.c_str()), 0);
    const std::vector<DWORD> sleeps = seams.Sleeps();
    // Exactly one wait after sending, where the type without waiting has none.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 5000u), 1);
    std::vector<uint8_t> mit = sim.DumpMit();
    ASSERT_EQ(mit.size(), baseImage.size());
    EXPECT_TRUE(std::string(mit.begin() + 64, mit.end()) == baseImage.substr(64));
}
