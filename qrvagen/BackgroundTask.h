// Work done in turn on a thread of its own, for a job's file reads and writes: the copying into
// and out of the system's file cache then goes on beside the work on the rows instead of
// adding to it. Work is queued, so the thread goes from one piece to the next without waiting
// for its caller. Where no thread can be had, Start does the work itself. What a piece of work
// throws (the standard library's bad_alloc) ends that piece only: it is handed to the caller that
// waits for it, on the caller's own thread, as if the caller had done the work itself. Nothing
// else the runtime can throw leaves the thread: its lock is set up before the thread starts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class BackgroundTask {
public:
    BackgroundTask();
    // Waits for the work queued, then ends the thread.
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Queues `work` after the work before it; returns its number for WaitFor.
    uint64_t Start(std::function<void()> work);
    // Returns once the work of that number, and all before it, has ended; what it wrote is then
    // the caller's to read. Throws what the first of them that failed threw, once.
    void WaitFor(uint64_t number);
    // Returns once all the work queued has ended; throws as WaitFor does.
    void Wait() { WaitFor(m_queued); }
    // Returns once all the work queued has ended, and drops what any of it threw: for a caller
    // already on its way out with a failure of its own, which must not leave work running on
    // memory it is about to give back.
    void Settle() noexcept;

    // How many threads beside the caller's the processors run at once, at most `most`: the
    // helpers worth making for work split between them and the caller.
    static size_t SpareProcessors(size_t most);

private:
    void Run() noexcept;
    // The lock, taken whatever the system lacks at the moment (see Retake).
    std::unique_lock<std::mutex> Hold() noexcept;
    static void Retake(std::unique_lock<std::mutex>& hold) noexcept;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
    uint64_t m_queued = 0; // numbers given
    uint64_t m_ended = 0;
    std::exception_ptr m_failure; // thrown by the work of number m_failed, not yet handed on
    uint64_t m_failed = 0;
    bool m_stop = false;
    std::thread m_thread;
};
