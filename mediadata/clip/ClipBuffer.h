// The editing half of the CLIP media-data library. A ClipBuffer is the editable head of a
// clip file or of the clip section of a ".med" file: header, 28-entry directory, blocks 1
// and 2 (the media records), then the source path, NUL-terminated. Editors change it in
// place and touch no file; the two saves write it back through a temporary file, copying
// the item blocks and the base-data chunks of the tail byte for byte from the old file.
// Results are signed 16-bit (the count of media 32-bit): 1 (or a count) for success, 0 for
// failure or a null pointer, -1 where a function names it. The byte-level cores (everything
// but the loads and saves) need no Windows headers.
#pragma once

#include "mediadata/clip/ClipSink.h"

#include <cstddef>
#include <cstdint>

// The heap block CLIP_LoadBuffer fills; its layout is the file's own (see above).
struct ClipBuffer;

// What CLIP_SetMediaIdAndKind writes.
struct ClipMediaIdKind {
    uint16_t newId;
    uint8_t kind;
    uint16_t value;
};

// Two-call sizing: with a null buffer, the bytes the buffer needs (256 + the sizes of blocks
// 1 and 2 + the path and its NUL); with a buffer of at least capacity bytes, fills it (zeroed
// first) and returns the same number. 0 when the file cannot be opened or read, the path is
// longer than 1,019 characters or the capacity is too small.
uint32_t CLIP_LoadBuffer(const char* clipPath, ClipBuffer* buffer, uint32_t capacity);
// The same for the clip section of a ".med" file (its header's format version must begin
// with '3'); the stored path is the ".med" path.
uint32_t CLIP_LoadBufferFromMed(const char* medPath, ClipBuffer* buffer, uint32_t capacity);

// The path stored behind block 2.
const char* CLIP_GetBufferPath(const ClipBuffer* buffer);

// Header fields: the save counter (3 digits at 25) and the region code (2 characters at 23).
int16_t CLIP_GetSaveCounter(const ClipBuffer* buffer, char counter[3]);
int16_t CLIP_SetSaveCounter(ClipBuffer* buffer, const char counter[3]);
int16_t CLIP_GetRegionCode(const ClipBuffer* buffer, char region[2]);
int16_t CLIP_SetRegionCode(ClipBuffer* buffer, const char region[2]);

// Media are runs of consecutive records with the same id. The count is 32-bit: block 2 may
// hold up to 65,535 records, each a medium of its own.
int32_t CLIP_CountMedia(const ClipBuffer* buffer);
int16_t CLIP_GetMediaIdByOrdinal(const ClipBuffer* buffer, int n, uint16_t* id);
// The ids of the first `capacity` media in their order, from one walk of the records (asking
// by ordinal walks them once for each medium); returns the count of media, 0 on failure.
int32_t CLIP_GetMediaIds(const ClipBuffer* buffer, uint16_t* ids, int32_t capacity);

// shown 1 clears the hidden flag on every record of the id, 0 sets it.
int16_t CLIP_SetMediaShown(ClipBuffer* buffer, uint16_t id, int shown);
// positions[i] is the current 1-based position of the medium that is to stand at i + 1;
// count must be the number of media and the list a permutation, else nothing changes.
int16_t CLIP_ReorderMedia(ClipBuffer* buffer, const int16_t* positions, int count);
// Marks every record of the id deleted; only imported media (flag 0x08) can be: a record
// without it stops the walk with 0, records marked before it staying marked.
int16_t CLIP_MarkMediaDeleted(ClipBuffer* buffer, uint16_t id);
// Offset from the buffer's start of the name slots of the id's first record.
int16_t CLIP_GetMediaNameOffset(const ClipBuffer* buffer, uint16_t id, uint32_t* offset);
// New id, kind and value on every record of the id; -1 (nothing changed) when one of them
// is imported (flag 0x08); 0 when the id is absent.
int16_t CLIP_SetMediaIdAndKind(ClipBuffer* buffer, uint16_t id, const ClipMediaIdKind* record);
// The u16 at payload 16 (mask at 14) / at 20 (mask at 18). A null new value only reads the
// first record's value into *oldValue; with one, every record of the id gets it, a record
// whose mask shares no bit with it ending the walk with 0. *oldValue gets the value of the
// last record visited, before the change.
int16_t CLIP_SetMediaField16(ClipBuffer* buffer, uint16_t id, const uint16_t* newValue,
                             uint16_t* oldValue);
int16_t CLIP_SetMediaField20(ClipBuffer* buffer, uint16_t id, const uint16_t* newValue,
                             uint16_t* oldValue);
// mode 1 sets the mask's flags on every record of the id, mode 0 clears them; a zero mask, a
// mask touching 0x88 (owned by import and replace) or another mode gives 0.
int16_t CLIP_ChangeMediaFlags(ClipBuffer* buffer, uint16_t id, uint32_t mask, int mode);

// Writes the buffer back to the clip file it came from, dropping the marked imported media
// first (CompactDeletedRecords). 1 only when the file was replaced; on failure the old file
// is unchanged and no temporary file remains.
int16_t CLIP_SaveBuffer(ClipBuffer* buffer);
// Writes it back into the clip section of the ".med" it came from; the bytes before and
// after the section stay, and the header's section size follows the new section. Refused
// while a marked imported medium waits to be dropped.
int16_t CLIP_SaveBufferToMed(ClipBuffer* buffer);
// The same written as targetPath (made or replaced), the ".med" the buffer came from left as
// it is: one pass makes an edited copy.
int16_t CLIP_SaveBufferToMedAs(ClipBuffer* buffer, const char* targetPath);

// ---- byte-level cores

// The bytes of the header, the directory and blocks 1 and 2 that the head of clip data (its
// first 256 bytes) names: what a load copies before the path.
uint64_t ClipBufferHeadBytes(const uint8_t* head);
// A load from clip data in memory, as the loads above make it from a file: the same sizing
// call and fill; 0 also when the blocks run past the data's size bytes.
uint32_t ClipBufferFromBytes(const uint8_t* data, size_t size, const char* path, ClipBuffer* buffer,
                             uint32_t capacity);

// Whether a record carries both flag 0x08 and the deletion mark.
bool ClipBufferHasDroppable(const ClipBuffer* buffer);
// Drops marked imported records from block 2 (a replacing record gives back the record it
// holds) and shrinks directory entry 2. 0 when a record is malformed or memory is refused,
// the buffer then unchanged.
int16_t CompactDeletedRecords(ClipBuffer* buffer);
// Writes the new clip data to the sink: the buffer's header, directory and blocks 1-2, the
// old data's blocks 3 to 28 and, for every imported medium of the new block 2, its chunk
// from the old data's tail, then the u16 0 that ends the tail. The old data must be clip
// data of version "3.0" or "3.1". *written gets the bytes written.
bool ClipRewriteData(const ClipBuffer* buffer, const uint8_t* old, size_t oldSize,
                     ClipByteSink& sink, uint64_t* written);
// When that rewrite would give the old data with only its first bytes replaced by the
// buffer's header, directory and blocks 1-2 (blocks 1 and 2 kept their sizes, no medium
// carries base data and the old data has no tail), the number of those bytes; else 0.
uint64_t ClipRewriteOnlyHead(const ClipBuffer* buffer, const uint8_t* old, size_t oldSize);
