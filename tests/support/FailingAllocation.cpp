/*
 * Replaces the global operator new and delete with versions over malloc and free, so that a test
 * can make one chosen allocation fail. The allocating operators meet in Allocate, which asks
 * ChosenToFail unless VLR_FAIL_C_RUNTIME is defined. FailAllocation sets the shared atomic
 * counters that ChosenToFail reads and advances.
 */
#include "tests/support/FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_failAt{0}, g_counted{0};
std::atomic<size_t> g_minBytes{0};
std::atomic<bool> g_failed{false};

void* Allocate(size_t size) {
#ifndef VLR_FAIL_C_RUNTIME // there malloc beneath counts, and fails
    if (testing_support::ChosenToFail(size))
        throw std::bad_alloc();
#endif
    // malloc(0) may return null, which would be taken for a lack of memory, so an empty request
    // asks for one byte.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* AllocateOrNull(size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

namespace testing_support {

bool ChosenToFail(size_t size) noexcept {
    if (size < g_minBytes.load(std::memory_order_relaxed))
        return false;
    // fetch_add hands each thread its own number, counted from 1: with a target of 3, the call
    // that finds the counter at 2 fails. A target of 0 matches none.
    const uint64_t n = g_counted.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n != g_failAt.load(std::memory_order_relaxed))
        return false;
    g_failed = true;
    return true;
}

void FailAllocation(uint64_t n, size_t minBytes) {
    // The old target goes before the count returns to zero; otherwise allocations on another
    // thread could reach it again.
    g_failAt = 0;
    g_minBytes = minBytes;
    g_counted = 0;
    g_failed = false;
    g_failAt = n;
}

uint64_t AllocationsCounted() {
    return g_counted;
}

bool AllocationFailed() {
    return g_failed;
}

} // namespace testing_support

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
