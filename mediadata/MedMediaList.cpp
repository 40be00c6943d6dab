/*
 * Turns the contents of a ".med" into a list of media entries and converts the panel names in its
 * MIT slots to and from text. The list reader copies the CLIP section to a temporary file, reads
 * the MIT head and slots, loads the CLIP image if there is one, and then joins the two by media id
 * and kind. The MIT slots drive the result: each counted slot gives one entry, with or without a
 * CLIP partner. The same pass can also fill a table of names in nine languages. Multi-byte MIT
 * fields are big-endian and are converted as they are read.
 */
#include "mediadata/MedMediaList.h"

#include "base/ByteReader.h"
#include "classlib/Mbcs.h"
#include "mediadata/clip/ClipImage.h"
#include "base/CodeTables.h"
#include "base/FileUtil.h"
#include "mediadata/MedFile.h"
#include "mediadata/MediaList.h"
#include "mediadata/MitImage.h"
#include "base/TextUtil.h"
#include "base/ResultCodes.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr size_t kSlotBytes = MitImage::kSlotCount * MedMediaRecord::kSize; // 752,640
constexpr uint32_t kClipHiddenFlag = 0x10;

// The head and the 128 slots of the file's MIT section, as stored.
int ReadMitSection(const char* medPath, MedFileHeader& header, MedHeadBlock& head,
                   std::vector<uint8_t>& slots) {
    HANDLE file = INVALID_HANDLE_VALUE;
    int rc = FileOpen(file, medPath);
    if (rc != kFileOk)
        return rc;
    // From here the handle is closed on whichever return is taken, so the early exits below need
    // no cleanup of their own.
    FileHandleCloser closer(file);
    if ((rc = FileRead(file, header.bytes, MedFileHeader::kSize)) != kFileOk)
        return rc;
    const MedSections sections = GetMedSections(header);
    // The seek takes a signed 32-bit distance; no ".med" comes near that size.
    if (sections.mitOffset > static_cast<uint32_t>(LONG_MAX))
        return kFileSeekRefused;
    if ((rc = FileSeek(file, static_cast<LONG>(sections.mitOffset), 0, nullptr)) != kFileOk)
        return rc;
    if ((rc = FileRead(file, head.bytes, MedHeadBlock::kSize)) != kFileOk)
        return rc;
    // Held in 64 bits so that the product below cannot wrap. For the accepted entry size it is
    // 5,880 * 128 = 752,640, and the head is added to that.
    const uint64_t entrySize = LoadU16BE(head.bytes + MedHeadBlock::kEntrySize);
    // The slots are read as 5,880-byte entries whatever the head says, so a head that
    // claims another entry size would make them run past the section.
    if (sections.mitSize != entrySize * MitImage::kSlotCount + MedHeadBlock::kSize ||
        entrySize != MedMediaRecord::kSize)
        return kResultMediaFileInvalid;
    // The list reader uses this count as its loop bound over the slot buffer, so a count above 128
    // would index past the buffer's end.
    if (LoadU16BE(head.bytes + MedHeadBlock::kMediaCount) > MitImage::kSlotCount)
        return kResultMediaFileInvalid;
    try {
        slots.assign(kSlotBytes, 0);
    } catch (const std::bad_alloc&) {
        return kResultOutOfMemory;
    }
    // The seek and the head read have left the file position at the first slot, so these reads
    // must stay in this order.
    return FileRead(file, slots.data(), static_cast<DWORD>(kSlotBytes));
}

// An ANSI field up to its first NUL within size bytes, trailing blanks dropped.
CString FieldText(const uint8_t* field, size_t size) {
    // One byte longer than the field and zero-filled, so a name that fills the field completely,
    // with no NUL of its own, still ends in one.
    char text[MedMediaRecord::kPanelNameSize + 1] = {};
    size_t n = 0;
    while (n < size && n < MedMediaRecord::kPanelNameSize && field[n]) {
        text[n] = static_cast<char>(field[n]);
        ++n;
    }
    TrimTrailingSpaces(text, static_cast<int>(n));
    return CString(text);
}

// A UTF-16BE field of 20 units in host order, up to its first zero unit.
std::wstring WideField(const uint8_t* field) {
    std::wstring text;
    for (size_t i = 0; i < MedMediaRecord::kWideNameUnits; ++i) {
        wchar_t unit = static_cast<wchar_t>(LoadU16BE(field + 2 * i));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

// The first call only measures and the second converts. The length is passed explicitly, so the
// measured size leaves out the terminator and the buffer gets one extra zero byte for it. Empty
// text returns early because the API rejects a length of 0.
CString WideToAnsiText(const std::wstring& text) {
    if (text.empty())
        return CString();
    const int units = static_cast<int>(text.size());
    int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return CString();
    std::vector<char> ansi(static_cast<size_t>(needed) + 1, '\0');
    int written =
        WideCharToMultiByte(CP_ACP, 0, text.data(), units, ansi.data(), needed, nullptr, nullptr);
    if (written <= 0)
        return CString();
    TrimTrailingSpaces(ansi.data(), written);
    return CString(ansi.data());
}

// Bytes of the code page as UTF-16; empty when they cannot be converted.
std::wstring CodePageToWide(const char* text, int length, int codePage) {
    if (length <= 0)
        return std::wstring();
    int needed = MultiByteToWideChar(static_cast<UINT>(codePage), 0, text, length, nullptr, 0);
    if (needed <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    if (MultiByteToWideChar(static_cast<UINT>(codePage), 0, text, length, &wide[0], needed) <= 0)
        return std::wstring();
    return wide;
}

// Offsets of the UTF-16 panel names, which exist for languages 7 to 9. The callers test for that
// range first; the 0 of the default case is not the offset of a name field.
size_t WidePanelOffset(int language) {
    switch (language) {
    case 7:
        return MedMediaRecord::kPanelNameSC;
    case 8:
        return MedMediaRecord::kPanelNameKO;
    case 9:
        return MedMediaRecord::kPanelNameRU;
    default:
        return 0;
    }
}

// The CLIP name of a medium for a language code; empty when it has none.
CString ClipName(const ClipImage* image, uint16_t clipId, const char* code) {
    char name[clip::kNameSlotSize + 1] = {};
    int16_t n = CLIP_GetMediaName(image, clipId, code, name);
    if (n <= 0)
        return CString();
    return CString(name, n);
}

// Fills one name record with a media name and a panel name for languages 1 to 9. Media names come
// from the CLIP image and panel names from the MIT slot. A media name that is missing or cannot be
// converted becomes "unknown", while a missing panel name is stored empty.
void FillNameRecord(MediaNameRecord& record, const MedMediaRecord& stored, uint16_t mediaId,
                    const ClipImage* image, uint16_t clipId) {
    ClearMediaNameRecord(record);
    SetMediaNameIdentifier(record, mediaId);
    for (int language = 1; language <= 9; ++language) {
        std::wstring name;
        if (image && clipId) {
            char bytes[clip::kNameSlotSize + 1] = {};
            int16_t n = CLIP_GetMediaName(image, clipId, GetLanguageCode(language), bytes);
            if (n > 0)
                name = CodePageToWide(bytes, n, GetLanguageCodePage(language));
        }
        if (name.empty())
            name = L"unknown";
        SetMediaNameText(record, MediaNameTextIndex(language), name.c_str());
    }
    for (int language = 1; language <= 9; ++language) {
        std::wstring panel;
        if (language <= 6) {
            // Languages 1 to 6 have consecutive fields of equal size: language 3 starts two field
            // sizes after kPanelNames. The field may be full without a NUL, so the scan below also
            // stops at its size.
            const uint8_t* field = stored.bytes + MedMediaRecord::kPanelNames +
                                   (language - 1) * MedMediaRecord::kPanelNameSize;
            int length = 0;
            while (length < static_cast<int>(MedMediaRecord::kPanelNameSize) && field[length])
                ++length;
            panel = CodePageToWide(reinterpret_cast<const char*>(field), length,
                                   GetLanguageCodePage2(language));
        } else {
            panel = WideField(stored.bytes + WidePanelOffset(language));
        }
        SetMediaNameText(record, PanelNameTextIndex(language), panel.c_str());
    }
}

} // namespace

// Languages 7 to 9 are read from their UTF-16 fields and converted to the ANSI code page, the
// others from the byte fields. A language outside 1 to 9 falls back to slot 1, the field of
// language 2.
CString GetMitPanelName(const MedMediaRecord& stored, int uiLanguage) {
    if (uiLanguage >= 7 && uiLanguage <= 9)
        return WideToAnsiText(WideField(stored.bytes + WidePanelOffset(uiLanguage)));
    const int slot = (uiLanguage >= 1 && uiLanguage <= 6) ? uiLanguage - 1 : 1;
    return FieldText(stored.bytes + MedMediaRecord::kPanelNames +
                         slot * MedMediaRecord::kPanelNameSize,
                     MedMediaRecord::kPanelNameSize);
}

// Counterpart of GetMitPanelName with the same choice of field. The limit counts UTF-16 units for
// languages 7 to 9 and bytes for the others, and is capped at the byte field's size. A null name
// clears the field.
void SetMitPanelName(MedMediaRecord& stored, const char* name, int uiLanguage, size_t limit) {
    const std::string text = name ? name : "";
    if (limit > MedMediaRecord::kPanelNameSize)
        limit = MedMediaRecord::kPanelNameSize;
    if (uiLanguage >= 7 && uiLanguage <= 9) {
        const std::wstring wide =
            CodePageToWide(text.data(), static_cast<int>(text.size()), CP_ACP);
        const size_t units = wide.size() < limit ? wide.size() : limit;
        uint8_t* field = stored.bytes + WidePanelOffset(uiLanguage);
        // All units of the field are written, with zeros after the name, so nothing of a longer
        // earlier name remains.
        for (size_t i = 0; i < MedMediaRecord::kWideNameUnits; ++i)
            StoreU16BE(field + 2 * i, i < units ? static_cast<uint16_t>(wide[i]) : 0);
        return;
    }
    const int slot = (uiLanguage >= 1 && uiLanguage <= 6) ? uiLanguage - 1 : 1;
    uint8_t* field =
        stored.bytes + MedMediaRecord::kPanelNames + slot * MedMediaRecord::kPanelNameSize;
    const size_t length = text.size() < limit ? text.size() : limit;
    std::memset(field, 0, MedMediaRecord::kPanelNameSize);
    std::memcpy(field, text.data(), length);
    // Only a walk from the start tells a lead byte from a trail byte: in code page 932 many
    // trail bytes could also begin a character.
    const size_t last = limit - 1;
    if (limit > 0 && text.size() > last &&
        mbcs::CharStart(text.data(), text.size(), last) == last &&
        mbcs::IsLeadByte(static_cast<unsigned char>(text[last])))
        field[last] = 0;
}

// The slot is the language minus one except for 7 and 8, which are swapped: 7 gives 7 and 8 gives
// 6. Language 2 and unknown values give 1.
int ClipNameSlotOfLanguage(int uiLanguage) {
    switch (uiLanguage) {
    case 1:
        return 0;
    case 3:
    case 4:
    case 5:
    case 6:
        return uiLanguage - 1;
    case 7:
        return 7;
    case 8:
        return 6;
    case 9:
        return 8;
    default:
        return 1;
    }
}

// The list is emptied first, so a failure before the loop leaves it empty. If memory runs out for
// a name record inside the loop, the entries added so far stay in the list, not yet renumbered.
int ReadMediaListFromMed(const char* medPath, MediaList& list, c_medianame_def* nameTable,
                         const char* sourceText, int uiLanguage) {
    list.clear();
    if (!medPath)
        return kFileCannotOpen;
    // The temporary copy of the CLIP section lives only as long as one read.
    TempFile temp;
    if (temp.Path().IsEmpty())
        return kFileCannotCreate;

    CMEDFile med(medPath);
    int noClip = 0;
    if (!med.ExtractClipSection(temp.Path(), &noClip))
        return kResultMedWrite;

    MedFileHeader header = {};
    MedHeadBlock head = {};
    std::vector<uint8_t> slots;
    int rc = ReadMitSection(medPath, header, head, slots);
    if (rc != 0)
        return rc;
    const unsigned mediaCount = LoadU16BE(head.bytes + MedHeadBlock::kMediaCount);

    // Owns the memory that image points into, so it must outlive the loop below. Without CLIP data
    // image stays null and clipCount 0, and no slot finds a partner.
    std::unique_ptr<uint8_t[]> imageBlock;
    const ClipImage* image = nullptr;
    int clipCount = 0;
    if (GetMedSections(header).clipSize > 0 && !noClip) {
        // Without a buffer the call returns the size needed. The second call must report that same
        // size, otherwise the image is rejected.
        const uint32_t size = CLIP_LoadImage(temp.Path(), nullptr, 0);
        if (size == 0)
            return kResultNoArchiveVersion;
        imageBlock.reset(new (std::nothrow) uint8_t[size]());
        if (!imageBlock)
            return kResultOutOfMemory;
        ClipImage* loaded = reinterpret_cast<ClipImage*>(imageBlock.get());
        if (CLIP_LoadImage(temp.Path(), loaded, size) != size)
            return kResultNoArchiveVersion;
        image = loaded;
        clipCount = CLIP_GetMediaCount(image);
    }
    const int language = GetEffectiveLanguageId(uiLanguage);
    const CString languageCode = GetLanguageCode(language);

    for (unsigned i = 0; i < mediaCount; ++i) {
        MedMediaRecord stored;
        std::memcpy(stored.bytes, slots.data() + i * MedMediaRecord::kSize, sizeof stored.bytes);
        const uint32_t mediaId = LoadU32BE(stored.bytes + MedMediaRecord::kMediaId);
        const uint16_t mediaKind = LoadU16BE(stored.bytes + MedMediaRecord::kMediaKind);
        const bool userMedium = stored.bytes[MedMediaRecord::kUserMediaFlag] != 0;

        uint16_t clipId = 0;
        // CLIP positions count from 1, and the first medium whose id and kind both match wins. A
        // CLIP id of 0 never matches. The slot's id is compared in all 32 bits, so 0x10005 does
        // not match 5, although the entry below keeps only its low 16 bits.
        for (int k = 1; k <= clipCount && clipId == 0; ++k) {
            uint16_t c = 0;
            uint16_t kind[2] = {};
            if (CLIP_GetMediaIdAt(image, k, &c) != 1 || CLIP_GetMediaKind(image, c, kind) != 1)
                continue;
            if (kind[1] != 0 && kind[1] == mediaId && kind[0] == mediaKind)
                clipId = c;
        }

        MediaEntry e;
        if (clipId) {
            uint32_t clipFlags = 0;
            CLIP_GetMediaFlags(image, clipId, &clipFlags);
            e.clipMediaId = clipId;
            // The CLIP flag marks a hidden medium, so the test is inverted to give the shown flag.
            // A slot without a CLIP partner never gets the shown flag.
            e.flags = ((clipFlags & kClipHiddenFlag) ? 0 : kMediaFlagShown) |
                      (userMedium ? kMediaFlagUserMedium : 0);
            e.mediaName = ClipName(image, clipId, languageCode);
            e.mediaNameEn = ClipName(image, clipId, "EN");
            e.noClipRecord = 0;
        } else {
            e.clipMediaId = 0;
            e.flags = userMedium ? kMediaFlagUserMedium : 0;
            e.mediaName = kNoClipMediaName;
            e.noClipRecord = 1;
        }
        e.mediaKind = mediaKind;
        e.mediaId = mediaId & 0xFFFFu;
        e.entryKind = LoadU32BE(stored.bytes + MedMediaRecord::kEntryKind);
        e.mitParams = MitParamsFromRecord(stored);
        e.editState = kEditUnchanged;
        e.mediaNameChanged = 0;
        e.panelNameChanged = 0;
        e.sourcePath = sourceText ? sourceText : medPath;
        // Zero-based index of the slot in the MIT section, which is also the order in which
        // entries are added.
        e.mitPosition = static_cast<int32_t>(i);
        e.panelName = GetMitPanelName(stored, language);
        e.panelNameEn = GetMitPanelName(stored, 2);

        // The name table is optional, and media of the user kind are left out of it although they
        // still get a list entry.
        if (nameTable && mediaKind != kUserMediaKind) {
            std::unique_ptr<MediaNameRecord> record(new (std::nothrow) MediaNameRecord);
            if (!record)
                return kResultOutOfMemory;
            FillNameRecord(*record, stored, static_cast<uint16_t>(mediaId), image, clipId);
            nameTable->StoreMediaNameRecord(*record);
        }
        list.push_back(e);
    }
    RenumberMediaList(list);
    return 0;
}
