// Where the CLIP writers of a fuzz target put what they write: memory, up to a limit that
// keeps a run's footprint small.
#pragma once

#include "mediadata/clip/ClipSink.h"

#include <cstdint>
#include <vector>

class ClipCollect : public ClipByteSink {
public:
    bool Write(const uint8_t* data, size_t size) override {
        if (bytes.size() + size > (64u << 20))
            return false;
        bytes.insert(bytes.end(), data, data + size);
        return true;
    }
    std::vector<uint8_t> bytes;
};
