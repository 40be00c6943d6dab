// The CLIP editors over the head of clip data (parts: the edits, the clip data): the head is
// loaded as the file side loads it, every edit of the first part is applied in turn (four
// bytes each: the editor, the medium by its place in the list, two arguments), and the edited
// head is written back over the old data the way a save does.
#include "fuzz/ClipCollect.h"
#include "fuzz/FuzzParts.h"
#include "mediadata/clip/ClipBuffer.h"

#include <cstdlib>
#include <vector>

namespace {

// The id of the medium at place n (1-based) of the list, or n itself past the list's end, so
// that edits also name ids the data does not hold.
uint16_t MediumAt(const ClipBuffer* buffer, uint8_t n) {
    uint16_t id = n;
    CLIP_GetMediaIdByOrdinal(buffer, n, &id);
    return id;
}

void Apply(ClipBuffer* buffer, const uint8_t* edit) {
    const uint16_t id = MediumAt(buffer, edit[1]);
    const uint16_t value = static_cast<uint16_t>(edit[2] | (edit[3] << 8));
    switch (edit[0] % 10) {
    case 0:
        CLIP_SetMediaShown(buffer, id, edit[2] & 1);
        break;
    case 1: {
        // A rotation of the list by edit[2] places; edit[3] odd gives a list one too short.
        const int count = CLIP_CountMedia(buffer);
        if (count < 0 || count > 4096)
            break;
        std::vector<int16_t> positions(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            positions[static_cast<size_t>(i)] = static_cast<int16_t>((i + edit[2]) % count + 1);
        CLIP_ReorderMedia(buffer, positions.data(), count - (edit[3] & 1));
        break;
    }
    case 2:
        CLIP_MarkMediaDeleted(buffer, id);
        break;
    case 3: {
        const ClipMediaIdKind record{MediumAt(buffer, edit[2]), edit[3], value};
        CLIP_SetMediaIdAndKind(buffer, id, &record);
        break;
    }
    case 4: {
        uint16_t old = 0;
        CLIP_SetMediaField16(buffer, id, (edit[3] & 1) ? &value : nullptr, &old);
        break;
    }
    case 5: {
        uint16_t old = 0;
        CLIP_SetMediaField20(buffer, id, (edit[3] & 1) ? &value : nullptr, &old);
        break;
    }
    case 6:
        CLIP_ChangeMediaFlags(buffer, id, edit[2], edit[3] % 3);
        break;
    case 7: {
        const char counter[3] = {static_cast<char>(edit[1]), static_cast<char>(edit[2]),
                                 static_cast<char>(edit[3])};
        char back[3];
        CLIP_SetSaveCounter(buffer, counter);
        CLIP_GetSaveCounter(buffer, back);
        break;
    }
    case 8: {
        const char region[2] = {static_cast<char>(edit[2]), static_cast<char>(edit[3])};
        char back[2];
        CLIP_SetRegionCode(buffer, region);
        CLIP_GetRegionCode(buffer, back);
        break;
    }
    default:
        CompactDeletedRecords(buffer);
        break;
    }
    uint32_t offset = 0;
    CLIP_GetMediaNameOffset(buffer, id, &offset);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FuzzPart> parts = SplitFuzzParts(data, size, 2);
    const FuzzPart& edits = parts[0];
    const FuzzPart& clip = parts[1];
    const char* path = "C:\\w\\media.clp";
    const uint32_t needed = ClipBufferFromBytes(clip.data, clip.size, path, nullptr, 0);
    if (needed == 0 || needed > (64u << 20))
        return 0;
    std::vector<uint8_t> bytes(needed);
    auto* buffer = reinterpret_cast<ClipBuffer*>(bytes.data());
    if (ClipBufferFromBytes(clip.data, clip.size, path, buffer, needed) != needed)
        std::abort();
    for (size_t i = 0; i + 4 <= edits.size && i < 4 * 64; i += 4)
        Apply(buffer, edits.data + i);

    ClipRewriteOnlyHead(buffer, clip.data, clip.size);
    ClipCollect out;
    uint64_t written = 0;
    if (ClipRewriteData(buffer, clip.data, clip.size, out, &written) && written != out.bytes.size())
        std::abort();
    return 0;
}
