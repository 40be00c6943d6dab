// The file side of the CLIP reader: a load reads the parts of the clip file and the base ".med"
// it uses (ClipFileIo.h, FileParts); the item readers map the files read-only to take one
// colour table out of them.

#include "base/ByteReader.h"
#include "classlib/CString.h"
#include "mediadata/clip/ClipFileIo.h"
#include "mediadata/clip/ClipImage.h"
#include "mediadata/clip/ClipItems.h"
#include "mediadata/clip/MedFileHeader.h"

#include <cstring>

namespace {

// The base path of a clip path, "" when its name gives none.
CString BaseNameOf(const char* clipPath) {
    CString base;
    uint32_t need = MakeBaseMedName(clipPath, nullptr, 0);
    if (need) {
        char* buffer = base.GetBuffer(static_cast<int>(need));
        std::memset(buffer, 0, need);
        MakeBaseMedName(clipPath, buffer, need);
        base.ReleaseBuffer();
    }
    return base;
}

// The clip data at offset at of the file: its header and directory, then what the load reads
// of it. Data too short for a head is left to the load to refuse.
bool ReadLoadedParts(FileParts& file, uint64_t at) {
    if (!file.Read(at, clip::kFirstBlock))
        return false;
    if (file.Size() - at < clip::kFirstBlock)
        return true;
    ClipByteRange ranges[kClipLoadRangesMax];
    const size_t count = CLIP_LoadRanges(file.Data() + at, file.Size() - at, ranges);
    for (size_t i = 0; i < count; ++i)
        if (!file.Read(at + ranges[i].offset, ranges[i].size))
            return false;
    return true;
}

// A base ".med": its header, which says where the clip section is, and that section's parts.
bool ReadBaseParts(FileParts& base) {
    if (!base.Read(0, MedFileHeader::kSize))
        return false;
    if (base.Size() < MedFileHeader::kSize)
        return true;
    const uint32_t at = LoadU32LE(base.Data() + MedFileHeader::kClipOffset);
    return at >= base.Size() || ReadLoadedParts(base, at);
}

uint32_t ReadItem(const ClipImage* image, bool mediumHasBaseData, bool inputGamma, uint16_t id,
                  int block, uint16_t item, void* out, uint32_t capacity) {
    const char* clipPath = CLIP_GetClipPath(image);
    const char* basePath = CLIP_GetBasePath(image);
    if (!clipPath || !basePath)
        return 0;
    ClipHeaderInfo info;
    CLIP_GetHeaderInfo(image, &info);
    MappedFile clip, base;
    clip.Open(clipPath);
    base.Open(basePath);
    ClipItemRequest q;
    q.clip = clip.Data();
    q.clipSize = clip.Size();
    q.baseMed = base.Data();
    q.baseMedSize = base.Size();
    q.version = info.version;
    bool clipFileFirst = std::strcmp(info.version, "3.0") == 0 && *clipPath;
    q.preferClipFile = clipFileFirst && (inputGamma || !mediumHasBaseData);
    q.fromChunk = !inputGamma && mediumHasBaseData;
    q.mediaId = id;
    q.block = block;
    q.item = item;
    return ClipReadItem(q, out, capacity);
}

uint32_t ReadModeItem(const ClipImage* image, uint16_t id, const ModeKey* key, int levelCode,
                      int modeField, int block, void* out, uint32_t capacity) {
    uint32_t flags = 0;
    uint16_t item = 0;
    if (!ClipGetModeItem(image, id, key, levelCode, modeField, &flags, &item) || item == 0)
        return 0;
    return ReadItem(image, (flags & clip::kMediaFlagBaseData) != 0, false, id, block, item, out,
                    capacity);
}

} // namespace

uint32_t CLIP_LoadImage(const char* clipPath, ClipImage* image, uint32_t capacity) {
    if (!clipPath || !*clipPath)
        return 0;
    FileParts clip, base;
    if (!clip.Open(clipPath) || !ReadLoadedParts(clip, 0))
        return 0;
    CString basePath = BaseNameOf(clipPath);
    // A missing base only leaves the base out; one that cannot be read fails the load, as
    // the image would then be made of the clip file's part alone.
    bool haveBase = !basePath.IsEmpty() && base.Open(basePath);
    if (haveBase && !ReadBaseParts(base))
        return 0;
    ClipLoadInput in;
    in.clip = clip.Data();
    in.clipSize = clip.Size();
    in.baseMed = haveBase ? base.Data() : nullptr;
    in.baseMedSize = haveBase ? base.Size() : 0;
    in.clipPath = clipPath;
    in.basePath = basePath;
    return CLIP_BuildImage(in, image, capacity);
}

uint32_t CLIP_ReadCsc2Table(const ClipImage* image, uint16_t id, const ModeKey* key, void* out,
                            uint32_t capacity) {
    return ReadModeItem(image, id, key, 0, clip::kModeCsc2Item, clip::kBlockCsc2, out, capacity);
}

uint32_t CLIP_ReadOutputGammaTable(const ClipImage* image, uint16_t id, const ModeKey* key,
                                   void* out, uint32_t capacity) {
    return ReadModeItem(image, id, key, 0, clip::kModeOutputGammaItem, clip::kBlockOutputGamma, out,
                        capacity);
}

uint32_t CLIP_ReadIndexTable(const ClipImage* image, uint16_t id, const ModeKey* key, void* out,
                             uint32_t capacity) {
    return ReadModeItem(image, id, key, 0, clip::kModeIndexItem, clip::kBlockIndex, out, capacity);
}

uint32_t CLIP_ReadResTable(const ClipImage* image, uint16_t id, const ModeKey* key, void* out,
                           uint32_t capacity) {
    return ReadModeItem(image, id, key, clip::kLevelResItem, 0, clip::kBlockRes, out, capacity);
}

uint32_t CLIP_ReadEdTable(const ClipImage* image, uint16_t id, const ModeKey* key, void* out,
                          uint32_t capacity) {
    // Error diffusion exists only for the plain value of a mode.
    if (!key || key->valueBit != 1)
        return 0;
    return ReadModeItem(image, id, key, clip::kLevelEdItem, 0, clip::kBlockEd, out, capacity);
}

uint32_t CLIP_ReadInputGammaTable(const ClipImage* image, void* out, uint32_t capacity) {
    if (!image)
        return 0;
    return ReadItem(image, false, true, 0, clip::kBlockInputGamma, 1, out, capacity);
}
