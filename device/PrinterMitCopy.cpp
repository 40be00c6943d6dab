/*
 * Takes a snapshot of the printer's MIT head, media entries and trays, stopping at the first
 * request that fails. A failure can leave the copy partly filled, so it counts only when the
 * result is 0.
 */
#include "device/PrinterMitCopy.h"

#include "base/ByteReader.h"
#include "base/ResultCodes.h"

#include <cstring>
#include <memory>

int ReadPrinterTrays(CCommunicatePrinter& device, std::vector<LoadedMediaRecord>& trays) {
    LoadedMediaRecord* raw = nullptr;
    const int count = device.GetLoadedMedia(&raw);
    // Ownership is taken before the count is checked, so the early return frees the array too.
    std::unique_ptr<LoadedMediaRecord[]> owned(raw);
    if (count < 0)
        return kResultPrinterRead;
    trays.assign(owned.get(), owned.get() + count);
    return 0;
}

int ReadPrinterMitCopy(CCommunicatePrinter& device, PrinterMitCopy& copy) {
    copy.head.assign(kMitHeadSize, 0);
    copy.entries.assign(kMitCopySlots * kMitEntrySize, 0);
    if (device.GetMediaEditorHeadInfo(copy.head.data()) != 0)
        return kResultPrinterRead;
    MitMediaRecordList records;
    // More media than slots would make the loop write past the end of entries.
    if (device.GetMitMediaInfo(records) < 0 ||
        records.GetSize() > static_cast<INT_PTR>(kMitCopySlots))
        return kResultPrinterRead;
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        uint8_t* entry = copy.entries.data() + static_cast<size_t>(i) * kMitEntrySize;
        if (device.AppointMediaType(records[i].mediaId, entry) != 0)
            return kResultPrinterRead;
    }
    return ReadPrinterTrays(device, copy.trays);
}
