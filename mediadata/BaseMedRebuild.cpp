#include "mediadata/BaseMedRebuild.h"

#include "base/ByteReader.h"
#include "base/CodeTables.h"
#include "base/FileReplace.h"
#include "base/FileUtil.h"
#include "base/WorkerBody.h"
#include "classlib/Mbcs.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MitImage.h"
#include "mediadata/clip/ClipBuffer.h"
#include "mediadata/clip/ClipFormat.h"
#include "mediadata/clip/ClipManager.h"
#include "mediadata/clip/ClipTransfer.h"
#include "base/ResultCodes.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <list>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kLastCounter = 999;

// A medium whose CLIP records come from another file: added, or replaced by a new version.
bool BringsClipMedium(const MediaEntry& e) {
    return e.noClipRecord == 0 && (e.editState == kEditAdded || e.editState == kEditChanged);
}

// A three-digit counter field; anything but digits counts as 0.
int CounterValue(const uint8_t* digits) {
    int value = 0;
    for (size_t i = 0; i < 3; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return 0;
        value = value * 10 + (digits[i] - '0');
    }
    return value;
}

void StoreCounter(uint8_t* field, int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%03i", value);
    std::memcpy(field, text, 3);
}

// The region code of a region id as the two bytes of a header, NUL-padded.
void StoreRegionCode(uint8_t* field, int regionId) {
    const CString code = GetRegionCode(regionId);
    field[0] = code.GetLength() > 0 ? static_cast<uint8_t>(code[0]) : 0;
    field[1] = code.GetLength() > 1 ? static_cast<uint8_t>(code[1]) : 0;
}

int WriteAt(HANDLE& file, uint64_t offset, const void* data, size_t size) {
    if (offset > static_cast<uint64_t>(LONG_MAX))
        return kFileSeekRefused;
    int rc = FileSeek(file, static_cast<LONG>(offset), 0, nullptr);
    return rc != kFileOk ? rc : FileWrite(file, data, static_cast<DWORD>(size));
}

// Whether a removed medium is still in the CLIP data after the deletions (the data's own
// media cannot be dropped, and a deleted replacement gives back the medium it replaced): an
// added version of it then replaces it instead of joining it.
bool StillPresent(const std::vector<uint16_t>& present, uint32_t clipId) {
    for (uint16_t id : present)
        if (id == clipId)
            return true;
    return false;
}

// Whether another entry of the list than e shows the CLIP medium of e's id.
bool OtherEntryUsesClipId(const MediaList& list, const MediaEntry& e) {
    for (const MediaEntry& other : list)
        if (&other != &e && other.noClipRecord == 0 && other.clipMediaId == e.clipMediaId)
            return true;
    return false;
}

// The positions CLIP_ReorderMedia takes: the listed media in list order, then the media the
// list does not name in the order they have. False when the data cannot be walked, or holds
// more media than 16-bit positions can number.
bool ClipOrder(const ClipBuffer* buffer, const MediaList& list, std::vector<int16_t>& order) {
    const int32_t count = CLIP_CountMedia(buffer);
    if (count > INT16_MAX)
        return false;
    // One walk of the records for all the ids: a walk for each medium made the rebuild of a
    // large CLIP section take minutes.
    std::vector<uint16_t> ids(static_cast<size_t>(count));
    if (count > 0 && CLIP_GetMediaIds(buffer, ids.data(), count) != count)
        return false;
    // The positions of each id in rising order, as a chain: an entry takes the first one of
    // its id not yet taken.
    std::vector<int32_t> first(size_t(1) << 16, -1), next(ids.size(), -1);
    for (int32_t k = count; k-- > 0;) {
        next[static_cast<size_t>(k)] = first[ids[static_cast<size_t>(k)]];
        first[ids[static_cast<size_t>(k)]] = k;
    }
    std::vector<bool> taken(ids.size(), false);
    for (const MediaEntry& e : list) {
        if (e.noClipRecord != 0 || e.clipMediaId > 0xFFFF)
            continue;
        int32_t& k = first[static_cast<uint16_t>(e.clipMediaId)];
        if (k < 0)
            continue;
        taken[static_cast<size_t>(k)] = true;
        order.push_back(static_cast<int16_t>(k + 1));
        k = next[static_cast<size_t>(k)];
    }
    for (size_t k = 0; k < ids.size(); ++k)
        if (!taken[k])
            order.push_back(static_cast<int16_t>(k + 1));
    return true;
}

bool EditClipBuffer(ClipBuffer* buffer, const MediaList& list, const char* regionCode) {
    for (const MediaEntry& e : list) {
        if (e.noClipRecord == 0 && CLIP_SetMediaShown(buffer, static_cast<uint16_t>(e.clipMediaId),
                                                      (e.flags & kMediaFlagShown) ? 1 : 0) != 1)
            return false;
    }
    std::vector<int16_t> order;
    try {
        if (!ClipOrder(buffer, list, order))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    bool moved = false;
    for (size_t k = 0; k < order.size(); ++k)
        moved = moved || order[k] != static_cast<int16_t>(k + 1);
    if (moved && CLIP_ReorderMedia(buffer, order.data(), static_cast<int>(order.size())) != 1)
        return false;
    return CLIP_SetRegionCode(buffer, regionCode) == 1;
}

// Steps on the CLIP data once it holds every medium: shown or hidden, the list's order, the
// region code, then one save: back into the clip file, or, for the clip section of a ".med",
// into the new file saveAs, which the save makes as an edited copy of the whole ".med".
int EditClipData(CCLIPManager& clip, const char* saveAs, const MediaList& list,
                 const char* regionCode) {
    ClipBuffer* buffer = clip.LoadBuffer();
    if (!buffer)
        return kResultMedRead;
    if (!EditClipBuffer(buffer, list, regionCode)) {
        CCLIPManager::FreeBuffer(buffer);
        return kResultMedRead;
    }
    if (!saveAs)
        return clip.SaveBuffer(buffer) == 1 ? 0 : kResultMedRead;
    const bool saved = CLIP_SaveBufferToMedAs(buffer, saveAs) == 1;
    CCLIPManager::FreeBuffer(buffer);
    return saved ? 0 : kResultMedRead;
}

// Renamed media get their new name in the CLIP name slot of the UI language.
int WriteChangedNames(CCLIPManager& clip, const MediaList& list, int uiLanguage) {
    const int slot = ClipNameSlotOfLanguage(uiLanguage);
    for (const MediaEntry& e : list) {
        if (!e.mediaNameChanged || e.noClipRecord != 0)
            continue;
        CString name = e.mediaName;
        const size_t len = static_cast<size_t>(name.GetLength());
        if (len > clip::kNameSlotSize)
            name = name.Left(
                static_cast<int>(mbcs::CharStart(name.GetString(), len, clip::kNameSlotSize)));
        if (clip.WriteMediaName(static_cast<uint16_t>(e.clipMediaId), name, slot) != 1)
            return kResultMedRead;
    }
    return 0;
}

// The MIT sections of the files the listed media come from, each read once; a section
// handed out stays where it is while others are read.
class MitSources {
public:
    // Null when the file's section cannot be read.
    const std::vector<uint8_t>* Section(const CString& path) {
        for (const Source& source : sources_)
            if (source.path == path)
                return source.readable ? &source.section : nullptr;
        sources_.push_back(Source{path, {}, false});
        Source& source = sources_.back();
        source.readable = CMEDFile(path).ReadMitSection(source.section);
        return source.readable ? &source.section : nullptr;
    }

private:
    struct Source {
        CString path;
        std::vector<uint8_t> section;
        bool readable;
    };
    std::list<Source> sources_;
};

// The new MIT section: the old head with the counts and checksum of the listed media's
// records, each taken from the file it came from, then zero slots up to 128.
int BuildMitSection(const MediaList& list, const uint8_t* oldHead, int uiLanguage,
                    MitSources& sources, std::vector<uint8_t>& section) {
    try {
        section.assign(MitImage::kSize, 0);
    } catch (const std::bad_alloc&) {
        return kResultOutOfMemory;
    }
    std::memcpy(section.data(), oldHead, MedHeadBlock::kSize);
    unsigned kindOne = 0, other = 0;
    uint16_t sum = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const MediaEntry& e = list[i];
        const std::vector<uint8_t>* source = sources.Section(e.sourcePath);
        // The slot must lie inside the section the source's header describes.
        if (!source || e.mitPosition < 0 ||
            static_cast<size_t>(e.mitPosition) >= MitImage::kSlotCount ||
            MitImage::SlotOffset(static_cast<size_t>(e.mitPosition) + 1) > source->size())
            return kResultMedRead;
        MedMediaRecord record;
        std::memcpy(record.bytes, source->data() + MitImage::SlotOffset(e.mitPosition),
                    sizeof record.bytes);
        if (e.panelNameChanged)
            SetMitPanelName(record, e.panelName, uiLanguage);
        record.bytes[MedMediaRecord::kUserMediaFlag] = (e.flags & kMediaFlagUserMedium) ? 1 : 0;
        std::memcpy(section.data() + MitImage::SlotOffset(i), record.bytes, sizeof record.bytes);
        (e.entryKind != 0 ? kindOne : other) += 1;
        sum = static_cast<uint16_t>(sum + ByteSum16(record.bytes, sizeof record.bytes));
    }
    uint8_t* head = section.data();
    head[MedHeadBlock::kKindOneCount] = static_cast<uint8_t>(kindOne);
    head[MedHeadBlock::kOtherKindCount] = static_cast<uint8_t>(other);
    StoreU16BE(head + MedHeadBlock::kMediaCount, static_cast<uint16_t>(kindOne + other));
    sum = static_cast<uint16_t>(sum + ByteSum16(head + 2, MedHeadBlock::kSize - 2));
    StoreU16BE(head + MedHeadBlock::kChecksum, sum);
    return 0;
}

// The header of the new file: counter + 1 (999 stays), today's date, the region.
void UpdateHeader(MedFileHeader& header, int regionId) {
    uint8_t* h = header.bytes;
    const int counter = CounterValue(h + MedFileHeader::kSaveCounter);
    StoreCounter(h + MedFileHeader::kSaveCounter,
                 counter < kLastCounter ? counter + 1 : kLastCounter);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[16];
    std::snprintf(date, sizeof date, "%02i/%02i/%02i", now.wYear % 100, now.wMonth, now.wDay);
    std::memcpy(h + MedFileHeader::kUpdatedDate, date, MedFileHeader::kDateSize);
    StoreRegionCode(h + MedFileHeader::kRegionCode, regionId);
}

// The CLIP data's save counter of the new file advanced (999 starts again at 001).
int AdvanceClipCounter(HANDLE& file, const MedFileHeader& header) {
    const MedSections s = GetMedSections(header);
    if (s.clipSize == 0)
        return 0;
    uint8_t counter[clip::kSaveCounterSize];
    const uint64_t at = uint64_t(s.clipOffset) + clip::kSaveCounter;
    if (at > static_cast<uint64_t>(LONG_MAX))
        return kFileSeekRefused;
    int rc = FileSeek(file, static_cast<LONG>(at), 0, nullptr);
    if (rc == kFileOk)
        rc = FileRead(file, counter, sizeof counter);
    if (rc != kFileOk)
        return rc;
    const int value = CounterValue(counter);
    StoreCounter(counter, value < kLastCounter ? value + 1 : 1);
    return WriteAt(file, at, counter, sizeof counter);
}

// What a changed file carries besides its content: the MIT version raised by 1000 and the
// CLIP save counter advanced. Left until the content is known to differ, so that an
// unchanged list leaves the file as it is.
int MarkChanged(const char* newPath, const MedFileHeader& header,
                std::vector<uint8_t>& mitSection) {
    BumpMitVersionInSection(mitSection.data(), mitSection.size());
    HANDLE file = INVALID_HANDLE_VALUE;
    int rc = FileOpen(file, newPath);
    if (rc != kFileOk)
        return rc;
    FileHandleCloser closer(file);
    rc = WriteAt(file, GetMedSections(header).mitOffset, mitSection.data(), mitSection.size());
    return rc != kFileOk ? rc : AdvanceClipCounter(file, header);
}

// Moves the new file over the target; a read-only target is made writable first and keeps
// its attributes when the move fails.
bool ReplaceTarget(const char* newPath, const char* target) {
    const DWORD old = GetFileAttributesA(target);
    SetFileAttributesA(newPath, FILE_ATTRIBUTE_ARCHIVE);
    if (old != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(target, FILE_ATTRIBUTE_ARCHIVE);
    if (ReplaceWithFile(newPath, target))
        return true;
    if (old != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(target, old);
    return false;
}

class Rebuild {
public:
    Rebuild(const char* medPath, const char* target, const MediaList& list,
            const MediaList& removed, int regionId, int uiLanguage)
        : medPath_(medPath), target_(target), list_(list), removed_(removed), regionId_(regionId),
          uiLanguage_(uiLanguage) {}
    ~Rebuild() {
        if (!newPath_.IsEmpty())
            DeleteFileA(newPath_);
    }
    Rebuild(const Rebuild&) = delete;
    Rebuild& operator=(const Rebuild&) = delete;

    int Run(int& changed);

private:
    int PrepareClip(bool& hasClip);
    int MergeClipMedia();
    // changed: the CLIP save counter is advanced too (the caller bumped the MIT section).
    int WriteNewFile(const MedFileHeader& header, const std::vector<uint8_t>& mitSection,
                     bool changed);

    const char* medPath_;
    const char* target_;
    const MediaList& list_;
    const MediaList& removed_;
    int regionId_;
    int uiLanguage_;
    bool extracted_ = false;
    // The work files of the extracted case: the CLIP data, and one medium's CLIP data.
    std::unique_ptr<TempFile> clipPath_, otherPath_;
    CString newPath_;
    MedFileHeader header_ = {};
    MitSources sources_;
    const std::vector<uint8_t>* oldSection_ = nullptr;
};

int Rebuild::Run(int& changed) {
    if (list_.size() > MitImage::kMaxMediaCount)
        return kResultMediaListFull;
    newPath_ = MakeReplacementFile(target_);
    if (newPath_.IsEmpty())
        return kFileCannotCreate;
    // The old MIT head is read where the header puts it, which is where the new one goes.
    oldSection_ = CMEDFile(medPath_).ReadHeader(&header_) ? sources_.Section(medPath_) : nullptr;
    if (!oldSection_ || oldSection_->size() < MedHeadBlock::kSize)
        return GetFileAttributesA(medPath_) == INVALID_FILE_ATTRIBUTES ? kFileCannotOpen
                                                                       : kFileShortRead;
    for (const MediaEntry& e : removed_)
        extracted_ = extracted_ || e.noClipRecord == 0;
    for (const MediaEntry& e : list_)
        extracted_ = extracted_ || BringsClipMedium(e);

    bool hasClip = false;
    int rc = PrepareClip(hasClip);
    if (rc != 0)
        return rc;
    if (hasClip) {
        const int mode = extracted_ ? CCLIPManager::kClipFile : CCLIPManager::kMedSection;
        CCLIPManager source(extracted_ ? clipPath_->Path() : CString(medPath_), mode);
        char region[2];
        StoreRegionCode(reinterpret_cast<uint8_t*>(region), regionId_);
        if ((rc = EditClipData(source, extracted_ ? nullptr : newPath_.GetString(), list_,
                               region)) != 0)
            return rc;
        CCLIPManager work(extracted_ ? clipPath_->Path() : newPath_, mode);
        if ((rc = WriteChangedNames(work, list_, uiLanguage_)) != 0)
            return rc;
    }

    MedFileHeader header = header_;
    UpdateHeader(header, regionId_);
    if (extracted_) {
        DWORD size = 0;
        if (QueryFileSize(clipPath_->Path(), &size) != 0)
            return kResultMedRead;
        StoreU32LE(header.bytes + MedFileHeader::kClipSize, size);
    } else if (hasClip) {
        // The CLIP save wrote the section's new size into the copy's header.
        MedFileHeader saved;
        if (!CMEDFile(newPath_).ReadHeader(&saved))
            return kResultMedRead;
        std::memcpy(header.bytes + MedFileHeader::kClipSize, saved.bytes + MedFileHeader::kClipSize,
                    4);
    }
    std::vector<uint8_t> mitSection;
    if ((rc = BuildMitSection(list_, oldSection_->data(), uiLanguage_, sources_, mitSection)) != 0)
        return rc;
    // A new MIT section that differs from the old one already makes the files differ: the
    // marks of a change go in with the first write, and the files need not be read whole to
    // learn it again.
    const bool mitChanged =
        *oldSection_ != mitSection && GetMedSections(header_).mitOffset >= MedFileHeader::kSize;
    if (mitChanged)
        BumpMitVersionInSection(mitSection.data(), mitSection.size());
    if ((rc = WriteNewFile(header, mitSection, mitChanged)) != 0)
        return rc;

    char headerId[MedFileHeader::kHeaderIdSize + 1] = {};
    std::memcpy(headerId, header.bytes + MedFileHeader::kHeaderId, MedFileHeader::kHeaderIdSize);
    if (ValidateMedFile(newPath_, kMedKindBase, headerId, nullptr, nullptr) != 0)
        return kResultMediaFileInvalid;
    if (!mitChanged) {
        // The comparison decides; a failed one tells nothing, so it is the rebuild's failure.
        // A target other than the file read that is not there yet is made whatever it says.
        int cmp = 0;
        if ((rc = CompareFileRegion(&cmp, newPath_, medPath_, MedFileHeader::kSize)) != 0)
            return rc;
        if (cmp == 0 && GetFileAttributesA(target_) != INVALID_FILE_ATTRIBUTES)
            return 0;
        if ((rc = MarkChanged(newPath_, header, mitSection)) != 0)
            return rc;
    }
    if (!ReplaceTarget(newPath_, target_)) {
        newPath_.Empty(); // the failed replace removed it
        return kResultMedRead;
    }
    newPath_.Empty();
    changed = 1;
    return 0;
}

// The CLIP data the edits work on: the file's own section, which the CLIP save then writes
// with the rest of the file as the new file, or, when media leave or join the data, the
// section taken out into a work file. A file without CLIP data is copied as it is.
int Rebuild::PrepareClip(bool& hasClip) {
    hasClip = GetMedSections(header_).clipSize != 0;
    if (!extracted_) {
        if (!hasClip && !CopyFileA(medPath_, newPath_, FALSE))
            return kResultIccNotInstalled;
        return 0;
    }
    clipPath_.reset(new (std::nothrow) TempFile);
    otherPath_.reset(new (std::nothrow) TempFile);
    if (!clipPath_ || !otherPath_ || clipPath_->Path().IsEmpty() || otherPath_->Path().IsEmpty())
        return kFileCannotCreate;
    int noClip = 0;
    if (!CMEDFile(medPath_).ExtractClipSection(clipPath_->Path(), &noClip) || noClip)
        return kResultMedWrite;
    hasClip = true;
    return MergeClipMedia();
}

// Deleted media leave the CLIP data (those it can drop), then added and changed media join
// it or replace the medium of the same id.
int Rebuild::MergeClipMedia() {
    const CString& clipPath = clipPath_->Path();
    CCLIPManager clip(clipPath, CCLIPManager::kClipFile);
    if (!removed_.empty()) {
        ClipBuffer* buffer = clip.LoadBuffer();
        if (!buffer)
            return kResultMedRead;
        // Media the data cannot drop (its own) stay; the list no longer shows them.
        for (const MediaEntry& e : removed_)
            if (e.noClipRecord == 0)
                CLIP_MarkMediaDeleted(buffer, static_cast<uint16_t>(e.clipMediaId));
        if (clip.SaveBuffer(buffer) != 1)
            return kResultMedRead;
    }
    std::vector<uint16_t> present;
    for (const MediaEntry& e : removed_)
        if (e.noClipRecord == 0 && clip.HasMedia(static_cast<uint16_t>(e.clipMediaId)) == 1)
            present.push_back(static_cast<uint16_t>(e.clipMediaId));
    // A medium deleted in an earlier run that the data could not drop is still in it, off the
    // list: when it comes back (imported again) it takes that place too.
    for (const MediaEntry& e : list_)
        if (BringsClipMedium(e) && !StillPresent(present, e.clipMediaId) &&
            !OtherEntryUsesClipId(list_, e) &&
            clip.HasMedia(static_cast<uint16_t>(e.clipMediaId)) == 1)
            present.push_back(static_cast<uint16_t>(e.clipMediaId));
    const CString& otherPath = otherPath_->Path();
    for (const MediaEntry& e : list_) {
        if (!BringsClipMedium(e))
            continue;
        int noClip = 0;
        if (!CMEDFile(e.sourcePath).ExtractClipSection(otherPath, &noClip) || noClip)
            return kResultMedWrite;
        const int16_t moved = StillPresent(present, e.clipMediaId)
                                  ? CLIP_ReplaceMedia(clipPath, otherPath)
                                  : CLIP_ImportMedia(clipPath, otherPath);
        if (moved != 1)
            return kResultMedRead;
    }
    return 0;
}

// Header and MIT section into the new file and, when the CLIP data was taken out, the CLIP
// data at its place.
int Rebuild::WriteNewFile(const MedFileHeader& header, const std::vector<uint8_t>& mitSection,
                          bool changed) {
    const MedSections s = GetMedSections(header);
    HANDLE file = INVALID_HANDLE_VALUE;
    int rc = FileOpen(file, newPath_);
    if (rc != kFileOk)
        return rc;
    FileHandleCloser closer(file);
    if ((rc = WriteAt(file, 0, header.bytes, sizeof header.bytes)) != kFileOk ||
        (rc = WriteAt(file, s.mitOffset, mitSection.data(), mitSection.size())) != kFileOk)
        return rc;
    if (extracted_) {
        if (s.clipOffset > static_cast<uint32_t>(LONG_MAX))
            return kFileSeekRefused;
        if ((rc = FileSeek(file, static_cast<LONG>(s.clipOffset), 0, nullptr)) != kFileOk ||
            (rc = CopyFileRegion(file, clipPath_->Path(), 0, -1)) != kFileOk)
            return rc;
    }
    return changed ? AdvanceClipCounter(file, header) : 0;
}

} // namespace

int RebuildBaseMed(const char* medPath, const char* targetPath, const MediaList& list,
                   const MediaList& removedList, int regionId, int* changedOut, int uiLanguage) {
    int changed = 0;
    if (changedOut)
        *changedOut = 0;
    if (!medPath || !*medPath)
        return kResultInvalidArgument;
    const char* target = targetPath && *targetPath ? targetPath : medPath;
    Rebuild rebuild(medPath, target, list, removedList, regionId, uiLanguage);
    const int rc = rebuild.Run(changed);
    if (changedOut)
        *changedOut = changed;
    return rc;
}

unsigned __stdcall RebuildBaseMedThreadProc(void* context) {
    RebuildBaseMedContext* c = static_cast<RebuildBaseMedContext*>(context);
    if (!c)
        return kResultInvalidArgument;
    return static_cast<unsigned>(RunWorkerBody(kResultMedRead, [c] {
        int changed = 0;
        return RebuildBaseMed(c->medPath, c->targetPath, c->list, c->removedList, c->regionId,
                              &changed, c->uiLanguage);
    }));
}
