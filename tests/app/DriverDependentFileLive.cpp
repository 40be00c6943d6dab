// The driver's "Dependent Files" list of a real printer queue in the test's prefix: the
// value each case starts from is written here, the spooler is the scripted service manager
// (and once the platform's own).
#include "app/DriverRegistration.h"
#include "app/Function.h"
#include "device/SpoolerControl.h"

#include "tests/support/FakeServiceManager.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/PrinterQueue.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

const char kDriver[] = "Orvik VLR Test Driver";
const char kQueue[] = "VLR Test Queue";
// The last part repeats the text of kDriver, so the two must change together; otherwise Store and
// Stored would work on another driver's key.
const char kKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\"
                    "Drivers\\Version-3\\Orvik VLR Test Driver";

// Store and Stored act on the real registry under HKEY_LOCAL_MACHINE, so the tests need an account
// that may write there, while stop and start requests end up in the fake's list. The value
// outlives a test, which is why a test stores its own starting bytes before it calls the code.
class DependentFilesTest : public testing::Test {
protected:
    // Runs once, before the first test's SetUp. The result of the start is ignored because a
    // spooler that is already running also makes the call fail.
    static void SetUpTestSuite() {
        // The platform's spooler runs on demand.
        NetStartService("Spooler");
        InstallPrinterQueue(kQueue, kDriver);
    }

    void SetUp() override {
        FakeService spooler;
        spooler.state = SERVICE_RUNNING;
        // A real file stands in for the spooler's program, so that a test can hold it open and
        // make it look still in use.
        spoolerFile = MakeScratchFolder("spool") + "spoolsv.exe";
        WriteFileBytes(spoolerFile, "MZ");
        spooler.binaryPath = spoolerFile;
        services.Add("Spooler", spooler);
        // Success with zero bytes returned means an empty process list.
        recorder.handlers.EnumProcesses = [](DWORD*, DWORD, DWORD* bytes) {
            *bytes = 0;
            return TRUE;
        };
    }

    // Writes the bytes as given and adds no terminator, so a case can start from a badly ended
    // list. A failed ASSERT leaves just this helper; the calling test carries on.
    void Store(DWORD type, const std::string& bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, "Dependent Files", 0, type,
                                 reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    std::string Stored(DWORD* typeOut = nullptr) {
        char data[512];
        DWORD type = 0, size = sizeof data;
        if (RegGetValueA(HKEY_LOCAL_MACHINE, kKey, "Dependent Files", RRF_RT_ANY | RRF_NOEXPAND,
                         &type, data, &size) != ERROR_SUCCESS)
            return "<none>";
        if (typeOut)
            *typeOut = type;
        return std::string(data, size);
    }

    // Must stay declared before services, which is constructed from it and has to be destroyed
    // first.
    SeamRecorder recorder;
    FakeServiceManager services{recorder};
    std::string spoolerFile;
};

using S = std::string;

} // namespace

// Lengths are spelled out because a string built from a plain literal ends at its first zero.
// "base.med" is 8 characters plus its own zero and the list's final one, hence 10; with "a.dll"
// and "b.ppd" in front, 6 + 6 more make 22.
TEST_F(DependentFilesTest, TheNameIsAppendedWithTheSpoolerStoppedAroundTheWrite) {
    struct Case {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"empty", S(""), S("base.med\0\0", 10)},
        {"only the final zero", S("\0", 1), S("base.med\0\0", 10)},
        {"two names", S("a.dll\0b.ppd\0\0", 13), S("a.dll\0b.ppd\0base.med\0\0", 22)},
        {"without its final zeros", S("a.dll\0b.ppd", 11), S("a.dll\0b.ppd\0base.med\0\0", 22)},
        {"an empty string inside", S("a.dll\0\0b.ppd\0\0", 14),
         S("a.dll\0b.ppd\0base.med\0\0", 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(REG_MULTI_SZ, c.before);
        // The request list grows over the whole loop, so the count before the call marks where
        // this case's own requests begin.
        const size_t requests = services.Requests().size();
        ASSERT_EQ(RegisterDriverDependentFile(kQueue, "base.med"), 0);
        DWORD type = 0;
        EXPECT_EQ(Stored(&type), c.after);
        EXPECT_EQ(type, DWORD(REG_MULTI_SZ));
        const std::vector<std::string> all = services.Requests();
        EXPECT_EQ(std::vector<std::string>(all.begin() + requests, all.end()),
                  (std::vector<std::string>{"stop SPOOLER", "start SPOOLER"}));
    }
}

TEST_F(DependentFilesTest, AListedNameIsLeftAsItIsWithoutStoppingTheSpooler) {
    const S listed("a.dll\0base.med\0\0", 16);
    Store(REG_MULTI_SZ, listed);
    EXPECT_EQ(RegisterDriverDependentFile(kQueue, "base.med"), 0);
    EXPECT_EQ(Stored(), listed);
    EXPECT_TRUE(services.Requests().empty());
    // Only an exact match counts.
    EXPECT_EQ(RegisterDriverDependentFile(kQueue, "BASE.med"), 0);
    // The differently cased name is added as a third entry: 6 + 9 + 9 bytes and the final zero
    // make 25.
    EXPECT_EQ(Stored(), S("a.dll\0base.med\0BASE.med\0\0", 25));
}

TEST_F(DependentFilesTest, AQueuedLocalJobKeepsTheSpoolerRunning) {
    // The job belongs to a different local printer, not to kQueue, and still prevents the stop.
    // The value is written all the same.
    recorder.SetPrinters({{"Busy", "Any", "LPT1:", PRINTER_ATTRIBUTE_LOCAL, 1, ""}});
    Store(REG_MULTI_SZ, S("", 0));
    EXPECT_EQ(RegisterDriverDependentFile(kQueue, "base.med"), 0);
    EXPECT_EQ(Stored(), S("base.med\0\0", 10));
    EXPECT_TRUE(services.Requests().empty());
}

TEST_F(DependentFilesTest, WhatCannotBeRewrittenSafelyIsLeftAlone) {
    // A value of another type is refused before the spooler is touched, so the request list is
    // still empty for the comparison further down.
    Store(REG_SZ, S("a.dll\0", 6));
    EXPECT_EQ(RegisterDriverDependentFile(kQueue, "base.med"), -1);
    EXPECT_EQ(Stored(), S("a.dll\0", 6));
    EXPECT_TRUE(services.Requests().empty());

    // The spooler's program stays in use: nothing written, the spooler started again.
    Store(REG_MULTI_SZ, S("a.dll\0\0", 7));
    // Share mode 0 makes other attempts to open the file fail until the handle is closed.
    HANDLE held =
        CreateFileA(spoolerFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RegisterDriverDependentFile(kQueue, "base.med"), -1);
    CloseHandle(held);
    EXPECT_EQ(Stored(), S("a.dll\0\0", 7));
    EXPECT_EQ(services.Requests(), (std::vector<std::string>{"stop SPOOLER", "start SPOOLER"}));

    // An unknown queue has its own code, 152, distinct from the -1 of a list that could not be
    // rewritten.
    EXPECT_EQ(RegisterDriverDependentFile("No Such Queue", "base.med"), 152);
}

TEST_F(DependentFilesTest, TheModelsBaseMedNameMustBeAPlainFileName) {
    const std::string folder = MakeScratchFolder("model");
    CFunction function;
    PrinterEntry printer;
    printer.name = kQueue;
    int n = 0;
    // A parent step, a subfolder, a drive prefix and an empty name are all refused with 149.
    for (const char* name : {"..\\evil.med", "sub\\x.med", "C:x.med", ""}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "prn_info" + std::to_string(++n);
        WriteInfoFile(path, {{"DriverName", "Orvik X"}, {"BaseMEDName", name}});
        c_printer_model model;
        model.GetInfo().SetPath(path.c_str());
        ASSERT_TRUE(model.GetInfo().Load());
        // Starts from a lone zero, so an appended name would show up in the comparison below.
        Store(REG_MULTI_SZ, S("\0", 1));
        EXPECT_EQ(function.AddDriverDependentFile(printer, model), 149);
        EXPECT_EQ(Stored(), S("\0", 1));
    }
}

TEST_F(DependentFilesTest, ThePlatformsOwnSpoolerStopsAndStartsAroundTheWrite) {
    recorder.handlers = SystemSeams{};
    ResetSeams(); // the real service manager and printers from here on
    Store(REG_MULTI_SZ, S("", 0));
    EXPECT_EQ(RegisterDriverDependentFile(kQueue, "live.med"), 0);
    EXPECT_EQ(Stored(), S("live.med\0\0", 10));
    // Asked straight after the call returns, so the restart must already have completed by then.
    EXPECT_EQ(QueryServiceState("Spooler"), DWORD(SERVICE_RUNNING));
}
