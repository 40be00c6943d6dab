#include "qrvagen/ImageBlock.h"

namespace {

struct LevelTables {
    uint8_t levels3[256], levels4[256], levels5[256], levels6[256], levels16[256];

    static void Fill(uint8_t* table, int levels) {
        for (int v = 0; v < 256; ++v) {
            table[v] = static_cast<uint8_t>(v * levels / 256);
        }
    }
    LevelTables() {
        Fill(levels3, 3);
        Fill(levels4, 4);
        Fill(levels5, 5);
        Fill(levels6, 6);
        Fill(levels16, 16);
    }
};

const LevelTables& Tables() {
    static const LevelTables tables;
    return tables;
}

} // namespace

const uint8_t* QuantisationTable_ForLevels(int32_t levels) {
    switch (levels) {
    case 3:
        return Tables().levels3;
    case 4:
        return Tables().levels4;
    case 5:
        return Tables().levels5;
    case 6:
        return Tables().levels6;
    case 16:
        return Tables().levels16;
    default:
        return nullptr;
    }
}
