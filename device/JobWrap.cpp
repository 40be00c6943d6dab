// The job wrapper's byte-level part: header defaults and checks, the job-start, data and
// job-end packets. Packets are formed in growable buffers sized to what they hold, and every
// length is checked against its wire field before it is written.
#include "device/JobWrap.h"

#include "device/QrvaPacket.h"

#include "base/ByteReader.h"

#include <cstring>
#include <ctime>
#include <new>
#include <vector>

namespace {

// Four characters without a terminator, so they are compared with memcmp and not as strings. "
// M2" lets the builders work; "  M1" makes them and JobWrapCreate return 105.
const char kStateValid[4] = {' ', ' ', 'M', '2'};
const char kStateM1[4] = {' ', ' ', 'M', '1'};

bool StateIs(const JobWrapHeader* header, const char (&word)[4]) {
    return std::memcmp(header->stateWord, word, 4) == 0;
}

// The length of a text field: for UTF-16 the bytes before the first zero pair at an even
// offset, otherwise the bytes before the first NUL; never more than the field.
size_t TextLength(const uint8_t* text, size_t fieldSize, int16_t stringSet) {
    if (stringSet == kStringSetUcs2) {
        size_t i = 0;
        // Stepping by pairs keeps two zeros from neighbouring characters from ending the text: in
        // 41 00 00 42 they lie at offsets 1 and 2 and are passed over, while 00 41 00 00 ends at
        // offset 2.
        while (i + 1 < fieldSize && !(text[i] == 0 && text[i + 1] == 0))
            i += 2;
        return i < fieldSize ? i : fieldSize;
    }
    size_t i = 0;
    while (i < fieldSize && text[i] != 0)
        ++i;
    return i;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so it must be 1 to 12; ValidateDate checks that before it
    // calls.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int ValidateDate(const JobWrapHeader* h) {
    // The plain ranges come first because the test of the day against its month needs a valid
    // month and year. The first field found wrong decides the code.
    if (h->day < 1 || h->day > 31)
        return kJobWrapBadDay;
    if (h->month < 1 || h->month > 12)
        return kJobWrapBadMonth;
    if (h->year < 1970 || h->year > 2036)
        return kJobWrapBadYear;
    if (h->hour < 0 || h->hour > 23)
        return kJobWrapBadHour;
    if (h->minute < 0 || h->minute >= 60)
        return kJobWrapBadMinute;
    if (h->second < 0 || h->second >= 60)
        return kJobWrapBadSecond;
    // 29 February 2000 passes, as 2000 divides by 400; 29 February 2001 gives 1012.
    if (h->day > DaysInMonth(h->year, h->month))
        return kJobWrapBadDay;
    // The printer's calendar starts after the first day of 1970 and runs out early in
    // February 2036.
    if (h->year == 1970 && h->month == 1 && h->day == 1)
        return kJobWrapBadYear;
    if (h->year == 2036) {
        // Midnight at the start of 7 February 2036 is the last moment accepted; one second later
        // is refused.
        const bool afterLimit =
            h->month > 2 || (h->month == 2 && h->day > 7) ||
            (h->month == 2 && h->day == 7 && (h->hour || h->minute || h->second));
        if (afterLimit)
            return kJobWrapBadYear;
    }
    return 0;
}

// Collects packets: appends each to the caller's buffer while it fits, counts them all.
class PacketSink {
public:
    PacketSink(uint8_t* buffer, uint32_t capacity) : buffer_(buffer), capacity_(capacity) {}

    // A packet with the block given; false when its block does not fit the length field.
    bool Add(uint16_t opcode, const std::vector<uint8_t>& block) {
        uint8_t header[kQrvaHeaderSize];
        // A refused block changes neither the buffer nor the total.
        if (!QRVA_WriteHeader(header, kQrvaFlagsNone, opcode, block.size()))
            return false;
        const uint64_t length = kQrvaHeaderSize + block.size();
        // With capacity 0 the buffer is not touched, so it may be null for a size query. Once a
        // packet does not fit, the total is beyond the capacity and no later packet fits either,
        // so the buffer holds the leading packets without a gap. The sums are 64-bit and do not
        // wrap at the 32-bit capacity.
        if (capacity_ != 0 && total_ + length <= capacity_) {
            std::memcpy(buffer_ + total_, header, kQrvaHeaderSize);
            if (!block.empty())
                std::memcpy(buffer_ + total_ + kQrvaHeaderSize, block.data(), block.size());
        } else {
            didNotFit_ = true;
        }
        // Counted even when not copied; this is how one pass finds the size needed.
        total_ += length;
        return true;
    }

    bool DidNotFit() const { return didNotFit_; }
    uint64_t Total() const { return total_; }

private:
    uint8_t* buffer_;
    uint64_t capacity_;
    uint64_t total_ = 0;
    bool didNotFit_ = false;
};

// Byte appenders for blocks and values (big-endian).
void Put8(std::vector<uint8_t>& v, int value) {
    // Keeps the low 8 bits, so a default of -2 goes out as FE; Put16 makes FF FE of it.
    v.push_back(static_cast<uint8_t>(value));
}
void Put16(std::vector<uint8_t>& v, int value) {
    uint8_t b[2];
    StoreU16BE(b, static_cast<uint16_t>(value));
    v.insert(v.end(), b, b + 2);
}
void Put32(std::vector<uint8_t>& v, int32_t value) {
    uint8_t b[4];
    StoreU32BE(b, static_cast<uint32_t>(value));
    v.insert(v.end(), b, b + 4);
}
void PutBytes(std::vector<uint8_t>& v, const uint8_t* p, size_t n) {
    v.insert(v.end(), p, p + n);
}

// A text value: string-set code, one length byte, the bytes.
std::vector<uint8_t> TextValue(const uint8_t* text, size_t fieldSize, int16_t stringSet) {
    std::vector<uint8_t> v;
    // The length counts bytes, not characters, and must fit one byte; the longest text field of
    // the header has 140. "AB" in ASCII becomes 00 03 02 41 42.
    const size_t length = TextLength(text, fieldSize, stringSet);
    Put16(v, stringSet);
    Put8(v, static_cast<int>(length));
    PutBytes(v, text, length);
    return v;
}

// An element of the job attribute block; false when its value is too long for the
// 16-bit length field.
bool PutElement(std::vector<uint8_t>& block, int id, const std::vector<uint8_t>& value) {
    if (value.size() > 0xFFFF)
        return false;
    // Id, length, value: the job name "AB" becomes 00 04 00 05 00 03 02 41 42.
    Put16(block, id);
    Put16(block, static_cast<int>(value.size()));
    block.insert(block.end(), value.begin(), value.end());
    return true;
}

std::vector<uint8_t> Attribute(int id, const std::vector<uint8_t>& value) {
    std::vector<uint8_t> v;
    // Unlike an element, an attribute has no length of its own; its value runs to the end of the
    // packet. Attribute 2007 with the word 1 is 07 D7 00 01.
    Put16(v, id);
    v.insert(v.end(), value.begin(), value.end());
    return v;
}

std::vector<uint8_t> Extended(int subId, const std::vector<uint8_t>& value) {
    // Four zero bytes come before the sub-id: 0x4011 with job id 7 is 00 00 00 00 40 11 00 00 00
    // 07.
    std::vector<uint8_t> v(4, 0);
    Put16(v, subId);
    v.insert(v.end(), value.begin(), value.end());
    return v;
}

std::vector<uint8_t> Byte(int value) {
    return std::vector<uint8_t>(1, static_cast<uint8_t>(value));
}
std::vector<uint8_t> Word(int value) {
    std::vector<uint8_t> v;
    Put16(v, value);
    return v;
}
std::vector<uint8_t> Long(int32_t value) {
    std::vector<uint8_t> v;
    Put32(v, value);
    return v;
}

bool BreakDown(time_t t, bool utc, std::tm* out) {
#ifdef _WIN32
    // The Windows functions take the output first and return 0 on success; the others take the
    // time first and return null on failure.
    return (utc ? gmtime_s(out, &t) : localtime_s(out, &t)) == 0;
#else
    return (utc ? gmtime_r(&t, out) : localtime_r(&t, out)) != nullptr;
#endif
}

// The 8-byte date-time value of the header's date mode; false when the fields make no
// calendar time.
bool DateTimeValue(const JobWrapHeader* h, std::vector<uint8_t>& value) {
    std::tm tm = {};
    if (h->dateMode == 1) {
        // Mode 1 takes the clock's time and ignores the date fields of the header.
        if (!BreakDown(std::time(nullptr), true, &tm))
            return false;
    } else {
        // std::tm counts years from 1900 and months from 0; both are turned back when the value is
        // written.
        tm.tm_year = h->year - 1900;
        tm.tm_mon = h->month - 1;
        tm.tm_mday = h->day;
        tm.tm_hour = h->hour;
        tm.tm_min = h->minute;
        tm.tm_sec = h->second;
        // Lets mktime find out whether daylight saving time applies on that date.
        tm.tm_isdst = -1;
        // Also fills in the weekday, which the header does not hold and the value needs.
        const time_t t = std::mktime(&tm);
        // -1 can be taken as failure because JobWrapValidate has refused 1 January 1970, so an
        // accepted local time does not fall before the epoch in a zone ahead of UTC.
        if (t == static_cast<time_t>(-1))
            return false;
        // Mode 3 replaces the local fields by UTC, which may move the day and weekday; mode 2
        // sends them as local time.
        if (h->dateMode == 3 && !BreakDown(t, true, &tm))
            return false;
    }
    // std::tm has Sunday as 0; the value counts Monday as 1 to Sunday as 7.
    const int weekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
    // The month takes the low 4 bits below the year, the weekday the low 3 bits below the day.
    // Friday 15 March 2024, 10:30:05 becomes 7E 83 7D 00 0A 1E 13 88: 2024 * 16 + 3, 15 * 8 + 5, a
    // zero, hour, minute and 5000 milliseconds.
    Put16(value, (tm.tm_year + 1900) * 16 + tm.tm_mon + 1);
    Put8(value, tm.tm_mday * 8 + weekday);
    Put8(value, 0);
    Put8(value, tm.tm_hour);
    Put8(value, tm.tm_min);
    Put16(value, tm.tm_sec * 1000);
    return true;
}

int CheckBuilderArguments(const JobWrapHeader* header, const uint8_t* buffer,
                          const uint32_t* size) {
    // A null buffer is accepted only together with capacity 0, the size query.
    if (!header || !size || (*size != 0 && !buffer))
        return kJobWrapNullArgument;
    if (StateIs(header, kStateM1))
        return kJobWrapStateM1;
    if (!StateIs(header, kStateValid))
        return kJobWrapNotCreated;
    return 0;
}

// The end of a builder: the size needed, and 103 when something did not fit.
int Finish(const PacketSink& sink, uint32_t* size) {
    // A total beyond 32 bits cannot be reported, so the size is 0 instead of a wrapped number.
    if (sink.Total() > 0xFFFFFFFFu) {
        *size = 0;
        return kJobWrapDidNotFit;
    }
    *size = static_cast<uint32_t>(sink.Total());
    // A size query ends here with 103 as well, since with capacity 0 no packet fits; the caller
    // finds the size needed in *size.
    return sink.DidNotFit() ? kJobWrapDidNotFit : 0;
}

int BuildJobAttributeBlock(const JobWrapHeader* h, std::vector<uint8_t>& block) {
    // The first two bytes are kept for the number of elements, known only once the optional ones
    // have been decided.
    block.assign(2, 0);
    int elements = 0;
    const int16_t code = h->jobStringSet;
    if (h->jobKind != -1) {
        PutElement(block, 0x00F0, Byte(h->jobKind));
        ++elements;
    }
    if (h->listKind != -1) {
        // The only element whose length the header decides: 3 + 10 bytes per item.
        if (h->itemCount < 0 || 3 + 10 * static_cast<int64_t>(h->itemCount) > 0xFFFF)
            return kJobWrapDidNotFit;
        std::vector<uint8_t> items;
        Put8(items, h->listKind);
        Put16(items, h->itemCount);
        for (int i = 0; i < h->itemCount; ++i) {
            Put32(items, h->itemValue1);
            Put16(items, h->itemValue2);
            Put32(items, h->itemValue3);
        }
        PutElement(block, 0x0130, items);
        ++elements;
    }
    // Sent even when empty, then as a value of three bytes with length 0.
    PutElement(block, 0x0004, TextValue(h->jobName, sizeof h->jobName, code));
    ++elements;
    // In UTF-16 big-endian the first byte of "A" is 0, so both bytes must be 0 for the name to
    // count as empty.
    const bool hasDocumentName = code == kStringSetUcs2 ? (h->documentName[0] || h->documentName[1])
                                                        : h->documentName[0] != 0;
    if (hasDocumentName) {
        PutElement(block, 0x0117, TextValue(h->documentName, sizeof h->documentName, code));
        ++elements;
    }
    // An empty owner is left out only in UTF-16; in the other string sets it goes out with length
    // 0.
    if (!(code == kStringSetUcs2 && !h->jobOwner[0] && !h->jobOwner[1])) {
        PutElement(block, 0x0006, TextValue(h->jobOwner, sizeof h->jobOwner, code));
        ++elements;
    }
    if (h->priority != -1) {
        PutElement(block, 0x000D, Byte(h->priority));
        ++elements;
    }
    if (h->blockFlag == 1) {
        PutElement(block, 0x0118, std::vector<uint8_t>(h->block, h->block + sizeof h->block));
        ++elements;
    }
    if (h->dateMode != -1) {
        std::vector<uint8_t> date;
        // Mostly a date that the system's calendar functions cannot convert; it is reported as a
        // bad year.
        if (!DateTimeValue(h, date))
            return kJobWrapBadYear;
        PutElement(block, 0x0009, date);
        ++elements;
    }
    if (block.size() > kQrvaMaxBlockSize)
        return kJobWrapDidNotFit;
    // A header fresh from JobWrapCreate gives 3 elements: job name, job owner and date.
    StoreU16BE(block.data(), static_cast<uint16_t>(elements));
    return 0;
}

int BuildStartPackets(const JobWrapHeader* h, PacketSink& sink) {
    std::vector<uint8_t> block;
    const int built = BuildJobAttributeBlock(h, block);
    if (built != 0)
        return built;
    // After the first refused packet ok stays false and no further packet is added. The order is
    // part of the format: job, binder and document open in turn, each followed by its attributes,
    // and JobWrapBuildEnd closes them in reverse.
    bool ok = sink.Add(kQrvaJobStart, block);
    if (h->value2007 != 0)
        ok = ok && sink.Add(kQrvaJobAttribute, Attribute(2007, Word(h->value2007)));
    if (h->jobId != -1)
        ok = ok && sink.Add(kQrvaExtendedAttribute, Extended(0x4011, Long(h->jobId)));
    if (h->value4017 != 0)
        ok = ok && sink.Add(kQrvaExtendedAttribute, Extended(0x4017, Word(h->value4017)));
    if (h->value4018 != 0)
        ok = ok && sink.Add(kQrvaExtendedAttribute, Extended(0x4018, Word(h->value4018)));
    if (h->extended401D != -1)
        ok = ok && sink.Add(kQrvaExtendedAttribute, Extended(0x401D, Byte(h->extended401D)));
    ok = ok && sink.Add(kQrvaBinderStart, std::vector<uint8_t>(4, 0));
    ok = ok && sink.Add(kQrvaBinderAttribute, Attribute(2007, Word(1)));
    ok = ok && sink.Add(kQrvaDocumentStart, std::vector<uint8_t>(4, 0));

    ok = ok && sink.Add(kQrvaDocumentAttribute,
                        Attribute(2140, TextValue(h->documentOwner, sizeof h->documentOwner,
                                                  h->documentOwnerStringSet)));
    std::vector<uint8_t> v46 = Byte(h->value46);
    // 123 goes out as 7B 00 00; another value, say 5, as 05 04 51 52 56 41 00.
    if (h->value46 == 123) {
        v46.insert(v46.end(), {0x00, 0x00});
    } else {
        v46.insert(v46.end(), {0x04, 'Q', 'R', 'V', 'A', 0x00});
    }
    ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(46, v46));
    ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2007, Word(1)));
    if (h->value2042 != -1)
        ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2042, Byte(h->value2042)));
    if (h->value2217 != -1)
        ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2217, Byte(h->value2217)));
    if (h->value2158 != -1) {
        std::vector<uint8_t> v = {0x01, static_cast<uint8_t>(h->value2158), 0x00, 0x00};
        ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2158, v));
    }
    // Either field being set sends the attribute, and value2029 wins when both are. The value has
    // 13 bytes: 1 + 1 + 2 + 4 + 4 + 1.
    if (h->value2029 != -1 || h->part2029a != -1) {
        std::vector<uint8_t> v = Byte(h->value2029 != -1 ? h->value2029 : h->part2029a);
        Put8(v, h->part2029b);
        Put16(v, h->part2029c);
        Put32(v, h->part2029d);
        Put32(v, h->part2029e);
        Put8(v, h->part2029f);
        ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2029, v));
    }
    {
        // Sent for every job, having no value that means absent; the default of -2 goes out as 01
        // FF FE.
        std::vector<uint8_t> v = Byte(0x01);
        Put16(v, h->value2214);
        ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2214, v));
    }
    if (h->value2343 != -1)
        ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2343, Byte(h->value2343)));
    if (h->value2355 != -1)
        ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2355, Byte(h->value2355)));
    if (h->value2409 != -1)
        ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2409, Byte(h->value2409)));
    if (h->value2410 != -1)
        ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2410, Word(h->value2410)));

    // Runs parallel to extendedValues, so the order of both must stay in step: index 3 with value
    // 2 goes out as 01 07 02, index 5 uses selector 4.
    static const int kSelectors[6] = {1, 2, 3, 7, 9, 4};
    for (int i = 0; i < 6; ++i) {
        if (h->extendedValues[i] == -1)
            continue;
        std::vector<uint8_t> v = {0x01, static_cast<uint8_t>(kSelectors[i]),
                                  static_cast<uint8_t>(h->extendedValues[i])};
        ok = ok && sink.Add(kQrvaExtendedAttribute, Extended(0x4006, v));
    }
    if (h->extended400B != -1)
        ok = ok && sink.Add(kQrvaExtendedAttribute, Extended(0x400B, Byte(h->extended400B)));
    if (h->extended4014 != -1)
        ok = ok && sink.Add(kQrvaExtendedAttribute, Extended(0x4014, Byte(h->extended4014)));
    if (h->value2015 != -1)
        ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2015, Byte(h->value2015)));
    if (h->value2303 != -1)
        ok = ok && sink.Add(kQrvaDocumentAttribute, Attribute(2303, Byte(h->value2303)));
    return ok ? 0 : kJobWrapDidNotFit;
}

} // namespace

int JobWrapCreate(JobWrapHeader* header) {
    if (!header)
        return kJobWrapNullArgument;
    // Tested before the header is cleared, so one marked "  M1" stays as it is.
    if (StateIs(header, kStateM1))
        return kJobWrapStateM1;
    JobWrapHeader& h = *header;
    std::memset(&h, 0, sizeof h);
    // -1 means not sent for the fields where 0 is a value of its own. Fields left at 0 by the
    // memset, such as value2007 and value4017, take 0 as absent.
    h.jobId = -1;
    h.jobKind = -1;
    h.listKind = -1;
    h.jobStringSet = kStringSetAscii;
    h.documentOwnerStringSet = kStringSetAscii;
    h.blockFlag = -1;
    h.priority = -1;
    h.value2158 = -1;
    h.value2029 = -1;
    h.value2214 = -2;
    h.value2042 = -1;
    h.value2343 = -1;
    h.value2217 = -1;
    h.value2355 = -1;
    h.value2409 = -1;
    h.value2410 = -1;
    h.endKind = -1;
    h.endValue = 1;
    h.dateMode = 1;
    // 2 January 1970 is the earliest date ValidateDate accepts, so a caller who sets date mode 2
    // or 3 without filling in the date still passes the check.
    h.day = 2;
    h.month = 1;
    h.year = 1970;
    for (int16_t& v : h.extendedValues)
        v = -1;
    h.extended400B = -1;
    h.extended4014 = -1;
    h.value2015 = -1;
    h.value2303 = -1;
    h.value46 = 123;
    h.extended401D = -1;
    h.part2029a = -1;
    h.part2029b = -2;
    h.part2029c = -2;
    h.part2029f = 1;
    std::memcpy(h.stateWord, kStateValid, 4);
    h.reserved = -1;
    return 0;
}

int JobWrapRelease(JobWrapHeader* header) {
    if (!header)
        return kJobWrapNullArgument;
    if (!StateIs(header, kStateValid))
        return kJobWrapNotCreated;
    // FF bytes match neither state word: a second release or a build then returns 101, while
    // JobWrapCreate can set the header up again.
    std::memset(header->stateWord, 0xFF, 4);
    return 0;
}

int JobWrapValidate(const JobWrapHeader* header) {
    if (!header)
        return kJobWrapNullArgument;
    const JobWrapHeader& h = *header;
    const int16_t code = h.jobStringSet;
    // The limits count bytes, so 32 means 32 ASCII letters or 16 UTF-16 units. The fields are
    // longer than the limits, so a text that is too long is seen and reported instead of being
    // cut.
    if (TextLength(h.jobName, sizeof h.jobName, code) > 32)
        return kJobWrapJobNameTooLong;
    if (TextLength(h.documentName, sizeof h.documentName, code) > 128)
        return kJobWrapDocumentNameTooLong;
    if (TextLength(h.jobOwner, sizeof h.jobOwner, code) > 32)
        return kJobWrapJobOwnerTooLong;
    if (TextLength(h.documentOwner, sizeof h.documentOwner, h.documentOwnerStringSet) > 32)
        return kJobWrapDocumentOwnerTooLong;
    if (h.endKind != 1 && h.endKind != 2 && h.endKind != -1)
        return kJobWrapBadEndKind;
    // These modes do not read the date fields, so whatever they hold is accepted.
    if (h.dateMode == 1 || h.dateMode == -1)
        return 0;
    if (h.dateMode != 2 && h.dateMode != 3)
        return kJobWrapBadDateMode;
    return ValidateDate(&h);
}

int JobWrapBuildStart(const JobWrapHeader* header, uint8_t* buffer, uint32_t* size) {
    int result = CheckBuilderArguments(header, buffer, size);
    if (result != 0)
        return result;
    result = JobWrapValidate(header);
    if (result != 0)
        return result;
    try {
        // *size is the capacity up to this point; Finish replaces it by the size needed.
        PacketSink sink(buffer, *size);
        result = BuildStartPackets(header, sink);
        if (result != 0) {
            // Refused whole: nothing of it may be sent, so no size is offered either.
            *size = 0;
            return result;
        }
        return Finish(sink, size);
    } catch (const std::bad_alloc&) {
        // Growing a vector may throw; the caller gets a code instead, and *size still holds the
        // capacity.
        return kJobWrapNoMemory;
    }
}

int JobWrapBuildEnd(const JobWrapHeader* header, uint8_t* buffer, uint32_t* size) {
    int result = CheckBuilderArguments(header, buffer, size);
    if (result != 0)
        return result;
    const JobWrapHeader& h = *header;
    // The closing packets use no texts or dates, so the full JobWrapValidate is not repeated.
    if (h.endKind != 1 && h.endKind != 2 && h.endKind != -1)
        return kJobWrapBadEndKind;
    try {
        PacketSink sink(buffer, *size);
        // Document, binder and job close in the reverse of the order JobWrapBuildStart opened
        // them, with the job's closing attributes before the job end. The longest block here has 6
        // bytes, so the results of Add need no check.
        sink.Add(kQrvaDocumentEnd, {});
        sink.Add(kQrvaBinderEnd, {});
        if (h.endKind == 2)
            sink.Add(kQrvaJobAttribute, Attribute(275, Long(h.endValue)));
        if (h.endValue2006 != 0)
            sink.Add(kQrvaJobAttribute, Attribute(2006, Long(h.endValue2006)));
        sink.Add(kQrvaJobEnd, Byte(0x00));
        return Finish(sink, size);
    } catch (const std::bad_alloc&) {
        return kJobWrapNoMemory;
    }
}

int JobWrapSplitData(const JobWrapHeader* header, const uint8_t** data, uint32_t* remaining,
                     uint8_t* buffer, uint32_t* size, uint8_t lastPacket) {
    // Answered before the other arguments are looked at, so a size query works with null pointers
    // for them. The answer is the largest packet, not the size of the next one.
    if (size && *size == 0) {
        *size = kJobWrapMaxDataPacket;
        return kJobWrapDidNotFit;
    }
    if (!header || !data || !*data || !remaining || !buffer || !size)
        return kJobWrapNullArgument;
    if (!StateIs(header, kStateValid))
        return kJobWrapNotCreated;
    const uint32_t framing = kQrvaHeaderSize + kQrvaDataBlockPrefix;
    // There must be room for at least one stream byte behind the framing; otherwise a call could
    // return without moving the stream on.
    if (*size <= framing) {
        *size = kJobWrapMaxDataPacket;
        return kJobWrapDidNotFit;
    }
    const uint32_t capacity = *size < kJobWrapMaxDataPacket ? *size : kJobWrapMaxDataPacket;
    // With 100,000 bytes left and a full-size buffer the first call takes 65,534 and returns 9001;
    // the second takes 34,466 and returns 0. With none left, a packet without stream bytes is
    // written and 0 returned.
    const uint32_t chunk = *remaining < capacity - framing ? *remaining : capacity - framing;
    const bool takesAll = chunk == *remaining;
    // Both conditions are needed: a caller that feeds the stream in several pieces passes
    // lastPacket as 0 until the final piece, and the packets before the end of that piece still
    // announce more data.
    const uint8_t flags = lastPacket && takesAll ? kQrvaFlagsNone : kQrvaFlagMoreData;
    QRVA_WriteDataPacket(buffer, flags, *data, chunk);
    *size = chunk + framing;
    *data += chunk;
    *remaining -= chunk;
    // *size now holds the length of this packet, so the caller must set it back to the buffer's
    // capacity before the next call, or the next packet is limited to this length.
    return *remaining == 0 ? 0 : kJobWrapMoreData;
}
