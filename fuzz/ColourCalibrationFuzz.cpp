// A measured calibration chart from the printer with the parameters of the calibration: the
// first part holds rows, patches, target set, layout, mode and which outputs are asked for,
// the second the chart. Outputs are allocated at exactly the sizes they are given.
#include "colour/CalibrationTable.h"
#include "fuzz/FuzzParts.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FuzzPart> parts = SplitFuzzParts(data, size, 2);
    uint8_t p[6] = {};
    for (size_t i = 0; i < parts[0].size && i < sizeof p; ++i)
        p[i] = parts[0].data[i];
    std::vector<uint8_t> chart(parts[1].data, parts[1].data + parts[1].size);
    CalibrationParams params;
    params.rows = p[0] % 13;
    params.patches = p[1] % 29;
    params.measurement = {chart.size(), chart.data()};
    params.targetSet = p[2] % 12;
    // The three output forms and a wrong size.
    static const uint32_t kTableSizes[] = {kSingleRowBytes, kTableBytes, kTableBytes, 100};
    static const uint32_t kIntermediateSizes[] = {0, 0, kIntermediateBytes, kIntermediateBytes};
    std::vector<uint8_t> thresholds(params.rows ? params.rows : 1, 5);
    std::vector<uint8_t> table(kTableSizes[p[5] % 4]);
    std::vector<uint8_t> intermediate(kIntermediateSizes[p[5] % 4]);
    BuildCalibrationTable(
        &params, {thresholds.size(), thresholds.data()}, p[3] % 3, p[4] % 4,
        {table.size(), table.data()},
        {intermediate.size(), intermediate.empty() ? nullptr : intermediate.data()});
    return 0;
}
