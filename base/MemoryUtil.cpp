/*
 * Wraps the C heap in functions that report failure by result, and builds ByteBuffer on them.
 * Append calls Reserve when the block is too small, and Free returns the buffer to its empty
 * state, ready for use again.
 */
#include "base/MemoryUtil.h"

#include <cstdlib>
#include <cstring>

int AllocBuffer(void*& block, size_t size) {
    block = std::malloc(size);
    return block ? 0 : 1;
}

int AllocZeroedBuffer(void*& block, size_t size) {
    block = std::calloc(1, size);
    return block ? 0 : 1;
}

void FreeBuffer(void*& block) {
    if (block)
        std::free(block);
    block = nullptr;
}

void* AllocCopyBuffer(size_t wanted, size_t* actual) {
    size_t size = wanted < kCopyBufferLarge ? wanted : kCopyBufferLarge;
    void* block = nullptr;
    if (AllocZeroedBuffer(block, size) != 0) {
        // The fallback can exceed wanted: if 1,000 bytes fail, 65,536 are tried, so callers must
        // go by *actual.
        size = kCopyBufferSmall;
        if (AllocZeroedBuffer(block, size) != 0)
            size = 0;
    }
    if (actual)
        *actual = size;
    return block;
}

void ByteBuffer::Init() {
    Free();
}

int ByteBuffer::Reserve(uint32_t n) {
    // Shrinking below what is in use would leave length beyond the block.
    if (n < length)
        return 1;
    if (!data) {
        unsigned char* block = nullptr;
        if (AllocBuffer(block, n) != 0)
            return 1;
        data = block;
        length = 0;
    } else {
        // realloc with size 0 may free the block and return null, hence at least 1. The result
        // goes to a local so that data survives a failure.
        void* block = std::realloc(data, n ? n : 1);
        if (!block)
            return 1;
        data = static_cast<unsigned char*>(block);
    }
    capacity = n;
    return 0;
}

int ByteBuffer::Append(const void* bytes, int n) {
    if (n < -1)
        return 1;
    size_t count = n == -1 ? (bytes ? std::strlen(static_cast<const char*>(bytes)) : 0)
                           : static_cast<size_t>(n);
    if (count == 0)
        return 0;
    if (!bytes)
        return 1;
    uint64_t needed = uint64_t(length) + count;
    if (needed > capacity) {
        // Length 1000 plus 100 bytes needs 1100 and reserves 2048. The 64-bit sum cannot wrap
        // before the limit check. Reserve may move the block, so bytes must not point into it.
        uint64_t rounded = (needed + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
        if (rounded > UINT32_MAX)
            return 1;
        int result = Reserve(static_cast<uint32_t>(rounded));
        if (result != 0)
            return result;
    }
    std::memcpy(data + length, bytes, count);
    length += static_cast<uint32_t>(count);
    return 0;
}

void ByteBuffer::Free() {
    FreeBuffer(data);
    capacity = 0;
    length = 0;
}
