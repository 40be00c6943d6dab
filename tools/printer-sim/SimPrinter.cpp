#include "tools/printer-sim/SimPrinter.h"

#include "standins/ovwndx6/SimFrame.h"

#include <cstdlib>
#include <cstring>

namespace {

// MIT entry fields the printer reads (offsets in one 5,880-byte entry).
constexpr size_t kEntryMediaId = 0;
constexpr size_t kEntryBaseMediaId = 4;
constexpr size_t kEntryMediaKind = 8;
constexpr size_t kEntryBaseMediaKind = 10;
constexpr size_t kEntryPanelNames = 12; // 6 x 20 ANSI bytes
constexpr size_t kEntryNameSC = 132;    // 20 UTF-16BE units
constexpr size_t kEntryNameKO = 212;
constexpr size_t kEntryNameRU = 252;
constexpr size_t kEntryKind = 380;
constexpr size_t kEntryKey = 384;
constexpr size_t kEntryWord400 = 400;
constexpr size_t kEntryRollPaperCut = 408;
constexpr size_t kEntryHeadHeight = 409;
constexpr size_t kEntrySuction = 410;
constexpr size_t kEntryBorderless = 411;
constexpr size_t kEntryDryingTime = 412;
constexpr size_t kEntryWord424 = 424;
constexpr size_t kEntryWord426 = 426;
// MIT head fields.
constexpr size_t kHeadChecksum = 0;
constexpr size_t kHeadMediaCount = 34;
constexpr size_t kHeadKindOneCount = 36;
constexpr size_t kHeadOtherKindCount = 37;
constexpr size_t kHeadVersion = 40;
// The job-start packet and its element that names the client.
constexpr uint16_t kOpJobStart = 0x6B;
constexpr uint16_t kElementClientJobId = 0x0118;

constexpr char kPrefix[] = "qelvo.";
// The test-print statuses, and the start code of the device adjustment.
constexpr char kPlainStatus[] = "qelvo.KTXTestPrint2Status";
constexpr char kExStatus[] = "qelvo.KTXTestPrint2ExStatus";
constexpr int32_t kAdjustmentCode = 142;

uint32_t U32BE(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
void PutU16BE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void PutU32BE(uint8_t* p, uint32_t v) {
    PutU16BE(p, static_cast<uint16_t>(v >> 16));
    PutU16BE(p + 2, static_cast<uint16_t>(v));
}

SimValue IntValue(const SimItem& item, int32_t number) {
    SimValue v;
    v.name = item.name;
    v.member = item.member;
    v.type = kSimTypeSInt32;
    v.number = number;
    return v;
}
SimValue DataValue(const SimItem& item, std::vector<uint8_t> data) {
    SimValue v;
    v.name = item.name;
    v.member = item.member;
    v.type = kSimTypeData;
    v.data = std::move(data);
    return v;
}
SimValue ArrayValue(const SimItem& item, std::vector<int32_t> numbers) {
    SimValue v;
    v.name = item.name;
    v.member = item.member;
    v.type = kSimTypeSInt32Array;
    v.numbers = std::move(numbers);
    return v;
}

// The custom-medium writes and the value each one changes.
const std::map<std::string, std::string>& CustomWrites() {
    static const std::map<std::string, std::string> writes = {
        {"qelvo.KTXSetcMediaHeadHeight", "qelvo.KTXcMediaHeadHeightValue"},
        {"qelvo.KTXSetcMediaAdsorptionPower", "qelvo.KTXcMediaAdsorptionPowerValue"},
        {"qelvo.KTXSetcMediaRollPaperCut", "qelvo.KTXcMediaRollPaperCutValue"},
        {"qelvo.KTXSetcMediaBoderlessPrint", "qelvo.KTXcMediaBoderlessPrintValue"},
        {"qelvo.KTXSetcMediaInkDryingTime", "qelvo.KTXcMediaInkDryingTimeValue"},
    };
    return writes;
}

// The custom-medium writes whose code 1 is the automatic setting, and the flag that says so.
const std::map<std::string, std::string>& AutomaticFlags() {
    static const std::map<std::string, std::string> flags = {
        {"qelvo.KTXSetcMediaHeadHeight", "qelvo.KTXcMediaHeadHeightAuto"},
        {"qelvo.KTXSetcMediaAdsorptionPower", "qelvo.KTXcMediaAdsorptionPowerAuto"},
    };
    return flags;
}

// What a fixed custom medium keeps of the custom-medium settings: each settings code becomes
// the value its field of the MIT entry holds (a byte, the drying time a 16-bit word in
// seconds). A code the printer does not know leaves the field as it was.
struct SettingsField {
    const char* value; // the custom-medium value attribute
    size_t offset;
    bool word;
    std::map<int32_t, int32_t> entryValues; // settings code -> entry value
};

const std::vector<SettingsField>& FixedSettingsFields() {
    static const std::vector<SettingsField> fields = {
        {"qelvo.KTXcMediaHeadHeightValue",
         kEntryHeadHeight,
         false,
         {{1, 127}, {20, 5}, {39, 4}, {21, 3}, {40, 2}, {22, 1}, {45, 0}}},
        {"qelvo.KTXcMediaAdsorptionPowerValue",
         kEntrySuction,
         false,
         {{1, 4}, {30, 3}, {31, 2}, {21, 1}, {41, 0}, {25, -1}}},
        {"qelvo.KTXcMediaRollPaperCutValue",
         kEntryRollPaperCut,
         false,
         {{1, 0}, {42, 1}, {43, -1}}},
        {"qelvo.KTXcMediaBoderlessPrintValue", kEntryBorderless, false, {{18, 0}, {19, -1}}},
        {"qelvo.KTXcMediaInkDryingTimeValue",
         kEntryDryingTime,
         true,
         {{3, 0}, {33, 30}, {4, 60}, {34, 180}, {6, 300}, {7, 600}, {8, 1800}, {9, 3600}}},
    };
    return fields;
}

// The VELA payload of a media-definition stream: the bytes counted by the "ESC $b<n>W" that
// follows the stream's opening "ESC %-12345X ESC %0A" at once. Any other job's first table
// (a test print's colour table) is no definition, whatever its first byte.
bool FindDefinition(const std::vector<uint8_t>& stream, size_t& at, size_t& size) {
    static const char kOpening[] = "\033%-12345X\033%0A\033$b";
    const size_t opening = sizeof kOpening - 1;
    if (stream.size() < opening || std::memcmp(stream.data(), kOpening, opening) != 0)
        return false;
    size_t j = opening;
    uint64_t n = 0;
    size_t digits = 0;
    while (j < stream.size() && stream[j] >= '0' && stream[j] <= '9' && digits < 9) {
        n = n * 10 + static_cast<uint64_t>(stream[j] - '0');
        ++j;
        ++digits;
    }
    if (digits == 0 || j >= stream.size() || stream[j] != 'W')
        return false;
    ++j;
    if (n > stream.size() - j)
        return false;
    at = j;
    size = static_cast<size_t>(n);
    return true;
}

// The client job id among the elements of a job-start block (a 16-bit count, then elements
// of a 16-bit id, a 16-bit length and the value); empty when the block names none or its
// elements run past it.
std::vector<uint8_t> ClientJobId(const uint8_t* block, size_t length) {
    if (length < 2)
        return {};
    const size_t count = static_cast<size_t>((block[0] << 8) | block[1]);
    size_t at = 2;
    for (size_t i = 0; i < count; ++i) {
        if (length - at < 4)
            return {};
        const uint16_t id = static_cast<uint16_t>((block[at] << 8) | block[at + 1]);
        const size_t size = static_cast<size_t>((block[at + 2] << 8) | block[at + 3]);
        at += 4;
        if (size > length - at)
            return {};
        if (id == kElementClientJobId)
            return std::vector<uint8_t>(block + at, block + at + size);
        at += size;
    }
    return {};
}

// The document-data bytes of a QRVA job (packets of a 20-byte header and a block; a data
// block carries one byte 0x01 before its stream bytes) and the client job id of its
// job-start packet. False when the job is not framed that way: the printer then only
// records it.
bool JobStream(const std::vector<uint8_t>& job, std::vector<uint8_t>& stream,
               std::vector<uint8_t>& clientJobId) {
    size_t at = 0;
    while (at < job.size()) {
        if (job.size() - at < 20 || job[at] != 0xCD || job[at + 1] != 0xCA || job[at + 2] != 0x10)
            return false;
        const uint16_t opcode = static_cast<uint16_t>((job[at + 4] << 8) | job[at + 5]);
        const size_t length = static_cast<size_t>((job[at + 8] << 8) | job[at + 9]);
        if (length > job.size() - at - 20)
            return false;
        const uint8_t* block = job.data() + at + 20;
        if (opcode == 0x1A && length >= 1)
            stream.insert(stream.end(), block + 1, block + length);
        if (opcode == kOpJobStart && clientJobId.empty())
            clientJobId = ClientJobId(block, length);
        at += 20 + length;
    }
    return true;
}

} // namespace

const uint8_t* SimPrinter::FindEntry(uint32_t mediaId) const {
    if (mediaId == 0)
        return nullptr;
    for (size_t i = 0; i < kSimMitEntryCount; ++i) {
        const uint8_t* entry = mit.data() + kSimMitHeadSize + i * kSimMitEntrySize;
        if (U32BE(entry + kEntryMediaId) == mediaId)
            return entry;
    }
    return nullptr;
}

std::vector<uint8_t> SimPrinter::MediaRecords() const {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < kSimMitEntryCount; ++i) {
        const uint8_t* e = mit.data() + kSimMitHeadSize + i * kSimMitEntrySize;
        if (U32BE(e + kEntryMediaId) == 0)
            continue;
        uint8_t r[kSimMediaRecordSize] = {};
        std::memcpy(r + 0, e + kEntryMediaId, 4);
        std::memcpy(r + 4, e + kEntryBaseMediaId, 4);
        std::memcpy(r + 8, e + kEntryKind, 4);
        std::memcpy(r + 12, e + kEntryMediaKind, 2);
        std::memcpy(r + 14, e + kEntryBaseMediaKind, 2);
        std::memcpy(r + 16, e + kEntryKey, 16);
        std::memcpy(r + 32, e + kEntryPanelNames, 120);
        std::memcpy(r + 152, e + kEntryWord400, 3);
        // Name 1 is the first panel name, its ANSI bytes taken as UTF-16 code units.
        for (size_t k = 0; k < 20; ++k)
            PutU16BE(r + 155 + 2 * k, e[kEntryPanelNames + k]);
        std::memcpy(r + 195, e + kEntryNameSC, 40);
        std::memcpy(r + 235, e + kEntryNameKO, 40);
        std::memcpy(r + 275, e + kEntryNameRU, 40);
        std::memcpy(r + 315, e + kEntryWord400, 2);
        std::memcpy(r + 317, e + kEntryDryingTime, 2);
        std::memcpy(r + 319, e + kEntryWord424, 2);
        std::memcpy(r + 321, e + kEntryWord426, 2);
        out.insert(out.end(), r, r + kSimMediaRecordSize);
    }
    return out;
}

int32_t SimPrinter::Answer(uint8_t op, const std::vector<SimItem>& items,
                           std::vector<SimValue>& values) {
    // Writes first, in ticket order; then the values asked for.
    bool acquireHandle = false;
    bool hasMediaType = false, hasTrayAlias = false;
    int32_t mediaType = 0, trayAlias = 0;
    for (const SimItem& item : items) {
        if (item.kind != kSimItemSet)
            continue;
        if (item.name.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0)
            return kSimErrBadAttribute;
        written[item.name] = item.value;
        const auto custom = CustomWrites().find(item.name);
        if (item.name == "qelvo.KTXAppointMediaTypeEx") {
            if (!FindEntry(static_cast<uint32_t>(item.value)))
                return kSimErrBadAttribute;
            hasAppointed = true;
            appointed = static_cast<uint32_t>(item.value);
        } else if (item.name == "qelvo.KTXFixCustomMedia") {
            // The definition under the temporary id becomes the medium's own.
            const uint32_t id = static_cast<uint32_t>(item.value);
            if (!FixTemporaryDefinition(id) && !FindEntry(id))
                return kSimErrBadAttribute;
            TakeCustomSettings(id);
        } else if (item.name == "qelvo.KTXSetMediaType") {
            hasMediaType = true;
            mediaType = item.value;
        } else if (item.name == "qelvo.KTXSetTrayAlias") {
            hasTrayAlias = true;
            trayAlias = item.value & 0xFFFF;
        } else if (custom != CustomWrites().end()) {
            ints[custom->second] = item.value & 0xFF;
            // Code 1 asks the printer to choose the head height or adsorption power itself;
            // any other code is a fixed setting, which is no longer automatic. Whether an
            // automatic choice has been made is the printer's to say (its flag is left).
            const auto flag = AutomaticFlags().find(item.name);
            if (flag != AutomaticFlags().end() && (item.value & 0xFF) != 1)
                ints[flag->second] = 0;
        } else if (item.name == "qelvo.AcquireResourceHandle") {
            acquireHandle = item.value == 0x100000;
        } else if (item.name == "qelvo.KTXTestPrint2") {
            if (!StartOperation(kPlainStatus))
                ints[kPlainStatus] = 1;
        } else if (item.name == "qelvo.KTXTestPrint2Ex") {
            // The device adjustment reports on the plain test print's status.
            if (!StartOperation(item.value == kAdjustmentCode ? kPlainStatus : kExStatus))
                ints[kExStatus] = item.value;
        } else if (item.name == "qelvo.KTXTestPrint2ExCancel") {
            if (!operationStatus.empty())
                ints[operationStatus] = 0;
            ints[kExStatus] = 0;
            operation.clear();
            operationStatus.clear();
        }
        (void)op;
    }
    if (hasMediaType || hasTrayAlias) {
        if (!hasMediaType || !hasTrayAlias)
            return kSimErrBadAttribute;
        SimTray* tray = nullptr;
        for (SimTray& t : trays)
            if (t.alias == trayAlias)
                tray = &t;
        if (!tray)
            return kSimErrBadAttribute;
        // A user medium on a tray is the one under definition while the printer holds it.
        tray->mediumCode = mediaType == kSimUserMediaKind && FindEntry(kSimTemporaryMediaId)
                               ? static_cast<int32_t>(kSimTemporaryMediaId)
                               : mediaType & 0xFFFF;
        tray->loadStatus = 1;
    }

    bool jobListRead = false;
    for (const SimItem& item : items) {
        if (item.kind != kSimItemAsk)
            continue;
        const std::string& n = item.name;
        if (n == "qelvo.JobList") {
            jobListRead = true;
            if (item.member == "qelvo.JobHandleCount") {
                values.push_back(IntValue(
                    item,
                    static_cast<int32_t>(static_cast<int64_t>(listed.size()) + jobCountExtra)));
            } else if (item.member == "qelvo.JobStatus" || item.member == "qelvo.JobReason") {
                std::vector<int32_t> numbers;
                for (const SimJob& job : listed)
                    numbers.push_back(item.member == "qelvo.JobStatus" ? job.status : job.reason);
                values.push_back(ArrayValue(item, numbers));
            } else if (item.member == "qelvo.ClientJobIDData") {
                SimValue v;
                v.name = item.name;
                v.member = item.member;
                v.type = kSimTypeDataArray;
                // The client job id as the job carried it; a job that named no client
                // shows its job id and no computer name.
                for (const SimJob& job : listed) {
                    std::vector<uint8_t> block = job.clientJobId;
                    if (block.empty()) {
                        block.assign(kSimClientJobIdSize, 0);
                        block[0] = static_cast<uint8_t>(job.id >> 24);
                        block[1] = static_cast<uint8_t>(job.id >> 16);
                        block[2] = static_cast<uint8_t>(job.id >> 8);
                        block[3] = static_cast<uint8_t>(job.id);
                    }
                    v.blocks.push_back(block);
                }
                values.push_back(v);
            }
        } else if (n == "qelvo.MitMediaInfo") {
            values.push_back(DataValue(item, MediaRecords()));
        } else if (n == "qelvo.MediaEditorHeadInfo") {
            values.push_back(DataValue(item, ReadHead()));
        } else if (n == "qelvo.MediaEditorInfo2") {
            const uint8_t* entry = hasAppointed ? FindEntry(appointed) : nullptr;
            if (entry)
                values.push_back(
                    DataValue(item, std::vector<uint8_t>(entry, entry + kSimMitEntrySize)));
        } else if (n == "qelvo.KTXLoadedMediaTrayAlias" || n == "qelvo.KTXLoadedMediaLoadStatus" ||
                   n == "qelvo.KTXLoadedMediaExMediumCode") {
            std::vector<int32_t> numbers;
            for (const SimTray& t : trays)
                numbers.push_back(n == "qelvo.KTXLoadedMediaTrayAlias"    ? t.alias
                                  : n == "qelvo.KTXLoadedMediaLoadStatus" ? t.loadStatus
                                                                          : t.mediumCode);
            values.push_back(ArrayValue(item, numbers));
        } else if (n == "qelvo.AcquireResource") {
            // The resource is handed out only to a request that names its handle.
            if (acquireHandle && data.count(n))
                values.push_back(DataValue(item, data[n]));
        } else if (n == operationStatus && !operation.empty()) {
            ints[n] = operation.front();
            if (operation.size() > 1)
                operation.erase(operation.begin());
            values.push_back(IntValue(item, ints[n]));
        } else if (data.count(n)) {
            values.push_back(DataValue(item, data[n]));
        } else if (ints.count(n)) {
            values.push_back(IntValue(item, ints[n]));
        }
    }
    // A job stays listed for a number of job-list reads, then it is done.
    if (jobListRead) {
        std::vector<SimJob> still;
        for (SimJob& job : listed)
            if (job.pollsLeft < 0 || --job.pollsLeft > 0)
                still.push_back(std::move(job));
        listed = std::move(still);
    }
    return 0;
}

bool SimPrinter::StartOperation(const std::string& statusAttribute) {
    if (operationScripts.empty())
        return false;
    const size_t k =
        nextScript < operationScripts.size() ? nextScript++ : operationScripts.size() - 1;
    operation = operationScripts[k];
    operationStatus = statusAttribute;
    ints[statusAttribute] = 0;
    return true;
}

bool ParseOperationScripts(const std::string& text, std::vector<std::vector<int32_t>>& scripts) {
    std::vector<std::vector<int32_t>> parsed(1);
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = text.find_first_of(",;", at);
        const std::string item = text.substr(at, end == std::string::npos ? end : end - at);
        char* rest = nullptr;
        const long status = std::strtol(item.c_str(), &rest, 0);
        long count = 1;
        if (*rest == '*')
            count = std::strtol(rest + 1, &rest, 10);
        if (item.empty() || *rest != '\0' || count < 1 || count > 100000)
            return false;
        parsed.back().insert(parsed.back().end(), static_cast<size_t>(count),
                             static_cast<int32_t>(status));
        if (end == std::string::npos)
            break;
        if (text[end] == ';')
            parsed.emplace_back();
        at = end + 1;
    }
    scripts = std::move(parsed);
    return true;
}

std::vector<uint8_t> SimPrinter::ReadHead() {
    std::vector<uint8_t> head(mit.begin(), mit.begin() + kSimMitHeadSize);
    if (versionHidden) {
        if (hiddenReadsLeft == 0) {
            versionHidden = false;
        } else {
            std::memcpy(head.data() + kHeadVersion, hiddenVersion, 2);
            if (hiddenReadsLeft > 0)
                --hiddenReadsLeft;
        }
    }
    return head;
}

namespace {

// The head's count of a medium's kind: the user media (entry kind 0) and the others.
size_t KindCountField(const uint8_t* entry) {
    return U32BE(entry + kEntryKind) == 0 ? kHeadOtherKindCount : kHeadKindOneCount;
}

} // namespace

void SimPrinter::RecountHead() {
    uint16_t used = 0;
    for (size_t i = 0; i < kSimMitEntryCount; ++i)
        used += U32BE(mit.data() + kSimMitHeadSize + i * kSimMitEntrySize) != 0;
    PutU16BE(mit.data() + kHeadMediaCount, used);
    uint32_t sum = 0;
    for (size_t i = 2; i < mit.size(); ++i)
        sum += mit[i];
    PutU16BE(mit.data() + kHeadChecksum, static_cast<uint16_t>(sum));
}

void SimPrinter::TakeCustomSettings(uint32_t mediaId) {
    uint8_t* entry = const_cast<uint8_t*>(FindEntry(mediaId));
    if (!entry)
        return;
    for (const SettingsField& field : FixedSettingsFields()) {
        const auto code = ints.find(field.value);
        if (code == ints.end())
            continue;
        const auto value = field.entryValues.find(code->second & 0xFF);
        if (value == field.entryValues.end())
            continue;
        if (field.word)
            PutU16BE(entry + field.offset, static_cast<uint16_t>(value->second));
        else
            entry[field.offset] = static_cast<uint8_t>(value->second);
    }
    RecountHead();
}

bool SimPrinter::FixTemporaryDefinition(uint32_t mediaId) {
    uint8_t* temporary = const_cast<uint8_t*>(FindEntry(kSimTemporaryMediaId));
    if (!temporary || mediaId == kSimTemporaryMediaId)
        return false;
    uint8_t* own = const_cast<uint8_t*>(FindEntry(mediaId));
    if (own) {
        if (mit[KindCountField(own)] > 0)
            --mit[KindCountField(own)];
        std::memcpy(own, temporary, kSimMitEntrySize);
        std::memset(temporary, 0, kSimMitEntrySize);
    } else {
        own = temporary;
    }
    PutU32BE(own + kEntryMediaId, mediaId);
    for (SimTray& tray : trays)
        if (tray.mediumCode == static_cast<int32_t>(kSimTemporaryMediaId))
            tray.mediumCode = static_cast<int32_t>(mediaId);
    RecountHead();
    return true;
}

SimJobKind SimPrinter::TakeJob(const std::string& client, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> stream, clientJobId;
    size_t at = 0, size = 0;
    SimJobKind kind = SimJobKind::kRaw;
    if (JobStream(bytes, stream, clientJobId) && FindDefinition(stream, at, size) && size >= 4) {
        const uint8_t command = stream[at];
        if (command == 0x09 && size >= 20 + kSimMitEntrySize) {
            // One medium: it takes the slot of the medium with its id, else the first free;
            // the head's counts follow what the slots hold.
            kind = SimJobKind::kOneMedium;
            const uint8_t* entry = stream.data() + at + 20;
            const uint32_t id = U32BE(entry);
            uint8_t* slot = const_cast<uint8_t*>(FindEntry(id));
            const bool replaces = slot != nullptr;
            for (size_t i = 0; !slot && id != 0 && i < kSimMitEntryCount; ++i) {
                uint8_t* e = mit.data() + kSimMitHeadSize + i * kSimMitEntrySize;
                if (U32BE(e) == 0)
                    slot = e;
            }
            if (slot) {
                if (replaces && mit[KindCountField(slot)] > 0)
                    --mit[KindCountField(slot)];
                std::memcpy(slot, entry, kSimMitEntrySize);
                ++mit[KindCountField(slot)];
                RecountHead();
            }
        } else if (command == 0x04 && size >= 4 + kSimMitImageSize) {
            // The whole MIT, head as sent; its version is reported once the printer has
            // taken it in, which may take a while or never happen.
            kind = SimJobKind::kWholeMit;
            uint8_t before[2] = {mit[kHeadVersion], mit[kHeadVersion + 1]};
            std::memcpy(mit.data(), stream.data() + at + 4, kSimMitImageSize);
            if (mitVersionDelay != 0) {
                if (!versionHidden)
                    std::memcpy(hiddenVersion, before, 2);
                versionHidden = true;
                hiddenReadsLeft = mitVersionDelay;
            }
        }
    }
    SimJob job;
    job.id = nextJobId++;
    job.client = client;
    job.clientJobId = clientJobId;
    job.status = jobStatus;
    job.reason = jobReason;
    job.pollsLeft = jobPolls;
    job.data = std::move(bytes);
    // A media definition is taken in at once; every other job waits in the list.
    if (kind == SimJobKind::kRaw && jobPolls != 0) {
        SimJob shown = job;
        shown.data.clear();
        listed.push_back(std::move(shown));
    }
    received.push_back(std::move(job));
    return kind;
}
