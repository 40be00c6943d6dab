// Colour-table objects: measuring and its refusals, the flag rules, the build's refusal of
// grids that do not rise, and blocks at any address.
#include "colour/ColorLut.h"
#include "tests/support/Csc2Builders.h"
#include "tests/support/LutBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The block points into the string and copies nothing, so the string has to outlive it unchanged
// in length.
DataBlock Block(std::string& t) {
    return DataBlock{static_cast<uint32_t>(t.size()), reinterpret_cast<uint8_t*>(&t[0])};
}

LutPositions Even(size_t n) {
    return {SpacedPositions(n), SpacedPositions(n), SpacedPositions(n)};
}

// The values do not rise, in spite of the name: with mask 0xFFFF the first four are 0, 28403,
// 56806 and 19674, so neighbouring nodes differ widely. Only bits 7 to 22 of the product count, so
// a 32-bit and a 64-bit size_t give the same values.
std::vector<uint16_t> Ramp(size_t count, uint16_t mask) {
    std::vector<uint16_t> v;
    for (size_t i = 0; i < count; ++i)
        v.push_back(static_cast<uint16_t>((i * 2654435761u >> 7) & mask));
    return v;
}

std::string Csc2(size_t points, uint8_t outputs, uint8_t method = 0) {
    return BuildCsc2Lut(Even(points), outputs, method,
                        Ramp(points * points * points * outputs, 0xFFFF));
}

std::string Csc1(size_t points, uint8_t method) {
    // Indexed by method, so that values fit 16, 12, 10 or 8 bits for methods 0 to 3 and 8 bits for
    // method 7. Methods 4 to 6 would get only zeros, and 8 or more would read past the array.
    static const uint16_t kMask[8] = {0xFFFF, 0xFFF, 0x3FF, 0xFF, 0, 0, 0, 0xFF};
    return BuildCsc1Lut(Even(points), method, Ramp(points * points * points * 3, kMask[method]));
}

struct Refusal {
    const char* what;
    bool csc1;
    std::string table;
    int64_t code;
};

// Measuring answers -1 for the magic, -2 for the version and -3 for the other faults listed;
// creating without a block answers 0 for all of them.
TEST(LutMeasure, RefusesWhatItCannotBuildWithTheCodeOfTheFirstFault) {
    std::string csc2 = Csc2(3, 4);
    std::string shortCsc2 = csc2.substr(0, csc2.size() - 1);
    std::string wrongMagic = csc2;
    wrongMagic[3] = '1';
    std::string newer = BuildCsc2Lut(Even(3), 4, 0, Ramp(108, 0xFFFF), "0020");
    std::string fourInputs = BuildCsc2Lut(Even(3), 4, 0, Ramp(108, 0xFFFF), "0010", 4);
    // The node data is as long as 13 outputs need, 2 * 2 * 2 nodes times 13 = 104 values, so the
    // output count is the fault and not a missing byte.
    std::string thirteen = BuildCsc2Lut(Even(2), 13, 0, Ramp(8 * 13, 0xFFFF));
    std::string twelve = BuildCsc2Lut(Even(2), 12, 0, Ramp(8 * 12, 0xFFFF));
    std::string none = BuildCsc2Lut(Even(2), 0, 0, {});
    std::string method3 = BuildCsc2Lut(Even(2), 4, 3, Ramp(32, 0xFF));
    std::string onePoint = BuildCsc2Lut(Even(1), 4, 0, Ramp(4, 0xFFFF));
    std::string twelveBytes = csc2.substr(0, 12);
    std::string csc1Outputs = Csc1(2, 0);
    // BuildCsc1Lut takes no output count, so byte 9 of a finished table is overwritten; byte 11,
    // the method, is changed the same way below.
    csc1Outputs[9] = 2;
    std::string csc1Method4 = Csc1(2, 0);
    csc1Method4[11] = 4;
    std::string onePointCsc1 = BuildCsc1Lut(Even(1), 0, {1, 2, 3});

    const std::vector<Refusal> cases = {
        {"wrong magic", false, wrongMagic, -1},
        {"csc1 table as csc2", false, Csc1(2, 0), -1},
        {"csc2 table as csc1", true, csc2, -1},
        {"version above 001z", false, newer, -2},
        {"four inputs", false, fourInputs, -3},
        {"13 outputs", false, thirteen, -3},
        {"no outputs", false, none, -3},
        {"csc2 method 3", false, method3, -3},
        {"a 1-point grid", false, onePoint, -3},
        {"a 1-point csc1 grid", true, onePointCsc1, -3},
        {"only the head", false, twelveBytes, -3},
        {"node table one byte short", false, shortCsc2, -3},
        {"csc1 with 2 outputs", true, csc1Outputs, -3},
        {"csc1 method 4", true, csc1Method4, -3},
    };
    // Taken by value because the cases are const and Block needs a string it may write to; b is
    // good for one pass only.
    for (Refusal c : cases) {
        DataBlock b = Block(c.table);
        EXPECT_EQ(c.csc1 ? Csc1LutMeasure(b, 0) : Csc2LutMeasure(b, 0), c.code) << c.what;
        EXPECT_EQ(c.csc1 ? Csc1LutCreate(&b, 0, nullptr) : Csc2LutCreate(&b, 0, nullptr), 0u)
            << c.what;
    }
    DataBlock b = Block(twelve);
    EXPECT_GT(Csc2LutCreate(&b, 0, nullptr), 0u) << "12 outputs are allowed";
}

// Each csc1 coding has its own node-table length; a byte less is refused, the exact length
// builds. Method 7 needs only its head and positions: its stream is as long as the table.
TEST(LutMeasure, Csc1TablesNeedTheirWholeNodeTable) {
    for (uint8_t method : {0, 1, 2, 3}) {
        for (size_t points : {2, 3}) {
            std::string t = Csc1(points, method);
            std::vector<uint8_t> object;
            DataBlock b = Block(t);
            // Without a block, creating only returns the size needed; the next call builds into a
            // block of that size and returns the same number. A refusal would give 0 and leave the
            // vector empty.
            object.resize(Csc1LutCreate(&b, 0, nullptr));
            ASSERT_FALSE(object.empty()) << int(method) << " " << points;
            EXPECT_EQ(Csc1LutCreate(&b, 0, object.data()), object.size());
            std::string cut = t.substr(0, t.size() - 1);
            DataBlock c = Block(cut);
            EXPECT_EQ(Csc1LutMeasure(c, 0), -3) << int(method) << " " << points;
        }
    }
    // The head's 12 bytes and 3 axes * 3 points * 2 bytes = 18 bytes of positions make 30; 29 are
    // refused below.
    std::string headOnly = Csc1(3, 7).substr(0, 12 + 18);
    DataBlock h = Block(headOnly);
    EXPECT_GT(Csc1LutMeasure(h, 0), 0);
    std::string shorter = headOnly.substr(0, headOnly.size() - 1);
    DataBlock s = Block(shorter);
    EXPECT_EQ(Csc1LutMeasure(s, 0), -3);
}

TEST(LutMeasure, FixedTransformsHaveNoTableData) {
    std::string gray = BuildCsc1Fixed("gray");
    std::string thrh = BuildCsc1Fixed("thrh");
    std::string blck = BuildCsc1Fixed("blck");
    std::string table = Csc1(2, 0);
    DataBlock g = Block(gray), t = Block(thrh), k = Block(blck), full = Block(table);
    const uint32_t fixed = Csc1LutCreate(&g, 0, nullptr);
    ASSERT_GT(fixed, 0u);
    EXPECT_EQ(Csc1LutCreate(&t, 0x04, nullptr), fixed);
    EXPECT_EQ(Csc1LutCreate(&k, 0x07, nullptr), fixed);
    // The comparison is with a grid of 2 points an axis, the smallest that measures.
    EXPECT_LT(fixed, Csc1LutCreate(&full, 0, nullptr));
    std::vector<uint8_t> object(fixed);
    EXPECT_EQ(Csc1LutCreate(&g, 0, object.data()), fixed);
}

// 0x01 and 0x02 each bring 0x04 with them, 0x08 is dropped and 0x10 is kept. So 0x0A loses 0x08,
// and the remaining 0x02 gains 0x04, giving 0x06.
TEST(LutFlags, AreNormalisedOnEntry) {
    std::string t = Csc2(2, 3);
    DataBlock b = Block(t);
    const struct {
        uint32_t given, kept;
    } cases[] = {{0x00, 0x00}, {0x08, 0x00}, {0x02, 0x06}, {0x01, 0x05}, {0x03, 0x07},
                 {0x04, 0x04}, {0x0A, 0x06}, {0x10, 0x10}, {0x11, 0x15}};
    for (const auto& c : cases) {
        std::vector<uint8_t> object(Csc2LutCreate(&b, c.given, nullptr));
        ASSERT_EQ(Csc2LutCreate(&b, c.given, object.data()), object.size());
        EXPECT_EQ(Csc2LutGetFlags(object.data()), c.kept) << c.given;
        EXPECT_EQ(Csc1LutGetFlags(object.data()), c.kept) << c.given;
    }
    // 0x02 alone measures and converts as 0x06 does.
    EXPECT_EQ(Csc2LutCreate(&b, 0x02, nullptr), Csc2LutCreate(&b, 0x06, nullptr));
    EXPECT_EQ(Csc2LutCreate(&b, 0x08, nullptr), Csc2LutCreate(&b, 0x00, nullptr));
}

TEST(LutBuild, RefusesGridsThatDoNotRiseStrictly) {
    // Equal last positions; then positions that are distinct in 16 bits but equal once
    // brought to 8-bit precision (the high byte), which 14-bit precision tells apart.
    const LutPositions equalLast = {{0, 30000, 30000}, {0, 1, 2}, {0, 1, 2}};
    // At 8 bits the first axis becomes 0, 0, 255 and is refused; at 14 bits, which flag 0x04
    // selects, it becomes 0, 1, 16383 and rises. The other axes rise at both precisions.
    const LutPositions sameHighByte = {{0, 4, 65535}, {0, 300, 600}, {0, 300, 600}};
    for (const LutPositions& p : {equalLast, sameHighByte}) {
        std::string t = BuildCsc2Lut(p, 2, 0, Ramp(27 * 2, 0xFFFF));
        DataBlock b = Block(t);
        std::vector<uint8_t> object(Csc2LutCreate(&b, 0, nullptr), 0xEE);
        ASSERT_FALSE(object.empty()) << "measuring does not look at the positions";
        EXPECT_EQ(Csc2LutCreate(&b, 0, object.data()), 0u);
    }
    std::string t = BuildCsc2Lut(sameHighByte, 2, 0, Ramp(27 * 2, 0xFFFF));
    DataBlock b = Block(t);
    std::vector<uint8_t> object(Csc2LutCreate(&b, 0x04, nullptr));
    EXPECT_EQ(Csc2LutCreate(&b, 0x04, object.data()), object.size());
    // Flag 0x04 cannot help here: 900 and 900 are equal at either precision, while 1000 and 2000
    // become 250 and 500 at 14 bits and rise.
    std::string c1 =
        BuildCsc1Lut({{0, 900, 900}, {0, 1000, 2000}, {0, 1000, 2000}}, 0, Ramp(81, 0xFFFF));
    DataBlock b1 = Block(c1);
    std::vector<uint8_t> o1(Csc1LutCreate(&b1, 0x04, nullptr));
    EXPECT_EQ(Csc1LutCreate(&b1, 0x04, o1.data()), 0u);
}

// The caller may hand in a block at any address: the object finds its aligned start inside.
TEST(LutBuild, WorksInABlockAtAnyAddress) {
    std::string t = Csc2(5, 4);
    DataBlock b = Block(t);
    const uint32_t size = Csc2LutCreate(&b, 0x04, nullptr);
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 3 * 64; ++i)
        pixels.push_back(static_cast<uint8_t>(i * 37));
    std::vector<uint8_t> first;
    // As 3 is odd, the first eight shifts meet every remainder of an address modulo 8. The size
    // must stay the same at each, so it has to include the room that alignment takes.
    for (size_t shift = 0; shift < 40; shift += 3) {
        std::vector<uint8_t> storage(size + shift + 8, 0xEE);
        uint8_t* object = storage.data() + shift;
        ASSERT_EQ(Csc2LutCreate(&b, 0x04, object), size) << shift;
        // The block is zero-filled and nothing past it is touched.
        for (size_t i = shift + size; i < storage.size(); ++i)
            ASSERT_EQ(storage[i], 0xEE) << shift;
        for (size_t i = 0; i < shift; ++i)
            ASSERT_EQ(storage[i], 0xEE) << shift;
        std::vector<uint8_t> out(64 * 4);
        ASSERT_EQ(Csc2LutConvert(object, pixels.data(), 64, out.data()), 1);
        if (first.empty())
            first = out;
        // Pixels converted at each shift must match those of shift 0, so the result may not depend
        // on where the object lies.
        EXPECT_EQ(out, first) << shift;
    }
}

TEST(LutConvertCall, RefusesAMissingObjectOrBuffer) {
    std::string t = Csc2(2, 3);
    DataBlock b = Block(t);
    std::vector<uint8_t> object(Csc2LutCreate(&b, 0, nullptr));
    ASSERT_EQ(Csc2LutCreate(&b, 0, object.data()), object.size());
    uint8_t in[3] = {1, 2, 3}, out[3] = {};
    EXPECT_EQ(Csc2LutConvert(nullptr, in, 1, out), 0);
    EXPECT_EQ(Csc2LutConvert(object.data(), nullptr, 1, out), 0);
    EXPECT_EQ(Csc2LutConvert(object.data(), in, 1, nullptr), 0);
    // With no pixels to convert, missing buffers are no error.
    EXPECT_EQ(Csc2LutConvert(object.data(), nullptr, 0, nullptr), 1);
    // A zeroed block of the right size is not a built object, and converting with it must fail
    // instead of reading tables from it.
    std::vector<uint8_t> unbuilt(object.size(), 0);
    EXPECT_EQ(Csc2LutConvert(unbuilt.data(), in, 1, out), 0);
    // The vector still owns the memory, so neither release may free it; the second also has to
    // cope with a csc2 object that is already released.
    Csc2LutRelease(object.data());
    Csc1LutRelease(object.data());
}

} // namespace
