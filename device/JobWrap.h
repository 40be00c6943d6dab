// The QRVA job wrapper: plain functions over a caller-owned JobWrapHeader that write the
// packets opening a job (its attributes), the data packets carrying its command stream,
// and the packets closing it, into caller buffers. Builders follow the two-call protocol:
// with capacity 0 they store the size needed and return 103; a second call with a buffer
// of that size writes the packets. Results: 0 success and the codes below.
//
// Calling order for one job: JobWrapCreate, fill the header, JobWrapBuildStart (size, then
// packets), JobWrapSplitData until it returns 0, JobWrapBuildEnd (size, then packets),
// JobWrapRelease. Only ToUtf16Be needs the system (its code pages); the rest is byte-level.
#pragma once

#include <cstdint>

enum : int {
    kJobWrapNotCreated = 101,
    kJobWrapNoMemory = 102,
    kJobWrapDidNotFit = 103, // buffer too small, size query, or a length beyond its field
    kJobWrapNullArgument = 104,
    kJobWrapStateM1 = 105,
    kJobWrapJobNameTooLong = 1001,
    kJobWrapJobOwnerTooLong = 1002,
    kJobWrapDocumentOwnerTooLong = 1004,
    kJobWrapBadEndKind = 1005,
    kJobWrapDocumentNameTooLong = 1006,
    kJobWrapBadDateMode = 1011,
    kJobWrapBadDay = 1012,
    kJobWrapBadMonth = 1013,
    kJobWrapBadYear = 1014,
    kJobWrapBadHour = 1015,
    kJobWrapBadMinute = 1016,
    kJobWrapBadSecond = 1017,
    kJobWrapBadConversionArgument = 2001,
    kJobWrapNotRepresentable = 2002,
    kJobWrapConversionFailed = 2003,
    kJobWrapMoreData = 9001,
};

// The largest data packet: 65,534 stream bytes behind the 21 bytes of framing.
constexpr uint32_t kJobWrapMaxDataPacket = 65555;

// String-set codes (IANA character-set numbers) of the texts.
enum : int16_t {
    kStringSetAscii = 3,
    kStringSetLatin1 = 4,
    kStringSetShiftJis = 17,
    kStringSetUcs2 = 1000, // UTF-16 big-endian
};

struct JobWrapHeader {
    int32_t jobId;      // extended attribute 0x4011 unless -1
    int16_t value4017;  // extended attribute 0x4017 unless 0
    int16_t value4018;  // extended attribute 0x4018 unless 0
    int16_t jobKind;    // element 0x00F0 unless -1
    int16_t listKind;   // element 0x0130 unless -1
    int16_t itemCount;  // element 0x0130: the one item, repeated
    int32_t itemValue1; // element 0x0130 item
    int16_t itemValue2;
    int32_t itemValue3;
    int16_t jobStringSet;           // of the job name, document name and job owner
    int16_t documentOwnerStringSet; // of the document owner
    uint8_t jobName[40];
    uint8_t documentName[140];
    uint8_t jobOwner[40];
    int16_t blockFlag; // element 0x0118 when 1
    uint8_t block[64];
    int16_t priority;  // element 0x000D unless -1
    int16_t value2007; // job attribute 2007 unless 0
    uint8_t documentOwner[40];
    int16_t value2158;
    int16_t value2029;
    int16_t value2214;
    int16_t value2042;
    int16_t value2343;
    int16_t value2217;
    int16_t value2355;
    int16_t value2409;
    int32_t value2410;
    int16_t endKind;      // 1, 2 or -1
    int32_t endValue;     // job end attribute 275 when the end kind is 2
    int32_t endValue2006; // job end attribute 2006 unless 0
    int16_t dateMode;     // 1 now (UTC), 2 local time given, 3 local time given sent as UTC, -1
    int16_t day;
    int16_t month;
    int16_t year;
    int16_t hour;
    int16_t minute;
    int16_t second;
    int16_t extendedValues[6]; // extended attribute 0x4006, selectors 1, 2, 3, 7, 9, 4
    int16_t extended400B;
    int16_t extended4014;
    int16_t value2015;
    int16_t value2303;
    int16_t value46;
    int16_t extended401D;
    int16_t part2029a;
    int16_t part2029b;
    int16_t part2029c;
    int32_t part2029d;
    int32_t part2029e;
    int16_t part2029f;
    char stateWord[4]; // "  M2" while the header is valid
    int32_t reserved;
};

int JobWrapCreate(JobWrapHeader* header);
int JobWrapRelease(JobWrapHeader* header);
int JobWrapValidate(const JobWrapHeader* header);
int JobWrapBuildStart(const JobWrapHeader* header, uint8_t* buffer, uint32_t* size);
int JobWrapBuildEnd(const JobWrapHeader* header, uint8_t* buffer, uint32_t* size);
// Writes the next data packet of the stream at *data (*remaining bytes) and moves both on.
// 0 when the packet took the last bytes, 9001 when bytes remain.
int JobWrapSplitData(const JobWrapHeader* header, const uint8_t** data, uint32_t* remaining,
                     uint8_t* buffer, uint32_t* size, uint8_t lastPacket);
// The text in UTF-16 big-endian without terminator; code page 936, 949 or 1251 as given,
// anything else the system's ANSI code page. *size: capacity in, bytes out.
int ToUtf16Be(int codePage, const char* text, uint8_t* buffer, int32_t* size);
