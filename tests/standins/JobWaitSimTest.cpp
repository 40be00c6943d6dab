// The device object's jobs against a real simulator: the whole MIT replaces the printer's,
// and the wait for this computer's jobs ends on every outcome of the job list, the printer's
// state, its failed polls, its cancel and its time limit. The clock is the seam recorder's,
// so the 3-second pauses pass at once and are counted.
#include "tests/support/SimHarness.h"

#include "tests/support/MediaFileBuilders.h"
#include "tests/support/SeamRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::string Packet(uint16_t opcode, const std::string& block) {
    std::string p(20, '\0');
    p[0] = '\xCD';
    p[1] = '\xCA';
    p[2] = '\x10';
    PutU16BE(p, 4, opcode);
    PutU16BE(p, 6, 1);
    PutU16BE(p, 8, static_cast<uint16_t>(block.size()));
    return p + block;
}

// A job file as the job-data generator writes one: a job start naming its client (element
// 280: 16 bytes of UUID, then the computer name in a 48-byte field, or the raw value given),
// some document data, the job end.
std::string ClientJob(const std::string& clientJobId) {
    std::string block("\x00\x01\x01\x18", 4);
    block += static_cast<char>(clientJobId.size() >> 8);
    block += static_cast<char>(clientJobId.size() & 0xFF);
    block += clientJobId;
    return Packet(0x6B, block) + Packet(0x1A, "\x01print data") + Packet(0x13, std::string(1, 0));
}
std::string ClientJobId(const std::string& computer) {
    std::string id(16, '\x5A');
    std::string name = computer;
    name.resize(48, '\0');
    return id + name;
}

class RecordingProgress : public IConnectionProgress {
public:
    void SetProgressPos(int percent) override {
        position = percent;
        moves.push_back(percent);
    }
    int GetProgressPos() override { return position; }
    void SetProgressText(const char*) override {}
    int position = 20;
    std::vector<int> moves;
};

class JobWaitSimTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitImageBuilder().Build()));
        ASSERT_NO_FATAL_FAILURE(sim_.Connect());
    }
    // One job of this (or another) computer with the status and reason the printer shows.
    void SendJob(const std::string& clientJobId, int32_t status, int32_t reason, int polls) {
        sim_.SetInt("sim.JobStatus", status);
        sim_.SetInt("sim.JobReason", reason);
        sim_.SetInt("sim.JobPolls", polls);
        const std::string job = ClientJob(clientJobId);
        ASSERT_EQ(sim_.Device().SendRawJob(static_cast<uint32_t>(job.size()),
                                           reinterpret_cast<const uint8_t*>(job.data())),
                  0);
    }
    int Wait(uint16_t tray, const JobWaitControl* control = nullptr,
             JobWaitProgress* progress = nullptr) {
        int32_t a = 0x11, b = 0x22;
        const int result = sim_.Device().WaitForJobs(&a, &b, tray, progress, control);
        EXPECT_EQ(a, 0x11);
        EXPECT_EQ(b, 0x22);
        return result;
    }
    SimHarness sim_;
};

TEST_F(JobWaitSimTest, WholeMitReplacesThePrinterMit) {
    std::string head = MitImageBuilder().MitId(0x2C).MitVersion(0x1234).Build().substr(0, 64);
    std::string entries(128 * 5880, '\0');
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = static_cast<char>(i * 13 + (i >> 9));
    ASSERT_EQ(sim_.Device().SendHeadInfoJob(reinterpret_cast<const uint8_t*>(head.data()),
                                            reinterpret_cast<const uint8_t*>(entries.data())),
              0);
    const std::vector<uint8_t> mit = sim_.DumpMit();
    EXPECT_TRUE(std::string(mit.begin(), mit.end()) == head + entries);
    uint8_t reported[64] = {};
    ASSERT_EQ(sim_.Device().GetMediaEditorHeadInfo(reported), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reported), 64), head);
}

TEST_F(JobWaitSimTest, TheNewVersionShowsAfterTheConfiguredHeadReads) {
    const std::string before = MitImageBuilder().Build().substr(0, 64);
    const std::string head = MitImageBuilder().MitVersion(0x4321).Build().substr(0, 64);
    const std::string entries(128 * 5880, '\0');
    sim_.SetInt("sim.MitVersionDelay", 2);
    ASSERT_EQ(sim_.Device().SendHeadInfoJob(reinterpret_cast<const uint8_t*>(head.data()),
                                            reinterpret_cast<const uint8_t*>(entries.data())),
              0);
    std::vector<uint16_t> versions;
    for (int i = 0; i < 4; ++i) {
        uint8_t reported[64] = {};
        ASSERT_EQ(sim_.Device().GetMediaEditorHeadInfo(reported), 0);
        versions.push_back(static_cast<uint16_t>(reported[40] << 8 | reported[41]));
    }
    const uint16_t old = GetU16BE(before, 40);
    EXPECT_EQ(versions, (std::vector<uint16_t>{old, old, 0x4321, 0x4321}));
}

struct WaitCase {
    const char* what;
    bool mine;
    int32_t status, reason;
    int polls;
    uint16_t tray;
    int result;
    size_t pauses;
};

class JobWaitOutcome : public JobWaitSimTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(JobWaitOutcome, EndsAsTheJobListSays) {
    const WaitCase c = GetParam();
    SeamRecorder seams;
    SendJob(ClientJobId(c.mine ? ComputerName() : "OTHER-PC"), c.status, c.reason, c.polls);
    EXPECT_EQ(Wait(c.tray), c.result) << c.what;
    EXPECT_EQ(seams.Sleeps(), std::vector<DWORD>(c.pauses, 3000)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JobWaitOutcome,
    testing::Values(WaitCase{"only another computer's job", false, 10, 0, 5, 1, 0, 0},
                    WaitCase{"aborted", true, 10, 0, 5, 1, 9, 1},
                    WaitCase{"cancelled", true, 11, 0, 5, 1, 9, 1},
                    WaitCase{"ended, reason 35, tray 201", true, 15, 35, 5, 201, 0, 0},
                    WaitCase{"ended, reason 35, another tray", true, 16, 35, 3, 5, 0, 3},
                    WaitCase{"no medium on tray 18", true, 16, 11, 2, 18, 0, 2},
                    WaitCase{"no medium on tray 19", true, 15, 11, 1, 19, 0, 1},
                    WaitCase{"no medium on tray 5", true, 16, 11, 5, 5, 10, 1},
                    WaitCase{"ended with another reason", true, 15, 7, 5, 5, 10, 1},
                    WaitCase{"printing, then gone", true, 3, 0, 4, 5, 0, 4}));

TEST_F(JobWaitSimTest, APrinterThatStopsEndsTheWaitWith11) {
    SeamRecorder seams;
    SendJob(ClientJobId(ComputerName()), 3, 0, -1);
    sim_.SetInt("qelvo.PrinterStateAndReason", 0x000A0003);
    EXPECT_EQ(Wait(5), 11);
}

TEST_F(JobWaitSimTest, TheNameIsReadOnlyInsideTheClientJobId) {
    SeamRecorder seams;
    // The name fills the block to its end, with no terminator: still this computer's job.
    SendJob(std::string(16, '\x01') + ComputerName(), 10, 0, 1);
    EXPECT_EQ(Wait(5), 9);
    // A longer name that begins with ours, and a block that ends before any name, are not.
    SendJob(std::string(16, '\x01') + ComputerName() + "X", 10, 0, 5);
    SendJob(std::string(16, '\x01'), 10, 0, 5);
    EXPECT_EQ(Wait(5), 0);
}

TEST_F(JobWaitSimTest, ProgressMovesWhenTheCountOfOurJobsChanges) {
    SeamRecorder seams;
    SendJob(ClientJobId(ComputerName()), 3, 0, 1);
    SendJob(ClientJobId(ComputerName()), 3, 0, 2);
    SendJob(ClientJobId("OTHER-PC"), 3, 0, -1);
    RecordingProgress window;
    JobWaitProgress progress = {&window, 0, 30};
    EXPECT_EQ(Wait(5, nullptr, &progress), 0);
    // Two jobs, then one, then none: the bar moves on each change while it stands below 90.
    EXPECT_EQ(window.moves, (std::vector<int>{50, 80, 110}));
    EXPECT_EQ(progress.lastCount, 0);
}

TEST_F(JobWaitSimTest, EndsOnItsTimeLimitAndOnCancel) {
    SeamRecorder seams;
    SendJob(ClientJobId(ComputerName()), 3, 0, -1);
    const JobWaitControl limit = {30000, nullptr};
    EXPECT_EQ(Wait(5, &limit), 152);
    EXPECT_EQ(seams.Sleeps(), std::vector<DWORD>(10, 3000));
    volatile LONG cancel = 1;
    const JobWaitControl cancelled = {0, &cancel};
    EXPECT_EQ(Wait(5, &cancelled), 174);
}

TEST_F(JobWaitSimTest, PollsThatFailInARowEndTheWaitWith152) {
    SeamRecorder seams;
    SendJob(ClientJobId(ComputerName()), 3, 0, 1);
    // One failure short of the bound: the wait carries on and sees the job end.
    for (int i = 0; i < kJobWaitMaxFailedPolls - 1; ++i)
        sim_.Fault("qelvo.JobHandleCount", kSimFaultFail, 5);
    EXPECT_EQ(Wait(5), 0);
    SendJob(ClientJobId(ComputerName()), 3, 0, 1);
    for (int i = 0; i < kJobWaitMaxFailedPolls; ++i)
        sim_.Fault("qelvo.JobHandleCount", kSimFaultFail, 5);
    EXPECT_EQ(Wait(5), 152);
    EXPECT_EQ(seams.Sleeps().size(), static_cast<size_t>(2 * kJobWaitMaxFailedPolls - 1));
}

// A job count larger than the list the printer sent is never walked past the list (two
// thousand million element reads would hang the wait); this computer's job is still seen
// until it leaves the list.
TEST_F(JobWaitSimTest, AJobCountBeyondTheListIsNotWalkedPast) {
    SeamRecorder seams;
    SendJob(ClientJobId(ComputerName()), 3, 0, 2);
    sim_.SetInt("sim.JobCountExtra", 0x7FFFFFF0);
    EXPECT_EQ(Wait(5), 0);
    EXPECT_EQ(seams.Sleeps().size(), 2u);
}

TEST_F(JobWaitSimTest, WithoutASessionTheWaitIsAFailure) {
    SeamRecorder seams;
    ASSERT_EQ(sim_.Device().CloseAdmin(), 1);
    EXPECT_EQ(Wait(5), 152);
    EXPECT_TRUE(seams.Sleeps().empty());
}

} // namespace
