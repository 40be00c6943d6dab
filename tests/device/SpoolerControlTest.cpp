/*
 * Checks the spooler and service control against a fake service manager and a fake printer list. A
 * SeamRecorder stands at the centre: it logs calls, adds up the time slept and holds handlers that
 * a test may replace, and a FakeServiceManager is built on top of it. The functions under test
 * take neither as an argument, so a test sets them up before its first call. It then judges the
 * return value together with the requests and the sleep total that were recorded.
 */
#include "device/SpoolerControl.h"

#include "tests/support/FakeServiceManager.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace testing_support;

namespace {

// Counts the recorded calls that begin with the prefix. A call shorter than the prefix is compared
// over its own length only and so never matches.
int CountCalls(const SeamRecorder& recorder, const std::string& prefix) {
    const auto calls = recorder.Calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.compare(0, prefix.size(), prefix) == 0;
    }));
}

// The spooler with three dependants, one of them stopped, and its process gone at once.
struct SpoolerFixture {
    // Must stay above the fake manager, which is built from it; members are constructed in the
    // order of declaration and destroyed in reverse.
    SeamRecorder recorder;
    FakeServiceManager services{recorder};
    SpoolerFixture() {
        FakeService spooler;
        spooler.state = SERVICE_RUNNING;
        spooler.binaryPath = "C:\\windows\\system32\\spoolsv.exe";
        spooler.dependents = {"Fax", "Idle", "Scan"};
        services.Add("Spooler", spooler);
        FakeService running;
        running.state = SERVICE_RUNNING;
        services.Add("Fax", running);
        services.Add("Idle", FakeService{}); // stopped
        FakeService starting;
        // A service that is still starting counts as running, so this one is expected among the
        // dependants to be noted and restarted.
        starting.state = SERVICE_START_PENDING;
        services.Add("Scan", starting);
        // Zero bytes means an empty process list, so a wait for the spooler's process finds
        // nothing to wait for. A test that needs a live process replaces this handler.
        recorder.handlers.EnumProcesses = [](DWORD*, DWORD, DWORD* bytes) {
            *bytes = 0;
            return TRUE;
        };
    }
};

} // namespace

TEST(AnyLocalPrinterHasJobs, OnlyLocalPrintersWithJobsCount) {
    struct Case {
        const char* what;
        FakePrinter printer;
        int expected;
    } cases[] = {
        {"local, one job", {"Local", "Drv", "LPT1:", PRINTER_ATTRIBUTE_LOCAL, 1, ""}, 1},
        {"local, no job", {"Local", "Drv", "LPT1:", PRINTER_ATTRIBUTE_LOCAL, 0, ""}, 0},
        {"connection with a server", {"\\\\srv\\q", "Drv", "q", 0, 4, "\\\\srv"}, 0},
        {"port on another computer", {"Shared", "Drv", "\\\\srv\\q", 0, 2, ""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeamRecorder recorder;
        // The idle local printer comes first, so the case's own printer has to be reached for the
        // expected 1, and the idle one must not count by itself.
        recorder.SetPrinters({{"Idle", "Drv", "FILE:", PRINTER_ATTRIBUTE_LOCAL, 0, ""}, c.printer});
        EXPECT_EQ(AnyLocalPrinterHasJobs(), c.expected);
    }
    // With no printers set the answer is 0.
    SeamRecorder none;
    EXPECT_EQ(AnyLocalPrinterHasJobs(), 0);
}

TEST(SpoolerControl, DependantsAreStoppedFirstAndOnlyTheRunningOnesStartAgain) {
    SpoolerFixture f;
    CStringArray noted;
    // The list is emptied before it is filled: with this entry kept, the size below would be 3 and
    // not 2.
    noted.Add("stale");
    ASSERT_EQ(GetRunningDependentServices(noted), 1);
    ASSERT_EQ(noted.GetSize(), 2);
    EXPECT_STREQ(noted[0], "Fax");
    EXPECT_STREQ(noted[1], "Scan");

    // The list was taken before this stop, because afterwards the dependants no longer run and
    // could not be told from the one that was stopped all along. The capitals also show that the
    // service is found whatever the case of its name.
    EXPECT_EQ(NetStopService("SPOOLER"), 1);
    EXPECT_EQ(f.services.Service("Spooler").state, DWORD(SERVICE_STOPPED));
    EXPECT_EQ(NetStartService("SPOOLER"), 1);
    EXPECT_EQ(RestartServices(noted), 1);

    // Requests are logged in capitals and in order: dependants go down before the spooler and come
    // up after it. Idle appears in neither half.
    const std::vector<std::string> expected = {"stop FAX",      "stop SCAN", "stop SPOOLER",
                                               "start SPOOLER", "start FAX", "start SCAN"};
    EXPECT_EQ(f.services.Requests(), expected);
    EXPECT_EQ(f.services.Service("Idle").state, DWORD(SERVICE_STOPPED));
    // The service manager does it all: no command processor is started.
    EXPECT_TRUE(f.recorder.Processes().empty());
}

TEST(SpoolerControl, ANameWithQuotesAndAmpersandsReachesTheManagerAsItStands) {
    SeamRecorder recorder;
    FakeServiceManager services(recorder);
    const char* name = "Odd\" & del x & \"";
    FakeService odd;
    services.Add(name, odd);
    EXPECT_EQ(NetStartService(name), 1);
    EXPECT_EQ(services.Requests(), std::vector<std::string>{"start ODD\" & DEL X & \""});
    EXPECT_EQ(CountCalls(recorder, std::string("OpenService ") + name), 2); // start, state
    EXPECT_TRUE(recorder.Processes().empty());
}

TEST(SpoolerControl, AMissingServiceEndsTheWaitsAfterTenAnswers) {
    SeamRecorder recorder;
    FakeServiceManager services(recorder);
    for (int mode : {kWaitServiceStopped, kWaitServiceRunning}) {
        // The recorder's total runs on through both modes, so each one is measured as a
        // difference: ten answers at 100 ms make 1000.
        const DWORD before = recorder.TotalSlept();
        EXPECT_EQ(WaitServiceState("Nothing", mode), 0);
        EXPECT_EQ(recorder.TotalSlept() - before, 1000u);
    }
    EXPECT_EQ(QueryServiceState("Nothing"), kServiceMissing);
    EXPECT_EQ(NetStartService("Nothing"), 0);
    EXPECT_EQ(NetStopService("Nothing"), 0);
}

TEST(SpoolerControl, AnyOtherWaitModeReturnsAtOnce) {
    SeamRecorder recorder;
    EXPECT_EQ(WaitServiceState("Spooler", 2), 1);
    // An unknown mode succeeds without asking the service manager at all, as the empty log shows.
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST(SpoolerControl, AStoppedSpoolerInLowerCaseIsWaitedForUntilItsProcessEnds) {
    SpoolerFixture f;
    int polls = 0;
    // Replaces the fixture's empty process list with two ids. Only id 8 plays the spooler; id 7
    // shows that the search goes past the first process.
    f.recorder.handlers.EnumProcesses = [&](DWORD* ids, DWORD, DWORD* bytes) {
        ids[0] = 7;
        ids[1] = 8;
        *bytes = 2 * sizeof(DWORD);
        return TRUE;
    };
    f.recorder.handlers.GetProcessBaseName = [&](DWORD id, char* name, DWORD) {
        if (id == 8)
            ++polls;
        // The counter is raised before the name is chosen, so id 8 is spoolsv.exe on polls 1 to 3
        // and other.exe from the fourth on.
        lstrcpyA(name, id == 8 && polls <= 3 ? "spoolsv.exe" : "other.exe");
        return true;
    };
    f.services.Service("Fax").state = SERVICE_STOPPED;
    f.services.Service("Scan").state = SERVICE_STOPPED;
    f.services.Service("Spooler").state = SERVICE_STOPPED;
    EXPECT_EQ(WaitServiceState("spooler", kWaitServiceStopped), 1);
    EXPECT_EQ(polls, 4); // three while it ran, the fourth found it gone

    polls = -1000; // never ends: 600 tests, then failure
    EXPECT_EQ(WaitServiceState("spooler", kWaitServiceStopped), 0);
    // Counting up from -1000 keeps the value below 3 throughout, so the process never seems to
    // end; 600 polls leave it at -400.
    EXPECT_EQ(polls, -1000 + 600);
    // Another service is not waited for that way.
    polls = 0;
    f.services.Add("Other", FakeService{});
    EXPECT_EQ(WaitServiceState("Other", kWaitServiceStopped), 1);
    EXPECT_EQ(polls, 0);
}

TEST(SpoolerControl, AStopThatTimesOutStillSucceedsAndAFailedStartIsTriedThreeTimes) {
    SpoolerFixture f;
    // The service accepts the stop but stays as it is, so the wait runs to its limit.
    // NetStopService still returns 1, and a caller cannot take that as proof that the service has
    // stopped.
    f.services.Service("Spooler").ignoresStop = true;
    const DWORD before = f.recorder.TotalSlept();
    EXPECT_EQ(NetStopService("Spooler"), 1);
    EXPECT_GE(f.recorder.TotalSlept() - before, 15000u);

    f.services.Service("Fax").failsToStart = true;
    CStringArray list;
    list.Add("Fax");
    list.Add("Idle");
    EXPECT_EQ(RestartServices(list), 0);
    int faxStarts = 0;
    // The log also holds the stop requests from above, so only the exact text of a Fax start is
    // counted.
    for (const std::string& r : f.services.Requests())
        faxStarts += r == "start FAX";
    EXPECT_EQ(faxStarts, 3);
    EXPECT_EQ(f.services.Service("Idle").state, DWORD(SERVICE_RUNNING)); // the walk went on
}

TEST(SpoolerControl, StateQueriesAreRetriedUntilOneAnswers) {
    SpoolerFixture f;
    int failures = 5;
    // Keeps the handler already in place, so that the replacement can pass the query on once its
    // failures are used up.
    auto query = f.recorder.handlers.QueryServiceStatus;
    f.recorder.handlers.QueryServiceStatus = [&](SC_HANDLE h, SERVICE_STATUS* s) {
        if (failures-- > 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return query(h, s);
    };
    EXPECT_EQ(QueryServiceState("Spooler"), DWORD(SERVICE_RUNNING));
    // Five failures cost five pauses of 100 ms before the sixth query answers.
    EXPECT_EQ(f.recorder.TotalSlept(), 500u);

    // More failures than the retries can use up, so the query gives in with 0 after 1499 further
    // pauses of 100 ms.
    failures = 1 << 30;
    EXPECT_EQ(QueryServiceState("Spooler"), 0u);
    EXPECT_EQ(f.recorder.TotalSlept(), 500u + 1499u * 100u);
}

TEST(SpoolerControl, TheSpoolerFileIsTheServicesProgram) {
    SpoolerFixture f;
    const std::string folder = MakeScratchFolder("spool");
    const std::string program = folder + "spoolsv.exe";
    WriteFileBytes(program, "MZ");
    // Quotes and arguments belong to the command line, not to the path, and have to be gone from
    // the result.
    f.services.Service("Spooler").binaryPath = "\"" + program + "\" -service";

    CString path, name;
    ASSERT_EQ(GetServiceProgramPath("Spooler", path), 1);
    EXPECT_STREQ(path, program.c_str());
    ASSERT_EQ(GetServiceBinaryName("Spooler", name), 1);
    EXPECT_STREQ(name, "spoolsv.exe");
    EXPECT_EQ(WaitSpoolerFileFree(), 0);

    // Share mode 0 makes every other open of the file fail until this handle is closed, which is
    // what counts as locked here.
    HANDLE held = CreateFileA(program.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(IsFileLocked(program.c_str()), 1);
    const DWORD before = f.recorder.TotalSlept();
    // The result is 1 when the file is still held after 100 pauses of 100 ms, and 0 when it is
    // free.
    EXPECT_EQ(WaitSpoolerFileFree(), 1);
    EXPECT_EQ(f.recorder.TotalSlept() - before, 100u * 100u);
    CloseHandle(held);
    EXPECT_EQ(IsFileLocked(program.c_str()), 0);
    // A file that does not exist is not locked, so a wait on it would not hang.
    EXPECT_EQ(IsFileLocked((folder + "missing.exe").c_str()), 0);

    // An unquoted program with arguments, and environment variables in it.
    f.services.Service("Spooler").binaryPath = "%SystemRoot%\\System32\\spoolsv.exe -k x";
    char root[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableA("SystemRoot", root, MAX_PATH), 0u);
    ASSERT_EQ(GetServiceProgramPath("Spooler", path), 1);
    EXPECT_STREQ(path, (std::string(root) + "\\System32\\spoolsv.exe").c_str());

    // The name has 11 characters and needs 12 bytes with its terminator: 8 are refused, not filled
    // with a cut name, and 16 are enough.
    char small[8];
    EXPECT_EQ(GetSpoolerFileName(small, sizeof small), 0);
    char full[16];
    ASSERT_EQ(GetSpoolerFileName(full, sizeof full), 1);
    EXPECT_STREQ(full, "spoolsv.exe");
}
