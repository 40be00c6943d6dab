// One piece of work at a time on a thread of its own, for a job's file reads and writes: the
// copying into and out of the system's file cache then goes on beside the work on the rows
// instead of adding to it. Where no thread can be had, Start does the work itself.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class BackgroundTask {
public:
    BackgroundTask();
    // Waits for the work under way, then ends the thread.
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Runs `work` on the thread once the work started before it has ended.
    void Start(std::function<void()> work);
    // Returns once the work started last has ended; what it wrote is then the caller's to read.
    void Wait();

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::function<void()> m_work;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};
