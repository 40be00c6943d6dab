// Where each measured patch of the calibration chart lands in the calibration table: row and
// patch maps per chart layout (and, for layout 1, per mode), and the maps of the single-row
// form. A map value of 0 means the chart patch is not used. No Windows headers.
#pragma once

#include <cstdint>

constexpr uint32_t kChartRows = 11;    // colour rows of a full chart
constexpr uint32_t kChartPatches = 29; // patch records per chart row
constexpr uint32_t kSingleRowLayout0Patches = 29;
constexpr uint32_t kSingleRowLayout1Patches = 58;

struct ChartMaps {
    const uint8_t (*rowMap)[kChartPatches];   // table row 1..11 per chart row and patch
    const uint8_t (*patchMap)[kChartPatches]; // table patch 1..27 per chart row and patch
};

// The maps of layout 0 (every mode) or layout 1 (row map of modes 0 and 1, or of mode 2).
// Layout and mode must be in range (0..1, 0..2).
ChartMaps SelectChartMaps(int layout, int mode);

// The single-row map (kSingleRowLayout0Patches or kSingleRowLayout1Patches entries) and its
// length.
const uint8_t* SelectSingleRowMap(int layout, int mode, uint32_t& length);
