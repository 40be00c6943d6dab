// The calibration table: validation row, chart-to-table mapping, row contrast, big-endian
// output. Work arrays live for one call; nothing reaches the caller's buffers until the whole
// computation has succeeded.
#include "colour/CalibrationTable.h"

#include "colour/CalibrationMaps.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

// All 29 records count, even when fewer are used, so the distance between chart rows does not
// depend on the patch count.
constexpr uint32_t kColoursPerChartRow = kChartPatches * 3;               // 87
constexpr uint32_t kSpectraPerChartRow = kChartPatches * kSpectralValues; // 899
// The 31 spectral values of 2 bytes each fill bytes 0 to 61 in front of it.
constexpr uint32_t kLabOffset = 62; // L*, a*, b* inside a patch record

uint16_t LoadBE16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Bytes FF 9C load as 65,436 and become -100, which stands for -1.00.
int16_t LoadBESigned16(const uint8_t* p) {
    return static_cast<int16_t>(LoadBE16(p));
}

// Records lie without gaps, 29 x 78 = 2,262 bytes to a chart row, so row 1, patch 2 starts at byte
// 2,262 + 156 = 2,418. No bounds are checked here; the measurement's size must have been compared
// before.
const uint8_t* PatchRecord(const uint8_t* measurement, uint32_t chartRow, uint32_t patch) {
    return measurement + static_cast<uint64_t>(chartRow) * kChartRowBytes +
           static_cast<uint64_t>(patch) * kPatchRecordBytes;
}

bool RowsInRange(uint32_t rows) {
    return rows >= 1 && rows <= kTableRows;
}
bool PatchesInRange(uint32_t patches) {
    return patches >= 1 && patches <= kTablePatches;
}
bool TargetSetInRange(int32_t set) {
    return set >= 1 && set <= 10;
}
bool Missing(const CalibOutput& b) {
    return b.size == 0 || b.data == nullptr;
}

enum class OutputForm { SingleRow, TwoOutputs, TableOnly, Unsupported };

// The order matters when the sizes match more than one form: a 162-byte table gives the single row
// even beside an 18,414-byte intermediate. The two-output form is chosen without looking at the
// table's size, which ComputeFullTable checks.
OutputForm SelectOutputForm(const CalibOutput& table, const CalibOutput& intermediate) {
    if (table.size == kSingleRowBytes)
        return OutputForm::SingleRow;
    if (intermediate.size == kIntermediateBytes)
        return OutputForm::TwoOutputs;
    if (table.size == kTableBytes)
        return OutputForm::TableOnly;
    return OutputForm::Unsupported;
}

int ComputeSingleRow(uint32_t patches, int layout, int mode, CalibInput measurement,
                     CalibOutput table) {
    // With 27 patches this is 29 or 58 records, the full length of the layout's map.
    const uint64_t records = layout == 0 ? uint64_t(patches) + 2 : 2 * uint64_t(patches) + 4;
    // The row is read from the start of the measurement: it must hold every record we read.
    if (measurement.size < records * kPatchRecordBytes)
        return kCalibBadArgument;
    std::vector<int16_t> row(kTableRowValues, 0);
    MapSingleRowPatchColours(measurement.data, patches, layout, mode, row.data());
    std::vector<uint16_t> raw(row.begin(), row.end());
    return StoreBigEndian16(kTableRowValues, raw.data(), table.data);
}

// The measurement is unpacked in chart order, then mapped to table order, and the contrast is
// judged on the mapped values, because CheckRowContrast picks its two patches by their table
// position.
int ComputeFullTable(uint32_t rows, uint32_t patches, CalibOutput thresholds, int layout, int mode,
                     CalibInput measurement, CalibOutput table, CalibOutput intermediate,
                     bool twoOutputs) {
    // Every chart row we read must be there: the colour rows, and in the two-output form the
    // validation row after them. The table always takes 1,782 bytes, whatever selected the form.
    const uint64_t chartRows = twoOutputs ? uint64_t(rows) + 1 : rows;
    if (measurement.size < chartRows * kChartRowBytes || table.size < kTableBytes ||
        thresholds.size < rows)
        return kCalibBadArgument;

    if (twoOutputs) {
        // The validation row follows the last row used, not the eleventh: with 5 rows it starts at
        // byte 5 x 2,262 = 11,310.
        const int rc = CheckValidationRow(PatchRecord(measurement.data, rows, 0), patches + 2);
        if (rc != kCalibOk)
            return rc;
    }

    std::vector<int16_t> colours(size_t(rows) * kColoursPerChartRow, 0);
    std::vector<uint16_t> spectra;
    if (twoOutputs)
        spectra.assign(size_t(rows) * kSpectraPerChartRow, 0);
    UnpackPatchMeasurements(measurement.data, rows, patches, colours.data(),
                            twoOutputs ? spectra.data() : nullptr);

    // Full size whatever the counts, so cells that no chart patch reaches are written as 0.
    std::vector<int16_t> values(kTableValues, 0);
    MapPatchColours(rows, patches, layout, mode, colours.data(), values.data());
    std::vector<uint16_t> spectral;
    if (twoOutputs) {
        spectral.assign(kIntermediateValues, 0);
        MapPatchSpectra(rows, patches, layout, mode, spectra.data(), spectral.data());
    }

    std::vector<double> differences(rows, 0.0);
    // Reads the thresholds as minimums, so StoreRowContrast must not overwrite them before this.
    const int rc =
        CheckRowContrast(rows, patches, values.data(), thresholds.data, differences.data());
    if (rc != kCalibOk)
        return rc;

    if (twoOutputs)
        StoreRowContrast(rows, differences.data(), thresholds.data);
    // Conversion to unsigned keeps the bit pattern of negative values: -100 becomes 65,436 and is
    // stored as FF 9C.
    std::vector<uint16_t> raw(values.begin(), values.end());
    StoreBigEndian16(kTableValues, raw.data(), table.data);
    if (twoOutputs)
        StoreBigEndian16(kIntermediateValues, spectral.data(), intermediate.data);
    return kCalibOk;
}

} // namespace

int BuildCalibrationTable(const CalibrationParams* params, CalibOutput thresholds, int layout,
                          int mode, CalibOutput table, CalibOutput intermediate) {
    const int rc = ValidateCalibrationParams(params, thresholds, layout, mode, table, intermediate);
    if (rc != kCalibOk)
        return rc;
    return ComputeCalibrationTable(params->rows, params->patches, thresholds, params->targetSet,
                                   layout, mode, params->measurement, table, intermediate);
}

// A null measurement with target set 11 gives -12 when the later checks pass, but -11 when the
// layout is wrong too. Whether the thresholds hold a byte for each row is not checked until
// ComputeFullTable.
int ValidateCalibrationParams(const CalibrationParams* params, CalibOutput thresholds, int layout,
                              int mode, CalibOutput table, CalibOutput intermediate) {
    // Returned at once, because the checks below read through params.
    if (params == nullptr)
        return kCalibBadArgument;
    // Each check overwrites the previous one's code: the last failing check decides.
    int rc = kCalibOk;
    if (!RowsInRange(params->rows))
        rc = kCalibOutOfRange;
    if (!PatchesInRange(params->patches))
        rc = kCalibOutOfRange;
    if (params->measurement.size == 0 || params->measurement.data == nullptr)
        rc = kCalibBadArgument;
    if (!TargetSetInRange(params->targetSet))
        rc = kCalibOutOfRange;
    if (thresholds.data == nullptr)
        rc = kCalibBadArgument;
    if (layout != 0 && layout != 1)
        rc = kCalibBadArgument;
    if (mode < 0 || mode > 2)
        rc = kCalibBadArgument;
    if (Missing(table))
        rc = kCalibBadArgument;
    // Required even for the forms that leave the intermediate untouched.
    if (Missing(intermediate))
        rc = kCalibBadArgument;
    return rc;
}

// Repeats the range checks because it can be called on its own, but stops at the first failure: 0
// rows with layout 5 give -12 here and -11 from ValidateCalibrationParams.
int ComputeCalibrationTable(uint32_t rows, uint32_t patches, CalibOutput thresholds,
                            int32_t targetSet, int layout, int mode, CalibInput measurement,
                            CalibOutput table, CalibOutput intermediate) {
    (void)targetSet; // carried for the linearization step
    if (measurement.size == 0 || measurement.data == nullptr || Missing(table) ||
        Missing(intermediate))
        return kCalibBadArgument;
    if (!RowsInRange(rows) || !PatchesInRange(patches))
        return kCalibOutOfRange;
    if (layout < 0 || layout > 1 || mode < 0 || mode > 2)
        return kCalibBadArgument;
    const OutputForm form = SelectOutputForm(table, intermediate);
    if (form == OutputForm::Unsupported)
        return kCalibBadArgument;
    // Comes before the thresholds check, since this form does not use them.
    if (form == OutputForm::SingleRow)
        return ComputeSingleRow(patches, layout, mode, measurement, table);
    if (thresholds.data == nullptr)
        return kCalibBadArgument;
    try {
        return ComputeFullTable(rows, patches, thresholds, layout, mode, measurement, table,
                                intermediate, form == OutputForm::TwoOutputs);
    } catch (const std::bad_alloc&) {
        // A failed allocation shares its code with a bad argument, so the caller cannot tell the
        // two apart.
        return kCalibBadArgument;
    }
}

void ScaledToDoubles(uint32_t count, const int16_t* values, double* out) {
    for (uint32_t i = 0; i < count; ++i)
        out[i] = values[i] / 100.0;
}

int CheckValidationRow(const uint8_t* row, uint32_t records) {
    // The upper limit keeps the loops inside the two fixed arrays; at least one record means at
    // least one dark patch, so darkCount is not 0 when it divides.
    if (row == nullptr || records == 0 || records > kChartPatches)
        return kCalibBadArgument;
    int16_t raw[kChartPatches * 3];
    for (uint32_t j = 0; j < records; ++j)
        for (uint32_t k = 0; k < 3; ++k)
            raw[j * 3 + k] = LoadBESigned16(row + j * kPatchRecordBytes + kLabOffset + 2 * k);
    double lab[kChartPatches * 3];
    ScaledToDoubles(records * 3, raw, lab);

    double darkSum = 0.0;
    uint32_t darkCount = 0;
    bool failed = false;
    for (uint32_t j = 0; j < records; ++j) {
        const double L = lab[j * 3], a = lab[j * 3 + 1], b = lab[j * 3 + 2];
        // The limits themselves pass: a dark L* of 50.00 or a white one of 70.00 is accepted.
        if (j % 2 == 0) {
            darkSum += L;
            ++darkCount;
            failed = failed || L > 50.0;
        } else {
            failed = failed || L < 70.0 || a < -10.0 || a > 10.0 || b < -20.0 || b > 10.0;
        }
    }
    const double mean = darkSum / darkCount;
    double squares = 0.0;
    // Standard deviation of the dark L* values, dividing by their full count. Values 10.00 and
    // 12.00 give 1.0 and pass; 10.00 and 13.00 give 1.5 and fail.
    for (uint32_t j = 0; j < records; j += 2)
        squares += (lab[j * 3] - mean) * (lab[j * 3] - mean);
    if (std::sqrt(squares / darkCount) > 1.0)
        failed = true;
    return failed ? kCalibValidationFailed : kCalibOk;
}

// Output places follow the full 29-patch row, so entries of records after patches + 1 are not
// written and keep what the caller put there.
void UnpackPatchMeasurements(const uint8_t* measurement, uint32_t rows, uint32_t patches,
                             int16_t* colours, uint16_t* spectra) {
    for (uint32_t i = 0; i < rows; ++i) {
        for (uint32_t j = 0; j < patches + 2; ++j) {
            const uint8_t* record = PatchRecord(measurement, i, j);
            for (uint32_t k = 0; k < 3; ++k)
                colours[i * kColoursPerChartRow + j * 3 + k] =
                    LoadBESigned16(record + kLabOffset + 2 * k);
            if (spectra != nullptr)
                for (uint32_t v = 0; v < kSpectralValues; ++v)
                    spectra[i * kSpectraPerChartRow + j * kSpectralValues + v] =
                        LoadBE16(record + 2 * v);
        }
    }
}

// A table row holds three planes of 27 values, not L*, a*, b* triples. A chart patch mapped to
// table row 2, patch 3 puts its a* at index 81 + 27 + 2 = 110.
void MapPatchColours(uint32_t rows, uint32_t patches, int layout, int mode, const int16_t* colours,
                     int16_t* table) {
    const ChartMaps maps = SelectChartMaps(layout, mode);
    for (uint32_t i = 0; i < rows; ++i) {
        for (uint32_t j = 0; j < patches + 2; ++j) {
            const uint32_t p = maps.patchMap[i][j];
            const uint32_t r = maps.rowMap[i][j];
            // The indexes are unsigned, so subtracting 1 from 0 would wrap and address a wrong
            // cell or memory outside the table.
            if (p == 0 || r == 0)
                continue;
            for (uint32_t k = 0; k < 3; ++k)
                table[(r - 1) * kTableRowValues + k * kTablePatches + (p - 1)] =
                    colours[i * kColoursPerChartRow + j * 3 + k];
        }
    }
}

// Unlike the colours, the 31 values of a patch stay together: value 5 of table row 2, patch 3
// lands at 837 + 2 x 31 + 5 = 904.
void MapPatchSpectra(uint32_t rows, uint32_t patches, int layout, int mode, const uint16_t* spectra,
                     uint16_t* intermediate) {
    const ChartMaps maps = SelectChartMaps(layout, mode);
    for (uint32_t i = 0; i < rows; ++i) {
        for (uint32_t j = 0; j < patches + 2; ++j) {
            const uint32_t p = maps.patchMap[i][j];
            const uint32_t r = maps.rowMap[i][j];
            if (p == 0 || r == 0)
                continue;
            for (uint32_t v = 0; v < kSpectralValues; ++v)
                intermediate[(r - 1) * kIntermediateRowValues + (p - 1) * kSpectralValues + v] =
                    spectra[i * kSpectraPerChartRow + j * kSpectralValues + v];
        }
    }
}

void MapSingleRowPatchColours(const uint8_t* measurement, uint32_t patches, int layout, int mode,
                              int16_t* row) {
    uint32_t mapLength = 0;
    const uint8_t* map = SelectSingleRowMap(layout, mode, mapLength);
    const uint32_t records = layout == 0 ? patches + 2 : 2 * patches + 4;
    // Also bounded by the map's length, so a larger patch count cannot read past the map.
    for (uint32_t j = 0; j < records && j < mapLength; ++j) {
        const uint32_t p = map[j];
        if (p == 0)
            continue;
        const uint8_t* record = measurement + uint64_t(j) * kPatchRecordBytes + kLabOffset;
        for (uint32_t k = 0; k < 3; ++k)
            row[k * kTablePatches + (p - 1)] = LoadBESigned16(record + 2 * k);
    }
    // Must follow the loop: layout 1 ends with table patches 24 to 27 at 0 in all three planes,
    // even if the map filled them. Other cells without a chart patch keep the caller's values,
    // hence the zeroed row in ComputeSingleRow.
    if (layout == 1)
        for (uint32_t k = 0; k < 3; ++k)
            for (uint32_t p = 24; p <= kTablePatches; ++p)
                row[k * kTablePatches + (p - 1)] = 0;
}

// Takes the root of the summed squares of the L*, a* and b* differences. If L* differs by 40 and
// b* by 30, the result is 50: a threshold of 50 passes and 51 fails. With one patch both ends are
// the same cell, so only a threshold of 0 passes. Rows after the first failing one get no
// difference.
int CheckRowContrast(uint32_t rows, uint32_t patches, const int16_t* table,
                     const uint8_t* thresholds, double* differences) {
    for (uint32_t r = 0; r < rows; ++r) {
        double sum = 0.0;
        for (uint32_t k = 0; k < 3; ++k) {
            const int16_t* plane = table + r * kTableRowValues + k * kTablePatches;
            const double d = plane[0] / 100.0 - plane[patches - 1] / 100.0;
            sum += d * d;
        }
        differences[r] = std::sqrt(sum);
        if (static_cast<double>(thresholds[r]) > differences[r])
            return kCalibContrastTooLow;
    }
    return kCalibOk;
}

void StoreRowContrast(uint32_t rows, const double* differences, uint8_t* thresholds) {
    for (uint32_t r = 0; r < rows; ++r) {
        // A difference above 1,019 would not fit the byte: it keeps the largest value.
        const uint32_t value = SaturateToUnsigned(differences[r] * 0.25 + 0.5);
        thresholds[r] = static_cast<uint8_t>(value > 255 ? 255 : value);
    }
}

// Needs room for 2 x count bytes at out, which is not checked. Shifting makes the byte order
// independent of the host.
int StoreBigEndian16(uint32_t count, const uint16_t* values, uint8_t* out) {
    if (values == nullptr || out == nullptr)
        return kCalibBadArgument;
    for (uint32_t i = 0; i < count; ++i) {
        out[2 * i] = static_cast<uint8_t>(values[i] >> 8);
        out[2 * i + 1] = static_cast<uint8_t>(values[i]);
    }
    return kCalibOk;
}
