// The binding over an in-process table of entry points, and SendAll's loop over a library
// that accepts blocks in pieces.
#include "device/CommunicatePrinter.h"
#include "device/OrvikNDXLib.h"

#include "tests/device/FakeNdx.h"
#include "tests/support/SeamRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using testing::ElementsAre;

namespace {

// Tests COrvikNDXLib and the device object built on it against a fake table that logs calls and
// whose answers a test can replace. The binding cases show which tables are accepted and that a
// refused one leaves nothing bound. SendAllTest binds a good table first and then scripts, call by
// call, how many bytes a send accepts and what it returns. Pauses and clock go through a recorder,
// so long waits can be checked by its time. The fake's state is shared, so both fixtures reset it
// before each test.
class BindingTest : public testing::Test {
protected:
    void SetUp() override { fake_ndx::Reset(); }
};

TEST_F(BindingTest, EveryOneOfTheEntryPointsIsRequired) {
    for (int i = 0; i < kNdxEntryPointCount; ++i) {
        NdxEntryPoints table = fake_ndx::Table();
        // Treats the table as an array of pointers and clears one slot per round. This holds only
        // while the struct consists of nothing but kNdxEntryPointCount function pointers.
        std::memset(reinterpret_cast<void**>(&table) + i, 0, sizeof(void*));
        COrvikNDXLib library;
        EXPECT_EQ(157, library.BindEntryPoints(table)) << "entry point " << i;
        EXPECT_FALSE(library.IsBound());
        // A refused table must not stay behind half copied, so an entry that was present in it is
        // null too.
        EXPECT_EQ(nullptr, library.Api().NDX_JobSend);
    }
}

TEST_F(BindingTest, VersionBelow300IsRefused) {
    COrvikNDXLib library;
    // One below the limit gives 155, a different code from the 157 for a missing entry. The same
    // object can still bind a good table afterwards.
    fake_ndx::S().version = 0x2FF;
    EXPECT_EQ(155, library.BindEntryPoints(fake_ndx::Table()));
    EXPECT_FALSE(library.IsBound());
    EXPECT_EQ(nullptr, library.Api().NDX_GetVersion);
    fake_ndx::S().version = 0x300;
    EXPECT_EQ(0, library.BindEntryPoints(fake_ndx::Table()));
    EXPECT_TRUE(library.IsBound());
    library.ResetLibrary();
    EXPECT_FALSE(library.IsBound());
    library.ResetLibrary(); // an empty binding resets quietly
}

TEST_F(BindingTest, DeviceObjectInitialisesAndTerminatesTheBoundLibrary) {
    {
        CCommunicatePrinter printer(fake_ndx::Table());
        EXPECT_TRUE(printer.IsLibraryBound());
        EXPECT_EQ(1, printer.GetFirmwareCheck());
        // The firmware check above added no line, so its answer comes without a call to the
        // library.
        EXPECT_THAT(fake_ndx::S().log, ElementsAre("GetVersion", "Initialize"));
    }
    EXPECT_THAT(fake_ndx::S().log, ElementsAre("GetVersion", "Initialize", "Terminate"));
}

// Without a library every operation gives its own failure code and calls nothing.
TEST_F(BindingTest, UnboundDeviceObjectFailsEveryOperationWithoutCalling) {
    NdxEntryPoints table = fake_ndx::Table();
    // One missing entry refuses the whole table. That is found before the version is asked for, as
    // the log is still empty at the end.
    table.NDX_TicketGet2ClassCString = nullptr;
    CCommunicatePrinter printer(table);
    ASSERT_FALSE(printer.IsLibraryBound());
    uint8_t buffer[kMitEntrySize] = {};
    uint32_t size = 0;
    int32_t value = 0;
    MitMediaRecordList records;
    LoadedMediaRecord* loaded = nullptr;
    CustomMediaSettings settings = {};
    PrinterEntryList found;
    CStringArray keys;
    keys.Add("M");
    const uint8_t ipv4[4] = {10, 0, 0, 1};
    NdxPrinterList list = nullptr;

    EXPECT_EQ(151, printer.ConnectByAddress("Queue"));
    // The name is kept although the connection failed.
    EXPECT_STREQ("Queue", printer.GetPrinterName());
    EXPECT_EQ(151, printer.ConnectBySearch("M", 2, ipv4, "M1"));
    // Failure is not one common value: 0 here, 151 or 152 for many operations, -1 where a count or
    // version is returned, 190 for the searches. Callers depend on each of them.
    EXPECT_EQ(0, printer.OpenAdmin());
    EXPECT_EQ(1, printer.CloseAdmin());
    EXPECT_EQ(-1, printer.GetMitMediaInfo(records));
    EXPECT_EQ(151, printer.GetMediaEditorHeadInfo(buffer));
    EXPECT_EQ(151, printer.AppointMediaByKey(GUID(), buffer));
    EXPECT_EQ(151, printer.AppointMediaType(1, buffer));
    EXPECT_EQ(152, printer.FixCustomMedia(1));
    EXPECT_EQ(151, printer.StartTestPrint());
    EXPECT_EQ(151, printer.StartTestPrintEx(0));
    EXPECT_EQ(151, printer.CancelTestPrintEx(0));
    EXPECT_EQ(151, printer.GetTestPrintExStatus(&value));
    EXPECT_EQ(151, printer.GetTestPrintStatus(&value));
    EXPECT_EQ(-1, printer.GetLoadedMedia(&loaded));
    EXPECT_EQ(nullptr, loaded);
    EXPECT_EQ(151, printer.IsMediaLoaded(0, 0));
    EXPECT_EQ(152, printer.SetMediaTypeAndTray(1, 1));
    EXPECT_EQ(151, printer.GetCustomMediaSettings(&settings));
    EXPECT_EQ(152, printer.SetCustomMediaSettings(&settings));
    EXPECT_EQ(152, printer.GetPrinterState(&value));
    EXPECT_EQ(151, printer.GetMultiSensorInfo(nullptr, &size));
    EXPECT_EQ(151, printer.AcquireResource(nullptr, &size));
    EXPECT_EQ(190, printer.SearchPrinters(keys, 2, ipv4, &found));
    EXPECT_EQ(-1, printer.GetFirmVersion());
    EXPECT_EQ(1, printer.GetSpectrophotometerState());
    EXPECT_FALSE(printer.HasAddress());
    EXPECT_FALSE(printer.IsAdminOpen());
    EXPECT_EQ(190, printer.CreatePrinterList(1, nullptr, nullptr, &list));
    EXPECT_EQ(nullptr, printer.FindPrinterAddress("M", 1, nullptr, "M1"));
    printer.Disconnect();
    EXPECT_TRUE(fake_ndx::S().log.empty());
}

class SendAllTest : public testing::Test {
protected:
    void SetUp() override {
        fake_ndx::Reset();
        // A fatal failure in SetUp keeps the test body from running, so no test sends through an
        // unbound library. The bind logs one GetVersion line, which LogFrom(1) skips.
        ASSERT_EQ(0, library.BindEntryPoints(fake_ndx::Table()));
        data.resize(2500);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 7);
    }

    // A handle made from a plain number, so that SendAll can run without opening a job; the log
    // shows it as J.
    NdxJob Job() { return reinterpret_cast<NdxJob>(static_cast<uintptr_t>(0x10B)); }

    testing_support::SeamRecorder seams;
    COrvikNDXLib library;
    std::vector<uint8_t> data;
};

TEST_F(SendAllTest, LibraryThatTakes1000BytesACallGetsThreeCallsWithPauses) {
    // Accepts 1000, 1000 and 500 bytes. Each further call offers only the rest and repeats the
    // flag, with a pause of 1 between calls and none after the last.
    fake_ndx::S().accept = [](int, uint32_t offered) { return offered < 1000 ? offered : 1000; };
    uint32_t size = 2500;
    int scratch = 0;
    EXPECT_EQ(0, library.SendAll(Job(), data.data(), &size, 1, &scratch));
    EXPECT_EQ(2500u, size);
    EXPECT_THAT(fake_ndx::LogFrom(1),
                ElementsAre("JobSend J 2500 1 ctx", "JobSend J 1500 1 ctx", "JobSend J 500 1 ctx"));
    EXPECT_THAT(seams.Sleeps(), ElementsAre(1u, 1u));
    EXPECT_EQ(data, fake_ndx::S().received);
}

TEST_F(SendAllTest, FailureOfTheSecondCallIsTheResult) {
    fake_ndx::S().accept = [](int, uint32_t) { return 1000u; };
    // The library's own code comes back unchanged, and size holds the 1000 bytes of the first call
    // only, not those of the call that failed.
    fake_ndx::S().sendResult = [](int call) { return call == 2 ? 0x4711 : 0; };
    uint32_t size = 2500;
    EXPECT_EQ(0x4711, library.SendAll(Job(), data.data(), &size, 0, nullptr));
    EXPECT_EQ(1000u, size);
    EXPECT_EQ(2, fake_ndx::S().sends);
}

TEST_F(SendAllTest, LibraryClaimingMoreThanOfferedFailsTheSend) {
    fake_ndx::S().accept = [](int call, uint32_t offered) {
        // The second call is offered 1500 bytes and claims 1501. Counting that would take the
        // remaining length below zero.
        return call == 1 ? 1000u : offered + 1;
    };
    uint32_t size = 2500;
    EXPECT_EQ(kSendAllOverReported, library.SendAll(Job(), data.data(), &size, 0, nullptr));
    EXPECT_EQ(1000u, size); // the bytes it claimed beyond the offer are not counted
    EXPECT_EQ(2, fake_ndx::S().sends);
}

TEST_F(SendAllTest, SendsThatAcceptNothingGiveUpAfterTheStallLimit) {
    fake_ndx::S().accept = [](int call, uint32_t) { return call == 1 ? 500u : 0u; };
    uint32_t size = 2500;
    const DWORD start = seams.Now();
    EXPECT_EQ(kSendAllStalled, library.SendAll(Job(), data.data(), &size, 0, nullptr));
    EXPECT_EQ(500u, size);
    // The wait must reach the limit but pass it by no more than 2. With a pause of 1 per empty
    // call, this also bounds the number of sends below.
    EXPECT_GE(seams.Now() - start, kSendAllStallLimitMs);
    EXPECT_LE(seams.Now() - start, kSendAllStallLimitMs + 2);
    EXPECT_LE(fake_ndx::S().sends, static_cast<int>(kSendAllStallLimitMs) + 3);
}

TEST_F(SendAllTest, PauseShorterThanTheLimitIsWaitedOut) {
    // Nothing accepted for 20 seconds, then the printer takes the rest.
    fake_ndx::S().accept = [](int call, uint32_t offered) {
        return call == 1 ? 1000u : call < 20000 ? 0u : offered;
    };
    uint32_t size = 2500;
    // Call 1 takes 1000 bytes, calls 2 to 19999 take none, and call 20000 takes the other 1500. A
    // stall limit under about 20 seconds would break this.
    EXPECT_EQ(0, library.SendAll(Job(), data.data(), &size, 0, nullptr));
    EXPECT_EQ(2500u, size);
    EXPECT_EQ(data, fake_ndx::S().received);
}

TEST_F(SendAllTest, EmptyBlockCallsNothing) {
    uint32_t size = 0;
    EXPECT_EQ(0, library.SendAll(Job(), data.data(), &size, 0, nullptr));
    EXPECT_EQ(0, fake_ndx::S().sends);
    COrvikNDXLib unbound;
    size = 10;
    EXPECT_EQ(kSendAllNotBound, unbound.SendAll(Job(), data.data(), &size, 0, nullptr));
    // A null size gives the same code as a missing binding, even though this library is bound.
    EXPECT_EQ(kSendAllNotBound, library.SendAll(Job(), data.data(), nullptr, 0, nullptr));
}

} // namespace
