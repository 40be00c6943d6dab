// The reconciliation of custom media identifiers: the model's custom media made to agree with
// the printer's before anything is written, and an identifier for each medium asked for.
#include "app/Function.h"

#include "base/ResultCodes.h"
#include "app/StartUp.h"
#include "app/VelloraApp.h"
#include "base/FileReplace.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "device/AdminSession.h"
#include "device/CommunicatePrinter.h"
#include "device/PrinterModel.h"
#include "mediadata/MediaList.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// The printer's custom media. A record whose key is all ones is a placeholder the printer
// keeps for the user medium under definition, not a medium. False when the printer's media
// cannot be read: an empty list would let identifiers the printer uses for other media be
// handed out again.
bool ReadPrinterCustomMedia(CCommunicatePrinter& device, std::vector<MediaIdKey>& printerList) {
    MitMediaRecordList records;
    if (device.GetMitMediaInfo(records) < 0)
        return false;
    static const uint8_t kPlaceholderKey[MediaKey::kSize] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                             0xFF, 0xFF, 0xFF, 0xFF};
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        const MitMediaRecord& record = records[i];
        if (record.mediaKind != kUserMediaKind ||
            std::memcmp(&record.key, kPlaceholderKey, sizeof kPlaceholderKey) == 0)
            continue;
        MediaIdKey item;
        item.mediaId = record.mediaId;
        std::memcpy(item.mediaKey.bytes, &record.key, MediaKey::kSize);
        printerList.push_back(item);
    }
    return true;
}

bool HoldsId(const std::vector<MediaIdKey>& list, uint32_t mediaId) {
    for (const MediaIdKey& item : list) {
        if (item.mediaId == mediaId)
            return true;
    }
    return false;
}

bool InAddedList(const MediaList& added, const MediaEntry& entry) {
    for (const MediaEntry& other : added) {
        if (other.clipMediaId == entry.clipMediaId && other.mediaId == entry.mediaId)
            return true;
    }
    return false;
}

bool IsSamePath(const char* a, const char* b) {
    return CString(a).CompareNoCase(b) == 0;
}

bool IsInFolder(const CString& path, const CString& folder) {
    const CString prefix = WithTrailingBackslash(folder);
    return path.GetLength() > prefix.GetLength() &&
           path.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

} // namespace

int CFunction::RenumberedMedFile(const MediaEntry& entry, uint32_t oldId, c_printer_model& model,
                                 CString& path) {
    const CString folder = model.ModelDataPath(kModelAddedMiniMedFolder);
    if (FindMediaMedFile(folder, entry.mitParams.mediaKey, oldId, path))
        return 0;
    const CString baseMed = model.ModelDataPath(kModelBaseMed);
    const CString& source = entry.sourcePath;
    if (source.IsEmpty() || IsSamePath(source, baseMed) || IsInFolder(source, folder) ||
        !FileExists(source)) {
        path = JoinPath(folder, MakeKeyMedFileName(entry.mitParams.mediaKey));
        EnsureDirectory(folder);
        return ExportMediaEntry(baseMed, oldId, path, nullptr, nullptr);
    }

    // A medium added from a file since the list was read is in neither: it is renumbered in
    // its file's copy below the archive work folder (a package's file is such a copy already),
    // which the apply step then takes in place of the file it came from. The operator's own
    // file stays as it was.
    CString work;
    if (GetArchiveWorkFolder(work) != 0)
        return kResultMedRead;
    if (IsInFolder(source, work)) {
        path = source;
        return 0;
    }
    CString keyName = MakeKeyMedFileName(entry.mitParams.mediaKey);
    keyName = keyName.Left(keyName.GetLength() - 4);
    const CString own = JoinPath(work, keyName);
    path = JoinPath(own, GetFileNamePart(source));
    if (EnsureDirectory(own) != 0 || !CopyOverFile(source, path))
        return kResultMedRead;
    if (m_app) {
        for (std::vector<ArchiveItem>& items : m_app->Media().archiveItems)
            for (ArchiveItem& item : items)
                if (IsSamePath(item.path, source))
                    item.path = path;
    }
    return 0;
}

int CFunction::ReconcileCustomMediaIds(MediaIdKey* requests, int count, MediaList& list,
                                       MediaList& added, bool readPrinter, c_printer_model* model) {
    if (!requests || count < 1)
        return kResultInvalidArgument;
    if (!model && m_app)
        model = m_app->FindPrinterModel(nullptr);

    std::vector<MediaIdKey> printerList, modelList;
    std::vector<size_t> positions; // where each medium of the model list stands in list
    try {
        if (readPrinter) {
            CCommunicatePrinter* device = m_app ? m_app->GetPrinter() : nullptr;
            if (!device)
                return kResultUpdateCommunication;
            AdminSession session(*device);
            if (!session.IsOpen())
                return kResultUpdateCommunication;
            const bool read = ReadPrinterCustomMedia(*device, printerList);
            // Every later printer step opens a session of its own.
            session.Close();
            if (!read)
                return kResultUpdateCommunication;
        }

        MediaList custom;
        for (size_t p = 0; p < list.size(); ++p) {
            if (IsCollectedUserMedium(list[p], true)) {
                custom.push_back(list[p]);
                positions.push_back(p);
            }
        }
        modelList.resize(custom.size());
        if (!custom.empty())
            MakeIdKeyList(custom, modelList.data());
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const std::vector<MediaIdKey> before = modelList;
    const int modelCount = static_cast<int>(modelList.size());
    const int printerCount = static_cast<int>(printerList.size());

    {
        MediaIdAllocator allocator;
        const uint32_t assigned = allocator.AssignCustomMediaIds(
            modelList.data(), modelCount, printerList.data(), printerCount, requests[0]);
        if (assigned == 0)
            return kResultModelDataInvalid;
        requests[0].mediaId = assigned;
    }

    for (size_t i = 0; i < modelList.size(); ++i) {
        const uint32_t oldId = before[i].mediaId;
        const uint32_t newId = modelList[i].mediaId;
        if (oldId == newId)
            continue;
        if (!model)
            return kResultModelDataInvalid;
        // By its place: when identifiers move along a chain, the medium that held this one's
        // new identifier may already stand under this one's old.
        const size_t position = positions[i];
        MediaEntry entry = list[position];
        // The rebuild removes the medium's old CLIP record through its unchanged copy. A medium
        // without CLIP record has nothing to remove, and its old identifier must not go to the
        // deleted list: the printer may hold another medium under it.
        if (entry.editState == kEditUnchanged && entry.noClipRecord == 0 &&
            !InAddedList(added, entry))
            added.push_back(entry);

        CString path;
        int result = RenumberedMedFile(entry, oldId, *model, path);
        if (result != 0)
            return result;
        const uint16_t newClipId = MapVendorMediaId(newId);
        const MediaIds from = {static_cast<uint16_t>(entry.clipMediaId),
                               static_cast<uint8_t>(entry.mediaKind), static_cast<uint16_t>(oldId)};
        const MediaIds to = {newClipId, static_cast<uint8_t>(entry.mediaKind),
                             static_cast<uint16_t>(newId)};
        result = EditMedRecord(path, from, to);
        if (result != 0)
            return result;

        entry.mediaId = newId;
        if (entry.noClipRecord == 0)
            entry.clipMediaId = newClipId;
        entry.sourcePath = path;
        entry.mitPosition = 0;
        // A medium added since the list was read stays a new one to the model's files.
        if (entry.editState != kEditAdded)
            entry.editState = kEditChanged;
        list[position] = entry;
    }

    // Further requests get identifiers that differ from the model's media and from the
    // requests before them; no file or list entry changes for them.
    for (int j = 1; j < count; ++j) {
        try {
            if (!HoldsId(modelList, requests[j - 1].mediaId))
                modelList.push_back(requests[j - 1]);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        MediaIdAllocator allocator;
        const uint32_t assigned =
            allocator.AssignCustomMediaIds(modelList.data(), static_cast<int>(modelList.size()),
                                           printerList.data(), printerCount, requests[j]);
        if (assigned == 0)
            return kResultModelDataInvalid;
        requests[j].mediaId = assigned;
    }
    return 0;
}
