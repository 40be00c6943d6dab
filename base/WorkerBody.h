// The work of a worker thread, run so that nothing the standard library throws (memory
// refused, a size beyond a container's limit) leaves the thread: that would end the whole
// program. The work ends with the failure code instead.
#pragma once

#include <exception>

// The code of a worker whose work was ended that way, where it has none of its own.
constexpr int kWorkerFault = -1;

template <class Work> int RunWorkerBody(int failure, Work&& work) noexcept {
    try {
        return work();
    } catch (const std::exception&) {
        return failure;
    }
}
