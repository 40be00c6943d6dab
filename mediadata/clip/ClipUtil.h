// CClipUtil: what an ink test print needs from a medium's CLIP data. Open loads the clip
// file's image once and fixes the medium, print priority, quality and resolution; the six
// Save...Table operations then write that print mode's image-processing table files
// ("csc2.tbl" and its siblings) from the colour-table containers of the CLIP data. The
// static queries answer the print-preparation dialog from a clip file in one load each.
#pragma once

#include "mediadata/clip/ClipFormat.h"

#include <cstdint>

class CClipUtil {
public:
    CClipUtil() = default;
    CClipUtil(const CClipUtil&) = delete;
    CClipUtil& operator=(const CClipUtil&) = delete;
    virtual ~CClipUtil();

    // Selects the priority and finds the level whose resolution is dpi (150, 300, 600 or
    // 1200); 1 when the medium offers that priority and has such a level in the quality.
    int Open(const char* clipPath, uint16_t mediaId, uint32_t priorityBit, uint16_t qualityBit,
             uint16_t dpi);

    // Each writes one table file of the opened mode (entry "x_std", the input gamma "x_08");
    // 1 on success, 0 at the first failing step. The file is replaced whole or not at all.
    int SaveCsc2Table(const char* filePath);
    int SaveEdTable(const char* filePath);
    int SaveIndexTable(const char* filePath);
    int SaveOutputGammaTable(const char* filePath);
    int SaveResTable(const char* filePath);
    int SaveInputGammaTable(const char* filePath);

    // One-shot queries on a clip file; they do not touch the opened mode.
    static bool TestMediaFlag20000(const char* clipPath, uint16_t id);
    // The offered priority bits; 0 when the file cannot be loaded.
    static uint32_t GetPriorityMask(const char* clipPath, uint16_t id);
    // 0 when the priority's flags hold 0x10000, else 1 (also when it cannot be selected).
    static int IsPriorityOffered(const char* clipPath, uint32_t priorityBit, uint16_t id);
    // shifted = 1 when the priority's flags hold 0x100, else 0.
    static uint16_t GetQualityMask(const char* clipPath, uint16_t id, uint32_t priorityBit,
                                   int* shifted);
    static uint16_t GetLevelMask(const char* clipPath, uint16_t id, uint32_t priorityBit,
                                 uint16_t qualityBit);
    static uint16_t GetResolutionDpi(const char* clipPath, uint16_t id, uint32_t priorityBit,
                                     uint16_t qualityBit, uint16_t levelBit);

    const ModeKey& GetModeKey() const { return key_; }

private:
    using ItemReader = uint32_t (*)(const ClipImage* image, uint16_t id, const ModeKey* key,
                                    void* out, uint32_t capacity);
    int SaveTable(ItemReader reader, const char* entry, const char* filePath);

    ClipImage* image_ = nullptr;
    uint16_t mediaId_ = 0;
    ModeKey key_{0, 0, 0};
};
