// Heap blocks and ByteBuffer, the growable byte buffer in which job data is assembled.
// Failures are result values, never exceptions.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 when size bytes were allocated into block (not initialised), 1 when the allocation
// failed (block is then null).
int AllocBuffer(void*& block, size_t size);
// The same with a zero-filled block.
int AllocZeroedBuffer(void*& block, size_t size);
// Frees the block, if any, and sets the variable to null.
void FreeBuffer(void*& block);

template <class T> int AllocBuffer(T*& block, size_t size) {
    void* p = nullptr;
    int result = AllocBuffer(p, size);
    block = static_cast<T*>(p);
    return result;
}
template <class T> int AllocZeroedBuffer(T*& block, size_t size) {
    void* p = nullptr;
    int result = AllocZeroedBuffer(p, size);
    block = static_cast<T*>(p);
    return result;
}
template <class T> void FreeBuffer(T*& block) {
    void* p = block;
    FreeBuffer(p);
    block = nullptr;
}

constexpr size_t kCopyBufferLarge = 8388608; // 8 MiB
constexpr size_t kCopyBufferSmall = 65536;   // 64 KiB, when memory is short

// A zero-filled block for copying data in pieces: the smaller of wanted and 8 MiB, or
// 64 KiB when that cannot be had; null when neither can. *actual gets the size obtained
// (0 with null). Free it with FreeBuffer.
void* AllocCopyBuffer(size_t wanted, size_t* actual);

// A growable byte buffer that owns its block and grows in whole steps of 1,024 bytes.
struct ByteBuffer {
    static constexpr uint32_t kGrowthStep = 1024;

    uint32_t capacity = 0; // bytes allocated
    uint32_t length = 0;   // bytes in use
    unsigned char* data = nullptr;

    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer() { Free(); }

    // Empties the buffer (a block held is freed).
    void Init();
    // Makes the block n bytes; 0 on success, non-zero (nothing changed) when memory runs
    // out or n is below the length in use.
    int Reserve(uint32_t n);
    // Appends n bytes (n = -1: a NUL-terminated text without its NUL); 0 on success,
    // non-zero (nothing appended) when the buffer cannot grow or the arguments are bad.
    int Append(const void* bytes, int n);
    void Free();
};
