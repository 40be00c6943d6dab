// Fixtures for the calibration arithmetic, written from the formats: measured charts (chart
// rows of 29 patch records of 78 bytes: 31 big-endian spectral values, then L*, a*, b* x 100
// big-endian signed), sensor spectrum records, spectral intermediates, and buffers with guard
// bytes behind them.
#pragma once

#include "colour/CalibrationTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace calib_tests {

constexpr size_t kRowBytes = 2262;
constexpr size_t kRecordBytes = 78;
constexpr uint8_t kGuard = 0xCD;
constexpr size_t kGuardBytes = 32;

inline void PutBE16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

inline uint16_t GetBE16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// A chart of `chartRows` rows of 2,262 bytes.
struct Chart {
    std::vector<uint8_t> bytes;
    explicit Chart(size_t chartRows) : bytes(chartRows * kRowBytes, 0) {}
    size_t Record(size_t row, size_t patch) const { return row * kRowBytes + patch * kRecordBytes; }
    void SetLab(size_t row, size_t patch, int16_t L, int16_t a, int16_t b) {
        const size_t at = Record(row, patch) + 62;
        PutBE16(bytes, at, uint16_t(L));
        PutBE16(bytes, at + 2, uint16_t(a));
        PutBE16(bytes, at + 4, uint16_t(b));
    }
    void SetSpectral(size_t row, size_t patch, size_t v, uint16_t value) {
        PutBE16(bytes, Record(row, patch) + 2 * v, value);
    }
    // Every patch of every row the same colour.
    void FillLab(int16_t L, int16_t a, int16_t b) {
        for (size_t r = 0; r < bytes.size() / kRowBytes; ++r)
            for (size_t p = 0; p < 29; ++p)
                SetLab(r, p, L, a, b);
    }
    // A validation row that passes: dark patches L* 10, white patches L* 90, a* = b* = 0.
    void SetGoodValidationRow(size_t row) {
        for (size_t p = 0; p < 29; ++p)
            SetLab(row, p, p % 2 == 0 ? 1000 : 9000, 0, 0);
    }
    CalibInput Input() const { return {bytes.size(), bytes.data()}; }
};

// A caller buffer of `size` bytes followed by guard bytes, every byte preset to `fill`.
struct Guarded {
    std::vector<uint8_t> bytes;
    size_t size;
    Guarded(size_t n, uint8_t fill = 0) : bytes(n + kGuardBytes, kGuard), size(n) {
        for (size_t i = 0; i < n; ++i)
            bytes[i] = fill;
    }
    CalibOutput Output() { return {size, bytes.data()}; }
    CalibInput Input() const { return {size, bytes.data()}; }
    bool GuardsIntact() const {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != kGuard)
                return false;
        return true;
    }
    bool AllEqual(uint8_t value) const {
        for (size_t i = 0; i < size; ++i)
            if (bytes[i] != value)
                return false;
        return true;
    }
    uint16_t BE16(size_t index) const { return GetBE16(&bytes[2 * index]); }
};

// A sensor spectrum record: byte 0 the kind, byte 16 the data offset, three section headers
// {length, first wavelength LE16, step} at 17, 21, 25, the sections' data back to back.
struct SensorSection {
    uint16_t wavelength;
    std::vector<uint8_t> data;
    uint8_t step = 2;
};

inline std::vector<uint8_t> BuildSensorRecord(const std::vector<SensorSection>& sections,
                                              size_t size = 512, uint8_t kind = 1,
                                              uint8_t dataOffset = 29) {
    std::vector<uint8_t> r(size, 0);
    r[0] = kind;
    r[16] = dataOffset;
    size_t at = dataOffset;
    for (size_t s = 0; s < sections.size() && s < 3; ++s) {
        r[17 + 4 * s] = static_cast<uint8_t>(sections[s].data.size());
        r[18 + 4 * s] = static_cast<uint8_t>(sections[s].wavelength);
        r[19 + 4 * s] = static_cast<uint8_t>(sections[s].wavelength >> 8);
        r[20 + 4 * s] = sections[s].step;
        for (uint8_t b : sections[s].data)
            if (at < r.size())
                r[at++] = b;
    }
    return r;
}

// The spectral intermediate: 11 rows x 27 patches x 31 big-endian values.
inline std::vector<uint8_t> BuildIntermediate(uint16_t (*value)(size_t row, size_t patch,
                                                                size_t v)) {
    std::vector<uint8_t> b(18414, 0);
    for (size_t r = 0; r < 11; ++r)
        for (size_t p = 0; p < 27; ++p)
            for (size_t v = 0; v < 31; ++v)
                PutBE16(b, 2 * (r * 837 + p * 31 + v), value(r, p, v));
    return b;
}

} // namespace calib_tests
