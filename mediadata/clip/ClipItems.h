// The colour-table item readers: each finds the item number in the medium's current
// priority record, opens the clip file or the model's base ".med" (or the medium's base-data
// chunk in one of them), walks the block to the item and returns its bytes, decoding an
// LZ-compressed item. Two-call sizing: with a null out, the item's size; with out and its
// capacity, the bytes, failing when they no longer fit. 0 on failure.
// ClipReadItem is the byte-level core over the files' spans.
#pragma once

#include "mediadata/clip/ClipFormat.h"

#include <cstddef>
#include <cstdint>

uint32_t CLIP_ReadCsc2Table(const ClipImage* image, uint16_t id, const ModeKey* key, void* out,
                            uint32_t capacity);
uint32_t CLIP_ReadOutputGammaTable(const ClipImage* image, uint16_t id, const ModeKey* key,
                                   void* out, uint32_t capacity);
uint32_t CLIP_ReadIndexTable(const ClipImage* image, uint16_t id, const ModeKey* key, void* out,
                             uint32_t capacity);
uint32_t CLIP_ReadResTable(const ClipImage* image, uint16_t id, const ModeKey* key, void* out,
                           uint32_t capacity);
// Only for value bit 1.
uint32_t CLIP_ReadEdTable(const ClipImage* image, uint16_t id, const ModeKey* key, void* out,
                          uint32_t capacity);
// Item 1 of block 14, the same for every medium.
uint32_t CLIP_ReadInputGammaTable(const ClipImage* image, void* out, uint32_t capacity);

// Where an item is read from, and the files' bytes (baseMed null when the base file could
// not be opened).
struct ClipItemRequest {
    const uint8_t* clip = nullptr;
    size_t clipSize = 0;
    const uint8_t* baseMed = nullptr;
    size_t baseMedSize = 0;
    const char* version = "";   // the image's version
    bool preferClipFile = true; // false: the base section first, the clip file when it fails
    bool fromChunk = false;     // the medium's base-data chunk holds the block
    uint16_t mediaId = 0;
    int block = 0;
    uint16_t item = 0; // from 1
};
uint32_t ClipReadItem(const ClipItemRequest& request, void* out, uint32_t capacity);
