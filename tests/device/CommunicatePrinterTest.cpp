// The device object's attribute operations as the library sees them: every request's
// calls in order, every failing step mapped to the operation's code with both tickets
// disposed of, and the edge cases of the media information, head, definition and settings.
#include "device/CommunicatePrinter.h"

#include "tests/device/FakeNdx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// The tests run a real CCommunicatePrinter over a library double and judge it by its return codes,
// output buffers and the double's call log. Connect resets the double, scripts its answers and
// marks the log, and the trace builders spell out, one string per library call, what must follow
// that mark. Operations ties device calls to their codes and traces, and the trace strings serve
// again as keys for the calls to be failed. The double's state is global, so failures and changed
// answers have to be set after Connect, which starts it afresh.
typedef std::vector<std::string> Lines;

// A 327-byte MIT media record on the wire (big-endian), from its format.
std::vector<uint8_t> WireRecord(uint32_t mediaId, const uint8_t key[16], uint16_t nameUnit) {
    // Bytes not set below stay zero. Numbers go in high byte first, so mediaId 0x0000FF01 becomes
    // 00 00 FF 01 at offsets 0 to 3. The last two bytes, 325 and 326, hold 0x1234, so a parser
    // that stops short or slips by a byte is noticed.
    std::vector<uint8_t> r(kMitMediaRecordSize, 0);
    r[0] = static_cast<uint8_t>(mediaId >> 24);
    r[1] = static_cast<uint8_t>(mediaId >> 16);
    r[2] = static_cast<uint8_t>(mediaId >> 8);
    r[3] = static_cast<uint8_t>(mediaId);
    r[12] = 0x00;
    r[13] = 50; // media kind
    std::memcpy(&r[16], key, 16);
    r[32] = 0xAB; // opaque bytes pass unchanged
    r[155] = static_cast<uint8_t>(nameUnit >> 8);
    r[156] = static_cast<uint8_t>(nameUnit);
    r[325] = 0x12;
    r[326] = 0x34;
    return r;
}

// Keys in wire order. The device object hands them on as a GUID with the first field's four bytes
// and the next two fields' two bytes each reversed, and the last eight bytes as they are. The
// bytes differ from one another, so a missed or wrong swap changes the result.
const uint8_t kKeyA[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                           0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
const uint8_t kKeyB[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The printer every test talks to; answers every attribute the operations ask for.
void ScriptPrinter() {
    // Operations that succeed in the tests depend on these answers, and several expected traces
    // and sizes are derived from them. A change here has to be carried into Operations and the
    // trace builders.
    fake_ndx::State& s = fake_ndx::S();
    s.ints["qelvo.PrinterStateAndReason"] = 0x00060002;
    s.ints["qelvo.KTXTestPrint2ExStatus"] = 4;
    s.ints["qelvo.KTXTestPrint2Status"] = 5;
    s.ints["qelvo.FirmVersion"] = 0x0123;
    s.ints["qelvo.SpectrophotometerState"] = 0;
    const char* settings[8] = {
        "qelvo.KTXcMediaHeadHeightValue",      "qelvo.KTXcMediaHeadHeightAuto",
        "qelvo.KTXcMediaAdsorptionPowerValue", "qelvo.KTXcMediaAdsorptionPowerAuto",
        "qelvo.KTXcMediaRollPaperCutValue",    "qelvo.KTXcMediaRollPaperCutAuto",
        "qelvo.KTXcMediaBoderlessPrintValue",  "qelvo.KTXcMediaInkDryingTimeValue"};
    // The values run from 0x110 to 0x117, so the bytes expected in CustomMediaSettings are 0x10 to
    // 0x17 in the order of this list. Each setting has its own value, which shows up two settings
    // read into each other's place.
    for (int i = 0; i < 8; ++i)
        s.ints[settings[i]] = 0x110 + i; // only the low byte is kept
    s.data["qelvo.MediaEditorHeadInfo"] = std::vector<uint8_t>(64, 0x64);
    s.data["qelvo.MediaEditorInfo2"] = std::vector<uint8_t>(kMitEntrySize, 0x58);
    s.data["qelvo.MultiSensorInfo"] = {1, 2, 3};
    s.data["qelvo.AcquireResource"] = {4, 5, 6, 7};
    // Two records of 327 bytes make a block of 654 bytes, the size that the traces name in the
    // second TicketGetData call. The ids 0xFF01 and 0xFF02 appear in the traces in decimal, as
    // 65281 and 65282.
    std::vector<uint8_t> mit = WireRecord(0x0000FF01, kKeyA, 0x0041);
    std::vector<uint8_t> second = WireRecord(0x0000FF02, kKeyB, 0x0042);
    mit.insert(mit.end(), second.begin(), second.end());
    s.data["qelvo.MitMediaInfo"] = mit;
    // The extra high bits check the narrowing: 0x10001 must come back as tray 1 and 0x101 as load
    // status 1. Tray 1 holds medium 0x10 with status 0, and tray 2 holds medium 0x20 with status
    // 1, so only the second counts as loaded.
    s.arrays["qelvo.KTXLoadedMediaTrayAlias"] = {0x10001, 2};
    s.arrays["qelvo.KTXLoadedMediaLoadStatus"] = {0, 0x101};
    s.arrays["qelvo.KTXLoadedMediaExMediumCode"] = {0x10, 0x20};
}

// The printer is owned here, so assigning a new Connect result to the same variable also deletes
// the earlier device object.
struct Connected {
    std::unique_ptr<CCommunicatePrinter> printer;
    size_t mark = 0; // log position after connecting
};

// A fresh library double, a device object connected by queue name, the session open when
// asked for. Handles count from 1: the address is P1, the first request's tickets T2, T3.
Connected Connect(bool openAdmin = true) {
    fake_ndx::Reset();
    ScriptPrinter();
    Connected c;
    c.printer.reset(new CCommunicatePrinter(fake_ndx::Table()));
    EXPECT_EQ(0, c.printer->ConnectByAddress("Queue 1"));
    if (openAdmin) {
        EXPECT_EQ(1, c.printer->OpenAdmin());
    }
    // Taken after the connection and session calls, so that LogFrom(mark) starts with the
    // operation's own first call.
    c.mark = fake_ndx::S().log.size();
    return c;
}

// Joins the parts in order. Operations that send several requests build their trace from one part
// per request, with ticket numbers going up by two: 2, 4, 6.
Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The shapes of a request as the library sees it, tickets t and t + 1.
Lines Tickets(int t) {
    return {"TicketDispose T" + std::to_string(t), "TicketDispose T" + std::to_string(t + 1)};
}
std::string Req(int t) {
    return "T" + std::to_string(t);
}
std::string Resp(int t) {
    return "T" + std::to_string(t + 1);
}
// The request ticket is filled completely before the response ticket is created, and the test
// compares the order exactly. Test prints pass AdminControlInfo as the send call; other writes use
// AdminSetInfo.
Lines Write(int t, const Lines& sets, const char* send = "AdminSetInfo") {
    Lines l = {"TicketCreate " + Req(t)};
    for (const std::string& s : sets)
        l.push_back("TicketSetSInt32 " + Req(t) + " " + s);
    l.push_back("TicketCreate " + Resp(t));
    l.push_back(std::string(send) + " S " + Req(t) + " " + Resp(t));
    return Concat({l, Tickets(t)});
}
Lines ReadInt(int t, const std::string& name) {
    return Concat({{"TicketCreate " + Req(t), "TicketSetAttribute " + Req(t) + " " + name + " 2",
                    "TicketCreate " + Resp(t), "AdminGetInfo S " + Req(t) + " " + Resp(t),
                    "TicketGetSInt32 " + Resp(t) + " " + name},
                   Tickets(t)});
}
// Data is fetched twice from the same response: first with a null buffer to learn the size, then
// with a buffer of that size. The two log lines differ, so the failure test can fail either call
// alone.
Lines ReadData(int t, const std::string& name, const std::string& size) {
    return Concat({{"TicketCreate " + Req(t), "TicketSetAttribute " + Req(t) + " " + name + " 8",
                    "TicketCreate " + Resp(t), "AdminGetInfo S " + Req(t) + " " + Resp(t),
                    "TicketGetData " + Resp(t) + " " + name + " null",
                    "TicketGetData " + Resp(t) + " " + name + " " + size},
                   Tickets(t)});
}
// Differs from ReadInt only in order: the response ticket exists before the attribute is set. The
// firmware version and spectrophotometer reads work this way, so after a refused Set there are
// already two tickets to dispose of.
Lines BothTicketsFirst(int t, const std::string& name) {
    return Concat(
        {{"TicketCreate " + Req(t), "TicketCreate " + Resp(t),
          "TicketSetAttribute " + Req(t) + " " + name + " 2",
          "AdminGetInfo S " + Req(t) + " " + Resp(t), "TicketGetSInt32 " + Resp(t) + " " + name},
         Tickets(t)});
}
// One request names all three arrays, and each array is then read and disposed of before the next
// is fetched. Arrays take their numbers from the same counter as tickets, so after T2 and T3 they
// are R4, R5 and R6. Two elements are read from each because ScriptPrinter supplies two.
Lines LoadedMediaTrace() {
    const char* arrays[3] = {"qelvo.KTXLoadedMediaTrayAlias", "qelvo.KTXLoadedMediaLoadStatus",
                             "qelvo.KTXLoadedMediaExMediumCode"};
    Lines l = {"TicketCreate T2"};
    for (const char* a : arrays)
        l.push_back(std::string("TicketSetAttribute T2 ") + a + " 258");
    l.push_back("TicketCreate T3");
    l.push_back("AdminGetInfo S T2 T3");
    for (int i = 0; i < 3; ++i) {
        const std::string r = "R" + std::to_string(4 + i);
        l.push_back(std::string("TicketGetArray T3 ") + arrays[i] + " " + r);
        l.push_back("ArrayGetCount " + r);
        l.push_back("ArrayGetSInt32 " + r + " 0");
        l.push_back("ArrayGetSInt32 " + r + " 1");
        l.push_back("ArrayDispose " + r);
    }
    return Concat({l, Tickets(2)});
}
// All eight values travel in one request and one response. The names must stay in the order in
// which the operation asks for them, since the log is compared line by line.
Lines CustomSettingsTrace() {
    const char* names[8] = {
        "qelvo.KTXcMediaHeadHeightValue",      "qelvo.KTXcMediaHeadHeightAuto",
        "qelvo.KTXcMediaAdsorptionPowerValue", "qelvo.KTXcMediaAdsorptionPowerAuto",
        "qelvo.KTXcMediaRollPaperCutValue",    "qelvo.KTXcMediaRollPaperCutAuto",
        "qelvo.KTXcMediaBoderlessPrintValue",  "qelvo.KTXcMediaInkDryingTimeValue"};
    Lines l = {"TicketCreate T2"};
    for (const char* n : names)
        l.push_back(std::string("TicketSetAttribute T2 ") + n + " 2");
    l.push_back("TicketCreate T3");
    l.push_back("AdminGetInfo S T2 T3");
    for (const char* n : names)
        l.push_back(std::string("TicketGetSInt32 T3 ") + n);
    return Concat({l, Tickets(2)});
}

// One row of the operation table. The trace starts from a fresh Connect with the session open, so
// its ticket numbers begin at T2. A row's run is called many times, once for each failable line as
// well as for the plain run, and must not depend on an earlier call.
struct OperationCase {
    const char* name;
    std::function<int(CCommunicatePrinter&)> run;
    int success;
    int failure; // any failed step, and no admin session
    Lines trace;
};

std::vector<OperationCase> Operations() {
    // Static because the lambdas use these variables without capturing them and run after this
    // function has returned. They are shared by all rows and keep their contents between runs.
    static uint8_t buffer[kMitEntrySize];
    static int32_t value;
    static uint32_t size;
    // Distinct values show which fields are sent: 1, 3, 5, 7 and 8 go out, while 2, 4 and 6, the
    // fields for the automatic settings, can be read but are not written.
    static CustomMediaSettings settings = {1, 2, 3, 4, 5, 6, 7, 8};
    return {
        {"GetPrinterState", [](CCommunicatePrinter& p) { return p.GetPrinterState(&value); }, 0,
         152, ReadInt(2, "qelvo.PrinterStateAndReason")},
        {"FixCustomMedia", [](CCommunicatePrinter& p) { return p.FixCustomMedia(0xFF01); }, 0, 152,
         Write(2, {"qelvo.KTXFixCustomMedia 65281"})},
        {"SetMediaTypeAndTray",
         [](CCommunicatePrinter& p) { return p.SetMediaTypeAndTray(7, 0x10003); }, 0, 152,
         Write(2, {"qelvo.KTXSetMediaType 7", "qelvo.KTXSetTrayAlias 3"})},
        {"SetCustomMediaSettings",
         [](CCommunicatePrinter& p) { return p.SetCustomMediaSettings(&settings); }, 0, 152,
         Write(2, {"qelvo.KTXSetcMediaHeadHeight 1", "qelvo.KTXSetcMediaAdsorptionPower 3",
                   "qelvo.KTXSetcMediaRollPaperCut 5", "qelvo.KTXSetcMediaBoderlessPrint 7",
                   "qelvo.KTXSetcMediaInkDryingTime 8"})},
        {"StartTestPrint", [](CCommunicatePrinter& p) { return p.StartTestPrint(); }, 0, 151,
         Write(2, {"qelvo.KTXTestPrint2 255"}, "AdminControlInfo")},
        {"StartTestPrintEx", [](CCommunicatePrinter& p) { return p.StartTestPrintEx(1); }, 0, 151,
         Write(2, {"qelvo.KTXTestPrint2Ex 142"}, "AdminControlInfo")},
        {"CancelTestPrintEx", [](CCommunicatePrinter& p) { return p.CancelTestPrintEx(3); }, 0, 151,
         Write(2, {"qelvo.KTXTestPrint2ExCancel 144"}, "AdminControlInfo")},
        {"GetTestPrintExStatus",
         [](CCommunicatePrinter& p) { return p.GetTestPrintExStatus(&value); }, 0, 151,
         ReadInt(2, "qelvo.KTXTestPrint2ExStatus")},
        {"GetTestPrintStatus", [](CCommunicatePrinter& p) { return p.GetTestPrintStatus(&value); },
         0, 151, ReadInt(2, "qelvo.KTXTestPrint2Status")},
        {"GetMediaEditorHeadInfo",
         [](CCommunicatePrinter& p) { return p.GetMediaEditorHeadInfo(buffer); }, 0, 151,
         ReadData(2, "qelvo.MediaEditorHeadInfo", "64")},
        {"AppointMediaType", [](CCommunicatePrinter& p) { return p.AppointMediaType(5, buffer); },
         0, 151,
         Concat({Write(2, {"qelvo.KTXAppointMediaTypeEx 5"}),
                 ReadData(4, "qelvo.MediaEditorInfo2", "5880")})},
        {"GetMitMediaInfo",
         [](CCommunicatePrinter& p) {
             // On success the result is the number of records, here 2, so failure needs a value
             // outside that range, -1.
             MitMediaRecordList list;
             return p.GetMitMediaInfo(list);
         },
         2, -1, ReadData(2, "qelvo.MitMediaInfo", "654")},
        {"AppointMediaByKey",
         [](CCommunicatePrinter& p) {
             // The second record's key in host form.
             const uint8_t host[16] = {4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16};
             // The medium is found by comparing keys in host form, so the wire key that begins 1,
             // 2, 3, 4 is looked up as 4, 3, 2, 1. Three requests follow in turn: read the list,
             // appoint the id found, 65282, and read its definition.
             GUID key;
             std::memcpy(&key, host, 16);
             return p.AppointMediaByKey(key, buffer);
         },
         0, 151,
         Concat({ReadData(2, "qelvo.MitMediaInfo", "654"),
                 Write(4, {"qelvo.KTXAppointMediaTypeEx 65282"}),
                 ReadData(6, "qelvo.MediaEditorInfo2", "5880")})},
        {"GetLoadedMedia",
         [](CCommunicatePrinter& p) {
             // The caller owns the array and frees it with delete[]. Starting from null keeps the
             // delete harmless when the call fails and leaves no array.
             LoadedMediaRecord* records = nullptr;
             int n = p.GetLoadedMedia(&records);
             delete[] records;
             return n;
         },
         2, -1, LoadedMediaTrace()},
        {"IsMediaLoaded", [](CCommunicatePrinter& p) { return p.IsMediaLoaded(2, 0x20); }, 0, 151,
         LoadedMediaTrace()},
        {"GetCustomMediaSettings",
         [](CCommunicatePrinter& p) {
             CustomMediaSettings s = {};
             return p.GetCustomMediaSettings(&s);
         },
         0, 151, CustomSettingsTrace()},
        {"GetMultiSensorInfo",
         [](CCommunicatePrinter& p) {
             // Reset because the variable is static and still holds the size from the previous
             // run. With a null buffer only the size is asked for, so the trace has a single
             // TicketGetData.
             size = 0;
             return p.GetMultiSensorInfo(nullptr, &size);
         },
         0, 151,
         Concat({{"TicketCreate T2", "TicketSetAttribute T2 qelvo.MultiSensorInfo 8",
                  "TicketCreate T3", "AdminGetInfo S T2 T3",
                  "TicketGetData T3 qelvo.MultiSensorInfo null"},
                 Tickets(2)})},
        {"AcquireResource",
         [](CCommunicatePrinter& p) {
             size = 0;
             return p.AcquireResource(nullptr, &size);
         },
         0, 151,
         Concat({{"TicketCreate T2", "TicketSetSInt32 T2 qelvo.AcquireResourceHandle 1048576",
                  "TicketSetAttribute T2 qelvo.AcquireResource 8", "TicketCreate T3",
                  "AdminGetInfo S T2 T3", "TicketGetData T3 qelvo.AcquireResource null"},
                 Tickets(2)})},
        {"GetFirmVersion", [](CCommunicatePrinter& p) { return p.GetFirmVersion(); }, 0x0123, -1,
         BothTicketsFirst(2, "qelvo.FirmVersion")},
        {"GetSpectrophotometerState",
         [](CCommunicatePrinter& p) { return p.GetSpectrophotometerState(); }, 0, 1,
         BothTicketsFirst(2, "qelvo.SpectrophotometerState")},
    };
}

// Picks the trace lines to be failed, by how they begin. TicketSet covers both integers and
// attributes, and TicketGet covers integers, data and arrays. Dispose calls and reads of array
// elements are left out, since the operations table gives no failure code for them.
bool Failable(const std::string& line) {
    for (const char* prefix : {"TicketCreate", "TicketSet", "AdminGetInfo", "AdminSetInfo",
                               "AdminControlInfo", "TicketGet"}) {
        if (line.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

TEST(DeviceRequests, EveryOperationSendsItsRequestAsTheLibrarySeesIt) {
    // Each operation gets its own Connect, because the ticket numbers in the traces hold only for
    // the first requests after connecting.
    for (const OperationCase& op : Operations()) {
        Connected c = Connect();
        EXPECT_EQ(op.success, op.run(*c.printer)) << op.name;
        EXPECT_THAT(fake_ndx::LogFrom(c.mark), ElementsAreArray(op.trace)) << op.name;
        EXPECT_TRUE(fake_ndx::S().liveTickets.empty()) << op.name;
        EXPECT_TRUE(fake_ndx::S().liveArrays.empty()) << op.name;
    }
}

// Each step that can fail is failed in turn: the operation's code, both tickets disposed
// of, and after a refused Set nothing is sent to the printer.
TEST(DeviceRequests, EveryFailedStepGivesTheOperationsCodeAndDisposesTheTickets) {
    for (const OperationCase& op : Operations()) {
        for (const std::string& line : op.trace) {
            if (!Failable(line))
                continue;
            Connected c = Connect();
            // The double fails the one call whose log line equals this text. The status 77 is none
            // of the operations' codes, so a library status passed straight through to the caller
            // would be caught.
            fake_ndx::S().failures[line] = 77;
            EXPECT_EQ(op.failure, op.run(*c.printer)) << op.name << " failing " << line;
            EXPECT_TRUE(fake_ndx::S().liveTickets.empty()) << op.name << " failing " << line;
            EXPECT_TRUE(fake_ndx::S().liveArrays.empty()) << op.name << " failing " << line;
            if (line.rfind("TicketSet", 0) == 0) {
                // Only the log from the refused Set onwards is searched. In an operation with
                // several requests an earlier one may rightly have been sent: AppointMediaType has
                // already sent T2 when a Set on T4 is refused.
                Lines log = fake_ndx::LogFrom(c.mark);
                auto failed = std::find(log.begin(), log.end(), line);
                for (auto it = failed; it != log.end(); ++it)
                    EXPECT_NE(0u, it->rfind("Admin", 0)) << op.name << " sent after " << line;
            }
        }
    }
}

// The address exists but no session is open. The empty log shows that the session is checked
// before the first ticket is created, and the result is the same code as for a failed step.
TEST(DeviceRequests, WithoutAdminSessionNothingIsCalled) {
    for (const OperationCase& op : Operations()) {
        Connected c = Connect(false);
        EXPECT_EQ(op.failure, op.run(*c.printer)) << op.name;
        EXPECT_TRUE(fake_ndx::LogFrom(c.mark).empty()) << op.name;
    }
}

TEST(DeviceRequests, EarlierRefusedSetNeverReachesThePrinter) {
    Connected c = Connect();
    // The refused call is the first of two, and below the third of five. If only the last Set's
    // status were looked at, the later success would hide the refusal and half a request would go
    // to the printer.
    fake_ndx::S().failures["TicketSetSInt32 T2 qelvo.KTXSetMediaType 7"] = 3;
    EXPECT_EQ(152, c.printer->SetMediaTypeAndTray(7, 3));
    EXPECT_TRUE(fake_ndx::S().written.empty());

    c = Connect();
    fake_ndx::S().failures["TicketSetSInt32 T2 qelvo.KTXSetcMediaRollPaperCut 5"] = 3;
    CustomMediaSettings s = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(152, c.printer->SetCustomMediaSettings(&s));
    EXPECT_TRUE(fake_ndx::S().written.empty());

    c = Connect();
    fake_ndx::S().failures["TicketSetSInt32 T2 qelvo.AcquireResourceHandle 1048576"] = 3;
    uint32_t size = 0;
    EXPECT_EQ(151, c.printer->AcquireResource(nullptr, &size));
    EXPECT_EQ(0u, size);

    c = Connect();
    // The same settings without a refusal do get through, with five values written, so the empty
    // results above come from the refusal.
    EXPECT_EQ(0, c.printer->SetCustomMediaSettings(&s));
    EXPECT_EQ(5u, fake_ndx::S().written.size());
    EXPECT_EQ(7, fake_ndx::S().written["qelvo.KTXSetcMediaBoderlessPrint"]);
}

// OpenAdmin returns 1 when it opens the session and 2 when one is already open, and the log shows
// no second AdminOpen. A failed CloseAdmin returns 0 and keeps the session, so it can be tried
// again; with no session left it returns 1. Disconnect disposes of the address before it closes
// the session.
TEST(DeviceAdmin, OpenTwiceThenCloseAndAFailedClose) {
    Connected c = Connect(false);
    EXPECT_EQ(1, c.printer->OpenAdmin());
    EXPECT_EQ(2, c.printer->OpenAdmin());
    EXPECT_TRUE(c.printer->IsAdminOpen());
    fake_ndx::S().failures["AdminClose S"] = 4;
    EXPECT_EQ(0, c.printer->CloseAdmin());
    EXPECT_TRUE(c.printer->IsAdminOpen());
    c.printer->Disconnect(); // closes again, and forgets the session whatever the result
    EXPECT_FALSE(c.printer->IsAdminOpen());
    EXPECT_FALSE(c.printer->HasAddress());
    EXPECT_STREQ("", c.printer->GetPrinterName());
    EXPECT_THAT(fake_ndx::LogFrom(c.mark), ElementsAre("AdminOpen P1 0", "AdminClose S",
                                                       "PrinterAddressDispose P1", "AdminClose S"));
    EXPECT_EQ(1, c.printer->CloseAdmin());
}

// A null name gives 184. After a failed connection the name is still stored though there is no
// address, so HasAddress, and not the name, tells whether the connection succeeded. A new attempt
// needs no Disconnect first.
TEST(DeviceConnection, QueueNameConnectionAndItsFailure) {
    fake_ndx::Reset();
    CCommunicatePrinter printer(fake_ndx::Table());
    EXPECT_EQ(184, printer.ConnectByAddress(nullptr));
    fake_ndx::S().failures["PrinterAddressCreate 0 Queue 2 0 0"] = 1;
    EXPECT_EQ(151, printer.ConnectByAddress("Queue 2"));
    EXPECT_FALSE(printer.HasAddress());
    EXPECT_STREQ("Queue 2", printer.GetPrinterName());
    EXPECT_EQ(0, printer.ConnectByAddress("Queue 3"));
    EXPECT_TRUE(printer.HasAddress());
    EXPECT_STREQ("Queue 3", printer.GetPrinterName());
}

TEST(DeviceMediaInfo, RecordCountFollowsTheBlockSize) {
    struct Case {
        size_t size;
        int records;
    };
    // A block cut inside a record is a failed read: its last medium would be lost unseen.
    for (const Case& k : {Case{654, 2}, Case{700, -1}, Case{0, 0}, Case{326, -1}}) {
        Connected c = Connect();
        std::vector<uint8_t> block(k.size, 0);
        fake_ndx::S().data["qelvo.MitMediaInfo"] = block;
        MitMediaRecordList list;
        MitMediaRecord kept = {};
        // A record already in the list must survive both a successful and a failed read, in first
        // place.
        kept.mediaId = 99;
        list.Add(kept);
        EXPECT_EQ(k.records, c.printer->GetMitMediaInfo(list)) << k.size;
        ASSERT_EQ(1 + std::max(k.records, 0), list.GetSize())
            << "the list is appended to, not cleared";
        EXPECT_EQ(99u, list[0].mediaId);
    }
}

TEST(DeviceMediaInfo, RecordsAreHandedOnInHostOrderWithTheKeySwapped) {
    Connected c = Connect();
    MitMediaRecordList list;
    ASSERT_EQ(2, c.printer->GetMitMediaInfo(list));
    const MitMediaRecord& r = list[0];
    EXPECT_EQ(0xFF01u, r.mediaId);
    EXPECT_EQ(50, r.mediaKind);
    // Wire bytes 00 11 22 33 become 33 22 11 00, which a little-endian host reads as Data1
    // 0x00112233. The pairs 44 55 and 66 77 are swapped, and the remaining eight bytes stay in
    // place.
    const uint8_t expectedKey[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                     0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(0, std::memcmp(&r.key, expectedKey, 16));
    EXPECT_EQ(0x00112233u, r.key.Data1);
    EXPECT_EQ(0xAB, r.bytes32[0]);
    EXPECT_EQ(0x0041, r.names[0][0]);
    // The element at index 5 of the 16-bit values that begin at offset 315 lies at 315 + 2 * 5 =
    // 325, where WireRecord put 12 34.
    EXPECT_EQ(0x1234, r.values315[5]);
}

TEST(DeviceMediaInfo, AppointByKeyFindsTheMediumOrReports203) {
    Connected c = Connect();
    std::vector<uint8_t> entry(kMitEntrySize, 0);
    GUID key;
    std::memcpy(&key, kKeyB, 16); // host form equals these bytes; no wire record has it
    EXPECT_EQ(203, c.printer->AppointMediaByKey(key, entry.data()));
    const uint8_t hostA[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                               0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    std::memcpy(&key, hostA, 16);
    EXPECT_EQ(0, c.printer->AppointMediaByKey(key, entry.data()));
    EXPECT_EQ(0xFF01, fake_ndx::S().written["qelvo.KTXAppointMediaTypeEx"]);
    EXPECT_EQ(std::vector<uint8_t>(kMitEntrySize, 0x58), entry);

    c = Connect();
    // The key is still the one found above, so only the empty list can cause the 203. No media is
    // reported as not found, not as a failed read.
    fake_ndx::S().data["qelvo.MitMediaInfo"].clear();
    EXPECT_EQ(203, c.printer->AppointMediaByKey(key, entry.data()));
}

TEST(DeviceMediaInfo, HeadAndDefinitionMustHaveTheirExactSizes) {
    // One byte too few and one too many are both refused with 151, and the caller's buffer keeps
    // its 0xEE filling, so nothing is copied before the size has been checked.
    for (size_t size : {63u, 65u}) {
        Connected c = Connect();
        fake_ndx::S().data["qelvo.MediaEditorHeadInfo"] = std::vector<uint8_t>(size, 0x64);
        uint8_t head[64];
        std::memset(head, 0xEE, sizeof head);
        EXPECT_EQ(151, c.printer->GetMediaEditorHeadInfo(head)) << size;
        EXPECT_EQ(std::vector<uint8_t>(64, 0xEE), std::vector<uint8_t>(head, head + 64));
    }
    Connected c = Connect();
    EXPECT_EQ(184, c.printer->GetMediaEditorHeadInfo(nullptr));
    uint8_t head[64] = {};
    EXPECT_EQ(0, c.printer->GetMediaEditorHeadInfo(head));
    EXPECT_EQ(0x64, head[63]);

    c = Connect();
    // The appointment is sent before the definition is read. This 151 therefore comes from the
    // short answer, after the printer has already been given medium 5.
    fake_ndx::S().data["qelvo.MediaEditorInfo2"] = std::vector<uint8_t>(kMitEntrySize - 1, 0x58);
    std::vector<uint8_t> entry(kMitEntrySize, 0);
    EXPECT_EQ(151, c.printer->AppointMediaType(5, entry.data()));
    EXPECT_EQ(std::vector<uint8_t>(kMitEntrySize, 0), entry);
    EXPECT_EQ(184, c.printer->AppointMediaType(5, nullptr));
}

TEST(DeviceSettings, ReadOfCustomSettingsFailsOnAnyMissingValue) {
    Connected c = Connect();
    fake_ndx::S().ints.erase("qelvo.KTXcMediaInkDryingTimeValue");
    CustomMediaSettings s;
    std::memset(&s, 0xEE, sizeof s);
    EXPECT_EQ(151, c.printer->GetCustomMediaSettings(&s));
    // The seven values before the missing one have been stored and the last byte keeps its
    // filling. After a 151 the structure may be partly overwritten and must not be used as a
    // whole.
    const uint8_t partial[8] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0xEE};
    EXPECT_EQ(0, std::memcmp(&s, partial, 8));

    // An earlier value that cannot be read fails the read too: its byte would be stale.
    c = Connect();
    fake_ndx::S().ints.erase("qelvo.KTXcMediaHeadHeightValue");
    std::memset(&s, 0xEE, sizeof s);
    EXPECT_EQ(151, c.printer->GetCustomMediaSettings(&s));
    EXPECT_EQ(0xEE, s.headHeight);
    // Reading goes on after a value that fails: the first byte keeps its filling while the last is
    // filled in. The failure has to be remembered until the end, as the later successes do not
    // cancel it.
    EXPECT_EQ(0x17, s.inkDryingTime);

    c = Connect();
    EXPECT_EQ(0, c.printer->GetCustomMediaSettings(&s));
    const uint8_t full[8] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    EXPECT_EQ(0, std::memcmp(&s, full, 8));
    // A null structure gives each operation's ordinary failure code here, 151 for the read and 152
    // for the write, not the 184 that the head and definition reads return.
    EXPECT_EQ(151, c.printer->GetCustomMediaSettings(nullptr));
    EXPECT_EQ(152, c.printer->SetCustomMediaSettings(nullptr));
}

TEST(DeviceTestPrint, KindCodesAndAnUnknownKind) {
    EXPECT_EQ(143, TestPrintKindCode(0));
    EXPECT_EQ(142, TestPrintKindCode(1));
    EXPECT_EQ(149, TestPrintKindCode(2));
    EXPECT_EQ(144, TestPrintKindCode(3));
    Connected c = Connect();
    // An unknown kind is not refused: it is sent to the printer as -1, and the call succeeds if
    // the library accepts it.
    EXPECT_EQ(0, c.printer->StartTestPrintEx(7));
    EXPECT_THAT(fake_ndx::S().controls, ElementsAre("qelvo.KTXTestPrint2Ex=-1"));
    int32_t status = 99;
    fake_ndx::S().ints.erase("qelvo.KTXTestPrint2Status");
    EXPECT_EQ(151, c.printer->GetTestPrintStatus(&status));
    // A failed read leaves the caller's variable as it was.
    EXPECT_EQ(99, status);
}

TEST(DeviceLoadedMedia, RecordsAndTheLoadedQuery) {
    Connected c = Connect();
    LoadedMediaRecord* records = nullptr;
    ASSERT_EQ(2, c.printer->GetLoadedMedia(&records));
    EXPECT_EQ(1, records[0].trayAlias); // low 16 bits
    EXPECT_EQ(0, records[0].loadStatus);
    EXPECT_EQ(2, records[1].trayAlias);
    EXPECT_EQ(1, records[1].loadStatus); // low 8 bits
    EXPECT_EQ(0x20, records[1].mediumCode);
    delete[] records;

    struct Case {
        uint16_t tray;
        int32_t code;
        int result;
    };
    for (const Case& k :
         {Case{0, 0, 0}, Case{2, 0x20, 0}, Case{1, 0, 176}, Case{0, 0x10, 176}, Case{3, 0, 176}}) {
        EXPECT_EQ(k.result, c.printer->IsMediaLoaded(k.tray, k.code)) << k.tray << " " << k.code;
    }
    fake_ndx::S().arrays["qelvo.KTXLoadedMediaLoadStatus"] = {0, 0};
    EXPECT_EQ(176, c.printer->IsMediaLoaded(0, 0));

    fake_ndx::S().arrays["qelvo.KTXLoadedMediaTrayAlias"].clear();
    // A pointer that is not null beforehand shows that a failed call clears it, so a caller can
    // pass it to delete[] without harm. An empty tray array counts as a failed read, which
    // IsMediaLoaded reports as 151 and not as the 176 for not loaded.
    records = reinterpret_cast<LoadedMediaRecord*>(&c); // must come back null
    EXPECT_EQ(-1, c.printer->GetLoadedMedia(&records));
    EXPECT_EQ(nullptr, records);
    EXPECT_EQ(151, c.printer->IsMediaLoaded(0, 0));

    // A shorter medium-code array limits the count.
    fake_ndx::S().arrays["qelvo.KTXLoadedMediaTrayAlias"] = {1, 2, 3};
    fake_ndx::S().arrays["qelvo.KTXLoadedMediaExMediumCode"] = {5};
    EXPECT_EQ(1, c.printer->GetLoadedMedia(&records));
    EXPECT_EQ(5, records[0].mediumCode);
    // Only one record is counted, yet the block has room for all three trays and the entry that
    // was not filled reads as zero. Callers go by the returned count.
    EXPECT_EQ(0, records[2].mediumCode);
    delete[] records;
}

TEST(DeviceMeasurements, BlocksAreReadInTwoRequests) {
    Connected c = Connect();
    // The first call, with a null buffer, gives the size, and the second fills a buffer of that
    // size. Each call is a complete request of its own, so the resource handle 0x100000 is sent
    // both times.
    uint32_t size = 0;
    ASSERT_EQ(0, c.printer->AcquireResource(nullptr, &size));
    ASSERT_EQ(4u, size);
    std::vector<uint8_t> block(size);
    EXPECT_EQ(0, c.printer->AcquireResource(block.data(), &size));
    EXPECT_THAT(block, ElementsAre(4, 5, 6, 7));
    EXPECT_EQ(0x100000, fake_ndx::S().written["qelvo.AcquireResourceHandle"]);
    size = 0;
    ASSERT_EQ(0, c.printer->GetMultiSensorInfo(nullptr, &size));
    EXPECT_EQ(3u, size);
    // Without a place for the size the call fails with 151, even when no data is asked for.
    EXPECT_EQ(151, c.printer->GetMultiSensorInfo(nullptr, nullptr));
}

} // namespace
