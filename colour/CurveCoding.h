// The 10-bit spectral curves of the packed curve table (36 values at 380, 390, ..., 730 nm) and
// their delta coding: smoothing, step limiting, encoding into a first value plus at most 44
// step bytes (255 reverses the direction, which starts upward), and the 2,354-byte packed
// table (format byte 1, a zero-level slot, then 4 level slots per channel, 48 bytes each).
// Results: 0, -7 a curve that cannot be limited, encoded or decoded, -11 a missing buffer or
// channel out of range, -12 too many channels. No Windows headers.
#pragma once

#include <cstdint>

constexpr uint32_t kCurvePoints = 36;
constexpr uint32_t kCurveSteps = kCurvePoints - 1; // 35
constexpr uint32_t kMaxStepBytes = 44;
constexpr uint32_t kEncodedCurveEntries = 1 + kMaxStepBytes; // first value + step bytes
constexpr uint32_t kLevelCurves = 4;
constexpr uint32_t kMaxChannels = 12;
constexpr uint32_t kPackedTableBytes = 2354;
constexpr uint32_t kCurveSlotBytes = 48;
constexpr uint32_t kCurveSlotUsedBytes = 46; // the last two bytes of a slot are not written
constexpr uint32_t kZeroLevelSlotOffset = 2;
constexpr uint32_t kChannelSlotsOffset = 50;
constexpr uint32_t kChannelSlotBytes = kLevelCurves * kCurveSlotBytes; // 192
constexpr int32_t kCurveMax = 1023;

// Each value except the first and last becomes the rounded mean of itself and its two
// neighbours, all taken from before the smoothing.
void SmoothCurve3(uint32_t n, uint32_t* values);
// The four passes that flatten one-step wiggles and split steps of 255 to 511 (36 values).
int LimitCurveSteps(int32_t* curve);
// First value, then per step 0, |d| in the current direction, or 255 |d| against it.
// zeroLevelCurve: 36 values; levelCurves: channels x 4 x 36; encodedZeroLevel: 45 entries;
// encodedLevels: channels x 4 x 45.
int EncodeCurveDeltas(uint32_t channels, const int32_t* zeroLevelCurve, const int32_t* levelCurves,
                      uint16_t* encodedZeroLevel, uint16_t* encodedLevels);
// One 46-byte slot back into 36 values: 0, -7 (first value above 1023, a value leaving
// 0..1023, or fewer than 35 steps within the slot), -11 null pointers.
int DecodeCurveDeltas(const uint8_t* slot, int32_t* curve);
// The first value's two bytes (little-endian), then the low bytes of the 44 step entries.
void PackCurve(uint8_t* slot, const uint16_t* encoded);
// Format bytes, the zero-level slot, and the slots of channels 0..channels-1 (the others are
// left as they are). packedTable must hold 2,354 bytes.
int PackCurveTable(uint32_t channels, uint8_t* packedTable, const uint16_t* encodedZeroLevel,
                   const uint16_t* encodedLevels);
// curves: 5 x 36 values, level curves 0..3 of the channel, then the zero-level curve.
// -11 for a channel above 11 or null pointers, -7 for a format other than 1 or a bad slot.
int UnpackCurveTable(uint32_t channel, const uint8_t* packedTable, int32_t* curves);
