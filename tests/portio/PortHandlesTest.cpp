// The handle table and the choice of a port class by name, through the exports.
#include "tests/portio/PortIoHarness.h"

using namespace porttest;

namespace {

class PortHandlesTest : public PortTest {};

TEST_F(PortHandlesTest, HandlesCountUpFromOneAndAClosedHandleIsDeadForGood) {
    std::string a = "VLRH" + Pid() + "A", b = "VLRH" + Pid() + "B", c = "VLRH" + Pid() + "C";
    std::string mon = TestMonitorPath();
    HANDLE h1 = nullptr, h2 = nullptr, h3 = nullptr;
    ASSERT_TRUE(api.Open2(a.c_str(), mon.c_str(), GENERIC_WRITE, &h1)) << GetLastError();
    ASSERT_TRUE(api.Open2(b.c_str(), mon.c_str(), GENERIC_WRITE, &h2)) << GetLastError();
    // The exact values need a handle count that starts afresh for this test; a port opened earlier
    // in the same table would shift them.
    EXPECT_EQ(h1, reinterpret_cast<HANDLE>(1));
    EXPECT_EQ(h2, reinterpret_cast<HANDLE>(2));

    ASSERT_TRUE(api.Close(h1));
    ASSERT_TRUE(api.Open2(c.c_str(), mon.c_str(), GENERIC_WRITE, &h3));
    // h1 is closed by now, but its value 1 is not reused. A caller holding a stale handle thus
    // gets an error instead of reaching someone else's port.
    EXPECT_EQ(h3, reinterpret_cast<HANDLE>(3)) << "a closed handle value is never handed out again";

    // Every export refuses the stale handle, and a second close too.
    DWORD n = 99;
    char buffer[8] = {};
    COMMTIMEOUTS timeouts = {};
    // Clears the last error, so the code checked next must come from the call itself.
    SetLastError(0);
    EXPECT_FALSE(api.Write(h1, "x", 1, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(n, 0u);
    n = 99;
    EXPECT_FALSE(api.Read(h1, buffer, sizeof(buffer), &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(api.IoControl(h1, 1, nullptr, 0, buffer, sizeof(buffer), &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(api.SetTimeouts(h1, &timeouts));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(api.Close(h1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(api.Close(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // The live ports still work.
    EXPECT_TRUE(api.Write(h2, "ok", 2, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_TRUE(api.Close(h2));
    EXPECT_TRUE(api.Close(h3));
    EXPECT_FALSE(api.Close(h3));
}

TEST_F(PortHandlesTest, MissingArgumentsAreRefused) {
    std::string mon = TestMonitorPath();
    std::string name = "VLRH" + Pid() + "M";
    HANDLE h = reinterpret_cast<HANDLE>(77);
    EXPECT_FALSE(api.Open(nullptr, GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(api.Open(name.c_str(), GENERIC_WRITE, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Open2 does not fall back on the spooler's port list when the library is null, as Open would;
    // it refuses the call.
    EXPECT_FALSE(api.Open2(name.c_str(), nullptr, GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(api.Open2(nullptr, mon.c_str(), GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // The handle has to be live for the next checks: a dead one gives the same error code and
    // would hide whether the null count pointer was noticed.
    ASSERT_TRUE(api.Open2(name.c_str(), mon.c_str(), GENERIC_WRITE, &h));
    char buffer[4];
    EXPECT_FALSE(api.Read(h, buffer, sizeof(buffer), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(api.Write(h, "x", 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(api.IoControl(h, 1, nullptr, 0, buffer, sizeof(buffer), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(api.Close(h));
}

TEST_F(PortHandlesTest, AFailedOpenLeavesNoHandle) {
    HANDLE h = reinterpret_cast<HANDLE>(77);
    std::string name = "VLRH" + Pid() + "F";
    // The name belongs to the print-monitor class, so the library is really loaded, and the
    // loader's error for a missing DLL reaches the caller. The handle, preset to 77, must come
    // back null.
    EXPECT_FALSE(api.Open2(name.c_str(), "Z:\\no\\such\\monitor.dll", GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(h, nullptr);
}

// With the test monitor as library: a name served by the print-monitor class opens it; a
// name of the LPT or USB class ignores the library and fails on its own device.
TEST_F(PortHandlesTest, ThePortNameChoosesTheClass) {
    // The LPT class takes LPT and one digit in either case, with at most one colon: "LPT1:" fits,
    // "LPT10" and "LPT1::" do not. The USB class takes USB and three digits with nothing after
    // them: "USB777" fits, "USB77", "USB0777" and "USB777:" do not. Other names go to the
    // print-monitor class, so a small change to either pattern moves names between classes.
    struct Case {
        const char* name;
        bool monitor;
    } cases[] = {
        {"LPT1", false},   {"LPT1:", false},  {"lpt2:", false},   {"Lpt9", false},
        {"LPT10", true},   {"LPTX", true},    {"LPT1::", true},   {"LPT", true},
        {"USB777", false}, {"usb778", false}, {"USB77", true},    {"USB0777", true},
        {"USB77A", true},  {"USB777:", true}, {"USBPRN77", true}, {"LPT1X", true},
    };
    std::string mon = TestMonitorPath();
    for (const Case& c : cases) {
        HANDLE h = nullptr;
        BOOL ok = api.Open2(c.name, mon.c_str(), GENERIC_READ | GENERIC_WRITE, &h);
        // Success stands for the monitor class, since the other two ignore the library and find no
        // device of their own here.
        EXPECT_EQ(ok != FALSE, c.monitor) << c.name << " error " << GetLastError();
        if (ok) {
            EXPECT_TRUE(api.Close(h));
        }
    }
    std::string log = MonitorLog();
    EXPECT_TRUE(Contains(log, "OpenPort LPT10\n"));
    // The line break at the end matters: without it the journal lines for LPT10, LPT1:: and LPT1X
    // would match as well. The same goes for USB777 and "USB777:".
    EXPECT_FALSE(Contains(log, "OpenPort LPT1\n"));
    EXPECT_FALSE(Contains(log, "OpenPort USB777\n"));
}

TEST_F(PortHandlesTest, OnTheWindows95FamilyOtherNamesFindNoClassThatServesThem) {
    // The same kind of name and library opens in the tests above. With this platform set, the
    // print-monitor class no longer serves it, so the open ends in ERROR_INVALID_FUNCTION and a
    // null handle.
    machine.SetOs(VER_PLATFORM_WIN32_WINDOWS, 4);
    std::string name = "VLRH" + Pid() + "W";
    HANDLE h = nullptr;
    EXPECT_FALSE(api.Open2(name.c_str(), TestMonitorPath().c_str(), GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    EXPECT_EQ(h, nullptr);
}

} // namespace
