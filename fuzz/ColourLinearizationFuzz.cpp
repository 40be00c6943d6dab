// The linearization from two sensor spectrum records and the current values of the printer,
// and the spectral intermediate of the calibration (parts: the parameters, the first record,
// the second record, the current values, the intermediate); and the packed curve table of an
// MIT entry (the sixth part, cut or padded to its size), unpacked channel by channel. The
// program's own target curves cover few channels, so a linearization against them mostly
// stops at its refusal; the seventh part gives every row a usable curve of its own
// (fuzz/FuzzCurves.h), and the computation behind the refusal runs for 8 and 12 channels.
#include "colour/CurveCoding.h"
#include "colour/LinearizationTable.h"
#include "colour/SensorReadings.h"
#include "fuzz/FuzzCurves.h"

#include <vector>

namespace {

std::vector<uint8_t> Copy(const FuzzPart& part) {
    return std::vector<uint8_t>(part.data, part.data + part.size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FuzzPart> parts = SplitFuzzParts(data, size, 7);
    uint8_t p[6] = {};
    for (size_t i = 0; i < parts[0].size && i < sizeof p; ++i)
        p[i] = parts[0].data[i];
    std::vector<uint8_t> first = Copy(parts[1]), second = Copy(parts[2]), current = Copy(parts[3]),
                         intermediate = Copy(parts[4]);

    uint32_t spectrum[kSpectrumPoints];
    for (uint32_t section = 0; section < 4; ++section) {
        for (uint32_t& v : spectrum)
            v = 0;
        DecodeSensorSpectrum(section, {first.size(), first.data()}, spectrum);
    }

    LinearizationParams params{};
    params.channels = (p[0] & 1) ? 12 : 8;
    params.steps = p[1] % 17;
    params.patches = p[2] % 29;
    params.firstSensor = {first.size(), first.data()};
    params.secondSensor = {second.size(), second.data()};
    params.currentValues = {current.size(), current.data()};
    params.intermediate = {intermediate.size(), intermediate.data()};
    params.mode = p[3] % 4;
    params.levelSet = p[4] % 6;
    params.targetSet = p[5] % 12;
    std::vector<uint8_t> table(kLinearizationBytes), packed(kPackedTableBytes);
    BuildLinearizationTable(&params, {table.size(), table.data()}, {packed.size(), packed.data()});
    static TargetCurveTable targets;
    FillTargetCurves(parts[6], targets);
    BuildLinearizationTable(&params, {table.size(), table.data()}, {packed.size(), packed.data()},
                            targets);

    std::vector<uint8_t> stored = Copy(parts[5]);
    double response[kResponseValues];
    ComputeChannelResponse(params.mode, p[0] % 13, params.firstSensor, params.secondSensor,
                           {stored.size(), stored.data()}, response);
    stored.resize(kPackedTableBytes);
    std::vector<int32_t> curves((kLevelCurves + 1) * kCurvePoints);
    for (uint32_t channel = 0; channel <= kMaxChannels; ++channel)
        UnpackCurveTable(channel, stored.data(), curves.data());
    return 0;
}
