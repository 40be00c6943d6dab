// The job operations of the device object: the two media-definition jobs (one medium, the
// whole MIT), the raw job of a finished job file, and the wait for this computer's jobs in
// the printer's job list. Every job is opened, sent and closed here; a job that was opened
// is closed on every path, and the wait is bounded in time and in failed polls.
#include "device/CommunicatePrinter.h"
#include "device/NdxRequest.h"
#include "device/PrinterState.h"

#include "base/ByteReader.h"
#include "base/MemoryUtil.h"

#include "classlib/Seams.h"
#include "base/ResultCodes.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

namespace {

const char kJobNameOneMedium[] = "CustomMedia::1";
const char kJobNameWholeMit[] = "MediaE";
const char kOwner[] = "Vellora desk app";
const char kUel[] = "\033%-12345X";
const char kEnterVela[] = "\033%0A";
const char kReset[] = "\033E";

constexpr uint32_t kStreamReserve = 16485;
// Counts the bytes between the length command and the reset: 4 for the kind, 16 for the version
// and three 32-bit values, then the entry. With an entry of 5,880 bytes the command reads "ESC
// $b5900W". A field added to the stream must be added here too.
constexpr uint32_t kOneMediumPayload = 4 + 16 + kMitEntrySize;
constexpr uint32_t kWholeMitEntries = 128 * kMitEntrySize;
constexpr uint32_t kWholeMitPayload = 4 + kMitHeadSize + kWholeMitEntries;
// The data packet the job sends: the wrapper's largest less one byte, 65,513 stream bytes.
constexpr uint32_t kDataPacketSize = 0xFFFE;
constexpr uint32_t kRawPiece = 0xFFFF;

// Job states the wait interprets; every other number is the printer's own business.
constexpr int32_t kJobStatusAborted = 10;
constexpr int32_t kJobStatusCancelled = 11;
constexpr int32_t kJobStatusEnded = 15;
constexpr int32_t kJobStatusEndedWithReason = 16;
constexpr int32_t kJobReasonDone = 35;
constexpr int32_t kJobReasonNoMedium = 11;

// Chooses how BuildJobHeader encodes its texts. A language that gets UCS-2 here needs its own case
// in CodePageOf as well, or its texts are converted with the system's code page.
int StringSetOf(int language) {
    if (language == kUiLanguageJapanese)
        return kStringSetShiftJis;
    if (language == kUiLanguageChinese || language == kUiLanguageKorean ||
        language == kUiLanguageRussian)
        return kStringSetUcs2;
    return kStringSetLatin1;
}

int CodePageOf(int language) {
    switch (language) {
    case kUiLanguageChinese:
        return 936;
    case kUiLanguageKorean:
        return 949;
    case kUiLanguageRussian:
        return 1251;
    default:
        // ToUtf16Be takes 0 as the system's ANSI code page.
        return 0;
    }
}

// A text field of the header in UTF-16 big-endian; asked for its size first so that a
// text that does not fit leaves the field empty rather than cut inside a character.
void PutUtf16Field(int codePage, const char* text, uint8_t (&field)[40]) {
    int32_t size = 0;
    // The sizing call reports kJobWrapDidNotFit even when all is well, so its result is ignored
    // and size decides. Text that cannot be converted leaves size at 0 and the field untouched.
    // "CustomMedia::1" has 14 characters and needs 28 of the 40 bytes.
    ToUtf16Be(codePage, text, nullptr, &size);
    if (size > 0 && size <= static_cast<int32_t>(sizeof field))
        ToUtf16Be(codePage, text, field, &size);
}

void PutTextField(const char* text, uint8_t (&field)[40]) {
    const size_t length = std::strlen(text);
    // Up to 39 characters are copied with their NUL; a text of 40 or more fills the field and has
    // no terminator.
    std::memcpy(field, text, length < sizeof field ? length + 1 : sizeof field);
}

bool AppendText(ByteBuffer& buffer, const char* text) {
    return buffer.Append(text, -1) == 0;
}

bool AppendU32BE(ByteBuffer& buffer, uint32_t value) {
    uint8_t bytes[4];
    StoreU32BE(bytes, value);
    return buffer.Append(bytes, 4) == 0;
}

// "ESC $b<n>W" with the count of the bytes that follow up to "ESC E".
bool AppendLength(ByteBuffer& buffer, uint32_t count) {
    char command[32];
    std::snprintf(command, sizeof command, "\033$b%uW", static_cast<unsigned>(count));
    return AppendText(buffer, command);
}

} // namespace

// Unlike the send operations it returns 1 for success. A filled header then belongs to the caller,
// who must hand it to JobWrapRelease.
int BuildJobHeader(JobWrapHeader* header, int slot7, int uiLanguage) {
    if (!header)
        return 0;
    // Cleared before JobWrapCreate so that whatever that call sets up survives. Text fields that
    // are later left unfilled rely on this too.
    std::memset(header, 0, sizeof *header);
    if (JobWrapCreate(header) != 0)
        return 0;
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_s(&local, &now);

    const char* jobName = slot7 ? kJobNameOneMedium : kJobNameWholeMit;
    const int stringSet = StringSetOf(uiLanguage);
    header->jobStringSet = static_cast<int16_t>(stringSet);
    if (stringSet == kStringSetUcs2) {
        const int codePage = CodePageOf(uiLanguage);
        PutUtf16Field(codePage, jobName, header->jobName);
        PutUtf16Field(codePage, kOwner, header->jobOwner);
        PutUtf16Field(codePage, kOwner, header->documentOwner);
        header->documentOwnerStringSet = kStringSetUcs2;
    } else {
        // The names are copied byte for byte, which suits both remaining string sets because they
        // contain only plain ASCII characters.
        PutTextField(jobName, header->jobName);
        PutTextField(kOwner, header->jobOwner);
        PutTextField(kOwner, header->documentOwner);
        header->documentOwnerStringSet = kStringSetAscii;
    }
    header->priority = 4;
    header->dateMode = 2;
    header->day = static_cast<int16_t>(local.tm_mday);
    // tm_mon counts from 0 and tm_year from 1900, so January arrives as 0 and is stored as 1.
    header->month = static_cast<int16_t>(local.tm_mon + 1);
    header->year = static_cast<int16_t>(local.tm_year + 1900);
    header->hour = static_cast<int16_t>(local.tm_hour);
    header->minute = static_cast<int16_t>(local.tm_min);
    header->second = static_cast<int16_t>(local.tm_sec);
    header->value2007 = 1;
    header->jobKind = 1;
    return 1;
}

// Builds the whole stream in memory before a job is opened, so a failed append leaves nothing at
// the printer. entry must point to kMitEntrySize bytes. The 1 handed to SendMediaDefinition
// selects the job name for one medium.
int CCommunicatePrinter::SendMediaInfoJob(const uint8_t* entry, uint8_t mitLayoutId, int32_t mode) {
    // A null entry would be read for 5,880 bytes: it is refused like a missing session.
    if (!entry || !m_library.IsBound() || !HasAddress() || !IsAdminOpen())
        return kResultPrinterWrite;
    ByteBuffer stream;
    const uint8_t kind[4] = {0x09, mitLayoutId, 0x00, 0x00};
    const uint8_t version[4] = {0x00, 0x01, 0x00, 0x00};
    // The chain stops at the first append that fails. Its order is the wire format: what stands
    // between AppendLength and the reset must add up to kOneMediumPayload.
    const bool built = stream.Reserve(kStreamReserve) == 0 && AppendText(stream, kUel) &&
                       AppendText(stream, kEnterVela) && AppendLength(stream, kOneMediumPayload) &&
                       stream.Append(kind, 4) == 0 && stream.Append(version, 4) == 0 &&
                       AppendU32BE(stream, 1) && AppendU32BE(stream, mode ? 2 : 1) &&
                       AppendU32BE(stream, kMitEntrySize) &&
                       stream.Append(entry, kMitEntrySize) == 0 && AppendText(stream, kReset) &&
                       AppendText(stream, kUel);
    if (!built)
        return kResultPrinterWrite;
    return SendMediaDefinition(stream.data, stream.length, 1);
}

// Same framing as SendMediaInfoJob, but the payload is the head followed by the entries, without
// version or count fields. entries must hold all 128 of them, used or not, because the length is
// fixed.
int CCommunicatePrinter::SendHeadInfoJob(const uint8_t* head, const uint8_t* entries) {
    if (!head || !entries || !m_library.IsBound() || !HasAddress() || !IsAdminOpen())
        return kResultPrinterWrite;
    ByteBuffer stream;
    // Byte 2 of the head goes where SendMediaInfoJob puts mitLayoutId.
    const uint8_t kind[4] = {0x04, head[2], 0x00, 0x00};
    const bool built = stream.Reserve(kStreamReserve) == 0 && AppendText(stream, kUel) &&
                       AppendText(stream, kEnterVela) && AppendLength(stream, kWholeMitPayload) &&
                       stream.Append(kind, 4) == 0 && stream.Append(head, kMitHeadSize) == 0 &&
                       stream.Append(entries, static_cast<int>(kWholeMitEntries)) == 0 &&
                       AppendText(stream, kReset) && AppendText(stream, kUel);
    if (!built)
        return kResultPrinterWrite;
    return SendMediaDefinition(stream.data, stream.length, 0);
}

// Wraps a finished stream as start packets, data packets and end packets of one job. Once the job
// is open no path returns early: a failure clears ok, the later stages are skipped, and control
// still reaches the close and the release. The stream is borrowed from the caller's ByteBuffer,
// which must live until this returns.
int CCommunicatePrinter::SendMediaDefinition(const uint8_t* stream, uint32_t length, int slot7) {
    JobWrapHeader header;
    if (BuildJobHeader(&header, slot7, m_uiLanguage) == 0)
        return kResultPrinterWrite;
    NdxJob job = nullptr;
    if (Api().NDX_JobOpen(&job, m_address, 0, 0) != 0) {
        JobWrapRelease(&header);
        return kResultPrinterWrite;
    }
    bool ok = true;
    // Job start: every packet before the data in one send.
    {
        // The first call has no buffer and only asks for the size; its result is not looked at,
        // since a size still 0 is taken as failure. The end packets are built the same way.
        uint32_t size = 0;
        JobWrapBuildStart(&header, nullptr, &size);
        std::vector<uint8_t> packets;
        ok = size > 0;
        if (ok) {
            packets.resize(size);
            ok = JobWrapBuildStart(&header, packets.data(), &size) == 0 &&
                 m_library.SendAll(job, packets.data(), &size, 0, nullptr) == 0;
        }
    }
    // Data: packets of at most 65,534 bytes until the wrapper has taken the whole stream.
    if (ok) {
        uint32_t size = 0;
        JobWrapSplitData(&header, nullptr, nullptr, nullptr, &size, 0);
        if (size > kDataPacketSize)
            size = kDataPacketSize;
        std::vector<uint8_t> packet(size);
        const uint8_t* at = stream;
        uint32_t remaining = length;
        int split = 0;
        // The splitter gets at and remaining by address and moves them through the stream,
        // answering kJobWrapMoreData while bytes are left and 0 with the last packet. A stream for
        // one medium fits in one packet, so the loop then runs once.
        do {
            size = kDataPacketSize;
            split = JobWrapSplitData(&header, &at, &remaining, packet.data(), &size, 1);
            ok = (split == 0 || split == kJobWrapMoreData) &&
                 m_library.SendAll(job, packet.data(), &size, 0, nullptr) == 0;
        } while (ok && split == kJobWrapMoreData);
    }
    // End packets go out only after the whole stream was accepted; a broken job is closed without
    // them.
    if (ok) {
        uint32_t size = 0;
        JobWrapBuildEnd(&header, nullptr, &size);
        std::vector<uint8_t> packets;
        ok = size > 0;
        if (ok) {
            packets.resize(size);
            ok = JobWrapBuildEnd(&header, packets.data(), &size) == 0 &&
                 m_library.SendAll(job, packets.data(), &size, 0, nullptr) == 0;
        }
    }
    // The printer takes the job only at its close: a close that failed sent nothing.
    if (Api().NDX_JobClose(job, 0, 0) != 0)
        ok = false;
    JobWrapRelease(&header);
    return ok ? 0 : 152;
}

// Sends bytes that are already a complete job, so no wrapper header is involved, and no admin
// session is required. Size 0 is allowed with null bytes: the job is opened and closed with
// nothing sent. Any failure is -1, not one of the result codes.
int CCommunicatePrinter::SendRawJob(uint32_t size, const uint8_t* bytes) {
    if (!m_library.IsBound() || !HasAddress() || (size && !bytes))
        return -1;
    NdxJob job = nullptr;
    if (Api().NDX_JobOpen(&job, m_address, 0, 0) != 0)
        return -1;
    bool ok = true;
    uint8_t lastPiece = 0;
    uint32_t sent = 0;
    int32_t scratch = 0;
    while (ok && sent < size) {
        const uint32_t remaining = size - sent;
        uint32_t piece = remaining < kRawPiece ? remaining : kRawPiece;
        // The flag is raised for a piece shorter than 65,535 bytes: 100,000 bytes go out as 65,535
        // with flag 0 and 34,465 with flag 1.
        if (remaining < kRawPiece)
            lastPiece = 1;
        ok = m_library.SendAll(job, bytes + sent, &piece, lastPiece, &scratch) == 0;
        // piece was passed by address, so the sum uses the value SendAll left in it.
        sent += piece;
    }
    if (Api().NDX_JobClose(job, 0, 0) != 0)
        ok = false;
    return ok ? 0 : -1;
}

namespace {

const char kJobList[] = "qelvo.JobList";
const char kClientJobId[] = "qelvo.ClientJobIDData";
const char kJobCount[] = "qelvo.JobHandleCount";
const char kJobStatus[] = "qelvo.JobStatus";
const char kJobReason[] = "qelvo.JobReason";
const char kPrinterState[] = "qelvo.PrinterStateAndReason";
// The computer name stands NUL-terminated from this byte of a client job id.
constexpr uint32_t kClientNameOffset = 16;

// True when the block names this computer. The name is read only inside the block: a
// block without a terminator ends the name at its last byte.
bool NamesComputer(const std::vector<uint8_t>& block, const char* computer, size_t length) {
    if (block.size() <= kClientNameOffset)
        return false;
    const char* text = reinterpret_cast<const char*>(block.data()) + kClientNameOffset;
    const size_t room = block.size() - kClientNameOffset;
    // Comparing the lengths first keeps a computer named PC1 from claiming the jobs of PC10.
    // Letter case counts.
    return strnlen(text, room) == length && std::memcmp(text, computer, length) == 0;
}

} // namespace

// Polls the job list until no job of this computer is left, a job ends with a verdict, or a bound
// is hit. 0 means the jobs are done, 9 that one was aborted or cancelled, 10 that one ended for
// another reason, 11 that the printer stopped. The tray alias changes how an ended job is judged.
// The call blocks its thread, sleeping between polls.
int CCommunicatePrinter::WaitForJobs(int32_t*, int32_t*, uint16_t trayAlias,
                                     JobWaitProgress* progress, const JobWaitControl* control) {
    char computer[256] = {};
    DWORD computerLength = 255;
    // 255 is one less than the array, so the terminator written at computerLength below stays
    // inside it.
    if (!GetComputerNameA(computer, &computerLength))
        computerLength = 0;
    computer[computerLength] = 0;
    // Starts from where the bar stands, so that the steps added below never pull it back to zero.
    int position = progress && progress->window ? progress->window->GetProgressPos() : 0;
    // A wait that cannot ask the printer has not seen the jobs end.
    if (!m_library.IsBound() || !HasAddress() || !IsAdminOpen())
        return kResultPrinterWrite;

    const NdxEntryPoints& api = Api();
    NdxRequest request(api, m_admin);
    // The attributes are named once, before the response is created; each round then repeats the
    // same request through Get.
    if (!request.CreateRequest() || !request.Ask(kPrinterState, kNdxTypeSInt32) ||
        !request.AskMember(kJobList, kClientJobId, kNdxTypeDataArray) ||
        !request.AskMember(kJobList, kJobCount, kNdxTypeSInt32) ||
        !request.AskMember(kJobList, kJobStatus, kNdxTypeSInt32Array) ||
        !request.AskMember(kJobList, kJobReason, kNdxTypeSInt32Array) || !request.CreateResponse())
        return kResultPrinterWrite;

    const DWORD limit =
        control && control->timeLimitMs ? control->timeLimitMs : kJobWaitDefaultLimitMs;
    const DWORD started = Seams().GetTickCount();
    int failedPolls = 0;
    int result = 0;
    for (;;) {
        bool done = false;
        bool readFailed = false;
        if (!request.Get()) {
            readFailed = true;
        } else {
            int32_t count = 0;
            // An answer without a job count is treated like an empty list. result is still 0 at
            // this point, because a non-zero one leaves the loop at the end of its round.
            if (!request.GetMemberSInt32(kJobList, kJobCount, &count) || count <= 0)
                return result;
            std::vector<int32_t> mine;
            bool lastElementFailed = false;
            NdxArray ids = nullptr;
            if (!request.GetMemberArray(kJobList, kClientJobId, &ids)) {
                readFailed = true;
            } else {
                // The count comes from the printer: never walk past the array it sent,
                // and take the elements it promised but left out as failed reads.
                const int32_t sent = api.NDX_ArrayGetCount(ids);
                // With 5 jobs counted and 3 ids sent the walk covers 3 and the round is marked as
                // failed below; with 2 counted and 4 sent it covers 2.
                const int32_t walk = sent < 0 ? 0 : (sent < count ? sent : count);
                for (int32_t i = 0; i < walk; ++i) {
                    uint32_t size = 0;
                    std::vector<uint8_t> block;
                    // Each id is read in two calls, size first, and the block is cut to the bytes
                    // that really arrived.
                    lastElementFailed = api.NDX_ArrayGetData(ids, i, nullptr, &size) != 0;
                    if (!lastElementFailed) {
                        block.resize(size);
                        uint32_t read = size;
                        lastElementFailed =
                            api.NDX_ArrayGetData(ids, i, block.data(), &read) != 0 || read > size;
                        if (!lastElementFailed)
                            block.resize(read);
                    }
                    // The position is kept, not the id, because the status and reason arrays are
                    // read at the same index.
                    if (!lastElementFailed && NamesComputer(block, computer, computerLength))
                        mine.push_back(i);
                }
                api.NDX_ArrayDispose(ids);
                if (walk < count)
                    lastElementFailed = true;

                done = mine.empty();
                const int32_t mineCount = static_cast<int32_t>(mine.size());
                if (progress && progress->window && mineCount != progress->lastCount) {
                    // The bar moves only when the number of jobs changes. The test comes before
                    // the step, so 85 with a step of 10 goes to 95 and then stays.
                    if (position < 90) {
                        position += progress->step;
                        progress->window->SetProgressPos(position);
                    }
                    progress->lastCount = mineCount;
                }
                if (done)
                    return result;

                NdxArray statuses = nullptr, reasons = nullptr;
                // When the flag is set no status is fetched: the round gives no verdict and the
                // jobs are looked at again in the next poll.
                const bool haveStatuses =
                    !lastElementFailed && request.GetMemberArray(kJobList, kJobStatus, &statuses);
                const bool haveReasons =
                    haveStatuses && request.GetMemberArray(kJobList, kJobReason, &reasons);
                if (haveReasons) {
                    int32_t status = 0, reason = 0;
                    bool reading = true;
                    for (int32_t index : mine) {
                        // After a failed read the values of the job before stay in place. They
                        // gave no verdict then and give none now, so the remaining jobs cannot
                        // decide this round.
                        if (reading) {
                            int32_t s = 0, r = 0;
                            reading = api.NDX_ArrayGetSInt32(statuses, index, &s) == 0 &&
                                      api.NDX_ArrayGetSInt32(reasons, index, &r) == 0;
                            if (reading) {
                                status = s;
                                reason = r;
                            }
                        }
                        // The first of this computer's jobs found in a final state settles the
                        // round; those behind it are not examined.
                        if (status == kJobStatusAborted || status == kJobStatusCancelled) {
                            result = 9;
                            break;
                        }
                        if (status == kJobStatusEnded || status == kJobStatusEndedWithReason) {
                            // A job done with tray alias 201 ends the wait at once. With another
                            // alias result stays 0 and polling goes on until the job has left the
                            // list. A missing medium is tolerated in the same way for aliases 18
                            // and 19, and is a 10 for the rest.
                            if (reason == kJobReasonDone) {
                                result = 0;
                                done = trayAlias == 201;
                            } else if (reason == kJobReasonNoMedium &&
                                       (trayAlias == 18 || trayAlias == 19)) {
                                result = 0;
                            } else {
                                result = 10;
                            }
                            break;
                        }
                    }
                }
                // The breaks above leave only the loop over the jobs, so both arrays are given
                // back whatever the verdict.
                if (statuses)
                    api.NDX_ArrayDispose(statuses);
                if (reasons)
                    api.NDX_ArrayDispose(reasons);
            }
            int32_t state = 0;
            // A stopped printer outranks what the jobs said: 11 is returned even if this round had
            // just found 9 or 10. A state that cannot be read is ignored.
            if (request.GetSInt32(kPrinterState, &state) &&
                PrinterStateOf(state) == kPrinterStateStopped)
                return 11;
        }
        if (done)
            return result;
        // A job's verdict is given after one more pause, as the printer's own clients do;
        // only a wait that is still open is bounded here.
        if (result == 0) {
            // One readable poll resets the count. Ten failures in a row include nine pauses of 3
            // seconds, so giving up takes at least 27 seconds.
            failedPolls = readFailed ? failedPolls + 1 : 0;
            if (failedPolls >= kJobWaitMaxFailedPolls)
                return kResultPrinterWrite;
            // Looked at once per round, so a cancel can wait for a full pause and the next request
            // before it takes effect.
            if (control && control->cancel && *control->cancel)
                return kResultCancelled;
            // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
            // 0x100 is 0x200, or 512 ms.
            if (Seams().GetTickCount() - started >= limit)
                return kResultPrinterWrite;
        }
        Seams().Sleep(kJobWaitPollIntervalMs);
        // Only 9 or 10 gets here. The block above is skipped for them, so neither a cancel nor the
        // time limit replaces a verdict already found.
        if (result != 0)
            return result;
    }
}
