// The 100-byte little-endian header of a ".med" file, its field offsets and fixed values.
// No Windows headers: the byte-level cores of the CLIP reader use it too.
#pragma once

#include <cstddef>
#include <cstdint>

// The header as stored. Text fields are fixed-width and not NUL-terminated.
struct MedFileHeader {
    static constexpr size_t kSize = 100;

    static constexpr size_t kMagic = 0; // "SheetFormKit"
    static constexpr size_t kMagicSize = 12;
    static constexpr size_t kFormatVersion = 12; // "3.0"
    static constexpr size_t kFormatVersionSize = 3;
    static constexpr size_t kHeaderId = 15; // the model's "MEDHeader"
    static constexpr size_t kHeaderIdSize = 8;
    static constexpr size_t kCreatedDate = 23; // "yy/mm/dd"
    static constexpr size_t kUpdatedDate = 31;
    static constexpr size_t kDateSize = 8;
    static constexpr size_t kDataVersion = 39;
    static constexpr size_t kDataVersionSize = 4;
    static constexpr size_t kSaveCounter = 43; // "%03i"
    static constexpr size_t kSaveCounterSize = 3;
    static constexpr size_t kMedKind = 46; // '0' base, '1' mini
    static constexpr size_t kRegionCode = 47;
    static constexpr size_t kRegionCodeSize = 2;
    static constexpr size_t kMitOffset = 49;  // u32
    static constexpr size_t kMitSize = 53;    // u32
    static constexpr size_t kReserved57 = 57; // 8 bytes
    static constexpr size_t kClipOffset = 65; // u32, 0 when there is no CLIP section
    static constexpr size_t kClipSize = 69;   // u32, 0 when there is no CLIP section
    static constexpr size_t kReserved73 = 73; // 6 bytes
    static constexpr size_t kAppliedMark = 79;
    static constexpr size_t kReserved80 = 80;     // 4 bytes
    static constexpr size_t kMinFirmVersion = 84; // u32
    static constexpr size_t kReserved88 = 88;     // 12 bytes

    uint8_t bytes[kSize];
};
static_assert(sizeof(MedFileHeader) == 100, "the .med header is 100 bytes");

constexpr char kMedMagic[] = "SheetFormKit";
constexpr char kMedFormatVersion[] = "3.0";
constexpr char kMedKindBase = '0';
constexpr char kMedKindMini = '1';
constexpr int kMedKindEither = -1;
// Where the files this system writes put the MIT section.
constexpr uint32_t kMedMitSectionOffset = 100;
