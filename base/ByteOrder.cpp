/*
 * Swaps bytes by shifts, and only when the two orders differ; a second swap undoes the first, so
 * one call serves decoding and encoding.
 */
#include "base/ByteOrder.h"

#include <cstring>

int HostByteOrder() {
    static const int order = [] {
        // The byte at the lowest address is 1 only where the low byte is stored first.
        const uint16_t probe = 1;
        unsigned char first;
        std::memcpy(&first, &probe, 1);
        return first == 1 ? kLittleEndian : kBigEndian;
    }();
    return order;
}

uint32_t Swap32(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
           (value << 24);
}

uint16_t Swap16(uint16_t value) {
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

uint32_t SwapIfOrder32(int hostOrder, int dataOrder, uint32_t value) {
    return hostOrder == dataOrder ? value : Swap32(value);
}

uint16_t SwapIfOrder16(int hostOrder, int dataOrder, uint16_t value) {
    return hostOrder == dataOrder ? value : Swap16(value);
}
