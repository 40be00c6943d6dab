// An input file read at offsets that are checked against its size, through one window of
// its own: the image readers and the table files never read past a file's end and never
// hold more of a file than the window and the two read ahead of it (or three times the longest
// piece asked for at once). A reader that walks through the file, forwards or backwards, gets
// the next windows read on a thread of its own while it works on this one.
#pragma once

#include "qrvagen/BackgroundTask.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class BoundedReader {
public:
    static constexpr size_t kWindow = size_t(1) << 20;

    BoundedReader() = default;
    ~BoundedReader();
    BoundedReader(const BoundedReader&) = delete;
    BoundedReader& operator=(const BoundedReader&) = delete;

    // False, with errno set, when the file does not open for reading.
    bool Open(const std::string& path);
    // Whether both readers have the same file open, as it was when the first of them opened it:
    // the same file of the same volume, of the same size and last written at the same time. A
    // reader that opens a file again by its path reads another file when the first was replaced.
    bool SameFileAs(const BoundedReader& other) const;
    // A file already in memory (tests and fuzzing read through the same checks).
    void UseBytes(std::vector<uint8_t> bytes);
    // From here on a walk reads each window when it gets there, on the caller's thread (a
    // reader whose rows are already shared with threads of their own).
    void StopReadingAhead();

    uint64_t Size() const { return m_size; }
    bool InMemory() const { return m_inMemory; }
    bool Has(uint64_t offset, uint64_t length) const {
        return offset <= m_size && length <= m_size - offset;
    }

    // `length` bytes at `offset`, valid until the next call; nullptr when they lie outside
    // the file or cannot be read.
    const uint8_t* Fetch(uint64_t offset, size_t length);
    // The same into `out`; false outside the file or on a short read.
    bool ReadAt(uint64_t offset, void* out, size_t length);

private:
    bool Load(uint64_t start, size_t length, uint8_t* into);
    // The file's own reads wait for the reads ahead: they share the file.
    void SettleReadAhead();
    void DropReadAhead();
    // The window read ahead first becomes the window when it holds the piece.
    bool TakeReadAhead(uint64_t offset, size_t length);
    // Queues the windows a walk in this direction asks for next, up to kAhead of them.
    void ReadAhead(bool backwards, size_t length);

    // What tells one file from another, taken at Open.
    struct Identity {
        uint64_t volume = 0, index = 0, size = 0, written = 0;
        bool known = false;
    };
    static Identity IdentityOf(std::FILE* f);

    std::FILE* m_file = nullptr;
    Identity m_identity;
    uint64_t m_size = 0;
    bool m_inMemory = false;
    std::vector<uint8_t> m_window; // the whole file when in memory
    uint64_t m_windowStart = 0;
    size_t m_windowLength = 0;

    // A window read on the thread: its bytes and `read` are the thread's until its work ends.
    struct Ahead {
        std::vector<uint8_t> bytes;
        uint64_t start = 0;
        size_t length = 0;
        uint64_t work = 0;
        bool read = false;
    };
    static constexpr int kAhead = 2;
    std::unique_ptr<Ahead> m_ahead[kAhead]; // the windows queued, the next first
    int m_aheadCount = 0;
    bool m_readAheadOn = true;
    std::unique_ptr<BackgroundTask> m_task;
};
