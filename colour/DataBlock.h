// DataBlock: the caller-owned {size; data} pair in which the colour-table library takes its
// containers and tables and hands back table files. The library never allocates: the caller
// owns the memory on both sides. No Windows headers.
#pragma once

#include <cstdint>

struct DataBlock {
    uint32_t size;
    uint8_t* data;
};
