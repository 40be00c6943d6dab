/*
 * Jobs go through the free QRVA_ functions into a temporary file, which is read back, cut into
 * packets and compared with tables of expected bytes. RunJob drives one whole job in a fixed order
 * and hands the packets to Describe, FindAttribute or the test itself. The calls pass no job
 * handle between them, so the tests run one job at a time and close it before the next is set up.
 * The job-time tests need no file: they call QRVA_JobTimeFromItems directly and look at its eight
 * bytes.
 */
#include "qrvagen/QrvaWriter.h"

#include "tests/support/JobDecoding.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qg_test;

namespace {

// 2012-02-01 10:20:30 UTC, the clock of every job below.
constexpr std::time_t kNow = 1328091630;

// Runs a whole job: set-up, job packets, the stream `body` writes, the end packets.
std::vector<Packet> RunJob(QrvaJobItems items, const std::string& name,
                           const std::function<void()>& body = {}, Bytes* file = nullptr) {
    // The items are a copy, so setting the path here leaves the caller's own items as they were.
    items.OutFilePath = TempPath(name);
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function returning
    // packets cannot do.
    EXPECT_EQ(QRVA_SetupJobAttributes(items, kNow), 0);
    QRVA_WriteJobPackets();
    if (body)
        body();
    QRVA_FinishJob();
    QRVA_CloseJob();
    // Reading comes after the close, so that the comparison sees the finished file with its end
    // packets.
    const Bytes bytes = ReadAll(items.OutFilePath);
    if (file)
        *file = bytes;
    bool ok = false;
    // The split reports through ok whether the bytes divide into packets; without that check a
    // broken file could show up only as a puzzling difference in some later comparison.
    std::vector<Packet> packets = SplitPackets(bytes, &ok);
    EXPECT_TRUE(ok);
    return packets;
}

// "opcode:block-hex" of every packet, for comparison with the layout tables.
std::vector<std::string> Describe(const std::vector<Packet>& packets) {
    std::vector<std::string> out;
    for (const Packet& p : packets) {
        std::string s = std::to_string(p.opcode) + ":";
        // Two hex digits and the terminating zero need three of the four chars.
        char hex[4];
        for (uint8_t b : p.block) {
            std::snprintf(hex, sizeof hex, "%02X", b);
            s += hex;
        }
        out.push_back(s);
    }
    return out;
}

// The first two block bytes are the attribute id, high byte first: 08 6E is 2158. The size check
// comes before they are read, as blocks can be empty. The first match wins, and the pointer is
// good only as long as the caller's vector lives.
const Packet* FindAttribute(const std::vector<Packet>& packets, uint16_t opcode, uint16_t id) {
    for (const Packet& p : packets)
        if (p.opcode == opcode && p.block.size() >= 2 && (p.block[0] << 8 | p.block[1]) == id)
            return &p;
    return nullptr;
}

// Drops the two id bytes, which FindAttribute has made sure are there. A missing attribute gives
// an empty value, so the caller's comparison fails instead of reading through a null pointer.
Bytes Value(const Packet* p) {
    return p ? Bytes(p->block.begin() + 2, p->block.end()) : Bytes{};
}

// A job time given as 1 February 2012, 10:20:30.
QrvaJobItems GivenDate(int32_t isGmt) {
    QrvaJobItems items;
    items.JobTimeMode = 2;
    items.JobTimeIsGmt = isGmt;
    items.JobTimeDay = 1;
    items.JobTimeMonth = 2;
    items.JobTimeYear = 2012;
    items.JobTimeHour = 10;
    items.JobTimeMinute = 20;
    items.JobTimeSecond = 30;
    return items;
}

} // namespace

TEST(QrvaWriter, Version1JobPacketsByteForByte) {
    QrvaJobItems items;
    items.Version = 3; // anything but 2 is the version-1 layout
    items.JobName = "Test";
    items.JobImpressions = 2;
    items.JobTimeMode = 0; // no job time
    items.Medium = 7;
    items.MediumTypeEx = 0x1A2B;
    items.Quality = 0x104; // cut to its low byte
    items.InkDryingTime = 300;
    items.PrintingSuction = 2;
    items.PageInkDryingTime = 5;
    const std::vector<Packet> packets = RunJob(items, "v1.dat");
    // Each entry reads as opcode, colon, block. "18:07D40002" is opcode 18 with id 0x07D4 (2004)
    // and the value 2. Version 1 puts the job name and the impressions in packets of their own,
    // where version 2 gathers job attributes in one packet of opcode 107. The media edits follow
    // their sub-ids, 1 before 7, although the items above are set the other way round.
    const std::vector<std::string> expected = {
        "17:00011171010000000000000000",
        "18:0004"
        "0003"
        "04"
        "54657374", // JobName
        "18:07D4"
        "0002", // JobImpressions
        "20:00011559",
        "23:00011941",
        "24:002E7B0000",
        "24:07ED"
        "07FEFFFE"
        "0000000000000000"
        "03",              // Medium, version-1 end byte
        "24:08A6011A2B",   // MediumTypeEx
        "24:07FA04",       // Quality
        "24:08AA06",       // InkDryingType set by the time
        "24:08AB0000012C", // InkDryingTime
        "29:00000000400601"
        "01"
        "05", // media edit 1
        "29:00000000400601"
        "07"
        "02",                      // media edit 7
        "26:011B252D313233343558", // the last data packet: the exit
        "25:",
        "22:",
        "19:00",
    };
    EXPECT_EQ(Describe(packets), expected);
    // The block texts above leave out the packet heads, so the fixed head bytes are checked here.
    // A head has 20 bytes; 4 and 5 hold the opcode and 8 and 9 the block length, and the last ten
    // are zero in packets the writer builds itself.
    for (const Packet& p : packets) {
        EXPECT_EQ(Bytes(p.head.begin(), p.head.begin() + 3), (Bytes{0xCD, 0xCA, 0x10}));
        EXPECT_EQ(p.flags, 0);
        EXPECT_EQ(p.head[6], 0x00);
        EXPECT_EQ(p.head[7], 0x01);
        EXPECT_EQ(Bytes(p.head.begin() + 10, p.head.end()), Bytes(10, 0));
    }
}

TEST(QrvaWriter, TrayValuesByUnitAndAlias) {
    struct Case {
        int32_t unit, alias;
        Bytes value;
    } cases[] = {
        {11, -1, {0x01, 0x0B, 0x00, 0x00}},
        {2, -1, {0x01, 0x0D, 0x02, 0x00}},
        {2, 5, {0x01, 0x05, 0x00, 0x00}}, // the alias wins
        {-1, 201, {0x01, 0xC9, 0x00, 0x00}},
    };
    // Each value starts with 01. Alias 5 with unit 2 gives 05 00 00, with no trace of the unit's
    // 0D 02, and -1 stands for a unit or alias that is not given.
    for (const Case& c : cases) {
        QrvaJobItems items;
        items.JobImpressions = 1;
        items.TrayUnitID = c.unit;
        items.TrayAlias = c.alias;
        const auto packets = RunJob(items, "tray.dat");
        EXPECT_EQ(Value(FindAttribute(packets, 24, 2158)), c.value) << c.unit << " " << c.alias;
    }
}

TEST(QrvaWriter, Version2LayoutAndJobOctetsEqualTheFileSize) {
    QrvaJobItems items = GivenDate(1);
    items.Version = 2;
    items.JobImpressions = 1;
    items.JobName = "AB";
    items.JobStartExecutionMode = 1;
    items.COLMode = 3; // alone: one repetition of zeros
    items.Medium = 1;
    items.JobCopies = 3;
    items.JobCreatorID = 0x01020304;
    items.Calibration = 1;
    items.HeadHeight = 4;
    items.Plex = 1;
    items.JobImpressions2 = 9;
    items.SetJobOctets = 1;
    Bytes file;
    // The three bytes come out as "26:01414243": a data block starts with 01 and the stream
    // follows.
    const auto packets = RunJob(
        items, "v2.dat", [] { QRVA_WriteData(std::string("ABC")); }, &file);
    // In the 107 packet a count comes first, then entries of id, length and data. The COL entry's
    // length 000D is 13: one mode byte, a two-byte repetition count and ten bytes for the single
    // repetition. JobName's 0005 covers the 0003, the one-byte text length and the two letters.
    const std::vector<std::string> expected = {
        "107:0004"
        "00F0"
        "0001"
        "01" // JobStartExecutionMode
        "0130"
        "000D"
        "03"
        "0001"
        "00000000"
        "0000"
        "00000000" // COL
        "0004"
        "0005"
        "0003"
        "02"
        "4142" // JobName
        "0009"
        "0008"
        "7DC20B000A147530",        // JobTime
        "18:07D70003",             // JobCopies
        "29:00000000401101020304", // JobCreatorID
        "20:00000000",
        "21:07D70001",
        "23:00000000",
        "24:002E7B0000",
        "24:07D70001",
        "24:07ED"
        "01FEFFFE"
        "0000000000000000"
        "01", // Medium, version-2 end byte
        "29:00000000400601"
        "0E"
        "04",                // HeadHeight, media edit 14
        "29:00000000400B01", // Calibration
        "24:07DF01",         // Plex
        "26:01414243",
        "26:011B252D313233343558",
        "25:",
        "22:",
        "18:011300000009", // JobImpressions2
        "18:07D6" +
            [&] {
                // Eight digits and the terminating zero. The expected value is the size of the
                // file read back, so the number must also count its own packet and the closing
                // "19:00" written after it.
                char hex[9];
                std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(file.size()));
                return std::string(hex);
            }(),
        "19:00",
    };
    EXPECT_EQ(Describe(packets), expected);
    ASSERT_GE(packets.size(), 7u);
    // Counted from the end: the data "ABC", the exit, 25, 22, the two late attributes of opcode
    // 18, then 19. The seventh from last is therefore the data and the sixth from last the exit,
    // whose flag is clear because no data follows.
    EXPECT_EQ(packets[packets.size() - 7].flags, 0x02); // data before the last data packet
    EXPECT_EQ(packets[packets.size() - 6].flags, 0x00);
}

// Version 2: the media edits by sub-id in their order (1, 2, 3, 7, 9, 14), the calibration
// and path-mode methods, and a COL attribute of the main program's COLCount 0.
TEST(QrvaWriter, Version2MethodsAndColCount) {
    QrvaJobItems items;
    items.Version = 2;
    items.JobImpressions = 1;
    items.JobTimeMode = 0;
    items.COLMode = 1;
    items.COLCount = 0;
    items.COLHandle = 5;
    items.PageInkDryingTime = 11;
    items.BandInkDryingTime = 12;
    items.RollMediaTopBlank = 13;
    items.PrintingSuction = 17;
    items.CuttingSpeed = 19;
    items.HeadHeight = 24;
    items.RollMediaBottomBlank = 99; // version 1 only
    items.PaperThickness = 99;       // version 1 only
    items.Calibration = 2;
    items.SetPathMode = 3;
    const std::vector<std::string> got = Describe(RunJob(items, "v2m.dat"));
    ASSERT_GE(got.size(), 14u);
    // With neither a medium, copies nor a creator id set, six packets come before the edits: 107,
    // 20, 21, 23 and two of opcode 24. The slice then takes six media edits, the calibration and
    // the path mode. An edit written for one of the version-1 items would push the others out of
    // place and fail the comparison.
    const std::vector<std::string> edits(got.begin() + 6, got.begin() + 14);
    // The COL length is 3 here, one mode byte and a zero count: with no repetition, COLHandle 5
    // does not appear.
    EXPECT_EQ(got[0], "107:0001"
                      "0130"
                      "0003"
                      "01"
                      "0000"); // COL: mode 1, no repetition
    EXPECT_EQ(edits, (std::vector<std::string>{"29:0000000040060101"
                                               "0B",
                                               "29:0000000040060102"
                                               "0C",
                                               "29:0000000040060103"
                                               "0D",
                                               "29:0000000040060107"
                                               "11",
                                               "29:0000000040060109"
                                               "13",
                                               "29:000000004006010E"
                                               "18",
                                               "29:00000000400B02",
                                               "29:0000000040140"
                                               "3"}))
        << testing::PrintToString(got);
}

TEST(QrvaWriter, ClientJobIdAndLongTextsAreCut) {
    QrvaJobItems items;
    items.Version = 2;
    items.JobImpressions = 1;
    items.JobName = std::string(40, 'n');
    items.ClientJobIdGiven = 1;
    for (int i = 0; i < 16; ++i)
        items.ClientJobID_UUID[i] = static_cast<uint8_t>(i);
    items.ClientJobID_JobInfo = std::string(50, 'i');
    items.JobTimeMode = 0;
    const auto packets = RunJob(items, "client.dat");
    // The reference points into packets, which must outlive it.
    const Bytes& b = packets[0].block;
    ASSERT_EQ(packets[0].opcode, 107);
    EXPECT_EQ(b[1], 2); // two entries
    // JobName: id 4, length 35, 00 03, 32, 32 characters.
    EXPECT_EQ(Bytes(b.begin() + 2, b.begin() + 9), (Bytes{0x00, 0x04, 0x00, 35, 0x00, 0x03, 32}));
    // The client entry starts after the two-byte block header, JobName's four bytes of id and
    // length, and its 35 bytes of data, at offset 41. Its own length of 64 is the 16 UUID bytes
    // plus 48 characters, so the 50 given lose two.
    const size_t client = 2 + 4 + 35;
    EXPECT_EQ(Bytes(b.begin() + client, b.begin() + client + 4), (Bytes{0x01, 0x18, 0x00, 64}));
    EXPECT_EQ(b[client + 4 + 15], 15);
    EXPECT_EQ(Bytes(b.begin() + client + 20, b.end()), Bytes(48, 'i'));
}

TEST(QrvaWriter, RawPacketsGetOpcodeAndLengthAndGoInTheirPlace) {
    QrvaJobItems items;
    items.JobImpressions = 1;
    items.JobTimeMode = 0;
    QrvaRawPacket big;
    big.type = kQrvaRawDocumentAttribute;
    big.bytes.assign(300, 0xAB);
    big.bytes[0] = 0xCD;
    QrvaRawPacket method;
    method.type = kQrvaRawBinderMethod;
    // A 20-byte head and one block byte, EE. The 55 55 and 99 99 are deliberately wrong as opcode
    // and length: the writer must replace them with 29 and 1 and keep the rest of the head,
    // including the 07 in byte 3.
    method.bytes = {0xCD, 0xCA, 0x10, 0x07, 0x55, 0x55, 0x00, 0x01, 0x99, 0x99, 1,
                    2,    3,    4,    5,    6,    7,    8,    9,    10,   0xEE};
    QrvaRawPacket jobMethod = method; // version 1 writes no job methods
    jobMethod.type = kQrvaRawJobMethod;
    items.RawPackets = {big, method, jobMethod};
    Bytes file;
    const auto packets = RunJob(items, "raw.dat", {}, &file);
    // The order shows where each raw packet lands: the method after the binder start (20), the
    // attribute after the document start (23). A raw job method let through by mistake would add a
    // second 29.
    std::vector<uint16_t> opcodes;
    for (const Packet& p : packets)
        opcodes.push_back(p.opcode);
    // job start, 2004, binder start, the binder method, document start, 46, the raw
    // document attribute, the exit, the end packets.
    EXPECT_EQ(opcodes, (std::vector<uint16_t>{17, 18, 20, 29, 23, 24, 24, 26, 25, 22, 19}));
    const Packet& m = packets[3];
    EXPECT_EQ(m.head, (Bytes{0xCD, 0xCA, 0x10, 0x07, 0x00, 29, 0x00, 0x01, 0x00, 0x01,
                             1,    2,    3,    4,    5,    6,  7,    8,    9,    10}));
    const Packet& raw = packets[6];
    // 300 bytes less the 20 of the head leave 280, which is 0x0118, high byte first.
    EXPECT_EQ(raw.head[8], 0x01);
    EXPECT_EQ(raw.head[9], 0x18); // 280
    EXPECT_EQ(raw.head[5], 24);
    EXPECT_EQ(raw.block.size(), 280u);
}

// A packet without a whole head, or longer than its 16-bit length can say, cannot be sent as
// the parameter file gives it: the job is not set up.
TEST(QrvaWriter, RawPacketsThatCannotBeSentFailTheSetUp) {
    // The sizes sit on both sides of the limits: 19 is one byte short of a head, and 20 + 0xFFFF
    // is the longest block a 16-bit length can state, with 20 + 0x10000 one byte beyond it.
    struct Case {
        size_t size;
        const char* message; // nullptr: sent
    } cases[] = {
        {19, "TOO SMALL RAW-QRVA PACKET!: line 7.\n"},
        {20 + 0x10000, "TOO LARGE RAW-QRVA PACKET!: line 7.\n"},
        {20 + 0xFFFF, nullptr},
    };
    for (const Case& c : cases) {
        QrvaJobItems items;
        items.OutFilePath = TempPath("rawsize.dat");
        QrvaRawPacket packet;
        packet.type = kQrvaRawJobAttribute;
        packet.bytes.assign(c.size, 0x11);
        packet.line = 7;
        items.RawPackets = {packet};
        CapturedErrors errors("rawsize.txt");
        EXPECT_EQ(QRVA_SetupJobAttributes(items, kNow), c.message ? 1 : 0) << c.size;
        // The close runs after a refused set-up too, and before the text is compared, so it must
        // add no message of its own.
        QRVA_CloseJob();
        EXPECT_EQ(errors.Text(), c.message ? c.message : "") << c.size;
    }
}

TEST(QrvaWriter, DataPacketsAtTheBufferBoundary) {
    // A length counts the leading 01, so a full packet carries 0xFFFE stream bytes. One byte more
    // spills into a packet of length 2, while an exact multiple leaves no empty packet behind. The
    // final 10 is the 01 and the nine bytes of the exit sequence.
    struct Case {
        size_t count;
        std::vector<size_t> lengths; // data packet length fields
    } cases[] = {
        {0xFFFE, {0xFFFF, 10}},
        {0xFFFD, {0xFFFE, 10}},
        {0xFFFF, {0xFFFF, 2, 10}},
        {2 * 0xFFFE, {0xFFFF, 0xFFFF, 10}},
    };
    for (const Case& c : cases) {
        QrvaJobItems items;
        items.JobImpressions = 1;
        std::string stream(c.count, '\0');
        // Multiplying by 7 makes the low bytes run through all 256 values before they repeat, so
        // bytes lost or swapped at a packet's edge show in the comparison.
        for (size_t i = 0; i < stream.size(); ++i)
            stream[i] = static_cast<char>(i * 7);
        const auto packets = RunJob(items, "data.dat", [&] {
            // In pieces, as the VELA writers send it.
            for (size_t at = 0; at < stream.size(); at += 1000)
                QRVA_WriteData(stream.data() + at, std::min<size_t>(1000, stream.size() - at));
        });
        std::vector<size_t> lengths;
        std::vector<uint8_t> flags;
        for (const Packet& p : packets)
            if (p.opcode == 26) {
                lengths.push_back(p.block.size());
                flags.push_back(p.flags);
            }
        EXPECT_EQ(lengths, c.lengths) << c.count;
        // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an
        // empty list. Data packets carry 0x02 as long as another follows.
        for (size_t i = 0; i + 1 < flags.size(); ++i)
            EXPECT_EQ(flags[i], 0x02);
        EXPECT_EQ(flags.back(), 0x00);
        EXPECT_EQ(VelaStream(packets), stream + "\033%-12345X");
    }
}

TEST(QrvaWriter, JobTimePacking) {
    QrvaJobItems gmt = GivenDate(1);
    uint8_t t[8];
    ASSERT_TRUE(QRVA_JobTimeFromItems(gmt, 0, t));
    // 7D C2 is the year 0x7DC (2012) with the month 2 in the low four bits. 0B is day 1 shifted
    // left by three, plus weekday 3, Wednesday. Then come hour 10, minute 20 and 0x7530, which is
    // 30000: the 30 seconds in milliseconds. The clock argument 0 has no part in a given date.
    EXPECT_EQ(Bytes(t, t + 8), (Bytes{0x7D, 0xC2, 0x0B, 0x00, 0x0A, 0x14, 0x75, 0x30}));
    // 31 February is normalised to 2 March (a Friday).
    gmt.JobTimeDay = 31;
    ASSERT_TRUE(QRVA_JobTimeFromItems(gmt, 0, t));
    EXPECT_EQ(t[1], 0xC3);
    EXPECT_EQ(t[2], (2 << 3) | 5);
    // The current time: the clock's, in UTC; a Sunday is weekday 7.
    QrvaJobItems now;
    // Default items take the time from the clock argument, as mode 1 does below; mode 0 makes no
    // time and returns false.
    ASSERT_TRUE(QRVA_JobTimeFromItems(now, kNow + 4 * 86400, t)); // Sunday 5 February 2012
    EXPECT_EQ(t[2], (5 << 3) | 7);
    now.JobTimeMode = 1;
    ASSERT_TRUE(QRVA_JobTimeFromItems(now, kNow, t));
    EXPECT_EQ(Bytes(t, t + 8), (Bytes{0x7D, 0xC2, 0x0B, 0x00, 0x0A, 0x14, 0x75, 0x30}));
    now.JobTimeMode = 0;
    EXPECT_FALSE(QRVA_JobTimeFromItems(now, kNow, t));
}

// A date without GMT is the computer's local time: three hours east of UTC, 10:20:30 is
// 07:20:30 in the job.
TEST(QrvaWriter, LocalJobTimeIsTurnedIntoUtc) {
    // In a TZ string the sign is reversed: XYZ-3 is a zone three hours ahead of UTC. _tzset makes
    // the C library take up the change.
    _putenv("TZ=XYZ-3");
    _tzset();
    QrvaJobItems local = GivenDate(-1);
    uint8_t t[8];
    const bool made = QRVA_JobTimeFromItems(local, 0, t);
    local.JobTimeIsGmt = 1;
    uint8_t g[8];
    QRVA_JobTimeFromItems(local, 0, g);
    // The zone belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early and pass the zone on to later ones.
    _putenv("TZ=");
    _tzset();
    ASSERT_TRUE(made);
    EXPECT_EQ(Bytes(t, t + 8), (Bytes{0x7D, 0xC2, 0x0B, 0x00, 0x07, 0x14, 0x75, 0x30}));
    EXPECT_EQ(Bytes(g, g + 8), (Bytes{0x7D, 0xC2, 0x0B, 0x00, 0x0A, 0x14, 0x75, 0x30}));
}

TEST(QrvaWriter, AnOutputThatCannotBeOpenedIsReported) {
    QrvaJobItems items;
    items.JobImpressions = 1;
    // The folder does not exist, and opening a file for writing does not create one, so the open
    // fails.
    items.OutFilePath = TempPath("no-such-folder/job.dat");
    CapturedErrors errors("open.txt");
    EXPECT_EQ(QRVA_SetupJobAttributes(items, kNow), 1);
    EXPECT_EQ(errors.Text(), "ERROR!: Can't open the file \"" + items.OutFilePath + "\".\n");
    QRVA_CloseJob();
}
