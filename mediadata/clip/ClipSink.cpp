/*
 * Splits large copies into bounded writes, giving up at the first one the sink refuses, and checks
 * output paths.
 */
#include "mediadata/clip/ClipSink.h"

#include <cstring>

bool ClipCopyBytes(ClipByteSink& sink, const uint8_t* data, uint64_t size) {
    while (size > 0) {
        // Compared in 64 bits before the cast, so a narrower size_t cannot truncate the size.
        size_t piece = size > clip::kCopyPiece ? clip::kCopyPiece : static_cast<size_t>(size);
        if (!sink.Write(data, piece))
            return false;
        data += piece;
        size -= piece;
    }
    return true;
}

bool ClipWriteU16(ClipByteSink& sink, uint16_t value) {
    uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return sink.Write(bytes, 2);
}

bool ClipPathUsable(const char* path) {
    if (!path || !*path)
        return false;
    return std::strlen(path) <= clip::kMaxClipPath;
}
