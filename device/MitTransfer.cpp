// The MIT check and synchronisation workers. The base ".med" is only read; every read of it
// is bounded by the file's size. The waits for the printer go through the clock seam in whole
// seconds so that the bar moves once a second.
#include "device/MitTransfer.h"

#include "device/AdminSession.h"
#include "device/DeletedIdList.h"

#include "base/ByteReader.h"
#include "base/WorkerBody.h"
#include "mediadata/clip/MedFileHeader.h"

#include "classlib/Seams.h"
#include "base/ResultCodes.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// These are byte offsets into the MIT head, except kEntryKind, which is an offset inside one media
// entry. The media count and the version are 16-bit big-endian values, while the two kind counts
// are single bytes. Bytes 0 and 1 of the head hold the checksum.
constexpr size_t kHeadMitId = 2;
constexpr size_t kHeadMitRevision = 3;
constexpr size_t kHeadMediaCount = 34;
constexpr size_t kHeadKindOneCount = 36;
constexpr size_t kHeadOtherKindCount = 37;
constexpr size_t kHeadVersion = 40;
constexpr size_t kEntryKind = 380;
// This is a size in bytes, not a number of entries: 128 slots of 5,880 bytes make 752,640.
constexpr uint32_t kMitEntries = 128 * kMitEntrySize;

void Move(PrinterTransferContext* c, int percent) {
    if (c->progress)
        c->progress->SetProgressPos(percent);
}

// The base ".med": its header, and from the MIT section the head and (when entries is
// given) the 752,640 bytes of entries. False when the file is short or the section lies
// outside it.
bool ReadBaseMed(const CString& path, uint8_t* header, uint8_t* head, uint8_t* entries) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // ReadFile also succeeds when it reaches the end of the file early, so a read counts only when
    // the full number of bytes arrived.
    auto readAt = [file](uint64_t at, void* into, DWORD count) {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(at);
        DWORD got = 0;
        return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) &&
               ReadFile(file, into, count, &got, nullptr) && got == count;
    };
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file, &size) && readAt(0, header, MedFileHeader::kSize);
    if (ok) {
        // The offset comes from the file and may be as large as 0xFFFFFFFF. The sum is made in 64
        // bits so that it cannot wrap and slip under the size test.
        const uint64_t offset = LoadU32LE(header + MedFileHeader::kMitOffset);
        const uint64_t needed = offset + kMitHeadSize + (entries ? kMitEntries : 0);
        ok = needed <= static_cast<uint64_t>(size.QuadPart) && readAt(offset, head, kMitHeadSize) &&
             (!entries || readAt(offset + kMitHeadSize, entries, kMitEntries));
    }
    CloseHandle(file);
    return ok;
}

// Parsing stops at the first character that is not a hexadecimal digit, and text without digits
// gives 0. "1A" gives 26. The callers compare the value with a single head byte, so anything above
// 0xFF never matches.
uint32_t ParseMitId(IMitTransferModel* model) {
    const CString text = model->MitIdText();
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
}

uint16_t Version(const uint8_t* head) {
    return LoadU16BE(head + kHeadVersion);
}

// Ticks whole seconds, moving the bar before each to 5 + (t * 90) / total.
void Tick(PrinterTransferContext* c, int count, int& t, int total) {
    // t belongs to the caller and runs on from one call to the next, so the bar continues through
    // several waits. With a total of 30, the tick at t = 10 shows 5 + 900 / 30 = 35.
    for (int i = 0; i < count; ++i) {
        Move(c, total > 0 ? 5 + (t * 90) / total : 5);
        Seams().Sleep(1000);
        ++t;
    }
}

// Without a list no medium counts as known, so each printer medium that was not deleted is merged.
bool Listed(const MediaList* list, uint32_t mediaId) {
    if (!list)
        return false;
    for (const MediaEntry& entry : *list)
        if (entry.mediaId == mediaId)
            return true;
    return false;
}

bool Deleted(const CArray<uint32_t, uint32_t>& ids, uint32_t mediaId) {
    for (INT_PTR i = 0; i < ids.GetSize(); ++i)
        if (ids[i] == mediaId)
            return true;
    return false;
}

// The wait after a whole MIT was sent, as the "UpdateTime" values shape it.
int WaitForVersion(PrinterTransferContext* c, CCommunicatePrinter& device, const CVLRInfoMgr& info,
                   uint16_t version) {
    // Success here means only that the image was sent; the printer's version is not read back.
    if (c->target->skipWait) {
        Move(c, 95);
        return 0;
    }
    // The sign test matters: a negative value cast to DWORD would become an enormous wait.
    if (info.UpdateWaitAfterSend > 0)
        Seams().Sleep(static_cast<DWORD>(info.UpdateWaitAfterSend) * 1000);
    uint8_t head[kMitHeadSize];
    // A failed read is not an error at this point. It counts as "not current yet" and leads to the
    // polling below.
    const bool current = device.GetMediaEditorHeadInfo(head) == 0 && Version(head) == version;
    if (current) {
        // A count of 0 or less (no "UpdateTime" at all) has no ticks to divide the bar into.
        const int ticks = info.UpdateWaitWhenCurrent;
        if (ticks > 0) {
            // Integer division keeps the bar below 95: 7 ticks give steps of 12 and end at 77.
            // Above 90 ticks the step is 0 and the bar rests at 5 until the end.
            const int step = 90 / ticks;
            for (int i = 0; i < ticks; ++i) {
                Move(c, 5 + i * step);
                Seams().Sleep(1000);
            }
        }
        Move(c, 95);
        return 0;
    }
    const int before = info.UpdateWaitBeforeQuery;
    const int interval = info.UpdateQueryInterval;
    const int queries = info.UpdateQueryCount;
    // One interval is counted per query, but none follows the last query. With 10 seconds before,
    // an interval of 5 and 4 queries, the total is 30 while at most 25 ticks run, so the bar
    // reaches 77 before it jumps to 95.
    const int total = before + interval * queries;
    int t = 0;
    Tick(c, before, t, total);
    if (queries < 0)
        return kResultOtherMitVersion;
    for (int q = 0; q < queries; ++q) {
        if (device.GetMediaEditorHeadInfo(head) == 0 && Version(head) == version) {
            Move(c, 95);
            return 0;
        }
        if (q + 1 < queries)
            Tick(c, interval, t, total);
    }
    return kResultUpdateNotConfirmed;
}

int Check(PrinterTransferContext* c) {
    PrinterTransferTarget* target = c->target;
    if (!target || !target->device || !target->model)
        return kResultInvalidArgument;
    Move(c, 0);
    // Cleared before anything can fail below, so an error never leaves an old "differs" answer
    // behind.
    c->versionDiffers = 0;
    uint8_t header[MedFileHeader::kSize], base[kMitHeadSize];
    if (!ReadBaseMed(target->model->BaseMedPath(), header, base, nullptr))
        return kResultMediaFileInvalid;
    CCommunicatePrinter& device = *target->device;
    AdminSession session(device);
    if (!session.IsOpen())
        return kResultConnectFailed;
    uint8_t printer[kMitHeadSize];
    const int read = device.GetMediaEditorHeadInfo(printer);
    // Only the head is needed from the printer, so the session ends before the comparisons.
    session.Close();
    if (read != 0)
        return kResultConnectFailed;
    if (ParseMitId(target->model) != printer[kHeadMitId])
        return kResultOtherModel;
    // The base file's checksum is compared with the printer's version because Sync stamps that
    // checksum into the version field of what it sends.
    c->versionDiffers = Version(printer) != LoadU16BE(base) ? 1 : 0;
    return 0;
}

int Sync(PrinterTransferContext* c, CCommunicatePrinter& device) {
    PrinterTransferTarget* target = c->target;
    uint8_t header[MedFileHeader::kSize], head[kMitHeadSize];
    std::vector<uint8_t> entries;
    try {
        entries.resize(kMitEntries);
    } catch (const std::bad_alloc&) {
        return kResultMediaFileInvalid;
    }
    // The file is read before the session opens, so an unusable base file fails without contacting
    // the printer.
    if (!ReadBaseMed(target->model->BaseMedPath(), header, head, entries.data()))
        return kResultMediaFileInvalid;
    AdminSession session(device);
    if (!session.IsOpen())
        return kResultUpdateCommunication;
    uint8_t printer[kMitHeadSize];
    if (device.GetMediaEditorHeadInfo(printer) != 0)
        return kResultUpdateCommunication;
    // A result of 0 skips both the firmware test and the MIT revision test.
    if (device.GetFirmwareCheck() != 0) {
        const int firm = device.GetFirmVersion();
        // This must come before the cast below, which would turn -1 into 0xFFFFFFFF and let it
        // pass as a very new firmware.
        if (firm == -1)
            return kResultUpdateCommunication;
        if (static_cast<uint32_t>(firm) < LoadU32LE(header + MedFileHeader::kMinFirmVersion))
            return kResultOldFirmware;
        if (head[kHeadMitRevision] < printer[kHeadMitRevision])
            return kResultMitFormatLevel;
    }
    if (ParseMitId(target->model) != printer[kHeadMitId])
        return kResultOtherModel;

    // Keep this value in a variable: the first two bytes are rewritten low byte first before
    // sending. A checksum of 0x1234 ends up as 34 12 at offset 0 and 12 34 at offset 40.
    const uint16_t checksum = LoadU16BE(head);
    StoreU16BE(head + kHeadVersion, checksum);
    if (Version(printer) == checksum) {
        Move(c, 60);
        return 0;
    }

    Move(c, 3);
    MitMediaRecordList records;
    if (device.GetMitMediaInfo(records) == -1)
        return kResultUpdateCommunication;
    CArray<uint32_t, uint32_t> deleted;
    // A missing list is treated as an empty one; other failures stop the work before anything is
    // sent.
    const int list = target->model->ReadDeletedIds(deleted);
    if (list == kResultNoDeletedIdList)
        deleted.RemoveAll();
    else if (list != 0)
        return list;

    // The printer's media that the computer does not know go into the free slots. When they
    // do not all fit, sending the image would delete the rest from the printer: nothing is
    // sent and the caller hears that the list is full.
    std::vector<uint32_t> unknown;
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        const uint32_t id = records[i].mediaId;
        if (!Listed(target->mediaList, id) && !Deleted(deleted, id))
            unknown.push_back(id);
    }
    // The base's media count is also the index of the first free slot. With 120 base media, 7
    // unknown ones fill slots 120 to 126, and an eighth is refused. The test also keeps the copies
    // below inside the entries buffer.
    uint32_t slot = LoadU16BE(head + kHeadMediaCount);
    if (slot + unknown.size() > kMitMergeSlotLimit)
        return kResultMediaListFull;
    uint32_t users = 0, kindOne = 0;
    for (uint32_t id : unknown) {
        uint8_t* entry = entries.data() + static_cast<size_t>(slot) * kMitEntrySize;
        std::vector<uint8_t> definition(kMitEntrySize, 0);
        // A failure here abandons the whole merge. Only the local image has changed by then, so
        // the printer keeps its old MIT.
        const int appointed = device.AppointMediaType(id, definition.data());
        if (appointed != 0)
            return appointed;
        std::memcpy(entry, definition.data(), kMitEntrySize);
        ++slot;
        if (LoadU32BE(definition.data() + kEntryKind) == 0)
            ++users;
        else
            ++kindOne;
    }
    head[kHeadOtherKindCount] = static_cast<uint8_t>(head[kHeadOtherKindCount] + users);
    head[kHeadKindOneCount] = static_cast<uint8_t>(head[kHeadKindOneCount] + kindOne);
    // The total is rebuilt from the two kind counts just raised, not taken from slot. Counts of 30
    // and 20 with 2 and 1 added give 32 + 21 = 53.
    StoreU16BE(head + kHeadMediaCount,
               static_cast<uint16_t>(head[kHeadKindOneCount] + head[kHeadOtherKindCount]));
    // The printer takes the checksum field low byte first; the version carries the same
    // value big-endian, and it is what the printer reports back.
    StoreU16LE(head, checksum);

    if (device.SendHeadInfoJob(head, entries.data()) != 0)
        return kResultUpdateCommunication;
    Move(c, 5);
    return WaitForVersion(c, device, *target->info, checksum);
}

} // namespace

unsigned __stdcall CheckMitThreadProc(void* context) {
    PrinterTransferContext* c = static_cast<PrinterTransferContext*>(context);
    if (!c)
        return kResultInvalidArgument;
    c->result = RunWorkerBody(kWorkerFault, [c] { return Check(c); });
    return static_cast<unsigned>(c->result);
}

unsigned __stdcall SyncMitThreadProc(void* context) {
    PrinterTransferContext* c = static_cast<PrinterTransferContext*>(context);
    if (!c)
        return kResultInvalidArgument;
    Move(c, 0);
    PrinterTransferTarget* target = c->target;
    // This result stands when the target or one of its needed pointers is null. The media list is
    // not tested because Listed accepts null.
    int result = 184;
    if (target && target->device && target->model && target->info) {
        result = RunWorkerBody(kWorkerFault, [&] { return Sync(c, *target->device); });
    }
    // Only success fills the bar; after a failure it stays where the work stopped.
    if (result == 0)
        Move(c, 100);
    c->result = result;
    return static_cast<unsigned>(result);
}

CString PrinterModelTransfer::BaseMedPath() {
    return m_model.ModelDataPath(kModelBaseMed);
}

CString PrinterModelTransfer::MitIdText() {
    return m_model.GetInfo().GetValue(kPrnMitId);
}

int PrinterModelTransfer::ReadDeletedIds(CArray<uint32_t, uint32_t>& ids) {
    return ReadDeletedIdList(m_model, &ids);
}
