/*
 * Derives two level numbers from a 16-bit code by walking constant tables. LookupLevelsByCode
 * finds the code's range, picks a factor by the low four bits, multiplies it by the range's base
 * and looks the product up in two band tables, the second level first. MakeReferenceMediumCode
 * uses none of the tables and packs two decimal numbers into a code.
 */
#include "base/LevelTables.h"

// The ranges do not overlap, so a code has at most one row, and each runs from low digit 1 to 5,
// the indexes of LevelFactorTable. Kind 2 rows have base 1, so the factor itself becomes the
// value.
const LevelCodeRange LevelCodeRangeTable[kLevelCodeRangeRows] = {
    {0x0001, 0x0005, 1, 200}, {0x0101, 0x0105, 1, 180}, {0x0201, 0x0205, 1, 240},
    {0x1001, 0x1005, 2, 1},   {0x1101, 0x1105, 2, 1},   {0x1201, 0x1205, 1, 160},
    {0x2001, 0x2005, 2, 1},   {0x2101, 0x2105, 2, 1},   {0x3001, 0x3005, 2, 1},
    {0x3101, 0x3105, 2, 1},   {0x3201, 0x3205, 2, 1},   {0x3301, 0x3305, 2, 1},
    {0x3401, 0x3405, 2, 1},   {0x3501, 0x3505, 2, 1},   {0x3511, 0x3515, 1, 200},
    {0x3601, 0x3605, 2, 1},   {0x3611, 0x3615, 1, 220}, {0x3701, 0x3705, 2, 1},
    {0x4001, 0x4005, 2, 1},   {0x6001, 0x6005, 2, 1},   {0x6101, 0x6105, 2, 1},
    {0x6201, 0x6205, 2, 1},   {0x7001, 0x7005, 1, 240}, {0x7101, 0x7105, 1, 240},
    {0x7201, 0x7205, 1, 220},
};

const LevelFactors LevelFactorTable[kLevelFactorRows] = {
    {1, 120.0, 160.0, 0.6}, {2, 140.0, 180.0, 0.7}, {3, 180.0, 200.0, 0.8},
    {4, 200.0, 220.0, 0.9}, {5, 220.0, 240.0, 1.0},
};

const LevelBand SecondLevelBandTable[kSecondLevelBandRows] = {
    {0, 99, 4},
    {100, 119, 3},
    {120, 149, 2},
    {150, 999, 1},
};

const LevelBand FirstLevelBandTable[2][kFirstLevelBandRows] = {
    {{0, 119, 9}, {120, 139, 7}, {140, 159, 5}, {160, 179, 3}, {180, 999, 1}},
    {{0, 119, 10}, {120, 139, 8}, {140, 159, 6}, {160, 179, 4}, {180, 999, 2}},
};

bool FindLevelInBands(const LevelBand* bands, int rows, uint32_t value, uint8_t* level) {
    if (!bands)
        return false;
    for (int i = 0; i < rows; ++i) {
        if (value >= bands[i].lowest && value <= bands[i].highest) {
            if (level)
                *level = bands[i].level;
            return true;
        }
    }
    return false;
}

const LevelBand* SelectFirstLevelBands(uint8_t selector, int* rowCount) {
    if (selector > 1) {
        if (rowCount)
            *rowCount = 0;
        return nullptr;
    }
    if (rowCount)
        *rowCount = kFirstLevelBandRows;
    return FirstLevelBandTable[selector];
}

bool LookupLevelsByCode(uint16_t code, uint8_t selector, uint8_t* firstLevel,
                        uint8_t* secondLevel) {
    const LevelCodeRange* range = nullptr;
    for (const LevelCodeRange& row : LevelCodeRangeTable) {
        if (code >= row.lowest && code <= row.highest) {
            range = &row;
            break;
        }
    }
    if (!range || range->kind == 0)
        return false;

    const LevelFactors* factors = nullptr;
    for (const LevelFactors& row : LevelFactorTable) {
        if (row.index == (code & 0xFu)) {
            factors = &row;
            break;
        }
    }
    if (!factors)
        return false;

    // Kind 1 takes f3 whatever the selector; kind 2 refuses a selector above 1 here, before either
    // level is stored.
    double factor;
    if (range->kind == 1)
        factor = factors->f3;
    else if (range->kind == 2 && selector == 1)
        factor = factors->f2;
    else if (range->kind == 2 && selector == 0)
        factor = factors->f1;
    else
        return false;
    if (factor == 0.0)
        return false;

    // The fraction is cut off because the bands have whole-number bounds. Code 0x1002 with
    // selector 1 gives 1 * 180 = 180: second level 1, first level 2.
    uint32_t value = static_cast<uint32_t>(static_cast<double>(range->base) * factor);

    uint8_t second = 0;
    if (!FindLevelInBands(SecondLevelBandTable, kSecondLevelBandRows, value, &second))
        return false;
    if (secondLevel)
        *secondLevel = second;

    int rows = 0;
    // For kind 1 a selector above 1 gets this far; bands is then null and the search fails with
    // the second level already stored.
    const LevelBand* bands = SelectFirstLevelBands(selector, &rows);
    uint8_t first = 0;
    if (!FindLevelInBands(bands, rows, value, &first))
        return false;
    if (firstLevel)
        *firstLevel = first;
    return true;
}

bool MakeReferenceMediumCode(int baseLevel, int inkLevel, bool highLevels, uint16_t* code) {
    constexpr int kHighestLevel = 99;
    constexpr unsigned kHighLevelsOffset = 0x10;
    if (baseLevel < 0 || baseLevel > kHighestLevel || inkLevel < 0 || inkLevel > kHighestLevel)
        return false;
    const unsigned digits =
        (baseLevel / 10u) << 12 | (baseLevel % 10u) << 8 | (inkLevel / 10u) << 4 | (inkLevel % 10u);
    // 12 and 34 give 0x1234, or 0x1244 with highLevels. The offset is added, not ORed, so ink
    // level 95 ends in 0xA5.
    if (code)
        *code = static_cast<uint16_t>(digits + (highLevels ? kHighLevelsOffset : 0));
    return true;
}
