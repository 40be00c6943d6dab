// The run-length form of CLIP record bodies, both ways: the input encoded must count, encode
// (also into exactly its room, and be refused a byte less) and decode back to itself; and the input
// taken as a stored body (the first two bytes the room the decoder is given) must decode within
// that room or be refused.
#include "mediadata/clip/ClipRle.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint64_t counted = RleEncode(nullptr, data, size);
    std::vector<uint8_t> encoded(RleEncodedBound(size));
    if (counted > encoded.size() || RleEncode(encoded.data(), data, size) != counted)
        std::abort();
    // Bounded by exactly the stored length it writes the same bytes; a byte less, it refuses
    // and leaves that last byte alone.
    std::vector<uint8_t> bounded(counted, 0xEE);
    if (RleEncodeInto(bounded.data(), counted, data, size) != counted ||
        std::memcmp(bounded.data(), encoded.data(), counted) != 0)
        std::abort();
    bounded.assign(counted, 0xEE);
    if (RleEncodeInto(bounded.data(), counted - 1, data, size) != 0 || bounded[counted - 1] != 0xEE)
        std::abort();
    std::vector<uint8_t> decoded(size);
    size_t produced = 0;
    if (!RleDecode(encoded.data(), decoded.data(), counted, decoded.size(), &produced) ||
        produced != size || (size && std::memcmp(decoded.data(), data, size) != 0))
        std::abort();

    if (size < 2)
        return 0;
    std::vector<uint8_t> room(data[0] | (data[1] << 8));
    produced = 0;
    RleDecode(data + 2, room.data(), size - 2, room.size(), &produced);
    if (produced > room.size())
        std::abort();
    return 0;
}
