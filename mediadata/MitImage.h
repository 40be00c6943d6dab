// The media information table (MIT) as the printer keeps it: a 64-byte head and 128 slots of
// 5,880 bytes, big-endian throughout. The same image is a ".mit" file, the MIT section of a
// ".med" file and what goes to the printer. Here: the layout of the image, its head and one
// slot as named offsets, the 16-bit byte sum, the head check and the byte swap of one slot.
// No Windows headers: these work on byte spans only.
#pragma once

#include "base/ResultCodes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The 64-byte head of an image, as stored (big-endian).
struct MedHeadBlock {
    static constexpr size_t kSize = 64;

    static constexpr size_t kChecksum = 0;    // u16: ByteSum16 of image bytes 2 to the end
    static constexpr size_t kMitId = 2;       // byte: generation of the MIT layout
    static constexpr size_t kMitRevision = 3; // byte: revision of the MIT data
    static constexpr size_t kReserved4 = 4;   // 12 bytes carried unchanged
    static constexpr size_t kMitText = 16;    // 4 characters shown by the version dialog
    static constexpr size_t kMitTextSize = 4;
    static constexpr size_t kReserved20 = 20;     // 14 bytes carried unchanged
    static constexpr size_t kMediaCount = 34;     // u16: used slots
    static constexpr size_t kKindOneCount = 36;   // byte: used slots of entry kind 1
    static constexpr size_t kOtherKindCount = 37; // byte: the other used slots
    static constexpr size_t kEntrySize = 38;      // u16: 5880
    static constexpr size_t kMitVersion = 40;     // u16: raised by 1000 per changing rebuild
    static constexpr size_t kReserved42 = 42;     // 22 bytes carried unchanged

    uint8_t bytes[kSize];
};

// One slot: the MIT entry of one medium, as stored (big-endian numbers). Offsets without a
// name of their own are setting bytes carried between records, list entries and printer.
struct MedMediaRecord {
    static constexpr size_t kSize = 5880;

    static constexpr size_t kMediaId = 0;        // u32; 0 = free slot
    static constexpr size_t kBaseMediaId = 4;    // u32
    static constexpr size_t kMediaKind = 8;      // u16; 50 = user medium
    static constexpr size_t kBaseMediaKind = 10; // u16
    static constexpr size_t kPanelNames = 12;    // 6 x 20 bytes, ANSI, languages 1 to 6
    static constexpr size_t kPanelNameSize = 20;
    static constexpr size_t kPanelNameCount = 6;
    static constexpr size_t kPanelNameSC = 132; // 20 UTF-16BE units, language 7
    static constexpr size_t kReserved172 = 172; // 40 bytes: a name slot nothing uses
    static constexpr size_t kPanelNameKO = 212; // 20 UTF-16BE units, language 8
    static constexpr size_t kPanelNameRU = 252; // 20 UTF-16BE units, language 9
    static constexpr size_t kWideNameUnits = 20;
    static constexpr size_t kReserved292 = 292; // 88 bytes copied with the names
    static constexpr size_t kEntryKind = 380;   // u32: 0 or 1
    static constexpr size_t kMediaKey = 384;    // 16-byte GUID
    static constexpr size_t kMediaKeySize = 16;
    static constexpr size_t kMediaKeyData1 = 384;  // u32
    static constexpr size_t kMediaKeyData2 = 388;  // u16
    static constexpr size_t kMediaKeyData3 = 390;  // u16
    static constexpr size_t kMediaKeyData4 = 392;  // 8 bytes as they are
    static constexpr size_t kSettingWord400 = 400; // u16
    static constexpr size_t kUserMediaFlag = 402;
    static constexpr size_t kCalibrated = 403;
    static constexpr size_t kInkLevel = 404;
    static constexpr size_t kSetting405 = 405;
    static constexpr size_t kSetting406 = 406;
    static constexpr size_t kSetting407 = 407;
    static constexpr size_t kRollPaperCut = 408;
    static constexpr size_t kHeadHeight = 409;
    static constexpr size_t kSuction = 410;
    static constexpr size_t kBorderless = 411;
    static constexpr size_t kDryingTime = 412; // u16
    static constexpr size_t kSetting414 = 414;
    static constexpr size_t kSetting415 = 415;
    static constexpr size_t kCategory = 416;
    static constexpr size_t kSetting417 = 417;
    static constexpr size_t kSetting418 = 418;
    static constexpr size_t kSettingWord424 = 424; // u16 (thickness)
    static constexpr size_t kSettingWord426 = 426; // u16 (weight)
    static constexpr size_t kCalibrationState = 428;
    static constexpr size_t kCalibrationMode = 429;
    static constexpr size_t kLinearizationTable = 430; // 180 x u16
    static constexpr size_t kLinearizationTableCount = 180;
    static constexpr size_t kLinearizationData = 790; // 2,354 bytes
    static constexpr size_t kLinearizationDataSize = 2354;
    static constexpr size_t kReserved3144 = 3144;
    static constexpr size_t kContrastThresholds = 3145; // 11 bytes
    static constexpr size_t kContrastThresholdsSize = 11;
    static constexpr size_t kCalibrationTable = 3156; // 891 x s16
    static constexpr size_t kCalibrationTableSize = 1782;
    static constexpr size_t kCalibrationByte4938 = 4938;
    static constexpr size_t kCalibrationSupport = 4939;
    static constexpr size_t kSetting4943 = 4943;
    static constexpr size_t kLevelSecond = 4944;
    static constexpr size_t kLevelFirst = 4945;
    static constexpr size_t kReserved4946 = 4946; // 934 bytes

    uint8_t bytes[kSize];
};

// The whole table: head, then the slots in order. Used slots come first; the first slot whose
// media id is 0 ends the list.
struct MitImage {
    static constexpr size_t kSlotCount = 128;
    static constexpr size_t kSize = MedHeadBlock::kSize + kSlotCount * MedMediaRecord::kSize;
    // A head may count at most this many used slots.
    static constexpr unsigned kMaxMediaCount = 127;

    // Where slot index (0-based) starts inside the image.
    static constexpr size_t SlotOffset(size_t index) {
        return MedHeadBlock::kSize + index * MedMediaRecord::kSize;
    }

    MedHeadBlock head;
    MedMediaRecord slots[kSlotCount];
};

static_assert(sizeof(MedHeadBlock) == 64, "MIT head is 64 bytes");
static_assert(sizeof(MedMediaRecord) == 5880, "MIT entry is 5,880 bytes");
static_assert(sizeof(MitImage) == 752704, "MIT image is 752,704 bytes");

// All bytes of the range added as unsigned values modulo 65536; 0 for an empty range. The
// start value is accepted for the callers that pass one and is not used: the sum always
// starts at 0, which is what printers and files agree on.
uint16_t ByteSum16(const void* data, size_t length, uint16_t startValue = 0);

// The checksum an image should carry: ByteSum16 of its bytes 2 to the end. The image must be
// at least 2 bytes long (0 otherwise).
uint16_t MitImageChecksum(const uint8_t* image, size_t size);

// 0 when the head is sound, else 164: entry size 5880, media count equal to the sum of the
// two kind counts and at most 127. The head is read as stored (big-endian).
int CheckMitHeader(const MedHeadBlock& head);

// Reverses the numeric fields of one slot between big-endian and host order; the same call
// serves both ways. The linearisation table is left alone. Always 1.
int SwapMitEntry(MedMediaRecord& record);

// Image-level cores of the ".mit" editor, over a span holding a whole image.

// Fills ids (emptied first) with the media ids of the used slots in slot order, up to the
// first free slot. False, with ids empty, unless size is exactly MitImage::kSize.
bool ListMitIds(const uint8_t* image, size_t size, std::vector<uint32_t>& ids);

// The head the image should carry after its slots changed: the stored head with the two kind
// counts and their sum recounted over every used slot (wherever it stands) and the checksum
// recomputed. False when the span is shorter than an image.
bool RecountMitHead(const uint8_t* image, size_t size, MedHeadBlock& head);
