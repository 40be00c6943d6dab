// Fixed data of the linearization: per-channel constants (work-array row, ink-level table,
// sensor section per mode), the ink levels per level set, and the target curves (27 ink
// amounts per work-array row and target set, 12-bit). No Windows headers.
#pragma once

#include <cstdint>

constexpr uint32_t kTargetSets = 10;
constexpr uint32_t kTargetRowsPerSet = 11;
constexpr uint32_t kTargetRows = kTargetSets * kTargetRowsPerSet; // 110
constexpr uint32_t kTargetPoints = 27;
constexpr uint32_t kLevelSets = 4;
constexpr uint32_t kInkLevels = 4;
constexpr uint32_t kChannelCount = 12;
constexpr uint32_t kModes = 3;

// The target curves, row (target set - 1) x 11 + work-array row.
struct TargetCurveTable {
    uint16_t rows[kTargetRows][kTargetPoints];
};

// The program's own target curves. A row this build does not hold is all zeros: it fails the
// check below, so a calibration that needs it is refused instead of computed from nothing.
const TargetCurveTable& BuiltInTargetCurves();

// A usable target curve starts at 0, rises strictly and stays within 12 bits.
bool IsUsableTargetCurve(const uint16_t* curve);

uint32_t ChannelWorkRow(uint32_t channel);
// The four ink levels (heaviest first) of a channel for level set 1..4.
const uint16_t* ChannelInkLevels(uint32_t channel, uint32_t levelSet);
// The sensor section (0..2) a channel is measured in, for mode 0..2.
uint32_t ChannelSensorSection(uint32_t channel, uint32_t mode);
