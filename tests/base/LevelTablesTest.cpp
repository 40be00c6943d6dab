/*
 * Checks how a medium code and a selector are turned into two levels, and how a reference code is
 * built from two levels. The lookup reduces the code to a value and searches that value in two
 * band tables, so the tests cover the lookup as a whole and then the tables' edges by themselves.
 * Outputs are filled beforehand with a value that is no expected result, which shows whether a
 * refused call wrote to them.
 */
#include "base/LevelTables.h"

#include <gtest/gtest.h>

namespace {

// One code and selector with the two levels expected. Selector 0 leads to the odd first levels 1
// to 9 and selector 1 to the even ones 2 to 10; the second level comes from a single table for
// both.
struct LevelCase {
    uint16_t code;
    uint8_t selector;
    uint8_t first;
    uint8_t second;
};

// Expected levels worked out by hand: v = base x factor, cut toward zero, then the bands.
const LevelCase kFound[] = {
    {0x0103, 0, 5, 2}, // kind 1: 180 x 0.8 = 144, the selector only picks the first band set
    {0x0103, 1, 6, 2}, {0x3003, 0, 1, 1}, // kind 2, f1: 180
    {0x3003, 1, 2, 1},                    // kind 2, f2: 200
    {0x3513, 0, 3, 1},                    // kind 1, base 200 x 0.8 = 160
    {0x0001, 0, 7, 2},                    // 200 x 0.6 = 120: first value of the 120 bands
    {0x0001, 1, 8, 2}, {0x0002, 0, 5, 2}, // 200 x 0.7 = 140: first value of the 140 band
    {0x1002, 0, 5, 2},                    // f1 140.0
    {0x1001, 1, 4, 1},                    // f2 160.0: first value of the 150 and 160 bands
    {0x1003, 0, 1, 1},                    // f1 180.0: first value of the 180 band
    {0x0004, 0, 1, 1},                    // 200 x 0.9 = 180
    {0x1201, 0, 9, 4},                    // 160 x 0.6 = 96
    {0x1202, 0, 9, 3},                    // 160 x 0.7 = 112
    {0x7205, 1, 2, 1},                    // 220 x 1.0 = 220
    {0x6205, 1, 2, 1},                    // f2 240.0
};

TEST(LevelTables, LookupFindsBothLevels) {
    // For example, 0x1202 gives 112: below 120, so the first level is 9 with selector 0, and
    // between 100 and 119, so the second is 3. For 0x1201 the value 96 is also below 100, and the
    // second level becomes 4.
    for (const LevelCase& c : kFound) {
        uint8_t first = 0xEE, second = 0xEE;
        EXPECT_TRUE(LookupLevelsByCode(c.code, c.selector, &first, &second))
            << std::hex << c.code << " selector " << int(c.selector);
        EXPECT_EQ(c.first, first) << std::hex << c.code << " selector " << int(c.selector);
        EXPECT_EQ(c.second, second) << std::hex << c.code << " selector " << int(c.selector);
    }
}

TEST(LevelTables, LookupRefusesAndKeepsTheCallersValues) {
    // The first row fails through its selector alone, as the same code is found with 0 and 1
    // above. The others use known selectors, so there it is the code that is refused.
    const struct {
        uint16_t code;
        uint8_t selector;
    } refused[] = {{0x3003, 2}, {0x0106, 0}, {0x0800, 0}, {0x0000, 0},
                   {0x3510, 1}, {0x1006, 1}, {0xFFFF, 0}};
    for (const auto& c : refused) {
        uint8_t first = 0xEE, second = 0xEE;
        EXPECT_FALSE(LookupLevelsByCode(c.code, c.selector, &first, &second)) << std::hex << c.code;
        EXPECT_EQ(0xEE, first) << std::hex << c.code;
        EXPECT_EQ(0xEE, second) << std::hex << c.code;
    }
}

TEST(LevelTables, SecondLevelIsStoredEvenWhenTheFirstIsNotFound) {
    // Kind 1 takes f3 whatever the selector, so selector 2 only fails at the first level.
    uint8_t first = 0xEE, second = 0xEE;
    // The value is 144, which lies in the second table's band from 120 to 149 and gives 2. That
    // level is written before the first one fails, so a false result does not mean that both
    // outputs are untouched.
    EXPECT_FALSE(LookupLevelsByCode(0x0103, 2, &first, &second));
    EXPECT_EQ(0xEE, first);
    EXPECT_EQ(2, second);
}

struct BandCase {
    uint32_t value;
    uint8_t level;
};

// Tries each value in the given bands, then 1000, which lies just past the last band and must be
// refused without writing the level.
void ExpectBands(const LevelBand* bands, int rows, const BandCase* cases, size_t count,
                 const char* what) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t level = 0xEE;
        EXPECT_TRUE(FindLevelInBands(bands, rows, cases[i].value, &level))
            << what << " " << cases[i].value;
        EXPECT_EQ(cases[i].level, level) << what << " " << cases[i].value;
    }
    uint8_t level = 0xEE;
    EXPECT_FALSE(FindLevelInBands(bands, rows, 1000, &level)) << what;
    EXPECT_EQ(0xEE, level) << what;
}

TEST(LevelTables, BandEdges) {
    // The values sit in pairs on both sides of each edge, such as 119 with level 3 and 120 with
    // level 2, so a band that starts one too early or too late is caught.
    const BandCase second[] = {{0, 4},   {99, 4},  {100, 3}, {119, 3},
                               {120, 2}, {149, 2}, {150, 1}, {999, 1}};
    ExpectBands(SecondLevelBandTable, kSecondLevelBandRows, second, std::size(second), "second");

    int rows = -1;
    const LevelBand* first0 = SelectFirstLevelBands(0, &rows);
    // Stops the test if the row count is wrong, since the search below relies on it to stay inside
    // the table.
    ASSERT_EQ(5, rows);
    const BandCase firstCases0[] = {{0, 9},   {119, 9}, {120, 7}, {139, 7}, {140, 5},
                                    {159, 5}, {160, 3}, {179, 3}, {180, 1}, {999, 1}};
    ExpectBands(first0, rows, firstCases0, std::size(firstCases0), "first, selector 0");

    rows = -1;
    const LevelBand* first1 = SelectFirstLevelBands(1, &rows);
    ASSERT_EQ(5, rows);
    const BandCase firstCases1[] = {{0, 10},  {119, 10}, {120, 8}, {139, 8}, {140, 6},
                                    {159, 6}, {160, 4},  {179, 4}, {180, 2}, {999, 2}};
    ExpectBands(first1, rows, firstCases1, std::size(firstCases1), "first, selector 1");

    rows = -1;
    // An unknown selector gives no table and sets the row count to 0, overwriting the -1.
    EXPECT_EQ(nullptr, SelectFirstLevelBands(2, &rows));
    EXPECT_EQ(0, rows);
}

TEST(LevelTables, ReferenceMediumCodeIsTheDecimalDigitsOfBothLevels) {
    // Each level from 0 to 99 becomes two decimal digits written as hex digits, the base level in
    // the high byte: 12 and 5 give 0x1205. The high-levels flag adds 0x10 to the low byte, so 3
    // becomes 0x13, and 99 becomes 0xA9, no longer a decimal digit. Levels outside the range are
    // refused and the caller's code is kept.
    const struct {
        int baseLevel, inkLevel;
        bool highLevels;
        bool made;
        uint16_t code;
    } cases[] = {
        {3, 7, false, true, 0x0307},    {1, 3, true, true, 0x0113},
        {12, 5, false, true, 0x1205},   {0, 0, false, true, 0x0000},
        {99, 99, true, true, 0x99A9},   {100, 3, false, false, 0xABCD},
        {3, 100, false, false, 0xABCD}, {-1, 2, false, false, 0xABCD},
        {2, -1, false, false, 0xABCD},
    };
    for (const auto& c : cases) {
        uint16_t code = 0xABCD;
        EXPECT_EQ(MakeReferenceMediumCode(c.baseLevel, c.inkLevel, c.highLevels, &code), c.made)
            << c.baseLevel << " " << c.inkLevel;
        EXPECT_EQ(code, c.code) << c.baseLevel << " " << c.inkLevel;
    }
}

} // namespace
