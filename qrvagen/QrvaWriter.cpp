/*
 * Builds a print job as a sequence of big-endian packets and writes it through one JobOutput.
 * Setup turns the job items into ready attribute bytes, QRVA_WriteJobPackets sends them in the
 * fixed order of version 1 or 2, QRVA_WriteData gathers the stream into data packets, and
 * QRVA_FinishJob sends the remainder and the end packets. QRVA_CloseJob comes last, as it releases
 * the buffer and the output. All of them work on the single global `g_job` without a lock, so one
 * job is handled at a time.
 */
#include "qrvagen/QrvaWriter.h"

#include "qrvagen/JobOutput.h"
#include "qrvagen/WriterMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace {

// Opcodes of the packets this writer builds.
enum : uint16_t {
    kOpJobStart = 17,
    kOpJobEnd = 19,
    kOpJobAttribute = 18,
    kOpBinderStart = 20,
    kOpBinderAttribute = 21,
    kOpBinderEnd = 22,
    kOpDocumentStart = 23,
    kOpDocumentAttribute = 24,
    kOpDocumentEnd = 25,
    kOpData = 26,
    kOpMethod = 29,
    kOpJobAttributesCombined = 107,
};

// One entry of the job attribute table: written only once its item was given.
struct Attr {
    bool present = false;
    std::vector<uint8_t> value;
    void Set(std::vector<uint8_t> v) {
        present = true;
        value = std::move(v);
    }
};

// Everything one job needs between setup and close. The attributes hold bytes already encoded for
// the file, so the packet writers only choose order and ids. Some are sent by one version only:
// `jobImpressions` goes with version 1, `col` with version 2.
struct JobState {
    int version = 1;
    Attr jobName, jobOwner, jobClientId, panelMessage, jobTime, jobImpressions, tray, medium,
        mediumTypeEx, quality, mediumCuttingType, inkDryingType, inkDryingTime;
    // Media edits (method 0x4006) by sub-id.
    Attr pageInkDryingTime, bandInkDryingTime, rollMediaTopBlank, rollMediaBottomBlank,
        paperThickness, printingSuction, cuttingSpeed, headHeight;
    Attr jobCreatorId, calibration, setPathMode, jobStartExecutionMode, col, jobStartMode,
        clientJobId, jobCopies, qualityOptimizedLevel, headOneWayPrint, plex,
        plexImagePositionAdjustment, jobImpressions2;
    bool setJobOctets = false;
    std::vector<QrvaRawPacket> raw;
    // The next data packet: its head and the byte 0x01 in front, then the VELA stream
    // waiting for it, so a full packet leaves in one write.
    std::vector<uint8_t> buffer;
    // Counts only the stream bytes waiting in `buffer`, without the head and the 0x01 in front of
    // them.
    size_t fill = 0;
    std::unique_ptr<JobOutput> output;
    // Bytes handed to the output so far; attribute 2006 is worked out from it in QRVA_FinishJob.
    uint64_t byteCount = 0;
    bool writeFailed = false; // a failed write, kept past the close
};

constexpr size_t kDataHead = kQrvaHeaderSize + 1;

JobState g_job;

// Keeps the low eight bits: 300 becomes 44 and -2 becomes 254.
uint8_t Low(int32_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}

void PutBE16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    PutBE16(out, v >> 16);
    PutBE16(out, v & 0xFFFF);
}

std::vector<uint8_t> Byte(int32_t v) {
    return {Low(v)};
}

std::vector<uint8_t> BE16(int32_t v) {
    std::vector<uint8_t> out;
    PutBE16(out, static_cast<uint32_t>(v) & 0xFFFF);
    return out;
}

std::vector<uint8_t> BE32(int32_t v) {
    std::vector<uint8_t> out;
    PutBE32(out, static_cast<uint32_t>(v));
    return out;
}

// Text attributes: the text cut to 32 characters, with its length first; the "name" kind
// carries the text-kind bytes 00 03 before it.
std::vector<uint8_t> CountedText(const std::string& text, bool withKind) {
    std::vector<uint8_t> out;
    if (withKind) {
        out.push_back(0x00);
        out.push_back(0x03);
    }
    // The cut counts bytes of the string. A 40-byte name with the kind bytes gives 2 + 1 + 32 = 35
    // bytes, and the length byte says 32.
    const size_t n = std::min<size_t>(text.size(), 32);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), text.begin(), text.begin() + n);
    return out;
}

void WriteBytes(const uint8_t* bytes, size_t count) {
    // A short write leaves a job the printer would misread: the job is failed and nothing
    // more goes into the file.
    if (!g_job.output || count == 0 || g_job.output->Failed())
        return;
    g_job.output->Write(bytes, count);
    g_job.byteCount += count;
}

// The length covers what follows the head and is stored in 16 bits, so callers must keep it at
// 65535 or less: 300 is stored as 01 2C. Any bytes of the head beyond the ten listed are zero,
// because the initialiser fills the rest of the array.
void FillHead(uint8_t* head, uint8_t flags, uint16_t opcode, size_t length) {
    const uint8_t h[kQrvaHeaderSize] = {0xCD,
                                        0xCA,
                                        0x10,
                                        flags,
                                        static_cast<uint8_t>(opcode >> 8),
                                        static_cast<uint8_t>(opcode),
                                        0x00,
                                        0x01,
                                        static_cast<uint8_t>(length >> 8),
                                        static_cast<uint8_t>(length)};
    std::memcpy(head, h, sizeof h);
}

// A null block is fine with length 0, since WriteBytes returns before touching it; the end packets
// in QRVA_FinishJob rely on this.
void WritePacket(uint8_t flags, uint16_t opcode, const uint8_t* block, size_t length) {
    uint8_t head[kQrvaHeaderSize];
    FillHead(head, flags, opcode, length);
    WriteBytes(head, sizeof head);
    WriteBytes(block, length);
}

void WritePacket(uint16_t opcode, const std::vector<uint8_t>& block) {
    WritePacket(0x00, opcode, block.data(), block.size());
}

void WriteAttrPacket(uint16_t opcode, uint16_t id, const uint8_t* value, size_t size) {
    std::vector<uint8_t> block;
    PutBE16(block, id);
    // The value is cut to 255 bytes, so the block is never longer than 257 with its id.
    block.insert(block.end(), value, value + std::min<size_t>(size, 255));
    WritePacket(opcode, block);
}

void WriteIfPresent(uint16_t opcode, uint16_t id, const Attr& a) {
    if (a.present)
        WriteAttrPacket(opcode, id, a.value.data(), a.value.size());
}

// Method packet: four zero bytes, the method id, its arguments.
void WriteMethod(uint16_t method, const std::vector<uint8_t>& args) {
    std::vector<uint8_t> block = {0, 0, 0, 0};
    PutBE16(block, method);
    block.insert(block.end(), args.begin(), args.end());
    WritePacket(kOpMethod, block);
}

// Reads the first byte without a size check, so a present attribute must hold at least one byte.
// TakeItems sets these through Byte, which gives exactly one.
void WriteMediaEditIfPresent(uint8_t subId, const Attr& a) {
    if (a.present)
        QRVA_WriteMediaEdit(subId, a.value[0]);
}

// Sends the raw packets of one kind in the order they were given. Their heads were already
// completed by PrepareRawPackets, so the bytes go out as they are.
void WriteRaw(uint16_t type) {
    for (const QrvaRawPacket& p : g_job.raw)
        if (p.type == type)
            WriteBytes(p.bytes.data(), p.bytes.size());
}

// The buffered stream as one data packet, head included, in one write.
void WriteBufferedPacket(uint8_t flags) {
    // The packet length is `fill` + 1 because the 0x01 belongs to the packet's content: 100 stream
    // bytes give length 101. The buffer size must stay at 65534 or less for this to fit the 16-bit
    // field.
    uint8_t* packet = g_job.buffer.data();
    FillHead(packet, flags, kOpData, g_job.fill + 1);
    packet[kQrvaHeaderSize] = 0x01;
    WriteBytes(packet, kDataHead + g_job.fill);
    // Emptied even when the write failed, so that the loop in QRVA_WriteData finds room again and
    // comes to an end.
    g_job.fill = 0;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, which puts the leap day last and makes January and February
    // part of the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    // Rounds down where plain division rounds towards zero: -1 by 86400 gives -1, not 0. Times
    // before 1970 and months below 1 depend on this.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The calendar time of a second count since 1970 (UTC), weekday included.
std::tm CivilFromSeconds(int64_t seconds) {
    // With the day rounded down, `rest` is always 0 to 86399. Second -1 gives day -1 and rest
    // 86399, which is 23:59:59 on 1969-12-31.
    const int64_t days = FloorDiv(seconds, 86400);
    const int64_t rest = seconds - days * 86400;
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The divisions take out the leap days gathered within the 400-year era, so the remaining days
    // divide evenly into years of 365.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are numbered from March here: 0 is March and 10 is January. That is why the lines
    // below add 3 or subtract 9, and why January and February add one to the year.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    std::tm t{};
    t.tm_year = static_cast<int>(yoe + era * 400 + (m <= 2) - 1900);
    t.tm_mon = static_cast<int>(m - 1);
    t.tm_mday = static_cast<int>(d);
    t.tm_hour = static_cast<int>(rest / 3600);
    t.tm_min = static_cast<int>(rest / 60 % 60);
    t.tm_sec = static_cast<int>(rest % 60);
    t.tm_wday = static_cast<int>(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    return t;
}

// The given fields taken as UTC, normalised as a calendar date.
std::tm NormaliseUtc(const QrvaJobItems& it) {
    // Works from a month counted from 0, so months outside 1 to 12 carry into the year. Month 14
    // of 2024 gives 13, which becomes February 2025; month 0 becomes December of the year before.
    int64_t month0 = static_cast<int64_t>(it.JobTimeMonth) - 1;
    int64_t year = static_cast<int64_t>(it.JobTimeYear) + FloorDiv(month0, 12);
    month0 -= FloorDiv(month0, 12) * 12;
    // The day is added to the first of the month as a plain count, so 31 April becomes 1 May and
    // day 0 the last day of the month before.
    const int64_t days = DaysFromCivil(year, month0 + 1, 1) + it.JobTimeDay - 1;
    return CivilFromSeconds(days * 86400 + it.JobTimeHour * 3600 + it.JobTimeMinute * 60 +
                            it.JobTimeSecond);
}

// False when a packet cannot be sent (reported): one without a whole head, or with more
// than its 16-bit length can say, would make the printer misread everything after it, and
// a job without it is not the job the parameter file asks for.
bool PrepareRawPackets(const std::vector<QrvaRawPacket>& packets) {
    g_job.raw.clear();
    for (const QrvaRawPacket& p : packets) {
        if (p.bytes.size() < kQrvaHeaderSize) {
            std::fprintf(QG_Err(), "TOO SMALL RAW-QRVA PACKET!: line %d.\n", p.line);
            return false;
        }
        if (p.bytes.size() - kQrvaHeaderSize > 0xFFFF) {
            std::fprintf(QG_Err(), "TOO LARGE RAW-QRVA PACKET!: line %d.\n", p.line);
            return false;
        }
        // The head is changed in a copy; the caller's packet stays as given.
        QrvaRawPacket q = p;
        const bool method = p.type == kQrvaRawJobMethod || p.type == kQrvaRawBinderMethod ||
                            p.type == kQrvaRawDocumentMethod;
        const size_t length = q.bytes.size() - kQrvaHeaderSize;
        // Opcode and length in the head are overwritten, whatever the packet carried. The three
        // method kinds all go out as opcode 29, and their own type is kept only so that WriteRaw
        // can place them. Other kinds use their type as the opcode.
        q.bytes[4] = 0;
        q.bytes[5] = static_cast<uint8_t>(method ? uint16_t(kOpMethod) : p.type);
        q.bytes[8] = static_cast<uint8_t>(length >> 8);
        q.bytes[9] = static_cast<uint8_t>(length);
        g_job.raw.push_back(std::move(q));
    }
    return true;
}

// Opens the job, the binder and the document in that order and leaves all three open for the data
// packets. Raw packets follow the built-in ones of their level. Items held in `g_job` that have no
// line here, such as `jobCopies` or the raw job methods, are not sent in version 1.
void WriteJobPacketsV1() {
    static const uint8_t jobStart[13] = {0x00, 0x01, 0x11, 0x71, 0x01, 0, 0, 0, 0, 0, 0, 0, 0};
    WritePacket(0x00, kOpJobStart, jobStart, sizeof jobStart);
    WriteIfPresent(kOpJobAttribute, 4, g_job.jobName);
    WriteIfPresent(kOpJobAttribute, 6, g_job.jobOwner);
    WriteIfPresent(kOpJobAttribute, 8, g_job.jobClientId);
    WriteIfPresent(kOpJobAttribute, 9, g_job.jobTime);
    WriteIfPresent(kOpJobAttribute, 2004, g_job.jobImpressions);
    WriteRaw(kQrvaRawJobAttribute);
    WritePacket(kOpBinderStart, {0x00, 0x01, 0x15, 0x59});
    WriteRaw(kQrvaRawBinderAttribute);
    WriteRaw(kQrvaRawBinderMethod);
    WritePacket(kOpDocumentStart, {0x00, 0x01, 0x19, 0x41});
    WriteIfPresent(kOpDocumentAttribute, 2140, g_job.panelMessage);
    static const uint8_t attr46[3] = {0x7B, 0x00, 0x00};
    QRVA_WriteDocumentAttribute(46, attr46, sizeof attr46);
    WriteIfPresent(kOpDocumentAttribute, 2158, g_job.tray);
    WriteIfPresent(kOpDocumentAttribute, 2029, g_job.medium);
    WriteIfPresent(kOpDocumentAttribute, 2214, g_job.mediumTypeEx);
    WriteIfPresent(kOpDocumentAttribute, 2042, g_job.quality);
    WriteIfPresent(kOpDocumentAttribute, 2217, g_job.mediumCuttingType);
    WriteIfPresent(kOpDocumentAttribute, 2218, g_job.inkDryingType);
    // The drying time only goes with drying type 6, which giving the time sets.
    if (g_job.inkDryingType.present && g_job.inkDryingType.value[0] == 6)
        WriteIfPresent(kOpDocumentAttribute, 2219, g_job.inkDryingTime);
    WriteRaw(kQrvaRawDocumentAttribute);
    WriteMediaEditIfPresent(1, g_job.pageInkDryingTime);
    WriteMediaEditIfPresent(2, g_job.bandInkDryingTime);
    WriteMediaEditIfPresent(3, g_job.rollMediaTopBlank);
    WriteMediaEditIfPresent(13, g_job.rollMediaBottomBlank);
    WriteMediaEditIfPresent(6, g_job.paperThickness);
    WriteMediaEditIfPresent(7, g_job.printingSuction);
    WriteMediaEditIfPresent(9, g_job.cuttingSpeed);
    WriteRaw(kQrvaRawDocumentMethod);
}

// Appends id, length and value, and counts only what was appended. A one-byte value 2 for id 240
// becomes 00 F0 00 01 02.
void PutEntry(std::vector<uint8_t>& area, uint16_t& count, uint16_t id, const Attr& a) {
    if (!a.present)
        return;
    PutBE16(area, id);
    PutBE16(area, static_cast<uint32_t>(a.value.size()));
    area.insert(area.end(), a.value.begin(), a.value.end());
    ++count;
}

void WriteJobPacketsV2() {
    // The entries are collected apart from the packet because their count stands in front of them
    // and is known only at the end.
    std::vector<uint8_t> entries;
    uint16_t count = 0;
    PutEntry(entries, count, 240, g_job.jobStartExecutionMode);
    PutEntry(entries, count, 304, g_job.col);
    PutEntry(entries, count, 4, g_job.jobName);
    PutEntry(entries, count, 6, g_job.jobOwner);
    PutEntry(entries, count, 13, g_job.jobStartMode);
    PutEntry(entries, count, 280, g_job.clientJobId);
    PutEntry(entries, count, 9, g_job.jobTime);
    std::vector<uint8_t> combined;
    PutBE16(combined, count);
    combined.insert(combined.end(), entries.begin(), entries.end());
    WritePacket(kOpJobAttributesCombined, combined);

    WriteIfPresent(kOpJobAttribute, 2007, g_job.jobCopies);
    WriteRaw(kQrvaRawJobAttribute);
    // The creator id, like the calibration and the path mode further down, is sent as a method
    // call with its value as the arguments, not as an attribute.
    if (g_job.jobCreatorId.present)
        WriteMethod(0x4011, g_job.jobCreatorId.value);
    WriteRaw(kQrvaRawJobMethod);
    static const uint8_t one[2] = {0x00, 0x01};
    WritePacket(kOpBinderStart, {0, 0, 0, 0});
    WriteAttrPacket(kOpBinderAttribute, 2007, one, sizeof one);
    WriteRaw(kQrvaRawBinderAttribute);
    WriteRaw(kQrvaRawBinderMethod);
    WritePacket(kOpDocumentStart, {0, 0, 0, 0});
    WriteIfPresent(kOpDocumentAttribute, 2140, g_job.panelMessage);
    static const uint8_t attr46[3] = {0x7B, 0x00, 0x00};
    QRVA_WriteDocumentAttribute(46, attr46, sizeof attr46);
    QRVA_WriteDocumentAttribute(2007, one, sizeof one);
    WriteIfPresent(kOpDocumentAttribute, 2042, g_job.quality);
    WriteIfPresent(kOpDocumentAttribute, 2217, g_job.mediumCuttingType);
    WriteIfPresent(kOpDocumentAttribute, 2158, g_job.tray);
    WriteIfPresent(kOpDocumentAttribute, 2029, g_job.medium);
    WriteIfPresent(kOpDocumentAttribute, 2214, g_job.mediumTypeEx);
    WriteIfPresent(kOpDocumentAttribute, 2343, g_job.qualityOptimizedLevel);
    WriteIfPresent(kOpDocumentAttribute, 2355, g_job.headOneWayPrint);
    WriteRaw(kQrvaRawDocumentAttribute);
    WriteMediaEditIfPresent(1, g_job.pageInkDryingTime);
    WriteMediaEditIfPresent(2, g_job.bandInkDryingTime);
    WriteMediaEditIfPresent(3, g_job.rollMediaTopBlank);
    WriteMediaEditIfPresent(7, g_job.printingSuction);
    WriteMediaEditIfPresent(9, g_job.cuttingSpeed);
    WriteMediaEditIfPresent(14, g_job.headHeight);
    if (g_job.calibration.present)
        WriteMethod(0x400B, g_job.calibration.value);
    if (g_job.setPathMode.present)
        WriteMethod(0x4014, g_job.setPathMode.value);
    WriteIfPresent(kOpDocumentAttribute, 2015, g_job.plex);
    WriteIfPresent(kOpDocumentAttribute, 2303, g_job.plexImagePositionAdjustment);
    WriteRaw(kQrvaRawDocumentMethod);
}

std::vector<uint8_t> ColValue(const QrvaJobItems& it) {
    // -1 means "not given" and becomes one repetition. Other counts keep their low 16 bits, so
    // 65537 also becomes 1. The value takes 3 + 10 * count bytes, 23 for two repetitions, and
    // PutEntry stores that size in 16 bits, so the count needs a limit.
    int count = it.COLCount == -1 ? 1 : (it.COLCount & 0xFFFF);
    if (count > kQrvaColCountLimit) {
        std::fprintf(QG_Err(), "COLCount %d is too large; %d repetitions are sent.\n", count,
                     kQrvaColCountLimit);
        count = kQrvaColCountLimit;
    }
    const uint32_t handle = it.COLHandle == -1 ? 0 : static_cast<uint32_t>(it.COLHandle);
    const uint32_t number = it.COLNumber == -1 ? 0 : static_cast<uint32_t>(it.COLNumber);
    const uint32_t password = it.COLPassword == -1 ? 0 : static_cast<uint32_t>(it.COLPassword);
    std::vector<uint8_t> v = {Low(it.COLMode)};
    PutBE16(v, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        PutBE32(v, handle);
        PutBE16(v, number & 0xFFFF);
        PutBE32(v, password);
    }
    return v;
}

// Encodes the given items into `g_job`. It only sets attributes and never clears one, so it needs
// the fresh state that the setup function makes just before. For numeric items -1 generally means
// "not given", and the attribute then stays absent.
void TakeItems(const QrvaJobItems& it, std::time_t now) {
    JobState& j = g_job;
    // Set first because the bytes of the medium attribute depend on it. Any number other than 2
    // means version 1.
    j.version = it.Version == 2 ? 2 : 1;
    if (!it.JobName.empty())
        j.jobName.Set(CountedText(it.JobName, true));
    if (!it.JobOwner.empty())
        j.jobOwner.Set(CountedText(it.JobOwner, true));
    if (!it.JobClientID.empty())
        j.jobClientId.Set(CountedText(it.JobClientID, false));
    if (!it.PanelMessage.empty())
        j.panelMessage.Set(CountedText(it.PanelMessage, true));
    // Set without a test for -1, so version 1 jobs always carry this attribute; -1 would be sent
    // as FF FF.
    j.jobImpressions.Set(BE16(it.JobImpressions));
    if (it.TrayUnitID != -1)
        j.tray.Set(it.TrayUnitID == 11 ? std::vector<uint8_t>{0x01, 0x0B, 0x00, 0x00}
                                       : std::vector<uint8_t>{0x01, 0x0D, Low(it.TrayUnitID), 0});
    // Comes after the tray unit on purpose of order: both fill the same attribute, so an alias
    // replaces a unit id given with it.
    if (it.TrayAlias != -1)
        j.tray.Set({0x01, Low(it.TrayAlias), 0x00, 0x00});
    if (it.Medium != -1) {
        std::vector<uint8_t> v = {Low(it.Medium), 0xFE, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0};
        v.push_back(j.version == 2 ? 0x01 : 0x03);
        j.medium.Set(v);
    }
    if (it.MediumTypeEx != -1) {
        std::vector<uint8_t> v = {0x01};
        PutBE16(v, static_cast<uint32_t>(it.MediumTypeEx) & 0xFFFF);
        j.mediumTypeEx.Set(v);
    }
    // As -1 is taken for "not given", a byte of 0xFF has to be asked for as 255.
    const auto byteItem = [](Attr& a, int32_t v) {
        if (v != -1)
            a.Set(Byte(v));
    };
    byteItem(j.quality, it.Quality);
    byteItem(j.mediumCuttingType, it.MediumCuttingType);
    byteItem(j.inkDryingType, it.InkDryingType);
    // Must follow the drying type, because a given time overrides it. Type 2 with time 300 ends as
    // type 6 and the time bytes 00 00 01 2C.
    if (it.InkDryingTime != -1) {
        j.inkDryingTime.Set(BE32(it.InkDryingTime));
        j.inkDryingType.Set({6});
    }
    byteItem(j.pageInkDryingTime, it.PageInkDryingTime);
    byteItem(j.bandInkDryingTime, it.BandInkDryingTime);
    byteItem(j.rollMediaTopBlank, it.RollMediaTopBlank);
    byteItem(j.rollMediaBottomBlank, it.RollMediaBottomBlank);
    byteItem(j.paperThickness, it.PaperThickness);
    byteItem(j.printingSuction, it.PrintingSuction);
    byteItem(j.cuttingSpeed, it.CuttingSpeed);
    byteItem(j.headHeight, it.HeadHeight);
    if (it.JobCreatorID != -1)
        j.jobCreatorId.Set(BE32(it.JobCreatorID));
    byteItem(j.calibration, it.Calibration);
    byteItem(j.setPathMode, it.SetPathMode);
    byteItem(j.jobStartExecutionMode, it.JobStartExecutionMode);
    if (it.COLMode != -1)
        j.col.Set(ColValue(it));
    byteItem(j.jobStartMode, it.JobStartMode);
    if (it.ClientJobIdGiven == 1) {
        std::vector<uint8_t> v(it.ClientJobID_UUID, it.ClientJobID_UUID + 16);
        // The job information is padded with zeros or cut to 48 bytes, so together with the 16
        // UUID bytes the value always has 64.
        std::vector<uint8_t> info(48, 0);
        std::memcpy(info.data(), it.ClientJobID_JobInfo.data(),
                    std::min<size_t>(it.ClientJobID_JobInfo.size(), 48));
        v.insert(v.end(), info.begin(), info.end());
        j.clientJobId.Set(v);
    }
    if (it.JobCopies != -1)
        j.jobCopies.Set(BE16(it.JobCopies));
    byteItem(j.qualityOptimizedLevel, it.QualityOptimizedLevel);
    byteItem(j.headOneWayPrint, it.HeadOneWayPrint);
    byteItem(j.plex, it.Plex);
    byteItem(j.plexImagePositionAdjustment, it.PlexImagePositionAdjustment);
    if (it.JobImpressions2 != -1)
        j.jobImpressions2.Set(BE32(it.JobImpressions2));
    j.setJobOctets = it.SetJobOctets == 1;
    uint8_t time[8];
    if (QRVA_JobTimeFromItems(it, now, time))
        j.jobTime.Set(std::vector<uint8_t>(time, time + 8));
}

} // namespace

void QRVA_ResetJobState() {
    // Replacing the whole state also clears the byte count and the record of a failed write, so
    // both must be read before the next job is set up.
    g_job = JobState(); // an output still open is closed
}

// Packs the date into bit fields: 12 bits of year, 4 of month, 5 of day and 3 of weekday, with
// Sunday as 7. Friday 2024-03-15 becomes 7E 83 7D. Seconds are sent as milliseconds in 16 bits, so
// 30 seconds become 30000, stored as 75 30.
void QRVA_PackJobTime(const std::tm& utc, uint8_t out[8]) {
    const unsigned year = static_cast<unsigned>(utc.tm_year + 1900);
    const unsigned month = static_cast<unsigned>(utc.tm_mon + 1);
    const unsigned weekday = utc.tm_wday == 0 ? 7u : static_cast<unsigned>(utc.tm_wday);
    const unsigned millis = static_cast<unsigned>(utc.tm_sec) * 1000u;
    out[0] = static_cast<uint8_t>(year >> 4);
    out[1] = static_cast<uint8_t>((year << 4) | month);
    out[2] = static_cast<uint8_t>((static_cast<unsigned>(utc.tm_mday) << 3) | weekday);
    out[3] = 0;
    out[4] = static_cast<uint8_t>(utc.tm_hour);
    out[5] = static_cast<uint8_t>(utc.tm_min);
    out[6] = static_cast<uint8_t>(millis >> 8);
    out[7] = static_cast<uint8_t>(millis);
}

// Mode 0 means no time: the function returns false, `out` stays untouched and the attribute is
// left out. Mode 2 takes the given fields, as UTC or as local time.
bool QRVA_JobTimeFromItems(const QrvaJobItems& it, std::time_t now, uint8_t out[8]) {
    if (it.JobTimeMode == 0)
        return false;
    std::tm utc{};
    if (it.JobTimeMode == 2 && it.JobTimeIsGmt == 1) {
        utc = NormaliseUtc(it);
    } else if (it.JobTimeMode == 2) {
        std::tm local{};
        local.tm_year = it.JobTimeYear - 1900;
        local.tm_mon = it.JobTimeMonth - 1;
        local.tm_mday = it.JobTimeDay;
        local.tm_hour = it.JobTimeHour;
        local.tm_min = it.JobTimeMinute;
        local.tm_sec = it.JobTimeSecond;
        // -1 lets the runtime decide whether daylight saving applies on that date. The 0 from the
        // initialiser would declare standard time and shift summer times by the daylight saving
        // offset.
        local.tm_isdst = -1;
        const std::time_t t = std::mktime(&local);
        // A local time the runtime cannot convert is taken as it is, normalised.
        utc = t == static_cast<std::time_t>(-1) ? NormaliseUtc(it)
                                                : CivilFromSeconds(static_cast<int64_t>(t));
    } else {
        // Missing, 1, or any other number: the current time.
        utc = CivilFromSeconds(static_cast<int64_t>(now));
    }
    QRVA_PackJobTime(utc, out);
    return true;
}

int QRVA_SetupJobAttributes(const QrvaJobItems& items) {
    return QRVA_SetupJobAttributes(items, std::time(nullptr));
}

// Returns 0 for success and 1 for failure, the reverse of the bool from the overload that takes an
// open file. An empty path means "QRVA.dat" in the current directory.
int QRVA_SetupJobAttributes(const QrvaJobItems& items, std::time_t now) {
    const std::string name = items.OutFilePath.empty() ? "QRVA.dat" : items.OutFilePath;
    std::FILE* file = std::fopen(name.c_str(), "wb+");
    if (!file) {
        // Drops the state of an earlier job, so that later calls cannot go on writing into its
        // output.
        QRVA_ResetJobState();
        std::fprintf(QG_Err(), "ERROR!: Can't open the file \"%s\".\n", name.c_str());
        return 1;
    }
    return QRVA_SetupJobAttributes(items, now, file) ? 0 : 1;
}

// Takes over `file` in every case, including failure and an exception, so the caller must not
// close it.
bool QRVA_SetupJobAttributes(const QrvaJobItems& items, std::time_t now, std::FILE* file) {
    QRVA_ResetJobState(); // QRVA_InitJobAttributes: version 1, COLCount 1, byte count 0
    try {
        g_job.output = std::make_unique<JobOutput>(file); // owned from here on, whatever follows
    } catch (...) {
        std::fclose(file); // not owned yet: closed here, or the job's file stays open for good
        throw;
    }
    TakeItems(items, now);
    // On failure the data buffer is still empty, which QRVA_WriteData and QRVA_FinishJob take as
    // "no job set up". The output stays open until QRVA_CloseJob or the next reset.
    if (!PrepareRawPackets(items.RawPackets))
        return false;
    // Allocated once at full size, with room for the head in front, and not resized while the job
    // runs; a non-empty buffer is the mark of a job that is set up.
    g_job.buffer.assign(kDataHead + kQrvaDataBufferSize, 0);
    g_job.fill = 0;
    g_job.byteCount = 0;
    return true;
}

// Has to run after setup and before the data is finished: it opens the document that the data
// packets belong to and that QRVA_FinishJob closes.
void QRVA_WriteJobPackets() {
    if (g_job.version == 2)
        WriteJobPacketsV2();
    else
        WriteJobPacketsV1();
}

void QRVA_WriteAttribute(uint16_t id, const uint8_t* value, size_t size) {
    WriteAttrPacket(kOpJobAttribute, id, value, size);
}

void QRVA_WriteDocumentAttribute(uint16_t id, const uint8_t* value, size_t size) {
    WriteAttrPacket(kOpDocumentAttribute, id, value, size);
}

void QRVA_WriteMediaEdit(uint8_t subId, uint8_t value) {
    WriteMethod(0x4006, {0x01, subId, value});
}

// Bytes wait in the buffer until it is full, so the split into packets does not depend on how
// callers divide their data. A large block passes through the loop several times, one full packet
// each time.
void QRVA_WriteData(const void* bytes, size_t count) {
    if (g_job.buffer.empty())
        return; // no job set up
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint8_t* stream = g_job.buffer.data() + kDataHead;
    while (count > 0) {
        const size_t room = kQrvaDataBufferSize - g_job.fill;
        // Strictly greater, so a block that fits exactly is sent at once. With 10 bytes of room, 9
        // bytes wait and 10 complete a packet. `fill` therefore stays below the buffer size
        // between calls, and there is always room on entry.
        if (room > count) {
            std::memcpy(stream + g_job.fill, p, count);
            g_job.fill += count;
            return;
        }
        std::memcpy(stream + g_job.fill, p, room);
        g_job.fill += room;
        p += room;
        count -= room;
        WriteBufferedPacket(0x02);
    }
}

void QRVA_WriteDataF(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, which can exceed the array. The
    // limit of 511 keeps the copy inside `text` and leaves out its closing zero; longer text is
    // cut, and an error or empty text writes nothing.
    if (n > 0)
        QRVA_WriteData(text, std::min<size_t>(static_cast<size_t>(n), sizeof text - 1));
}

void QRVA_FinishJob() {
    if (g_job.buffer.empty())
        return; // no job set up
    // The waiting stream goes out first, so the exit sequence below gets a packet of its own, the
    // only data packet with flags 0x00. It also leaves `fill` at 0, which lets the sequence be
    // copied to the start of the buffer.
    if (g_job.fill > 0)
        WriteBufferedPacket(0x02);
    static const uint8_t exitSequence[9] = {0x1B, '%', '-', '1', '2', '3', '4', '5', 'X'};
    std::memcpy(g_job.buffer.data() + kDataHead, exitSequence, sizeof exitSequence);
    g_job.fill = sizeof exitSequence;
    WriteBufferedPacket(0x00);
    WritePacket(0x00, kOpDocumentEnd, nullptr, 0);
    WritePacket(0x00, kOpBinderEnd, nullptr, 0);
    if (g_job.version == 2) {
        WriteIfPresent(kOpJobAttribute, 275, g_job.jobImpressions2);
        // The total includes the packet that carries it, so everything except this packet and the
        // job end must already be counted; that is why attribute 275 goes before it. The figures
        // match a 20-byte head: 20 + 2 + 4 = 26 and 20 + 1 = 21. After 1000 bytes the value is
        // 1047. Only the low 32 bits are sent.
        if (g_job.setJobOctets) {
            // This packet's 26 bytes and the job end's 21 complete the file.
            const uint64_t total = g_job.byteCount + 26 + 21;
            const std::vector<uint8_t> v = BE32(static_cast<int32_t>(total & 0xFFFFFFFFu));
            QRVA_WriteAttribute(2006, v.data(), v.size());
        }
    }
    static const uint8_t zero = 0;
    WritePacket(0x00, kOpJobEnd, &zero, 1);
}

// Returns true only if no write failed and the close itself succeeded. The failure is copied into
// `writeFailed` before the output is released, so QRVA_WriteFailed still answers afterwards.
// Version and byte count also stay readable until the next reset, and a second call just repeats
// the recorded state.
bool QRVA_CloseJob() {
    bool whole = !g_job.writeFailed;
    if (g_job.output) {
        whole = g_job.output->Close() && whole;
        g_job.writeFailed = g_job.writeFailed || g_job.output->Failed();
    }
    g_job.output.reset();
    g_job.buffer.clear();
    g_job.buffer.shrink_to_fit();
    g_job.fill = 0;
    g_job.raw.clear();
    return whole;
}

bool QRVA_WriteFailed() {
    // Asks the output while it is open and the saved flag once it is gone.
    return g_job.writeFailed || (g_job.output && g_job.output->Failed());
}

uint64_t QRVA_JobByteCount() {
    return g_job.byteCount;
}

int QRVA_JobVersion() {
    return g_job.version;
}
