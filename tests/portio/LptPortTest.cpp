// LPT ports opened past the spooler through a DOS device of the library's own. Wine gives
// no LPT targets, so the stand-in machine says what the port points at; its journal shows the
// definitions the library made and removed.
#include "tests/portio/PortIoHarness.h"

using namespace porttest;

namespace {

class LptPortTest : public PortTest {};

const char kSpooler3[] = "\\Device\\NamedPipe\\Spooler\\LPT3";

TEST_F(LptPortTest, TheTargetAfterTheSpoolersPipeIsOpenedAndItsDefinitionRemovedAtClose) {
    PipeDevice device("lpt3");
    machine.SetDosTargets("LPT3", {kSpooler3, device.DeviceName()});
    HANDLE h = nullptr;
    ASSERT_TRUE(api.Open("LPT3:", GENERIC_READ | GENERIC_WRITE, &h)) << GetLastError();
    EXPECT_EQ(Journal(), "define NONSPOOLED_LPT3 " + device.DeviceName() + "\n");

    DWORD n = 0;
    ASSERT_TRUE(api.Write(h, "page", 4, &n));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(device.Drain(), "page");
    device.Send("ok");
    char buffer[8] = {};
    ASSERT_TRUE(api.Read(h, buffer, 2, &n));
    EXPECT_EQ(std::string(buffer, n), "ok");

    ASSERT_TRUE(api.Close(h));
    EXPECT_EQ(Journal(),
              "define NONSPOOLED_LPT3 " + device.DeviceName() + "\nremove NONSPOOLED_LPT3\n");
}

TEST_F(LptPortTest, AFirstTargetThatIsNotTheSpoolersIsTakenAsItIs) {
    PipeDevice device("lpt4");
    machine.SetDosTargets("lpt4", {device.DeviceName(), "\\Device\\Other"});
    HANDLE h = nullptr;
    ASSERT_TRUE(api.Open("lpt4", GENERIC_WRITE, &h)) << GetLastError();
    EXPECT_EQ(Journal(), "define NONSPOOLED_lpt4 " + device.DeviceName() + "\n");
    EXPECT_TRUE(api.Close(h));
}

TEST_F(LptPortTest, OnlyTheSpoolersPipeLeavesAnEmptyTargetThatCannotOpen) {
    machine.SetDosTargets("LPT3", {kSpooler3});
    HANDLE h = reinterpret_cast<HANDLE>(5);
    EXPECT_FALSE(api.Open("LPT3", GENERIC_WRITE, &h));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(Journal(), "define NONSPOOLED_LPT3 \nremove NONSPOOLED_LPT3\n");
}

TEST_F(LptPortTest, APortWithoutTargetsFailsWithTheQueryError) {
    char targets[MAX_PATH];
    SetLastError(0);
    ASSERT_EQ(QueryDosDeviceA("LPT5", targets, sizeof(targets)), 0u) << "Wine gives no LPT5";
    DWORD expected = GetLastError();
    HANDLE h = nullptr;
    EXPECT_FALSE(api.Open("LPT5", GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), expected);
}

// A target list longer than the first buffer: NT 4 grows the buffer and passes over every
// spooler target at the front; later systems keep their one buffer and fail.
TEST_F(LptPortTest, LongTargetListsOpenOnNt4Only) {
    PipeDevice device("lpt6");
    std::string spooler = "\\Device\\NamedPipe\\Spooler\\LPT6";
    std::vector<std::string> list(10, spooler);
    list.push_back(device.DeviceName());
    machine.SetDosTargets("LPT6", list);

    machine.SetOs(VER_PLATFORM_WIN32_NT, 4);
    HANDLE h = nullptr;
    ASSERT_TRUE(api.Open("LPT6", GENERIC_WRITE, &h)) << GetLastError();
    DWORD n = 0;
    ASSERT_TRUE(api.Write(h, "nt4", 3, &n));
    EXPECT_EQ(device.Drain(), "nt4");
    EXPECT_TRUE(api.Close(h));
    EXPECT_TRUE(Contains(Journal(), "remove NONSPOOLED_LPT6\n"));

    machine.SetOs(VER_PLATFORM_WIN32_NT, 5);
    EXPECT_FALSE(api.Open("LPT6", GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(LptPortTest, DeviceControlAndTimeoutsGoToTheDeviceUnchanged) {
    PipeDevice device("lpt7");
    machine.SetDosTargets("LPT7", {device.DeviceName()});
    machine.SetIoctlReply(0x11, "ABC");
    HANDLE h = nullptr;
    ASSERT_TRUE(api.Open("LPT7", GENERIC_READ | GENERIC_WRITE, &h)) << GetLastError();
    char out[10] = {};
    DWORD n = 0;
    ASSERT_TRUE(api.IoControl(h, 17, nullptr, 0, out, sizeof(out), &n)) << GetLastError();
    EXPECT_EQ(std::string(out, n), "ABC");
    EXPECT_TRUE(Contains(Journal(), "ioctl 11 in=0 out=10\n")) << "no code mapping, no rounding";

    // SetCommTimeouts on the device handle: a pipe refuses it exactly as it refuses ours.
    COMMTIMEOUTS t = {0, 0, 100, 0, 100};
    HANDLE own = CreateFileA(device.path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(own, INVALID_HANDLE_VALUE) << "the pipe has one instance, held by the port";
    BOOL ok = api.SetTimeouts(h, &t);
    DWORD error = GetLastError();
    BOOL serverOk = SetCommTimeouts(device.pipe, &t);
    DWORD serverError = GetLastError();
    EXPECT_EQ(ok, serverOk);
    if (!ok) {
        EXPECT_EQ(error, serverError);
    }
    EXPECT_FALSE(api.SetTimeouts(h, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(api.Close(h));
}

} // namespace
