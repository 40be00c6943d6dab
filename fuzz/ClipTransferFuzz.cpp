// Moving one medium between clip files: import, replace or export (the first byte of the
// first part, the media id to export in the next two), over a target and a source clip
// file (the other two parts). The new file must open as clip data; a refusal writes nothing.
#include "fuzz/ClipCollect.h"
#include "fuzz/FuzzParts.h"
#include "mediadata/clip/ClipSection.h"
#include "mediadata/clip/ClipTransfer.h"

#include <cstdlib>
#include <vector>

namespace {} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FuzzPart> parts = SplitFuzzParts(data, size, 3);
    uint8_t q[3] = {};
    for (size_t i = 0; i < parts[0].size && i < sizeof q; ++i)
        q[i] = parts[0].data[i];
    ClipSpan target{parts[1].data, parts[1].size}, source{parts[2].data, parts[2].size};
    ClipCollect out;
    int16_t result = 0;
    switch (q[0] % 3) {
    case 0:
        result = ClipTransferMedia(ClipTransferKind::Import, target, source, out);
        break;
    case 1:
        result = ClipTransferMedia(ClipTransferKind::Replace, target, source, out);
        break;
    default:
        result = ClipExportMediaData(source, static_cast<uint16_t>(q[1] | (q[2] << 8)), out);
        break;
    }
    if (result < -2 || result > 1 || ((result == -1 || result == -2) && !out.bytes.empty()))
        std::abort();
    ClipSection written;
    if (result == 1 && !ClipOpenSection(out.bytes.data(), out.bytes.size(), written))
        std::abort();
    return 0;
}
