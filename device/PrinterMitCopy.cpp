#include "device/PrinterMitCopy.h"

#include "base/ByteReader.h"

#include <cstring>
#include <memory>

namespace {

constexpr uint16_t kTemporaryDefinition = 0x9999;
// The media type that makes a tray show the user medium under definition.
constexpr int32_t kMediaTypeUserMedium = 50;
constexpr size_t kMitSlots = 128;

// The trays back as they were; the number set back, or -1.
int SetTraysBack(CCommunicatePrinter& device, const std::vector<LoadedMediaRecord>& before) {
    std::vector<LoadedMediaRecord> now;
    if (ReadPrinterTrays(device, now) != 0)
        return -1;
    int changed = 0;
    for (const LoadedMediaRecord& was : before) {
        for (const LoadedMediaRecord& tray : now) {
            if (tray.trayAlias != was.trayAlias || tray.mediumCode == was.mediumCode)
                continue;
            const int32_t type = was.mediumCode == kTemporaryDefinition
                                     ? kMediaTypeUserMedium
                                     : static_cast<int32_t>(was.mediumCode);
            if (device.SetMediaTypeAndTray(type, tray.trayAlias) != 0)
                return -1;
            ++changed;
        }
    }
    return changed;
}

int SendCopy(CCommunicatePrinter& device, const PrinterMitCopy& copy) {
    if (device.SendHeadInfoJob(copy.head.data(), copy.entries.data()) != 0)
        return 152;
    return SetTraysBack(device, copy.trays) < 0 ? 151 : 0;
}

// Runs a put-back over the session held, or one of its own, and once more over a new one
// when it fails.
template <class PutBack> int OverSession(CCommunicatePrinter& device, int failed, PutBack putBack) {
    const int opened = device.OpenAdmin();
    int result = opened != 0 ? putBack() : failed;
    if (result == failed && device.RenewAdmin())
        result = putBack();
    if (opened == 1 || (opened == 0 && device.IsAdminOpen()))
        device.CloseAdmin();
    return result;
}

} // namespace

int ReadPrinterTrays(CCommunicatePrinter& device, std::vector<LoadedMediaRecord>& trays) {
    LoadedMediaRecord* raw = nullptr;
    const int count = device.GetLoadedMedia(&raw);
    std::unique_ptr<LoadedMediaRecord[]> owned(raw);
    if (count < 0)
        return 151;
    trays.assign(owned.get(), owned.get() + count);
    return 0;
}

int RestorePrinterTrays(CCommunicatePrinter& device, const std::vector<LoadedMediaRecord>& before) {
    return OverSession(device, -1, [&] { return SetTraysBack(device, before); });
}

int ReadPrinterMitCopy(CCommunicatePrinter& device, PrinterMitCopy& copy) {
    copy.head.assign(kMitHeadSize, 0);
    copy.entries.assign(kMitSlots * kMitEntrySize, 0);
    if (device.GetMediaEditorHeadInfo(copy.head.data()) != 0)
        return 151;
    MitMediaRecordList records;
    if (device.GetMitMediaInfo(records) < 0 || records.GetSize() > static_cast<INT_PTR>(kMitSlots))
        return 151;
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        uint8_t* entry = copy.entries.data() + static_cast<size_t>(i) * kMitEntrySize;
        if (device.AppointMediaType(records[i].mediaId, entry) != 0)
            return 151;
    }
    return ReadPrinterTrays(device, copy.trays);
}

int RestorePrinterMitCopy(CCommunicatePrinter& device, const PrinterMitCopy& copy) {
    if (copy.head.size() != kMitHeadSize || copy.entries.size() != kMitSlots * kMitEntrySize)
        return 152;
    return OverSession(device, 152, [&] { return SendCopy(device, copy) != 0 ? 152 : 0; });
}
