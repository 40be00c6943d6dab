// The optional command-definition file "qrvagencmd.inf": named QRVA packets whose bytes
// are partly fixed and partly filled from [QRVA] lines of the parameter file. The file is
// looked for beside the parameter file, never in the current folder: it changes what goes
// to the printer, so only whoever wrote the parameter file may place it.
#pragma once

#include "qrvagen/JobLog.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ParamLine;
struct ParamRecord;

constexpr const char* kCommandDefFileName = "qrvagencmd.inf";

enum : uint32_t {
    kCmdPendingParamCount = 0x01,
    kCmdPendingSimplePacket = 0x02,
    kParamPendingName = 0x04,
    kParamPendingDataType = 0x08,
    kParamPendingSize = 0x10,
    kParamPendingListMembers = 0x20,
};

enum : int32_t {
    kParamTypeNone = 0,
    kParamTypeNumber = 1,
    kParamTypeString = 2,
    kParamTypeListCount = 3,
    kParamTypeUnknown = 4,
};

struct ValuePair {
    std::string numberText;
    std::string symbol;
};

struct ParamDef {
    uint32_t pending =
        kParamPendingName | kParamPendingDataType | kParamPendingSize | kParamPendingListMembers;
    std::string id; // as written before the '.', such as Param1
    std::string name;
    int32_t dataType = kParamTypeNone;
    uint32_t size = 0;
    std::vector<ValuePair> values;
};

struct CommandDef {
    int32_t bodyPosition = 0; // next body member while a packet of this command is built
    std::string name;
    uint32_t pending = kCmdPendingParamCount | kCmdPendingSimplePacket;
    uint32_t paramCount = 0;
    uint64_t packetType = 0;
    const char* packetTypeSymbol = nullptr;
    std::vector<ParamDef> params;
    std::vector<std::string> members;
    // The RawPacket under way (index into the record's RawPackets) while bodyPosition is not
    // 0: lines of two commands may interleave without mixing their packets.
    size_t packetIndex = 0;
};

struct CommandDefSet {
    int32_t lastCommand = -1;
    std::string fileName;
    std::vector<CommandDef> commands;
    std::vector<std::string> errors; // each at most 1,023 characters, in the order found
};

// Reads a command-definition text. The set always comes back; its error list says whether
// it may be used.
std::unique_ptr<CommandDefSet> CmdDef_LoadText(const uint8_t* data, size_t size,
                                               const std::string& fileName);

// "qrvagencmd.inf" in `folder` (with or without its trailing backslash): none when it does
// not exist or does not open.
std::unique_ptr<CommandDefSet> CmdDef_Load(const std::string& folder);

// The set a job goes on with: the file's commands, or none when it is absent or has errors
// (then the errors are listed on the standard output).
std::unique_ptr<CommandDefSet> CmdDef_LoadForJob(const std::string& folder, JobLog& log);

// printf-like; appends one message to the set's error list.
void CmdDef_ReportError(CommandDefSet& set, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The command whose name equals `name` exactly, or -1.
int CmdDef_Find(const CommandDefSet& set, const std::string& name);

// A [QRVA] line naming command `index`: fills the next parameter of its body and builds or
// continues its RawPacket. A symbol no Value line names ends the job (JobFault).
void CmdDef_BuildPacket(CommandDefSet& set, int index, const ParamLine& line, ParamRecord& record,
                        JobLog& log);
