/*
 * Computes the chart and sensor blocks of a calibration from formulas. ModelPatch turns a table
 * cell into reflectances and L*a*b*, WritePatch scales them into a record, and ModelChartBlock
 * places the records by the maps it gets from SelectChartMaps. SensorRecord draws bell curves that
 * EncodeSection packs as steps, and ModelSensorBlock puts two such records behind the
 * linearization values. ApplyModelMeasurements stores both blocks in the printer's data, from
 * which SimPrinter::Answer serves them.
 */
#include "tools/printer-sim/SimMeasurement.h"

#include "colour/CalibrationMaps.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTableRows = 11;
constexpr int kSpectralValues = 31; // 400, 410, ..., 700 nm
constexpr size_t kLinearizationSteps = 15;
constexpr size_t kSectionValues = 128;

// Negative values come out in two's complement: a b* of -2 is scaled to -200 and stored as FF 38.
void PutU16BE(uint8_t* p, int v) {
    p[0] = static_cast<uint8_t>((v >> 8) & 0xFF);
    p[1] = static_cast<uint8_t>(v & 0xFF);
}

// Halves go upward for both signs: 2.5 becomes 3 and -2.5 becomes -2.
int Round(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

struct Patch {
    double reflectance[kSpectralValues];
    double l, a, b;
};

// Patch 1 has the amount 0 and is bare paper in any row; patch 27 has the full amount. Row 1,
// patch 27 at 400 nm gives 0.86 * exp(-1.6), about 0.1736, stored as 1736.
Patch ModelPatch(int row, int patch) {
    Patch out = {};
    const double amount = (patch - 1) / 26.0;
    const double centre = 400.0 + 30.0 * (row - 1);
    double sum = 0.0;
    for (int k = 0; k < kSpectralValues; ++k) {
        const double w = 400.0 + 10.0 * k;
        const double paper = 0.86 + 0.04 * (w - 400.0) / 300.0;
        const double bell = std::exp(-std::pow((w - centre) / 50.0, 2));
        out.reflectance[k] = paper * std::exp(-1.6 * amount * (0.35 + 0.65 * bell));
        sum += out.reflectance[k];
    }
    // The cube root alone is enough for patches 1 to 27: their reflectance stays above 0.17, far
    // from the near-black range where L* follows a straight line.
    out.l = 116.0 * std::cbrt(sum / kSpectralValues) - 16.0;
    const double hue = row * 2.0 * kPi / kTableRows;
    out.a = 60.0 * amount * std::cos(hue);
    out.b = 60.0 * amount * std::sin(hue);
    return out;
}

void WritePatch(uint8_t* record, const Patch& patch) {
    // The 31 values of two bytes fill bytes 0 to 61, so L* follows at 62. The record's bytes from
    // 68 on stay zero.
    for (int k = 0; k < kSpectralValues; ++k)
        PutU16BE(record + 2 * k, Round(patch.reflectance[k] * 10000.0));
    PutU16BE(record + 62, Round(patch.l * 100.0));
    PutU16BE(record + 64, Round(patch.a * 100.0));
    PutU16BE(record + 66, Round(patch.b * 100.0));
}

Patch Plain(double reflectance, double l, double b) {
    Patch out = {};
    for (double& r : out.reflectance)
        r = reflectance;
    out.l = l;
    out.b = b;
    return out;
}

// One section's values as its data bytes: the first value, then the steps, a 255 before
// each change of direction.
void EncodeSection(const int* values, size_t count, std::vector<uint8_t>& out) {
    // The first value must fit a byte and each step must stay below 255, the marker. The values
    // 20, 23, 21 become 20, 3, 255, 2.
    out.push_back(static_cast<uint8_t>(values[0]));
    bool upward = true;
    for (size_t i = 1; i < count; ++i) {
        const int d = values[i] - values[i - 1];
        // A step of 0 keeps the current direction and needs no marker.
        if ((d > 0 && !upward) || (d < 0 && upward)) {
            out.push_back(255);
            upward = !upward;
        }
        out.push_back(static_cast<uint8_t>(d < 0 ? -d : d));
    }
}

// Each curve rises and falls once, so a section takes 128 bytes and one marker. Its length of 129
// fits the header byte, and 29 + 3 * 129 = 416 bytes fit the record.
std::vector<uint8_t> SensorRecord(int record) {
    static const uint16_t kFirstWavelengths[3] = {380, 420, 476};
    std::vector<uint8_t> bytes(kSimSensorRecordBytes, 0);
    constexpr uint8_t kDataOffset = 29;
    bytes[0] = 1;
    bytes[16] = kDataOffset;
    std::vector<uint8_t> data;
    for (int s = 0; s < 3; ++s) {
        int values[kSectionValues];
        const double centre = 50.0 + 10.0 * s + 8.0 * record;
        const double height = 700.0 - 100.0 * record - 50.0 * s;
        // centre is a double, so i is converted before the subtraction and values left of the peak
        // do not wrap round.
        for (size_t i = 0; i < kSectionValues; ++i)
            values[i] = 20 + Round(height * std::exp(-std::pow((i - centre) / 30.0, 2)));
        const size_t before = data.size();
        EncodeSection(values, kSectionValues, data);
        // Three headers of four bytes from byte 17 end exactly at the data offset 29. The
        // wavelength is stored low byte first, unlike the 16-bit values elsewhere: 476 is DC 01.
        uint8_t* header = bytes.data() + 17 + 4 * s;
        header[0] = static_cast<uint8_t>(data.size() - before);
        header[1] = static_cast<uint8_t>(kFirstWavelengths[s] & 0xFF);
        header[2] = static_cast<uint8_t>(kFirstWavelengths[s] >> 8);
        header[3] = 2;
    }
    std::copy(data.begin(), data.end(), bytes.begin() + kDataOffset);
    return bytes;
}

} // namespace

std::vector<uint8_t> ModelChartBlock(uint32_t channels, int mode) {
    std::vector<uint8_t> block(kSimChartHeaderBytes + (kChartRows + 1) * kSimChartRowBytes, 0);
    const ChartMaps maps = SelectChartMaps(channels == 12 ? 0 : 1, mode);
    const Patch paper = ModelPatch(1, 1);
    for (uint32_t i = 0; i <= kChartRows; ++i)
        for (uint32_t j = 0; j < kChartPatches; ++j) {
            // The patches of a row must fit its 2262 bytes, which is room for 29 records of 78.
            uint8_t* record = block.data() + kSimChartHeaderBytes + i * kSimChartRowBytes +
                              j * kSimPatchRecordBytes;
            if (i == kChartRows) {
                WritePatch(record, j % 2 ? Plain(0.88, 92.0, -2.0) : Plain(0.03, 20.0, 0.0));
                continue;
            }
            const int row = maps.rowMap[i][j], patch = maps.patchMap[i][j];
            // Patch 0 in the map marks a place outside the table, where the row is ignored.
            WritePatch(record, patch == 0 ? paper : ModelPatch(row, patch));
        }
    return block;
}

// channels must be 12 or 8. Any other count gets the 480-byte copy, which has room for 16 channels
// at most.
std::vector<uint8_t> ModelSensorBlock(uint32_t channels) {
    const size_t copy = channels == 12 ? 360 : 480;
    std::vector<uint8_t> block(copy, 0);
    for (uint32_t c = 0; c < channels; ++c)
        for (size_t s = 0; s < kLinearizationSteps; ++s)
            PutU16BE(block.data() + 2 * (c * kLinearizationSteps + s),
                     static_cast<int>(2000 * (s + 1) + 16 * c));
    for (int r = 0; r < 2; ++r) {
        const std::vector<uint8_t> record = SensorRecord(r);
        block.insert(block.end(), record.begin(), record.end());
    }
    return block;
}

void ApplyModelMeasurements(SimPrinter& printer) {
    if (printer.modelChannels != 12 && printer.modelChannels != 8)
        return;
    const uint32_t channels = static_cast<uint32_t>(printer.modelChannels);
    printer.data["qelvo.AcquireResource"] = ModelChartBlock(channels, printer.chartMode);
    printer.data["qelvo.MultiSensorInfo"] = ModelSensorBlock(channels);
}
