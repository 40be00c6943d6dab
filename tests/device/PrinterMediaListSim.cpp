// Loading the media that only the printer holds, end to end: a printer-sim process started
// by the test, the real ovwndx6.dll from the program folder, the device object over it.
#include "device/PrinterMediaList.h"
#include "standins/ovwndx6/SimProtocol.h"

#include "tests/support/MediaFileBuilders.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// User media are matched by key, so these keys must differ from one another. This one is both on
// the printer (id 0xFF01) and in the model's list (id 0xFF09), which is why that medium is not
// fetched.
const uint8_t kKeyKept[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                              0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
const uint8_t kKeyNew[16] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                             0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30};
// The key sets the "Trial" record apart from the user records beside it, which share its kind 50
// and entry kind 1; the load reports such a record through the trial flag instead of returning it.
const uint8_t kKeyTrial[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Builds one printer record. Panel names go into slots 1, 2, 3 and 7 with distinct suffixes, so a
// test can tell which slot was read; base id 0x0101 and drying time 45 are fixed so that the
// conversion can be checked against them.
std::string Medium(uint32_t id, uint16_t kind, const uint8_t* key, const std::string& name,
                   uint32_t entryKind) {
    MedRecordBuilder b;
    b.MediaId(id).BaseMediaId(0x0101).Kind(kind).EntryKind(entryKind).DryingTime(45);
    b.PanelName(1, name + " JA").PanelName(2, name).PanelName(3, name + " FR");
    b.WidePanelName(7, name + " SC");
    if (key) {
        uint8_t k[16];
        std::memcpy(k, key, 16);
        b.Key(k);
    }
    return b.Build();
}

// The progress window as the device layer sees it: the positions it was given.
class RecordingProgress : public IConnectionProgress {
public:
    void SetProgressPos(int percent) override { positions.push_back(percent); }
    int GetProgressPos() override { return positions.empty() ? 0 : positions.back(); }
    void SetProgressText(const char*) override {}
    std::vector<int> positions;
};

MediaEntry ListEntry(uint32_t id, uint32_t kind, const uint8_t* key) {
    MediaEntry e;
    e.mediaId = id;
    e.mediaKind = kind;
    if (key)
        e.mitParams.mediaKey = MediaKey::FromStored(key);
    return e;
}

// The order in SetUp matters: the simulator is given files that must exist before it starts, its
// port is known only afterwards and goes into the library's settings, and the device needs the
// loaded library.
class PrinterMediaListSim : public testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeScratchFolder("medialist");
        const std::string mitPath = folder_ + "printer.mit";
        // On the printer, in slot order: a vendor medium the model's list holds, one it
        // lacks, a user medium the list holds under another id, a tried definition, and a
        // user medium the list lacks.
        WriteFileBytes(mitPath, MitImageBuilder()
                                    .Add(Medium(0x1001, 3, nullptr, "Glossy", 0))
                                    .Add(Medium(0x1002, 4, nullptr, "Matte", 1))
                                    .Add(Medium(0xFF01, 50, kKeyKept, "Kept", 1))
                                    .Add(Medium(0xFF02, 50, kKeyTrial, "Trial", 1))
                                    .Add(Medium(0xFF03, 50, kKeyNew, "Mine", 1))
                                    .Build());
        const std::string statePath = folder_ + "state.ini";
        WriteFileBytes(statePath, "[Printer1]\r\nName=VJ-628 Office\r\nModel=VJ-628\r\n"
                                  "Port=TCPIP\r\nAddress=127.0.0.1\r\nMit=" +
                                      mitPath + "\r\n");
        // A fatal assertion inside Start leaves just Start; the wrapper makes it end SetUp too,
        // before a port is asked of a simulator that is not running.
        ASSERT_NO_FATAL_FAILURE(sim_.Start(folder_, statePath));
        port_ = sim_.Port();
        const std::string p = std::to_string(port_);
        const std::string iniPath = folder_ + "ovwndx6.ini";
        WriteFileBytes(iniPath, "[Network]\r\nPort=" + p +
                                    "\r\n[Queues]\r\nOffice Queue=127.0.0.1," + p +
                                    ",VJ-628 Office\r\n[Timeouts]\r\nConnectMs=5000\r\n"
                                    "ReplyMs=5000\r\n");
        ASSERT_TRUE(SetEnvironmentVariableA("OVWNDX6_INI", iniPath.c_str()));
        WSADATA data;
        // The test process opens sockets itself in Fault, and Winsock refuses that until
        // WSAStartup has run in the process.
        WSAStartup(MAKEWORD(2, 2), &data);

        // The real stand-in library from the program folder, where it is built (the test
        // program lives in a folder of its own).
        library_ = LoadLibraryA((std::string(VLR_TEST_BIN_DIR) + NDX_LIBRARY_FILE_NAME).c_str());
        ASSERT_NE(library_, nullptr);
        ASSERT_TRUE(ResolveNdxEntryPoints(library_, api_));
        device_.reset(new CCommunicatePrinter(api_));
        ASSERT_TRUE(device_->IsLibraryBound());
        ASSERT_EQ(device_->ConnectByAddress("Office Queue"), 0);

        // 0x1001 covers the vendor medium by id, 0xFF09 covers the printer's 0xFF01 by its key. Of
        // the five printer media, 0x1002 and 0xFF03 are left to fetch, and 0xFF02 is the tried
        // one.
        current_ = {ListEntry(0x1001, 3, nullptr), ListEntry(0xFF09, 50, kKeyKept)};
    }

    void TearDown() override {
        // The device works through entry points inside the library, so it must be destroyed before
        // FreeLibrary unmaps their code.
        device_.reset();
        if (library_)
            FreeLibrary(library_);
        EXPECT_TRUE(sim_.Stop());
        SetEnvironmentVariableA("OVWNDX6_INI", nullptr);
    }

    // Arms a failure over a connection of its own, leaving the device's session alone. `target`
    // names the call to fail and `status` is what it fails with; `result` starts at -1 so that a
    // value nobody wrote is not mistaken for success.
    void Fault(const char* target, int32_t status) {
        SOCKET s = SimConnect("127.0.0.1", port_, 5000);
        ASSERT_NE(s, INVALID_SOCKET);
        std::vector<uint8_t> body;
        int32_t result = -1;
        ASSERT_TRUE(
            SimCall(s, SimWriter(kSimOpCtlFault).Str("").Str(target).U8(kSimFaultFail).I32(status),
                    5000, body, result));
        closesocket(s);
        ASSERT_EQ(result, 0);
    }

    std::string folder_;
    SimProcess sim_;
    uint16_t port_ = 0;
    HMODULE library_ = nullptr;
    NdxEntryPoints api_ = {};
    std::unique_ptr<CCommunicatePrinter> device_;
    MediaList current_;
};

} // namespace

TEST_F(PrinterMediaListSim, MissingMediaAreFetchedAndConverted) {
    MediaList found = {ListEntry(1, 1, nullptr)}; // emptied first
    RecordingProgress progress;
    // Starts at neither 0 nor 1, so the later check proves that the call wrote it.
    int32_t trial = 7;
    ASSERT_EQ(LoadPrinterMediaList(*device_, current_, found, &progress, &trial, 2), 0);

    ASSERT_EQ(found.size(), 2u);
    const MediaEntry& vendor = found[0];
    EXPECT_EQ(vendor.mediaId, 0x1002u);
    EXPECT_EQ(vendor.mediaKind, 4u);
    EXPECT_EQ(vendor.entryKind, 1u);
    EXPECT_EQ(vendor.index, -1);
    EXPECT_EQ(vendor.clipMediaId, 0u);
    EXPECT_EQ(vendor.mitPosition, 0);
    EXPECT_EQ(vendor.flags, 0);
    EXPECT_EQ(vendor.editState, kEditUnchanged);
    EXPECT_TRUE(vendor.mediaName.IsEmpty());
    EXPECT_TRUE(vendor.mediaNameEn.IsEmpty());
    EXPECT_TRUE(vendor.sourcePath.IsEmpty());
    EXPECT_STREQ(vendor.panelName, "Matte");
    EXPECT_STREQ(vendor.panelNameEn, "Matte");
    EXPECT_EQ(vendor.mitParams.baseMediaId, 0x0101u);
    EXPECT_EQ(vendor.mitParams.dryingTime, 45);

    const MediaEntry& user = found[1];
    EXPECT_EQ(user.mediaId, 0xFF03u);
    EXPECT_EQ(user.mediaKind, 50u);
    EXPECT_TRUE(user.mitParams.mediaKey == MediaKey::FromStored(kKeyNew));
    EXPECT_STREQ(user.panelName, "Mine");

    // The tried definition sets the flag and is not taken.
    EXPECT_EQ(trial, 1);
    // Five media: a fifth of the bar each, then full.
    EXPECT_EQ(progress.positions, (std::vector<int>{20, 40, 60, 80, 100, 100}));
    // The session this call opened is closed again.
    EXPECT_FALSE(device_->IsAdminOpen());
}

TEST_F(PrinterMediaListSim, PanelNameFollowsTheLanguage) {
    // Slot 8 was not filled by Medium, so language 8 gives an empty name and no fallback, while
    // language 0 gives the name of slot 2.
    struct {
        int language;
        const char* panel;
    } cases[] = {{1, "Matte JA"}, {3, "Matte FR"}, {7, "Matte SC"}, {8, ""}, {0, "Matte"}};
    for (const auto& c : cases) {
        MediaList found;
        ASSERT_EQ(LoadPrinterMediaList(*device_, current_, found, nullptr, nullptr, c.language), 0);
        ASSERT_EQ(found.size(), 2u) << c.language;
        EXPECT_STREQ(found[0].panelName, c.panel) << c.language;
        EXPECT_STREQ(found[0].panelNameEn, "Matte") << c.language;
    }
}

TEST_F(PrinterMediaListSim, ListHoldingEveryMediumGivesNothing) {
    current_.push_back(ListEntry(0x1002, 4, nullptr));
    // Another id with the key of 0xFF03 is enough to count as held. The tried definition still
    // raises the flag though nothing is missing.
    current_.push_back(ListEntry(0x7777, 50, kKeyNew));
    MediaList found;
    int32_t trial = 0;
    EXPECT_EQ(LoadPrinterMediaList(*device_, current_, found, nullptr, &trial, 2), 0);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(trial, 1);
}

TEST_F(PrinterMediaListSim, NoSessionGives152) {
    // The simulator's 9 does not reach the caller: a session that cannot be opened is reported as
    // 152, with the old entry in `found` dropped and the bar untouched.
    Fault(SIM_TARGET_OPEN_SESSION, 9);
    MediaList found = {ListEntry(1, 1, nullptr)};
    RecordingProgress progress;
    EXPECT_EQ(LoadPrinterMediaList(*device_, current_, found, &progress, nullptr, 2), 152);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(progress.positions.empty());
}

TEST_F(PrinterMediaListSim, UnreadablePrinterListGives151) {
    // Fails the call that reads the printer's list. Its status 5 is turned into 151, and the
    // session already open by then has to be closed on this path as well.
    Fault("qelvo.MitMediaInfo", 5);
    MediaList found;
    RecordingProgress progress;
    EXPECT_EQ(LoadPrinterMediaList(*device_, current_, found, &progress, nullptr, 2), 151);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(progress.positions.empty()) << "a failure does not fill the bar";
    EXPECT_FALSE(device_->IsAdminOpen());
}

TEST_F(PrinterMediaListSim, DefinitionThatCannotBeReadEndsTheLoading) {
    // Fails the fetch of a definition. Position 20 belongs to 0x1001, which needs no fetch, and 40
    // to 0x1002, whose fetch fails: the bar moves before the fetch is made.
    Fault("qelvo.KTXAppointMediaTypeEx", 5);
    MediaList found = {ListEntry(1, 1, nullptr)};
    RecordingProgress progress;
    EXPECT_EQ(LoadPrinterMediaList(*device_, current_, found, &progress, nullptr, 2), 151);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(progress.positions, (std::vector<int>{20, 40})) << "stopped at the first fetch";
    EXPECT_FALSE(device_->IsAdminOpen());

    // A session the caller holds stays open.
    ASSERT_EQ(device_->OpenAdmin(), 1);
    // Succeeds without any further request to the simulator, so an armed fault is used up by the
    // call it fails.
    EXPECT_EQ(LoadPrinterMediaList(*device_, current_, found, nullptr, nullptr, 2), 0);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_TRUE(device_->IsAdminOpen());
}
