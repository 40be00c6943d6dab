// The linearization's fixed tables.
#include "colour/LinearizationData.h"

namespace {

// Holds constant per-channel lookups and the built-in target curves. The accessors index the
// tables directly without range checks, so callers must pass a valid channel, a mode counted from
// 0 and a level set counted from 1. The target curves are expanded once from a sparse list into a
// full table, whose unfilled rows stay zero and fail the usability check.
const uint8_t kWorkRow[kChannelCount] = {3, 3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10};
// false: level table A, true: level table B.
const bool kUsesTableB[kChannelCount] = {false, false, false, false, false, true,
                                         true,  false, true,  false, false, false};
// Modes 0 and 1 differ only at channel 9.
const uint8_t kSensorSection[kModes][kChannelCount] = {
    {2, 2, 0, 1, 2, 0, 1, 2, 2, 2, 0, 1},
    {2, 2, 0, 1, 2, 0, 1, 2, 2, 1, 0, 1},
    {1, 2, 0, 1, 2, 0, 1, 0, 1, 1, 0, 1},
};
// In both tables only the first two levels depend on the level set.
const uint16_t kInkLevelsA[kLevelSets][kInkLevels] = {
    {3597, 1542, 514, 128}, {3071, 1366, 514, 128}, {2457, 1162, 514, 128}, {2048, 1025, 514, 128}};
const uint16_t kInkLevelsB[kLevelSets][kInkLevels] = {{3597, 2056, 1028, 257},
                                                      {3071, 1771, 1028, 257},
                                                      {2457, 1548, 1028, 257},
                                                      {2048, 1399, 1028, 257}};

// Index 109 is (10 - 1) x 11 + 10, so target set 10, row 10.
struct KnownRow {
    uint32_t index; // (target set - 1) x 11 + work-array row
    uint16_t values[kTargetPoints];
};

// The rows we hold so far; the others stay empty (see the header).
const KnownRow kKnownRows[] = {
    {0, {0,   22,  47,  73,  100,  129,  162,  197,  236,  279,  328,  384,  447, 521,
         605, 710, 834, 985, 1165, 1380, 1630, 1908, 2213, 2558, 2964, 3474, 4095}},
    {1, {0,   25,  51,  79,  107,  139,  171,  206,  244,  286,  332,  381,  438, 502,
         574, 659, 758, 873, 1011, 1178, 1390, 1641, 1932, 2273, 2696, 3285, 4095}},
    {11, {0,   42,  86,   130,  178,  227,  278,  332,  389,  450,  515,  586,  665, 752,
          847, 952, 1074, 1222, 1405, 1626, 1881, 2167, 2487, 2840, 3225, 3646, 4095}},
    {109, {0,    54,   110,  167,  229,  296,  366,  440,  515,  591,  672,  755,  839, 926,
           1020, 1120, 1223, 1332, 1444, 1558, 1675, 1796, 1919, 2046, 2178, 2314, 2457}},
};

// The empty initializer matters: rows not listed must read as zeros.
TargetCurveTable MakeBuiltInTable() {
    TargetCurveTable table = {};
    for (const KnownRow& row : kKnownRows)
        for (uint32_t p = 0; p < kTargetPoints; ++p)
            table.rows[row.index][p] = row.values[p];
    return table;
}

} // namespace

// Built on the first call; the reference stays valid afterwards.
const TargetCurveTable& BuiltInTargetCurves() {
    static const TargetCurveTable table = MakeBuiltInTable();
    return table;
}

// Requires a start at 0 and a strict rise up to at most 4095. An all-zero row fails at p = 1.
bool IsUsableTargetCurve(const uint16_t* curve) {
    if (curve[0] != 0)
        return false;
    for (uint32_t p = 1; p < kTargetPoints; ++p)
        if (curve[p] <= curve[p - 1] || curve[p] > 4095)
            return false;
    return true;
}

// Channels 0 and 1 share row 3, so their work data is not separate.
uint32_t ChannelWorkRow(uint32_t channel) {
    return kWorkRow[channel];
}

// Channel 5 with level set 2 gives 3071, 1771, 1028, 257. The pointer refers to static data.
const uint16_t* ChannelInkLevels(uint32_t channel, uint32_t levelSet) {
    return kUsesTableB[channel] ? kInkLevelsB[levelSet - 1] : kInkLevelsA[levelSet - 1];
}

uint32_t ChannelSensorSection(uint32_t channel, uint32_t mode) {
    return kSensorSection[mode][channel];
}
