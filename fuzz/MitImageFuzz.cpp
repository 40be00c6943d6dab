// An MIT image as a printer or a ".mit" file delivers it, cut or zero-padded to the size of
// an image: the head check, the id list, the recounted head and the byte swap of each used
// slot (twice: the swap is its own inverse).
#include "mediadata/MitImage.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One buffer for every run, cleared with memset: filling a fresh vector would cost more
    // than the checks.
    static std::vector<uint8_t> image(MitImage::kSize);
    std::memset(image.data(), 0, image.size());
    std::memcpy(image.data(), data, size < image.size() ? size : image.size());
    MedHeadBlock head;
    std::memcpy(head.bytes, image.data(), MedHeadBlock::kSize);
    CheckMitHeader(head);
    std::vector<uint32_t> ids;
    if (!ListMitIds(image.data(), image.size(), ids) || ids.size() > MitImage::kSlotCount)
        std::abort();
    if (!RecountMitHead(image.data(), image.size(), head))
        std::abort();
    for (size_t i = 0; i < ids.size(); ++i) {
        MedMediaRecord slot;
        std::memcpy(slot.bytes, image.data() + MitImage::SlotOffset(i), MedMediaRecord::kSize);
        SwapMitEntry(slot);
        SwapMitEntry(slot);
        if (std::memcmp(slot.bytes, image.data() + MitImage::SlotOffset(i), MedMediaRecord::kSize))
            std::abort();
    }
    return 0;
}
