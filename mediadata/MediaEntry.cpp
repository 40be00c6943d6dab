/*
 * Converts the settings of a stored MIT entry from big-endian to host order and decides when keys,
 * setting blocks and media entries are equal. MitParamsFromRecord reads the block and leaves its
 * key to MediaKey::FromStored, which ToStored reverses. The comparisons nest: entries are equal
 * only when their blocks are, and blocks only when their keys are. Sorting is separate and goes by
 * index alone.
 */
#include "mediadata/MediaEntry.h"

#include "base/ByteReader.h"

#include <cstring>
#include <tuple>

namespace {

// A tuple of every field of the block, so that comparing the block cannot miss a field
// added later (padding bytes are never compared).
auto Fields(const MitParams& p) {
    // The tuple holds references into p, so it must not outlive p; operator== uses it within one
    // expression.
    return std::tie(p.baseMediaId, p.mediaKey, p.settingWord400, p.calibrated, p.setting418,
                    p.setting406, p.setting405, p.setting407, p.inkLevel, p.rollPaperCut,
                    p.headHeight, p.suction, p.borderless, p.dryingTime, p.setting414, p.category,
                    p.setting417, p.settingWord424, p.settingWord426, p.calibrationState,
                    p.calibrationMode, p.levelSecond, p.calibrationByte4938, p.calibrationSupport,
                    p.levelFirst);
}

} // namespace

MediaKey MediaKey::FromStored(const uint8_t* stored) {
    MediaKey key;
    // Only the three leading groups change byte order: on a little-endian host, stored 12 34 56 78
    // becomes 78 56 34 12. A stored key must be converted before it is compared with a MediaKey.
    const uint32_t data1 = LoadU32BE(stored);
    const uint16_t data2 = LoadU16BE(stored + 4);
    const uint16_t data3 = LoadU16BE(stored + 6);
    std::memcpy(key.bytes, &data1, 4);
    std::memcpy(key.bytes + 4, &data2, 2);
    std::memcpy(key.bytes + 6, &data3, 2);
    std::memcpy(key.bytes + 8, stored + 8, 8);
    return key;
}

void MediaKey::ToStored(uint8_t* stored) const {
    uint32_t data1;
    uint16_t data2, data3;
    std::memcpy(&data1, bytes, 4);
    std::memcpy(&data2, bytes + 4, 2);
    std::memcpy(&data3, bytes + 6, 2);
    StoreU32BE(stored, data1);
    StoreU16BE(stored + 4, data2);
    StoreU16BE(stored + 6, data3);
    std::memcpy(stored + 8, bytes + 8, 8);
}

bool operator==(const MediaKey& a, const MediaKey& b) {
    return std::memcmp(a.bytes, b.bytes, MediaKey::kSize) == 0;
}
bool operator!=(const MediaKey& a, const MediaKey& b) {
    return !(a == b);
}

bool operator==(const MitParams& a, const MitParams& b) {
    return Fields(a) == Fields(b);
}
bool operator!=(const MitParams& a, const MitParams& b) {
    return !(a == b);
}

MitParams MitParamsFromRecord(const MedMediaRecord& stored) {
    using R = MedMediaRecord;
    const uint8_t* b = stored.bytes;
    MitParams p;
    // The 16- and 32-bit fields need the big-endian loaders; a plain byte read would give only
    // their high byte.
    p.baseMediaId = LoadU32BE(b + R::kBaseMediaId);
    p.mediaKey = MediaKey::FromStored(b + R::kMediaKey);
    p.settingWord400 = LoadU16BE(b + R::kSettingWord400);
    p.calibrated = b[R::kCalibrated];
    p.setting418 = b[R::kSetting418];
    p.setting406 = b[R::kSetting406];
    p.setting405 = b[R::kSetting405];
    p.setting407 = b[R::kSetting407];
    p.inkLevel = b[R::kInkLevel];
    p.rollPaperCut = b[R::kRollPaperCut];
    p.headHeight = b[R::kHeadHeight];
    p.suction = b[R::kSuction];
    p.borderless = b[R::kBorderless];
    p.dryingTime = LoadU16BE(b + R::kDryingTime);
    p.setting414 = b[R::kSetting414];
    p.category = b[R::kCategory];
    p.setting417 = b[R::kSetting417];
    p.settingWord424 = LoadU16BE(b + R::kSettingWord424);
    p.settingWord426 = LoadU16BE(b + R::kSettingWord426);
    p.calibrationState = b[R::kCalibrationState];
    p.calibrationMode = b[R::kCalibrationMode];
    p.levelSecond = b[R::kLevelSecond];
    p.calibrationByte4938 = b[R::kCalibrationByte4938];
    p.calibrationSupport = b[R::kCalibrationSupport];
    p.levelFirst = b[R::kLevelFirst];
    return p;
}

// IsSameMediaList applies this position by position, so swapping two different media makes the
// lists unequal although index is not compared. A differing editState alone also makes entries
// unequal.
bool operator==(const MediaEntry& a, const MediaEntry& b) {
    // Byte-wise, case-sensitive: a rename that only changes case is a change.
    return a.clipMediaId == b.clipMediaId && a.mediaKind == b.mediaKind && a.mediaId == b.mediaId &&
           a.mitPosition == b.mitPosition && a.flags == b.flags && a.mediaName == b.mediaName &&
           a.panelName == b.panelName && a.mediaNameEn == b.mediaNameEn &&
           a.panelNameEn == b.panelNameEn && a.sourcePath == b.sourcePath &&
           a.editState == b.editState && a.mitParams == b.mitParams;
}
bool operator!=(const MediaEntry& a, const MediaEntry& b) {
    return !(a == b);
}

// Entries with the same index are equivalent to the sort yet may differ under operator==, so this
// order is no test of identity.
bool operator<(const MediaEntry& a, const MediaEntry& b) {
    return a.index < b.index;
}
