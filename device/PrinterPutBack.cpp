#include "device/PrinterPutBack.h"

#include "device/AdminSession.h"

#include <cstring>

namespace {

constexpr uint32_t kTemporaryDefinition = 0x9999;
// The media type that makes a tray show the user medium under definition.
constexpr int32_t kMediaTypeUserMedium = 50;
// The device object's answer for a key the printer does not hold.
constexpr int kKeyNotOnPrinter = 203;
constexpr int kFailed = -1;

// True when the printer holds the temporary definition at all (a commit whose answer was
// lost may have made it a medium); false too when its media cannot be read.
bool HoldsTemporaryDefinition(CCommunicatePrinter& device, bool* readFailed) {
    MitMediaRecordList records;
    *readFailed = device.GetMitMediaInfo(records) < 0;
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        if (records[i].mediaId == kTemporaryDefinition)
            return true;
    }
    return false;
}

// Only a definition that was read from the printer is sent back; a printer that no longer
// holds it, or holds it off the panel, has nothing to hide. *hidden: it was on the panel and
// is off now.
int HideDefinition(CCommunicatePrinter& device, uint8_t mitId, bool* hidden) {
    *hidden = false;
    bool readFailed = false;
    if (!HoldsTemporaryDefinition(device, &readFailed) && !readFailed)
        return 0;
    MedMediaRecord record;
    std::memset(record.bytes, 0, sizeof record.bytes);
    int result = device.AppointMediaType(kTemporaryDefinition, record.bytes);
    if (result != 0)
        return result;
    if (record.bytes[MedMediaRecord::kUserMediaFlag] == 0)
        return 0;
    record.bytes[MedMediaRecord::kUserMediaFlag] = 0;
    result = device.SendMediaInfoJob(record.bytes, mitId, 1);
    *hidden = result == 0;
    return result;
}

// Every tray whose medium differs from the one it showed before is set back to that one;
// the number set back, or -1.
int SetTraysBack(CCommunicatePrinter& device, const std::vector<LoadedMediaRecord>& before) {
    std::vector<LoadedMediaRecord> now;
    if (ReadPrinterTrays(device, now) != 0)
        return kFailed;
    int changed = 0;
    for (const LoadedMediaRecord& was : before) {
        for (const LoadedMediaRecord& tray : now) {
            if (tray.trayAlias != was.trayAlias || tray.mediumCode == was.mediumCode)
                continue;
            const int32_t type = was.mediumCode == kTemporaryDefinition
                                     ? kMediaTypeUserMedium
                                     : static_cast<int32_t>(was.mediumCode);
            if (device.SetMediaTypeAndTray(type, tray.trayAlias) != 0)
                return kFailed;
            ++changed;
        }
    }
    return changed;
}

} // namespace

int ShowMediumOnPanel(CCommunicatePrinter& device, const MediaKey& key, uint8_t mitId, bool shown) {
    GUID guid;
    std::memcpy(&guid, key.bytes, sizeof guid);
    MedMediaRecord record;
    const int result = device.AppointMediaByKey(guid, record.bytes);
    if (result == kKeyNotOnPrinter)
        return 0;
    if (result != 0)
        return result;
    record.bytes[MedMediaRecord::kUserMediaFlag] = shown ? 1 : 0;
    return device.SendMediaInfoJob(record.bytes, mitId, 1);
}

unsigned PutPrinterBack(CCommunicatePrinter& device, const PrinterPutBack& what, int* traysSetBack,
                        bool* definitionHidden) {
    AdminSession session(device);
    unsigned failed = 0;
    const auto part = [&](unsigned bit, auto work) {
        if (session.Run(work, kFailed) != 0)
            failed |= bit;
    };
    if (what.mit) {
        const PrinterMitCopy& copy = *what.mit;
        const bool whole = copy.head.size() == kMitHeadSize &&
                           copy.entries.size() == kMitCopySlots * kMitEntrySize;
        if (!whole)
            failed |= kPutBackMit;
        else
            part(kPutBackMit,
                 [&] { return device.SendHeadInfoJob(copy.head.data(), copy.entries.data()); });
    }
    bool hidden = false;
    if (what.hideDefinition)
        part(kPutBackDefinition, [&] { return HideDefinition(device, what.mitId, &hidden); });
    if (definitionHidden)
        *definitionHidden = hidden;
    // The edited medium stays off the panel while the definition is on it.
    if (what.editedMedium && (failed & kPutBackDefinition))
        failed |= kPutBackEditedMedium;
    else if (what.editedMedium)
        part(kPutBackEditedMedium,
             [&] { return ShowMediumOnPanel(device, *what.editedMedium, what.mitId, true); });
    if (what.savedEntry)
        part(kPutBackSavedEntry,
             [&] { return device.SendMediaInfoJob(what.savedEntry->bytes, what.mitId, 1); });
    // The trays of a copy name its media: they go back only with its MIT.
    const std::vector<LoadedMediaRecord>* trays = what.trays ? what.trays
                                                  : what.mit && !(failed & kPutBackMit)
                                                      ? &what.mit->trays
                                                      : nullptr;
    int set = 0;
    if (trays)
        part(kPutBackTrays, [&] {
            set = SetTraysBack(device, *trays);
            return set < 0 ? kFailed : 0;
        });
    if (what.settings)
        part(kPutBackSettings, [&] { return device.SetCustomMediaSettings(what.settings); });
    if (traysSetBack)
        *traysSetBack = set < 0 ? 0 : set;
    return failed;
}
