// CCLIPManager over the CLIP library's loads, edits, saves and queries.
#include "mediadata/clip/ClipManager.h"

#include "classlib/CFile.h"
#include "classlib/Mbcs.h"
#include "base/ByteReader.h"
#include "mediadata/clip/ClipBuffer.h"
#include "mediadata/clip/ClipImage.h"
#include "mediadata/clip/ClipTransfer.h"
#include "base/CodeTables.h"
#include "mediadata/clip/MedFileHeader.h"

#include <cstdlib>
#include <cstring>

namespace {

// Tested in this upward order by EnumerateModes and FindLevelByDpi, which fixes the order of the
// modes and which level wins when two share a resolution.
constexpr uint16_t kQualityBits[] = {1, 2, 4};
constexpr uint16_t kLevelBits[] = {1, 2, 4, 8};
constexpr uint16_t kValueBits[] = {1, 16};
constexpr uint32_t kPriorityFlagShifted = 0x100;
// Slots count from 0, so a record has nine names.
constexpr int kLastNameSlot = 8;
constexpr size_t kMaxName = clip::kNameSlotSize; // 64

// Code 2 gives 600. A code past the table gives 0, which FindLevelByDpi refuses as a search value,
// so an unknown code cannot match.
uint16_t DpiOfResolutionCode(uint16_t code) {
    static const uint16_t dpi[] = {150, 300, 600, 1200};
    return code < 4 ? dpi[code] : 0;
}

// The text of a mode-name field: up to its NUL, and never more than 64 bytes, cut where a
// character begins (a field filled to the end has no NUL of its own).
CString NameText(const char* field, size_t fieldSize) {
    // The search for the NUL is bounded by the field, which may have none.
    size_t len = strnlen(field, fieldSize);
    if (len > kMaxName)
        len = mbcs::CharStart(field, len, kMaxName);
    return CString(field, static_cast<int>(len));
}

} // namespace

// Lets a query use its caller's image or its own in the same way. Only an image loaded here is
// freed, and a lent one stays with its owner. Get returns null when the load failed, so users test
// it before the first CLIP call.
class CCLIPManager::ImageLease {
public:
    ImageLease(CCLIPManager& owner, ClipImage* lent)
        : owner_(owner), image_(lent ? lent : owner.LoadImage()), owned_(!lent) {}
    // Two leases holding one loaded image would free it twice.
    ImageLease(const ImageLease&) = delete;
    ImageLease& operator=(const ImageLease&) = delete;
    ~ImageLease() {
        if (owned_)
            owner_.FreeImage(image_);
    }
    ClipImage* Get() const { return image_; }

private:
    CCLIPManager& owner_;
    ClipImage* image_;
    bool owned_;
};

// Only records the binding and opens nothing; a null path becomes the empty one, which LoadImageOf
// turns down.
void CCLIPManager::SetPath(const char* path, int mode) {
    path_ = path ? path : "";
    mode_ = mode;
}

// Pairs with the calloc in LoadBuffer; null is allowed.
void CCLIPManager::FreeBuffer(ClipBuffer* buffer) {
    std::free(buffer);
}

// Asks for the size first, then loads into a zeroed block of that size. The caller owns the result
// and gives it to ReleaseImage.
ClipImage* CCLIPManager::LoadImageOf(const char* clipPath) {
    if (!clipPath || !*clipPath)
        return nullptr;
    uint32_t size = CLIP_LoadImage(clipPath, nullptr, 0);
    if (size == 0)
        return nullptr;
    ClipImage* image = static_cast<ClipImage*>(std::calloc(1, size));
    // The second call must report the same size as the first. If the file changed in between, the
    // block is dropped rather than returned half filled.
    if (image && CLIP_LoadImage(clipPath, image, size) != size) {
        std::free(image);
        image = nullptr;
    }
    return image;
}

void CCLIPManager::ReleaseImage(ClipImage* image) {
    std::free(image);
}

// mode_ plays no part here: queries hand the bound path to CLIP_LoadImage in either mode.
ClipImage* CCLIPManager::LoadImage() {
    return LoadImageOf(path_);
}

void CCLIPManager::FreeImage(ClipImage* image) {
    ReleaseImage(image);
}

// Sizes and fills the block in two calls like LoadImageOf, but with the loader that mode_ selects.
ClipBuffer* CCLIPManager::LoadBuffer() {
    auto load = mode_ == kMedSection ? CLIP_LoadBufferFromMed : CLIP_LoadBuffer;
    uint32_t size = load(path_, nullptr, 0);
    if (size == 0)
        return nullptr;
    ClipBuffer* buffer = static_cast<ClipBuffer*>(std::calloc(1, size));
    if (buffer && load(path_, buffer, size) != size) {
        std::free(buffer);
        buffer = nullptr;
    }
    return buffer;
}

// Takes over the buffer: it is freed whether or not the save worked, so the caller must not touch
// it afterwards. mode_ is read again here, so it must not change between LoadBuffer and this call.
int CCLIPManager::SaveBuffer(ClipBuffer* buffer) {
    if (!buffer)
        return 0;
    int16_t saved = mode_ == kMedSection ? CLIP_SaveBufferToMed(buffer) : CLIP_SaveBuffer(buffer);
    FreeBuffer(buffer);
    return saved == 1 ? 1 : 0;
}

// A failed edit may have changed part of the buffer already (the field setters stop at the
// first record that refuses the value), so only a successful one is written back.
template <class EditFn> int CCLIPManager::Edit(EditFn edit) {
    ClipBuffer* buffer = LoadBuffer();
    if (!buffer)
        return 0;
    int16_t result = edit(buffer);
    if (result <= 0) {
        FreeBuffer(buffer);
        return 0;
    }
    // Passes the edit's own positive result on, so an edit returning 3 gives 3 once saved and 0
    // when the save fails.
    return SaveBuffer(buffer) ? result : 0;
}

// Works from the path alone, without a buffer or a look at mode_. A missing source file is turned
// down before the library is called.
int CCLIPManager::ExportMedia(uint16_t id, const char* targetPath) {
    if (path_.IsEmpty() || !targetPath || GetFileAttributesA(path_) == INVALID_FILE_ATTRIBUTES)
        return 0;
    return CLIP_ExportMedia(path_, id, targetPath) == 1 ? 1 : 0;
}

// Reduces any positive edit result to 1, unlike the setters that return it unchanged.
int CCLIPManager::SetMediaIdAndKind(uint16_t id, uint16_t newId, uint8_t kind, uint16_t value) {
    ClipMediaIdKind record{newId, kind, value};
    return Edit([&](ClipBuffer* b) { return CLIP_SetMediaIdAndKind(b, id, &record); }) > 0 ? 1 : 0;
}

// With a new value this is an ordinary edit and returns the edit's result. The save comes after
// the edit, so oldValue may already be filled when 0 is returned.
int CCLIPManager::SetMediaField16(uint16_t id, const uint16_t* newValue, uint16_t* oldValue) {
    if (!oldValue)
        return 0;
    // A pure read goes round Edit, which would write the file back after a successful call.
    if (!newValue) {
        ClipBuffer* buffer = LoadBuffer();
        int16_t read = CLIP_SetMediaField16(buffer, id, nullptr, oldValue);
        FreeBuffer(buffer);
        return read == 1 ? 1 : 0;
    }
    return Edit([&](ClipBuffer* b) { return CLIP_SetMediaField16(b, id, newValue, oldValue); });
}

// Follows the same two paths as SetMediaField16: a read that frees the buffer unsaved, or an edit
// that is saved.
int CCLIPManager::SetMediaField20(uint16_t id, const uint16_t* newValue, uint16_t* oldValue) {
    if (!oldValue)
        return 0;
    if (!newValue) {
        ClipBuffer* buffer = LoadBuffer();
        int16_t read = CLIP_SetMediaField20(buffer, id, nullptr, oldValue);
        FreeBuffer(buffer);
        return read == 1 ? 1 : 0;
    }
    return Edit([&](ClipBuffer* b) { return CLIP_SetMediaField20(b, id, newValue, oldValue); });
}

// mode chooses what is done to the flags and has nothing to do with the file mode in mode_.
int CCLIPManager::ChangeMediaFlags(uint16_t id, uint32_t mask, int mode) {
    return Edit([&](ClipBuffer* b) { return CLIP_ChangeMediaFlags(b, id, mask, mode); });
}

int CCLIPManager::SetMediaShown(uint16_t id, int shown) {
    return Edit([&](ClipBuffer* b) { return CLIP_SetMediaShown(b, id, shown); });
}

int CCLIPManager::SetRegionCode(const char* region) {
    if (!region)
        return 0;
    return Edit([&](ClipBuffer* b) { return CLIP_SetRegionCode(b, region); });
}

// Reads through a ClipBuffer and not an image, and frees it unsaved. region must have room for
// what CLIP_GetRegionCode writes.
int CCLIPManager::GetRegionCode(char* region) {
    if (!region)
        return 0;
    ClipBuffer* buffer = LoadBuffer();
    int16_t read = CLIP_GetRegionCode(buffer, region);
    FreeBuffer(buffer);
    return read == 1 ? 1 : 0;
}

// Overwrites one 64-byte slot directly in the file. A loaded buffer serves only to find and check
// the slot, then the file is opened and patched. The length limit counts bytes, so a name in a
// multibyte code page may hold fewer than 64 characters.
int CCLIPManager::WriteMediaName(uint16_t id, const char* name, int slot) {
    if (!name || slot < 0 || slot > kLastNameSlot || std::strlen(name) > kMaxName)
        return 0;
    // The offset is taken from the file as it stands and the buffer is not saved: a save
    // would drop marked media and move the records behind them away from that offset.
    ClipBuffer* buffer = LoadBuffer();
    if (!buffer)
        return 0;
    uint32_t offset = 0;
    bool found = CLIP_GetMediaNameOffset(buffer, id, &offset) == 1;
    // The record's payload size stands 4 bytes before its payload, which the offset's name
    // slots follow by the 46-byte head; the slot must lie inside that payload.
    uint64_t slotEnd = clip::kRecNames + kMaxName * static_cast<uint64_t>(slot + 1);
    if (found) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer);
        // The first test keeps the subtraction from going below the buffer's start. With a name
        // offset of 1000 the size is read at 1000 - 46 - 4 = 950. It must be at least 46 + 64 =
        // 110 for slot 0 and 46 + 576 = 622 for slot 8.
        found = offset >= clip::kRecNames + 4 &&
                LoadU32LE(bytes + offset - clip::kRecNames - 4) >= slotEnd;
    }
    FreeBuffer(buffer);
    if (!found)
        return 0;

    // Zeroed so that the whole slot is rewritten: a 3-byte name is followed by 61 zeros and
    // nothing of a longer old name remains.
    char field[kMaxName + 1] = {};
    std::memcpy(field, name, std::strlen(name));
    CFile file;
    if (!file.Open(path_, CFile::modeReadWrite | CFile::shareExclusive))
        return 0;
    try {
        uint64_t start = 0;
        // The offset counts from the start of the clip data. In a ".med" file that start is taken
        // from the file header; in a clip file it is 0.
        if (mode_ == kMedSection) {
            uint8_t header[MedFileHeader::kSize];
            if (file.Read(header, sizeof header) != sizeof header)
                return 0;
            start = LoadU32LE(header + MedFileHeader::kClipOffset);
        }
        // With start 4096, offset 1000 and slot 2 the write goes to 4096 + 1000 + 128 = 5224. The
        // 64-bit sum cannot wrap, as a 32-bit one could.
        uint64_t at = start + offset + kMaxName * static_cast<uint64_t>(slot);
        // The slot must already exist in the file, so the write never lengthens it.
        if (at + kMaxName > file.GetLength())
            return 0;
        file.Seek(static_cast<LONGLONG>(at), CFile::begin);
        file.Write(field, static_cast<UINT>(kMaxName));
        // Closed inside the try so that an error raised on closing also ends in 0.
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        return 0;
    }
    return 1;
}

// 0 stands both for a file without media and for one that could not be loaded.
int CCLIPManager::GetMediaCount() {
    ImageLease image(*this, nullptr);
    return image.Get() ? CLIP_GetMediaCount(image.Get()) : 0;
}

int CCLIPManager::GetMediaFlags(uint16_t id, uint32_t* flags) {
    ImageLease image(*this, nullptr);
    return image.Get() && flags ? CLIP_GetMediaFlags(image.Get(), id, flags) : 0;
}

int CCLIPManager::GetMediaField30(uint16_t id, uint16_t* value) {
    ImageLease image(*this, nullptr);
    // Read into a local first, so that the caller's value stays untouched on failure.
    uint16_t read = 0;
    if (!image.Get() || !value || CLIP_GetMediaField30(image.Get(), id, &read) != 1)
        return 0;
    *value = read;
    return 1;
}

uint8_t CCLIPManager::HasMedia(uint16_t id) {
    if (path_.IsEmpty())
        return 0;
    ImageLease image(*this, nullptr);
    if (!image.Get())
        return 255;
    int count = CLIP_GetMediaCount(image.Get());
    // Positions count from 1. A position that cannot be read ends the search with 255, because the
    // id might have been there and 0 would deny it.
    for (int n = 1; n <= count; ++n) {
        uint16_t at = 0;
        if (CLIP_GetMediaIdAt(image.Get(), n, &at) != 1)
            return 255;
        if (at == id)
            return 1;
    }
    return 0;
}

// CLIP_SelectPriority has to come first, since the mask and flag calls take no priority and work
// on the selected one. The selection stays in the image, so a lent image comes back with its
// current priority changed.
int CCLIPManager::GetQualityMask(uint16_t id, uint32_t priorityBit, uint16_t* mask, int* shifted,
                                 ClipImage* lent) {
    ImageLease image(*this, lent);
    if (!image.Get() || !mask || !shifted || CLIP_SelectPriority(image.Get(), id, priorityBit) != 1)
        return 0;
    *mask = static_cast<uint16_t>(CLIP_GetQualityMask(image.Get(), id));
    // An empty quality mask counts as failure and leaves shifted unset. mask is already written by
    // then, so it may hold a value even when the flags below cannot be read.
    if (*mask == 0)
        return 0;
    uint32_t flags = 0;
    int16_t result = CLIP_GetPriorityFlags(image.Get(), id, &flags);
    if (result == 1)
        *shifted = (flags & kPriorityFlagShifted) ? 1 : 0;
    return result;
}

// mask is cleared before anything can fail, so it reads 0 after a failed selection. An empty mask
// is still a success here, unlike in GetQualityMask.
int CCLIPManager::GetLevelMask(uint16_t id, uint32_t priorityBit, uint16_t qualityBit,
                               uint16_t* mask, ClipImage* lent) {
    if (!mask)
        return 0;
    *mask = 0;
    ImageLease image(*this, lent);
    if (!image.Get() || CLIP_SelectPriority(image.Get(), id, priorityBit) != 1)
        return 0;
    *mask = static_cast<uint16_t>(CLIP_GetLevelMask(image.Get(), id, qualityBit));
    return 1;
}

// Of the six level parameters only the first, the resolution code, is used. 0 covers a failed
// lookup as well as an unknown code.
uint16_t CCLIPManager::GetResolutionDpi(uint16_t id, uint32_t priorityBit, uint16_t qualityBit,
                                        uint16_t levelBit, ClipImage* lent) {
    ImageLease image(*this, lent);
    uint16_t params[6] = {};
    if (!image.Get() || CLIP_SelectPriority(image.Get(), id, priorityBit) != 1 ||
        CLIP_GetLevelParams(image.Get(), id, qualityBit, levelBit, params) != 1)
        return 0;
    return DpiOfResolutionCode(params[0]);
}

uint16_t CCLIPManager::FindLevelByDpi(uint16_t id, uint32_t priorityBit, uint16_t qualityBit,
                                      uint16_t dpi, ClipImage* lent) {
    // GetResolutionDpi returns 0 on failure, so a search for 0 would match the first level that
    // cannot be read.
    if (dpi == 0)
        return 0;
    ImageLease image(*this, lent);
    if (!image.Get())
        return 0;
    for (uint16_t level : kLevelBits) {
        // The image is passed on, so trying up to four levels does not load the file again.
        if (GetResolutionDpi(id, priorityBit, qualityBit, level, image.Get()) == dpi)
            return level;
    }
    return 0;
}

// -1 means that there is no image; a null mask gives 0, so callers test for a positive result.
int CCLIPManager::GetPriorityMask(uint16_t id, uint32_t* mask, ClipImage* lent) {
    ImageLease image(*this, lent);
    if (!image.Get())
        return -1;
    return mask ? CLIP_GetPriorityMask(image.Get(), id, 1, mask) : 0;
}

// A value of 0 is reported as failure, which makes EnumerateModes give up on a level that is
// offered without values.
int CCLIPManager::GetLevelValue(uint16_t id, uint32_t priorityBit, uint16_t qualityBit,
                                uint16_t levelBit, uint16_t* value, ClipImage* lent) {
    if (!value)
        return 0;
    *value = 0;
    ImageLease image(*this, lent);
    if (!image.Get() || CLIP_SelectPriority(image.Get(), id, priorityBit) != 1)
        return 0;
    *value = static_cast<uint16_t>(CLIP_GetLevelValue(image.Get(), id, qualityBit, levelBit));
    return *value != 0 ? 1 : 0;
}

// A priority whose flags are all clear gives 0 too, so the result alone does not tell it from a
// failure.
uint32_t CCLIPManager::GetPriorityFlags(uint16_t id, uint32_t priorityBit, ClipImage* lent) {
    ImageLease image(*this, lent);
    uint32_t flags = 0;
    if (!image.Get() || CLIP_SelectPriority(image.Get(), id, priorityBit) != 1 ||
        CLIP_GetPriorityFlags(image.Get(), id, &flags) != 1)
        return 0;
    return flags;
}

// Walks priority, quality, level and value bits as nested loops, with one image lent to each step.
// A priority with quality mask 5, level mask 3 under both qualities and value 17 throughout gives
// 2 * 2 * 2 = 8 modes.
int CCLIPManager::EnumerateModes(uint16_t id, std::vector<ModeRecord>& modes, ClipImage* lent) {
    modes.clear();
    ImageLease image(*this, lent);
    if (!image.Get())
        return -1;
    CArray<EPrintPriority, EPrintPriority> priorities;
    FillPrintPriorities(priorities);
    uint32_t priorityMask = 0;
    if (GetPriorityMask(id, &priorityMask, image.Get()) <= 0)
        return -1;
    // A failure part way discards the modes gathered so far, so a caller never sees a partial
    // list.
    auto fail = [&modes] {
        modes.clear();
        return -1;
    };
    for (INT_PTR p = 0; p < priorities.GetSize(); ++p) {
        uint32_t priorityBit = static_cast<uint32_t>(GetPriorityBit(priorities[p]));
        // Priorities that the medium does not offer are skipped. One that is offered must then
        // yield a quality mask, or the whole enumeration fails.
        if ((priorityMask & priorityBit) == 0)
            continue;
        uint16_t qualityMask = 0;
        int shifted = 0;
        if (GetQualityMask(id, priorityBit, &qualityMask, &shifted, image.Get()) <= 0)
            return fail();
        for (uint16_t quality : kQualityBits) {
            if ((qualityMask & quality) == 0)
                continue;
            uint16_t levelMask = 0;
            if (GetLevelMask(id, priorityBit, quality, &levelMask, image.Get()) <= 0)
                return fail();
            for (uint16_t level : kLevelBits) {
                // An empty level mask merely adds no modes; it is not a failure.
                if ((levelMask & level) == 0)
                    continue;
                uint16_t value = 0;
                if (GetLevelValue(id, priorityBit, quality, level, &value, image.Get()) <= 0)
                    return fail();
                // Each of the two value bits that is set becomes a mode of its own, so value 17
                // adds two and value 16 one. Other bits are ignored.
                for (uint16_t valueBit : kValueBits) {
                    if (value & valueBit)
                        modes.push_back({priorityBit, quality, level, valueBit, 0});
                }
            }
        }
    }
    return static_cast<int>(modes.size());
}

// The key carries quality, level and value but no priority, so the mode's priority must be
// selected just before the lookup. image must not be null, and name is changed only on success.
int CCLIPManager::ModeName(ClipImage* image, uint16_t id, const ModeRecord& mode, CString& name) {
    if (CLIP_SelectPriority(image, id, mode.priorityBit) != 1)
        return 0;
    ModeKey key{mode.qualityBit, mode.levelBit, mode.valueBit};
    uint32_t second = 0;
    char field[clip::kModeNameEntry31 - clip::kModeNameOffset] = {};
    if (CLIP_GetModeName(image, id, &key, &second, field) == 0)
        return 0;
    name = NameText(field, sizeof field);
    return 1;
}

// The distinct names of the enumerated modes, in mode order; the count or -1.
int CCLIPManager::CollectModeNames(uint16_t id, ClipImage* lent, std::vector<CString>& names) {
    names.clear();
    ImageLease image(*this, lent);
    std::vector<ModeRecord> modes;
    // An enumeration that succeeds with no modes is also reported as -1, so a successful count is
    // at least 1.
    if (!image.Get() || EnumerateModes(id, modes, image.Get()) <= 0)
        return -1;
    for (const ModeRecord& mode : modes) {
        CString name;
        if (!ModeName(image.Get(), id, mode, name)) {
            // One mode without a readable name spoils the whole list.
            names.clear();
            return -1;
        }
        // The first spelling met is kept: after "Plain", a later "PLAIN" is dropped.
        bool known = false;
        for (const CString& seen : names)
            known = known || seen.CompareNoCase(name) == 0;
        if (!known)
            names.push_back(name);
    }
    return static_cast<int>(names.size());
}

// Adds behind whatever out already holds. On failure names is empty, so out stays as it was.
int CCLIPManager::GetModeNames(uint16_t id, CStringArray& out) {
    std::vector<CString> names;
    int count = CollectModeNames(id, nullptr, names);
    for (const CString& name : names)
        out.Add(name);
    return count;
}

int CCLIPManager::CopyModeNames(uint16_t id, ModeNameBuffer* out, int capacity) {
    std::vector<CString> names;
    int count = CollectModeNames(id, nullptr, names);
    if (count > 0 && out) {
        // With five names and room for three, three buffers are filled and 5 is returned. Buffers
        // past the last name are not touched.
        for (int i = 0; i < count && i < capacity; ++i) {
            // NameText limits a name to 64 bytes, so in the cleared 65-byte buffer at least the
            // last byte stays NUL.
            std::memset(out[i], 0, kModeNameBufferSize);
            std::memcpy(out[i], names[i].GetString(), static_cast<size_t>(names[i].GetLength()));
        }
    }
    return count;
}

// Loads an image for this one call; false covers a null info, a failed load and a failed read
// alike.
bool CCLIPManager::GetHeaderInfo(ClipHeaderInfo* info) {
    if (!info)
        return false;
    ImageLease image(*this, nullptr);
    return image.Get() && CLIP_GetHeaderInfo(image.Get(), info) == 1;
}
