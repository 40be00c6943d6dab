// Test-print sets end to end below the user interface: the worker composes each job, runs the
// tests' own generator (beside this program) and sends its job to a printer-sim process.
#include "tests/device/TestPrintSim.h"

#include <process.h>

using namespace testing_support;

namespace {

// A plain substring search, so the line end counts where it is given: "MediumCuttingType=1\r" does
// not match a value of 10 or 12.
bool Holds(const std::string& job, const std::string& text) {
    return job.find(text) != std::string::npos;
}

// The table texts of a medium as the stand-in's job shows them.
void ExpectTablesOf(const std::string& job, uint16_t id) {
    // Title and table are searched as one text, so a right table under a wrong title fails too.
    // The input gamma takes no id: its text is the same for both of two media and cannot tell them
    // apart.
    EXPECT_TRUE(Holds(job, "== csc2.tbl ==\n" + TestPrintTableText("colour conversion", id)));
    EXPECT_TRUE(Holds(job, "== ED.tbl ==\n" + TestPrintTableText("ED", id)));
    EXPECT_TRUE(Holds(job, "== index.tbl ==\n" + TestPrintTableText("index", id)));
    EXPECT_TRUE(Holds(job, "== i_gamma.tbl ==\n" + std::string(kTestPrintInputGamma)));
    EXPECT_TRUE(Holds(job, "== o_gamma.tbl ==\n" + TestPrintTableText("o_gamma", id)));
    EXPECT_TRUE(Holds(job, "== Res.tbl ==\n" + TestPrintTableText("Res", id)));
}

// SetUp gives no levels, so the base medium 0x0010 makes the only job. The expected lines follow
// from its settings: mediaId 3, mediumType 0x9999 (39321 in decimal) and resolution 300.
TEST_F(TestPrintSimTest, FirstJobAloneIsTheLastJob) {
    ASSERT_EQ(Run(), 0);
    const std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ExpectTablesOf(jobs[0], 0x0010);
    EXPECT_TRUE(Holds(jobs[0], "MediumCuttingType=2\r\r\n"));
    EXPECT_TRUE(Holds(jobs[0], "Medium=3\r\r\n"));
    EXPECT_TRUE(Holds(jobs[0], "MediumTypeEx=39321\r\r\n"));
    EXPECT_TRUE(Holds(jobs[0], "PrinterResolutionH=300\r\r\n"));
    // The operator's image is printed from its conversion, which the last job removes with
    // every other temporary file.
    EXPECT_TRUE(Holds(jobs[0], "image.tiff\"\r\r\n"));
    EXPECT_FALSE(InTemp("image.tiff"));
    EXPECT_EQ(TempFiles(), tempBefore_);
}

// 90 / 8 is 11 in whole numbers, and four jobs plus the wait make five moves: 5 * 11 = 55.
TEST_F(TestPrintSimTest, FirstJobAndThreeLevelsMoveTheBarByAnEighthOf90) {
    set_.levels = {5, 4, 3};
    ASSERT_EQ(Run(), 0);
    const std::vector<std::string> jobs = Jobs();
    // Must end the test on a wrong count, since the loop below indexes four jobs.
    ASSERT_EQ(jobs.size(), 4u);
    // The first job takes the base medium, the level jobs 0x0500 plus their level, in the order
    // the levels were given.
    const uint16_t media[] = {0x0010, 0x0505, 0x0504, 0x0503};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectTablesOf(jobs[i], media[i]);
        EXPECT_TRUE(Holds(jobs[i], i < 3 ? "MediumCuttingType=1\r" : "MediumCuttingType=2\r"));
    }
    // 0 at the start, 11 after each job, 11 more when the wait sees the jobs gone.
    EXPECT_EQ(progress_.positions, (std::vector<int>{0, 11, 22, 33, 44, 55}));
    EXPECT_EQ(TempFiles(), tempBefore_);
}

// With base level 5 and level 3 the code reads 05, then the high-ink digit, then 3: 0x0503 without
// high ink, 0x0513 with it.
TEST_F(TestPrintSimTest, LevelCodeIsTheBaseLevelsDigitsAndTheLevel) {
    struct Case {
        int32_t highInk;
        uint16_t medium;
    };
    for (const Case& c : {Case{0, 0x0503}, Case{1, 0x0513}}) {
        SCOPED_TRACE(c.highInk);
        set_.firstJob = 0;
        set_.levels = {3};
        set_.highInkLevels = c.highInk;
        // The simulator keeps its jobs over both cases and counts them from 0, so the count before
        // a run is the index of the job that run adds.
        const uint32_t before = sim_.JobCount();
        ASSERT_EQ(Run(), 0);
        ASSERT_EQ(sim_.JobCount(), before + 1);
        const std::string job = sim_.JobBytes(before);
        ExpectTablesOf(job, c.medium);
        EXPECT_TRUE(Holds(job, "MediumCuttingType=2\r"));
    }
}

TEST_F(TestPrintSimTest, BaseLevelWithoutALevelCodeEndsBeforeAnyJob) {
    set_.levels = {3};
    for (uint16_t base : {uint16_t{100}, uint16_t{0xFFFF}}) {
        SCOPED_TRACE(base);
        set_.baseLevel = base;
        EXPECT_EQ(Run(), 8);
        EXPECT_EQ(failure_.fault, kTestPrintFaultBaseLevel);
        // The code is compared as a signed 16-bit value: 100 stays 100, 0xFFFF becomes -1.
        EXPECT_EQ(failure_.code, static_cast<int16_t>(base));
    }
    EXPECT_EQ(GeneratorCalls(), 0);
    EXPECT_EQ(sim_.JobCount(), 0u);
    // Without level jobs the base level is not used.
    set_.levels.clear();
    // The base level is still 0xFFFF from the last pass of the loop, so a result of 0 shows that
    // it was not looked at.
    EXPECT_EQ(Run(), 0);
}

TEST_F(TestPrintSimTest, PrinterNotReadyEndsBeforeAnyFileIsWritten) {
    sim_.SetInt("qelvo.PrinterStateAndReason", 0x00080000);
    set_.levels = {4};
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(failure_.fault, kTestPrintFaultNotReady);
    EXPECT_EQ(failure_.code, 0x00080000) << "the state the printer reported";
    EXPECT_EQ(sim_.JobCount(), 0u);
    EXPECT_EQ(GeneratorCalls(), 0);
    EXPECT_EQ(TempFiles(), tempBefore_);
    // A state that allows a test print.
    for (int32_t state : {0x00050000, 0x00070003}) {
        sim_.SetInt("qelvo.PrinterStateAndReason", state);
        EXPECT_EQ(Run(), 0) << std::hex << state;
    }
}

TEST_F(TestPrintSimTest, NoJobAtAll) {
    set_.firstJob = 0;
    EXPECT_EQ(Run(), 13);
    EXPECT_EQ(failure_.fault, kTestPrintFaultNoJob);
    EXPECT_EQ(progress_.positions, (std::vector<int>{0}));
}

TEST_F(TestPrintSimTest, AFailedStepEndsTheSetWithoutSending) {
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain pointer, so each change gets the
        // fixture as its argument.
        void (*change)(TestPrintSimTest&);
        int result;
        TestPrintFault fault; // why, for the operator's message
        int code;
    };
    const Case cases[] = {
        {"no level at 1200 dpi", [](TestPrintSimTest& t) { t.set_.resolution = 1200; }, 8,
         kTestPrintFaultTables, 0},
        {"medium not in the CLIP data", [](TestPrintSimTest& t) { t.set_.baseMediaId = 0x99; }, 8,
         kTestPrintFaultTables, 0},
        {"own image missing",
         [](TestPrintSimTest& t) { t.medium_.imagePath = (t.folder_ + "none.tif").c_str(); }, 5,
         kTestPrintFaultCaptions, 0},
        {"generator gives up",
         [](TestPrintSimTest&) { SetEnvironmentVariableA("VLR_STANDIN_GENERATOR", "partial"); }, 8,
         kTestPrintFaultGenerator, 1},
        {"generator writes nothing",
         [](TestPrintSimTest&) { SetEnvironmentVariableA("VLR_STANDIN_GENERATOR", "nofile"); }, 4,
         kTestPrintFaultNoJobFile, 0},
    };
    // Copies for the end of each pass: a case must not inherit the change of the one before. The
    // checks in the loop are EXPECT, so a failed one still reaches the restore.
    const TestPrintMediumSettings medium = medium_;
    const TestPrintSetParams set = set_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*this);
        set_.levels = {2, 1};
        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(failure_.fault, c.fault);
        EXPECT_EQ(failure_.code, c.code);
        // The simulator is shared by the cases, so this also holds for the ones before.
        EXPECT_EQ(sim_.JobCount(), 0u);
        // Every job removes its own files; a set that ends early leaves only the converted
        // image, which the next set makes anew.
        std::set<std::string> left = TempFiles();
        // Does nothing when the set ended before the image was converted.
        left.erase("image.tiff");
        EXPECT_EQ(left, tempBefore_);
        medium_ = medium;
        set_ = set;
        SetEnvironmentVariableA("VLR_STANDIN_GENERATOR", nullptr);
    }
}

TEST_F(TestPrintSimTest, AJobDataFileLeftBehindIsNeverSent) {
    WriteFileBytes(ProcessTempFolder() + "TestPrint.prn", "an earlier job");
    SetEnvironmentVariableA("VLR_STANDIN_GENERATOR", "nofile");
    EXPECT_EQ(Run(), 4);
    // One call shows that the set got as far as the generator, so the old file was there to be
    // mistaken for its output.
    EXPECT_EQ(GeneratorCalls(), 1);
    EXPECT_EQ(sim_.JobCount(), 0u);
    EXPECT_FALSE(InTemp("TestPrint.prn"));
}

TEST_F(TestPrintSimTest, ThreadDisablesTheMainWindowWhileItRuns) {
    HWND main = CreateWindowExA(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    progress_.mainWindow = main;
    TestPrintThreadContext context;
    context.mainWindow = main;
    context.progress = &progress_;
    // A value other than 0, so that the check below proves the thread stored its result.
    context.result = -7;
    context.medium = medium_;
    context.set = set_;
    context.set.levels = {1};
    context.headHeightText = "Low";
    context.adsorptionText = "Strong";
    context.target = Target();
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &TestPrintThreadProc, &context, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    // The worker's EnableWindow is a message to this thread: keep taking them.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 60000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        // Empties the queue, because the wait wakes only for input that is new since the last
        // look. A wait that times out ends the outer loop as well; the exit code is then
        // STILL_ACTIVE (259) and fails the check for 0.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    CloseHandle(thread);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(context.result, 0);
    // Without a recorded position the loop below would pass with nothing checked.
    ASSERT_FALSE(progress_.enabled.empty());
    for (bool enabled : progress_.enabled)
        EXPECT_FALSE(enabled);
    EXPECT_TRUE(IsWindowEnabled(main));
    // The first job and the one for level 1.
    EXPECT_EQ(sim_.JobCount(), 2u);
    DestroyWindow(main);
}

} // namespace
