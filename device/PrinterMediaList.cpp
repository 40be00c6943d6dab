#include "device/PrinterMediaList.h"

#include "device/AdminSession.h"
#include "mediadata/MitImage.h"
#include "base/ResultCodes.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kUserMediumKind = 50;

bool IsTrialKey(const GUID& key) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&key);
    for (size_t i = 0; i < sizeof key; ++i)
        if (bytes[i] != 0xFF)
            return false;
    return true;
}

// Both keys are in host order: the record's GUID as the device object hands it on, the
// entry's key as the media list keeps it; the layouts agree byte for byte.
bool ListHoldsKey(const MediaList& list, const GUID& key) {
    for (const MediaEntry& e : list)
        if (std::memcmp(e.mitParams.mediaKey.bytes, &key, MediaKey::kSize) == 0)
            return true;
    return false;
}

bool ListHoldsId(const MediaList& list, uint32_t mediaId) {
    for (const MediaEntry& e : list)
        if (e.mediaId == mediaId)
            return true;
    return false;
}

enum class Presence { Present, Missing, Trial };

Presence Classify(const MitMediaRecord& record, const MediaList& current) {
    if (record.mediaKind == kUserMediumKind) {
        if (IsTrialKey(record.key))
            return Presence::Trial;
        return ListHoldsKey(current, record.key) ? Presence::Present : Presence::Missing;
    }
    if (record.mediaId == 0)
        return Presence::Present;
    return ListHoldsId(current, record.mediaId) ? Presence::Present : Presence::Missing;
}

// An ANSI name field: up to its size, up to the first NUL.
CString FixedAnsi(const uint8_t* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n])
        ++n;
    return CString(reinterpret_cast<const char*>(field), static_cast<int>(n));
}

// A UTF-16 name field in host order converted to the ANSI code page. The output is sized by
// asking the conversion first: in a double-byte code page 20 units can take 40 bytes.
bool WideNameToAnsi(const uint8_t* field, size_t units, CString& out) {
    std::vector<wchar_t> text(units);
    std::memcpy(text.data(), field, units * sizeof(wchar_t));
    int length = 0;
    while (static_cast<size_t>(length) < units && text[length])
        ++length;
    out.Empty();
    if (length == 0)
        return true;
    const UINT codePage = GetACP();
    int needed =
        WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return false;
    std::vector<char> ansi(static_cast<size_t>(needed));
    int written = WideCharToMultiByte(codePage, 0, text.data(), length, ansi.data(), needed,
                                      nullptr, nullptr);
    if (written <= 0)
        return false;
    out = CString(ansi.data(), written);
    return true;
}

bool PanelNameFor(const MedMediaRecord& host, int uiLanguage, CString& name) {
    const uint8_t* b = host.bytes;
    switch (uiLanguage) {
    case 7:
        return WideNameToAnsi(b + MedMediaRecord::kPanelNameSC, MedMediaRecord::kWideNameUnits,
                              name);
    case 8:
        return WideNameToAnsi(b + MedMediaRecord::kPanelNameKO, MedMediaRecord::kWideNameUnits,
                              name);
    case 9:
        return WideNameToAnsi(b + MedMediaRecord::kPanelNameRU, MedMediaRecord::kWideNameUnits,
                              name);
    default:
        break;
    }
    // Languages 1 to 6 are the six ANSI fields; any other number reads as English.
    int slot = (uiLanguage >= 1 && uiLanguage <= 6) ? uiLanguage - 1 : 1;
    name = FixedAnsi(b + MedMediaRecord::kPanelNames + slot * MedMediaRecord::kPanelNameSize,
                     MedMediaRecord::kPanelNameSize);
    return true;
}

} // namespace

MediaEntry MakePrinterOnlyEntry(const MedMediaRecord& stored, uint32_t mediaId, int uiLanguage) {
    MedMediaRecord host = stored;
    SwapMitEntry(host);
    uint16_t kind = 0;
    uint32_t entryKind = 0;
    std::memcpy(&kind, host.bytes + MedMediaRecord::kMediaKind, sizeof kind);
    std::memcpy(&entryKind, host.bytes + MedMediaRecord::kEntryKind, sizeof entryKind);

    MediaEntry e;
    e.index = -1;
    e.clipMediaId = 0;
    e.mediaKind = kind;
    e.mediaId = mediaId;
    e.mitPosition = 0;
    e.flags = 0;
    // A name the code page cannot show stays empty: the medium itself is still the
    // printer's and must not be lost over its label.
    if (!PanelNameFor(host, uiLanguage, e.panelName))
        e.panelName.Empty();
    e.panelNameEn =
        FixedAnsi(host.bytes + MedMediaRecord::kPanelNames + MedMediaRecord::kPanelNameSize,
                  MedMediaRecord::kPanelNameSize);
    e.entryKind = entryKind;
    e.editState = kEditUnchanged;
    // The settings block is read from the stored form, which is what it is defined over.
    e.mitParams = MitParamsFromRecord(stored);
    return e;
}

int LoadPrinterMediaList(CCommunicatePrinter& device, const MediaList& current,
                         MediaList& printerOnly, IConnectionProgress* progress, int32_t* trialFlag,
                         int uiLanguage) {
    printerOnly.clear();
    if (trialFlag)
        *trialFlag = 0;
    AdminSession session(device);
    if (!session.IsOpen())
        return kResultPrinterWrite;

    int result = 0;
    MitMediaRecordList records;
    const int count = device.GetMitMediaInfo(records);
    if (count < 0) {
        // A list that cannot be read is a failed read, not a printer without media: taking
        // it as empty would hide the printer's own media from the operator.
        result = 151;
    } else if (count > 0) {
        const int n = static_cast<int>(records.GetSize());
        const int step = n > 0 ? 100 / n : 0;
        int position = 0;
        std::vector<uint8_t> buffer(MedMediaRecord::kSize);
        for (int i = 0; i < n && result == 0; ++i) {
            if (progress) {
                position += step;
                progress->SetProgressPos(position);
            }
            const MitMediaRecord& record = records[i];
            const Presence presence = Classify(record, current);
            if (presence == Presence::Trial) {
                if (trialFlag)
                    *trialFlag = 1;
                continue;
            }
            if (presence == Presence::Present)
                continue;
            result = device.AppointMediaType(record.mediaId, buffer.data());
            if (result != 0)
                break;
            MedMediaRecord stored;
            std::memcpy(stored.bytes, buffer.data(), MedMediaRecord::kSize);
            printerOnly.push_back(MakePrinterOnlyEntry(stored, record.mediaId, uiLanguage));
        }
    }

    if (result != 0)
        printerOnly.clear();
    else if (progress)
        progress->SetProgressPos(100);
    return result;
}
