// One simulated printer: its identity (name, model, port kind and address), its MIT (head
// and 128 entries of 5,880 bytes, big-endian, kept as bytes), trays with loaded media, the
// custom-medium settings, states, measurement blocks and the job list; and how it answers
// attribute requests and takes jobs. The few MIT fields it needs it reads itself.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr size_t kSimMitHeadSize = 64;
constexpr size_t kSimMitEntrySize = 5880;
constexpr size_t kSimMitEntryCount = 128;
constexpr size_t kSimMitImageSize = kSimMitHeadSize + kSimMitEntryCount * kSimMitEntrySize;
constexpr size_t kSimMediaRecordSize = 327;
// The id under which a user medium stands while it is being defined, and the media type of
// user media.
constexpr uint32_t kSimTemporaryMediaId = 0x9999;
constexpr int32_t kSimUserMediaKind = 50;
// A job that grows beyond this is refused.
constexpr size_t kSimMaxJobSize = 64u * 1024u * 1024u;

struct SimTray {
    int32_t alias = 0;
    int32_t loadStatus = 0; // 1: loaded
    int32_t mediumCode = 0;
};

// The client job id of a job: 16 bytes of the client's UUID, then the computer name in a
// 48-byte field, as the job-start packet carries it (element 280).
constexpr size_t kSimClientJobIdSize = 64;
constexpr size_t kSimClientNameOffset = 16;

struct SimJob {
    uint32_t id = 0;
    std::string client;               // the computer that opened the job (the connection's)
    std::vector<uint8_t> clientJobId; // as the job named itself; empty: it did not
    std::vector<uint8_t> data;
    int32_t status = 3;
    int32_t reason = 0;
    int pollsLeft = 1; // job-list reads before the job leaves the list; -1: never
};

// What a job carried, as the printer reads it.
enum class SimJobKind { kRaw, kOneMedium, kWholeMit };

// One value of a reply.
struct SimValue {
    std::string name, member;
    int32_t type = 0;
    int32_t number = 0;
    std::vector<uint8_t> data;
    std::vector<int32_t> numbers;
    std::vector<std::vector<uint8_t>> blocks;
};

struct SimItem {
    uint8_t kind = 0; // kSimItemAsk or kSimItemSet
    std::string name, member;
    int32_t value = 0;
};

struct SimPrinter {
    std::string section; // where the state file keeps it
    std::string name, model;
    std::string port;    // "Local", "TCPIP" or "TCPIP_V6"
    std::string address; // text: an IPv4 or IPv6 address, or the local port's name
    std::vector<uint8_t> addressBytes;
    std::string mitFile; // ".mit" or ".med" the MIT came from and is saved back to
    std::vector<uint8_t> mit = std::vector<uint8_t>(kSimMitImageSize, 0);

    // Integer attributes answered as they stand (states, firmware, test-print status, the
    // custom-medium values).
    std::map<std::string, int32_t> ints;
    // Data attributes answered as they stand (the measurement blocks).
    std::map<std::string, std::vector<uint8_t>> data;
    // The last value written to each attribute.
    std::map<std::string, int32_t> written;
    std::vector<SimTray> trays;
    bool hasAppointed = false;
    uint32_t appointed = 0;
    uint32_t acceptPerSend = 0; // 0: a send is taken whole
    int jobPolls = 1;           // -1: a job stays listed
    int32_t jobStatus = 3;
    int32_t jobReason = 0;
    // Added to the job count the printer reports, so a test can promise more jobs than the
    // list carries (a firmware fault the program must survive).
    int32_t jobCountExtra = 0;
    // Head reads after a whole MIT arrived that still report the version held before it
    // (0: the new version at once; -1: never).
    int mitVersionDelay = 0;
    bool versionHidden = false;
    uint8_t hiddenVersion[2] = {};
    int hiddenReadsLeft = 0;
    // Test-print operations (the adjustment, the chart and sensor measurements): each start
    // takes the next status script (the last one serves every later start); each read of the
    // operation's status reports the script's next status, the last one staying. A cancel
    // ends the operation. No scripts: a start sets the status at once (see Answer).
    std::vector<std::vector<int32_t>> operationScripts;
    size_t nextScript = 0;
    std::string operationStatus;    // the status attribute of the running operation
    std::vector<int32_t> operation; // its statuses still to report
    // The measurement blocks from the patch model (SimMeasurement.h) for this many channels
    // (12 or 8; 0: the blocks are byte patterns) and the chart mode.
    int modelChannels = 0;
    int chartMode = 2;
    uint32_t nextJobId = 1;
    // Switched off by a lasting fault: no request for it is answered and no search finds it.
    bool gone = false;
    std::vector<SimJob> listed;   // the job list the printer reports
    std::vector<SimJob> received; // every job taken, in order

    // Answers one attribute request (op: get, set or control); 0 or a status.
    int32_t Answer(uint8_t op, const std::vector<SimItem>& items, std::vector<SimValue>& values);
    // Takes a finished job: applies a media definition it carries, lists any other job for
    // jobPolls job-list reads with jobStatus and jobReason, and records every job.
    SimJobKind TakeJob(const std::string& client, std::vector<uint8_t> data);
    // Starts an operation that reports on the status attribute with the next script; false
    // when there are no scripts.
    bool StartOperation(const std::string& statusAttribute);
    // The 64-byte head as a head read reports it (and counts the read).
    std::vector<uint8_t> ReadHead();

    // The 327-byte media records of the used MIT entries.
    std::vector<uint8_t> MediaRecords() const;
    const uint8_t* FindEntry(uint32_t mediaId) const;
    // The head's media count and checksum after the entries changed.
    void RecountHead();
    // Moves the definition under the temporary id to mediaId (over the medium's own, when
    // the MIT holds one), trays holding it included; false when there is none to move.
    bool FixTemporaryDefinition(uint32_t mediaId);
    // A medium fixed as a custom medium takes the custom-medium settings in use into its
    // entry: head height, suction, roll-paper cut, borderless print and drying time.
    void TakeCustomSettings(uint32_t mediaId);
};

// Operation scripts as text: scripts separated by ';', statuses by ',', "19*40" for 40 reads
// of 19 ("18,19*40,1;18,2"). false, nothing changed, for a malformed text.
bool ParseOperationScripts(const std::string& text, std::vector<std::vector<int32_t>>& scripts);

// Loads the MIT from a ".mit" (the image at its start) or ".med" (the section its header
// names); false, the MIT unchanged, when the file is unreadable or malformed.
bool LoadMitFile(const std::string& path, std::vector<uint8_t>& mit);
// Writes the MIT back into its file through a temporary file: the whole ".mit", or the MIT
// section of a ".med" with the rest of the file kept.
bool SaveMitFile(const std::string& path, const std::vector<uint8_t>& mit);
// The whole file (at most 64 MiB); false when it cannot be read.
bool ReadSimFile(const std::string& path, std::vector<uint8_t>& bytes);
// Replaces a file with new content through a temporary file beside it.
bool ReplaceFileWith(const std::string& path, const std::vector<uint8_t>& bytes);
