// The LZ stream of a compressed colour-table item: the first two bytes give the size the
// output is to have, the rest is the stream. The output is allocated at exactly that size.
#include "mediadata/clip/ClipLz.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    size_t outputSize = data[0] | (data[1] << 8);
    std::vector<uint8_t> output(outputSize);
    size_t produced = 0;
    LzDecode(data + 2, size - 2, output.data(), output.size(), &produced);
    if (produced > outputSize)
        std::abort();
    return 0;
}
