// The C runtime's malloc, calloc and realloc failing where a test chooses
// (tests/support/FailingAllocation.h), in a native test binary of its own: the calls of the
// C library (a FILE's opening, a thread's set-up) and of operator new, which that binary's
// FailingAllocation.cpp takes from malloc, then fail as they would in a runtime short of
// memory. The functions here take over the names from the address sanitizer's runtime, whose
// own entries beneath them do the allocating.
//
// Only the program's own threads count: the main thread once the program's initialisation
// has begun, and each thread it starts from the moment its start routine runs. The sanitizer
// sets up a new thread before that, with the C library's calls of its own, whose failure it
// cannot survive; they are not the program's.
#include "tests/support/FailingAllocation.h"

#include <pthread.h>

#include <cerrno>
#include <cstddef>

extern "C" {
void* __interceptor_malloc(size_t size);
void* __interceptor_calloc(size_t count, size_t size);
void* __interceptor_realloc(void* p, size_t size);
void __interceptor_free(void* p);
int __interceptor_pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                 void* (*routine)(void*), void* arg);
}

// The sanitizer's runtime calls these before it has set itself up: nothing in them may be
// instrumented.
#define VLR_RAW_ALLOCATOR __attribute__((no_sanitize("address", "undefined", "coverage")))

namespace {

thread_local bool t_programs = false;

// Set on the main thread by the program's initialisation, which follows the sanitizer's. The
// store is volatile: a compiler may otherwise fold it into the initial value of the
// thread-local, which every new thread would then start with.
const bool g_mainThreadCounts = (*static_cast<volatile bool*>(&t_programs) = true);

VLR_RAW_ALLOCATOR bool Fails(size_t size) {
    if (!t_programs || !testing_support::ChosenToFail(size))
        return false;
    errno = ENOMEM;
    return true;
}

struct ThreadStart {
    void* (*routine)(void*);
    void* arg;
};

VLR_RAW_ALLOCATOR void* RunCounted(void* p) {
    const ThreadStart start = *static_cast<ThreadStart*>(p);
    __interceptor_free(p);
    t_programs = true;
    void* result = start.routine(start.arg);
    t_programs = false; // the sanitizer's ending of the thread follows
    return result;
}

} // namespace

extern "C" {

VLR_RAW_ALLOCATOR void* malloc(size_t size) {
    return Fails(size) ? nullptr : __interceptor_malloc(size);
}

VLR_RAW_ALLOCATOR void* calloc(size_t count, size_t size) {
    return Fails(count * size) ? nullptr : __interceptor_calloc(count, size);
}

VLR_RAW_ALLOCATOR void* realloc(void* p, size_t size) {
    return Fails(size) ? nullptr : __interceptor_realloc(p, size);
}

VLR_RAW_ALLOCATOR int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                     void* (*routine)(void*), void* arg) {
    auto* start = static_cast<ThreadStart*>(__interceptor_malloc(sizeof(ThreadStart)));
    if (!start)
        return EAGAIN;
    start->routine = routine;
    start->arg = arg;
    const int result = __interceptor_pthread_create(thread, attr, RunCounted, start);
    if (result != 0)
        __interceptor_free(start);
    return result;
}
}
