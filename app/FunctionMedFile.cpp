// The media file edits of CFunction: rebuilding a ".med" from its sections, renumbering and
// renaming the medium of a mini ".med", writing one medium of a ".med" alone, and finding or
// deleting the mini ".med" of a medium in a model's folder.
#include "app/Function.h"

#include "app/MediaNames.h"
#include "app/MessagePump.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/ByteReader.h"
#include "base/FileReplace.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "device/PrinterModel.h"
#include "mediadata/BaseMedRebuild.h"
#include "mediadata/clip/ClipManager.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MediaList.h"
#include "mediadata/MitEditor.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <new>

#include <process.h>

namespace {

// The program's own media files may carry the read-only attribute; the finished work file
// takes their place only as a whole, so the old content stays when the move fails.
bool ReplaceTarget(const char* tempPath, const char* targetPath) {
    // Setting the archive attribute alone clears the others, read-only among them. A target that
    // does not exist yet skips this step and goes straight to the move.
    if (GetFileAttributesA(targetPath) != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(targetPath, FILE_ATTRIBUTE_ARCHIVE);
    return ReplaceWithFile(tempPath, targetPath);
}

// The offset counts from the start of the file. When the seek fails nothing is written, and the
// seek's own code comes back.
int WriteAt(HANDLE& file, LONG offset, const void* data, DWORD size) {
    int result = FileSeek(file, offset, 0, nullptr);
    return result == kFileOk ? FileWrite(file, data, size) : result;
}

// "yy/mm/dd" of today's local date, as media files date themselves.
void StampToday(uint8_t* field) {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_s(&local, &now);
    char text[16] = {};
    // tm_year counts from 1900 and tm_mon from 0, so 7 March 2025 arrives as 125, 2 and 7 and is
    // written as "25/03/07".
    std::snprintf(text, sizeof text, "%02i/%02i/%02i", local.tm_year % 100, local.tm_mon + 1,
                  local.tm_mday);
    std::memcpy(field, text, MedFileHeader::kDateSize);
}

using MitEdit = std::function<int(CMITEditor& editor)>;
using ClipEdit = std::function<int(CCLIPManager& clip)>;

// The frame of the mini ".med" edits: the MIT section and the CLIP section taken out into work
// files, each edited, and the file rebuilt from its header and the edited sections.
int EditMiniMed(CFunction& function, const char* path, const MitEdit& editMit,
                const ClipEdit& editClip) {
    // Both edits work on temporary copies, and path itself is replaced only by the rebuild at the
    // end. A failure before that leaves the file as it was, even when the MIT edit has already
    // succeeded.
    if (!path || !*path)
        return kResultModelDataInvalid;
    CMEDFile med(path);
    TempFile mit;
    if (mit.Path().IsEmpty() || !med.ExtractMitSection(mit.Path()))
        return kResultModelDataInvalid;
    CMITEditor editor(mit.Path());
    if (editor.LoadMitIds() < 0)
        return kResultModelDataInvalid;
    int result = editMit(editor);
    if (result != 0)
        return result;

    TempFile clip;
    // A file without a CLIP section is no failure: the extraction succeeds and sets this flag. The
    // CLIP edit is then skipped, and the rebuild gets a null path so that the new file has no such
    // section either.
    int noClip = 0;
    if (clip.Path().IsEmpty() || !med.ExtractClipSection(clip.Path(), &noClip))
        return kResultMedWrite;
    if (!noClip) {
        // The manager lives only in this block, so it is gone before the rebuild reads the same
        // work file.
        CCLIPManager manager(clip.Path(), CCLIPManager::kClipFile);
        result = editClip(manager);
        if (result != 0)
            return result;
    }

    // The header still describes the old layout here, which does no harm: RebuildMedFile sets the
    // offsets and sizes of both sections itself.
    MedFileHeader header;
    if (!function.ReadMedHeader(path, &header) ||
        !function.RebuildMedFile(path, header, mit.Path(),
                                 noClip ? nullptr : clip.Path().GetString()))
        return kResultModelDataInvalid;
    return 0;
}

// Reads the medium's record, lets change alter it, and writes it back with the head recounted.
int ChangeMitRecord(CMITEditor& editor, uint32_t mediaId,
                    const std::function<void(MedMediaRecord&)>& change) {
    MedMediaRecord record;
    const int slot = editor.ReadMitEntry(mediaId, &record);
    if (slot < 0)
        return kResultModelDataInvalid;
    change(record);
    // The record must be back in its slot before the head is recounted, or the head would describe
    // the record as it was before the change.
    if (!editor.WriteMitEntry(slot, &record) || !editor.UpdateMitHeader())
        return kResultModelDataInvalid;
    return 0;
}

// The model whose "AddedminiMED" the folder is: the one named by the folder's parent.
const c_printer_model* ModelOfFolder(CVelloraApp* app, const char* folder) {
    if (!app)
        return nullptr;
    CString path(folder);
    // With a trailing backslash the folder part would be the folder itself and not its parent.
    // Once stripped, "C:\Data\M1\AddedminiMED\" leads to "M1", the name the model is looked up by.
    while (!path.IsEmpty() && path[path.GetLength() - 1] == '\\')
        path = path.Left(path.GetLength() - 1);
    return app->FindPrinterModel(GetFileNamePart(GetFolderPart(path)));
}

// Walks the mini ".med" files of the folder, in the order the file search gives them, whose
// first medium has the identifier; visit, given the file and that medium, returns true to end
// the walk.
void ForEachMediaMedFile(
    CVelloraApp* app, const char* folder, uint32_t mediaId,
    const std::function<bool(const CString& path, const MediaEntry& medium)>& visit) {
    // Without a model visit is not called at all, which a caller cannot tell from a folder without
    // a match. DeleteMediaMedFile therefore tests for the model itself first.
    const c_printer_model* model = ModelOfFolder(app, folder);
    if (!model)
        return;
    const CString headerId = model->GetInfo().GetValue(kPrnMedHeader);
    CStringArray entries;
    // The names are collected before the walk begins, so visit may delete the file it is given.
    ListFolder(folder, entries);
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        const CString& path = entries[i];
        const DWORD attributes = GetFileAttributesA(path);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !HasExtension(GetFileNamePart(path), ".med"))
            continue;
        // The model's header identifier goes into the check. A file that fails here, or whose
        // media list cannot be read below, is passed over without an error, so one bad file does
        // not stop the search.
        if (ValidateMedFile(path, kMedKindMini, headerId, nullptr, nullptr) != 0)
            continue;
        MediaList list;
        if (ReadMediaListFromMed(path, list, nullptr, nullptr, app->m_uiLanguage) != 0 ||
            list.empty() || list.front().mediaId != mediaId)
            continue;
        if (visit(path, list.front()))
            return;
    }
}

} // namespace

int CFunction::RunWorkerWithMessagePump(const char* baseMedPath, const MediaList& list,
                                        const MediaList& added, int regionCode, HWND dialogWindow,
                                        const char* outputPath) {
    std::unique_ptr<RebuildBaseMedContext> context;
    // Copying the lists can run out of memory, which becomes a result code here. The thread works
    // on these copies and not on the caller's lists, which matters because this thread handles
    // window messages meanwhile.
    try {
        context = std::make_unique<RebuildBaseMedContext>();
        context->medPath = baseMedPath;
        context->targetPath = outputPath;
        context->list = list;
        // The entries to remove arrive under the name added: ReconcileCustomMediaIds puts the
        // unchanged copies of renumbered media there, and through them the rebuild finds the old
        // CLIP records.
        context->removedList = added;
    } catch (const std::bad_alloc&) {
        return kResultOutOfMemory;
    }
    context->regionId = regionCode;
    context->uiLanguage = m_app ? m_app->m_uiLanguage : 0;
    // The thread gets a bare pointer while the context stays owned here, so this method must not
    // return before the thread has ended. _beginthreadex reports failure as 0, and its handle has
    // to be closed by the caller.
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, RebuildBaseMedThreadProc, context.get(), 0, nullptr));
    if (!thread)
        return kResultOutOfMemory;
    PumpMessagesUntilEnded(thread, dialogWindow);
    DWORD code = 0;
    // The thread's exit code is the result of the rebuild. It is unsigned, and the cast brings a
    // negative result code back; it has to be read before the handle is closed.
    const int result = ::GetExitCodeThread(thread, &code) ? static_cast<int>(code) : kResultGeneric;
    ::CloseHandle(thread);
    return result;
}

bool CFunction::ReadMedHeader(const char* path, MedFileHeader* header) {
    if (!path || !header)
        return false;
    CMEDFile med(path);
    return med.ReadHeader(header);
}

bool CFunction::RebuildMedFile(const char* targetPath, const MedFileHeader& header,
                               const char* mitPath, const char* clipPath) {
    if (!targetPath || !*targetPath || !mitPath || !*mitPath)
        return false;
    const CString temp = MakeReplacementFile(targetPath);
    if (temp.IsEmpty())
        return false;
    HANDLE file = INVALID_HANDLE_VALUE;
    bool written = false;
    {
        // The closer ends with this block, so the work file is closed before it is deleted or
        // moved below.
        FileHandleCloser closer(file);
        // A copy, because the section fields are filled in later and the caller's header is
        // constant.
        MedFileHeader h = header;
        DWORD mitEnd = 0, clipEnd = 0;
        const bool withClip = clipPath && *clipPath;
        // The header goes out first to hold its place, since the section sizes are known only
        // after copying. A seek by 0 from the current position returns where each section ends.
        // The MIT section starts right behind the header, so MedFileHeader::kSize has to equal
        // kMedMitSectionOffset.
        written = FileCreate(file, temp) == kFileOk &&
                  WriteAt(file, 0, h.bytes, MedFileHeader::kSize) == kFileOk &&
                  CopyFileRegion(file, mitPath, 0, -1) == kFileOk &&
                  FileSeek(file, 0, 1, &mitEnd) == kFileOk &&
                  (!withClip || CopyFileRegion(file, clipPath, 0, -1) == kFileOk) &&
                  FileSeek(file, 0, 1, &clipEnd) == kFileOk;
        if (written) {
            // The sections stand where this file puts them, whatever the header said before.
            const uint32_t mitSize = mitEnd - kMedMitSectionOffset;
            // With the MIT section at 100, 5000 bytes of MIT and 800 of CLIP give mitEnd 5100 and
            // clipEnd 5900, hence a MIT size of 5000, a CLIP offset of 5100 and a CLIP size of
            // 800. Without CLIP, its offset and size are both 0.
            StoreU32LE(h.bytes + MedFileHeader::kMitOffset, kMedMitSectionOffset);
            StoreU32LE(h.bytes + MedFileHeader::kMitSize, mitSize);
            StoreU32LE(h.bytes + MedFileHeader::kClipOffset, withClip ? mitEnd : 0);
            StoreU32LE(h.bytes + MedFileHeader::kClipSize, withClip ? clipEnd - mitEnd : 0);
            // This second write overwrites the provisional header at offset 0.
            written = WriteAt(file, 0, h.bytes, MedFileHeader::kSize) == kFileOk;
        }
    }
    if (!written) {
        DeleteFileA(temp);
        return false;
    }
    return ReplaceTarget(temp, targetPath);
}

int CFunction::EditMedRecord(const char* path, const MediaIds& oldIds, const MediaIds& newIds) {
    return EditMiniMed(
        *this, path,
        [&](CMITEditor& editor) {
            // The record is looked up by the old identifier and written back by its slot, so
            // changing the identifier in between does not lose it.
            return ChangeMitRecord(editor, oldIds.mediaId, [&](MedMediaRecord& record) {
                // Fields inside a MIT record are big-endian, while the offsets and sizes in the
                // file header are little-endian.
                StoreU32BE(record.bytes + MedMediaRecord::kMediaId, newIds.mediaId);
                StoreU16BE(record.bytes + MedMediaRecord::kMediaKind, newIds.kind);
            });
        },
        [&](CCLIPManager& clip) {
            // Anything but exactly one changed CLIP record ends the edit before the rebuild, so
            // the MIT and CLIP identifiers in the file change together or not at all.
            return clip.SetMediaIdAndKind(oldIds.clipMediaId, newIds.clipMediaId, newIds.kind,
                                          newIds.mediaId) == 1
                       ? 0
                       : kResultDuplicateMedia;
        });
}

int CFunction::WriteMediaNameToMed(const char* path, uint32_t mediaId, uint16_t clipMediaId,
                                   const char* mediaName, const char* panelName,
                                   const char* asciiPanelName) {
    const int language = m_app ? m_app->m_uiLanguage : 0;
    return EditMiniMed(
        *this, path,
        [&](CMITEditor& editor) {
            return ChangeMitRecord(editor, mediaId, [&](MedMediaRecord& record) {
                WriteMitNameFields(record, asciiPanelName, panelName, language);
            });
        },
        [&](CCLIPManager& clip) {
            const int own = ClipNameSlotOfLanguage(language);
            // The cut respects character boundaries, so a multibyte character at the limit is
            // dropped whole and not split.
            const CString name = CutOnCharBoundary(CString(mediaName), kClipNameLimit);
            const CString ascii = CutOnCharBoundary(CString(asciiPanelName), kClipNameLimit);
            // The slot of the program's language gets the medium's name, and the other slots get
            // the ASCII panel name. One failed slot abandons the whole edit before the file is
            // touched.
            for (int slot = 0; slot < kClipNameSlotCount; ++slot) {
                if (clip.WriteMediaName(clipMediaId, slot == own ? name : ascii, slot) != 1)
                    return kResultModelDataInvalid;
            }
            return 0;
        });
}

int CFunction::ExportMediaEntry(const char* sourcePath, uint32_t mediaId, const char* targetPath,
                                const char* clipPath, const MedMediaRecord* record) {
    // The last two parameters are optional replacements: clipPath for the source's CLIP section
    // and record for its MIT record. Failures to write the target also return kResultMedRead.
    if (!sourcePath || !*sourcePath || !targetPath || !*targetPath || mediaId == 0)
        return kResultMedRead;
    MediaList list;
    if (ReadMediaListFromMed(sourcePath, list, nullptr, nullptr, m_app ? m_app->m_uiLanguage : 0) !=
        0)
        return kResultMedRead;
    // The index serves below as the position of the MIT record, so the list has to keep the order
    // of the records in the file. With duplicate identifiers the first one wins.
    int position = -1;
    for (size_t i = 0; i < list.size() && position < 0; ++i) {
        if (list[i].mediaId == mediaId)
            position = static_cast<int>(i);
    }
    if (position < 0)
        return kResultMedRead;
    const MediaEntry& entry = list[static_cast<size_t>(position)];
    CMEDFile source(sourcePath);

    // The medium's CLIP record alone.
    const bool withClip = entry.noClipRecord == 0;
    // Both work files are declared outside the block because clip is read again when the target is
    // written.
    TempFile sourceClip, clip;
    if (withClip) {
        CString from = clipPath && *clipPath ? CString(clipPath) : CString();
        if (from.IsEmpty()) {
            if (sourceClip.Path().IsEmpty() || !source.ExtractClipSection(sourceClip.Path()))
                return kResultMedRead;
            from = sourceClip.Path();
        }
        CCLIPManager manager(from, CCLIPManager::kClipFile);
        if (clip.Path().IsEmpty() ||
            manager.ExportMedia(static_cast<uint16_t>(entry.clipMediaId), clip.Path()) != 1)
            return kResultMedRead;
    }

    MedFileHeader header;
    MedHeadBlock head;
    MedMediaRecord medium;
    if (!source.ReadHeader(&header))
        return kResultMedRead;
    {
        HANDLE file = INVALID_HANDLE_VALUE;
        FileHandleCloser closer(file);
        // The source's head is read from where its header says it is, not from the fixed offset of
        // new files. FileSeek takes a signed offset, so 0x80000000 and above would turn negative
        // and are refused.
        const uint32_t mitOffset = LoadU32LE(header.bytes + MedFileHeader::kMitOffset);
        if (mitOffset > 0x7FFFFFFF || FileOpen(file, sourcePath) != kFileOk ||
            FileSeek(file, static_cast<LONG>(mitOffset), 0, nullptr) != kFileOk ||
            FileRead(file, head.bytes, MedHeadBlock::kSize) != kFileOk)
            return kResultMedRead;
    }
    if (record)
        medium = *record;
    else if (!source.ReadMitEntryAt(position, &medium))
        return kResultMedRead;

    const uint32_t clipSize = withClip ? static_cast<uint32_t>(GetFileSize32(clip.Path())) : 0;
    // Read as a signed number, a size of zero or below stops the export before a header with a
    // useless CLIP size is written.
    if (withClip && static_cast<int32_t>(clipSize) <= 0)
        return kResultMedRead;
    // The exported file starts its own count and dates. Header fields not set here or below carry
    // over from the source.
    std::memcpy(header.bytes + MedFileHeader::kSaveCounter, "001", MedFileHeader::kSaveCounterSize);
    StampToday(header.bytes + MedFileHeader::kCreatedDate);
    StampToday(header.bytes + MedFileHeader::kUpdatedDate);
    header.bytes[MedFileHeader::kMedKind] = kMedKindMini;
    // The new file has its own layout: the MIT section at 100 and the CLIP section right
    // after it, wherever the source kept them.
    StoreU32LE(header.bytes + MedFileHeader::kMitOffset, kMedMitSectionOffset);
    // The MIT section has a fixed size even with one medium, so the header can be completed before
    // writing, unlike in RebuildMedFile, which measures its sections.
    StoreU32LE(header.bytes + MedFileHeader::kMitSize, MitImage::kSize);
    StoreU32LE(header.bytes + MedFileHeader::kClipOffset,
               withClip ? kMedMitSectionOffset + MitImage::kSize : 0);
    StoreU32LE(header.bytes + MedFileHeader::kClipSize, clipSize);

    // The counts must be set before the checksum, which covers them. The sum leaves out the first
    // two head bytes, adds the record and keeps the low 16 bits: 0xFFF0 and 0x0020 give 0x0010.
    StoreU16BE(head.bytes + MedHeadBlock::kMediaCount, 1);
    head.bytes[MedHeadBlock::kKindOneCount] = 0;
    head.bytes[MedHeadBlock::kOtherKindCount] = 1;
    // The empty slots add nothing to the sum.
    StoreU16BE(head.bytes + MedHeadBlock::kChecksum,
               static_cast<uint16_t>(ByteSum16(head.bytes + 2, MedHeadBlock::kSize - 2) +
                                     ByteSum16(medium.bytes, MedMediaRecord::kSize)));

    const CString temp = MakeReplacementFile(targetPath);
    if (temp.IsEmpty())
        return kResultMedRead;
    bool written = false;
    {
        HANDLE file = INVALID_HANDLE_VALUE;
        FileHandleCloser closer(file);
        static const MedMediaRecord kEmpty = {};
        written = FileCreate(file, temp) == kFileOk &&
                  WriteAt(file, 0, header.bytes, MedFileHeader::kSize) == kFileOk &&
                  FileWrite(file, head.bytes, MedHeadBlock::kSize) == kFileOk &&
                  FileWrite(file, medium.bytes, MedMediaRecord::kSize) == kFileOk;
        // Slot 0 holds the medium. The zeroed rest fills the section up to the size stated in the
        // header, so that the CLIP section lands at its stated offset.
        for (size_t slot = 1; written && slot < MitImage::kSlotCount; ++slot)
            written = FileWrite(file, kEmpty.bytes, MedMediaRecord::kSize) == kFileOk;
        if (written && withClip)
            written = CopyFileRegion(file, clip.Path(), 0, -1) == kFileOk;
    }
    if (!written) {
        DeleteFileA(temp);
        return kResultMedRead;
    }
    return ReplaceTarget(temp, targetPath) ? 0 : kResultMedRead;
}

bool CFunction::FindMediaMedFile(const char* folder, uint32_t mediaId, CString& path) {
    if (mediaId == 0 || !folder || !*folder)
        return false;
    bool found = false;
    // The first match ends the walk. Without a match, path keeps what the caller had in it.
    ForEachMediaMedFile(m_app, folder, mediaId, [&](const CString& match, const MediaEntry&) {
        path = match;
        found = true;
        return true;
    });
    return found;
}

bool CFunction::FindMediaMedFile(const char* folder, const MediaKey& key, uint32_t mediaId,
                                 CString& path) {
    if (mediaId == 0 || !folder || !*folder)
        return false;
    bool found = false;
    // Two files can share an identifier while media are being renumbered. If A moves from 10 to 11
    // and B from 11 to 12, A's edited file and B's file both carry 11 for a time, and only the key
    // tells which is B's. A file with another key lets the walk go on.
    ForEachMediaMedFile(m_app, folder, mediaId, [&](const CString& match, const MediaEntry& e) {
        found = e.mitParams.mediaKey == key;
        if (found)
            path = match;
        return found;
    });
    return found;
}

bool CFunction::DeleteMediaMedFile(const char* folder, uint32_t mediaId) {
    // A folder without a model has to fail here, since the walk would visit nothing and the return
    // below would report success.
    if (mediaId == 0 || !folder || !*folder || !ModelOfFolder(m_app, folder))
        return false;
    bool matched = false, deleted = false;
    ForEachMediaMedFile(m_app, folder, mediaId, [&](const CString& match, const MediaEntry&) {
        matched = true;
        // DeleteFileA refuses a read-only file, so the attribute goes first. When a deletion still
        // fails, the walk tries the next match; after one success it ends, and further matches
        // stay.
        SetFileAttributesA(match, FILE_ATTRIBUTE_NORMAL);
        deleted = DeleteFileA(match) != FALSE;
        return deleted;
    });
    // No matching file counts as success, because the medium then has none left to delete. False
    // means that files matched but none could be deleted.
    return deleted || !matched;
}
