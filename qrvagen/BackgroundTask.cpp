#include "qrvagen/BackgroundTask.h"

#include <algorithm>
#include <chrono>
#include <system_error>

size_t BackgroundTask::SpareProcessors(size_t most) {
    const unsigned cores = std::thread::hardware_concurrency(); // 0 when unknown
    return std::min<size_t>(cores > 1 ? cores - 1 : 0, most);
}

BackgroundTask::BackgroundTask() {
    try {
        // A runtime may set the lock up at its first taking and fail for want of memory: that
        // first taking is here, where a failure only means no thread, not on the thread.
        { std::lock_guard<std::mutex> first(m_lock); }
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread: Start does the work itself.
    }
}

BackgroundTask::~BackgroundTask() {
    if (!m_thread.joinable())
        return;
    {
        std::unique_lock<std::mutex> hold = Hold();
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::unique_lock<std::mutex> BackgroundTask::Hold() noexcept {
    std::unique_lock<std::mutex> hold(m_lock, std::defer_lock);
    Retake(hold);
    return hold;
}

void BackgroundTask::Retake(std::unique_lock<std::mutex>& hold) noexcept {
    // Once set up, a lock fails only while the system lacks what it needs this moment. The
    // thread must still tell its waiter that the work ended, and a caller on its way out must
    // still wait for the thread; neither has another way than the lock, so both try again,
    // a millisecond later rather than in a spin.
    for (;;) {
        try {
            hold.lock();
            return;
        } catch (const std::system_error&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

uint64_t BackgroundTask::Start(std::function<void()> work) {
    if (!m_thread.joinable()) {
        work();
        m_ended = ++m_queued;
        return m_queued;
    }
    uint64_t number;
    {
        std::unique_lock<std::mutex> hold = Hold();
        m_work.push_back(std::move(work));
        number = ++m_queued;
    }
    m_changed.notify_all();
    return number;
}

void BackgroundTask::WaitFor(uint64_t number) {
    if (!m_thread.joinable())
        return;
    std::unique_lock<std::mutex> hold = Hold();
    m_changed.wait(hold, [this, number] { return m_ended >= number; });
    if (m_failure && m_failed <= number) {
        std::exception_ptr failure = std::move(m_failure);
        m_failure = nullptr;
        std::rethrow_exception(failure);
    }
}

void BackgroundTask::Settle() noexcept {
    if (!m_thread.joinable())
        return;
    std::unique_lock<std::mutex> hold = Hold();
    m_changed.wait(hold, [this] { return m_ended >= m_queued; });
    m_failure = nullptr;
}

void BackgroundTask::Run() noexcept {
    std::unique_lock<std::mutex> hold = Hold();
    for (;;) {
        // Work queued before the stop is still done. A wait the system cannot make returns
        // at once, as a wakeup without cause would, and the condition is tested again.
        m_changed.wait(hold, [this] { return !m_work.empty() || m_stop; });
        if (m_work.empty())
            return;
        std::function<void()> work = std::move(m_work.front());
        m_work.pop_front();
        hold.unlock();
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            // No exception leaves the thread: the waiter gets it.
            failure = std::current_exception();
        }
        work = nullptr; // what the work held goes before its waiter hears it ended
        Retake(hold);
        ++m_ended;
        if (failure && !m_failure) {
            m_failure = std::move(failure);
            m_failed = m_ended;
        }
        m_changed.notify_all();
    }
}
