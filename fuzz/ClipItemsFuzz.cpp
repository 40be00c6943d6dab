// One colour-table item read from CLIP data or its base ".med", from the blocks or from a
// medium's base-data chunk, stored or LZ-compressed. Parts: the request (version, where to
// look, media id, block, item), the clip data, the base ".med".
#include "fuzz/FuzzParts.h"
#include "mediadata/clip/ClipItems.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FuzzPart> parts = SplitFuzzParts(data, size, 3);
    uint8_t q[6] = {};
    for (size_t i = 0; i < parts[0].size && i < sizeof q; ++i)
        q[i] = parts[0].data[i];
    ClipItemRequest request;
    request.clip = parts[1].data;
    request.clipSize = parts[1].size;
    request.baseMed = parts[2].size ? parts[2].data : nullptr;
    request.baseMedSize = parts[2].size;
    request.version = (q[0] & 1) ? "3.1" : "3.0";
    request.preferClipFile = (q[0] & 2) != 0;
    request.fromChunk = (q[0] & 4) != 0;
    request.mediaId = static_cast<uint16_t>(q[1] | (q[2] << 8));
    request.block = q[3] % 21;
    request.item = static_cast<uint16_t>(q[4] | (q[5] << 8));

    uint32_t need = ClipReadItem(request, nullptr, 0);
    // The size of a compressed item is the file's word: a caller's allocation may fail on
    // it, which it handles; the fuzzer keeps to sizes it can afford.
    if (need == 0 || need > (64u << 20))
        return 0;
    std::vector<uint8_t> out(need);
    uint32_t got = ClipReadItem(request, out.data(), need);
    if (got != 0 && got != need)
        std::abort();
    // One byte short of the room the item needs is refused, never overrun.
    if (need > 1) {
        std::vector<uint8_t> small(need - 1);
        if (ClipReadItem(request, small.data(), need - 1) != 0)
            std::abort();
    }
    return 0;
}
