/*
 * Looks up quantisation tables in the same constant set that row conversion defaults to.
 */
#include "qrvagen/ImageBlock.h"

#include "qrvagen/ImageInput.h"

const uint8_t* QuantisationTable_ForLevels(int32_t levels) {
    return Image_LevelTable(levels);
}
