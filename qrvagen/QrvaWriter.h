// The QRVA packet writer of the job-data generator: the packets that open a job, its
// binder and document with their attributes, the raw packets of the parameter file, the
// data packets that carry the VELA stream and the packets that close the job. One job at a
// time; the job state is library-wide. No Windows headers: plain C files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// Packet types of raw packets: the attribute kinds carry their own opcode, the three method
// kinds go out with opcode 29.
enum QrvaRawPacketType : uint16_t {
    kQrvaRawJobAttribute = 18,
    kQrvaRawBinderAttribute = 21,
    kQrvaRawDocumentAttribute = 24,
    kQrvaRawJobMethod = 0,
    kQrvaRawBinderMethod = 3,
    kQrvaRawDocumentMethod = 6,
};

// One whole packet as the parameter file gives it, head included.
struct QrvaRawPacket {
    std::vector<uint8_t> bytes;
    uint16_t type = kQrvaRawJobMethod;
    int line = 0;
};

// The [QRVA] items of a job as the parameter-file reader stores them: a number of -1 and an
// empty text mean "not given". The pipeline copies them from its ParamRecord.
struct QrvaJobItems {
    std::string OutFilePath;
    std::string JobName, JobOwner, JobClientID, PanelMessage;
    int32_t TrayUnitID = -1, TrayAlias = -1, Medium = -1, MediumTypeEx = -1, Quality = -1,
            MediumCuttingType = -1, InkDryingType = -1, InkDryingTime = -1, PageInkDryingTime = -1,
            BandInkDryingTime = -1, RollMediaTopBlank = -1, RollMediaBottomBlank = -1,
            PaperThickness = -1, PrintingSuction = -1, CuttingSpeed = -1, JobImpressions = -1;
    int32_t JobTimeMode = -1;
    uint16_t JobTimeDay = 0, JobTimeMonth = 0, JobTimeYear = 0;
    uint8_t JobTimeHour = 0, JobTimeMinute = 0, JobTimeSecond = 0;
    int32_t JobTimeIsGmt = -1;
    int32_t Version = -1;
    int32_t JobCreatorID = -1, JobStartExecutionMode = -1, COLMode = -1, COLCount = -1,
            COLHandle = -1, COLNumber = -1, COLPassword = -1, JobStartMode = -1;
    int16_t ClientJobIdGiven = -1;
    uint8_t ClientJobID_UUID[16] = {};
    std::string ClientJobID_JobInfo;
    int32_t JobCopies = -1, QualityOptimizedLevel = -1, HeadOneWayPrint = -1, HeadHeight = -1,
            Calibration = -1, SetPathMode = -1, JobImpressions2 = -1, SetJobOctets = -1, Plex = -1,
            PlexImagePositionAdjustment = -1;
    std::vector<QrvaRawPacket> RawPackets;
};

constexpr size_t kQrvaHeaderSize = 20;
constexpr size_t kQrvaDataBufferSize = 0xFFFE;
constexpr int kQrvaColCountLimit = 6000; // keeps the combined packet within its 16-bit length

// Puts every piece of job state back to that of a freshly loaded library (closes a file
// left open by an abandoned job).
void QRVA_ResetJobState();

// Takes the items into the job attribute table, works out the job time from `now`, prepares
// the raw packets, allocates the data buffer and opens the output file ("wb+"). 0, or 1
// when the output file cannot be opened or a raw packet cannot be sent, being shorter than
// its head or longer than its length can say (reported; fatal for the job).
int QRVA_SetupJobAttributes(const QrvaJobItems& items, std::time_t now);
int QRVA_SetupJobAttributes(const QrvaJobItems& items);
// The same into a file the caller opened for writing; the writer owns it from here on and
// closes it in QRVA_CloseJob. False when a raw packet cannot be sent (reported).
bool QRVA_SetupJobAttributes(const QrvaJobItems& items, std::time_t now, std::FILE* file);

// Everything before the VELA stream, in the layout of the job's version.
void QRVA_WriteJobPackets();

void QRVA_WriteAttribute(uint16_t id, const uint8_t* value, size_t size);
void QRVA_WriteDocumentAttribute(uint16_t id, const uint8_t* value, size_t size);
void QRVA_WriteMediaEdit(uint8_t subId, uint8_t value);

// Appends bytes to the VELA stream; full buffers leave as data packets flagged 0x02.
void QRVA_WriteData(const void* bytes, size_t count);
inline void QRVA_WriteData(const std::string& text) {
    QRVA_WriteData(text.data(), text.size());
}
// A command of the stream, printf-like.
void QRVA_WriteDataF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flushes the stream, writes the last data packet with the universal exit and the end
// packets.
void QRVA_FinishJob();

// Closes the output file and frees the buffer (the job's last step, also after a fault).
// False when a write or the close failed: the file does not hold the whole job.
bool QRVA_CloseJob();

// A write to the output file has failed; nothing more is written to it.
bool QRVA_WriteFailed();

// Bytes written to the output file so far.
uint64_t QRVA_JobByteCount();

// The job's layout version in force (1 or 2).
int QRVA_JobVersion();

// The 8 bytes of a packed time from a calendar time in Coordinated Universal Time.
void QRVA_PackJobTime(const std::tm& utc, uint8_t out[8]);

// The job time of the items: false when the job carries none (JobTime 0).
bool QRVA_JobTimeFromItems(const QrvaJobItems& items, std::time_t now, uint8_t out[8]);
