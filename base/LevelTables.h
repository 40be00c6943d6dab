// The tables that turn a medium's 16-bit ink-level code into the two level numbers of its
// media record, the lookup over them, and the code itself.
#pragma once

#include <cstdint>

struct LevelCodeRange {
    uint16_t lowest; // both inclusive
    uint16_t highest;
    uint32_t kind; // 1 or 2
    uint32_t base;
};

struct LevelFactors {
    uint32_t index; // the code's low four bits
    double f1, f2, f3;
};

struct LevelBand {
    uint32_t lowest; // both inclusive
    uint32_t highest;
    uint8_t level;
};

constexpr int kLevelCodeRangeRows = 25;
constexpr int kLevelFactorRows = 5;
constexpr int kSecondLevelBandRows = 4;
constexpr int kFirstLevelBandRows = 5;

extern const LevelCodeRange LevelCodeRangeTable[kLevelCodeRangeRows];
extern const LevelFactors LevelFactorTable[kLevelFactorRows];
extern const LevelBand SecondLevelBandTable[kSecondLevelBandRows];
extern const LevelBand FirstLevelBandTable[2][kFirstLevelBandRows]; // by selector 0, 1

// The level of the first band that holds value; false when none does.
bool FindLevelInBands(const LevelBand* bands, int rows, uint32_t value, uint8_t* level);

// The first-level bands of selector 0 or 1 (rows 5); null and 0 rows for another selector.
const LevelBand* SelectFirstLevelBands(uint8_t selector, int* rowCount);

// True when both levels were found. The second level is stored as soon as it is known,
// also when the first is then not found; the caller keeps its own values on false.
bool LookupLevelsByCode(uint16_t code, uint8_t selector, uint8_t* firstLevel, uint8_t* secondLevel);

// The medium of the reference CLIP file that holds the data of an ink level: the base
// medium's level (its MIT byte 405) and the ink level as two decimal digits each, read as
// hexadecimal (3 and 2 give 0x0302), 0x10 further on when the base medium's CLIP data keeps
// the higher levels there. False, with *code untouched, when either number is outside 0 to
// 99: its digits would run into the other's and name some other medium.
bool MakeReferenceMediumCode(int baseLevel, int inkLevel, bool highLevels, uint16_t* code);
