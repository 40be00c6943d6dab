// Target curves for the linearization targets, made from a fuzz part: every row starts at 0
// and rises by 1 + (a byte of the part % 251), capped at 12 bits, so every curve passes the
// program's check and the computation behind it runs; an empty part gives even rises.
#pragma once

#include "colour/LinearizationData.h"
#include "fuzz/FuzzParts.h"

inline void FillTargetCurves(const FuzzPart& part, TargetCurveTable& targets) {
    size_t k = 0;
    for (auto& row : targets.rows) {
        uint32_t value = 0;
        row[0] = 0;
        for (uint32_t p = 1; p < kTargetPoints; ++p) {
            const uint32_t rise = part.size ? 1 + part.data[k++ % part.size] % 251 : 157;
            const uint32_t room = 4095 - (kTargetPoints - 1 - p) - value;
            value += rise < room ? rise : room;
            row[p] = static_cast<uint16_t>(value);
        }
    }
}
