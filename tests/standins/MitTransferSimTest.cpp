// The MIT check and synchronisation workers against a real simulator: the check tells a
// differing MIT from the same one; the synchronisation merges the printer's unknown media
// into the free slots, keeps deleted ones out, waits for the new version on the seam
// recorder's clock as "UpdateTime" shapes it, ends with 147 when the printer never confirms,
// and sends nothing when the printer's unknown media would not fit.
#include "device/MitTransfer.h"

#include "tests/support/SimHarness.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <process.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Stands in for the program's model: the worker reads its inputs from here, so a test changes a
// public field after Start() and before the run.
class FixtureModel : public IMitTransferModel {
public:
    CString BaseMedPath() override { return CString(basePath.c_str()); }
    CString MitIdText() override { return CString(mitId.c_str()); }
    // The array is emptied first, so ids from an earlier call cannot linger. The ids are filled in
    // whatever deletedResult says; the worker has to judge by the returned code.
    int ReadDeletedIds(CArray<uint32_t, uint32_t>& ids) override {
        ids.RemoveAll();
        for (uint32_t id : deleted)
            ids.Add(id);
        return deletedResult;
    }
    std::string basePath, mitId = "10";
    std::vector<uint32_t> deleted;
    // 188 does not stop a synchronisation: the refusal table has a row with 188 that ends with 0,
    // while 185 ends the run with 185.
    int deletedResult = 188;
};

class RecordingProgress : public IConnectionProgress {
public:
    void SetProgressPos(int percent) override { moves.push_back(percent); }
    // back() on an empty vector is undefined, so the bar reads 0 until the first move.
    int GetProgressPos() override { return moves.empty() ? 0 : moves.back(); }
    void SetProgressText(const char*) override {}
    std::vector<int> moves;
};

std::string Entry(uint32_t id, uint32_t entryKind) {
    return MedRecordBuilder()
        .MediaId(id)
        .Kind(50)
        .EntryKind(entryKind)
        .PanelName(1, "Medium " + std::to_string(id))
        .Build();
}

// The computer's media: ids 0x1000 + i.
std::vector<std::string> Known(size_t count) {
    std::vector<std::string> entries;
    // Every third medium gets entry kind 0, the others 1, so both kinds occur: 120 media give 40
    // of kind 0 and 80 of kind 1.
    for (size_t i = 0; i < count; ++i)
        entries.push_back(Entry(0x1000 + static_cast<uint32_t>(i), i % 3 == 0 ? 0 : 1));
    return entries;
}

std::string Image(const std::vector<std::string>& entries, uint16_t version = 1000) {
    MitImageBuilder image;
    image.MitId(0x10).MitVersion(version);
    for (const std::string& e : entries)
        image.Add(e);
    return image.Build();
}

// Start() builds both sides from the same known media, so a test describes only what the printer
// has on top. The worker gets pointers to the members below, which therefore have to outlive each
// run.
class MitTransferSimTest : public testing::Test {
protected:
    // The base ".med" holds the known media; the printer holds them and the extra ones.
    void Start(size_t known, const std::vector<std::string>& extra, uint32_t minFirm = 0) {
        std::vector<std::string> base = Known(known);
        baseImage_ = Image(base);
        const std::string folder = MakeScratchFolder("model");
        model_.basePath = folder + "QZW1.med";
        WriteFileBytes(model_.basePath,
                       MedFileBuilder().Mit(baseImage_).MinFirmVersion(minFirm).Build());
        std::vector<std::string> printer = base;
        printer.insert(printer.end(), extra.begin(), extra.end());
        // Version 777 against the base image's 1000 sets the two apart even when extra is empty.
        printerImage_ = Image(printer, 777);
        ASSERT_NO_FATAL_FAILURE(sim_.Start(printerImage_));
        ASSERT_NO_FATAL_FAILURE(sim_.Connect());
        ASSERT_EQ(sim_.Device().CloseAdmin(), 1); // the workers open their own session
        // The media list gets the same ids as the base file. The ids in extra are not on it, which
        // is what makes them unknown to the computer.
        for (size_t i = 0; i < known; ++i) {
            MediaEntry entry;
            entry.mediaId = 0x1000 + static_cast<uint32_t>(i);
            list_.push_back(entry);
        }
        // Seconds, apart from the count of 12 queries. The pause after sending is one sleep, the
        // others pass in 1-second ticks. A printer that never confirms costs 5 + 30 + 11 * 10 =
        // 145 s on the recorded clock.
        info_.UpdateWaitBeforeQuery = 30;
        info_.UpdateQueryInterval = 10;
        info_.UpdateQueryCount = 12;
        info_.UpdateWaitAfterSend = 5;
        info_.UpdateWaitWhenCurrent = 3;
        target_ = {&sim_.Device(), &model_, &info_, &list_, 0};
        // No test expects -1, so a field that still holds it shows that the worker did not write
        // it.
        context_ = {nullptr, &progress_, nullptr, &target_, -1, -1};
    }
    // Runs the worker on the test's own thread, so its sleeps, progress and result are complete
    // when the call returns.
    int Sync() { return static_cast<int>(SyncMitThreadProc(&context_)); }
    int Check() { return static_cast<int>(CheckMitThreadProc(&context_)); }

    SimHarness sim_;
    FixtureModel model_;
    CVLRInfoMgr info_;
    MediaList list_;
    PrinterTransferTarget target_ = {};
    PrinterTransferContext context_ = {};
    RecordingProgress progress_;
    std::string baseImage_, printerImage_;
};

TEST_F(MitTransferSimTest, MergesUnknownPrinterMediaIntoTheLastFreeSlots) {
    std::vector<std::string> extra;
    // 120 + 7 = 127 of the 128 slots. Three extras are of kind 0 and four of kind 1, so the two
    // counters checked below must grow by different amounts.
    for (uint32_t i = 0; i < 7; ++i)
        extra.push_back(Entry(0x2000 + i, i < 3 ? 0 : 1));
    ASSERT_NO_FATAL_FAILURE(Start(120, extra));
    SeamRecorder seams;
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(context_.versionDiffers, 1);
    // Drops whatever the check recorded, so the list compared below is the synchronisation's
    // alone.
    progress_.moves.clear();

    EXPECT_EQ(Sync(), 0);
    EXPECT_EQ(context_.result, 0);
    const std::vector<uint8_t> bytes = sim_.DumpMit();
    ASSERT_EQ(bytes.size(), kMitImageSize);
    const std::string mit(bytes.begin(), bytes.end());
    // The computer's media as the base file holds them, then the printer's own 7.
    EXPECT_TRUE(mit.substr(64, 120 * 5880) == baseImage_.substr(64, 120 * 5880));
    // Extras keep the printer's order in slots 120 to 126. EXPECT_TRUE on the comparison keeps a
    // failure from printing 5880 raw bytes.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_TRUE(mit.substr(64 + (120 + i) * 5880, 5880) == extra[i]) << i;
    EXPECT_TRUE(mit.substr(64 + 127 * 5880) == std::string(5880, '\0'));
    // The base file's first two bytes, read high byte first, go out twice: swapped at offset 0 and
    // unswapped as the version at offset 40. With 0x1234, bytes 0 and 1 are 34 12, bytes 40 and 41
    // are 12 34.
    const uint16_t checksum = GetU16BE(baseImage_, 0);
    EXPECT_EQ(static_cast<uint8_t>(mit[0]), checksum & 0xFF); // low byte first
    EXPECT_EQ(static_cast<uint8_t>(mit[1]), checksum >> 8);
    EXPECT_EQ(GetU16BE(mit, 40), checksum);
    EXPECT_EQ(GetU16BE(mit, 34), 127);
    EXPECT_EQ(static_cast<uint8_t>(mit[36]), static_cast<uint8_t>(baseImage_[36]) + 4);
    EXPECT_EQ(static_cast<uint8_t>(mit[37]), static_cast<uint8_t>(baseImage_[37]) + 3);
    // The printer reported the version at its first read: 5 s, then three ticks.
    std::vector<DWORD> sleeps = {5000, 1000, 1000, 1000};
    EXPECT_EQ(seams.Sleeps(), sleeps);
    // The three ticks share the 90 points between 5 and 95, 30 each: 5, 35, 65, then 95 when the
    // wait ends.
    EXPECT_EQ(progress_.moves, (std::vector<int>{0, 3, 5, 5, 35, 65, 95, 100}));

    // The printer now holds the base file's version: the check finds it the same, and a
    // second synchronisation sends nothing.
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(context_.versionDiffers, 0);
    const uint32_t jobs = sim_.JobCount();
    progress_.moves.clear();
    EXPECT_EQ(Sync(), 0);
    EXPECT_EQ(sim_.JobCount(), jobs);
    EXPECT_EQ(progress_.moves, (std::vector<int>{0, 60, 100}));
}

TEST_F(MitTransferSimTest, DeletedMediaStayOutAndTheVersionIsAwaitedOnTheClock) {
    ASSERT_NO_FATAL_FAILURE(Start(10, {Entry(0x2000, 0), Entry(0x2001, 1), Entry(0x2002, 1)}));
    model_.deleted = {0x2001};
    model_.deletedResult = 0;
    // Read 1 follows the 5 s pause, reads 2 and 3 are the first two queries, and read 4, the third
    // query, is the first to show the new version.
    sim_.SetInt("sim.MitVersionDelay", 3);
    SeamRecorder seams;
    EXPECT_EQ(Sync(), 0);
    const std::vector<uint8_t> bytes = sim_.DumpMit();
    const std::string mit(bytes.begin(), bytes.end());
    EXPECT_EQ(GetU16BE(mit, 34), 12);
    EXPECT_TRUE(mit.substr(64 + 10 * 5880, 5880) == Entry(0x2000, 0));
    // 0x2002 moves up into slot 11: a deleted medium leaves no gap, and the count is 10 + 2 = 12.
    EXPECT_TRUE(mit.substr(64 + 11 * 5880, 5880) == Entry(0x2002, 1));
    EXPECT_TRUE(mit.substr(64 + 12 * 5880, 5880) == std::string(5880, '\0'));
    // Reads 1 to 3 show the old version: 5 s, 30 ticks, then queries with 10 ticks between,
    // and the third query sees the new version.
    EXPECT_EQ(seams.TotalSlept(), 5000u + 30000u + 20000u);
    EXPECT_EQ(progress_.moves.back(), 100);
}

TEST_F(MitTransferSimTest, APrinterThatNeverConfirmsEndsWith147) {
    ASSERT_NO_FATAL_FAILURE(Start(5, {}));
    sim_.SetInt("sim.MitVersionDelay", -1);
    SeamRecorder seams;
    EXPECT_EQ(Sync(), 147);
    EXPECT_EQ(context_.result, 147);
    // 5 s, 30 ticks, 12 queries with 10 ticks between each two.
    std::vector<DWORD> sleeps(1, 5000);
    // resize() keeps the leading 5000 and appends 1-second entries up to 141. There are 11 gaps
    // between 12 queries, hence 11 * 10.
    sleeps.resize(1 + 30 + 11 * 10, 1000);
    EXPECT_EQ(seams.Sleeps(), sleeps);
    int highest = 0;
    for (int p : progress_.moves)
        highest = p > highest ? p : highest;
    // 100 is kept for success; a failed wait must not show a full bar.
    EXPECT_LE(highest, 95);
    EXPECT_EQ(sim_.JobCount(), 1u); // the MIT was sent all the same
}

TEST_F(MitTransferSimTest, MediaThatWouldBeDroppedEndWith165AndNothingIsSent) {
    std::vector<std::string> extra;
    // 120 + 8 = 128 would need every slot, and that is already refused; the 127 of the merge test
    // is the most these tests see accepted.
    for (uint32_t i = 0; i < 8; ++i)
        extra.push_back(Entry(0x2000 + i, 1));
    ASSERT_NO_FATAL_FAILURE(Start(120, extra));
    SeamRecorder seams;
    EXPECT_EQ(Sync(), 165);
    EXPECT_EQ(sim_.JobCount(), 0u);
    const std::vector<uint8_t> bytes = sim_.DumpMit();
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == printerImage_);
}

TEST_F(MitTransferSimTest, WithoutUpdateTimeTheWaitDividesByNothing) {
    ASSERT_NO_FATAL_FAILURE(Start(4, {Entry(0x2000, 1)}));
    // With no queries configured, success rests on the read straight after sending, which already
    // shows the new version because no delay is set. The bar goes from 5 to 95 without a tick.
    info_.UpdateWaitBeforeQuery = info_.UpdateQueryInterval = info_.UpdateQueryCount = 0;
    info_.UpdateWaitAfterSend = info_.UpdateWaitWhenCurrent = 0;
    SeamRecorder seams;
    EXPECT_EQ(Sync(), 0);
    EXPECT_TRUE(seams.Sleeps().empty());
    EXPECT_EQ(progress_.moves, (std::vector<int>{0, 3, 5, 95, 100}));
}

struct RefusalCase {
    const char* what;
    uint32_t minFirm;
    int firmwareCheck;
    const char* mitId;
    int deletedResult;
    int result;
};

class MitTransferRefusal : public MitTransferSimTest,
                           public testing::WithParamInterface<RefusalCase> {};

TEST_P(MitTransferRefusal, EndsBeforeSendingAnything) {
    const RefusalCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(3, {Entry(0x2000, 1)}, c.minFirm));
    sim_.Device().SetFirmwareCheck(c.firmwareCheck);
    model_.mitId = c.mitId;
    model_.deletedResult = c.deletedResult;
    SeamRecorder seams;
    EXPECT_EQ(Sync(), c.result) << c.what;
    // The row that ends with 0 must send exactly one job, which shows that the other rows stop for
    // their own reason and not because of the setup.
    EXPECT_EQ(sim_.JobCount(), c.result == 0 ? 1u : 0u) << c.what;
    // Start() closed the harness's session, so one still open here would be the worker's, left
    // behind on a refusal or after success.
    EXPECT_FALSE(sim_.Device().IsAdminOpen()) << c.what;
}

// The first two rows differ only in the firmware switch. Model id "10" matches the images' 0x10,
// so "11" is the mismatch.
INSTANTIATE_TEST_SUITE_P(
    Cases, MitTransferRefusal,
    testing::Values(RefusalCase{"firmware older than the file asks", 101, 1, "10", 188, 193},
                    RefusalCase{"firmware check switched off", 101, 0, "10", 188, 0},
                    RefusalCase{"another MIT layout", 0, 1, "11", 188, 145},
                    RefusalCase{"deleted-id list unreadable", 0, 1, "10", 185, 185}));

TEST_F(MitTransferSimTest, CheckAndSyncReportUnreadableInputs) {
    ASSERT_NO_FATAL_FAILURE(Start(2, {}));
    SeamRecorder seams;
    model_.mitId = "11";
    EXPECT_EQ(Check(), 145);
    model_.mitId = "10";
    sim_.Fault("qelvo.MediaEditorHeadInfo", kSimFaultFail, 5);
    EXPECT_EQ(Check(), 158);
    // A fault is used up by the request it meets, so it is set again for the second worker. The
    // same failed read is 158 from the check and 159 from the synchronisation.
    sim_.Fault("qelvo.MediaEditorHeadInfo", kSimFaultFail, 5);
    EXPECT_EQ(Sync(), 159);
    model_.basePath += ".missing";
    EXPECT_EQ(Check(), 160);
    EXPECT_EQ(Sync(), 160);
    // The base path is still the missing one, so 184 instead of 160 shows that the pointers are
    // tested before the file is read.
    target_.info = nullptr;
    EXPECT_EQ(Sync(), 184);
    target_.model = nullptr;
    EXPECT_EQ(Check(), 184);
}

TEST_F(MitTransferSimTest, RunsAsAThreadWhoseExitCodeIsTheResult) {
    ASSERT_NO_FATAL_FAILURE(Start(2, {}));
    model_.mitId = "11";
    // _beginthreadex returns 0 on failure, hence the comparison with nullptr, and leaves closing
    // the handle to the caller.
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, CheckMitThreadProc, &context_, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    // The exit code is final only once the thread has ended; before that GetExitCodeThread reports
    // STILL_ACTIVE.
    ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(code, 145u);
    EXPECT_EQ(context_.result, 145);
}

} // namespace
