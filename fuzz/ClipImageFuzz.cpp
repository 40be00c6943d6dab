// CLIP data and its base ".med" (two parts) loaded into an image at exactly the size the
// loader asks for; then the queries on its media (the first eight, their first three
// priorities), before and after the base-data flag of each record head is turned over in
// place.
#include "fuzz/FuzzParts.h"
#include "mediadata/clip/ClipImage.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Query(ClipImage* image, uint16_t id) {
    uint16_t kind[2], word = 0;
    uint32_t flags = 0, mask = 0;
    CLIP_GetMediaKind(image, id, kind);
    CLIP_GetMediaFlags(image, id, &flags);
    CLIP_GetMediaField30(image, id, &word);
    for (const char* code : {"JA", "EN", "FR", "E", "ENG"}) {
        char name[64];
        int16_t n = CLIP_GetMediaName(image, id, code, name);
        if (n > 64 || n < -1)
            std::abort();
    }
    int16_t priorities = CLIP_GetPriorityMask(image, id, 1, &mask);
    CLIP_GetPriorityMask(image, id, 0, &flags);
    // Every query decodes the record afresh: the first three offered priorities are enough.
    int selected = 0;
    for (uint32_t bit = 1; priorities && bit && bit <= mask && selected < 3; bit <<= 1) {
        if (!(mask & bit) || !CLIP_SelectPriority(image, id, bit))
            continue;
        ++selected;
        CLIP_GetPriorityFlags(image, id, &flags);
        uint16_t qualities = static_cast<uint16_t>(CLIP_GetQualityMask(image, id));
        for (uint16_t q : {1, 2, 4}) {
            if (!(qualities & q))
                continue;
            CLIP_GetLevelMask(image, id, q);
            for (uint16_t l : {1, 2, 4, 8}) {
                uint16_t params[6];
                CLIP_GetLevelValue(image, id, q, l);
                CLIP_GetLevelParams(image, id, q, l, params);
                // The value bit takes no part in these look-ups.
                ModeKey key{q, l, 1};
                char mode[65];
                uint32_t value = 0;
                uint16_t item = 0;
                CLIP_GetModeName(image, id, &key, &value, mode);
                ClipGetModeItem(image, id, &key, 24, 0, &flags, &item);
                ClipGetModeItem(image, id, &key, 0, 14, &flags, &item);
            }
        }
    }
}

void QueryAll(ClipImage* image, const ClipLoadInput& in) {
    ClipHeaderInfo info;
    CLIP_GetHeaderInfo(image, &info);
    // The paths stand behind everything else: found where the loader put them, the image
    // is laid out as it was built.
    if (std::strcmp(CLIP_GetClipPath(image), in.clipPath) != 0 ||
        std::strcmp(CLIP_GetBasePath(image), in.basePath) != 0)
        std::abort();
    int32_t count = CLIP_GetMediaCount(image);
    for (int n = 1; n <= count && n <= 8; ++n) {
        uint16_t id = 0;
        if (CLIP_GetMediaIdAt(image, n, &id))
            Query(image, id);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FuzzPart> parts = SplitFuzzParts(data, size, 2);
    ClipLoadInput in;
    in.clip = parts[0].data;
    in.clipSize = parts[0].size;
    in.baseMed = parts[1].size ? parts[1].data : nullptr;
    in.baseMedSize = parts[1].size;
    in.clipPath = "C:\\m\\QZW1234U.cip";
    in.basePath = in.baseMed ? "C:\\m\\base1234.med" : "";
    uint32_t need = CLIP_BuildImage(in, nullptr, 0);
    if (!need)
        return 0;
    std::vector<uint8_t> bytes(need);
    if (CLIP_BuildImage(in, reinterpret_cast<ClipImage*>(bytes.data()), need) != need)
        std::abort(); // the two calls see the same bytes
    ClipImage* image = reinterpret_cast<ClipImage*>(bytes.data());
    QueryAll(image, in);

    // Record heads are writable in place; the image must stay sound whatever they say.
    uint32_t records = 0;
    for (int r = 1; r <= 0xFFFF; ++r) {
        uint8_t b;
        uint16_t w;
        uint32_t flags = 0;
        if (!GetMediaField(image, r, 6, &b, &w, &flags))
            break;
        SetMediaField(image, r, 6, 0, 0, flags ^ clip::kMediaFlagBaseData);
        uint8_t slot[64];
        w = 1;
        GetMediaField(image, r, 46, slot, &w, nullptr);
        ++records;
    }
    if (records)
        QueryAll(image, in);
    return 0;
}
