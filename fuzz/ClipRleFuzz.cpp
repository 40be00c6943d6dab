// The run-length form of CLIP record bodies, both ways: the input encoded must count, encode
// (also into exactly its room, and be refused any room less, writing nothing past it) and
// decode back to itself; and the input taken as a stored body (the first two bytes the room the
// decoder is given) must decode within that room or be refused.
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
    // With less room, wherever the encoding runs out of it, it refuses and writes nothing past
    // that room (every room for a short input, a spread of them for a long one).
    const uint64_t step = counted <= 1024 ? 1 : counted / 256;
    for (uint64_t room = counted - 1;; room = room > step ? room - step : 0) {
        bounded.assign(counted, 0xEE);
        if (RleEncodeInto(bounded.data(), room, data, size) != 0)
            std::abort();
        for (uint64_t k = room; k < counted; ++k)
            if (bounded[k] != 0xEE)
                std::abort();
        if (room == 0)
            break;
    }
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
