/*
 * Checks, lists and recounts the slots of a MIT image held in memory, and turns a single record
 * between stored and host byte order. Numbers in the image are big-endian, and an id of 0 marks an
 * empty slot. The functions do not alter the image they are given: RecountMitHead works on a copy
 * of the head, which the caller then has to put in place.
 */
#include "mediadata/MitImage.h"

#include "base/ByteOrder.h"
#include "base/ByteReader.h"
#include "base/ResultCodes.h"

#include <algorithm>

// The start value is ignored and the sum begins at 0, so a caller that sums in pieces adds the
// results itself, as RecountMitHead does. Only the low 16 bits are returned: a byte total of
// 0x10005 gives 0x0005.
uint16_t ByteSum16(const void* data, size_t length, uint16_t /*startValue*/) {
    if (!data)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += p[i];
    return static_cast<uint16_t>(sum);
}

// The first two bytes are left out of the sum. A null image or one shorter than two bytes gives 0.
uint16_t MitImageChecksum(const uint8_t* image, size_t size) {
    if (!image || size < 2)
        return 0;
    return ByteSum16(image + 2, size - 2);
}

// Tests the entry size and the counts, not the checksum. Both values start at 0, so an entry size
// that could not be read fails the first test.
int CheckMitHeader(const MedHeadBlock& head) {
    ByteReader reader(head.bytes, sizeof head.bytes);
    uint16_t entrySize = 0, mediaCount = 0;
    reader.PeekU16BE(MedHeadBlock::kEntrySize, entrySize);
    reader.PeekU16BE(MedHeadBlock::kMediaCount, mediaCount);
    if (entrySize != MedMediaRecord::kSize)
        return kResultMitHeaderInvalid;
    // The sum is formed in a wider type than a byte, so 200 and 100 give 300 and not 44. Counts of
    // 5 and 3 need a media count of 8.
    unsigned counted =
        head.bytes[MedHeadBlock::kKindOneCount] + head.bytes[MedHeadBlock::kOtherKindCount];
    if (mediaCount != counted)
        return kResultMitHeaderInvalid;
    if (mediaCount > MitImage::kMaxMediaCount)
        return kResultMitHeaderInvalid;
    return kResultOk;
}

namespace {

void Reverse(uint8_t* p, size_t width) {
    std::reverse(p, p + width);
}

} // namespace

// Reversing is its own inverse: a second call brings the record back to stored form, so callers
// must know which form they hold. The result is 1 on either kind of host. Fields not named here
// keep their bytes.
int SwapMitEntry(MedMediaRecord& record) {
    // On a big-endian host the stored form already is the host form.
    if (HostByteOrder() == kBigEndian)
        return 1;
    uint8_t* r = record.bytes;
    for (size_t at : {MedMediaRecord::kMediaId, MedMediaRecord::kBaseMediaId,
                      MedMediaRecord::kEntryKind, MedMediaRecord::kMediaKeyData1})
        Reverse(r + at, 4);
    for (size_t at : {MedMediaRecord::kMediaKind, MedMediaRecord::kBaseMediaKind,
                      MedMediaRecord::kMediaKeyData2, MedMediaRecord::kMediaKeyData3,
                      MedMediaRecord::kSettingWord400, MedMediaRecord::kDryingTime,
                      MedMediaRecord::kSettingWord424, MedMediaRecord::kSettingWord426})
        Reverse(r + at, 2);
    // Wide names are reversed unit by unit, which keeps the order of the characters; reversing a
    // whole name would turn the text round.
    for (size_t name :
         {MedMediaRecord::kPanelNameSC, MedMediaRecord::kPanelNameKO, MedMediaRecord::kPanelNameRU})
        for (size_t unit = 0; unit < MedMediaRecord::kWideNameUnits; ++unit)
            Reverse(r + name + 2 * unit, 2);
    return 1;
}

bool ListMitIds(const uint8_t* image, size_t size, std::vector<uint32_t>& ids) {
    ids.clear();
    if (!image || size != MitImage::kSize)
        return false;
    ByteReader reader(image, size);
    for (size_t i = 0; i < MitImage::kSlotCount; ++i) {
        uint32_t id = 0;
        if (!reader.PeekU32BE(MitImage::SlotOffset(i) + MedMediaRecord::kMediaId, id)) {
            ids.clear();
            return false;
        }
        // The first empty slot ends the list, even if used slots follow: ids 7, 9, 0, 4 give 7 and
        // 9.
        if (id == 0)
            break;
        ids.push_back(id);
    }
    return true;
}

bool RecountMitHead(const uint8_t* image, size_t size, MedHeadBlock& head) {
    ByteReader reader(image, size);
    if (!image || !reader.Holds(0, MitImage::kSize))
        return false;
    // Starts from the stored head, so bytes other than the counts and the checksum are carried
    // over.
    std::copy(image, image + MedHeadBlock::kSize, head.bytes);
    unsigned kindOne = 0, other = 0;
    for (size_t i = 0; i < MitImage::kSlotCount; ++i) {
        size_t slot = MitImage::SlotOffset(i);
        uint32_t id = 0, kind = 0;
        reader.PeekU32BE(slot + MedMediaRecord::kMediaId, id);
        reader.PeekU32BE(slot + MedMediaRecord::kEntryKind, kind);
        // Unlike ListMitIds, this goes on past an empty slot: ids 7, 9, 0, 4 count as three media.
        if (id == 0)
            continue;
        // Any kind but 1, including 0, goes into the other count.
        if (kind == 1)
            ++kindOne;
        else
            ++other;
    }
    // The byte counts cannot exceed 128 each, so they fit their bytes.
    head.bytes[MedHeadBlock::kKindOneCount] = static_cast<uint8_t>(kindOne);
    head.bytes[MedHeadBlock::kOtherKindCount] = static_cast<uint8_t>(other);
    StoreU16BE(head.bytes + MedHeadBlock::kMediaCount, static_cast<uint16_t>(kindOne + other));
    // The sum is taken over the new head, so the counts must already be stored in it. The rest
    // comes from the image. Adding two sums already cut to 16 bits and cutting again gives the
    // same low bits as one pass: 0xFFF0 + 0x0020 = 0x10010, stored as 0x0010.
    uint32_t sum = ByteSum16(head.bytes + 2, MedHeadBlock::kSize - 2);
    sum += ByteSum16(image + MedHeadBlock::kSize, MitImage::kSize - MedHeadBlock::kSize);
    StoreU16BE(head.bytes + MedHeadBlock::kChecksum, static_cast<uint16_t>(sum));
    return true;
}
