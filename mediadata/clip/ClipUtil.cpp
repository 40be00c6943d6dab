// CClipUtil over the CLIP image, its colour-table item readers and the colour-table container.
#include "mediadata/clip/ClipUtil.h"

#include "colour/ColorContainer.h"
#include "mediadata/clip/ClipImage.h"
#include "mediadata/clip/ClipItems.h"
#include "mediadata/clip/ClipManager.h"
#include "base/FileReplace.h"

#include <exception>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kFlagHighInk = 0x20000;
// The bit is a negative one: flags of 0x10100 mean the priority is not offered, flags of 0x100
// mean it is.
constexpr uint32_t kPriorityFlagNotOffered = 0x10000;
constexpr char kStandardEntry[] = "x_std";
constexpr char kInputGammaEntry[] = "x_08";

// The item readers' two-call sizing into a zero-filled block; empty on failure.
template <class Read> std::vector<uint8_t> ReadSized(Read read) {
    // The first call passes no buffer and only asks for the size; the second must report exactly
    // that size again, or the block is dropped. The caller sees a missing item and a failed read
    // alike, as an empty vector.
    uint32_t size = read(nullptr, 0);
    if (size == 0)
        return {};
    std::vector<uint8_t> block(size, 0);
    if (read(block.data(), size) != size)
        return {};
    return block;
}

} // namespace

// The object owns image_, and since copying is deleted the image has one owner. image_ is null
// here when Open never ran or its load failed, and ReleaseImage is called all the same.
CClipUtil::~CClipUtil() {
    CCLIPManager::ReleaseImage(image_);
}

int CClipUtil::Open(const char* clipPath, uint16_t mediaId, uint32_t priorityBit,
                    uint16_t qualityBit, uint16_t dpi) {
    // A repeated Open gives up the earlier image first. If the new load fails, image_ ends up null
    // and SaveTable returns 0 from then on.
    CCLIPManager::ReleaseImage(image_);
    mediaId_ = mediaId;
    // The item readers address a level by its bit; the dialog hands over a resolution, so
    // the level is the one whose resolution code gives that resolution.
    key_ = ModeKey{qualityBit, 0, 1};
    image_ = CCLIPManager::LoadImageOf(clipPath);
    // The item readers take no priority argument, so the priority has to be selected on the loaded
    // image before a table is read.
    if (!image_ || CLIP_SelectPriority(image_, mediaId, priorityBit) != 1)
        return 0;
    // The search works with the image just loaded. A level bit of 0 means that no level fits dpi;
    // Open then returns 0, but image_ stays loaded until the next Open or the destructor.
    key_.levelBit =
        CCLIPManager(clipPath, 0).FindLevelByDpi(mediaId, priorityBit, qualityBit, dpi, image_);
    return key_.levelBit != 0 ? 1 : 0;
}

int CClipUtil::SaveTable(ItemReader reader, const char* entry, const char* filePath) {
    if (!image_ || !filePath)
        return 0;
    try {
        std::vector<uint8_t> item = ReadSized([&](void* out, uint32_t capacity) {
            return reader(image_, mediaId_, &key_, out, capacity);
        });
        if (item.empty())
            return 0;
        DataBlock container{static_cast<uint32_t>(item.size()), item.data()};
        DataBlock table{0, nullptr};
        // Without an output buffer this call yields only the entry's size. Size 0 counts as a
        // failure, so an existing file is not replaced by an empty one.
        if (ExtractColorTable(&container, &table, entry) != 1 || table.size == 0)
            return 0;
        std::vector<uint8_t> bytes(table.size, 0);
        table.data = bytes.data();
        // table.size goes in as the size found by the first call and may come back changed. A
        // larger value fails; a smaller one decides what is written, so 100 bytes announced and 96
        // extracted give a 96-byte file.
        if (ExtractColorTable(&container, &table, entry) != 1 || table.size > bytes.size())
            return 0;
        return ReplaceFileContent(filePath, bytes.data(), table.size) ? 1 : 0;
    } catch (const std::exception&) {
        // A failed vector allocation becomes the result 0 here instead of reaching the caller as
        // an exception.
        return 0;
    }
}

int CClipUtil::SaveCsc2Table(const char* filePath) {
    return SaveTable(CLIP_ReadCsc2Table, kStandardEntry, filePath);
}
int CClipUtil::SaveEdTable(const char* filePath) {
    return SaveTable(CLIP_ReadEdTable, kStandardEntry, filePath);
}
int CClipUtil::SaveIndexTable(const char* filePath) {
    return SaveTable(CLIP_ReadIndexTable, kStandardEntry, filePath);
}
int CClipUtil::SaveOutputGammaTable(const char* filePath) {
    return SaveTable(CLIP_ReadOutputGammaTable, kStandardEntry, filePath);
}
int CClipUtil::SaveResTable(const char* filePath) {
    return SaveTable(CLIP_ReadResTable, kStandardEntry, filePath);
}
int CClipUtil::SaveInputGammaTable(const char* filePath) {
    // One input gamma serves every medium and mode.
    return SaveTable(
        [](const ClipImage* image, uint16_t, const ModeKey*, void* out, uint32_t capacity) {
            // The lambda drops the medium and the key to fit the ItemReader signature. It must
            // stay without captures, or it no longer converts to that function pointer.
            return CLIP_ReadInputGammaTable(image, out, capacity);
        },
        kInputGammaEntry, filePath);
}

bool CClipUtil::TestMediaFlag20000(const char* clipPath, uint16_t id) {
    uint32_t flags = 0;
    return CCLIPManager(clipPath, 0).GetMediaFlags(id, &flags) == 1 && (flags & kFlagHighInk);
}

uint32_t CClipUtil::GetPriorityMask(const char* clipPath, uint16_t id) {
    uint32_t mask = 0;
    CCLIPManager(clipPath, 0).GetPriorityMask(id, &mask);
    return mask;
}

int CClipUtil::IsPriorityOffered(const char* clipPath, uint32_t priorityBit, uint16_t id) {
    uint32_t flags = CCLIPManager(clipPath, 0).GetPriorityFlags(id, priorityBit);
    return (flags & kPriorityFlagNotOffered) ? 0 : 1;
}

uint16_t CClipUtil::GetQualityMask(const char* clipPath, uint16_t id, uint32_t priorityBit,
                                   int* shifted) {
    uint16_t mask = 0;
    int flag = 0;
    // The local flag lets callers pass a null shifted. Both locals start at 0, which is what the
    // caller gets if the query leaves them untouched.
    CCLIPManager(clipPath, 0).GetQualityMask(id, priorityBit, &mask, &flag);
    if (shifted)
        *shifted = flag;
    return mask;
}

uint16_t CClipUtil::GetLevelMask(const char* clipPath, uint16_t id, uint32_t priorityBit,
                                 uint16_t qualityBit) {
    uint16_t mask = 0;
    CCLIPManager(clipPath, 0).GetLevelMask(id, priorityBit, qualityBit, &mask);
    return mask;
}

uint16_t CClipUtil::GetResolutionDpi(const char* clipPath, uint16_t id, uint32_t priorityBit,
                                     uint16_t qualityBit, uint16_t levelBit) {
    return CCLIPManager(clipPath, 0).GetResolutionDpi(id, priorityBit, qualityBit, levelBit);
}
