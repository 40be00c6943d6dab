// The job file, written a megabyte at a time on a thread of its own: the job goes on encoding
// rows into one buffer while the ones before it go into the file, so the copying into the
// system's file cache no longer adds to the time the operator waits. The bytes reach the file
// in the order they are given.
#pragma once

#include "qrvagen/BackgroundTask.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class JobOutput {
public:
    static constexpr size_t kChunk = size_t(1) << 20;
    // Buffers queued for the thread at most: the job runs ahead of the file by that many while
    // it reads the next rows of its images, so the file's writes go on meanwhile.
    static constexpr int kBuffers = 8;

    // Owns `file` from here on; closes it in Close or, failing that, when destroyed.
    explicit JobOutput(std::FILE* file);
    ~JobOutput();
    JobOutput(const JobOutput&) = delete;
    JobOutput& operator=(const JobOutput&) = delete;

    void Write(const uint8_t* bytes, size_t count);
    // A write that has ended so far failed: nothing after it reaches the file.
    bool Failed() const { return m_failed; }
    // Everything written, flushed and closed; false when any of it failed.
    bool Close();

private:
    void Hand();

    std::FILE* m_file;
    std::vector<uint8_t> m_buffers[kBuffers];
    uint64_t m_written[kBuffers] = {}; // the number of each buffer's last write
    int m_current = 0;
    size_t m_fill = 0;
    std::atomic<bool> m_failed{false};
    BackgroundTask m_task; // last: it ends before the buffers go
};
