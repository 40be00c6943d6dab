// The attribute operations of the device object: one request on the open admin session
// each. Every step of a request is tested, writes included: a value that the library
// refused to put on the ticket must not be reported as sent.
#include "device/CommunicatePrinter.h"
#include "device/NdxRequest.h"

#include "base/ByteReader.h"
#include "base/ResultCodes.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// The wire form of a MIT media record is big-endian, its GUID key with the first three
// fields big-endian and the last eight bytes as they are; the record is turned into host
// order in place.
void MitMediaRecordToHost(uint8_t* p) {
    // The offsets are those of MitMediaRecord: three 32-bit numbers, two 16-bit ones, then the
    // GUID from 16. Its last eight bytes, 24 to 31, and the 123 single bytes from 32 have no byte
    // order and are left alone.
    StoreU32LE(p + 0, LoadU32BE(p + 0));
    StoreU32LE(p + 4, LoadU32BE(p + 4));
    StoreU32LE(p + 8, LoadU32BE(p + 8));
    StoreU16LE(p + 12, LoadU16BE(p + 12));
    StoreU16LE(p + 14, LoadU16BE(p + 14));
    StoreU32LE(p + 16, LoadU32BE(p + 16));
    StoreU16LE(p + 20, LoadU16BE(p + 20));
    StoreU16LE(p + 22, LoadU16BE(p + 22));
    // The names begin at 155 (32 + 123), so 80 name units and the 6 closing values make 86 steps,
    // the last at 325. The offsets are odd, which is why the values go through byte loads instead
    // of a uint16_t pointer.
    for (uint32_t offset = 155; offset < kMitMediaRecordSize; offset += 2)
        StoreU16LE(p + offset, LoadU16BE(p + offset));
}

// One data block of exactly the expected size, read into a private buffer first so that
// the caller's buffer is untouched unless the whole block arrived.
bool ReadExactBlock(NdxRequest& request, const char* name, uint8_t* out, uint32_t expected) {
    // A null buffer asks for the size alone. A block longer than expected is refused like a
    // shorter one, so a changed layout is never read in part.
    uint32_t size = 0;
    if (!request.GetData(name, nullptr, &size) || size != expected)
        return false;
    std::vector<uint8_t> block(expected);
    uint32_t read = expected;
    // The second call reports its own length, which has to match again before anything reaches the
    // caller.
    if (!request.GetData(name, block.data(), &read) || read != expected)
        return false;
    std::memcpy(out, block.data(), expected);
    return true;
}

// Reads one 32-bit array into the records through the given store.
template <class Store>
bool ReadArray(const NdxEntryPoints& api, NdxRequest& request, const char* name, int32_t records,
               int32_t* elementCount, Store store) {
    // A failed GetArray leaves nothing to dispose of; after a successful one every path reaches
    // the dispose below.
    NdxArray array = nullptr;
    if (!request.GetArray(name, &array))
        return false;
    const int32_t count = api.NDX_ArrayGetCount(array);
    *elementCount = count;
    // Bounded by both counts: surplus elements are ignored, and records past a short array keep
    // what they held. The caller learns the array's full length from elementCount.
    for (int32_t i = 0; i < records && i < count; ++i) {
        int32_t value = 0;
        api.NDX_ArrayGetSInt32(array, i, &value);
        store(i, value);
    }
    api.NDX_ArrayDispose(array);
    return true;
}

// The order is that of the bytes in CustomMediaSettings, since GetCustomMediaSettings stores the
// value of name i in byte i. The names are lookup keys, so their spelling has to stay as it is.
const char* const kCustomSettingNames[8] = {
    "qelvo.KTXcMediaHeadHeightValue",      "qelvo.KTXcMediaHeadHeightAuto",
    "qelvo.KTXcMediaAdsorptionPowerValue", "qelvo.KTXcMediaAdsorptionPowerAuto",
    "qelvo.KTXcMediaRollPaperCutValue",    "qelvo.KTXcMediaRollPaperCutAuto",
    "qelvo.KTXcMediaBoderlessPrintValue",  "qelvo.KTXcMediaInkDryingTimeValue",
};

} // namespace

// Kind 2 gives 149; a kind outside the table gives -1, the range being tested before the index is
// used.
int32_t TestPrintKindCode(int kind) {
    // The printer's own codes of the test-print kinds 0 to 3.
    constexpr int32_t kKindCodes[] = {143, 142, 149, 144};
    return kind >= 0 && kind < 4 ? kKindCodes[kind] : -1;
}

// Appends the printer's media to list, which is not emptied first, and returns how many this call
// added, or -1. Records are added only after the whole block has passed its checks, so a failed
// read leaves list as it was.
int CCommunicatePrinter::GetMitMediaInfo(MitMediaRecordList& list) {
    if (!Ready())
        return -1;
    const char* name = "qelvo.MitMediaInfo";
    NdxRequest request(Api(), m_admin);
    uint32_t size = 0;
    if (!request.CreateRequest() || !request.Ask(name, kNdxTypeData) || !request.Get() ||
        !request.GetData(name, nullptr, &size))
        return -1;
    std::vector<uint8_t> block;
    // A size of 0 is a printer without media, not an error: the block stays empty, passes the
    // remainder test and gives a count of 0.
    if (size >= 1) {
        try {
            block.resize(size);
        } catch (const std::bad_alloc&) {
            // The size comes from the printer, so a failed allocation is reported as a failed read
            // instead of leaving as an exception.
            return -1;
        }
        uint32_t read = size;
        if (!request.GetData(name, block.data(), &read) || read > size)
            return -1;
        // Cut to what really arrived, so that the remainder test counts received bytes only: 981
        // bytes are three records, 980 leave a remainder of 326 and fail.
        block.resize(read);
    }
    // A block cut inside a record is a failed read: its last medium would be missing, and a
    // list without it would have the printer's own medium deleted.
    if (block.size() % kMitMediaRecordSize != 0)
        return -1;
    const size_t count = block.size() / kMitMediaRecordSize;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = block.data() + i * kMitMediaRecordSize;
        MitMediaRecordToHost(p);
        MitMediaRecord record;
        // The packed struct has exactly the wire layout, so a plain byte copy fills it once the
        // numbers are in host order.
        std::memcpy(&record, p, sizeof record);
        list.Add(record);
    }
    return static_cast<int>(count);
}

// head must have room for kMitHeadSize bytes and is written only on success. A null head is
// reported even when no session is ready; AppointMediaType tests the two the other way round.
int CCommunicatePrinter::GetMediaEditorHeadInfo(uint8_t* head) {
    if (!head)
        return kResultInvalidArgument;
    if (!Ready())
        return kResultPrinterRead;
    const char* name = "qelvo.MediaEditorHeadInfo";
    NdxRequest request(Api(), m_admin);
    if (!request.CreateRequest() || !request.Ask(name, kNdxTypeData) || !request.Get() ||
        !ReadExactBlock(request, name, head, kMitHeadSize))
        return kResultPrinterRead;
    return 0;
}

// Works in two requests: the first tells the printer which medium is meant, the second fetches
// that medium's entry. The read carries no identifier, so the order cannot be changed. entry needs
// room for kMitEntrySize bytes.
int CCommunicatePrinter::AppointMediaType(uint32_t mediaId, uint8_t* entry) {
    if (!Ready())
        return kResultPrinterRead;
    if (!entry)
        return kResultInvalidArgument;
    {
        // The inner block ends this request before the reading one is created. The identifier
        // travels as a signed number with the same bits.
        NdxRequest appoint(Api(), m_admin);
        if (!appoint.CreateRequest() ||
            !appoint.Set("qelvo.KTXAppointMediaTypeEx", static_cast<int32_t>(mediaId)) ||
            !appoint.Write())
            return kResultPrinterRead;
    }
    const char* name = "qelvo.MediaEditorInfo2";
    NdxRequest read(Api(), m_admin);
    if (!read.CreateRequest() || !read.Ask(name, kNdxTypeData) || !read.Get() ||
        !ReadExactBlock(read, name, entry, kMitEntrySize))
        return kResultPrinterRead;
    return 0;
}

// Finds the medium's identifier by reading the whole media list and comparing keys, then appoints
// it by that identifier. With duplicate keys the first record wins.
int CCommunicatePrinter::AppointMediaByKey(const GUID& key, uint8_t* entry) {
    MitMediaRecordList records;
    const int count = GetMitMediaInfo(records);
    // Kept apart from the result at the end: a list that could not be read does not prove that the
    // key is absent, whereas an empty list does.
    if (count < 0)
        return kResultPrinterRead;
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        // A byte comparison works because the record's key is already in host order; the key
        // passed in must be in that form too.
        if (std::memcmp(&records[i].key, &key, sizeof key) == 0)
            return AppointMediaType(records[i].mediaId, entry);
    }
    return kResultKeyNotOnPrinter;
}

// The bytes are taken over unswapped, so MediaKey has to hold them in the memory layout of a host
// GUID.
int AppointMediaByKey(CCommunicatePrinter& device, const MediaKey& key, uint8_t* entry) {
    GUID guid;
    std::memcpy(&guid, key.bytes, sizeof guid);
    return device.AppointMediaByKey(guid, entry);
}

int CCommunicatePrinter::FixCustomMedia(uint32_t mediaId) {
    if (!Ready())
        return kResultPrinterWrite;
    NdxRequest request(Api(), m_admin);
    if (!request.CreateRequest() ||
        !request.Set("qelvo.KTXFixCustomMedia", static_cast<int32_t>(mediaId)) || !request.Write())
        return kResultPrinterWrite;
    return 0;
}

namespace {

// Sends one value through the request's Control step instead of Write. It does not test the
// session itself: callers check Ready() first.
int Control(const NdxEntryPoints& api, NdxAdmin session, const char* name, int32_t value) {
    NdxRequest request(api, session);
    if (!request.CreateRequest() || !request.Set(name, value) || !request.Control())
        return kResultPrinterRead;
    return 0;
}

// The number goes through a local, so the caller's value changes only when every step has
// succeeded.
bool ReadSInt32(const NdxEntryPoints& api, NdxAdmin session, const char* name, int32_t* value) {
    NdxRequest request(api, session);
    int32_t read = 0;
    if (!request.CreateRequest() || !request.Ask(name, kNdxTypeSInt32) || !request.Get() ||
        !request.GetSInt32(name, &read))
        return false;
    *value = read;
    return true;
}

} // namespace

int CCommunicatePrinter::StartTestPrint() {
    if (!Ready())
        return kResultPrinterRead;
    return Control(Api(), m_admin, "qelvo.KTXTestPrint2", 255);
}

// The kind is sent as its table code, so kind 0 goes out as 143. CancelTestPrintEx uses the same
// table, and a start and a cancel of one kind carry the same code.
int CCommunicatePrinter::StartTestPrintEx(int kind) {
    if (!Ready())
        return kResultPrinterRead;
    return Control(Api(), m_admin, "qelvo.KTXTestPrint2Ex", TestPrintKindCode(kind));
}

int CCommunicatePrinter::CancelTestPrintEx(int kind) {
    if (!Ready())
        return kResultPrinterRead;
    return Control(Api(), m_admin, "qelvo.KTXTestPrint2ExCancel", TestPrintKindCode(kind));
}

// A null status gets the same code as a printer that is not ready; on failure *status keeps its
// old value.
int CCommunicatePrinter::GetTestPrintExStatus(int32_t* status) {
    if (!status || !Ready())
        return kResultPrinterRead;
    return ReadSInt32(Api(), m_admin, "qelvo.KTXTestPrint2ExStatus", status) ? 0 : 151;
}

int CCommunicatePrinter::GetTestPrintStatus(int32_t* status) {
    if (!status || !Ready())
        return kResultPrinterRead;
    return ReadSInt32(Api(), m_admin, "qelvo.KTXTestPrint2Status", status) ? 0 : 151;
}

// Joins three parallel arrays of one response, where index i is the same tray in each. The tray
// array fixes the number of records allocated. On -1 *records is null; otherwise the caller owns
// the array, even when the result is 0.
int CCommunicatePrinter::GetLoadedMedia(LoadedMediaRecord** records) {
    if (!records)
        return -1;
    *records = nullptr;
    if (!Ready())
        return -1;
    const char* trayName = "qelvo.KTXLoadedMediaTrayAlias";
    const char* statusName = "qelvo.KTXLoadedMediaLoadStatus";
    const char* codeName = "qelvo.KTXLoadedMediaExMediumCode";
    NdxRequest request(Api(), m_admin);
    if (!request.CreateRequest() || !request.Ask(trayName, kNdxTypeSInt32Array) ||
        !request.Ask(statusName, kNdxTypeSInt32Array) ||
        !request.Ask(codeName, kNdxTypeSInt32Array) || !request.Get())
        return -1;

    NdxArray trays = nullptr;
    if (!request.GetArray(trayName, &trays))
        return -1;
    const int32_t count = Api().NDX_ArrayGetCount(trays);
    LoadedMediaRecord* made = nullptr;
    if (count >= 1)
        made = new (std::nothrow) LoadedMediaRecord[count]();
    // Null here means either no trays or no memory, so a printer that reports no trays also ends
    // in -1. The tray array is still held and has to be disposed of first.
    if (!made) {
        Api().NDX_ArrayDispose(trays);
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        Api().NDX_ArrayGetSInt32(trays, i, &value);
        made[i].trayAlias = static_cast<uint16_t>(value);
    }
    Api().NDX_ArrayDispose(trays);

    // A status array shorter than the tray array is not an error: the records were zeroed when
    // allocated, so the missing ones read as not loaded.
    int32_t statusCount = 0;
    int32_t codeCount = 0;
    if (!ReadArray(
            Api(), request, statusName, count, &statusCount,
            [made](int32_t i, int32_t v) { made[i].loadStatus = static_cast<uint8_t>(v); }) ||
        !ReadArray(Api(), request, codeName, count, &codeCount, [made](int32_t i, int32_t v) {
            made[i].mediumCode = static_cast<uint16_t>(v);
        })) {
        // *records is assigned only further down, so the caller still sees null after this delete.
        delete[] made;
        return -1;
    }
    *records = made;
    // The result covers only records that have a medium code: three trays with two codes give 2,
    // although the array holds three records.
    if (codeCount < 0)
        return 0;
    return codeCount < count ? codeCount : count;
}

// Returns 0 when a loaded tray matches and 176 when none does. A trayAlias or mediumCode of 0
// matches anything, so 201 with 0 asks whether the roll holds any medium.
int CCommunicatePrinter::IsMediaLoaded(uint16_t trayAlias, int32_t mediumCode) {
    if (!Ready())
        return kResultPrinterRead;
    LoadedMediaRecord* records = nullptr;
    const int count = GetLoadedMedia(&records);
    // A count of 0 can still come with an allocated array, hence the delete; after -1 the pointer
    // is null and the delete does nothing.
    if (count < 1) {
        delete[] records;
        return kResultPrinterRead;
    }
    int result = 176;
    for (int i = 0; i < count; ++i) {
        const LoadedMediaRecord& r = records[i];
        // Records hold 16-bit codes while mediumCode has 32 bits, so a negative value or one above
        // 65535 matches no record.
        if ((trayAlias == 0 || trayAlias == r.trayAlias) && r.loadStatus == 1 &&
            (mediumCode == 0 || mediumCode == r.mediumCode)) {
            result = 0;
            break;
        }
    }
    delete[] records;
    return result;
}

// Type and tray go out in one request with a single Write, so neither is sent if the other could
// not be set.
int CCommunicatePrinter::SetMediaTypeAndTray(int32_t mediaType, int32_t trayAlias) {
    if (!Ready())
        return kResultPrinterWrite;
    NdxRequest request(Api(), m_admin);
    if (!request.CreateRequest() || !request.Set("qelvo.KTXSetMediaType", mediaType) ||
        !request.Set("qelvo.KTXSetTrayAlias", static_cast<uint16_t>(trayAlias)) || !request.Write())
        return kResultPrinterWrite;
    return 0;
}

int CCommunicatePrinter::GetCustomMediaSettings(CustomMediaSettings* settings) {
    if (!settings || !Ready())
        return kResultPrinterRead;
    NdxRequest request(Api(), m_admin);
    if (!request.CreateRequest())
        return kResultPrinterRead;
    // All eight names are asked for before the one Get, so the values come from a single answer.
    for (const char* name : kCustomSettingNames) {
        if (!request.Ask(name, kNdxTypeSInt32))
            return kResultPrinterRead;
    }
    if (!request.Get())
        return kResultPrinterRead;
    // Every value that arrived is stored, but the callers compare this block to confirm a
    // write: one stale byte is a failed read.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(settings);
    int result = 0;
    // A missing value does not end the loop: its byte keeps the caller's old content, later ones
    // are still stored, and the result stays 151.
    for (int i = 0; i < 8; ++i) {
        int32_t value = 0;
        if (request.GetSInt32(kCustomSettingNames[i], &value))
            bytes[i] = static_cast<uint8_t>(value);
        else
            result = 151;
    }
    return result;
}

// Sends five of the eight bytes, under other names than the reading ones; the three Auto bytes are
// never written. Nothing goes out unless all five could be set.
int CCommunicatePrinter::SetCustomMediaSettings(const CustomMediaSettings* settings) {
    if (!settings || !Ready())
        return kResultPrinterWrite;
    NdxRequest request(Api(), m_admin);
    if (!request.CreateRequest() ||
        !request.Set("qelvo.KTXSetcMediaHeadHeight", settings->headHeight) ||
        !request.Set("qelvo.KTXSetcMediaAdsorptionPower", settings->adsorptionPower) ||
        !request.Set("qelvo.KTXSetcMediaRollPaperCut", settings->rollPaperCut) ||
        !request.Set("qelvo.KTXSetcMediaBoderlessPrint", settings->borderlessPrint) ||
        !request.Set("qelvo.KTXSetcMediaInkDryingTime", settings->inkDryingTime) ||
        !request.Write())
        return kResultPrinterWrite;
    return 0;
}

// A failed read gives 152 here, not the 151 of the test-print status reads.
int CCommunicatePrinter::GetPrinterState(int32_t* stateAndReason) {
    if (!stateAndReason || !Ready())
        return kResultPrinterWrite;
    return ReadSInt32(Api(), m_admin, "qelvo.PrinterStateAndReason", stateAndReason) ? 0 : 152;
}

// *size goes in as the room in buffer and comes back as the length delivered. GetData fills the
// caller's buffer directly, without the exact-size test of ReadExactBlock.
int CCommunicatePrinter::GetMultiSensorInfo(void* buffer, uint32_t* size) {
    if (!size || !Ready())
        return kResultPrinterRead;
    const char* name = "qelvo.MultiSensorInfo";
    NdxRequest request(Api(), m_admin);
    if (!request.CreateRequest() || !request.Ask(name, kNdxTypeData) || !request.Get() ||
        !request.GetData(name, buffer, size))
        return kResultPrinterRead;
    return 0;
}

// One request both sets the handle and asks for the data, so the Set has to come before the Get.
int CCommunicatePrinter::AcquireResource(void* buffer, uint32_t* size) {
    if (!size || !Ready())
        return kResultPrinterRead;
    const char* name = "qelvo.AcquireResource";
    NdxRequest request(Api(), m_admin);
    if (!request.CreateRequest() || !request.Set("qelvo.AcquireResourceHandle", 0x100000) ||
        !request.Ask(name, kNdxTypeData) || !request.Get() || !request.GetData(name, buffer, size))
        return kResultPrinterRead;
    return 0;
}

// Has no separate error code: -1 stands for a session that is not ready and for any failed step.
int CCommunicatePrinter::GetFirmVersion() {
    int32_t version = -1;
    if (!Ready())
        return version;
    const char* name = "qelvo.FirmVersion";
    NdxRequest request(Api(), m_admin);
    int32_t read = 0;
    if (request.CreateRequest() && request.CreateResponse() && request.Ask(name, kNdxTypeSInt32) &&
        request.Get() && request.GetSInt32(name, &read))
        version = read;
    return version;
}

// Any failure gives 1, so a caller cannot tell it from a printer that reports 1.
int CCommunicatePrinter::GetSpectrophotometerState() {
    int32_t state = 1;
    if (!Ready())
        return state;
    const char* name = "qelvo.SpectrophotometerState";
    NdxRequest request(Api(), m_admin);
    int32_t read = 0;
    if (request.CreateRequest() && request.CreateResponse() && request.Ask(name, kNdxTypeSInt32) &&
        request.Get() && request.GetSInt32(name, &read))
        state = read;
    return state;
}
