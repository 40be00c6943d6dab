// The calibration table of a user medium, computed from the measured calibration chart: the
// validation row of dark and white patches is checked, the chart's patches are re-ordered into
// a fixed table of 11 rows x (27 L*, 27 a*, 27 b*) big-endian signed 16-bit values (1,782
// bytes), each row must span its minimum colour difference, and for the linearization step the
// spectra of the same patches go into an 18,414-byte intermediate (11 x 27 x 31 big-endian
// unsigned 16-bit values). Which outputs are produced follows from the two output sizes:
//   table 162 bytes                      one table row of 81 values (second output untouched)
//   intermediate 18,414 bytes            table (1,782 bytes) + intermediate; thresholds
//                                        rewritten with the measured differences
//   table 1,782 bytes                    the table only
// Results: 0, -1 validation row, -2 contrast, -11 argument/size, -12 count out of range.
// Outputs are written only on success. No Windows headers.
#pragma once

#include "colour/CalibrationTypes.h"

#include <cstdint>

constexpr uint32_t kChartRowBytes = 2262;
constexpr uint32_t kPatchRecordBytes = 78;
constexpr uint32_t kSpectralValues = 31; // 400, 410, ..., 700 nm
constexpr uint32_t kTableRows = 11;
constexpr uint32_t kTablePatches = 27;
constexpr uint32_t kTableRowValues = 81;                                      // 27 L*, 27 a*, 27 b*
constexpr uint32_t kTableValues = kTableRows * kTableRowValues;               // 891
constexpr uint32_t kTableBytes = kTableValues * 2;                            // 1,782
constexpr uint32_t kSingleRowBytes = kTableRowValues * 2;                     // 162
constexpr uint32_t kIntermediateRowValues = kTablePatches * kSpectralValues;  // 837
constexpr uint32_t kIntermediateValues = kTableRows * kIntermediateRowValues; // 9,207
constexpr uint32_t kIntermediateBytes = kIntermediateValues * 2;              // 18,414

struct CalibrationParams {
    uint32_t rows;          // chart and table rows used, 1..11
    uint32_t patches;       // table patches per row, 1..27 (a chart row holds patches + 2)
    CalibInput measurement; // (rows + 1) chart rows of 2,262 bytes, the last the validation row
    int32_t targetSet;      // 1..10; checked here, used by the linearization step
};

// thresholds: one byte per table row (its minimum colour difference); in the two-output form it
// is rewritten with the measured differences. layout 0 or 1, mode 0..2.
int BuildCalibrationTable(const CalibrationParams* params, CalibOutput thresholds, int layout,
                          int mode, CalibOutput table, CalibOutput intermediate);
// Every check runs; the last failing one decides the code (0 when none fails).
int ValidateCalibrationParams(const CalibrationParams* params, CalibOutput thresholds, int layout,
                              int mode, CalibOutput table, CalibOutput intermediate);
int ComputeCalibrationTable(uint32_t rows, uint32_t patches, CalibOutput thresholds,
                            int32_t targetSet, int layout, int mode, CalibInput measurement,
                            CalibOutput table, CalibOutput intermediate);

// --- the steps, exposed for their own tests -------------------------------------------------

// Each value divided by 100.0.
void ScaledToDoubles(uint32_t count, const int16_t* values, double* out);
// The validation row: records patch records, even ones dark, odd ones white. 0 or -1.
int CheckValidationRow(const uint8_t* row, uint32_t records);
// L*, a*, b* of chart rows 0..rows-1, patches 0..patches+1, into colours (87 per chart row);
// when spectra is not null also the 31 spectral values of each record (899 per chart row).
// The measurement must hold rows chart rows.
void UnpackPatchMeasurements(const uint8_t* measurement, uint32_t rows, uint32_t patches,
                             int16_t* colours, uint16_t* spectra);
// Chart colours into the 891-value table; a later chart patch mapped to the same cell wins.
void MapPatchColours(uint32_t rows, uint32_t patches, int layout, int mode, const int16_t* colours,
                     int16_t* table);
// Chart spectra into the 9,207-value intermediate, with the same maps.
void MapPatchSpectra(uint32_t rows, uint32_t patches, int layout, int mode, const uint16_t* spectra,
                     uint16_t* intermediate);
// The single-row form: patches + 2 (layout 0) or 2 x patches + 4 (layout 1) records from the
// start of the measurement into one 81-value row. The measurement must hold them.
void MapSingleRowPatchColours(const uint8_t* measurement, uint32_t patches, int layout, int mode,
                              int16_t* row);
// Colour difference between table patch 1 and table patch `patches` of each row into
// differences; -2 when a row's threshold is greater than its difference.
int CheckRowContrast(uint32_t rows, uint32_t patches, const int16_t* table,
                     const uint8_t* thresholds, double* differences);
// Each threshold byte becomes its row's difference x 0.25 + 0.5, truncated (at most 255).
void StoreRowContrast(uint32_t rows, const double* differences, uint8_t* thresholds);
// Writes each value high byte first; -11 when either pointer is null.
int StoreBigEndian16(uint32_t count, const uint16_t* values, uint8_t* out);
