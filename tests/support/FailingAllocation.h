// A failure of memory on purpose, for the tests that show what one does at each allocation of
// an operation: a binary built with FailingAllocation.cpp (a test's own, never a shipped one)
// has its operator new replaced by one that counts the allocations and throws std::bad_alloc
// at the one chosen. Allocations on every thread count; only the one chosen fails. A native
// binary built with VLR_FAIL_C_RUNTIME and native/FailingRuntimeAllocation.cpp fails the C
// runtime's malloc, calloc and realloc instead, operator new's among them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testing_support {

// From here on counts the allocations of at least minBytes, and the n-th of them (from 1)
// fails; n = 0 fails none and only counts.
void FailAllocation(uint64_t n, size_t minBytes = 0);
// The allocations counted since FailAllocation.
uint64_t AllocationsCounted();
// Whether the allocation chosen has failed.
bool AllocationFailed();

// Counts an allocation of `size` bytes; true for the one chosen to fail. For the allocators
// that fail.
bool ChosenToFail(size_t size) noexcept;

} // namespace testing_support
