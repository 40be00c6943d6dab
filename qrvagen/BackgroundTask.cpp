#include "qrvagen/BackgroundTask.h"

#include <system_error>

BackgroundTask::BackgroundTask() {
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread: Start does the work itself.
    }
}

BackgroundTask::~BackgroundTask() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundTask::Start(std::function<void()> work) {
    if (!m_thread.joinable()) {
        work();
        return;
    }
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return !m_busy; });
    m_work = std::move(work);
    m_busy = true;
    hold.unlock();
    m_changed.notify_all();
}

void BackgroundTask::Wait() {
    if (!m_thread.joinable())
        return;
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return !m_busy; });
}

void BackgroundTask::Run() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        // Work handed over before the stop is still done.
        m_changed.wait(hold, [this] { return m_busy || m_stop; });
        if (!m_busy)
            return;
        std::function<void()> work = std::move(m_work);
        hold.unlock();
        work();
        hold.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
