// The media-definition jobs and the raw job as the library sees them: every byte of the
// packets each job sends, in the sends the job makes (the date-time value aside), written
// here from the packet tables; the refusals, and a job that is closed after a failed send.
#include "device/CommunicatePrinter.h"

#include "tests/device/FakeNdx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// Runs the media and raw jobs against a fake library table and compares what the fake received
// with packets built here independently. Packet frames one block; StartPackets, OneMediumStream
// and EndPackets build the parts of a media job in the order in which they go out. Connect clears
// the fake's shared state, so failures and send results are set after it, and Sends reads back the
// order, size and flag of the job calls. The date-time value is blanked in the received bytes
// before they are compared as a whole, as it changes with the clock.
typedef std::vector<uint8_t> Bytes;

void Add(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}
void AddText(Bytes& to, const char* text) {
    to.insert(to.end(), text, text + std::strlen(text));
}
// High byte first, whatever the byte order of the machine. Add32 builds on this by adding its
// upper half first: 5880 becomes 00 00 16 F8.
void Add16(Bytes& to, uint16_t v) {
    to.push_back(static_cast<uint8_t>(v >> 8));
    to.push_back(static_cast<uint8_t>(v));
}
void Add32(Bytes& to, uint32_t v) {
    Add16(to, static_cast<uint16_t>(v >> 16));
    Add16(to, static_cast<uint16_t>(v));
}

// One QRVA packet: CD CA 10, flags, opcode, 00 01, block length, ten zeros, the block.
Bytes Packet(uint16_t opcode, const Bytes& block, uint8_t flags = 0) {
    Bytes p = {0xCD, 0xCA, 0x10, flags};
    Add16(p, opcode);
    Add16(p, 1);
    // The length counts the block alone, not the 20 header bytes. It is 16 bits wide, so a block
    // may hold at most 65535 bytes.
    Add16(p, static_cast<uint16_t>(block.size()));
    // Ten bytes stand here so far; filling up to 20 must come before the block is added, and the
    // offsets in the tests count on this fixed header size.
    p.resize(20, 0);
    Add(p, block);
    return p;
}

// A text as the job names it: ASCII, or UTF-16 big-endian for the wide string set.
Bytes Text(const char* text, bool wide) {
    Bytes t;
    for (const char* c = text; *c; ++c) {
        // A zero before each character gives UTF-16 big-endian for ASCII input only. The result is
        // measured in bytes, so "MediaE" gives 12.
        if (wide)
            t.push_back(0);
        t.push_back(static_cast<uint8_t>(*c));
    }
    return t;
}

// Packets 1 to 9 of a media-definition job. dateAt receives where the 8-byte date-time
// value stands (left zero here).
Bytes StartPackets(const char* jobName, uint16_t jobCode, uint16_t ownerCode, size_t* dateAt) {
    // The job code alone decides how both texts are written, including the document owner's
    // further down, which carries ownerCode beside it.
    const bool wide = jobCode == 1000;
    const Bytes name = Text(jobName, wide);
    const Bytes owner = Text("Vellora desk app", wide);
    Bytes block = {0x00, 0x05, 0x00, 0xF0, 0x00, 0x01, 0x01};
    Add16(block, 0x0004);
    // The length covers what follows it: two bytes of code, one byte of text length and the text.
    // "CustomMedia::1" in ASCII gives 3 + 14 = 17.
    Add16(block, static_cast<uint16_t>(3 + name.size()));
    Add16(block, jobCode);
    // One byte that counts bytes, not characters, so a wide text can have at most 127 characters.
    block.push_back(static_cast<uint8_t>(name.size()));
    Add(block, name);
    Add16(block, 0x0006);
    Add16(block, static_cast<uint16_t>(3 + owner.size()));
    Add16(block, jobCode);
    block.push_back(static_cast<uint8_t>(owner.size()));
    Add(block, owner);
    // The last two bytes are the length, 8, of the date-time value, which must follow directly.
    // The offset is taken before the eight zeros are added; as this packet is the first, it is
    // also the offset within everything received.
    Add(block, {0x00, 0x0D, 0x00, 0x01, 0x04, 0x00, 0x09, 0x00, 0x08});
    *dateAt = 20 + block.size();
    block.resize(block.size() + 8, 0);

    Bytes all = Packet(0x6B, block);
    Add(all, Packet(0x12, {0x07, 0xD7, 0x00, 0x01}));
    Add(all, Packet(0x14, {0, 0, 0, 0}));
    Add(all, Packet(0x15, {0x07, 0xD7, 0x00, 0x01}));
    Add(all, Packet(0x17, {0, 0, 0, 0}));
    Bytes documentOwner = {0x08, 0x5C};
    Add16(documentOwner, ownerCode);
    documentOwner.push_back(static_cast<uint8_t>(owner.size()));
    Add(documentOwner, owner);
    Add(all, Packet(0x18, documentOwner));
    Add(all, Packet(0x18, {0x00, 0x2E, 0x7B, 0x00, 0x00}));
    Add(all, Packet(0x18, {0x07, 0xD7, 0x00, 0x01}));
    Add(all, Packet(0x18, {0x08, 0xA6, 0x01, 0xFF, 0xFE}));
    return all;
}

// Blocks of 0, 0 and 1 bytes make 20 + 20 + 21 = 61 bytes, the size of a media job's last send.
Bytes EndPackets() {
    Bytes all = Packet(0x19, {});
    Add(all, Packet(0x16, {}));
    Add(all, Packet(0x13, {0x00}));
    return all;
}

// The stream of one medium's definition, from its table.
Bytes OneMediumStream(const Bytes& entry, uint8_t layoutId, uint32_t mode) {
    Bytes s;
    // The number in the last command counts the bytes up to the closing escapes: 8 + 3 * 4 + 5880
    // = 5900. The three opening sequences themselves take 9 + 4 + 8 = 21 bytes.
    AddText(s, "\033%-12345X\033%0A\033$b5900W");
    Add(s, {0x09, layoutId, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00});
    Add32(s, 1);
    Add32(s, mode);
    Add32(s, 5880);
    Add(s, entry);
    AddText(s, "\033E\033%-12345X");
    return s;
}

// Since 7 * 256 is 0 in a byte, i * 7 alone would repeat every 256 bytes. The i >> 8 term
// stretches that to 65536, so a piece that is repeated, lost or out of place shows up in a
// comparison.
Bytes Pattern(size_t size, uint8_t seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

// Gives a connected printer over a freshly reset fake. Success is 0 for the connection but 1 for
// OpenAdmin. The checks are EXPECT, because ASSERT cannot be used in a function that returns a
// value.
std::unique_ptr<CCommunicatePrinter> Connect(bool openAdmin = true) {
    fake_ndx::Reset();
    std::unique_ptr<CCommunicatePrinter> printer(new CCommunicatePrinter(fake_ndx::Table()));
    EXPECT_EQ(0, printer->ConnectByAddress("Queue 1"));
    if (openAdmin) {
        EXPECT_EQ(1, printer->OpenAdmin());
    }
    return printer;
}

// Keeps only the log lines that start with "Job", so connection, session and ticket calls do not
// disturb the expected lists. A JobSend line gives the bytes offered, the flag, and whether a
// context pointer was passed (ctx or null).
std::vector<std::string> Sends() {
    std::vector<std::string> sends;
    for (const std::string& line : fake_ndx::S().log)
        if (line.compare(0, 3, "Job") == 0)
            sends.push_back(line);
    return sends;
}

// The received bytes with the date-time value blanked, so that they compare with a table.
Bytes WithoutDate(Bytes received, size_t dateAt) {
    // Input too short to hold the date is returned as it is, so a job that broke off early ends as
    // a mismatch and not as a write past the end.
    if (received.size() >= dateAt + 8)
        std::memset(received.data() + dateAt, 0, 8);
    return received;
}

// A UI language with the codes its packets must carry: jobCode beside both texts of the first
// packet, ownerCode beside the document owner.
struct LanguageCase {
    int language;
    uint16_t jobCode, ownerCode;
};

class OneMediumJob : public testing::TestWithParam<LanguageCase> {};

TEST_P(OneMediumJob, MatchesItsPacketTableByteForByte) {
    const LanguageCase c = GetParam();
    auto printer = Connect();
    printer->SetUiLanguage(c.language);
    const Bytes entry = Pattern(5880, 0x31);
    ASSERT_EQ(printer->SendMediaInfoJob(entry.data(), 0x2A, 1), 0);

    size_t dateAt = 0;
    const Bytes start = StartPackets("CustomMedia::1", c.jobCode, c.ownerCode, &dateAt);
    // A data block starts with one byte 01 before the stream, so this send has 20 + 1 + 5932 =
    // 5953 bytes.
    Bytes data = {0x01};
    Add(data, OneMediumStream(entry, 0x2A, 2));
    Bytes expected = start;
    Add(expected, Packet(0x1A, data));
    Add(expected, EndPackets());
    EXPECT_EQ(WithoutDate(fake_ndx::S().received, dateAt), expected);
    EXPECT_THAT(Sends(),
                ElementsAre("JobOpen", "JobSend J " + std::to_string(start.size()) + " 0 null",
                            "JobSend J 5953 0 null", "JobSend J 61 0 null", "JobClose"));
    // Right after the length command of the stream, as the printer reads it.
    const Bytes& got = fake_ndx::S().received;
    // The first 21 skipped below is the packet header with the 01 byte, the second the opening
    // escape sequences. The flag 1 given to the job appears as mode word 2, and 16 F8 is the entry
    // size 5880.
    const Bytes after = {0x09, 0x2A, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0x16, 0xF8};
    // Must stop the test when it fails, as the iterators below would otherwise run past the end.
    ASSERT_GE(got.size(), start.size() + 21 + 21 + after.size());
    EXPECT_EQ(Bytes(got.begin() + start.size() + 21 + 21,
                    got.begin() + start.size() + 21 + 21 + after.size()),
              after);
    // The date is the local time now: its year is this year.
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The year fills the upper 12 bits of the first two bytes: 7E 8C gives 0x7E8, which is 2024.
    EXPECT_EQ((got[dateAt] << 8 | got[dateAt + 1]) >> 4, now.wYear);
}

// Two ASCII cases that differ in the job code, and one with code 1000, which turns the texts into
// UTF-16.
INSTANTIATE_TEST_SUITE_P(Languages, OneMediumJob,
                         testing::Values(LanguageCase{2, 4, 3}, LanguageCase{1, 17, 3},
                                         LanguageCase{8, 1000, 1000}));

// Checks the builders above, not the library. The first block is 7 + 21 + 23 + 9 + 8 = 68 bytes,
// 88 with its header, and the other eight packets add 211.
TEST(MediaJobs, EnglishStartPacketsAreTheTablesSizes) {
    size_t dateAt = 0;
    // The table's own figures: 299 bytes in packets 1 to 9, the first of 88.
    EXPECT_EQ(StartPackets("CustomMedia::1", 4, 3, &dateAt).size(), 299u);
    EXPECT_EQ(dateAt, 80u);
    EXPECT_EQ(EndPackets().size(), 61u);
}

// The mode word is not the argument itself: flag 0 gives 1 here, while flag 1 gives 2 in the
// packet table test.
TEST(MediaJobs, ModeWordOneWithoutTheFlag) {
    auto printer = Connect();
    const Bytes entry = Pattern(5880, 0x02);
    ASSERT_EQ(printer->SendMediaInfoJob(entry.data(), 0x10, 0), 0);
    size_t dateAt = 0;
    const size_t startSize = StartPackets("CustomMedia::1", 4, 3, &dateAt).size();
    const Bytes& got = fake_ndx::S().received;
    const Bytes stream = OneMediumStream(entry, 0x10, 1);
    ASSERT_GE(got.size(), startSize + 21 + stream.size());
    EXPECT_EQ(Bytes(got.begin() + startSize + 21, got.begin() + startSize + 21 + stream.size()),
              stream);
}

TEST(MediaJobs, WholeMitGoesInTwelveDataPackets) {
    auto printer = Connect();
    printer->SetUiLanguage(8);
    Bytes head = Pattern(64, 0x40);
    // SendHeadInfoJob has no argument for the id, so the job must take it from this byte of the
    // head; it is expected again as the second byte after the length command.
    head[2] = 0x2B; // the MIT layout id
    const Bytes entries = Pattern(128 * 5880, 0x77);
    ASSERT_EQ(printer->SendHeadInfoJob(head.data(), entries.data()), 0);

    Bytes stream;
    // 4 leading bytes, the 64 of the head and 128 * 5880 = 752640 of entries make the 752708 in
    // the command.
    AddText(stream, "\033%-12345X\033%0A\033$b752708W");
    Add(stream, {0x04, 0x2B, 0x00, 0x00});
    Add(stream, head);
    Add(stream, entries);
    AddText(stream, "\033E\033%-12345X");
    ASSERT_EQ(stream.size(), 752742u);

    size_t dateAt = 0;
    Bytes expected = StartPackets("MediaE", 1000, 1000, &dateAt);
    std::vector<std::string> sends = {"JobOpen",
                                      "JobSend J " + std::to_string(expected.size()) + " 0 null"};
    // A full piece goes out as 65513 + 1 + 20 = 65534 bytes. Eleven of them cover 720643 bytes and
    // leave 32099 for the twelfth, which is sent as 32120.
    for (size_t at = 0; at < stream.size(); at += 65513) {
        const size_t n = std::min<size_t>(65513, stream.size() - at);
        Bytes block = {0x01};
        block.insert(block.end(), stream.begin() + at, stream.begin() + at + n);
        // Flag 02 stands on each data packet that another one follows; the last has 00.
        const bool last = at + n == stream.size();
        Add(expected, Packet(0x1A, block, last ? 0x00 : 0x02));
        sends.push_back("JobSend J " + std::to_string(n + 21) + " 0 null");
    }
    Add(expected, EndPackets());
    sends.push_back("JobSend J 61 0 null");
    sends.push_back("JobClose");
    ASSERT_EQ(sends.size(), 2u + 12u + 2u);
    EXPECT_EQ(sends[13], "JobSend J 32120 0 null");
    EXPECT_EQ(Sends(), sends);
    EXPECT_TRUE(WithoutDate(fake_ndx::S().received, dateAt) == expected);
    // "MediaE" in UTF-16 big-endian: its 12 bytes, under the wide string set.
    const Bytes& got = fake_ndx::S().received;
    // Offset 27 is the 20-byte header plus the 7 bytes before this field. 00 0F is 3 + 12, and 03
    // E8 is the code 1000.
    const Bytes name = {0x00, 0x04, 0x00, 0x0F, 0x03, 0xE8, 12,  0, 'M', 0,
                        'e',  0,    'd',  0,    'i',  0,    'a', 0, 'E'};
    EXPECT_EQ(Bytes(got.begin() + 27, got.begin() + 27 + name.size()), name);
}

TEST(MediaJobs, RefusedWithoutSessionOrBuffersBeforeAnyJob) {
    const Bytes entry(5880, 1), head(64, 2), entries(128 * 5880, 3);
    auto noSession = Connect(false);
    EXPECT_EQ(noSession->SendMediaInfoJob(entry.data(), 0x10, 1), 152);
    EXPECT_EQ(noSession->SendHeadInfoJob(head.data(), entries.data()), 152);
    auto printer = Connect();
    EXPECT_EQ(printer->SendHeadInfoJob(nullptr, entries.data()), 152);
    EXPECT_EQ(printer->SendHeadInfoJob(head.data(), nullptr), 152);
    EXPECT_EQ(printer->SendMediaInfoJob(nullptr, 0x10, 1), 152);
    EXPECT_TRUE(Sends().empty());
    // Session and buffers are good now and the open itself fails. The library's 9 is turned into
    // 152, and no JobClose follows, since no job was opened.
    fake_ndx::S().failures["JobOpen"] = 9;
    EXPECT_EQ(printer->SendMediaInfoJob(entry.data(), 0x10, 1), 152);
    EXPECT_THAT(Sends(), ElementsAre("JobOpen"));
}

// The three sends are the start packets, the data and the end packets. If the second fails, the
// log holds the open, two sends and the close, so failing + 2 = 4 lines.
TEST(MediaJobs, AFailedSendStopsTheJobAndClosesIt) {
    for (int failing = 1; failing <= 3; ++failing) {
        auto printer = Connect();
        fake_ndx::S().sendResult = [failing](int call) { return call == failing ? 5 : 0; };
        const Bytes entry(5880, 1);
        EXPECT_EQ(printer->SendMediaInfoJob(entry.data(), 0x10, 1), 152) << failing;
        const std::vector<std::string> sends = Sends();
        ASSERT_EQ(sends.size(), static_cast<size_t>(failing) + 2) << failing;
        EXPECT_EQ(sends.back(), "JobClose");
    }
}

// The printer takes a job at its close: every job whose close failed was not sent.
TEST(MediaJobs, AJobWhoseCloseFailedIsAFailedSend) {
    const Bytes entry(5880, 1), head(64, 2), entries(128 * 5880, 3), raw(10, 4);
    auto printer = Connect();
    // All sends succeed here, so the close alone makes the result a failure: 152 for the media
    // jobs, -1 for the raw job.
    fake_ndx::S().failures["JobClose"] = 7;
    EXPECT_EQ(printer->SendMediaInfoJob(entry.data(), 0x10, 1), 152);
    EXPECT_EQ(printer->SendHeadInfoJob(head.data(), entries.data()), 152);
    EXPECT_EQ(printer->SendRawJob(10, raw.data()), -1);
}

// A job size with the complete list of job calls expected for it.
struct RawCase {
    uint32_t size;
    std::vector<std::string> sends;
};

// Names the case by its size, so that the test's name is the same in every run.
void PrintTo(const RawCase& c, std::ostream* os) {
    *os << c.size << " bytes";
}

class RawJob : public testing::TestWithParam<RawCase> {};

TEST_P(RawJob, GoesInPiecesOfAtMost0xFFFFWithTheLastPieceFlag) {
    const RawCase c = GetParam();
    auto printer = Connect(false); // a raw job needs only the address
    const Bytes job = Pattern(c.size, 0x5A);
    EXPECT_EQ(printer->SendRawJob(c.size, job.data()), 0);
    EXPECT_EQ(Sends(), c.sends);
    EXPECT_TRUE(fake_ndx::S().received == job);
}

// Flag 1 goes with a piece shorter than 65535 bytes. 131070 is exactly two full pieces, both with
// flag 0; one byte more adds a third piece with flag 1; an empty job is opened and closed without
// a send.
INSTANTIATE_TEST_SUITE_P(Sizes, RawJob,
                         testing::Values(RawCase{131070,
                                                 {"JobOpen", "JobSend J 65535 0 ctx",
                                                  "JobSend J 65535 0 ctx", "JobClose"}},
                                         RawCase{131071,
                                                 {"JobOpen", "JobSend J 65535 0 ctx",
                                                  "JobSend J 65535 0 ctx", "JobSend J 1 1 ctx",
                                                  "JobClose"}},
                                         RawCase{10, {"JobOpen", "JobSend J 10 1 ctx", "JobClose"}},
                                         RawCase{0, {"JobOpen", "JobClose"}}));

TEST(MediaJobs, RawJobFailuresAreMinusOneAndAnOpenJobIsClosed) {
    auto printer = Connect(false);
    const Bytes job(70000, 7);
    // 70000 bytes split into 65535 and 4465, so the failing second call is also the one with flag
    // 1.
    fake_ndx::S().sendResult = [](int call) { return call == 2 ? 4 : 0; };
    EXPECT_EQ(printer->SendRawJob(70000, job.data()), -1);
    EXPECT_THAT(Sends(), ElementsAre("JobOpen", "JobSend J 65535 0 ctx", "JobSend J 4465 1 ctx",
                                     "JobClose"));
    auto refused = Connect(false);
    fake_ndx::S().failures["JobOpen"] = 3;
    EXPECT_EQ(refused->SendRawJob(70000, job.data()), -1);
    EXPECT_THAT(Sends(), ElementsAre("JobOpen"));
    // Never given an address, so the job fails even though the table is bound.
    CCommunicatePrinter unconnected(fake_ndx::Table());
    EXPECT_EQ(unconnected.SendRawJob(3, job.data()), -1);
}

} // namespace

namespace {

TEST(MediaJobs, AJobWaitThatCannotBeSetUpIsAFailure) {
    auto printer = Connect();
    // The key spells out one attribute call with its arguments, so only that call fails.
    // WaitForJobs must then still free the tickets it had created.
    fake_ndx::S().failures["TicketSet2ClassAttribute T2 qelvo.JobList qelvo.JobHandleCount 2"] = 6;
    int32_t a = 0, b = 0;
    EXPECT_EQ(printer->WaitForJobs(&a, &b, 5, nullptr), 152);
    EXPECT_TRUE(fake_ndx::S().liveTickets.empty());
}

} // namespace
