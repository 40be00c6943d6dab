// The converter's operations on clip files, each on a file named by its path, over the CLIP
// library's queries and CCLIPManager's edits. The edits report a failed save like a failed
// edit: the edit is then not in the file.
#include "mediadata/archive/MedConverter.h"

#include "base/FileUtil.h"
#include "mediadata/clip/ClipImage.h"
#include "mediadata/clip/ClipManager.h"

#include <cstring>

namespace {

// Row n's code picks the name that goes into name slot n of a converted CLIP record.
constexpr const char* kLanguageTable[MedConverter::kLanguageRows] = {"JA", "EN", "FR", "IT", "DE",
                                                                     "ES", "KO", "SC", "RU"};

// Null and empty paths are treated alike. The null test has to come first, because the second test
// reads the first character.
bool Missing(const char* path) {
    return !path || !*path;
}

// The image of a clip file for the queries of one operation.
class LoadedImage {
public:
    // The load may give null, so each operation tests Get() before its first query. The destructor
    // releases the image on every return path.
    explicit LoadedImage(const char* clipPath) : image_(CCLIPManager::LoadImageOf(clipPath)) {}
    ~LoadedImage() { CCLIPManager::ReleaseImage(image_); }
    // A copy would hold the same pointer, and the image would then be released twice.
    LoadedImage(const LoadedImage&) = delete;
    LoadedImage& operator=(const LoadedImage&) = delete;
    ClipImage* Get() const { return image_; }

private:
    ClipImage* image_;
};

// Only a positive result counts as an edit. Zero and negative results both become kConvClipFailed,
// so callers cannot tell them apart.
int ResultOfEdit(int edited) {
    return edited > 0 ? kConvOk : kConvClipFailed;
}

using FieldSetter = int (CCLIPManager::*)(uint16_t, const uint16_t*, uint16_t*);

// The shared body of the two 16-bit field setters, with the member pointer choosing which field is
// edited. *oldValue is written only after a successful edit, so on failure the caller's variable
// keeps what it had.
int SetField(const char* clipPath, uint16_t id, uint16_t value, uint16_t* oldValue,
             FieldSetter set) {
    if (Missing(clipPath) || id == 0)
        return kConvMissing;
    uint16_t old = 0;
    CCLIPManager clip(clipPath, CCLIPManager::kClipFile);
    const int rc = ResultOfEdit((clip.*set)(id, &value, &old));
    if (rc == kConvOk && oldValue)
        *oldValue = old;
    return rc;
}

} // namespace

const char* MedConverter::LanguageCode(int row) {
    // Rows count from 0, so row 3 gives "IT". A row outside the table gives null, which callers
    // must test for.
    return row >= 0 && row < kLanguageRows ? kLanguageTable[row] : nullptr;
}

int MedConverter::ExportClipMedia(const char* clipPath, uint16_t id, const char* outPath) {
    if (Missing(clipPath) || Missing(outPath) || id == 0)
        return kConvMissing;
    // Tested up front so that an absent file gives kConvFailed, while an export that fails on an
    // existing file gives kConvClipFailed.
    if (!FileExists(clipPath))
        return kConvFailed;
    CCLIPManager clip(clipPath, CCLIPManager::kClipFile);
    return clip.ExportMedia(id, outPath) == 1 ? kConvOk : kConvClipFailed;
}

// Zero stands for a missing path, an absent file, a failed count and a clip without media alike.
int MedConverter::GetClipMediaCount(const char* clipPath) {
    if (Missing(clipPath) || !FileExists(clipPath))
        return 0;
    CCLIPManager clip(clipPath, CCLIPManager::kClipFile);
    const int count = clip.GetMediaCount();
    return count > 0 ? count : 0;
}

// n counts from 1. Running past the end is no error: with three media, n = 3 gives the third id,
// while n = 4 gives kConvOk with *id 0. A caller can therefore raise n until the id comes back 0.
int MedConverter::GetClipMediaIdByIndex(const char* clipPath, int n, uint16_t* id) {
    if (Missing(clipPath) || n <= 0 || !id)
        return kConvMissing;
    *id = 0;
    LoadedImage image(clipPath);
    if (!image.Get())
        return kConvClipFailed;
    if (n > CLIP_GetMediaCount(image.Get()))
        return kConvOk;
    uint16_t found = 0;
    if (CLIP_GetMediaIdAt(image.Get(), n, &found) != 1)
        return kConvClipFailed;
    *id = found;
    return kConvOk;
}

// Scans the media in order and returns the id of the first match, or 0 when there is none. The
// compared kind[1] has 16 bits, so a mitMediaId above 65535 matches nothing.
uint16_t MedConverter::FindClipMediaByMitId(const char* clipPath, uint32_t mitMediaId) {
    if (Missing(clipPath) || mitMediaId == 0)
        return 0;
    LoadedImage image(clipPath);
    if (!image.Get())
        return 0;
    const int count = CLIP_GetMediaCount(image.Get());
    for (int n = 1; n <= count; ++n) {
        uint16_t id = 0;
        uint16_t kind[2] = {};
        // The order matters: the kind is asked for with the id that the first query has just
        // filled in. A medium for which either query fails is skipped and the scan goes on.
        if (CLIP_GetMediaIdAt(image.Get(), n, &id) == 1 &&
            CLIP_GetMediaKind(image.Get(), id, kind) == 1 && kind[1] == mitMediaId)
            return id;
    }
    return 0;
}

int MedConverter::GetClipMediaFlags(const char* clipPath, uint16_t id, uint32_t* flags) {
    if (Missing(clipPath) || id == 0 || !flags)
        return kConvMissing;
    if (!FileExists(clipPath))
        return kConvCannotOpen;
    // An empty file counts as success, but *flags is not written, so the caller should set it
    // beforehand.
    if (GetFileSize32(clipPath) == 0)
        return kConvOk;
    CCLIPManager clip(clipPath, CCLIPManager::kClipFile);
    uint32_t read = 0;
    if (clip.GetMediaFlags(id, &read) != 1)
        return kConvClipFailed;
    *flags = read;
    return kConvOk;
}

int MedConverter::GetClipMediaNameByLanguage(const char* clipPath, uint16_t id, char name[65],
                                             int row) {
    // The row is judged before the path, so a bad row gives -1 even when the path is missing too.
    // The later early returns give 0.
    const char* code = LanguageCode(row);
    if (!code)
        return -1;
    if (Missing(clipPath) || !name)
        return 0;
    // Cleared before the load, so a clip that cannot be loaded leaves an empty string in name.
    std::memset(name, 0, 65);
    LoadedImage image(clipPath);
    if (!image.Get())
        return 0;
    // The given id is used only when the clip holds exactly one medium. For id 7 in a clip of
    // three media the query is asked with 0 instead.
    const uint16_t asked = CLIP_GetMediaCount(image.Get()) == 1 ? id : 0;
    return CLIP_GetMediaName(image.Get(), asked, code, name);
}

// Only a null name is refused here; an empty one goes on to the edit, and slot is passed on as
// given.
int MedConverter::WriteClipMediaName(const char* clipPath, uint16_t id, const char* name,
                                     int slot) {
    if (Missing(clipPath) || id == 0 || !name)
        return kConvMissing;
    CCLIPManager clip(clipPath, CCLIPManager::kClipFile);
    return ResultOfEdit(clip.WriteMediaName(id, name, slot));
}

int MedConverter::ChangeClipMediaFlags(const char* clipPath, uint16_t id, uint32_t mask, int mode) {
    if (Missing(clipPath) || id == 0)
        return kConvMissing;
    CCLIPManager clip(clipPath, CCLIPManager::kClipFile);
    return ResultOfEdit(clip.ChangeMediaFlags(id, mask, mode));
}

int MedConverter::ShowClipMedia(const char* clipPath, uint16_t id, int shown) {
    if (Missing(clipPath) || id == 0)
        return kConvMissing;
    CCLIPManager clip(clipPath, CCLIPManager::kClipFile);
    return ResultOfEdit(clip.SetMediaShown(id, shown));
}

// Differs from SetClipMediaField20 only in the setter handed to SetField, so checks and result
// codes stay the same for both.
int MedConverter::SetClipMediaField16(const char* clipPath, uint16_t id, uint16_t value,
                                      uint16_t* oldValue) {
    return SetField(clipPath, id, value, oldValue, &CCLIPManager::SetMediaField16);
}

int MedConverter::SetClipMediaField20(const char* clipPath, uint16_t id, uint16_t value,
                                      uint16_t* oldValue) {
    return SetField(clipPath, id, value, oldValue, &CCLIPManager::SetMediaField20);
}

// A zero in any of the four numbers is refused before the clip is opened, so such a call leaves
// the file untouched.
int MedConverter::SetClipMediaIdAndKind(const char* clipPath, uint16_t id, uint16_t newId,
                                        uint8_t kind, uint16_t value) {
    if (Missing(clipPath) || id == 0 || newId == 0 || kind == 0 || value == 0)
        return kConvMissing;
    CCLIPManager clip(clipPath, CCLIPManager::kClipFile);
    return ResultOfEdit(clip.SetMediaIdAndKind(id, newId, kind, value));
}
