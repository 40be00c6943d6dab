// Where the CLIP writers put the bytes they produce: the byte-level cores of saving,
// importing and exporting write through this interface, so they need no Windows headers; the
// file side hands in a temporary file. Copies go in pieces of at most 1,024,000 bytes, the
// size of the one copy buffer the file side would otherwise need.
#pragma once

#include "mediadata/clip/ClipFormat.h"

#include <cstddef>
#include <cstdint>

namespace clip {

constexpr size_t kCopyPiece = 1024000;
// The longest path the CLIP writers take: the fixed 1,024-byte path buffers of the format's
// tools hold it with ".tmp" and the NUL.
constexpr size_t kMaxClipPath = 1019;

constexpr uint32_t kMediaFlagHidden = 0x10;
constexpr uint32_t kMediaFlagReplaced = 0x80;
constexpr uint32_t kMediaFlagsTransfer = kMediaFlagBaseData | kMediaFlagReplaced; // 0x88
constexpr uint8_t kDeletionMarkDeleted = 0xFF;

} // namespace clip

class ClipByteSink {
public:
    virtual ~ClipByteSink() = default;
    virtual bool Write(const uint8_t* data, size_t size) = 0;
};

// Writes size bytes in pieces of at most kCopyPiece.
bool ClipCopyBytes(ClipByteSink& sink, const uint8_t* data, uint64_t size);
bool ClipWriteU16(ClipByteSink& sink, uint16_t value);

// Whether a path fits the writers' path limit (and is not null or empty).
bool ClipPathUsable(const char* path);
