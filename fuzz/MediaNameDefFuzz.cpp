// "MediaName.def" bytes: read, written and read again. The second reading must give the
// same media with the same names (the identifier text may come back freshly formatted), and
// writing that gives the same bytes again.
#include "mediadata/MediaNameDefFormat.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MediaNameMap first, second, third;
    ParseMediaNameDefRecords(data, size, first);
    std::vector<uint8_t> bytes = BuildMediaNameDefRecords(first);
    ParseMediaNameDefRecords(bytes.data(), bytes.size(), second);
    if (first.size() != second.size())
        std::abort();
    for (auto a = first.begin(), b = second.begin(); a != first.end(); ++a, ++b) {
        if (a->first != b->first ||
            std::memcmp(a->second.texts[1], b->second.texts[1],
                        sizeof a->second.texts - sizeof a->second.texts[0]) != 0)
            std::abort();
    }
    if (BuildMediaNameDefRecords(second) != bytes)
        std::abort();
    return 0;
}
