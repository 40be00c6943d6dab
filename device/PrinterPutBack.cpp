#include "device/PrinterPutBack.h"

#include "device/AdminSession.h"
#include "device/PrinterState.h"

#include <cstring>

namespace {

// The media type that makes a tray show the user medium under definition.
constexpr int32_t kMediaTypeUserMedium = 50;
// The device object's answer for a key the printer does not hold.
constexpr int kFailed = -1;

// True when the printer holds the temporary definition at all (a commit whose answer was
// lost may have made it a medium); false too when its media cannot be read.
bool HoldsTemporaryDefinition(CCommunicatePrinter& device, bool* readFailed) {
    MitMediaRecordList records;
    *readFailed = device.GetMitMediaInfo(records) < 0;
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        if (records[i].mediaId == kTemporaryMediaId)
            return true;
    }
    return false;
}

// Only a definition that was read from the printer is sent back; a printer that no longer
// holds it, or holds it off the panel, has nothing to hide. *hidden: it was on the panel and
// is off now; *sent: its entry went out to the printer.
int HideDefinition(CCommunicatePrinter& device, uint8_t mitId, bool* hidden, bool* sent) {
    *hidden = false;
    bool readFailed = false;
    if (!HoldsTemporaryDefinition(device, &readFailed) && !readFailed)
        return 0;
    MedMediaRecord record;
    std::memset(record.bytes, 0, sizeof record.bytes);
    int result = device.AppointMediaType(kTemporaryMediaId, record.bytes);
    if (result != 0)
        return result;
    if (record.bytes[MedMediaRecord::kUserMediaFlag] == 0)
        return 0;
    record.bytes[MedMediaRecord::kUserMediaFlag] = 0;
    *sent = true;
    result = device.SendMediaInfoJob(record.bytes, mitId, 1);
    *hidden = result == 0;
    return result;
}

// Every tray whose medium differs from the one it showed before is set back to that one;
// the number set back, or -1. *sent: a setting went out to the printer.
int SetTraysBack(CCommunicatePrinter& device, const std::vector<LoadedMediaRecord>& before,
                 bool* sent) {
    std::vector<LoadedMediaRecord> now;
    if (ReadPrinterTrays(device, now) != 0)
        return kFailed;
    int changed = 0;
    for (const LoadedMediaRecord& was : before) {
        for (const LoadedMediaRecord& tray : now) {
            if (tray.trayAlias != was.trayAlias || tray.mediumCode == was.mediumCode)
                continue;
            const int32_t type = was.mediumCode == kTemporaryMediaId
                                     ? kMediaTypeUserMedium
                                     : static_cast<int32_t>(was.mediumCode);
            *sent = true;
            if (device.SetMediaTypeAndTray(type, tray.trayAlias) != 0)
                return kFailed;
            ++changed;
        }
    }
    return changed;
}

// What the printer holds now, for a part whose put-back got no answer: 1 as it was put back,
// 0 not, -1 it cannot tell.
int DefinitionOffPanel(CCommunicatePrinter& device) {
    bool readFailed = false;
    if (!HoldsTemporaryDefinition(device, &readFailed))
        return readFailed ? -1 : 1;
    MedMediaRecord record;
    if (device.AppointMediaType(kTemporaryMediaId, record.bytes) != 0)
        return -1;
    return record.bytes[MedMediaRecord::kUserMediaFlag] == 0 ? 1 : 0;
}

int ShownOnPanel(CCommunicatePrinter& device, const MediaKey& key) {
    MedMediaRecord record;
    const int result = AppointMediaByKey(device, key, record.bytes);
    if (result == kResultKeyNotOnPrinter)
        return 1;
    if (result != 0)
        return -1;
    return record.bytes[MedMediaRecord::kUserMediaFlag] != 0 ? 1 : 0;
}

// The saved entry is back when the printer's entry of its key holds its bytes; the first two
// (the printer's own byte sum) aside.
int HoldsEntry(CCommunicatePrinter& device, const MedMediaRecord& saved) {
    const MediaKey key = MediaKey::FromStored(saved.bytes + MedMediaRecord::kMediaKey);
    MedMediaRecord record;
    if (AppointMediaByKey(device, key, record.bytes) != 0)
        return -1;
    return std::memcmp(record.bytes + 2, saved.bytes + 2, sizeof record.bytes - 2) == 0 ? 1 : 0;
}

int TraysAsBefore(CCommunicatePrinter& device, const std::vector<LoadedMediaRecord>& before) {
    std::vector<LoadedMediaRecord> now;
    if (ReadPrinterTrays(device, now) != 0)
        return -1;
    for (const LoadedMediaRecord& was : before)
        for (const LoadedMediaRecord& tray : now)
            if (tray.trayAlias == was.trayAlias && tray.mediumCode != was.mediumCode)
                return 0;
    return 1;
}

} // namespace

int ShowMediumOnPanel(CCommunicatePrinter& device, const MediaKey& key, uint8_t mitId, bool shown,
                      bool* sent) {
    MedMediaRecord record;
    const int result = AppointMediaByKey(device, key, record.bytes);
    if (result == kResultKeyNotOnPrinter)
        return 0;
    if (result != 0)
        return result;
    record.bytes[MedMediaRecord::kUserMediaFlag] = shown ? 1 : 0;
    if (sent)
        *sent = true;
    return device.SendMediaInfoJob(record.bytes, mitId, 1);
}

unsigned PutPrinterBack(CCommunicatePrinter& device, const PrinterPutBack& what, int* traysSetBack,
                        bool* definitionHidden, unsigned* notKnown) {
    AdminSession session(device);
    unsigned failed = 0;
    // The parts whose request to the printer went out: only those can have been taken
    // although they failed.
    unsigned sentParts = 0;
    bool sent = false;
    const auto part = [&](unsigned bit, auto work) {
        sent = false;
        if (session.Run(work, kFailed) != 0)
            failed |= bit;
        if (sent)
            sentParts |= bit;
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
        part(kPutBackDefinition,
             [&] { return HideDefinition(device, what.mitId, &hidden, &sent); });
    if (definitionHidden)
        *definitionHidden = hidden;
    // The edited medium stays off the panel while the definition is on it.
    if (what.editedMedium && (failed & kPutBackDefinition))
        failed |= kPutBackEditedMedium;
    else if (what.editedMedium)
        part(kPutBackEditedMedium, [&] {
            return ShowMediumOnPanel(device, *what.editedMedium, what.mitId, true, &sent);
        });
    if (what.savedEntry)
        part(kPutBackSavedEntry, [&] {
            sent = true;
            return device.SendMediaInfoJob(what.savedEntry->bytes, what.mitId, 1);
        });
    // The trays of a copy name its media: they go back only with its MIT.
    const std::vector<LoadedMediaRecord>* trays = what.trays ? what.trays
                                                  : what.mit && !(failed & kPutBackMit)
                                                      ? &what.mit->trays
                                                      : nullptr;
    int set = 0;
    if (trays)
        part(kPutBackTrays, [&] {
            set = SetTraysBack(device, *trays, &sent);
            return set < 0 ? kFailed : 0;
        });
    if (what.settings)
        part(kPutBackSettings, [&] {
            sent = true;
            return device.SetCustomMediaSettings(what.settings);
        });
    if (traysSetBack)
        *traysSetBack = set < 0 ? 0 : set;
    if (notKnown)
        *notKnown = 0;

    // A part whose answer did not come may have been taken all the same: the printer is asked
    // what it holds now. One it cannot tell stays not known.
    const auto ask = [&](unsigned bit, auto isBack) {
        if (!(failed & bit & sentParts))
            return;
        int back = -1;
        session.Run(
            [&] {
                back = isBack();
                return back < 0 ? kFailed : 0;
            },
            kFailed);
        if (back > 0)
            failed &= ~bit;
        else if (back < 0 && notKnown)
            *notKnown |= bit;
    };
    ask(kPutBackDefinition, [&] { return DefinitionOffPanel(device); });
    if (what.editedMedium)
        ask(kPutBackEditedMedium, [&] { return ShownOnPanel(device, *what.editedMedium); });
    if (what.savedEntry)
        ask(kPutBackSavedEntry, [&] { return HoldsEntry(device, *what.savedEntry); });
    if (trays)
        ask(kPutBackTrays, [&] { return TraysAsBefore(device, *trays); });
    if (what.settings)
        ask(kPutBackSettings, [&] {
            CustomMediaSettings now = {};
            if (device.GetCustomMediaSettings(&now) != 0)
                return -1;
            return std::memcmp(&now, what.settings, sizeof now) == 0 ? 1 : 0;
        });
    return failed;
}
