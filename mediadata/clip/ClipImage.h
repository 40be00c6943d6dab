// The reading half of the CLIP media-data library: CLIP_LoadImage merges a clip file with
// its model's base ".med" CLIP section into one ClipImage (header, directory, the blocks the
// queries need, record bodies in run-length form, base-data chunks, the two paths), and the
// queries answer from that image. Results are signed 16-bit: a count, size or 1 for success,
// 0 for failure, -1 where a query names it. The large colour-table blocks stay on disk
// (ClipItems.h). CLIP_BuildImage is the byte-level core over spans; CLIP_LoadImage reads the
// parts of the files it uses (CLIP_LoadRanges) and calls it.
#pragma once

#include "mediadata/clip/ClipFormat.h"

#include <cstddef>
#include <cstdint>

// Two-call sizing: with a null image, the bytes the image needs; with an image of capacity
// zero-filled bytes, fills it and returns the same number. 0 on failure, also when the
// files changed between the calls so that the image no longer fits the capacity.
uint32_t CLIP_LoadImage(const char* clipPath, ClipImage* image, uint32_t capacity);

// What CLIP_LoadImage works on: the clip file's bytes and, when the base file could be
// opened, the base ".med" file's bytes.
struct ClipLoadInput {
    const uint8_t* clip = nullptr;
    size_t clipSize = 0;
    const uint8_t* baseMed = nullptr; // null: no base file
    size_t baseMedSize = 0;
    const char* clipPath = "";
    const char* basePath = ""; // "" when the clip file's name gives no base
};
uint32_t CLIP_BuildImage(const ClipLoadInput& input, ClipImage* image, uint32_t capacity);

// What of clip data of size bytes CLIP_BuildImage reads, as ranges from its first byte in file
// order: header and directory, the blocks an image keeps and the tail of base-data chunks.
// The colour tables stay in the files for the item readers: a file side may leave them out
// of the bytes it hands in, and the load refuses to read them even when they are there. head
// holds the first kFirstBlock bytes. Returns the number of ranges, 0 when size is smaller.
struct ClipByteRange {
    uint64_t offset;
    uint64_t size;
};
constexpr size_t kClipLoadRangesMax = 10;
size_t CLIP_LoadRanges(const uint8_t* head, uint64_t size,
                       ClipByteRange ranges[kClipLoadRangesMax]);

// The base ".med" beside a clip file whose name has 12 characters: "base" and its
// characters 3 to 6, ".med". Returns the clip path's length + 1 (0 for a null or empty path
// or when out is given with less capacity); out is left untouched for other names.
uint32_t MakeBaseMedName(const char* clipPath, char* out, uint32_t capacity);

// The paths the image carries (for the colour-table item readers).
const char* CLIP_GetClipPath(const ClipImage* image);
const char* CLIP_GetBasePath(const ClipImage* image);

int16_t CLIP_GetHeaderInfo(const ClipImage* image, ClipHeaderInfo* info);
// 32-bit, as CLIP_CountMedia: every record may be a medium.
int32_t CLIP_GetMediaCount(const ClipImage* image);
int16_t CLIP_GetMediaIdAt(const ClipImage* image, int n, uint16_t* id);
int16_t CLIP_GetMediaKind(const ClipImage* image, uint16_t id, uint16_t out[2]);
int16_t CLIP_GetMediaFlags(const ClipImage* image, uint16_t id, uint32_t* flags);
int16_t CLIP_GetMediaField30(const ClipImage* image, uint16_t id, uint16_t* value);
// The name for a two-letter language code into 64 bytes: bytes before the first NUL (at
// most 64); -1 when the code is not among the 20 of block 19.
int16_t CLIP_GetMediaName(const ClipImage* image, uint16_t id, const char* language, char* name);
// selector 1: the offered priority bits, selector 0: the second mask. Returns the number of
// priority records.
int16_t CLIP_GetPriorityMask(const ClipImage* image, uint16_t id, int selector, uint32_t* mask);
// Makes the offered priority bit the medium's current one, in the image only.
int16_t CLIP_SelectPriority(ClipImage* image, uint16_t id, uint32_t priorityBit);
int16_t CLIP_GetPriorityFlags(const ClipImage* image, uint16_t id, uint32_t* flags);
int16_t CLIP_GetQualityMask(const ClipImage* image, uint16_t id);
int16_t CLIP_GetLevelMask(const ClipImage* image, uint16_t id, uint16_t qualityBit);
int16_t CLIP_GetLevelValue(const ClipImage* image, uint16_t id, uint16_t qualityBit,
                           uint16_t levelBit);
int16_t CLIP_GetLevelParams(const ClipImage* image, uint16_t id, uint16_t qualityBit,
                            uint16_t levelBit, uint16_t params[6]);
// The mode's entry of block 16: *value gets its second u32, name (13 bytes for version
// "3.0", 65 otherwise) its name; returns its first u32, 0 on failure.
uint32_t CLIP_GetModeName(const ClipImage* image, uint16_t id, const ModeKey* key, uint32_t* value,
                          char* name);

// Record head fields by code (the payload offset), record numbers from 1. Codes 2, 3 use
// the byte, 0, 4, 14 ... 32 the u16, 6, 10, 26, 34, 38, 42 the u32; code 46 copies the name
// slot given in *word (0 to 19) into 64 bytes at byteOut.
int16_t GetMediaField(const ClipImage* image, int record, int code, uint8_t* byteOut,
                      uint16_t* wordOut, uint32_t* dwordOut);
int16_t SetMediaField(ClipImage* image, int record, int code, uint8_t byteValue, uint16_t wordValue,
                      uint32_t dwordValue);

// For the colour-table item readers: the medium's flags and the item number of a level
// record code (levelCode) or mode record field (modeField, when levelCode is 0), from its
// current priority record. 0 on failure.
int16_t ClipGetModeItem(const ClipImage* image, uint16_t id, const ModeKey* key, int levelCode,
                        int modeField, uint32_t* flags, uint16_t* item);
