// The one bounded reader over a span of bytes from a file or a peer. Every read is checked
// against the span; a read that does not fit fails, reads nothing and leaves the position.
// No Windows headers: the byte-level cores that use it build natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteReader {
public:
    ByteReader(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

    size_t Size() const { return size_; }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }
    const uint8_t* Data() const { return data_; }

    // Whether count bytes from offset lie inside the span (computed without overflow).
    bool Holds(uint64_t offset, uint64_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }

    bool Seek(uint64_t offset) {
        if (offset > size_)
            return false;
        pos_ = static_cast<size_t>(offset);
        return true;
    }
    bool Skip(uint64_t count) {
        if (!Holds(pos_, count))
            return false;
        pos_ += static_cast<size_t>(count);
        return true;
    }

    bool ReadBytes(void* out, size_t count) {
        if (!Holds(pos_, count))
            return false;
        if (count)
            std::memcpy(out, data_ + pos_, count);
        pos_ += count;
        return true;
    }
    bool ReadU8(uint8_t& v) { return ReadBytes(&v, 1); }
    bool ReadU16BE(uint16_t& v) { return ReadNumber(v, 2, true); }
    bool ReadU16LE(uint16_t& v) { return ReadNumber(v, 2, false); }
    bool ReadU32BE(uint32_t& v) { return ReadNumber(v, 4, true); }
    bool ReadU32LE(uint32_t& v) { return ReadNumber(v, 4, false); }

    // Reads at an absolute offset without moving the position.
    bool PeekU16BE(uint64_t offset, uint16_t& v) const { return PeekNumber(offset, v, 2, true); }
    bool PeekU16LE(uint64_t offset, uint16_t& v) const { return PeekNumber(offset, v, 2, false); }
    bool PeekU32BE(uint64_t offset, uint32_t& v) const { return PeekNumber(offset, v, 4, true); }
    bool PeekU32LE(uint64_t offset, uint32_t& v) const { return PeekNumber(offset, v, 4, false); }

private:
    template <class T> bool PeekNumber(uint64_t offset, T& v, unsigned n, bool bigEndian) const {
        if (!Holds(offset, n))
            return false;
        const uint8_t* p = data_ + offset;
        uint32_t value = 0;
        for (unsigned i = 0; i < n; ++i)
            value |= static_cast<uint32_t>(p[i]) << (8 * (bigEndian ? n - 1 - i : i));
        v = static_cast<T>(value);
        return true;
    }
    template <class T> bool ReadNumber(T& v, unsigned n, bool bigEndian) {
        if (!PeekNumber(pos_, v, n, bigEndian))
            return false;
        pos_ += n;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Big- and little-endian stores into a caller's buffer (the writers' side of the same
// formats); the caller has checked the room.
inline void StoreU16BE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void StoreU32BE(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void StoreU16LE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreU32LE(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t LoadU16BE(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t LoadU32BE(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline uint16_t LoadU16LE(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t LoadU32LE(const uint8_t* p) {
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
