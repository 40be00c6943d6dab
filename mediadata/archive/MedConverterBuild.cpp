// The converted media file: the user medium of the archive rebuilt on the target model's own
// record of its base medium, with a CLIP record of the target model (a reference medium, or
// the base medium's record) that takes the user medium's identity and names. Every
// intermediate file lives in the work folder under a fixed name.
#include "mediadata/archive/MedConverter.h"

#include "base/ByteReader.h"
#include "base/FileReplace.h"
#include "base/LevelTables.h"
#include "base/PathNames.h"
#include "classlib/CFile.h"
#include "mediadata/MedFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// Builds the target model's version of the archive's media file out of the archive's medium, the
// target's base media file and, for a medium with an ink level, the reference CLIP file.
// BuildConvertedMed has BuildMiniMedFromBase cut a one-medium file out of the base, merges the
// archive's record into its MIT part and the archive's identity into the CLIP part, if there is
// one, and lets AssembleMed join them behind a header. The parts pass between these steps as
// files. The paths, baseMediaId and baseReplaced must have been set by the checking steps
// beforehand.
constexpr char kSrcMiniMit[] = "SrcMiniMit.tmp";
constexpr char kSrcMiniClip[] = "SrcMiniClip.tmp";
constexpr char kDstTmpBaseClip[] = "DstTmpBaseClip.tmp";
constexpr char kRefMiniClip[] = "RefMiniClip.tmp";
constexpr char kDstMiniMed[] = "DstMiniMED.tmp";
constexpr char kDstMiniMit[] = "DstMiniMit.tmp";
constexpr char kDstMiniClip[] = "DstMiniClip.tmp";
// These three belong to BuildMiniMedFromBase, which deletes them when it returns. They must not
// share a name with the files above, which BuildConvertedMed may still need.
constexpr char kMiniMit[] = "miniMit.tmp";
constexpr char kBaseClip[] = "BaseClip.tmp";
constexpr char kMiniClip2[] = "miniClip2.tmp";

constexpr uint16_t kUserMediaKind = 50;
// This base medium is treated apart in two places: MergeMitEntry gives it one more setting, and
// MergeClip leaves out the change of field 16.
constexpr uint32_t kSpecialBaseMedium = 99;
constexpr uint32_t kClipFlagLevelShift = 0x20000;
constexpr uint32_t kClipFlagBorder = 0x04;
constexpr uint32_t kClipFlagConverted = 0x100;
constexpr uint16_t kConvertedField16 = 656;
constexpr uint16_t kConvertedField20 = 15;
constexpr uint64_t kWholeFile = ~0ull;

// size bytes of the file from offset (kWholeFile: the rest of it). 65540, 65542, 65547.
int ReadFileRegion(const char* path, uint64_t offset, uint64_t size, std::vector<uint8_t>& bytes) {
    bytes.clear();
    CFile file;
    if (!path || !*path || !file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return kConvCannotOpen;
    try {
        const uint64_t length = file.GetLength();
        // For a 1000-byte file and offset 900 this gives 100 bytes. An offset past the end gives 0
        // here and is refused by the next test.
        if (size == kWholeFile)
            size = offset <= length ? length - offset : 0;
        // The offset is tested first, so the subtraction cannot go below zero. Adding offset and
        // size instead could wrap around for a huge size.
        if (offset > length || size > length - offset)
            return kConvShortRead;
        try {
            bytes.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            return kConvOutOfMemory;
        }
        file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
        // One Read may return less than asked, so the loop goes on until the vector is full. A
        // size of 0 skips it and succeeds with an empty vector.
        for (size_t done = 0; done < bytes.size();) {
            const UINT got = file.Read(bytes.data() + done, static_cast<UINT>(bytes.size() - done));
            if (got == 0)
                return kConvShortRead;
            done += got;
        }
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        return kConvShortRead;
    }
    return kConvOk;
}

// Deletes the working files of one step however it ends.
class WorkingFiles {
public:
    explicit WorkingFiles(std::initializer_list<CString> paths) : paths_(paths) {}
    ~WorkingFiles() {
        // The list may name files that were not made, so the result of the deletion is not looked
        // at.
        for (const CString& path : paths_)
            DeleteFileA(path);
    }
    WorkingFiles(const WorkingFiles&) = delete;
    WorkingFiles& operator=(const WorkingFiles&) = delete;

private:
    std::vector<CString> paths_;
};

void CopyField(MedMediaRecord& to, const MedMediaRecord& from, size_t offset, size_t size) {
    std::memcpy(to.bytes + offset, from.bytes + offset, size);
}

// Today's local date, "yy/mm/dd", as the new file's creation and update dates.
void StampToday(MedFileHeader& header) {
    const __time64_t now = _time64(nullptr);
    struct tm local;
    char text[16] = {};
    // If the local time cannot be had, text stays all NUL and both date fields are filled with
    // NULs.
    if (_localtime64_s(&local, &now) == 0)
        std::strftime(text, sizeof text, "%y/%m/%d", &local);
    std::memcpy(header.bytes + MedFileHeader::kCreatedDate, text, MedFileHeader::kDateSize);
    std::memcpy(header.bytes + MedFileHeader::kUpdatedDate, text, MedFileHeader::kDateSize);
}

} // namespace

int MedConverter::BuildConvertedMed() {
    if (workFolder.IsEmpty() || baseMediaId == 0)
        return kConvMissing;
    MedFileHeader archiveHeaderOfMed;
    MedMediaRecord archiveRecord;
    int rc = ReadMedStart(archiveMedPath, &archiveHeaderOfMed, nullptr, &archiveRecord);
    if (rc != kConvOk)
        return rc;
    // The archive's own header decides whether the result gets CLIP data. Without it destClip
    // stays empty to the end, and that emptiness skips MergeClip and the CLIP section.
    const bool withClip = GetMedSections(archiveHeaderOfMed).clipSize != 0;
    CMEDFile archiveMed(archiveMedPath);
    const CString sourceClip = WorkFile(kSrcMiniClip);
    if (!archiveMed.ExtractMitSection(WorkFile(kSrcMiniMit)) ||
        (withClip && !archiveMed.ExtractClipSection(sourceClip)))
        return kConvShortRead;

    // A medium printed at an ink level of its own takes the reference medium of that level.
    CString destClip;
    uint16_t medium = 0;
    const bool fromReference = withClip && archiveRecord.bytes[MedMediaRecord::kInkLevel] != 0;
    if (fromReference) {
        const CString baseClip = WorkFile(kDstTmpBaseClip);
        if (!CMEDFile(baseMedPath).ExtractClipSection(baseClip))
            return kConvShortRead;
        // From the base medium's flags in the target's CLIP data only the level-shift bit is used,
        // as an input to the reference code.
        uint32_t flags = 0;
        rc = GetClipMediaFlags(baseClip, FindClipMediaByMitId(baseClip, baseMediaId), &flags);
        if (rc != kConvOk)
            return rc;
        // Levels that make no code would take some other medium's data.
        if (!MakeReferenceMediumCode(archiveRecord.bytes[MedMediaRecord::kSetting405],
                                     archiveRecord.bytes[MedMediaRecord::kInkLevel],
                                     (flags & kClipFlagLevelShift) != 0, &medium))
            return kConvShortRead;
        destClip = WorkFile(kRefMiniClip);
        // The code just made serves as the id of the medium in the reference file. MergeClip later
        // finds the exported medium under the same id.
        rc = ExportClipMedia(referenceClipPath, medium, destClip);
        if (rc != kConvOk)
            return rc;
    }

    const CString miniMed = WorkFile(kDstMiniMed);
    // withClip is passed on even when a reference medium has been exported, so the base file must
    // have a linked CLIP medium in that case too.
    rc = BuildMiniMedFromBase(baseMedPath, baseMediaId, miniMed, withClip);
    if (rc != kConvOk)
        return rc;
    MedFileHeader header;
    MedHeadBlock head;
    MedMediaRecord record;
    rc = ReadMedStart(miniMed, &header, &head, &record);
    if (rc != kConvOk)
        return rc;
    CMEDFile mini(miniMed);
    const CString miniMit = WorkFile(kDstMiniMit);
    if (!mini.ExtractMitSection(miniMit))
        return kConvShortRead;
    if (withClip && !fromReference) {
        destClip = WorkFile(kDstMiniClip);
        if (!mini.ExtractClipSection(destClip))
            return kConvShortRead;
        // The id is found through the link to the base medium, whereas a reference medium is
        // already known by its code.
        medium = FindClipMediaByMitId(destClip, baseMediaId);
    }

    StampToday(header);
    rc = MergeMitEntry(&archiveRecord, &record);
    if (rc == kConvOk)
        rc = WriteMiniMit(miniMit, head, record);
    if (rc == kConvOk && !destClip.IsEmpty())
        rc = MergeClip(sourceClip, destClip, medium, &archiveRecord);
    // Comes last because it reads the merged parts back from their files. It may write over
    // miniMed, as the header, record and sections needed from it have been taken out by now.
    if (rc == kConvOk)
        rc = AssembleMed(miniMed, &header, miniMit, destClip, !destClip.IsEmpty());
    if (rc != kConvOk)
        return rc;
    // The result goes under the path of the unpacked media file, so RepackArchive finds it through
    // the existing entry.
    return ReplaceWithFile(miniMed, archiveMedPath) ? kConvOk : kConvFailed;
}

int MedConverter::BuildMiniMedFromBase(const char* basePath, uint32_t mediaId, const char* outPath,
                                       bool withClip) {
    // A mediaId of 0 is refused because a zeroed slot would match it in the search below.
    if (!basePath || !*basePath || !outPath || !*outPath || mediaId == 0 || workFolder.IsEmpty())
        return kConvMissing;
    const CString miniMit = WorkFile(kMiniMit);
    const CString baseClip = WorkFile(kBaseClip);
    const CString miniClip = WorkFile(kMiniClip2);
    WorkingFiles working{miniMit, baseClip, miniClip};

    MedFileHeader header;
    int rc = ReadMedStart(basePath, &header, nullptr, nullptr);
    if (rc != kConvOk)
        return rc;
    // Only the kind and the save counter are changed at this point. The MIT size stays the base's,
    // which is why the new image is made as large as the one read.
    header.bytes[MedFileHeader::kMedKind] = kMedKindMini;
    std::memcpy(header.bytes + MedFileHeader::kSaveCounter, "001", MedFileHeader::kSaveCounterSize);

    // The base's head and its record of the medium, the rest of the image zero.
    const MedSections sections = GetMedSections(header);
    std::vector<uint8_t> mit;
    rc = ReadFileRegion(basePath, sections.mitOffset, sections.mitSize, mit);
    if (rc != kConvOk)
        return rc;
    if (mit.empty())
        return kConvShortRead;
    size_t slot = MitImage::kSlotCount;
    // Only slots that end inside the section are looked at. A hit also proves that the section
    // holds the head and one full record, which the copies below rely on.
    for (size_t i = 0; i < MitImage::kSlotCount && MitImage::SlotOffset(i + 1) <= mit.size(); ++i) {
        if (LoadU32BE(mit.data() + MitImage::SlotOffset(i) + MedMediaRecord::kMediaId) == mediaId) {
            slot = i;
            break;
        }
    }
    if (slot == MitImage::kSlotCount)
        return kConvFailed;
    std::vector<uint8_t> image(mit.size(), 0);
    std::memcpy(image.data(), mit.data(), MedHeadBlock::kSize);
    // The counts copied with the base's head must be brought in line with the single record that
    // is kept.
    StoreU16BE(image.data() + MedHeadBlock::kMediaCount, 1);
    image[MedHeadBlock::kKindOneCount] = 0;
    image[MedHeadBlock::kOtherKindCount] = 1;
    // The record moves to slot 0, where ReadMedStart and WriteMiniMit expect it. A medium found in
    // slot 7 is copied to slot 0, and slot 7 stays zero in the new image.
    std::memcpy(image.data() + MitImage::SlotOffset(0), mit.data() + MitImage::SlotOffset(slot),
                MedMediaRecord::kSize);
    if (!ReplaceFileContent(miniMit, image.data(), image.size()))
        return kConvCannotOpen;

    if (withClip) {
        if (!CMEDFile(basePath).ExtractClipSection(baseClip))
            return kConvShortRead;
        const uint16_t clipId = FindClipMediaByMitId(baseClip, mediaId);
        // 0 means that no CLIP medium is linked to mediaId, so it must not be passed on as an id
        // to export.
        if (clipId == 0)
            return kConvFailed;
        rc = ExportClipMedia(baseClip, clipId, miniClip);
        if (rc != kConvOk)
            return rc;
    }
    // Without CLIP data miniClip has not been written, and AssembleMed does not open it. The
    // working files are deleted only after this call has read them.
    return AssembleMed(outPath, &header, miniMit, miniClip, withClip);
}

int MedConverter::MergeMitEntry(const MedMediaRecord* archiveRecord, MedMediaRecord* merged) const {
    if (!archiveRecord || !merged)
        return kConvMissing;
    // n comes in as the target's own record, so whatever is not written below keeps the target's
    // value.
    const MedMediaRecord& a = *archiveRecord;
    MedMediaRecord& n = *merged;
    using R = MedMediaRecord;

    CopyField(n, a, R::kMediaId, 4);
    // After a replacement the archive's base id and kind no longer apply. The kind is looked up in
    // the target's base file and becomes 0 if the medium is not found there.
    if (baseReplaced) {
        StoreU32BE(n.bytes + R::kBaseMediaId, baseMediaId);
        MedMediaRecord base;
        const uint16_t kind = CMEDFile(baseMedPath).FindMitEntry(baseMediaId, &base)
                                  ? LoadU16BE(base.bytes + R::kMediaKind)
                                  : 0;
        StoreU16BE(n.bytes + R::kBaseMediaKind, kind);
    } else {
        CopyField(n, a, R::kBaseMediaId, 4);
        CopyField(n, a, R::kBaseMediaKind, 2);
    }
    StoreU16BE(n.bytes + R::kMediaKind, kUserMediaKind);
    // The names and what is stored with them, up to byte 371.
    CopyField(n, a, R::kPanelNames, 372 - R::kPanelNames);
    StoreU32BE(n.bytes + R::kEntryKind, 0);
    CopyField(n, a, R::kMediaKey, R::kMediaKeySize);
    n.bytes[R::kUserMediaFlag] = 1;
    CopyField(n, a, R::kInkLevel, 1);
    // Derived and not copied: a non-zero setting 407 in the archive gives 31, and 0 gives 21.
    n.bytes[R::kSetting406] = a.bytes[R::kSetting407] != 0 ? 31 : 21;
    CopyField(n, a, R::kBorderless, 1);
    CopyField(n, a, R::kDryingTime, 2);
    // Tests the base id stored in the archive and not baseMediaId, so a replacement does not
    // change the outcome.
    if (LoadU32BE(a.bytes + R::kBaseMediaId) == kSpecialBaseMedium)
        n.bytes[R::kSetting414] = 4;
    n.bytes[R::kSetting415] = 1;
    CopyField(n, a, R::kCalibrationState, 2); // state and mode
    // The length is the distance between two offsets, so the copy ends right before kReserved3144.
    // A field added between them would be copied as well.
    CopyField(n, a, R::kLinearizationTable, R::kReserved3144 - R::kLinearizationTable);
    CopyField(n, a, R::kContrastThresholds, R::kCalibrationByte4938 - R::kContrastThresholds);
    CopyField(n, a, R::kCalibrationByte4938, 2); // and the calibration support byte
    CopyField(n, a, R::kSetting4943, 3);         // and both levels of the level lookup
    return kConvOk;
}

int MedConverter::WriteMiniMit(const char* mitPath, const MedHeadBlock& head,
                               const MedMediaRecord& record) const {
    std::vector<uint8_t> image;
    int rc = ReadFileRegion(mitPath, 0, kWholeFile, image);
    if (rc == kConvCannotOpen || rc == kConvOutOfMemory)
        return rc;
    // A failed read is told by what arrived: an image may well sum to 0.
    if (rc != kConvOk || image.size() < MitImage::SlotOffset(1))
        return kConvFailed;
    // The head goes in first because it brings its own count and checksum, which are then
    // overwritten. The checksum is stored last, since it has to cover the finished head and
    // record.
    std::memcpy(image.data(), head.bytes, MedHeadBlock::kSize);
    StoreU16BE(image.data() + MedHeadBlock::kMediaCount, 1);
    std::memcpy(image.data() + MitImage::SlotOffset(0), record.bytes, MedMediaRecord::kSize);
    StoreU16BE(image.data() + MedHeadBlock::kChecksum,
               MitImageChecksum(image.data(), image.size()));
    // The image keeps the length it was read with. AssembleMed needs that, as it reads as many
    // bytes as the header's MIT size says.
    return ReplaceFileContent(mitPath, image.data(), image.size()) ? kConvOk : kConvCannotOpen;
}

int MedConverter::MergeClip(const char* sourceClip, const char* destClip, uint16_t medium,
                            const MedMediaRecord* archiveRecord) const {
    if (!sourceClip || !*sourceClip || !destClip || !*destClip || !archiveRecord)
        return kConvMissing;
    const MedMediaRecord& a = *archiveRecord;
    const uint32_t mediaId = LoadU32BE(a.bytes + MedMediaRecord::kMediaId);
    // The id of the medium in the archive's CLIP data, which the new medium takes over.
    const uint16_t clipId = FindClipMediaByMitId(sourceClip, mediaId);

    int rc =
        SetClipMediaIdAndKind(destClip, medium, clipId,
                              static_cast<uint8_t>(LoadU16BE(a.bytes + MedMediaRecord::kMediaKind)),
                              static_cast<uint16_t>(mediaId));
    for (int row = 0; rc == kConvOk && row < kLanguageRows; ++row) {
        char name[65];
        // A language that the source clip does not list gives -1 and fails the merge, so the names
        // of all rows have to be there.
        if (GetClipMediaNameByLanguage(sourceClip, clipId, name, row) < 0)
            return kConvFailed;
        rc = WriteClipMediaName(destClip, clipId, name, row);
    }
    if (rc == kConvOk)
        rc = ChangeClipMediaFlags(destClip, clipId, kClipFlagBorder,
                                  a.bytes[MedMediaRecord::kBorderless] == 0 ? 1 : 0);
    if (rc == kConvOk)
        rc = ChangeClipMediaFlags(destClip, clipId, kClipFlagConverted, 1);
    if (rc == kConvOk)
        rc = ShowClipMedia(destClip, clipId, 1);
    // Goes by the base id after any replacement, unlike the test in MergeMitEntry, which reads the
    // archive's stored id.
    if (rc == kConvOk && baseMediaId != kSpecialBaseMedium)
        rc = SetClipMediaField16(destClip, clipId, kConvertedField16, nullptr);
    if (rc == kConvOk)
        rc = SetClipMediaField20(destClip, clipId, kConvertedField20, nullptr);
    return rc;
}

int MedConverter::AssembleMed(const char* outPath, const MedFileHeader* header, const char* mitPath,
                              const char* clipPath, bool withClip) const {
    if (!outPath || !*outPath || !mitPath || !*mitPath || !header)
        return kConvMissing;
    MedFileHeader h = *header;
    const uint32_t mitSize = GetMedSections(h).mitSize;
    std::vector<uint8_t> mit, clip;
    // The MIT file must hold at least the size named in the header, or the read fails. Bytes
    // beyond that size are left out.
    int rc = ReadFileRegion(mitPath, 0, mitSize, mit);
    if (rc == kConvOk && withClip)
        rc = ReadFileRegion(clipPath, 0, kWholeFile, clip);
    if (rc != kConvOk)
        return rc;
    // The sections stand where they are written: the MIT right behind the header, the CLIP
    // data right behind the MIT, whatever offsets the base's header had.
    const uint64_t clipOffset = uint64_t(kMedMitSectionOffset) + mitSize;
    // The header holds these values in 32 bits, so a file reaching past that range is refused. The
    // sum itself is formed in 64 bits and does not wrap.
    if (clipOffset + clip.size() > 0xFFFFFFFFull)
        return kConvFailed;
    StoreU32LE(h.bytes + MedFileHeader::kMitOffset, kMedMitSectionOffset);
    // Without CLIP data both fields become 0, and a size of 0 is what ReadArchiveMedium and
    // BuildConvertedMed take to mean that there is none.
    StoreU32LE(h.bytes + MedFileHeader::kClipOffset,
               withClip ? static_cast<uint32_t>(clipOffset) : 0);
    StoreU32LE(h.bytes + MedFileHeader::kClipSize,
               withClip ? static_cast<uint32_t>(clip.size()) : 0);
    std::vector<uint8_t> file;
    try {
        file.reserve(MedFileHeader::kSize + mit.size() + clip.size());
    } catch (const std::bad_alloc&) {
        return kConvOutOfMemory;
    }
    // The parts follow each other without a gap, so the stored offsets hold only while
    // kMedMitSectionOffset equals MedFileHeader::kSize.
    file.insert(file.end(), h.bytes, h.bytes + MedFileHeader::kSize);
    file.insert(file.end(), mit.begin(), mit.end());
    file.insert(file.end(), clip.begin(), clip.end());
    return ReplaceFileContent(outPath, file.data(), file.size()) ? kConvOk : kConvCannotOpen;
}
