// Print-monitor ports, driven through the test monitor's table; its journal shows what the
// library asked of the monitor.
#include "tests/portio/PortIoHarness.h"

using namespace porttest;

namespace {

class MonitorPortTest : public PortTest {
protected:
    // Pid() and the tag keep names apart, which matters because a port that is already open is
    // refused. The prefix also keeps the name out of the LPT and USB patterns, so the
    // print-monitor class serves it.
    std::string Name(const char* tag) { return "VLRM" + Pid() + tag; }
};

TEST_F(MonitorPortTest, APortIsDrivenThroughTheMonitorsTable) {
    std::string name = Name("io");
    HANDLE h = nullptr;
    ASSERT_TRUE(api.Open2(name.c_str(), TestMonitorPath().c_str(), GENERIC_WRITE, &h))
        << GetLastError();
    DWORD n = 0;
    ASSERT_TRUE(api.Write(h, "data", 4, &n));
    EXPECT_EQ(n, 4u);
    char buffer[8] = {};
    // Asks for 8 bytes and gets the 4 written before; n, not the buffer size, tells how much is
    // valid.
    ASSERT_TRUE(api.Read(h, buffer, sizeof(buffer), &n));
    EXPECT_EQ(std::string(buffer, n), "data");
    char in[3] = {9, 8, 7};
    char out[8] = {};
    // Passes 6 as the output size although the buffer holds 8, so the journal's out=6 shows that
    // the caller's number reaches the monitor.
    ASSERT_TRUE(api.IoControl(h, 5, in, sizeof(in), out, 6, &n));
    EXPECT_EQ(std::string(out, n), "ABCDEF");
    // The third and fifth members are the constant read and write timeouts. The monitor is handed
    // just these two values, 1234 and 5678.
    COMMTIMEOUTS t = {0, 0, 1234, 0, 5678};
    ASSERT_TRUE(api.SetTimeouts(h, &t));
    ASSERT_TRUE(api.Close(h));

    // Comparing the whole journal checks the order and rules out extra calls. Open2 accounts for
    // the first three lines, as a document is started along with the port, and Close ends the
    // document before it closes the port.
    EXPECT_EQ(MonitorLog(), "InitializePrintMonitor root=null\n"
                            "OpenPort " +
                                name +
                                "\n"
                                "StartDocPort printer=null job=0 level=1 doc=empty\n"
                                "WritePort 4\n"
                                "ReadPort 8\n"
                                "GetPrinterDataFromPort code=5 value=null in=3 first=9 out=6\n"
                                "SetPortTimeOuts read=1234 write=5678 reserved=0\n"
                                "EndDocPort\n"
                                "ClosePort\n");
}

TEST_F(MonitorPortTest, TheSpoolersPortListNamesTheMonitorLibrary) {
    std::string name = Name("list");
    // An entry without a name comes first, so the search has to step over it to reach the others.
    machine.AddPort(nullptr, "Nameless");
    machine.AddPort(name.c_str(), "VlrTestMonitor");
    machine.AddPort(Name("bare").c_str(), nullptr);
    machine.AddPort(Name("nokey").c_str(), "NoSuchMonitor");
    machine.SetMonitorDriver("VlrTestMonitor", TestMonitorPath());
    HANDLE h = nullptr;
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    // Open gets no library here and finds it in two steps: port name to monitor name, then monitor
    // name to driver path. The lower-case name shows that the match ignores case, and the journal
    // below that the monitor receives the caller's spelling, not the list's.
    ASSERT_TRUE(api.Open(lower.c_str(), GENERIC_WRITE, &h)) << GetLastError();
    EXPECT_TRUE(api.Close(h));
    EXPECT_TRUE(Contains(MonitorLog(), "OpenPort " + lower + "\n"));

    struct Case {
        std::string name;
        // A port that is not listed and one listed without a monitor give the same error. A
        // monitor with no driver registered fails one step later, with ERROR_FILE_NOT_FOUND.
        DWORD error;
    } cases[] = {{Name("absent"), ERROR_UNKNOWN_PORT},
                 {Name("bare"), ERROR_UNKNOWN_PORT},
                 {Name("nokey"), ERROR_FILE_NOT_FOUND}};
    for (const Case& c : cases) {
        EXPECT_FALSE(api.Open(c.name.c_str(), GENERIC_WRITE, &h)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

TEST_F(MonitorPortTest, AUsbPrnPortOfTheLocalMonitorUsesTheSystemUsbMonitor) {
    machine.AddPort("usbprn42", "Local Port");
    // This path cannot be loaded, so the open below succeeds only if the library goes to SYSFMON
    // instead of the monitor named in the port list.
    machine.SetMonitorDriver("Local Port", "Z:\\no\\such\\local.dll");
    machine.SetMonitorDriver("SYSFMON", TestMonitorPath());
    HANDLE h = nullptr;
    ASSERT_TRUE(api.Open("usbprn42", GENERIC_WRITE, &h)) << GetLastError();
    EXPECT_TRUE(api.Close(h));
}

TEST_F(MonitorPortTest, AnIncompleteMonitorIsRefusedAndThePortReleased) {
    std::string name = Name("part");
    std::string mon = TestMonitorPath();
    HANDLE h = reinterpret_cast<HANDLE>(5);
    // The variables tell the test monitor which function to leave out and which table size to
    // report. At size 112 a missing required function gives ERROR_PROC_NOT_FOUND; at 104 nothing
    // is left out and the size itself is refused.
    struct Case {
        const char* omit;
        const char* size;
        DWORD error;
    } cases[] = {{"GetPrinterDataFromPort", "112", ERROR_PROC_NOT_FOUND},
                 {"OpenPort", "112", ERROR_PROC_NOT_FOUND},
                 {"EndDocPort", "112", ERROR_PROC_NOT_FOUND},
                 {"", "104", ERROR_INVALID_DATA}};
    for (const Case& c : cases) {
        SetEnvironmentVariableA("VLRTESTMON_OMIT", c.omit);
        SetEnvironmentVariableA("VLRTESTMON_SIZE", c.size);
        EXPECT_FALSE(api.Open2(name.c_str(), mon.c_str(), GENERIC_WRITE, &h)) << c.omit;
        EXPECT_EQ(GetLastError(), c.error) << c.omit;
        EXPECT_EQ(h, nullptr);
    }
    // A null value deletes the variable, so the monitor is complete again. The open that follows
    // reuses the same name and would fail with ERROR_ALREADY_EXISTS if a refused attempt had kept
    // it.
    SetEnvironmentVariableA("VLRTESTMON_OMIT", nullptr);
    SetEnvironmentVariableA("VLRTESTMON_SIZE", nullptr);
    ASSERT_TRUE(api.Open2(name.c_str(), mon.c_str(), GENERIC_WRITE, &h)) << GetLastError();
    EXPECT_TRUE(api.Close(h));
}

TEST_F(MonitorPortTest, AMonitorWithoutTimeoutsRefusesOnlyThem) {
    // Unlike the functions in the test above, this one is optional: the port opens without it, and
    // its absence is reported when SetTimeouts is called.
    SetEnvironmentVariableA("VLRTESTMON_OMIT", "SetPortTimeOuts");
    std::string name = Name("not");
    HANDLE h = nullptr;
    ASSERT_TRUE(api.Open2(name.c_str(), TestMonitorPath().c_str(), GENERIC_WRITE, &h));
    COMMTIMEOUTS t = {};
    EXPECT_FALSE(api.SetTimeouts(h, &t));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    DWORD n = 0;
    EXPECT_TRUE(api.Write(h, "x", 1, &n));
    EXPECT_TRUE(api.Close(h));
}

TEST_F(MonitorPortTest, MonitorFailuresPassThroughAndAFailedDocumentClosesThePort) {
    std::string name = Name("fail");
    std::string mon = TestMonitorPath();
    HANDLE h = nullptr;
    SetEnvironmentVariableA("VLRTESTMON_FAIL", "OpenPort");
    EXPECT_FALSE(api.Open2(name.c_str(), mon.c_str(), GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
    // Now OpenPort succeeds and the next step fails, so the library has an open port to give back.
    // It must call ClosePort but not EndDocPort, because no document was started.
    SetEnvironmentVariableA("VLRTESTMON_FAIL", "StartDocPort");
    EXPECT_FALSE(api.Open2(name.c_str(), mon.c_str(), GENERIC_WRITE, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
    std::string log = MonitorLog();
    EXPECT_TRUE(Contains(log, "StartDocPort printer=null job=0 level=1 doc=empty\nClosePort\n"))
        << log;
    EXPECT_FALSE(Contains(log, "EndDocPort"));
}

TEST_F(MonitorPortTest, ASecondOpenOfTheSamePortIsRefused) {
    std::string name = Name("twice");
    std::string mon = TestMonitorPath();
    HANDLE h = nullptr, second = nullptr;
    ASSERT_TRUE(api.Open2(name.c_str(), mon.c_str(), GENERIC_WRITE, &h));
    EXPECT_FALSE(api.Open2(name.c_str(), mon.c_str(), GENERIC_WRITE, &second));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(api.Close(h));
    // Close frees the name, so the same open now succeeds.
    ASSERT_TRUE(api.Open2(name.c_str(), mon.c_str(), GENERIC_WRITE, &second));
    EXPECT_TRUE(api.Close(second));
}

} // namespace
