// End to end over real sockets: a printer-sim process started by the test, the real
// ovwndx6.dll from the program folder, and the program's device object on top: search by
// address and of the local ports, queues from the configuration, admin sessions, attribute
// round trips, jobs taken and recorded, the library's buffer rules, every injected fault
// reaching the caller, and a simulator that keeps serving after malformed frames.
#include "device/CommunicatePrinter.h"
#include "device/OrvikNDXLib.h"
#include "standins/ovwndx6/SimProtocol.h"

#include "tests/support/MediaFileBuilders.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

const char kModel[] = "VJ-628";
const char kOffice[] = "VJ-628 Office"; // IPv4
const char kSix[] = "VJ-628 Six";       // IPv6
const char kLocal[] = "VJ-628 Local";   // local port USB001
const uint8_t kKeyA[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                           0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
const uint8_t kKeyB[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint8_t kLoopback4[4] = {127, 0, 0, 1};
// ::1 in the device object's form: eight groups, each low byte first.
const uint8_t kLoopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};

std::string Entry(uint32_t id, const uint8_t key[16], const char* name) {
    uint8_t k[16];
    std::memcpy(k, key, 16);
    return MedRecordBuilder()
        .MediaId(id)
        .Kind(50)
        .PanelName(1, name)
        .EntryKind(1)
        .Key(k)
        .DryingTime(30)
        .Build();
}

// One QRVA packet: the 20-byte header (CD CA 10, flags, opcode, 00 01, length, ten zeros)
// and the block.
std::string Packet(uint16_t opcode, const std::string& block) {
    std::string p(20, '\0');
    p[0] = '\xCD';
    p[1] = '\xCA';
    p[2] = '\x10';
    PutU16BE(p, 4, opcode);
    PutU16BE(p, 6, 1);
    PutU16BE(p, 8, static_cast<uint16_t>(block.size()));
    return p + block;
}

// A media-definition job of one medium, framed as the printer takes it.
std::string MediaDefinitionJob(const std::string& entry) {
    std::string payload("\x09\x10\x00\x00\x00\x01\x00\x00", 8);
    payload += std::string("\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x16\xF8", 12);
    payload += entry;
    const std::string stream = std::string("\x1B%-12345X\x1B%0A\x1B$b5900W") + payload +
                               "\x1B"
                               "E\x1B%-12345X";
    return Packet(0x6B, std::string(4, '\0')) + Packet(0x1A, std::string(1, '\x01') + stream) +
           Packet(0x13, std::string(1, '\0'));
}

class PrinterSimTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeScratchFolder("sim");
        mitPath_ = folder_ + "printer.mit";
        entryA_ = Entry(0x1001, kKeyA, "Glossy");
        entryB_ = Entry(0x1002, kKeyB, "Matte");
        image_ = MitImageBuilder().MitId(0x10).MitVersion(3000).Add(entryA_).Add(entryB_).Build();
        WriteFileBytes(mitPath_, image_);
        statePath_ = folder_ + "state.ini";
        const std::string longName = "LONG" + std::string(1096, 'N');
        WriteFileBytes(statePath_,
                       "[Printer1]\r\nName=VJ-628 Office\r\nModel=VJ-628\r\nPort=TCPIP\r\n"
                       "Address=127.0.0.1\r\nMit=" +
                           mitPath_ +
                           "\r\nState=0x00060000\r\n"
                           "Spectrophotometer=2\r\nFirmVersion=345\r\nTrays=1:1:4660;2:0:0\r\n"
                           "Custom=1,0,2,1,3,0,0,30\r\nMultiSensorSize=300\r\n"
                           "[Printer2]\r\nName=VJ-628 Six\r\nModel=VJ-628\r\nPort=TCPIP_V6\r\n"
                           "Address=::1\r\nMit=" +
                           mitPath_ +
                           "\r\n"
                           "[Printer3]\r\nName=VJ-628 Local\r\nModel=VJ-628\r\nPort=Local\r\n"
                           "Address=USB001\r\n"
                           "[Printer4]\r\nName=" +
                           longName +
                           "\r\nModel=LONG\r\nPort=Local\r\n"
                           "Address=USB002\r\n");
        ASSERT_NO_FATAL_FAILURE(sim_.Start(folder_, statePath_));
        port_ = sim_.Port();
        const std::string p = std::to_string(port_);
        iniPath_ = folder_ + "ovwndx6.ini";
        WriteFileBytes(iniPath_, "[Network]\r\nPort=" + p + "\r\n[Local]\r\nUSB001=127.0.0.1," + p +
                                     "\r\nUSB002=::1," + p +
                                     "\r\nLPT9=127.0.0.1,1\r\n"
                                     "[Queues]\r\nOffice Queue=127.0.0.1," +
                                     p +
                                     ",VJ-628 Office\r\n"
                                     "Six Queue=::1," +
                                     p +
                                     ",VJ-628 Six\r\n"
                                     "[Timeouts]\r\nConnectMs=5000\r\nReplyMs=5000\r\n");
        ASSERT_TRUE(SetEnvironmentVariableA("OVWNDX6_INI", iniPath_.c_str()));

        library_ = LoadLibraryA((std::string(VLR_TEST_BIN_DIR) + NDX_LIBRARY_FILE_NAME).c_str());
        ASSERT_NE(library_, nullptr);
        ASSERT_TRUE(ResolveNdxEntryPoints(library_, api_));
        device_.reset(new CCommunicatePrinter(api_));
        ASSERT_TRUE(device_->IsLibraryBound());
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }

    void TearDown() override {
        device_.reset();
        EXPECT_TRUE(sim_.Stop());
        if (library_)
            FreeLibrary(library_);
        SetEnvironmentVariableA("OVWNDX6_INI", nullptr);
    }

    // A control request straight to the simulator; its status.
    int32_t Control(const SimWriter& request, std::vector<uint8_t>* reply = nullptr) {
        SOCKET s = SimConnect("127.0.0.1", port_, 5000);
        EXPECT_NE(s, INVALID_SOCKET);
        std::vector<uint8_t> body;
        int32_t status = -1;
        EXPECT_TRUE(SimCall(s, request, 5000, body, status));
        closesocket(s);
        if (reply)
            *reply = body;
        return status;
    }
    void Fault(const char* target, SimFaultKind kind, int32_t value = 0) {
        ASSERT_EQ(Control(SimWriter(kSimOpCtlFault).Str("").Str(target).U8(kind).I32(value)), 0);
    }
    std::vector<uint8_t> DumpMit(const char* printer) {
        std::vector<uint8_t> reply;
        EXPECT_EQ(Control(SimWriter(kSimOpCtlDumpMit).Str(printer), &reply), 0);
        SimReader r(reply);
        r.U8();
        r.I32();
        return r.Bytes();
    }

    void ConnectOffice() {
        ASSERT_EQ(device_->ConnectByAddress("Office Queue"), 0);
        ASSERT_EQ(device_->OpenAdmin(), 1);
    }

    // A job to the office printer that has sent the media definition of 0x2001 ("Canvas");
    // its close is the test's.
    NdxJob SentDefinitionJob(NdxAddress* address) {
        EXPECT_EQ(api_.NDX_PrinterAddressCreate(0, "Office Queue", 0, 0, address), 0);
        const std::string job = MediaDefinitionJob(Entry(0x2001, kKeyB, "Canvas"));
        COrvikNDXLib binding;
        EXPECT_EQ(binding.BindEntryPoints(api_), 0);
        NdxJob handle = nullptr;
        EXPECT_EQ(api_.NDX_JobOpen(&handle, *address, 0, 0), 0);
        uint32_t size = static_cast<uint32_t>(job.size());
        EXPECT_EQ(binding.SendAll(handle, job.data(), &size, 0, nullptr), 0);
        return handle;
    }

    // A raw admin session of the library for the tests of its own rules.
    NdxAdmin RawSession(NdxAddress* address) {
        EXPECT_EQ(api_.NDX_PrinterAddressCreate(0, "Office Queue", 0, 0, address), 0);
        NdxAdmin admin = nullptr;
        EXPECT_EQ(api_.NDX_AdminOpen(&admin, *address, 0), 0);
        return admin;
    }

    std::string folder_, mitPath_, statePath_, iniPath_, image_, entryA_, entryB_;
    SimProcess sim_;
    uint16_t port_ = 0;
    HMODULE library_ = nullptr;
    NdxEntryPoints api_ = {};
    std::unique_ptr<CCommunicatePrinter> device_;
};

CStringArray Keys(const char* key) {
    CStringArray keys;
    keys.Add(key);
    return keys;
}

TEST_F(PrinterSimTest, LibraryReportsItsVersion) {
    EXPECT_EQ(api_.NDX_GetVersion(), 0x300u);
}

TEST_F(PrinterSimTest, SearchFindsThePrinterAtEachAddressAndOnTheLocalPorts) {
    struct Case {
        int kind;
        const uint8_t* address;
        const char* name;
    } cases[] = {{kPortKindIpv4, kLoopback4, kOffice},
                 {kPortKindIpv6, kLoopback6, kSix},
                 {kPortKindLocal, nullptr, kLocal}};
    for (const Case& c : cases) {
        PrinterEntryList found;
        ASSERT_EQ(device_->SearchPrinters(Keys(kModel), c.kind, c.address, &found), 0) << c.kind;
        ASSERT_EQ(found.GetSize(), 1) << c.kind;
        EXPECT_STREQ(found[0].name, c.name);
        EXPECT_STREQ(found[0].modelName, kModel);
        EXPECT_EQ(found[0].portKind, c.kind);
    }
    // Nobody answers at another address: no printer, and no failure.
    const uint8_t other[4] = {127, 0, 0, 2};
    PrinterEntryList none;
    EXPECT_EQ(device_->SearchPrinters(Keys(kModel), kPortKindIpv4, other, &none), 0);
    EXPECT_EQ(none.GetSize(), 0);
    // The keys select: another model finds nothing at the address.
    EXPECT_EQ(device_->SearchPrinters(Keys("XX-1"), kPortKindIpv4, kLoopback4, &none), 0);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST_F(PrinterSimTest, ConnectsByQueueAndBySearchAndOpensTheAdminSession) {
    ASSERT_EQ(device_->ConnectByAddress("Office Queue"), 0);
    EXPECT_EQ(device_->OpenAdmin(), 1);
    EXPECT_EQ(device_->OpenAdmin(), 2);
    EXPECT_EQ(device_->CloseAdmin(), 1);
    EXPECT_FALSE(device_->IsAdminOpen());

    EXPECT_EQ(device_->ConnectByAddress("No Such Queue"), 151);
    EXPECT_FALSE(device_->HasAddress());

    ASSERT_EQ(device_->ConnectBySearch(kModel, kPortKindIpv6, kLoopback6, kSix), 0);
    EXPECT_EQ(device_->OpenAdmin(), 1);
    int32_t state = 0;
    EXPECT_EQ(device_->GetPrinterState(&state), 0);
    EXPECT_EQ(device_->ConnectBySearch(kModel, kPortKindIpv6, kLoopback6, "VJ-628 Nine"), 151);
}

TEST_F(PrinterSimTest, MitHeadMediaListAndAppointedEntryComeFromTheLoadedMit) {
    ConnectOffice();
    uint8_t head[64] = {};
    ASSERT_EQ(device_->GetMediaEditorHeadInfo(head), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 64), image_.substr(0, 64));

    MitMediaRecordList records;
    ASSERT_EQ(device_->GetMitMediaInfo(records), 2);
    EXPECT_EQ(records[0].mediaId, 0x1001u);
    EXPECT_EQ(records[1].mediaId, 0x1002u);
    EXPECT_EQ(records[0].mediaKind, 50);
    EXPECT_EQ(records[0].names[0][0], 'G');

    std::vector<uint8_t> entry(kMitEntrySize);
    ASSERT_EQ(device_->AppointMediaType(0x1002, entry.data()), 0);
    EXPECT_EQ(std::string(entry.begin(), entry.end()), entryB_);
    // By key: the host form of the GUID the record carried.
    ASSERT_EQ(device_->AppointMediaByKey(records[0].key, entry.data()), 0);
    EXPECT_EQ(std::string(entry.begin(), entry.end()), entryA_);
    EXPECT_EQ(device_->AppointMediaType(0x7777, entry.data()), 151);
}

TEST_F(PrinterSimTest, SettingsTraysAndStatesRoundTrip) {
    ConnectOffice();
    CustomMediaSettings s = {};
    ASSERT_EQ(device_->GetCustomMediaSettings(&s), 0);
    const uint8_t before[8] = {1, 0, 2, 1, 3, 0, 0, 30};
    EXPECT_EQ(std::memcmp(&s, before, 8), 0);
    const CustomMediaSettings written = {9, 1, 8, 0, 7, 1, 1, 45};
    ASSERT_EQ(device_->SetCustomMediaSettings(&written), 0);
    ASSERT_EQ(device_->GetCustomMediaSettings(&s), 0);
    // The automatic bytes are not written; a fixed code ends the automatic adsorption power.
    const uint8_t after[8] = {9, 0, 8, 0, 7, 0, 1, 45};
    EXPECT_EQ(std::memcmp(&s, after, 8), 0);
    // The automatic code leaves the flag to the printer: set, it stays set.
    ASSERT_EQ(
        Control(
            SimWriter(kSimOpCtlSetInt).Str(kOffice).Str("qelvo.KTXcMediaHeadHeightAuto").I32(1)),
        0);
    const CustomMediaSettings automatic = {1, 0, 8, 0, 7, 0, 1, 45};
    ASSERT_EQ(device_->SetCustomMediaSettings(&automatic), 0);
    ASSERT_EQ(device_->GetCustomMediaSettings(&s), 0);
    const uint8_t chosen[8] = {1, 1, 8, 0, 7, 0, 1, 45};
    EXPECT_EQ(std::memcmp(&s, chosen, 8), 0);

    EXPECT_EQ(device_->IsMediaLoaded(0, 0), 0);
    EXPECT_EQ(device_->IsMediaLoaded(1, 4660), 0);
    EXPECT_EQ(device_->IsMediaLoaded(2, 0), 176);
    ASSERT_EQ(device_->SetMediaTypeAndTray(77, 2), 0);
    EXPECT_EQ(device_->IsMediaLoaded(2, 77), 0);
    EXPECT_EQ(device_->SetMediaTypeAndTray(77, 9), 152); // no tray 9

    ASSERT_EQ(device_->FixCustomMedia(0x1001), 0);
    std::vector<uint8_t> reply;
    ASSERT_EQ(
        Control(SimWriter(kSimOpCtlGetInt).Str(kOffice).Str("qelvo.KTXFixCustomMedia"), &reply), 0);
    SimReader r(reply);
    r.U8();
    r.I32();
    EXPECT_EQ(r.I32(), 0x1001);
    EXPECT_EQ(device_->FixCustomMedia(0x4444), 152);

    int32_t state = 0;
    ASSERT_EQ(device_->GetPrinterState(&state), 0);
    EXPECT_EQ(state, 0x00060000);
    ASSERT_EQ(Control(SimWriter(kSimOpCtlSetInt)
                          .Str(kOffice)
                          .Str("qelvo.PrinterStateAndReason")
                          .I32(0x00080003)),
              0);
    ASSERT_EQ(device_->GetPrinterState(&state), 0);
    EXPECT_EQ(state, 0x00080003);
    EXPECT_EQ(device_->GetSpectrophotometerState(), 2);
    EXPECT_EQ(device_->GetFirmVersion(), 345);

    uint32_t size = 0;
    ASSERT_EQ(device_->GetMultiSensorInfo(nullptr, &size), 0);
    EXPECT_EQ(size, 300u);
    ASSERT_EQ(device_->AcquireResource(nullptr, &size), 0);
    EXPECT_EQ(size, 512u);
}

TEST_F(PrinterSimTest, JobsAreRecordedAndAMediaDefinitionChangesTheMit) {
    NdxAddress address = nullptr;
    ASSERT_EQ(api_.NDX_PrinterAddressCreate(0, "Office Queue", 0, 0, &address), 0);
    // The printer takes 1,000 bytes per send; the program's SendAll carries on.
    ASSERT_EQ(Control(SimWriter(kSimOpCtlAcceptPerSend).Str(kOffice).U32(1000)), 0);
    const std::string entry = Entry(0x2001, kKeyB, "Canvas");
    const std::string job = MediaDefinitionJob(entry);
    COrvikNDXLib binding;
    ASSERT_EQ(binding.BindEntryPoints(api_), 0);
    NdxJob handle = nullptr;
    ASSERT_EQ(api_.NDX_JobOpen(&handle, address, 0, 0), 0);
    uint32_t size = static_cast<uint32_t>(job.size());
    EXPECT_EQ(binding.SendAll(handle, job.data(), &size, 0, nullptr), 0);
    EXPECT_EQ(size, job.size());
    EXPECT_EQ(api_.NDX_JobClose(handle, 0, 0), 0);

    std::vector<uint8_t> reply;
    ASSERT_EQ(Control(SimWriter(kSimOpCtlJob).Str(kOffice).U32(0), &reply), 0);
    SimReader r(reply);
    r.U8();
    r.I32();
    EXPECT_EQ(r.U32(), 1u);
    char computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = sizeof(computer);
    GetComputerNameA(computer, &length);
    EXPECT_EQ(r.Str(), computer);
    const std::vector<uint8_t> recorded = r.Bytes();
    EXPECT_EQ(std::string(recorded.begin(), recorded.end()), job);

    // The medium took the first free slot.
    const std::vector<uint8_t> mit = DumpMit(kOffice);
    ASSERT_EQ(mit.size(), kMitImageSize);
    EXPECT_EQ(std::string(mit.begin() + 64 + 2 * 5880, mit.begin() + 64 + 3 * 5880), entry);
    EXPECT_EQ(GetU16BE(std::string(mit.begin(), mit.begin() + 64), 34), 3);
    ConnectOffice();
    MitMediaRecordList records;
    EXPECT_EQ(device_->GetMitMediaInfo(records), 3);

    // Saved back on request: the file now holds what the printer holds.
    ASSERT_EQ(Control(SimWriter(kSimOpCtlSaveMit).Str(kOffice)), 0);
    EXPECT_EQ(ReadFileBytes(mitPath_), std::string(mit.begin(), mit.end()));
    api_.NDX_PrinterAddressDispose(address);
}

// Fixing a custom medium keeps the settings the program sent for it: the definition under the
// temporary id becomes the medium with the head height, suction, cut, borderless print and
// drying time in use, each as its entry value; a code the printer does not know leaves its
// field, and fixing a medium the printer already holds takes them too.
TEST_F(PrinterSimTest, AFixedCustomMediumTakesTheCustomSettingsInUse) {
    ConnectOffice();
    const std::string definition = Entry(0x9999, kKeyB, "Canvas");
    ASSERT_EQ(
        device_->SendMediaInfoJob(reinterpret_cast<const uint8_t*>(definition.data()), 0x10, 0), 0);
    // Head height 4 (39), suction 3 (30), cut after drying (42), borderless (18), 180 s (34).
    const CustomMediaSettings chosen = {39, 0, 30, 0, 42, 0, 18, 34};
    ASSERT_EQ(device_->SetCustomMediaSettings(&chosen), 0);
    ASSERT_EQ(device_->FixCustomMedia(0xFF00), 0);
    std::vector<uint8_t> entry(5880);
    ASSERT_EQ(device_->AppointMediaType(0xFF00, entry.data()), 0);
    EXPECT_EQ(entry[408], 1) << "roll-paper cut";
    EXPECT_EQ(entry[409], 4) << "head height";
    EXPECT_EQ(entry[410], 3) << "suction";
    EXPECT_EQ(entry[411], 0) << "borderless";
    EXPECT_EQ((entry[412] << 8) | entry[413], 180) << "drying time";
    EXPECT_EQ(std::string(entry.begin() + 12, entry.begin() + 18), "Canvas");

    // Unknown head-height code 9: the field stays; automatic suction (1) is its value 4.
    const CustomMediaSettings next = {9, 0, 1, 0, 43, 0, 19, 3};
    ASSERT_EQ(device_->SetCustomMediaSettings(&next), 0);
    ASSERT_EQ(device_->FixCustomMedia(0xFF00), 0);
    ASSERT_EQ(device_->AppointMediaType(0xFF00, entry.data()), 0);
    EXPECT_EQ(entry[409], 4);
    EXPECT_EQ(entry[410], 4);
    EXPECT_EQ(entry[408], 0xFF);
    EXPECT_EQ(entry[411], 0xFF);
    EXPECT_EQ((entry[412] << 8) | entry[413], 0);
}

// Only a stream that opens with the definition's own commands defines media: a test print
// opens with its PJL header, and its first table may begin with the byte a definition has.
TEST_F(PrinterSimTest, AJobOpeningWithAnotherHeaderDefinesNoMedium) {
    NdxAddress address = nullptr;
    ASSERT_EQ(api_.NDX_PrinterAddressCreate(0, "Office Queue", 0, 0, &address), 0);
    const std::string definition = MediaDefinitionJob(Entry(0x2001, kKeyB, "Canvas"));
    std::string testPrint = definition;
    const std::string opening = "\x1B%-12345X\x1B%0A";
    const size_t at = testPrint.find(opening);
    ASSERT_NE(at, std::string::npos);
    // Same length, so the packet's length field still holds.
    testPrint.replace(at, opening.size(), "\x1B%-12345X@PJL");
    const std::vector<uint8_t> before = DumpMit(kOffice);
    COrvikNDXLib binding;
    ASSERT_EQ(binding.BindEntryPoints(api_), 0);
    NdxJob handle = nullptr;
    ASSERT_EQ(api_.NDX_JobOpen(&handle, address, 0, 0), 0);
    uint32_t size = static_cast<uint32_t>(testPrint.size());
    EXPECT_EQ(binding.SendAll(handle, testPrint.data(), &size, 1, nullptr), 0);
    EXPECT_EQ(api_.NDX_JobClose(handle, 0, 0), 0);

    EXPECT_EQ(DumpMit(kOffice), before);
    std::vector<uint8_t> reply;
    ASSERT_EQ(Control(SimWriter(kSimOpCtlJob).Str(kOffice).U32(0), &reply), 0);
    SimReader r(reply);
    r.U8();
    r.I32();
    EXPECT_EQ(r.U32(), 1u);
    r.Str();
    const std::vector<uint8_t> recorded = r.Bytes();
    EXPECT_EQ(std::string(recorded.begin(), recorded.end()), testPrint);
    api_.NDX_PrinterAddressDispose(address);
}

TEST_F(PrinterSimTest, BlocksAreCopiedOnlyIntoBuffersThatHoldThem) {
    NdxAddress address = nullptr;
    NdxAdmin admin = RawSession(&address);
    ASSERT_NE(admin, nullptr);
    // A job that stays listed, so the job list has a data element to read.
    ASSERT_EQ(Control(SimWriter(kSimOpCtlSetInt).Str(kOffice).Str("sim.JobPolls").I32(5)), 0);
    NdxJob job = nullptr;
    ASSERT_EQ(api_.NDX_JobOpen(&job, address, 0, 0), 0);
    uint32_t count = 3;
    ASSERT_EQ(api_.NDX_JobSend(job, "abc", &count, 1, nullptr), 0);
    ASSERT_EQ(api_.NDX_JobClose(job, 0, 0), 0);

    NdxTicket request = nullptr, response = nullptr;
    ASSERT_EQ(api_.NDX_TicketCreate(&request), 0);
    ASSERT_EQ(api_.NDX_TicketCreate(&response), 0);
    ASSERT_EQ(api_.NDX_TicketSetAttribute(request, "qelvo.MitMediaInfo", kNdxTypeData), 0);
    ASSERT_EQ(api_.NDX_TicketSet2ClassAttribute(request, "qelvo.JobList", "qelvo.ClientJobIDData",
                                                kNdxTypeDataArray),
              0);
    ASSERT_EQ(api_.NDX_AdminGetInfo(admin, request, response), 0);

    uint32_t size = 0;
    ASSERT_EQ(api_.NDX_TicketGetData(response, "qelvo.MitMediaInfo", nullptr, &size), 0);
    ASSERT_EQ(size, 2 * kMitMediaRecordSize);
    std::vector<uint8_t> buffer(size + 8, 0xAA);
    uint32_t small = size - 1;
    EXPECT_NE(api_.NDX_TicketGetData(response, "qelvo.MitMediaInfo", buffer.data(), &small), 0);
    EXPECT_EQ(small, size); // the size needed
    EXPECT_EQ(buffer[0], 0xAA);
    uint32_t exact = size;
    EXPECT_EQ(api_.NDX_TicketGetData(response, "qelvo.MitMediaInfo", buffer.data(), &exact), 0);
    EXPECT_EQ(buffer[size], 0xAA);
    EXPECT_EQ(buffer[3], 0x01); // media id 0x1001, big-endian
    EXPECT_NE(api_.NDX_TicketGetData(response, "qelvo.NotAsked", nullptr, &size), 0);

    NdxArray array = nullptr;
    ASSERT_EQ(
        api_.NDX_TicketGet2ClassArray(response, "qelvo.JobList", "qelvo.ClientJobIDData", &array),
        0);
    ASSERT_EQ(api_.NDX_ArrayGetCount(array), 1);
    uint32_t elementSize = 0;
    ASSERT_EQ(api_.NDX_ArrayGetData(array, 0, nullptr, &elementSize), 0);
    ASSERT_GT(elementSize, 16u);
    std::vector<uint8_t> element(elementSize + 4, 0xAA);
    uint32_t tooSmall = 16;
    EXPECT_NE(api_.NDX_ArrayGetData(array, 0, element.data(), &tooSmall), 0);
    EXPECT_EQ(tooSmall, elementSize);
    EXPECT_EQ(element[0], 0xAA);
    uint32_t fits = elementSize;
    EXPECT_EQ(api_.NDX_ArrayGetData(array, 0, element.data(), &fits), 0);
    EXPECT_EQ(element[elementSize], 0xAA);
    EXPECT_NE(api_.NDX_ArrayGetData(array, 1, nullptr, &fits), 0);
    EXPECT_EQ(api_.NDX_ArrayDispose(array), 0);
    EXPECT_NE(api_.NDX_ArrayDispose(array), 0); // a handle is taken back once

    api_.NDX_TicketDispose(request);
    api_.NDX_TicketDispose(response);
    EXPECT_EQ(api_.NDX_AdminClose(admin), 0);
    api_.NDX_PrinterAddressDispose(address);
}

TEST_F(PrinterSimTest, APrinterNameIsCutToTheNameBuffer) {
    NdxKeyList keys = nullptr;
    ASSERT_EQ(api_.NDX_SearchKeyListCreate(&keys), 0);
    ASSERT_EQ(api_.NDX_SearchKeyListAppend(keys, "LONG"), 0);
    NdxPrinterList list = nullptr;
    ASSERT_EQ(api_.NDX_PrinterListCreate("Local", nullptr, keys, &list), 0);
    ASSERT_EQ(api_.NDX_PrinterListGetCount(list), 1u);
    std::vector<char> name(kNdxPrinterNameSize + 64, '\x55');
    NdxAddress address = nullptr;
    ASSERT_EQ(api_.NDX_PrinterListGetAddress(list, 0, name.data(), &address), 0);
    EXPECT_EQ(strnlen(name.data(), kNdxPrinterNameSize), kNdxPrinterNameSize - 1);
    EXPECT_EQ(std::string(name.data(), 4), "LONG");
    for (size_t i = kNdxPrinterNameSize; i < name.size(); ++i)
        ASSERT_EQ(name[i], '\x55') << i;
    EXPECT_NE(api_.NDX_PrinterListGetAddress(list, 1, name.data(), &address), 0);
    api_.NDX_PrinterAddressDispose(address);
    api_.NDX_PrinterListDispose(list);
    api_.NDX_SearchKeyListDispose(keys);
}

TEST_F(PrinterSimTest, EveryInjectedFaultReachesTheCallerAsItsFailureCode) {
    // The library hands the printer's failure value on as it is.
    {
        NdxAddress address = nullptr;
        NdxAdmin admin = RawSession(&address);
        Fault("qelvo.PrinterStateAndReason", kSimFaultFail, 4242);
        NdxTicket request = nullptr, response = nullptr;
        api_.NDX_TicketCreate(&request);
        api_.NDX_TicketCreate(&response);
        api_.NDX_TicketSetAttribute(request, "qelvo.PrinterStateAndReason", kNdxTypeSInt32);
        EXPECT_EQ(api_.NDX_AdminGetInfo(admin, request, response), 4242);
        EXPECT_EQ(api_.NDX_AdminGetInfo(admin, request, response), 0); // used up
        api_.NDX_TicketDispose(request);
        api_.NDX_TicketDispose(response);
        api_.NDX_AdminClose(admin);
        api_.NDX_PrinterAddressDispose(address);
    }
    ConnectOffice();
    int32_t state = 0;
    uint8_t head[64] = {};
    std::vector<uint8_t> entry(kMitEntrySize);
    MitMediaRecordList records;
    struct Case {
        const char* target;
        SimFaultKind kind;
        int32_t value;
        std::function<int()> call;
        int expected;
    } cases[] = {
        {"qelvo.PrinterStateAndReason", kSimFaultFail, 9,
         [&] { return device_->GetPrinterState(&state); }, 152},
        {"qelvo.MitMediaInfo", kSimFaultFail, 9, [&] { return device_->GetMitMediaInfo(records); },
         -1},
        // Two records, cut one byte short: the second would be lost without a word.
        {"qelvo.MitMediaInfo", kSimFaultShorten, 2 * 327 - 1,
         [&] { return device_->GetMitMediaInfo(records); }, -1},
        {"qelvo.MediaEditorHeadInfo", kSimFaultShorten, 63,
         [&] { return device_->GetMediaEditorHeadInfo(head); }, 151},
        {"qelvo.MediaEditorInfo2", kSimFaultShorten, 5879,
         [&] { return device_->AppointMediaType(0x1001, entry.data()); }, 151},
        {"qelvo.KTXFixCustomMedia", kSimFaultFail, 9,
         [&] { return device_->FixCustomMedia(0x1001); }, 152},
        {"qelvo.KTXTestPrint2Ex", kSimFaultFail, 9, [&] { return device_->StartTestPrintEx(1); },
         151},
        {"qelvo.FirmVersion", kSimFaultFail, 9, [&] { return device_->GetFirmVersion(); }, -1},
        {"qelvo.PrinterStateAndReason", kSimFaultDelay, 300,
         [&] { return device_->GetPrinterState(&state); }, 0},
        {SIM_TARGET_SEARCH, kSimFaultFail, 9,
         [&] {
             PrinterEntryList found;
             return device_->SearchPrinters(Keys(kModel), kPortKindIpv4, kLoopback4, &found);
         },
         190},
    };
    for (const Case& c : cases) {
        Fault(c.target, c.kind, c.value);
        EXPECT_EQ(c.call(), c.expected) << c.target << " " << c.kind;
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 64), std::string(64, '\0'));
    // A session that cannot be opened.
    device_->Disconnect();
    ASSERT_EQ(device_->ConnectByAddress("Office Queue"), 0);
    Fault(SIM_TARGET_OPEN_SESSION, kSimFaultFail, 9);
    EXPECT_EQ(device_->OpenAdmin(), 0);
}

TEST_F(PrinterSimTest, ADroppedOrSilentConnectionEndsTheOperationWithItsFailure) {
    ConnectOffice();
    int32_t state = 0;
    Fault("qelvo.PrinterStateAndReason", kSimFaultDrop);
    EXPECT_EQ(device_->GetPrinterState(&state), 152);
    // The session's connection is gone: later requests fail at once, and it still closes.
    EXPECT_EQ(device_->GetPrinterState(&state), 152);
    EXPECT_EQ(device_->CloseAdmin(), 1);

    ASSERT_EQ(device_->OpenAdmin(), 1);
    Fault("qelvo.PrinterStateAndReason", kSimFaultWithhold);
    EXPECT_EQ(device_->GetPrinterState(&state), 152); // the reply time-out
    EXPECT_EQ(device_->CloseAdmin(), 1);

    // A job whose confirmation never comes.
    NdxAddress address = nullptr;
    ASSERT_EQ(api_.NDX_PrinterAddressCreate(0, "Office Queue", 0, 0, &address), 0);
    NdxJob job = nullptr;
    ASSERT_EQ(api_.NDX_JobOpen(&job, address, 0, 0), 0);
    Fault(SIM_TARGET_JOB_DATA, kSimFaultWithhold);
    uint32_t count = 5;
    EXPECT_EQ(api_.NDX_JobSend(job, "hello", &count, 1, nullptr), kNdxErrConnection);
    EXPECT_EQ(count, 5u); // written only on success
    api_.NDX_JobClose(job, 0, 0);
    api_.NDX_PrinterAddressDispose(address);

    // The simulator goes on serving.
    ASSERT_EQ(device_->OpenAdmin(), 1);
    EXPECT_EQ(device_->GetPrinterState(&state), 0);
}

// A printer switched off mid-operation: from the fault's request on, nothing of it answers,
// new sessions and jobs included, until the request list is reset.
TEST_F(PrinterSimTest, APrinterGoneStaysGoneUntilTheRequestListIsReset) {
    ConnectOffice();
    int32_t state = 0;
    ASSERT_EQ(device_->GetPrinterState(&state), 0);
    Fault("qelvo.PrinterStateAndReason", kSimFaultGone);
    EXPECT_EQ(device_->GetPrinterState(&state), 152);
    device_->CloseAdmin();
    EXPECT_EQ(device_->OpenAdmin(), 0);
    NdxAddress address = nullptr;
    ASSERT_EQ(api_.NDX_PrinterAddressCreate(0, "Office Queue", 0, 0, &address), 0);
    NdxJob job = nullptr;
    EXPECT_NE(api_.NDX_JobOpen(&job, address, 0, 0), 0);
    api_.NDX_PrinterAddressDispose(address);
    PrinterEntryList found;
    EXPECT_EQ(device_->SearchPrinters(Keys(kModel), kPortKindIpv4, kLoopback4, &found), 0);
    EXPECT_EQ(found.GetSize(), 0);
    // Only that printer went: another one of the simulator still answers.
    CCommunicatePrinter six(api_);
    ASSERT_EQ(six.ConnectByAddress("Six Queue"), 0);
    EXPECT_EQ(six.OpenAdmin(), 1);
    EXPECT_EQ(six.GetPrinterState(&state), 0);
    six.CloseAdmin();

    // Switched on again.
    ASSERT_EQ(Control(SimWriter(kSimOpCtlRequests).Str("").U8(1)), 0);
    EXPECT_EQ(device_->OpenAdmin(), 1);
    EXPECT_EQ(device_->GetPrinterState(&state), 0);
    EXPECT_EQ(device_->SearchPrinters(Keys(kModel), kPortKindIpv4, kLoopback4, &found), 0);
    EXPECT_EQ(found.GetSize(), 1);
}

// A lost answer: the printer takes the job's close (the medium is in its MIT), its reply never
// comes, so the library waits its reply time-out out, and from then on the printer is gone.
TEST_F(PrinterSimTest, ALostAnswerLeavesTheRequestDoneAndThePrinterGone) {
    ConnectOffice();
    const std::vector<uint8_t> before = DumpMit(kOffice);
    NdxAddress address = nullptr;
    NdxJob handle = SentDefinitionJob(&address);
    Fault(SIM_TARGET_JOB_CLOSE, kSimFaultLost);
    const DWORD start = GetTickCount();
    EXPECT_EQ(api_.NDX_JobClose(handle, 0, 0), kNdxErrConnection);
    // Waited out, not hung up on: a dropped connection would have failed at once.
    EXPECT_GE(GetTickCount() - start, 4500u);
    const std::vector<uint8_t> after = DumpMit(kOffice);
    EXPECT_NE(after, before) << "the medium was taken in";
    EXPECT_NE(MitEntryOf(after, 0x2001), "");

    int32_t state = 0;
    EXPECT_EQ(device_->GetPrinterState(&state), 152);
    device_->CloseAdmin();
    EXPECT_EQ(device_->OpenAdmin(), 0);
    EXPECT_NE(api_.NDX_JobOpen(&handle, address, 0, 0), 0);
    PrinterEntryList found;
    EXPECT_EQ(device_->SearchPrinters(Keys(kModel), kPortKindIpv4, kLoopback4, &found), 0);
    EXPECT_EQ(found.GetSize(), 0);
    api_.NDX_PrinterAddressDispose(address);

    ASSERT_EQ(Control(SimWriter(kSimOpCtlRequests).Str("").U8(1)), 0);
    EXPECT_EQ(device_->OpenAdmin(), 1);
    EXPECT_EQ(DumpMit(kOffice), after) << "what it took stays";
}

TEST_F(PrinterSimTest, TheRequestListNamesEachRequestAndACountLetsMatchingOnesPass) {
    ConnectOffice();
    auto requests = [&](uint8_t reset, uint32_t* waiting) {
        std::vector<uint8_t> reply;
        EXPECT_EQ(Control(SimWriter(kSimOpCtlRequests).Str("").U8(reset), &reply), 0);
        SimReader r(reply);
        r.U8();
        r.I32();
        *waiting = r.U32();
        std::vector<std::string> lines;
        for (uint32_t n = r.U32(); n > 0 && r.Ok(); --n) {
            std::string line;
            for (uint32_t k = r.U32(); k > 0 && r.Ok(); --k)
                line += r.Str() + " ";
            for (uint32_t k = r.U32(); k > 0 && r.Ok(); --k) {
                line += "[" + r.Str();
                line += " " + std::to_string(r.U32()) + "] ";
            }
            lines.push_back(line);
        }
        EXPECT_TRUE(r.Ok() && r.AtEnd());
        return lines;
    };
    uint32_t waiting = 0;
    requests(1, &waiting);
    // The third state read fails (two pass), the second head read is one byte short.
    ASSERT_EQ(Control(SimWriter(kSimOpCtlFault)
                          .Str("")
                          .Str("qelvo.PrinterStateAndReason")
                          .U8(kSimFaultFail)
                          .I32(9)
                          .U32(2)),
              0);
    ASSERT_EQ(Control(SimWriter(kSimOpCtlFault)
                          .Str("")
                          .Str("qelvo.MediaEditorHeadInfo")
                          .U8(kSimFaultShorten)
                          .I32(63)
                          .U32(1)),
              0);
    int32_t state = 0;
    uint8_t head[64] = {};
    EXPECT_EQ(device_->GetPrinterState(&state), 0);
    EXPECT_EQ(device_->GetMediaEditorHeadInfo(head), 0);
    EXPECT_EQ(device_->GetPrinterState(&state), 0);
    EXPECT_EQ(device_->GetMediaEditorHeadInfo(head), 151);
    EXPECT_EQ(device_->GetPrinterState(&state), 152);
    EXPECT_EQ(device_->GetPrinterState(&state), 0);
    const std::vector<std::string> lines = requests(0, &waiting);
    EXPECT_EQ(waiting, 0u);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "qelvo.PrinterStateAndReason ");
    EXPECT_EQ(lines[1], "qelvo.MediaEditorHeadInfo [qelvo.MediaEditorHeadInfo 64] ");
    EXPECT_EQ(lines[4], "qelvo.PrinterStateAndReason ") << "a failed request is listed too";

    // A fault that no request meets is still waiting; reset forgets it with the list.
    Fault(SIM_TARGET_JOB_CLOSE, kSimFaultFail, 9);
    requests(1, &waiting);
    EXPECT_EQ(waiting, 1u);
    EXPECT_TRUE(requests(0, &waiting).empty());
    EXPECT_EQ(waiting, 0u);
}

// The printer takes a job only at its close: a close that failed, never came back or lost
// its connection sent nothing, and the media definition is a failed send.
TEST_F(PrinterSimTest, AMediaDefinitionWhoseCloseFailedIsAFailedSend) {
    ConnectOffice();
    const std::vector<uint8_t> before = DumpMit(kOffice);
    const std::string entry = Entry(0x2001, kKeyB, "Canvas");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(entry.data());
    for (SimFaultKind kind : {kSimFaultFail, kSimFaultWithhold, kSimFaultDrop}) {
        Fault(SIM_TARGET_JOB_CLOSE, kind, 9);
        EXPECT_EQ(device_->SendMediaInfoJob(bytes, 0x10, 1), 152) << kind;
        EXPECT_EQ(DumpMit(kOffice), before) << kind;
    }
    EXPECT_EQ(device_->SendMediaInfoJob(bytes, 0x10, 1), 0);
    EXPECT_NE(DumpMit(kOffice), before);
}

TEST_F(PrinterSimTest, MalformedFramesGetAnErrorAndTheSimulatorKeepsServing) {
    SOCKET s = SimConnect("127.0.0.1", port_, 5000);
    ASSERT_NE(s, INVALID_SOCKET);
    std::vector<uint8_t> reply;
    int32_t status = 0;
    // Truncated: an attribute request that promises five items and carries none.
    ASSERT_TRUE(SimCall(s, SimWriter(kSimOpGetInfo).U32(5), 5000, reply, status));
    EXPECT_EQ(status, kSimErrMalformed);
    // A string whose length runs past the frame.
    ASSERT_TRUE(SimCall(s, SimWriter(kSimOpOpenSession).U32(0x7FFFFFFF), 5000, reply, status));
    EXPECT_EQ(status, kSimErrMalformed);
    ASSERT_TRUE(SimCall(s, SimWriter(99).Str(kOffice), 5000, reply, status));
    EXPECT_EQ(status, kSimErrUnknownOp);
    // The same connection still works.
    ASSERT_TRUE(SimCall(s, SimWriter(kSimOpOpenSession).Str(kOffice), 5000, reply, status));
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(SimCall(s, SimWriter(kSimOpGetInfo).U32(0), 5000, reply, status));
    EXPECT_EQ(status, 0);
    // A length beyond the bound: an error, then the connection is closed.
    const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(SimSendAll(s, huge, 4, 5000));
    ASSERT_EQ(SimRecvFrame(s, reply, 5000, 5000), kSimRecvOk);
    SimReader r(reply);
    EXPECT_EQ(r.U8(), kSimOpReply);
    EXPECT_EQ(r.I32(), kSimErrTooLarge);
    char byte;
    EXPECT_TRUE(SimWaitSocket(s, false, 5000));
    EXPECT_EQ(recv(s, &byte, 1, 0), 0);
    closesocket(s);
    // A client that sends half a frame and leaves.
    s = SimConnect("127.0.0.1", port_, 5000);
    const uint8_t half[6] = {100, 0, 0, 0, kSimOpSearch, 0};
    ASSERT_TRUE(SimSendAll(s, half, sizeof(half), 5000));
    closesocket(s);

    PrinterEntryList found;
    EXPECT_EQ(device_->SearchPrinters(Keys(kModel), kPortKindIpv4, kLoopback4, &found), 0);
    EXPECT_EQ(found.GetSize(), 1);
}

TEST_F(PrinterSimTest, StateIsSavedBackToItsFile) {
    ASSERT_EQ(Control(SimWriter(kSimOpCtlSetInt)
                          .Str(kOffice)
                          .Str("qelvo.PrinterStateAndReason")
                          .I32(0x000A0001)),
              0);
    ConnectOffice();
    ASSERT_EQ(device_->SetMediaTypeAndTray(88, 2), 0);
    ASSERT_EQ(Control(SimWriter(kSimOpCtlSave)), 0);
    char text[64] = {};
    GetPrivateProfileStringA("Printer1", "State", "", text, sizeof(text), statePath_.c_str());
    EXPECT_STREQ(text, "0x000A0001");
    GetPrivateProfileStringA("Printer1", "Trays", "", text, sizeof(text), statePath_.c_str());
    EXPECT_STREQ(text, "1:1:4660;2:1:88");
    GetPrivateProfileStringA("Printer2", "Address", "", text, sizeof(text), statePath_.c_str());
    EXPECT_STREQ(text, "::1");
}

} // namespace

namespace {

// A printer keeps what it was sent when it is switched off: each change reaches the state
// file, the MIT file and a file of each job at once, every one through a temporary file, and
// the simulator started again holds them.
TEST_F(PrinterSimTest, WhatThePrinterWasSentOutlivesARestart) {
    ConnectOffice();
    ASSERT_EQ(device_->SetMediaTypeAndTray(88, 2), 0);
    NdxAddress address = nullptr;
    ASSERT_EQ(api_.NDX_JobClose(SentDefinitionJob(&address), 0, 0), 0);
    const std::string job = MediaDefinitionJob(Entry(0x2001, kKeyB, "Canvas"));
    api_.NDX_PrinterAddressDispose(address);
    const std::vector<uint8_t> mit = DumpMit(kOffice);
    ASSERT_NE(std::string(mit.begin(), mit.end()), image_) << "the medium was taken in";

    // Switched off at once: nothing is written on the way out.
    device_.reset();
    ASSERT_TRUE(sim_.Stop());
    EXPECT_EQ(ReadFileBytes(mitPath_), std::string(mit.begin(), mit.end()));
    char text[64] = {};
    GetPrivateProfileStringA("Printer1", "Trays", "", text, sizeof(text), statePath_.c_str());
    EXPECT_STREQ(text, "1:1:4660;2:1:88");
    GetPrivateProfileStringA("Printer1", "MultiSensorSize", "", text, sizeof(text),
                             statePath_.c_str());
    EXPECT_STREQ(text, "300") << "a key the simulator never changes is kept";
    for (const std::string& folder : {folder_, folder_ + "jobs\\"}) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "*.simtmp").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a temporary file was left in " << folder;
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
    }

    ASSERT_NO_FATAL_FAILURE(sim_.Start(folder_, statePath_));
    port_ = sim_.Port();
    EXPECT_TRUE(DumpMit(kOffice) == mit);
    std::vector<uint8_t> reply;
    ASSERT_EQ(Control(SimWriter(kSimOpCtlJob).Str(kOffice).U32(0), &reply), 0);
    SimReader r(reply);
    r.U8();
    r.I32();
    EXPECT_EQ(r.U32(), 1u) << "one job received";
    char computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = sizeof(computer);
    GetComputerNameA(computer, &length);
    EXPECT_EQ(r.Str(), computer);
    const std::vector<uint8_t> recorded = r.Bytes();
    EXPECT_EQ(std::string(recorded.begin(), recorded.end()), job);
    GetPrivateProfileStringA("Printer1", "Spectrophotometer", "", text, sizeof(text),
                             statePath_.c_str());
    EXPECT_STREQ(text, "2");
}

} // namespace
