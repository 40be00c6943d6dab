// The lines of a media index, as the text-mode reader hands them over (LF ends a line, the
// CR of a CR LF goes): each line's result, identifier and value.
#include "mediadata/MediaIndexLine.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    size_t at = 0;
    while (at < size) {
        const char* end = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
        size_t length = (end ? static_cast<size_t>(end - text) : size) - at;
        size_t kept = length;
        if (end && kept && text[at + kept - 1] == '\r')
            --kept;
        uint32_t id = 0;
        int value = 0;
        int result = ParseMediaIndexFields(text + at, kept, id, value);
        if (result != kMediaIndexOk && result != kMediaIndexBadId && result != kMediaIndexBadLine)
            std::abort();
        if (result == kMediaIndexOk && id == 0)
            std::abort();
        at += length + 1;
    }
    return 0;
}
