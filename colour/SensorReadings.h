// Spectra at 2 nm (176 values at 380, 382, ..., 730 nm): the printer's sensor spectrum records,
// curves resampled from 10 nm to 2 nm, curves blended between two ink levels, and the weighted
// sum that compares two spectra. No Windows headers.
//
// A sensor record: byte 0 below 16; byte 16 the offset of the section data; three section
// headers at bytes 17, 21 and 25 of {data length in bytes, first wavelength (little-endian
// 16-bit), wavelength step (must be 2)}; the sections' data follow each other from the data
// offset. Section data: the first byte is the first value, each further byte a step in the
// current direction (255 reverses it; the direction starts upward), values kept within 0..1023.
#pragma once

#include "colour/CalibrationTypes.h"

#include <cstdint>

constexpr uint32_t kSpectrumPoints = 176;
constexpr uint32_t kMaxSectionValues = 128;
constexpr uint32_t kSensorSections = 3;

// Section data into values; the count of values, or -1 for more than 128 values.
int DecodeSpectrumDeltas(uint32_t count, const uint8_t* bytes, uint32_t* values);
// One section of a record into a zero-filled 176-value spectrum. -11 for a section above 2 or
// null pointers; -7 for a record that is invalid or whose section lies outside the record or
// the spectrum.
int DecodeSensorSpectrum(uint32_t section, CalibInput record, uint32_t* spectrum);
// A 36-value curve (380..730 nm by 10) to 176 values by a natural cubic spline, negative values
// 0, each rounded. -7 when the spline cannot be fitted.
int ResampleCurveTo2nm(const int32_t* curve, uint32_t* spectrum);
// The curve of blend step 0..16 between the anchors (level curves 0..3, then the zero-level
// curve, 5 x 36 values) into 36 values.
void BlendLevelCurve(uint32_t step, const int32_t* curves, int32_t* blended);
// The sum over the 176 positions of (a / 1023) x (b / 1023).
double WeightedSpectrumSum(const uint32_t* a, const uint32_t* b);
