/*
 * Collects bytes in a ring of eight one-megabyte buffers and passes each full one to the
 * background task, which writes it to the file. Write fills, Hand queues and moves on, and Close
 * sends the partly filled last buffer and waits for the task before closing.
 */
#include "qrvagen/JobOutput.h"

#include <algorithm>
#include <cstring>

JobOutput::JobOutput(std::FILE* file) : m_file(file) {}

JobOutput::~JobOutput() {
    m_task.Settle();
    if (m_file)
        std::fclose(m_file);
}

void JobOutput::Write(const uint8_t* bytes, size_t count) {
    while (count > 0 && !m_failed) {
        std::vector<uint8_t>& buffer = m_buffers[m_current];
        if (buffer.empty())
            buffer.resize(kChunk);
        const size_t n = std::min(count, kChunk - m_fill);
        std::memcpy(buffer.data() + m_fill, bytes, n);
        m_fill += n;
        bytes += n;
        count -= n;
        if (m_fill == kChunk)
            Hand();
    }
}

void JobOutput::Hand() {
    if (m_fill == 0)
        return;
    const uint8_t* bytes = m_buffers[m_current].data();
    const size_t count = m_fill;
    // Only the pointer and count are captured, so the buffer must stay untouched until this write
    // ends; WaitFor below sees to that.
    m_written[m_current] = m_task.Start([this, bytes, count] {
        if (!m_failed && std::fwrite(bytes, 1, count, m_file) != count)
            m_failed = true;
    });
    m_current = (m_current + 1) % kBuffers;
    m_fill = 0;
    // The buffer filled next is free once its last write has ended.
    m_task.WaitFor(m_written[m_current]);
}

bool JobOutput::Close() {
    if (!m_file)
        return false;
    Hand();
    m_task.Wait();
    bool whole = !m_failed;
    whole = std::fflush(m_file) == 0 && whole;
    whole = std::fclose(m_file) == 0 && whole;
    m_file = nullptr;
    return whole;
}
