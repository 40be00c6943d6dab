// USB printing-class ports: interfaces from the stand-in machine, each device a named pipe.
// USB port numbers are global names (the port mutex), so every test keeps its own numbers.
#include "tests/portio/PortIoHarness.h"

#include <cstring>

using namespace porttest;

namespace {

class UsbPortTest : public PortTest {
protected:
    HANDLE OpenUsb(const char* name) {
        HANDLE h = nullptr;
        EXPECT_TRUE(api.Open(name, GENERIC_READ | GENERIC_WRITE, &h))
            << name << " " << GetLastError();
        return h;
    }
    void SetTimeouts(HANDLE h, DWORD readConstant, DWORD writeConstant) {
        COMMTIMEOUTS t = {0, 0, readConstant, 0, writeConstant};
        ASSERT_TRUE(api.SetTimeouts(h, &t));
    }
    std::string ReadPort(HANDLE h, DWORD size) {
        std::string buffer(size, '\0');
        DWORD n = 0;
        EXPECT_TRUE(api.Read(h, &buffer[0], size, &n)) << GetLastError();
        buffer.resize(n);
        return buffer;
    }

    int CallsOn(HANDLE device, const char* name) {
        int n = 0;
        for (const StandInMachine::Call& c : machine.calls)
            n += c.handle == device && c.name == name;
        return n;
    }
    // The device handle is closed once, and no call of the library reaches it after that.
    void ExpectNothingAfterClose(HANDLE device) {
        EXPECT_EQ(CallsOn(device, "CloseHandle"), 1);
        bool closed = false;
        for (const StandInMachine::Call& c : machine.calls) {
            if (c.handle != device)
                continue;
            EXPECT_FALSE(closed) << c.name << " on the closed handle";
            closed = closed || c.name == "CloseHandle";
        }
    }

    // Timing bounds are generous: they only tell a read time from its double.
    static const DWORD kSlackMs = 2000;
};

TEST_F(UsbPortTest, TheInterfaceNameIsBaseNameAndThreeDigitPortNumberInAnyCase) {
    PipeDevice one("one"), twelve("twelve"), thirteen("thirteen"), fourteen("fourteen"),
        other("other");
    machine.AddUsb("USB", -1, other.path); // no port number: passed over
    machine.AddUsb(nullptr, 1, one.path);  // no base name: "USB"
    machine.AddUsb("USB", 12, twelve.path);
    machine.AddUsb("usb", 13, thirteen.path);
    machine.AddUsb("USB", 14, fourteen.path);
    machine.AddUsb("DOT4USB", 15, other.path);
    struct Case {
        const char* name;
        PipeDevice& device;
    } cases[] = {{"USB001", one}, {"USB012", twelve}, {"USB013", thirteen}, {"usb014", fourteen}};
    for (const Case& c : cases) {
        HANDLE h = OpenUsb(c.name);
        DWORD n = 0;
        ASSERT_TRUE(api.Write(h, c.name, 6, &n)) << c.name;
        EXPECT_EQ(c.device.Drain(), c.name);
        EXPECT_TRUE(api.Close(h));
    }

    // Another base name is another port.
    HANDLE h = nullptr;
    EXPECT_FALSE(api.Open("USB015", GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
}

TEST_F(UsbPortTest, OpenFailuresGiveTheirErrorAndReleaseThePort) {
    machine.AddUsb("USB", 201, "\\\\.\\pipe\\vlrport_" + Pid() + "_none");
    HANDLE h = reinterpret_cast<HANDLE>(5);
    EXPECT_FALSE(api.Open("USB202", GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(h, nullptr);
    EXPECT_FALSE(api.Open("USB201", GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // A list that ends with another error than its end gives that error.
    machine.usbEnd = 1234;
    EXPECT_FALSE(api.Open("USB202", GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), 1234u);

    // None of the failures kept the port's mutex.
    PipeDevice device("late");
    ResetMachine();
    machine.AddUsb("USB", 201, device.path);
    h = OpenUsb("USB201");
    EXPECT_TRUE(api.Close(h));
}

TEST_F(UsbPortTest, APortIsHeldByItsMutexUntilClosed) {
    PipeDevice device("busy");
    machine.AddUsb("USB", 211, device.path);
    HANDLE h = OpenUsb("USB211");
    HANDLE second = reinterpret_cast<HANDLE>(5);
    EXPECT_FALSE(api.Open("USB211", GENERIC_WRITE, &second));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(second, nullptr);
    ASSERT_TRUE(api.Close(h));

    // Another caller holding the port, as another process would.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Global\\NBLOCALT_USB211");
    ASSERT_NE(mutex, nullptr);
    EXPECT_FALSE(api.Open("USB211", GENERIC_WRITE, &second));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(mutex);
}

TEST_F(UsbPortTest, ReadsTakeWholeBlocksAndKeepTheRestForTheNextRead) {
    PipeDevice device("carry");
    machine.AddUsb("USB", 221, device.path);
    HANDLE h = OpenUsb("USB221");
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += static_cast<char>('0' + i % 64);
    device.Send(hundred);

    EXPECT_EQ(ReadPort(h, 10), hundred.substr(0, 10));
    // The device gets more, but the carried bytes come first and alone while they last.
    device.Send("NEWBYTES");
    EXPECT_EQ(ReadPort(h, 50), hundred.substr(10, 50));
    // A request beyond what is carried: the carry buffer's 40 bytes, then the device's.
    EXPECT_EQ(ReadPort(h, 45), hundred.substr(60, 40) + "NEWBY");
    device.Send("abcdef");
    EXPECT_EQ(ReadPort(h, 3), "TES");
    EXPECT_EQ(ReadPort(h, 6), "abcdef");
    EXPECT_TRUE(api.Close(h));
}

TEST_F(UsbPortTest, AReadThatTimesOutIsCancelledAndLosesNothing) {
    PipeDevice device("rtimeout");
    machine.AddUsb("USB", 231, device.path);
    HANDLE h = OpenUsb("USB231");
    SetTimeouts(h, 20, 5000);
    char buffer[16];
    DWORD n = 7;
    EXPECT_FALSE(api.Read(h, buffer, sizeof(buffer), &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(n, 0u);

    // The cancelled read took nothing from the device. (A read time of its own: a 20 ms
    // window is easily missed on a loaded machine.)
    device.Send("after");
    SetTimeouts(h, 3000, 5000);
    EXPECT_EQ(ReadPort(h, 5), "after");
    EXPECT_TRUE(api.Close(h));
}

TEST_F(UsbPortTest, AWriteThatTimesOutReportsExactlyWhatTheDeviceGot) {
    PipeDevice device("wtimeout", 1024);
    machine.AddUsb("USB", 241, device.path);
    HANDLE h = OpenUsb("USB241");
    SetTimeouts(h, 3000, 20);
    std::string big(256 * 1024, 'w');
    DWORD n = 0;
    BOOL ok = api.Write(h, big.data(), static_cast<DWORD>(big.size()), &n);
    DWORD error = GetLastError();
    EXPECT_LT(n, big.size()) << "nobody read the device: the write cannot have completed";
    if (ok) {
        EXPECT_GT(n, 0u);
    } else {
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    }
    EXPECT_EQ(device.Drain().size(), n);

    // The port goes on working.
    ASSERT_TRUE(api.Write(h, "tail", 4, &n));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(device.Drain(), "tail");
    EXPECT_TRUE(api.Close(h));
}

TEST_F(UsbPortTest, TimeoutsWithoutAPointerChangeNothing) {
    PipeDevice device("tnull");
    machine.AddUsb("USB", 251, device.path);
    HANDLE h = OpenUsb("USB251");
    SetTimeouts(h, 20, 5000);
    EXPECT_TRUE(api.SetTimeouts(h, nullptr));
    char buffer[4];
    DWORD n = 0;
    EXPECT_FALSE(api.Read(h, buffer, sizeof(buffer), &n)) << "the short read timeout still holds";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_TRUE(api.Close(h));
}

TEST_F(UsbPortTest, DeviceControlRoundsTheReplyBufferAndCutsTheAnswer) {
    PipeDevice device("ioctl");
    machine.AddUsb("USB", 261, device.path);
    machine.SetIoctlReply(0x16000C, "0123456789ABCDEFGH");
    machine.SetIoctlReply(0x220004, "zz");
    HANDLE h = OpenUsb("USB261");
    char out[12];
    memset(out, '#', sizeof(out));
    DWORD n = 0;
    ASSERT_TRUE(api.IoControl(h, 17, nullptr, 0, out, 10, &n)) << GetLastError();
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(std::string(out, 12), "0123456789##");

    char in[4] = {1, 2, 3, 4};
    ASSERT_TRUE(api.IoControl(h, 0x220004, in, sizeof(in), nullptr, 0, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(Contains(Journal(), "ioctl 16000C in=0 out=16\n")) << Journal();
    EXPECT_TRUE(Contains(Journal(), "ioctl 220004 in=4 out=0\n")) << Journal();

    // A code the device does not know fails with the device's own answer.
    EXPECT_FALSE(api.IoControl(h, 0x220008, nullptr, 0, out, 4, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(api.Close(h));
}

TEST_F(UsbPortTest, DeviceControlWithoutAnAnswerEndsAtTheWriteTimeout) {
    PipeDevice device("ioctlwait");
    machine.AddUsb("USB", 262, device.path);
    machine.SetIoctlHangs(0x220010);
    HANDLE h = OpenUsb("USB262");
    SetTimeouts(h, 3000, 200);
    char out[8];
    DWORD n = 5;
    DWORD start = GetTickCount();
    EXPECT_FALSE(api.IoControl(h, 0x220010, nullptr, 0, out, sizeof(out), &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_LT(GetTickCount() - start, 200u + kSlackMs);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(CallsOn(machine.lastDevice, "CancelIo"), 1);

    // A printer that is slow to answer is not a printer that is gone.
    ASSERT_TRUE(api.Write(h, "still", 5, &n));
    EXPECT_EQ(device.Drain(), "still");
    EXPECT_TRUE(api.Close(h));
}

// A printer answers a request with fewer bytes than the caller's buffer holds and then falls
// silent: the read gives what arrived once the read time has run out.
TEST_F(UsbPortTest, APartAnswerIsReadWhenTheReadTimeRunsOut) {
    struct Case {
        const char* tag;
        DWORD readConstant; // 0: the port's own timeouts
        DWORD size;
        std::string first, later; // `later` arrives when the library reads the device again
    } cases[] = {
        {"part", 500, 100, "0123456789", ""},
        {"status", 0, 64, "ST:OK\n", ""},
        {"twice", 500, 64, "abc", "defg"},
    };
    unsigned number = 281;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        PipeDevice device(c.tag);
        machine.AddUsb("USB", number, device.path);
        std::string name = "USB" + std::to_string(number++);
        HANDLE h = OpenUsb(name.c_str());
        if (c.readConstant)
            SetTimeouts(h, c.readConstant, 5000);
        machine.beforeRead = [&](int read) -> DWORD {
            if (read == 2 && !c.later.empty())
                device.Send(c.later);
            return 0;
        };
        device.Send(c.first);
        std::string buffer(c.size, '\0');
        DWORD n = 0;
        DWORD start = GetTickCount();
        EXPECT_TRUE(api.Read(h, &buffer[0], c.size, &n)) << GetLastError();
        DWORD elapsed = GetTickCount() - start;
        EXPECT_EQ(buffer.substr(0, n), c.first + c.later);
        EXPECT_LT(elapsed, (c.readConstant ? c.readConstant : 3000u) + kSlackMs);
        machine.beforeRead = nullptr;
        EXPECT_TRUE(api.Close(h));
        ResetMachine();
    }
}

TEST_F(UsbPortTest, ADeviceThatIsGoneStaysClosedUntilThePortIsOpenedAgain) {
    PipeDevice device("gone");
    machine.AddUsb("USB", 271, device.path);
    machine.SetIoctlError(0x16000C, ERROR_DEVICE_NOT_CONNECTED);
    HANDLE h = OpenUsb("USB271");
    HANDLE native = machine.lastDevice;
    char out[8];
    DWORD n = 0;
    EXPECT_FALSE(api.IoControl(h, 17, nullptr, 0, out, sizeof(out), &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));

    EXPECT_FALSE(api.Write(h, "x", 1, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(api.Read(h, out, sizeof(out), &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(api.IoControl(h, 17, nullptr, 0, out, sizeof(out), &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The library let go of the device: the pipe sees its client gone.
    DWORD avail = 0;
    EXPECT_FALSE(PeekNamedPipe(device.pipe, nullptr, 0, nullptr, &avail, nullptr));
    EXPECT_TRUE(api.Close(h));
    ExpectNothingAfterClose(native);

    PipeDevice again("gone2");
    ResetMachine();
    machine.AddUsb("USB", 271, again.path);
    h = OpenUsb("USB271");
    ASSERT_TRUE(api.Write(h, "back", 4, &n));
    EXPECT_EQ(again.Drain(), "back");
    EXPECT_TRUE(api.Close(h));
}

// The device fails while a read still has carried bytes to give: the read gives them and
// ends, and the closed handle is never used again (its value may already be another file's).
TEST_F(UsbPortTest, ADeviceThatFailsDuringAReadIsNeverReadAgain) {
    PipeDevice device("failread");
    machine.AddUsb("USB", 272, device.path);
    HANDLE h = OpenUsb("USB272");
    HANDLE native = machine.lastDevice;
    std::string bytes;
    for (int i = 0; i < 600; ++i)
        bytes += static_cast<char>('A' + i % 26);
    device.Send(bytes);
    EXPECT_EQ(ReadPort(h, 10), bytes.substr(0, 10)) << "one block read, the rest carried";

    machine.beforeRead = [](int read) -> DWORD {
        return read >= 2 ? ERROR_DEVICE_NOT_CONNECTED : 0;
    };
    EXPECT_EQ(ReadPort(h, 600), bytes.substr(10, 502));
    DWORD n = 9;
    char out[8];
    EXPECT_FALSE(api.Read(h, out, sizeof(out), &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(api.Close(h));
    EXPECT_EQ(CallsOn(native, "ReadFile"), 2);
    ExpectNothingAfterClose(native);
}

} // namespace
