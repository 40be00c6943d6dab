// The merging of pending media into a model's list at start-up: its added mini ".med" files,
// the pending media packages of kind '1' and '2' and the pending media archives (converted for
// the model where they must be). Each judges its files, refuses or passes over what the model
// cannot take, and leaves media that a full list could not place for a later start; what the
// merged list becomes is written by SetUpModel.
#include "app/VelloraApp.h"

#include "app/ModelSetupInternal.h"
#include "app/StartUp.h"
#include "app/WorkFolder.h"
#include "base/PathUtil.h"
#include "base/ResultCodes.h"
#include "mediadata/archive/MedConverter.h"
#include "mediadata/archive/MediaPackage.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MediaIndex.h"
#include "mediadata/MediaList.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace model_setup;

namespace {

// A caller that brings no list gets the model's base list (and its copy) to merge into.
int ReadBaseListWhenEmpty(c_printer_model& model, MediaList& list, MediaList& copy,
                          int uiLanguage) {
    // A list that already holds entries is used as it stands and the copy is left alone, so a
    // caller that merges several kinds of pending media one after another reads the base ".med" at
    // most once, unless the list stays empty.
    if (!list.empty())
        return 0;
    const CString baseMed = model.ModelDataPath(kModelBaseMed);
    const int read = ReadMediaListFromMed(baseMed, list, nullptr, nullptr, uiLanguage);
    if (read != 0)
        return StartUpFileFailure(read, IDS_START_FILE_NOT_READ, baseMed, WhyNotReadable(baseMed));
    // Copied only after a successful read and before any merging, so the copy holds the base list
    // without the pending media.
    copy = list;
    return 0;
}

// Whether every medium's mini ".med" is of the CLIP version of the model's base ".med".
bool MediaFitClipVersion(const MediaList& media, const CString& baseMed) {
    // True for an empty list as well, so a package without media passes. It reads the files named
    // by sourcePath, so it can only be asked once ImportMediaPackage has filled the media.
    return std::all_of(media.begin(), media.end(), [&baseMed](const MediaEntry& medium) {
        return ClipVersionsAgree(medium.sourcePath, baseMed);
    });
}

} // namespace

// Merges the folder's mini ".med" files into the list one at a time: a medium already in the list
// is replaced in place, any other is inserted. With refused given, a bad file is recorded there
// and the loop goes on; without it the first bad file ends the loop, and what was merged before it
// stays in the list.
int CVelloraApp::MergeAddedMiniMeds(const char* folder, MediaList& list, MediaList& added,
                                    const char* baseDate, std::vector<CString>* deleteList,
                                    int insertAtFront, c_medianame_def* names,
                                    UnplacedMedia* unplaced, RefusedFiles* refused) {
    if (!folder)
        return kResultInvalidArgument;
    // The model whose "AddedminiMED" this is names the header the files must carry.
    const c_printer_model* model = FindPrinterModel(GetFileNamePart(ParentFolder(folder)));
    // A folder that belongs to no known model leaves both the header and the base path empty; the
    // CLIP version comparison below is then skipped.
    const CString headerId = model ? model->GetInfo().GetValue(kPrnMedHeader) : CString();
    const CString baseMed = model ? model->ModelDataPath(kModelBaseMed) : CString();
    const int panelLimit = PanelNameLimit();
    // A null date becomes an empty text. No file date sorts before that, so nothing reaches
    // deleteList in that case.
    const CString date(baseDate ? baseDate : "");

    int code = 0;
    bool full = false;
    size_t frontPosition = 0;
    for (const CString& path : MatchingFiles(folder, "*.med")) {
        MedFileHeader header;
        MediaList read;
        c_medianame_def readNames;
        DWORD readError = 0;
        const PackageFault fault =
            JudgeMiniMed(path, headerId, m_uiLanguage, &read, &readNames, &header, &readError);
        // A file that could not be read is only kept, together with the system's error, while one
        // whose content was judged bad is refused with the reason for its fault.
        if (fault != kPackageFaultNone && refused) {
            if (fault == kPackageFaultNotRead)
                refused->Keep(path, readError);
            else
                refused->Refuse(path, RefusalOf(fault));
            continue;
        }
        if (fault != kPackageFaultNone) {
            code = kResultMediaFileInvalid;
            break;
        }
        // Media of the other CLIP version would fail the base ".med"'s rebuild.
        if (refused && !baseMed.IsEmpty() && !ClipVersionsAgree(path, baseMed)) {
            refused->Refuse(path, kRefusedClipVersion);
            continue;
        }
        // Only the first medium of a file is merged; this relies on JudgeMiniMed having filled
        // read whenever it reports no fault.
        MediaEntry medium = read[0];
        // Looked up before TakeUniqueNames, so the comparison sees the medium as it was read from
        // the file and not with names adapted to this list.
        auto found = std::find_if(list.begin(), list.end(), [&medium](const MediaEntry& e) {
            return IsSameMedium(medium, e);
        });
        TakeUniqueNames(list, medium, panelLimit);

        if (found != list.end()) {
            const CString fileDate(std::string(reinterpret_cast<const char*>(header.bytes) +
                                                   MedFileHeader::kCreatedDate,
                                               MedFileHeader::kDateSize)
                                       .c_str());
            // The dates are compared as text, character by character. A file older than baseDate
            // whose medium is already listed is handed to deleteList and the listed entry stays; a
            // file of the same or a later date replaces the entry.
            if (deleteList && std::strcmp(fileDate, date) < 0) {
                deleteList->push_back(path);
                continue;
            }
            // The entry as it was goes to added before it is overwritten, marked as changed. An
            // entry that already carries another edit state is not recorded again, so a second
            // file for the same medium does not add the intermediate state.
            if (found->editState == kEditUnchanged) {
                MediaEntry old = *found;
                old.editState = kEditChanged;
                added.push_back(old);
            }
            medium.editState = kEditChanged;
            // The replacement takes over the old entry's index because the list is not renumbered
            // on this path.
            medium.index = found->index;
            *found = medium;
        } else {
            // A full list takes no further medium; its file stays for a later start.
            if (list.size() >= kMaxMediaListEntries) {
                full = true;
                // The file stays in the model's folder, not among the pending ones.
                if (unplaced)
                    unplaced->Add(nullptr, medium.panelName);
                continue;
            }
            // The insert position moves on with each new medium, so the files keep the order in
            // which they were found: A, B and C go to positions 0, 1 and 2, ahead of the entries
            // that were there before.
            medium.editState = kEditAdded;
            if (insertAtFront)
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(frontPosition++), medium);
            else
                list.push_back(medium);
            RenumberMediaList(list);
        }
        // Reached only for a medium that was placed; files passed over above leave the name map as
        // it was.
        if (names)
            names->MergeMediaNameMap(readNames);
    }
    // A bad file's code takes precedence over the full list. In both cases the list may already
    // hold merged media, so a non-zero result does not mean that nothing changed.
    if (code == 0 && full)
        return kResultMediaListFull;
    return code;
}

// Takes each package through header check, import, CLIP version and media index before anything of
// it reaches items or the list. With refused given, a package at fault is recorded and the next
// one is tried; without it, import and index failures end the call, and strict decides whether a
// broken header does.
int CVelloraApp::ProcessPackageFilesAtStart(const std::vector<CString>& packages, MediaList& list,
                                            MediaList& copy, MediaList& added,
                                            std::vector<ArchiveItem>& items, c_printer_model& model,
                                            bool strict, CString& version, UnplacedMedia* unplaced,
                                            RefusedFiles* refused) {
    const bool atFront = std::atoi(m_infoFile.GetValue("miniMEDPosition")) == 1;
    // Tested before the base list is read, so a start without pending packages leaves an empty
    // list empty.
    if (packages.empty())
        return 0;
    if (const int read = ReadBaseListWhenEmpty(model, list, copy, m_uiLanguage))
        return read;
    const CString headerId = model.GetInfo().GetValue(kPrnMedHeader);
    const CString baseMed = model.ModelDataPath(kModelBaseMed);
    const int panelLimit = PanelNameLimit();
    bool full = false;
    for (const CString& package : packages) {
        if (refused && refused->Holds(package))
            continue;
        // Kind '2' is tried only when the first check failed for a reason other than the model.
        // After that, check holds the result of the second try, and it is this result that decides
        // between "no model" and "damaged" below.
        int check = CheckPackageHeader(package, '1', headerId);
        if (check != 0 && check != kResultOtherModel)
            check = CheckPackageHeader(package, '2', headerId);
        if (check != 0) {
            // A set-up package is no media package to merge.
            const bool setUp = CheckPackageHeader(package, '0', nullptr) == 0;
            if (refused) {
                if (!setUp)
                    refused->PassOver(package, check == kResultOtherModel ? kRefusedNoModel
                                                                          : kRefusedDamaged);
                continue;
            }
            // In a strict start a broken package is told, but a set-up package is not.
            if (strict && check != kResultOtherModel && !setUp)
                return check;
            continue;
        }
        MediaList media;
        std::vector<ArchiveItem> packageItems;
        CString packageVersion;
        PackageFault fault = kPackageFaultNone;
        int result = ImportMediaPackage(package, &media, &packageItems, &packageVersion, nullptr,
                                        *GetFunction(), m_uiLanguage, &fault);
        if (result != 0 && refused && IsContentFault(fault)) {
            refused->Refuse(package, RefusalOf(fault));
            continue;
        }
        // What is left here is not the content's fault, so the whole call ends instead of going on
        // to the next package, and the package is neither refused nor taken.
        if (result != 0)
            return refused ? ImportFailure(result, fault, package) : result;
        if (refused && !MediaFitClipVersion(media, baseMed)) {
            refused->PassOver(package, kRefusedClipVersion);
            continue;
        }
        // The first CSV item of this start's region is used. A package without one is still
        // merged, with the states its media were imported with.
        const ArchiveItem* indexFile = nullptr;
        for (const ArchiveItem& item : packageItems) {
            if (item.kind == kItemCsv && item.regionId == m_regionCode) {
                indexFile = &item;
                break;
            }
        }
        if (indexFile) {
            c_media_index index;
            if (index.ReadMediaIndex(indexFile->path) != kMediaIndexOk) {
                if (!refused)
                    return kResultModelDataInvalid;
                refused->Refuse(package, kRefusedDamaged);
                continue;
            }
            ApplyMediaIndexState(media, &index);
        }
        // The last check is behind us: a package refused or passed over above has added nothing to
        // items or the list. New checks belong before this line.
        if (refused)
            refused->Take(package);
        items.insert(items.end(), packageItems.begin(), packageItems.end());
        // Inserted one by one at the top, the reversed media stand in their own order.
        if (atFront)
            std::reverse(media.begin(), media.end());
        // For media A, B, C at the front the loop sees C, B, A, and the top of the list grows from
        // C to B, C to A, B, C. The media of a later package end up above those of an earlier one.
        for (MediaEntry& medium : media) {
            TakeUniqueNames(list, medium, panelLimit);
            result = AddOrReplaceEntry(list, medium, added, InsertPosition(list, atFront ? 0 : -1));
            // A full list still takes the replacements; the package stays for a later start.
            if (result == kResultMediaListFull) {
                full = true;
                if (unplaced)
                    unplaced->Add(package, medium.panelName);
                continue;
            }
            if (result != 0)
                return result;
        }
        RenumberMediaList(list);
        // The version passed in takes part in the comparison: starting from 2.0, packages of 1.5
        // and 2.5 leave it at 2.5.
        if (IsLargerVersion(packageVersion, version))
            version = packageVersion;
    }
    return full ? kResultMediaListFull : 0;
}

// Works in two passes. The first judges each archive, converts it if needed and collects its
// media; the second settles the media IDs of all collected media in one call and only then merges
// them into the list. The archives are therefore already marked as taken when a failure in the
// second pass ends the call.
int CVelloraApp::ProcessArchiveFilesAtStart(const std::vector<CString>& archives, MediaList& list,
                                            MediaList& copy, MediaList& added,
                                            std::vector<ArchiveItem>& items, c_printer_model& model,
                                            UnplacedMedia* unplaced, RefusedFiles* refused) {
    // Holds the header IDs of all known models, not just this one's. Whether an archive suits this
    // model is decided by ConvertMed, which is given the model's folder name.
    std::vector<CString> headerIds;
    for (const CString& name : GetModelNames()) {
        if (const c_printer_model* other = FindPrinterModel(name))
            headerIds.push_back(other->GetInfo().GetValue(kPrnMedHeader));
    }
    if (archives.empty())
        return 0;
    if (const int read = ReadBaseListWhenEmpty(model, list, copy, m_uiLanguage))
        return read;

    // Archives converted for this model are copies of this model's own: the pending archive
    // itself stays as it came, for the next model to judge.
    WorkFolder converted;
    MediaList media;
    std::vector<CString> origins; // the pending archive of each medium
    const CString baseMed = model.ModelDataPath(kModelBaseMed);
    const auto passOver = [refused](const CString& archive, RefusalReason reason) {
        if (refused)
            refused->PassOver(archive, reason);
    };
    for (const CString& archive : archives) {
        if (refused && refused->Holds(archive))
            continue;
        int verdict = kVerdictUnusable;
        {
            // Run without a target path, just for the verdict; a copy is asked for only when the
            // archive turns out to be convertible.
            MedConverter converter;
            if (converter.ConvertMed(archive, nullptr, model.GetFolderName(), &verdict) != 0) {
                passOver(archive, kRefusedNotConvertible);
                continue;
            }
        }
        CString usable = archive;
        if (verdict == kVerdictConvertible) {
            // Without a folder for the copy the archive is not to blame: it stays pending.
            if (converted.Path().IsEmpty() && refused)
                return ImportFailure(kResultArchiveInvalid, kPackageFaultNotUnpacked, archive);
            if (converted.Path().IsEmpty())
                continue;
            usable = converted.Path() + GetFileNamePart(archive);
            MedConverter converter;
            int again = kVerdictUnusable;
            if (converter.ConvertMed(archive, usable, model.GetFolderName(), &again) != 0 ||
                again != kVerdictConvertible) {
                passOver(archive, kRefusedNotConvertible);
                continue;
            }
        } else if (verdict != kVerdictUsable) {
            passOver(archive, kRefusedNotConvertible);
            continue;
        }
        // Checks the converted copy where there is one, but each record in refused names the
        // pending archive, since the copy lives only in the work folder.
        if (const int check = GetFunction()->CheckArchiveFile(usable, &headerIds, nullptr)) {
            passOver(archive, check == kResultOtherModel ? kRefusedNoModel : kRefusedDamaged);
            continue;
        }
        std::vector<ArchiveItem> archiveItems;
        MediaList archiveMedia;
        PackageFault fault = kPackageFaultNone;
        const int result = ImportMediaPackage(usable, &archiveMedia, &archiveItems, nullptr,
                                              nullptr, *GetFunction(), m_uiLanguage, &fault);
        if (result != 0 && refused && IsContentFault(fault)) {
            refused->Refuse(archive, RefusalOf(fault));
            continue;
        }
        if (result != 0)
            return refused ? ImportFailure(result, fault, archive) : result;
        if (refused && !MediaFitClipVersion(archiveMedia, baseMed)) {
            refused->PassOver(archive, kRefusedClipVersion);
            continue;
        }
        if (refused)
            refused->Take(archive);
        media.insert(media.end(), archiveMedia.begin(), archiveMedia.end());
        // resize fills only the new places, which keeps origins parallel to media: two media from
        // archive A and then three from B give A, A, B, B, B. It has to follow the insert into
        // media directly above.
        origins.resize(media.size(), archive);
        items.insert(items.end(), archiveItems.begin(), archiveItems.end());
    }
    if (media.empty())
        return 0;

    // One key per medium in the same order. MakeIdKeyList gets a bare pointer without a size, so
    // the vector must have its full length beforehand.
    std::vector<MediaIdKey> requests(media.size());
    if (!GetFunction()->MakeIdKeyList(media, requests.data()))
        return kResultModelDataInvalid;
    int result = GetFunction()->ReconcileCustomMediaIds(
        requests.data(), static_cast<int>(requests.size()), list, added, false, &model);
    if (result != 0)
        return result;

    const bool atFront = std::atoi(m_infoFile.GetValue("miniMEDPosition")) == 1;
    const int panelLimit = PanelNameLimit();
    bool full = false;
    // media, requests and origins are matched by index alone; sorting, reversing or removing
    // entries in just one of them would give media the wrong IDs or name the wrong archive.
    for (size_t i = 0; i < media.size(); ++i) {
        MediaEntry& medium = media[i];
        const uint32_t assigned = requests[i].mediaId;
        // An ID that came back different has to be written into the medium's own file too. For a
        // medium of ID 300 that is assigned 512, from carries 300 and to carries 512, with the
        // same media kind and the CLIP ID mapped from 512.
        if (assigned != medium.mediaId) {
            const uint16_t clipId = GetFunction()->MapVendorMediaId(assigned);
            const MediaIds from = {static_cast<uint16_t>(medium.clipMediaId),
                                   static_cast<uint8_t>(medium.mediaKind),
                                   static_cast<uint16_t>(medium.mediaId)};
            const MediaIds to = {clipId, static_cast<uint8_t>(medium.mediaKind),
                                 static_cast<uint16_t>(assigned)};
            result = GetFunction()->EditMedRecord(medium.sourcePath, from, to);
            if (result != 0)
                return StartUpFileFailure(result, IDS_START_FILE_NOT_WRITTEN, medium.sourcePath,
                                          WhyNotWritable(medium.sourcePath));
            // Changed only after the file was rewritten, so the entry and its file carry the same
            // IDs; from above also needs the old values.
            medium.mediaId = assigned;
            medium.clipMediaId = clipId;
        }
        TakeUniqueNames(list, medium, panelLimit);
        result = AddOrReplaceEntry(list, medium, added, InsertPosition(list, atFront ? 0 : -1));
        if (result == kResultMediaListFull) {
            full = true;
            if (unplaced)
                unplaced->Add(origins[i], medium.panelName);
            continue;
        }
        if (result != 0)
            return result;
    }
    // Once for all archives, after the last insertion. A failure that returns from the loop skips
    // it.
    RenumberMediaList(list);
    return full ? kResultMediaListFull : 0;
}
