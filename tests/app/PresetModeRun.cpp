// VLR.exe started in printer-preset mode against a printer-sim process of the test's own: an
// installed printer named in other letter case, or one found on a local port by the model
// named before its remark, gets the model's media; the base ".med" is marked and copied into
// the driver folder (over a read-only copy), the installed printer's driver lists it, and
// "VlrAutoLoad" tells the installer how it went.
#include "app/StartUp.h"

#include "base/FileUtil.h"
#include "device/SpoolerControl.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/app/StartUpValues.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/PrinterQueue.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

const char kDriver[] = "Orvik VJ-628";
const char kDriverKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\"
                          "Drivers\\Version-3\\Orvik VJ-628";

FixtureMedium Medium(uint32_t id) {
    FixtureMedium m;
    m.mediaId = id;
    m.kind = 3;
    m.clipId = static_cast<uint16_t>(id);
    m.keySeed = static_cast<uint8_t>(id);
    m.panelName = "Panel " + std::to_string(id);
    m.clipName = "Medium " + std::to_string(id);
    return m;
}

std::string DriverFolderFile(const std::string& name) {
    char folder[MAX_PATH] = {};
    DWORD needed = 0;
    EXPECT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder),
                                           sizeof folder, &needed));
    return std::string(folder) + "\\3\\" + name;
}

std::string DependentFiles() {
    char data[2048] = {};
    DWORD size = sizeof data;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, kDriverKey, "Dependent Files", RRF_RT_REG_MULTI_SZ,
                     nullptr, data, &size) != ERROR_SUCCESS)
        return std::string();
    return std::string(data, size);
}

class PresetModeRun : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The installed printer: the queue the simulator's library knows, on the model's
        // driver.
        NetStartService("Spooler");
        InstallPrinterQueue(kSimQueue, kDriver);
    }
    // Other test programs expect no queue of that name.
    static void TearDownTestSuite() { RemovePrinterQueue(kSimQueue); }

    void SetUp() override {
        SetUpStartUpValues();
        WriteInfoFile(folder + "vlr_info", {{"Title", kProgramTitle}, {"UpdateTime", "1,1"}});
        ASSERT_EQ(EnsureDirectory(model.c_str()), 0);
        WriteInfoFile(model + "prn_info", {{"DriverName", kDriver},
                                           {"MITID", "10"},
                                           {"MEDHeader", kFixtureHeaderId},
                                           {"BaseMEDName", baseName}});
        WriteFileBytes(model + baseName, MedOf({Medium(0x0101), Medium(0x0102)}));
        // A read-only copy of an earlier run is in the way.
        target = DriverFolderFile(baseName);
        WriteFileBytes(target, "old copy");
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    void TearDown() override {
        DeleteValue(kLocaleKey, "LocaleInfo");
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(target.c_str());
        for (const char* name : {"VlrprtName", "VlrPrtType", "VlrAutoLoad"})
            DeleteValue(kOneShotKey, name);
    }

    // Starts the program and expects it to end as it should without a window of its own.
    void RunWithoutMessage() {
        Program program(folder);
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(program.WaitForExit(), 0u);
    }
    void RunToFailure(DWORD code) {
        Program program(folder);
        ASSERT_TRUE(program.Started());
        // No window but a message box is awaited: no control has this id.
        const Window box = program.WaitForMessageOrControl(-2);
        ASSERT_NE(box.handle, nullptr);
        EXPECT_TRUE(box.isMessageBox);
        PostMessageA(box.handle, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(program.WaitForExit(), code);
    }
    std::string AutoLoad() {
        std::string value;
        return GetString(HKEY_LOCAL_MACHINE, kOneShotKey, "VlrAutoLoad", value) ? value : "<none>";
    }
    void ExpectMarkedAndCopied() {
        const std::string base = ReadFileBytes(model + baseName);
        ASSERT_GT(base.size(), 100u);
        EXPECT_EQ(base[79], 1);
        EXPECT_EQ(ReadFileBytes(target), base);
    }

    SimHarness sim;
    std::string folder = MakeProgramFolder(true, false);
    std::string model = folder + "VJ-628\\";
    std::string baseName = "QZP" + testing_support::ProgramFolderFiles::ProcessTag() + ".med";
    std::string target;
};

TEST_F(PresetModeRun, AnInstalledPrinterIsConnectedByNameAndItsDriverListsTheFile) {
    ASSERT_NO_FATAL_FAILURE(sim.Start(MitImageBuilder().Build()));
    SetHklmString(kOneShotKey, "VlrprtName", "OFFICE QUEUE");
    ASSERT_NO_FATAL_FAILURE(RunWithoutMessage());
    EXPECT_EQ(AutoLoad(), "1");
    ExpectMarkedAndCopied();
    EXPECT_NE(DependentFiles().find(baseName), std::string::npos);
    EXPECT_GE(sim.JobCount(), 1u) << "the model's media went to the printer";
}

TEST_F(PresetModeRun, APrinterOnALocalPortIsFoundByTheModelBeforeItsRemark) {
    SimIdentity local;
    local.name = "VJ-628 (USB001)";
    local.port = "Local";
    local.address = "USB001";
    ASSERT_NO_FATAL_FAILURE(sim.Start(MitImageBuilder().Build(), "", local));
    SetHklmString(kOneShotKey, "VlrprtName", "VJ-628 (USB001)");
    SetHklmString(kOneShotKey, "VlrPrtType", "Local");
    ASSERT_NO_FATAL_FAILURE(RunWithoutMessage());
    EXPECT_EQ(AutoLoad(), "1");
    ExpectMarkedAndCopied();
    EXPECT_GE(sim.JobCount(), 1u);
}

TEST_F(PresetModeRun, ARegionWithoutNewsSendsNothingButStillMarksAndCopies) {
    SimIdentity local;
    local.name = "VJ-628 (USB001)";
    local.port = "Local";
    local.address = "USB001";
    ASSERT_NO_FATAL_FAILURE(sim.Start(MitImageBuilder().Build(), "", local));
    // A set-up package for the model, with a region file whose second line is "0".
    WriteFileBytes(folder + "setup.amf",
                   ArchiveBuilder()
                       .Kind('0')
                       .HeaderId("SETUP000")
                       .Add("common\\shared.med", MedOf({Medium(0x0101), Medium(0x0103)}))
                       .Add("VJ-628\\prn_info", InfoFileText({{"DriverName", kDriver},
                                                              {"MITID", "10"},
                                                              {"MEDHeader", kFixtureHeaderId},
                                                              {"BaseMEDName", baseName}}))
                       .Build());
    WriteFileBytes(folder + "region.txt", "EU\r\n0\r\n");
    SetHklmString(kOneShotKey, "VlrprtName", "VJ-628 (USB001)");
    SetHklmString(kOneShotKey, "VlrPrtType", "Local");
    ASSERT_NO_FATAL_FAILURE(RunWithoutMessage());
    EXPECT_EQ(sim.JobCount(), 0u);
    EXPECT_EQ(AutoLoad(), "1");
    ExpectMarkedAndCopied();
}

TEST_F(PresetModeRun, FailuresAreToldAndLeaveVlrAutoLoadAtZero) {
    // Neither installed nor given a type.
    SetHklmString(kOneShotKey, "VlrprtName", "Nowhere (USB009)");
    ASSERT_NO_FATAL_FAILURE(RunToFailure(121));
    EXPECT_EQ(AutoLoad(), "0");

    // A transfer that fails is told too, and nothing is marked or copied.
    SimIdentity local;
    local.name = "VJ-628 (USB001)";
    local.port = "Local";
    local.address = "USB001";
    ASSERT_NO_FATAL_FAILURE(sim.Start(MitImageBuilder().Build(), "", local));
    const std::vector<uint8_t> mit = sim.DumpMit();
    // The printer takes the MIT at the job's close: a close that fails sent nothing either.
    for (const char* failing : {"JobOpen", "JobClose"}) {
        SCOPED_TRACE(failing);
        sim.Fault(failing, kSimFaultFail, 5);
        SetHklmString(kOneShotKey, "VlrprtName", "VJ-628 (USB001)");
        SetHklmString(kOneShotKey, "VlrPrtType", "Local");
        RunToFailure(159);
        EXPECT_EQ(AutoLoad(), "0");
        EXPECT_EQ(ReadFileBytes(target), "old copy");
        EXPECT_EQ(ReadFileBytes(model + baseName)[79], 0);
        EXPECT_TRUE(sim.DumpMit() == mit);
    }
}

// The installer starts the program again after a preset that failed on a short reply of the
// printer: the second run ends as a clean one does (the same MIT on the printer, the mark,
// the copy and "VlrAutoLoad" = "1"); the failed one left the printer, the files and "0".
TEST_F(PresetModeRun, ARunAfterAShortReplyEndsAsACleanRun) {
    SimIdentity local;
    local.name = "VJ-628 (USB001)";
    local.port = "Local";
    local.address = "USB001";
    const std::string base = ReadFileBytes(model + baseName);
    const auto startAgain = [&] {
        SetHklmString(kOneShotKey, "VlrprtName", "VJ-628 (USB001)");
        SetHklmString(kOneShotKey, "VlrPrtType", "Local");
    };
    std::vector<uint8_t> cleanMit;
    {
        SimHarness clean;
        ASSERT_NO_FATAL_FAILURE(clean.Start(MitImageBuilder().Build(), "", local));
        startAgain();
        ASSERT_NO_FATAL_FAILURE(RunWithoutMessage());
        cleanMit = clean.DumpMit();
    }
    ASSERT_EQ(AutoLoad(), "1");
    const std::string marked = ReadFileBytes(model + baseName);

    const struct {
        const char* block;
        uint32_t skip;
    } cases[] = {{"qelvo.MediaEditorHeadInfo", 0},
                 {"qelvo.MediaEditorHeadInfo", 1},
                 {"qelvo.MediaEditorInfo2", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " #" + std::to_string(c.skip));
        WriteFileBytes(model + baseName, base);
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteFileBytes(target, "old copy");
        SimHarness printer;
        ASSERT_NO_FATAL_FAILURE(printer.Start(MitImageBuilder().Build(), "", local));
        const std::vector<uint8_t> before = printer.DumpMit();
        printer.Fault(c.block, kSimFaultShorten, 10, c.skip);
        startAgain();
        bool failed = false;
        {
            Program program(folder);
            ASSERT_TRUE(program.Started());
            // A read the transfer asks again (the version read back) gets past the fault.
            const Window box = program.WaitForMessageOrControl(-2);
            if (box.handle)
                PostMessageA(box.handle, WM_COMMAND, IDOK, 0);
            const DWORD code = program.WaitForExit();
            failed = box.handle != nullptr;
            EXPECT_TRUE(failed ? code == 151 || code == 159 : code == 0) << code;
        }
        if (failed) {
            EXPECT_EQ(AutoLoad(), "0");
            EXPECT_EQ(ReadFileBytes(model + baseName), base);
            EXPECT_EQ(ReadFileBytes(target), "old copy");
            const std::vector<uint8_t> after = printer.DumpMit();
            EXPECT_TRUE(after == before || after == cleanMit);
            startAgain();
            ASSERT_NO_FATAL_FAILURE(RunWithoutMessage());
        }
        EXPECT_EQ(AutoLoad(), "1");
        EXPECT_EQ(ReadFileBytes(model + baseName), marked);
        EXPECT_EQ(ReadFileBytes(target), marked);
        EXPECT_TRUE(printer.DumpMit() == cleanMit);
    }
}

TEST_F(PresetModeRun, AHeaderThatCannotBeMarkedEndsItWithoutTheMarkPromised) {
    // The program's own preset step on a model of this test, its printer found on a local
    // port by the model's name; no transfer is due, so the header is the first thing read.
    MediaOpsApp app;
    ModelFixture fixture(app, "preset");
    SimIdentity local;
    local.name = fixture.Name() + " (USB002)";
    local.model = fixture.Name();
    local.port = "Local";
    local.address = "USB002";
    ASSERT_NO_FATAL_FAILURE(sim.Start(MitImageBuilder().Build(), "", local));
    app.device = &sim.Device();
    WriteFileBytes(fixture.BaseMedPath(), "too short for a header");
    app.m_presetPrinterName = local.name.c_str();
    app.m_presetPrinterType = "Local";
    app.m_presetSearchKey = fixture.Name().c_str();
    ASSERT_EQ(app.SetPrinterTypeParam("Local"), 0);
    EXPECT_EQ(app.RunPresetMode(false), 161);
    EXPECT_EQ(AutoLoad(), "<none>");
}

} // namespace
