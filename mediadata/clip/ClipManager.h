// CCLIPManager: the rest of the program's access to one clip file (mode 0) or to the clip
// section of one ".med" file (mode 1, for the editing operations). Editing operations load
// a ClipBuffer, apply one edit and save it only when the edit succeeded; queries work on a
// ClipImage that the caller may lend (loaded once with LoadImage), else the operation loads
// one itself and lends it to every step it runs, so a query reads the file once. The
// print-mode enumeration lists the {priority, quality, level, value} modes of a medium.
// Every operation opens and closes the file itself; results are plain ints, never throws.
#pragma once

#include "classlib/CString.h"
#include "classlib/Collections.h"
#include "mediadata/clip/ClipFormat.h"

#include <cstdint>
#include <vector>

struct ClipBuffer;

// One print mode of a medium.
struct ModeRecord {
    uint32_t priorityBit;
    uint16_t qualityBit;
    uint16_t levelBit;
    uint16_t valueBit; // 1 or 16
    uint16_t zero;
};

// A print-mode name as CopyModeNames hands it out: up to 64 characters and a NUL.
constexpr int kModeNameBufferSize = 65;
using ModeNameBuffer = char[kModeNameBufferSize];

class CCLIPManager {
public:
    enum Mode : int { kClipFile = 0, kMedSection = 1 };

    CCLIPManager() = default;
    CCLIPManager(const char* path, int mode) { SetPath(path, mode); }
    CCLIPManager(const CCLIPManager&) = delete;
    CCLIPManager& operator=(const CCLIPManager&) = delete;
    virtual ~CCLIPManager() = default;

    // 1 when the bound file exists and the medium was written into targetPath as a clip file.
    virtual int ExportMedia(uint16_t id, const char* targetPath);
    // Appends the distinct print-mode names (compared without case); their number, -1 on
    // failure.
    virtual int GetModeNames(uint16_t id, CStringArray& names);
    // The same names copied into at most capacity buffers; with null buffers only counts.
    // Returns the number of distinct names (which may exceed capacity), -1 on failure.
    virtual int CopyModeNames(uint16_t id, ModeNameBuffer* names, int capacity);
    virtual int SetMediaIdAndKind(uint16_t id, uint16_t newId, uint8_t kind, uint16_t value);
    // Writes name (at most 64 characters) into name slot 0..8 of the medium's first record,
    // in place; a name of 64 characters has no terminator there.
    virtual int WriteMediaName(uint16_t id, const char* name, int slot);
    // oldValue is required. A null newValue only reads the first record's value and writes
    // nothing.
    virtual int SetMediaField16(uint16_t id, const uint16_t* newValue, uint16_t* oldValue);
    virtual int SetMediaField20(uint16_t id, const uint16_t* newValue, uint16_t* oldValue);
    virtual int GetMediaCount();
    virtual int GetMediaFlags(uint16_t id, uint32_t* flags);
    // mode 1 sets the mask's flags, 0 clears them; the edit's result when saved, else 0.
    virtual int ChangeMediaFlags(uint16_t id, uint32_t mask, int mode);
    // value is written only on success.
    virtual int GetMediaField30(uint16_t id, uint16_t* value);
    // 1 when a record not marked deleted has the id, 0 when none has (or nothing is bound),
    // 255 when the file or a record cannot be read.
    virtual uint8_t HasMedia(uint16_t id);
    virtual int SetMediaShown(uint16_t id, int shown);
    // shifted gets bit 0x100 of the priority flags when the quality mask is not 0.
    virtual int GetQualityMask(uint16_t id, uint32_t priorityBit, uint16_t* mask, int* shifted,
                               ClipImage* image = nullptr);
    // 1 whenever the priority can be selected, mask 0 included.
    virtual int GetLevelMask(uint16_t id, uint32_t priorityBit, uint16_t qualityBit, uint16_t* mask,
                             ClipImage* image = nullptr);
    // 150, 300, 600 or 1200 from the level's resolution code; 0 otherwise.
    virtual uint16_t GetResolutionDpi(uint16_t id, uint32_t priorityBit, uint16_t qualityBit,
                                      uint16_t levelBit, ClipImage* image = nullptr);
    // The first level bit of 1, 2, 4, 8 whose resolution is dpi; 0 when none.
    virtual uint16_t FindLevelByDpi(uint16_t id, uint32_t priorityBit, uint16_t qualityBit,
                                    uint16_t dpi, ClipImage* image = nullptr);
    // Priorities in the order 1, 2, 3, 4 of the print-priority table (2 and 4 share a bit,
    // so those modes come twice), then quality, level and value bits upward. The count, or
    // -1 (and an empty vector) when a step fails.
    virtual int EnumerateModes(uint16_t id, std::vector<ModeRecord>& modes,
                               ClipImage* image = nullptr);
    // The priority-record count with the offered priority bits in mask; -1 when no image can
    // be had.
    virtual int GetPriorityMask(uint16_t id, uint32_t* mask, ClipImage* image = nullptr);
    // value = 0, then the mode's value mask; 1 only when that is not 0.
    virtual int GetLevelValue(uint16_t id, uint32_t priorityBit, uint16_t qualityBit,
                              uint16_t levelBit, uint16_t* value, ClipImage* image = nullptr);
    // 0 when the priority cannot be selected.
    virtual uint32_t GetPriorityFlags(uint16_t id, uint32_t priorityBit,
                                      ClipImage* image = nullptr);
    virtual int SetRegionCode(const char* region);
    // Reads the two characters; the file is not rewritten.
    virtual int GetRegionCode(char* region);
    // A zero-filled heap block holding the ClipBuffer; the caller hands it to SaveBuffer or
    // FreeBuffer.
    virtual ClipBuffer* LoadBuffer();
    // Writes the buffer back through a temporary file and frees it; 0 for null.
    virtual int SaveBuffer(ClipBuffer* buffer);
    // A zero-filled heap block holding the path's ClipImage; null for an empty path or a
    // failed load. The caller frees it with FreeImage.
    virtual ClipImage* LoadImage();
    virtual void FreeImage(ClipImage* image);

    void SetPath(const char* path, int mode);
    const CString& GetPath() const { return path_; }
    int GetMode() const { return mode_; }
    // Frees a buffer from LoadBuffer without writing it.
    static void FreeBuffer(ClipBuffer* buffer);
    // The image of any clip file, for holders of their own image (CClipUtil); null on failure.
    static ClipImage* LoadImageOf(const char* clipPath);
    static void ReleaseImage(ClipImage* image);
    bool GetHeaderInfo(ClipHeaderInfo* info);

private:
    // The lent image, or one loaded for the operation and freed when the lease ends.
    class ImageLease;
    template <class EditFn> int Edit(EditFn edit);
    int ModeName(ClipImage* image, uint16_t id, const ModeRecord& mode, CString& name);
    int CollectModeNames(uint16_t id, ClipImage* image, std::vector<CString>& names);

    int mode_ = kClipFile;
    CString path_;
};
