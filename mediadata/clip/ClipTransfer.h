// Moving one medium between clip files. Import appends the single medium of a source clip
// file to a target, with the source's item blocks as a base-data chunk in the tail; replace
// puts it in the place of the target's medium of the same id and keeps the old records
// nested inside the new ones, so that dropping the new medium brings the old one back;
// export writes one medium as a self-contained clip file whose item blocks hold only the
// items it refers to, renumbered from 1 in the order of first reference.
// Results: 1 done; -2 the source holds more than one media id; -1 the target refuses (the
// id already there for import, no fitting medium for replace); 0 any other failure. The
// byte-level cores work over the files' spans and write to a ClipByteSink.
#pragma once

#include "mediadata/clip/ClipSink.h"

#include <cstddef>
#include <cstdint>

int16_t CLIP_ImportMedia(const char* targetPath, const char* sourcePath);
int16_t CLIP_ReplaceMedia(const char* targetPath, const char* sourcePath);
int16_t CLIP_ExportMedia(const char* sourcePath, uint16_t mediaId, const char* targetPath);

// ---- byte-level cores

struct ClipSpan {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

enum class ClipTransferKind { Import, Replace };

// Checks target and source and, only when both pass, writes the new target to the sink.
// The sink sees nothing when a check refuses.
int16_t ClipTransferMedia(ClipTransferKind kind, ClipSpan target, ClipSpan source,
                          ClipByteSink& sink);

// Checks the source and the medium and, only when everything can be written, writes the
// exported clip file to the sink.
int16_t ClipExportMediaData(ClipSpan source, uint16_t mediaId, ClipByteSink& sink);
