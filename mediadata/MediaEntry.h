// MediaEntry: one medium of a media list, with the block of settings copied from its MIT
// entry, and MediaKey, the 16-byte key that names a medium across printers and models.
// MediaList is the list itself (MediaList.h holds the operations on it).
#pragma once

#include "classlib/CString.h"
#include "mediadata/MitImage.h"

#include <cstdint>
#include <vector>

// The medium's key in memory: its first 32-bit group and its two 16-bit groups in host order,
// the last 8 bytes as stored. Two keys are equal when all 16 bytes are.
struct MediaKey {
    static constexpr size_t kSize = 16;
    uint8_t bytes[kSize];

    // From / to the big-endian form of an MIT entry (or a printer record).
    static MediaKey FromStored(const uint8_t* stored);
    void ToStored(uint8_t* stored) const;
};
static_assert(sizeof(MediaKey) == 16, "a media key is 16 bytes");

bool operator==(const MediaKey& a, const MediaKey& b);
bool operator!=(const MediaKey& a, const MediaKey& b);

// Copies of MIT entry fields, in host order; named after the entry's offsets (MitImage.h).
struct MitParams {
    uint32_t baseMediaId = 0;
    MediaKey mediaKey = {};
    uint16_t settingWord400 = 0;
    uint8_t calibrated = 0;
    uint8_t setting418 = 0;
    uint8_t setting406 = 0;
    uint8_t setting405 = 0;
    uint8_t setting407 = 0;
    uint8_t inkLevel = 0;
    uint8_t rollPaperCut = 0;
    uint8_t headHeight = 0;
    uint8_t suction = 0;
    uint8_t borderless = 0;
    uint16_t dryingTime = 0;
    uint8_t setting414 = 0;
    uint8_t category = 0;
    uint8_t setting417 = 0;
    uint16_t settingWord424 = 0; // thickness
    uint16_t settingWord426 = 0; // weight
    uint8_t calibrationState = 0;
    uint8_t calibrationMode = 0;
    uint8_t levelSecond = 0; // 4944
    uint8_t calibrationByte4938 = 0;
    uint8_t calibrationSupport = 0;
    uint8_t levelFirst = 0; // 4945
};

bool operator==(const MitParams& a, const MitParams& b);
bool operator!=(const MitParams& a, const MitParams& b);

// The block as an MIT entry stored big-endian holds it.
MitParams MitParamsFromRecord(const MedMediaRecord& stored);

// Bits of MediaEntry::flags.
enum : int32_t {
    kMediaFlagUserMedium = 0x1, // the entry's user-medium flag is set
    kMediaFlagShown = 0x2,      // the CLIP record is not hidden
};

// Values of MediaEntry::editState.
enum : int32_t {
    kEditUnchanged = 0,
    kEditAdded = 1,
    kEditDeleted = 2,
    kEditChanged = 3,
};

constexpr uint32_t kUserMediaKind = 50;

// The media name of a medium that has no CLIP record: 32 dashes.
constexpr char kNoClipMediaName[] = "--------------------------------";

struct MediaEntry {
    int32_t index = -1;       // position in its list; the list is sorted by it
    uint32_t clipMediaId = 0; // record number in the CLIP data; 0 = none
    uint32_t mediaKind = 0;   // 50 = user medium
    uint32_t mediaId = 0;
    int32_t mitPosition = 0; // slot of its MIT entry; -1 = no valid entry
    int32_t flags = 0;       // kMediaFlag* bits
    CString mediaName;       // user-interface language
    CString panelName;       // user-interface language
    CString mediaNameEn;
    CString panelNameEn;
    CString sourcePath;
    int32_t mediaNameChanged = 0;
    int32_t panelNameChanged = 0;
    int32_t noClipRecord = 0; // then known by mediaId alone
    uint32_t entryKind = 0;
    int32_t editState = kEditUnchanged;
    MitParams mitParams;
};

// Equal in everything but index, the rename marks, noClipRecord and entryKind: what the
// list comparison needs to tell whether the operator changed anything.
bool operator==(const MediaEntry& a, const MediaEntry& b);
bool operator!=(const MediaEntry& a, const MediaEntry& b);
// By index alone.
bool operator<(const MediaEntry& a, const MediaEntry& b);

using MediaList = std::vector<MediaEntry>;
