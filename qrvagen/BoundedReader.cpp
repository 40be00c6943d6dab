/*
 * Serves pieces of a file out of one window, so that neighbouring requests share a large read.
 * Fetch looks in the window first, then in the windows read ahead, and only then reads on the
 * caller's thread; when the request continues a walk, it queues further windows on a
 * BackgroundTask. The caller and that thread share one FILE and its position, so a direct read
 * first waits for the queued ones. After UseBytes there is no file: the window is the whole
 * content and the offset indexes it directly.
 */
#include "qrvagen/BoundedReader.h"

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

// 64-bit offsets on every platform: the C runtime's long is 32 bits on Windows.
bool SeekTo(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(f, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Leaves the file position at the end; Load seeks before each read, so nothing depends on it.
bool SizeOf(std::FILE* f, uint64_t* size) {
#ifdef _WIN32
    if (_fseeki64(f, 0, SEEK_END) != 0)
        return false;
    const __int64 end = _ftelli64(f);
#else
    if (fseeko(f, 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello(f);
#endif
    if (end < 0)
        return false;
    *size = static_cast<uint64_t>(end);
    return true;
}

} // namespace

BoundedReader::Identity BoundedReader::IdentityOf(std::FILE* f) {
    Identity id;
#ifdef _WIN32
    BY_HANDLE_FILE_INFORMATION info;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return id;
    id.volume = info.dwVolumeSerialNumber;
    id.index = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    id.size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    id.written =
        uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime;
#else
    struct stat st;
    if (fstat(fileno(f), &st) != 0)
        return id;
    id.volume = static_cast<uint64_t>(st.st_dev);
    id.index = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<uint64_t>(st.st_size);
    id.written = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                 static_cast<uint64_t>(st.st_mtim.tv_nsec);
#endif
    // Set last, so an identity whose query failed stays unknown, and SameFileAs matches it with
    // nothing, not even itself.
    id.known = true;
    return id;
}

bool BoundedReader::SameFileAs(const BoundedReader& other) const {
    const Identity& a = m_identity;
    const Identity& b = other.m_identity;
    return a.known && b.known && a.volume == b.volume && a.index == b.index && a.size == b.size &&
           a.written == b.written;
}

BoundedReader::~BoundedReader() {
    m_task.reset(); // ends a read still under way before the file closes
    if (m_file)
        std::fclose(m_file);
}

// The new file is opened and measured before the old one is closed, so a failure leaves the reader
// on its previous content; only the windows read ahead are lost.
bool BoundedReader::Open(const std::string& path) {
    DropReadAhead();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint64_t size = 0;
    if (!SizeOf(f, &size)) {
        std::fclose(f);
        return false;
    }
    // Reads go straight into the window: no second buffer inside the runtime.
    std::setvbuf(f, nullptr, _IONBF, 0);
    if (m_file)
        std::fclose(m_file);
    m_file = f;
    m_identity = IdentityOf(f);
    m_size = size;
    m_inMemory = false;
    m_windowLength = 0;
    return true;
}

void BoundedReader::UseBytes(std::vector<uint8_t> bytes) {
    DropReadAhead();
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_identity = Identity();
    m_window = std::move(bytes);
    m_size = m_window.size();
    m_windowStart = 0;
    m_windowLength = m_window.size();
    m_inMemory = true;
}

void BoundedReader::StopReadingAhead() {
    DropReadAhead();
    m_readAheadOn = false;
}

// Succeeds only when the full length arrived. Seek and read are two steps on the shared file
// position, so the thread and the caller must not be in here at once.
bool BoundedReader::Load(uint64_t start, size_t length, uint8_t* into) {
    return m_file && SeekTo(m_file, start) && std::fread(into, 1, length, m_file) == length;
}

void BoundedReader::SettleReadAhead() {
    if (m_aheadCount > 0)
        m_task->WaitFor(m_ahead[m_aheadCount - 1]->work);
}

void BoundedReader::DropReadAhead() {
    SettleReadAhead();
    // Only the count is reset: the Ahead objects keep their buffers for later windows.
    m_aheadCount = 0;
}

bool BoundedReader::TakeReadAhead(uint64_t offset, size_t length) {
    if (m_aheadCount == 0)
        return false;
    Ahead& next = *m_ahead[0];
    m_task->WaitFor(next.work);
    // A window that failed to read or lacks part of the piece ends the walk. The later ones are
    // dropped with it, which also leaves the file free for the caller's own read.
    if (!next.read || offset < next.start || offset + length > next.start + next.length) {
        DropReadAhead();
        return false;
    }
    m_window.swap(next.bytes); // the window before is the buffer of the next read ahead
    m_windowStart = next.start;
    m_windowLength = next.length;
    // The used slot moves behind the windows still queued. The thread's work holds a plain pointer
    // to its Ahead, so only the owning pointers move, not the objects.
    std::unique_ptr<Ahead> taken = std::move(m_ahead[0]);
    for (int k = 1; k < m_aheadCount; ++k)
        m_ahead[k - 1] = std::move(m_ahead[k]);
    m_ahead[--m_aheadCount] = std::move(taken);
    return true;
}

void BoundedReader::ReadAhead(bool backwards, size_t length) {
    const size_t capacity = std::max(kWindow, length);
    while (m_aheadCount < kAhead) {
        // From the last window queued, or from this one.
        const uint64_t fromStart = m_aheadCount ? m_ahead[m_aheadCount - 1]->start : m_windowStart;
        const uint64_t fromEnd =
            fromStart + (m_aheadCount ? m_ahead[m_aheadCount - 1]->length : m_windowLength);
        uint64_t start;
        if (backwards) {
            // The next piece ends at most a piece after that window's start.
            if (fromStart == 0)
                return;
            const uint64_t end = std::min(m_size, fromStart + length);
            start = end > capacity ? end - capacity : 0;
        } else {
            // The next piece begins at most a piece before that window's end.
            if (fromEnd >= m_size)
                return;
            // The overlap lets a piece that straddles this window's end lie whole in the next:
            // after a window from 0 to 1048576 and with pieces of 1000 bytes, the next starts at
            // 1047576.
            start = std::max(fromStart, fromEnd > length ? fromEnd - length : 0);
        }
        if (!m_task)
            m_task = std::make_unique<BackgroundTask>();
        std::unique_ptr<Ahead>& slot = m_ahead[m_aheadCount];
        if (!slot)
            slot = std::make_unique<Ahead>();
        Ahead* ahead = slot.get();
        const size_t span = static_cast<size_t>(std::min<uint64_t>(capacity, m_size - start));
        if (ahead->bytes.size() < span)
            ahead->bytes.resize(span);
        ahead->start = start;
        ahead->length = span;
        ahead->read = false;
        ahead->work = m_task->Start([this, ahead] {
            ahead->read = Load(ahead->start, ahead->length, ahead->bytes.data());
        });
        ++m_aheadCount;
    }
}

const uint8_t* BoundedReader::Fetch(uint64_t offset, size_t length) {
    if (!Has(offset, length))
        return nullptr;
    if (m_inMemory)
        return m_window.data() + offset;
    if (offset >= m_windowStart && offset - m_windowStart + length <= m_windowLength)
        return m_window.data() + (offset - m_windowStart);
    const size_t capacity = std::max(kWindow, length);
    // With pieces of 1000 bytes and a window starting at 10000, going backwards counts as a walk
    // down to offset 8000, two lengths back. The first Fetch has no window yet and is not a walk.
    const bool backwards = m_windowLength > 0 && offset < m_windowStart;
    // A piece next to the window, after it or just before it, is a walk through the file.
    const bool walking =
        m_windowLength > 0 && (backwards ? offset + 2 * uint64_t(length) >= m_windowStart
                                         : offset <= m_windowStart + m_windowLength);
    if (!TakeReadAhead(offset, length)) {
        // Walking backwards (the rows of a bottom-up file), the window ends where the piece
        // ends, so the rows before it come from the same read.
        uint64_t start = offset;
        if (backwards)
            start = offset + length > capacity ? offset + length - capacity : 0;
        const size_t span = static_cast<size_t>(std::min<uint64_t>(capacity, m_size - start));
        if (m_window.size() < span)
            m_window.resize(span);
        // A failed read may have overwritten part of the buffer, so none of it counts as valid
        // until the read succeeds.
        m_windowLength = 0;
        if (!Load(start, span, m_window.data()))
            return nullptr;
        m_windowStart = start;
        m_windowLength = span;
    }
    if (walking && m_readAheadOn)
        ReadAhead(backwards, length);
    return m_window.data() + (offset - m_windowStart);
}

bool BoundedReader::ReadAt(uint64_t offset, void* out, size_t length) {
    if (!Has(offset, length))
        return false;
    // A large read goes straight into the caller's memory and keeps the window and the queued ones
    // for later; it only waits until the thread is done with the file.
    if (!m_inMemory && length >= kWindow) {
        SettleReadAhead();
        return Load(offset, length, static_cast<uint8_t*>(out));
    }
    const uint8_t* p = Fetch(offset, length);
    if (!p)
        return false;
    if (length)
        std::memcpy(out, p, length);
    return true;
}
