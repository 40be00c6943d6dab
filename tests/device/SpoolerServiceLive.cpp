// The spooler control against the platform's own service manager: the spooler is started
// on demand, stopped (its program file then free) and started again, with no command
// processor in between.
#include "device/SpoolerControl.h"

#include <gtest/gtest.h>

TEST(SpoolerServiceLive, TheSpoolerStopsAndStartsThroughTheServiceManager) {
    // Demand-started here: it may not run yet.
    ASSERT_EQ(NetStartService("Spooler"), 1);
    EXPECT_EQ(QueryServiceState("Spooler"), DWORD(SERVICE_RUNNING));
    CStringArray dependants;
    EXPECT_EQ(GetRunningDependentServices(dependants), 1);

    EXPECT_EQ(NetStopService("Spooler"), 1);
    EXPECT_EQ(QueryServiceState("Spooler"), DWORD(SERVICE_STOPPED));
    EXPECT_EQ(WaitSpoolerFileFree(), 0);

    EXPECT_EQ(NetStartService("spooler"), 1);
    EXPECT_EQ(QueryServiceState("SPOOLER"), DWORD(SERVICE_RUNNING));
    EXPECT_EQ(RestartServices(dependants), 1);

    CString program;
    ASSERT_EQ(GetServiceProgramPath("Spooler", program), 1);
    EXPECT_NE(GetFileAttributesA(program), INVALID_FILE_ATTRIBUTES) << program.GetString();
    EXPECT_EQ(QueryServiceState("NoSuchServiceHere"), kServiceMissing);
}
