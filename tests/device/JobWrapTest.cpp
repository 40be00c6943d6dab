// The QRVA job wrapper's packets byte for byte, its date checks, the data split, the
// refusal of lists too long for their length fields, and the UTF-16 conversion.
#include "device/JobWrap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using testing::ElementsAreArray;

namespace {

typedef std::vector<uint8_t> Bytes;

// A packet from the framing's definition: 20-byte header, then the block.
Bytes Packet(uint16_t opcode, const Bytes& block, uint8_t flags = 0) {
    // Opcode and block length are big-endian, at bytes 4 and 8, with the flags at byte 3. The ten
    // bytes not listed are filled with zeros by the resize.
    Bytes p = {0xCD,
               0xCA,
               0x10,
               flags,
               static_cast<uint8_t>(opcode >> 8),
               static_cast<uint8_t>(opcode),
               0x00,
               0x01,
               static_cast<uint8_t>(block.size() >> 8),
               static_cast<uint8_t>(block.size())};
    p.resize(20, 0);
    p.insert(p.end(), block.begin(), block.end());
    return p;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Both calls of the size protocol; the packets, or the result of a refusal.
int Build(int (*builder)(const JobWrapHeader*, uint8_t*, uint32_t*), const JobWrapHeader& h,
          Bytes& out) {
    // The size query must answer 103 and the size needed. Any other result is handed back as it
    // is, with out untouched.
    uint32_t size = 0;
    int r = builder(&h, nullptr, &size);
    if (r != 103)
        return r;
    // A guard zone behind the buffer must stay untouched.
    out.assign(size + 16, 0xA5);
    // The second call gets exactly the size reported, so a builder whose query and writing pass
    // disagree fails here.
    uint32_t capacity = size;
    r = builder(&h, out.data(), &capacity);
    EXPECT_EQ(size, capacity);
    for (size_t i = size; i < out.size(); ++i)
        EXPECT_EQ(0xA5, out[i]) << "written past the buffer at " << i;
    // Cuts the guard zone off, so that out can be compared directly with the expected packets.
    out.resize(size);
    return r;
}

JobWrapHeader Fresh() {
    JobWrapHeader h;
    // JobWrapCreate looks at the state already in the header and can refuse it with 105, so the
    // memory must not hold leftovers.
    std::memset(&h, 0, sizeof h);
    EXPECT_EQ(0, JobWrapCreate(&h));
    return h;
}

TEST(JobWrap, StartPacketsOfAFreshHeaderWithAJobName) {
    JobWrapHeader h = Fresh();
    std::memcpy(h.jobName, "MyJob1", 6);
    h.dateMode = -1;
    Bytes out;
    ASSERT_EQ(0, Build(JobWrapBuildStart, h, out));
    // The first block starts with 00 02 and holds two elements: 0x0004 of length 9, which is 00
    // 03, the name's length 6 and its six characters, and 0x0006 of length 3 with an empty text.
    // With dateMode -1 no date element follows.
    const Bytes expected = Join({
        Packet(0x6B, {0x00, 0x02, 0x00, 0x04, 0x00, 0x09, 0x00, 0x03, 0x06, 'M',  'y',
                      'J',  'o',  'b',  '1',  0x00, 0x06, 0x00, 0x03, 0x00, 0x03, 0x00}),
        Packet(0x14, {0, 0, 0, 0}), Packet(0x15, {0x07, 0xD7, 0x00, 0x01}),
        Packet(0x17, {0, 0, 0, 0}),
        Packet(0x18, {0x08, 0x5C, 0x00, 0x03, 0x00}), // 2140: empty document owner
        Packet(0x18, {0x00, 0x2E, 0x7B, 0x00, 0x00}), // 46 with its default 123
        Packet(0x18, {0x07, 0xD7, 0x00, 0x01}),       // 2007
        Packet(0x18, {0x08, 0xA6, 0x01, 0xFF, 0xFE}), // 2214, always
    });
    EXPECT_THAT(out, ElementsAreArray(expected));
}

TEST(JobWrap, EndPacketsAndTheirOptionalAttributes) {
    JobWrapHeader h = Fresh();
    Bytes out;
    ASSERT_EQ(0, Build(JobWrapBuildEnd, h, out));
    // Three 20-byte headers and the single block byte of the last packet.
    EXPECT_EQ(61u, out.size());
    EXPECT_THAT(out,
                ElementsAreArray(Join({Packet(0x19, {}), Packet(0x16, {}), Packet(0x13, {0x00})})));
    // Each optional attribute gets its own 0x12 packet between 0x16 and 0x13: 0x0113 with endValue
    // and 0x07D6, which is 2006, with endValue2006, both values big-endian. Left at zero, as
    // above, they add no packets.
    h.endKind = 2;
    h.endValue = 0x01020304;
    h.endValue2006 = 9;
    ASSERT_EQ(0, Build(JobWrapBuildEnd, h, out));
    EXPECT_THAT(
        out, ElementsAreArray(
                 Join({Packet(0x19, {}), Packet(0x16, {}), Packet(0x12, {0x01, 0x13, 1, 2, 3, 4}),
                       Packet(0x12, {0x07, 0xD6, 0, 0, 0, 9}), Packet(0x13, {0x00})})));
    // An unknown kind is refused during the size query, before a buffer is involved.
    h.endKind = 3;
    uint32_t size = 0;
    EXPECT_EQ(1005, JobWrapBuildEnd(&h, nullptr, &size));
}

TEST(JobWrap, DateTimeValueOfALocalTime) {
    JobWrapHeader h = Fresh();
    h.dateMode = 2;
    h.year = 2024;
    h.month = 3;
    h.day = 10;
    h.hour = 14;
    h.minute = 5;
    h.second = 9;
    Bytes out;
    ASSERT_EQ(0, Build(JobWrapBuildStart, h, out));
    // The date element closes the job attribute block: 00 09, length 8, the value.
    const Bytes tail = {0x00, 0x09, 0x00, 0x08, 0x7E, 0x83, 0x57, 0x00, 0x0E, 0x05, 0x23, 0x28};
    const size_t blockLength = (out[8] << 8) | out[9];
    ASSERT_GE(blockLength, tail.size());
    EXPECT_EQ(tail,
              Bytes(out.begin() + 20 + blockLength - tail.size(), out.begin() + 20 + blockLength));
}

TEST(JobWrap, HeaderChecks) {
    struct Case {
        int16_t mode, year, month, day, hour, minute, second;
        int result;
    };
    // Modes 2 and 3 have their date checked, modes -1 and 1 pass with all fields zero, and mode 4
    // is refused. The accepted range is probed at its edges: midnight of 2 January 1970 and of 7
    // February 2036 pass, noon of 1 January 1970 and one second past the upper edge give 1014. The
    // 29th of February passes in 2024 but not in 2023.
    const Case cases[] = {
        {2, 2023, 2, 29, 0, 0, 0, 1012}, {2, 2024, 2, 29, 0, 0, 0, 0},
        {3, 2036, 2, 7, 0, 0, 1, 1014},  {3, 2036, 2, 7, 0, 0, 0, 0},
        {2, 1970, 1, 1, 12, 0, 0, 1014}, {2, 1970, 1, 2, 0, 0, 0, 0},
        {2, 2024, 4, 31, 0, 0, 0, 1012}, {2, 2024, 13, 1, 0, 0, 0, 1013},
        {2, 2024, 1, 0, 0, 0, 0, 1012},  {2, 2037, 1, 1, 0, 0, 0, 1014},
        {2, 2024, 1, 1, 24, 0, 0, 1015}, {2, 2024, 1, 1, 0, 60, 0, 1016},
        {2, 2024, 1, 1, 0, 0, 60, 1017}, {4, 2024, 1, 1, 0, 0, 0, 1011},
        {-1, 0, 0, 0, 0, 0, 0, 0},       {1, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        JobWrapHeader h = Fresh();
        h.dateMode = c.mode;
        h.year = c.year;
        h.month = c.month;
        h.day = c.day;
        h.hour = c.hour;
        h.minute = c.minute;
        h.second = c.second;
        EXPECT_EQ(c.result, JobWrapValidate(&h)) << c.year << "-" << c.month << "-" << c.day << " "
                                                 << c.hour << ":" << c.minute << ":" << c.second;
    }
    JobWrapHeader h = Fresh();
    std::memset(h.jobName, 'j', 33);
    EXPECT_EQ(1001, JobWrapValidate(&h));
    h = Fresh();
    std::memset(h.documentName, 'd', 129);
    EXPECT_EQ(1006, JobWrapValidate(&h));
    h = Fresh();
    std::memset(h.jobOwner, 'o', 33);
    EXPECT_EQ(1002, JobWrapValidate(&h));
    h = Fresh();
    h.documentOwnerStringSet = 1000;
    std::memset(h.documentOwner, 'w', 34); // UTF-16: 34 bytes before a zero pair
    EXPECT_EQ(1004, JobWrapValidate(&h));
}

TEST(JobWrap, HeaderStates) {
    JobWrapHeader h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.stateWord, "  M1", 4);
    uint32_t size = 0;
    EXPECT_EQ(105, JobWrapCreate(&h));
    EXPECT_EQ(105, JobWrapBuildStart(&h, nullptr, &size));
    EXPECT_EQ(104, JobWrapCreate(nullptr));
    h = Fresh();
    EXPECT_EQ(104, JobWrapBuildStart(&h, nullptr, nullptr));
    // A null buffer is a size query only when the size is 0; with a size of 10 the arguments
    // contradict each other.
    size = 10;
    EXPECT_EQ(104, JobWrapBuildStart(&h, nullptr, &size));
    // After the release, a second release and both builders return 101.
    EXPECT_EQ(0, JobWrapRelease(&h));
    EXPECT_EQ(101, JobWrapRelease(&h));
    size = 0;
    EXPECT_EQ(101, JobWrapBuildStart(&h, nullptr, &size));
    EXPECT_EQ(101, JobWrapBuildEnd(&h, nullptr, &size));
}

TEST(JobWrap, SplitDataInPacketsOfTheCapacity) {
    JobWrapHeader h = Fresh();
    // 100,000 bytes need two packets. The pattern repeats every 251 bytes, which shares no factor
    // with powers of two, so data taken from a wrong offset shows in the comparison.
    Bytes stream(100000);
    for (size_t i = 0; i < stream.size(); ++i)
        stream[i] = static_cast<uint8_t>(i % 251);
    const uint8_t* next = stream.data();
    uint32_t remaining = static_cast<uint32_t>(stream.size());
    Bytes packet(65534);
    // Of 65,534 bytes, 20 go to the header and one to the 0x01 before the data, which leaves
    // 65,513 for the stream.
    uint32_t size = 65534;
    // 9001 says that data remains, and the packet's flag byte is 0x02 to match. next and remaining
    // are moved on for the following call.
    ASSERT_EQ(9001, JobWrapSplitData(&h, &next, &remaining, packet.data(), &size, 1));
    EXPECT_EQ(65534u, size);
    EXPECT_EQ(0x02, packet[3]);
    EXPECT_EQ(0x1A, packet[5]);
    EXPECT_EQ(65514, (packet[8] << 8) | packet[9]); // 65,513 bytes and the 0x01
    EXPECT_EQ(0x01, packet[20]);
    EXPECT_EQ(0, std::memcmp(&packet[21], stream.data(), 65513));
    size = 65534;
    ASSERT_EQ(0, JobWrapSplitData(&h, &next, &remaining, packet.data(), &size, 1));
    // The rest is 100,000 - 65,513 = 34,487 bytes, plus 21 gives 34,508. As the last packet it has
    // flags 0 and the result is 0.
    EXPECT_EQ(34508u, size);
    EXPECT_EQ(0x00, packet[3]);
    EXPECT_EQ(0, std::memcmp(&packet[21], stream.data() + 65513, 34487));
    EXPECT_EQ(0u, remaining);
    EXPECT_EQ(stream.data() + stream.size(), next);

    // 21 bytes hold the header and the 0x01 but no data, so they are as useless as none. The size
    // reported is that of the largest packet, 65,535 + 20, whatever remains of the stream.
    for (uint32_t capacity : {0u, 21u}) {
        size = capacity;
        EXPECT_EQ(103, JobWrapSplitData(&h, &next, &remaining, packet.data(), &size, 1));
        EXPECT_EQ(65555u, size);
    }
    size = 100;
    EXPECT_EQ(104, JobWrapSplitData(&h, nullptr, &remaining, packet.data(), &size, 1));
}

// The item list is the one element whose length the header decides; a count that would
// not fit the 16-bit lengths is refused, and any list that fits is written whole.
TEST(JobWrap, ItemListsTooLongForTheirLengthFieldsAreRefused) {
    struct Case {
        int16_t count;
        int result;
    };
    // Items take 10 bytes each. With 6551 the block is 2 + 7 + 65,510 + 14 = 65,533 bytes and fits
    // 16 bits; with 6552 it would be 65,543. The list's own length, 65,523, would still fit then,
    // so the block is what sets the limit.
    for (const Case& c :
         {Case{1000, 0}, Case{6551, 0}, Case{6552, 103}, Case{32767, 103}, Case{-1, 103}}) {
        JobWrapHeader h = Fresh();
        h.dateMode = -1;
        h.listKind = 1;
        h.itemCount = c.count;
        h.itemValue1 = 0x11223344;
        h.itemValue2 = 0x5566;
        h.itemValue3 = 0x778899AA;
        Bytes out;
        uint32_t size = 0;
        if (c.result != 0) {
            // A size query also answers 103, so it is the size left at 0 that marks this as a
            // refusal.
            EXPECT_EQ(c.result, JobWrapBuildStart(&h, nullptr, &size)) << c.count;
            EXPECT_EQ(0u, size) << c.count;
            continue;
        }
        ASSERT_EQ(0, Build(JobWrapBuildStart, h, out)) << c.count;
        const size_t blockLength = (out[8] << 8) | out[9];
        // Two leading bytes, the list's id and length (4), its kind and count (3), the items, then
        // two elements of 7 bytes with empty texts.
        EXPECT_EQ(2 + 4 + 3 + 10u * c.count + 7 + 7, blockLength);
        // The list: element 0x0130, its length, the kind, the count, the last item.
        EXPECT_EQ(0x01, out[22]);
        EXPECT_EQ(0x30, out[23]);
        EXPECT_EQ(3 + 10 * c.count, (out[24] << 8) | out[25]);
        const size_t lastItem = 20 + 2 + 4 + 3 + 10 * (c.count - 1);
        // The three item values in order, big-endian, of 4, 2 and 4 bytes.
        const Bytes item = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};
        EXPECT_EQ(item, Bytes(out.begin() + lastItem, out.begin() + lastItem + 10));
    }
}

TEST(JobWrap, TooSmallBufferGetsNothingBeyondItsEnd) {
    JobWrapHeader h = Fresh();
    h.dateMode = -1;
    // The builder is told of 40 bytes; the 16 behind them must keep their fill.
    Bytes out(40 + 16, 0xA5);
    uint32_t size = 40;
    EXPECT_EQ(103, JobWrapBuildStart(&h, out.data(), &size));
    EXPECT_EQ(Bytes(16, 0xA5), Bytes(out.begin() + 40, out.end()));
    EXPECT_GT(size, 40u); // the size needed
}

TEST(JobWrap, Utf16BigEndianConversion) {
    int32_t size = 0;
    // Six characters become twelve bytes; no terminator is counted or written.
    EXPECT_EQ(103, ToUtf16Be(936, "MediaE", nullptr, &size));
    EXPECT_EQ(12, size);
    Bytes out(12);
    EXPECT_EQ(0, ToUtf16Be(936, "MediaE", out.data(), &size));
    EXPECT_EQ(Bytes({0x00, 0x4D, 0x00, 0x65, 0x00, 0x64, 0x00, 0x69, 0x00, 0x61, 0x00, 0x45}), out);
    // A short buffer gives 103 and has its size replaced by the one needed; a negative size is
    // treated as too small as well.
    size = 4;
    EXPECT_EQ(103, ToUtf16Be(936, "MediaE", out.data(), &size));
    EXPECT_EQ(12, size);
    size = -1;
    EXPECT_EQ(103, ToUtf16Be(936, "MediaE", out.data(), &size));
    EXPECT_EQ(104, ToUtf16Be(936, nullptr, out.data(), &size));
    // Source and target are the same memory, where two bytes written per character would overwrite
    // text not yet read. The 8 bytes are enough for "ab", so 2001 is not about the size.
    char same[8] = "ab";
    size = 8;
    EXPECT_EQ(2001, ToUtf16Be(936, same, reinterpret_cast<uint8_t*>(same), &size));
}

} // namespace
