// The measurements of a colour calibration, made from a model of the printed patches, so that
// the program computes real tables from what the printer reports.
//
// Patch model: table row r (1..11) is printed with ink r at the amount (p - 1) / 26 for table
// patch p (1..27). Its reflectance at wavelength w is
//   paper(w) x exp(-1.6 x amount x (0.35 + 0.65 x exp(-((w - centre(r)) / 50)^2)))
// with paper(w) = 0.86 + 0.04 x (w - 400) / 300 and centre(r) = 400 + 30 x (r - 1) nm; its
// L* is 116 x cbrt(mean reflectance) - 16, and a*, b* are 60 x amount along the ink's hue
// (r x 360 / 11 degrees). The chart places the table cells by the chart layout of the
// printer (layout 0 for twelve channels, 1 for eight, with the row map of the mode), the
// patches outside the table are paper; the validation row alternates a dark patch (L* 20) and
// a white one (L* 92, b* -2).
//
// Sensor block: the printer's current linearization values (channel c, step s:
// 2,000 x (s + 1) + 16 x c, big-endian) in a copy of 360 bytes (twelve channels) or 480 bytes
// (eight channels, the rest zero), then two 512-byte sensor records of three sections each
// (380, 420 and 476 nm onward, 128 values at 2 nm, a bell of its own per record and section).
#pragma once

#include "tools/printer-sim/SimPrinter.h"

#include <cstdint>
#include <vector>

constexpr size_t kSimChartHeaderBytes = 58;
constexpr size_t kSimChartRowBytes = 2262;
constexpr size_t kSimPatchRecordBytes = 78;
constexpr size_t kSimSensorRecordBytes = 512;

// The AcquireResource block: a 58-byte header, 11 colour rows and the validation row.
// channels 12 or 8; mode 0..2 chooses the row map of layout 1.
std::vector<uint8_t> ModelChartBlock(uint32_t channels, int mode);
// The MultiSensorInfo block: the linearization copy and the two sensor records.
std::vector<uint8_t> ModelSensorBlock(uint32_t channels);
// Puts the model's blocks into the printer's measurement attributes when it has model
// channels; otherwise leaves them.
void ApplyModelMeasurements(SimPrinter& printer);
