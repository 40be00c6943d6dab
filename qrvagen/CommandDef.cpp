/*
 * Turns a text of bracketed command sections into a set of definitions, and uses these to assemble
 * raw packets from parameter lines. Loader takes the text line by line, with the section being
 * read as the last entry of the set; errors are collected there instead of stopping the load, and
 * CmdDef_LoadForJob gives up a set that has one. CmdDef_BuildPacket handles one parameter of a
 * command's body in each call and keeps its place in the definition itself. Building therefore
 * changes the set, and one command cannot have two packets in progress.
 */
#include "qrvagen/CommandDef.h"

#include "qrvagen/ParamLine.h"
#include "qrvagen/ParamRecord.h"
#include "qrvagen/ParamText.h"
#include "qrvagen/ValueNames.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Returns normally, so the loader goes on after an error and one load can list several.
void CmdDef_ReportError(CommandDefSet& set, const char* format, ...) {
    char text[1024]; // an error text keeps at most 1,023 characters
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    set.errors.emplace_back(text);
}

namespace {

enum class LineState { Start, Header, AfterSimplePacket, AfterMember, NoSection };

// A text shorter than the prefix does not match, so once this is true callers can take substr
// behind the prefix without it throwing.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsNumber(const std::string& t) {
    return ParamText_IsDecimal(t) || ParamText_IsHexNumber(t);
}
bool IsQuoted(const std::string& t) {
    return t.size() >= 2 && t.front() == '"' && t.back() == '"';
}
bool IsSymbol(const std::string& t) {
    return !IsNumber(t) && !IsQuoted(t);
}

// Unsigned 32 bits; only a lower-case "0x" reads as hexadecimal ("0X" reads 0).
uint32_t NumberValue(const std::string& t) {
    if (StartsWith(t, "0x")) {
        return ParseHexText(t);
    }
    if (StartsWith(t, "0X")) {
        return 0;
    }
    // Expects digits only, which callers ensure with IsNumber. The value stops at the 32-bit
    // maximum, so 4294967296 reads as 4294967295, and leaving at once keeps the 64-bit sum from
    // overflowing on long texts.
    uint64_t value = 0;
    for (char c : t) {
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > UINT32_MAX) {
            return UINT32_MAX;
        }
    }
    return static_cast<uint32_t>(value);
}

bool IsParamReference(const std::string& t) {
    return StartsWith(t, "Param") && (t.size() == 5 || IsNumber(t.substr(5)));
}
bool IsParamName(const std::string& t) {
    return StartsWith(t, "Param") && IsNumber(t.substr(5));
}

size_t CountReferences(const CommandDef& cmd) {
    size_t n = 0;
    for (const std::string& m : cmd.members) {
        n += IsParamReference(m) ? 1 : 0;
    }
    return n;
}

// Bytes a Value number stands for: half its hexadecimal digits, an odd digit a whole byte.
size_t ValueByteCount(const std::string& number) {
    // Leading zeros count in a hexadecimal text, while a decimal goes by its value: 0x0041 is 2
    // bytes, 0x123 has 3 digits and is 2 bytes, and 300 becomes 12c, also 2 bytes.
    size_t digits = 0;
    if (StartsWith(number, "0x") || StartsWith(number, "0X")) {
        digits = number.size() - 2;
    } else {
        char hex[16];
        digits = static_cast<size_t>(std::snprintf(hex, sizeof hex, "%x", NumberValue(number)));
    }
    return (digits + 1) / 2;
}

// The pointer leads into cmd.params and is good only until a parameter is added there.
ParamDef* FindParam(CommandDef& cmd, const std::string& id) {
    for (ParamDef& def : cmd.params) {
        if (def.id == id) {
            return &def;
        }
    }
    return nullptr;
}

// Needs the lines in order and one FinishCommand after the last of them: a header closes the
// section before it, but no header follows the final section.
class Loader {
public:
    explicit Loader(CommandDefSet& set) : m_set(set) {}

    void ParseLine(const std::string& raw, int n);
    void FinishCommand();

private:
    void CommandItem(CommandDef& cmd, const std::string& name, const std::string& value,
                     const char* raw, int n);
    void ParameterItem(CommandDef& cmd, const std::string& name, const std::string& value,
                       const char* raw, int n);
    void BodyMember(CommandDef& cmd, const std::string& text, const char* raw, int n);

    CommandDefSet& m_set;
    LineState m_state = LineState::Start;
};

void Loader::ParseLine(const std::string& raw, int n) {
    std::string t = raw;
    // The comment is cut off before quotes are looked at, so a '#' inside a string ends the line
    // too: "a#b" is left as "a and no longer counts as quoted.
    size_t hash = t.find('#');
    if (hash != std::string::npos) {
        t.erase(hash);
    }
    t = ParamText_Trim(t);
    if (t.empty()) {
        return;
    }
    const char* r = raw.c_str();
    if (t[0] == '[' && t.find(']') == t.size() - 1) {
        // The previous section is checked while it is still the last entry, so this has to come
        // before the new one is added.
        FinishCommand();
        CommandDef cmd;
        cmd.name = ParamText_Trim(t.substr(1, t.size() - 2));
        m_set.commands.push_back(cmd);
        m_state = LineState::Header;
        return;
    }
    if (t.find('[') != std::string::npos) {
        CmdDef_ReportError(m_set, "[Error] Unknown item: line %d.\n%s", n, r);
    }
    // One message covers the items without a section; their lines are skipped until a header
    // resets the state.
    if (m_state == LineState::NoSection) {
        return;
    }
    // Only the first '=' splits the line, later ones belong to the value. A line that has one is
    // read as an item even in the middle of a body.
    size_t eq = t.find('=');
    if ((m_state == LineState::AfterSimplePacket || m_state == LineState::AfterMember) &&
        eq == std::string::npos) {
        BodyMember(m_set.commands.back(), t, r, n);
        return;
    }
    if (eq == std::string::npos) {
        CmdDef_ReportError(
            m_set,
            "[Error] Invalid format: A equal character ('=') must be described.: line %d.\n%s", n,
            r);
        return;
    }
    if (m_set.commands.empty()) {
        CmdDef_ReportError(m_set, "[Error] A section is not found.: line %d.", n);
        m_state = LineState::NoSection;
        return;
    }
    CommandItem(m_set.commands.back(), ParamText_Trim(t.substr(0, eq)),
                ParamText_Trim(t.substr(eq + 1)), r, n);
}

// A member that breaks a rule is reported and left out, but the state moves on all the same, so
// the demand for a number falls only on the first line after SimplePacket.
void Loader::BodyMember(CommandDef& cmd, const std::string& text, const char* raw, int n) {
    if (m_state == LineState::AfterSimplePacket && !IsNumber(text)) {
        CmdDef_ReportError(m_set, "[Error] Invalid format: The value must be a %s.: line %d.\n%s",
                           "number", n, raw);
    } else if (IsQuoted(text)) {
        CmdDef_ReportError(m_set, "[Error] Invalid format: The value must be a %s.: line %d.\n%s",
                           "symbol", n, raw);
    } else if (IsParamReference(text) || IsNumber(text)) {
        // The new reference is counted before it is added: with ParamCount=1 and Param1 already
        // present, Param2 makes 2 and is refused. While ParamCount has not been read there is no
        // limit here, and FinishCommand compares the totals at the end.
        size_t refs = CountReferences(cmd) + (IsParamReference(text) ? 1 : 0);
        if (cmd.paramCount != 0 && refs > cmd.paramCount) {
            CmdDef_ReportError(m_set, "[Error] An extra parameter is described.: line %d.\n%s", n,
                               raw);
        } else {
            cmd.members.push_back(text);
        }
    } else {
        CmdDef_ReportError(m_set, "[Error] Unknown symbol: line %d.\n%s", n, raw);
    }
    m_state = LineState::AfterMember;
}

void Loader::CommandItem(CommandDef& cmd, const std::string& name, const std::string& value,
                         const char* raw, int n) {
    uint32_t bit = 0;
    // ParamCount begins with "Param" as well, so it has to be recognized before the test for
    // parameter items.
    if (ParamText_IsLeadingPart(name, "ParamCount")) {
        bit = kCmdPendingParamCount;
    } else if (ParamText_IsLeadingPart(name, "SimplePacket")) {
        bit = kCmdPendingSimplePacket;
        // Set before the value is checked, so the body lines after a faulty SimplePacket line are
        // still read as a body and are not each reported for lacking a '='.
        m_state = LineState::AfterSimplePacket;
    } else if (StartsWith(name, "Param")) {
        ParameterItem(cmd, name, value, raw, n);
        return;
    } else {
        CmdDef_ReportError(m_set, "[Error] Unknown item: line %d.\n%s", n, raw);
        return;
    }
    // A bit still set in pending means the item has not been seen. It is cleared before the value
    // is checked, so a wrong value brings one message and not a second one from FinishCommand
    // about a missing item.
    if (!(cmd.pending & bit)) {
        CmdDef_ReportError(m_set, "[Error] Double defined item: line %d.\n%s", n, raw);
        return;
    }
    cmd.pending &= ~bit;
    if (value.empty()) {
        CmdDef_ReportError(
            m_set, "[Error] Invalid format: The value must be described.: line %d.\n%s", n, raw);
        return;
    }
    if (bit == kCmdPendingParamCount) {
        if (!IsNumber(value)) {
            CmdDef_ReportError(m_set,
                               "[Error] Invalid format: The value must be a %s.: line %d.\n%s",
                               "number", n, raw);
            return;
        }
        cmd.paramCount = NumberValue(value);
        return;
    }
    uint16_t type = 0;
    if (!IsSymbol(value)) {
        CmdDef_ReportError(m_set, "[Error] Invalid format: The value must be a %s.: line %d.\n%s",
                           "symbol", n, raw);
    } else if (!FindPacketType(value.c_str(), &type)) {
        CmdDef_ReportError(m_set, "[Error] Unknown symbol: line %d.\n%s", n, raw);
    } else {
        cmd.packetType = type;
        // The symbol kept is the table's own text, because value does not outlive the reading of
        // this line. The table ends at a row without a symbol.
        for (const PacketTypeName* row = PacketTypeTable; row->symbol; ++row) {
            if (value == row->symbol) {
                cmd.packetTypeSymbol = row->symbol;
                break;
            }
        }
    }
}

void Loader::ParameterItem(CommandDef& cmd, const std::string& name, const std::string& value,
                           const char* raw, int n) {
    size_t dot = name.find('.');
    std::string id = ParamText_Trim(name.substr(0, dot));
    std::string attribute =
        dot == std::string::npos ? std::string() : ParamText_Trim(name.substr(dot + 1));
    if (!IsParamName(id)) {
        CmdDef_ReportError(m_set, "[Error] Unknown item: line %d.\n%s", n, raw);
        return;
    }
    // Parameters are told apart by their whole name: Param1 is not Param10.
    ParamDef* def = FindParam(cmd, id);
    if (!def) {
        ParamDef added;
        added.id = id;
        cmd.params.push_back(added);
        // The extra parameter stays in the list, so its further lines find it and do not repeat
        // the message.
        if (cmd.paramCount != 0 && cmd.params.size() > cmd.paramCount) {
            CmdDef_ReportError(m_set, "[Error] An extra parameter is described.: line %d.\n%s", n,
                               raw);
            return;
        }
        def = &cmd.params.back();
    }
    enum { Name, DataType, Size, Value, None } which = None;
    if (ParamText_IsLeadingPart(attribute, "Name")) {
        which = Name;
    } else if (ParamText_IsLeadingPart(attribute, "DataType")) {
        which = DataType;
    } else if (ParamText_IsLeadingPart(attribute, "Size")) {
        which = Size;
    } else if (ParamText_IsLeadingPart(attribute, "Value")) {
        which = Value;
    }
    if (which == None) {
        CmdDef_ReportError(m_set, "[Error] Unknown item: line %d.\n%s", n, raw);
        return;
    }
    // Indexed by the enum above, so both must keep the same order; None has no entry and has
    // returned already. Value has no bit because it may be repeated, one line for each pair.
    static const uint32_t kBits[] = {kParamPendingName, kParamPendingDataType, kParamPendingSize,
                                     0};
    uint32_t bit = kBits[which];
    if (bit) {
        if (!(def->pending & bit)) {
            CmdDef_ReportError(m_set, "[Error] Double defined item: line %d.\n%s", n, raw);
            return;
        }
        def->pending &= ~bit;
    }
    if (value.empty()) {
        CmdDef_ReportError(
            m_set, "[Error] Invalid format: The value must be described.: line %d.\n%s", n, raw);
        return;
    }
    const char* mustBe = "[Error] Invalid format: The value must be a %s.: line %d.\n%s";
    switch (which) {
    case Name:
        if (!IsQuoted(value)) {
            CmdDef_ReportError(m_set, mustBe, "string", n, raw);
        } else {
            def->name = ParamText_Trim(value.substr(1, value.size() - 2));
        }
        break;
    case DataType:
        if (!IsSymbol(value)) {
            CmdDef_ReportError(m_set, mustBe, "symbol", n, raw);
        } else if (StartsWith(value, "Number")) {
            def->dataType = kParamTypeNumber;
            def->pending &= ~kParamPendingListMembers;
        } else if (StartsWith(value, "String")) {
            def->dataType = kParamTypeString;
            def->pending &= ~kParamPendingListMembers;
        } else if (StartsWith(value, "ListCount")) {
            def->dataType = kParamTypeListCount;
        } else {
            def->dataType = kParamTypeUnknown;
            CmdDef_ReportError(m_set, "[Error] Unknown symbol: line %d.\n%s", n, raw);
        }
        break;
    case Size:
        // The type set by an earlier DataType line decides what is accepted, so for a String
        // DataType has to come before Size. StringLength stores no size: the length is taken from
        // the text when the packet is built.
        if (def->dataType == kParamTypeString) {
            if (!ParamText_IsLeadingPart(value, "StringLength")) {
                CmdDef_ReportError(m_set,
                                   "[Error] Invalid format: The value must be \"StringLength\" "
                                   "for \"%s.DataType=String\": line %d.\n%s",
                                   def->id.c_str(), n, raw);
            }
        } else if (!IsNumber(value)) {
            CmdDef_ReportError(m_set, mustBe, "number", n, raw);
        } else {
            def->size = NumberValue(value);
        }
        break;
    case Value: {
        // Param1.Value=0x41,AUTO gives the number text 0x41 and the symbol AUTO. The two halves
        // are checked separately, so one line can bring a message for each.
        size_t comma = value.find(',');
        std::string first = ParamText_Trim(value.substr(0, comma));
        std::string second =
            comma == std::string::npos ? std::string() : ParamText_Trim(value.substr(comma + 1));
        def->values.emplace_back();
        ValuePair& pair = def->values.back();
        const char* described =
            "[Error] Invalid format: The %s value must be described.: line %d.\n%s";
        const char* partMustBe = "[Error] Invalid format: The %s value must be a %s.: line %d.\n%s";
        // The byte count is compared only when Size was read before this line: with Size=2, 0x41
        // is refused as 1 byte and 0x0041 passes.
        if (first.empty()) {
            CmdDef_ReportError(m_set, described, "1st", n, raw);
        } else if (!IsNumber(first)) {
            CmdDef_ReportError(m_set, partMustBe, "1st", "number", n, raw);
        } else if (def->size != 0 && ValueByteCount(first) != def->size) {
            CmdDef_ReportError(m_set,
                               "[Error] The data size of the 1st value of %s.Value differs from "
                               "the value of %s.Size.: line %d.\n%s",
                               def->id.c_str(), def->id.c_str(), n, raw);
        } else {
            pair.numberText = first;
        }
        if (second.empty()) {
            CmdDef_ReportError(m_set, described, "2nd", n, raw);
        } else if (IsNumber(second) || IsQuoted(second)) {
            CmdDef_ReportError(m_set, partMustBe, "2nd", "symbol", n, raw);
        } else {
            pair.symbol = second;
        }
        break;
    }
    case None:
        break;
    }
}

void Loader::FinishCommand() {
    if (m_set.commands.empty()) {
        return;
    }
    const CommandDef& cmd = m_set.commands.back();
    const char* name = cmd.name.c_str();
    // ParamCount=2 needs two described parameters and two references in the body. Only the numbers
    // are compared here; CmdDef_BuildPacket matches the names.
    if (cmd.paramCount != 0 &&
        (cmd.params.size() != cmd.paramCount || CountReferences(cmd) != cmd.paramCount)) {
        CmdDef_ReportError(m_set,
                           "[Error] The number of parameter description differs from the value "
                           "of \"ParamCount\" in the section \"%s\".",
                           name);
    }
    const char* required =
        "[Error] Required item is not found. The item \"%s\" must be set in the section \"%s\".";
    if (cmd.pending & kCmdPendingParamCount) {
        CmdDef_ReportError(m_set, required, "ParamCount", name);
    }
    if (cmd.pending & kCmdPendingSimplePacket) {
        CmdDef_ReportError(m_set, required, "SimplePacket", name);
    }
    // Parameters beyond ParamCount are covered by the message on the number and are not examined
    // for missing items.
    for (size_t i = 0; i < cmd.paramCount && i < cmd.params.size(); ++i) {
        const ParamDef& def = cmd.params[i];
        struct {
            uint32_t bit;
            const char* suffix;
        } const kItems[] = {{kParamPendingName, ".Name"},
                            {kParamPendingDataType, ".DataType"},
                            {kParamPendingSize, ".Size"}};
        for (const auto& item : kItems) {
            if (def.pending & item.bit) {
                CmdDef_ReportError(m_set, required, (def.id + item.suffix).c_str(), name);
            }
        }
        if (def.dataType == kParamTypeListCount && (def.pending & kParamPendingListMembers)) {
            CmdDef_ReportError(m_set, required, (def.id + ".ListMembers").c_str(), name);
        }
    }
}

// The value of a Number parameter as data text of Size bytes.
std::string FormatToSize(const std::string& value, uint32_t size) {
    std::string prefix;
    std::string digits;
    // A text with a prefix keeps its digits as written. A decimal is turned into hexadecimal
    // digits without a prefix, so 300 with Size 2 becomes 12c and then 012c.
    if (StartsWith(value, "0x") || StartsWith(value, "0X")) {
        prefix = value.substr(0, 2);
        digits = value.substr(2);
    } else {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(ParamText_ToInt32(value)));
        digits = hex;
    }
    if (size == 1 || size == 2 || size == 4 || size == 8) {
        // The zeros go between the prefix and the digits, so "0x5" fills two bytes as 00 05.
        size_t width = 2 * size;
        if (digits.size() < width) {
            digits.insert(0, width - digits.size(), '0');
        }
        return prefix + digits;
    }
    return (prefix + digits).substr(0, size);
}

// Does not return, so callers can use a pointer right after the branch that calls this for null.
[[noreturn]] void InvalidValue(const ParamLine& line, JobLog& log) {
    log.Err("INVALID VALUE OF ITEM!: line %d.\n", line.lineNumber);
    log.Err("%s\n", line.text.c_str());
    throw JobFault();
}

} // namespace

std::unique_ptr<CommandDefSet> CmdDef_LoadText(const uint8_t* data, size_t size,
                                               const std::string& fileName) {
    auto set = std::make_unique<CommandDefSet>();
    set->fileName = fileName;
    Loader loader(*set);
    TextLineReader lines(data, size);
    std::string line;
    while (lines.Next(line)) {
        loader.ParseLine(line, lines.LineNumber());
    }
    loader.FinishCommand();
    return set;
}

std::unique_ptr<CommandDefSet> CmdDef_Load(const std::string& folder) {
    std::string path = folder;
    // An empty folder gets no separator, which leaves the bare file name, looked up in the current
    // directory.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        path += '\\';
    }
    path += kCommandDefFileName;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(file);
    return CmdDef_LoadText(bytes.data(), bytes.size(), path);
}

// The caller gets null both for a file that did not open and for one with errors, but only the
// second is logged. A single error discards the whole set.
std::unique_ptr<CommandDefSet> CmdDef_LoadForJob(const std::string& folder, JobLog& log) {
    std::unique_ptr<CommandDefSet> set = CmdDef_Load(folder);
    if (set && !set->errors.empty()) {
        log.Out("Some errors are found in the command definition file. The file is ignored.\n");
        log.Out("----------------------------------------------------------------------\n");
        for (const std::string& error : set->errors) {
            log.Out("%s\n", error.c_str());
        }
        set.reset();
    }
    return set;
}

// Compares whole names; of two sections with the same name the first is found.
int CmdDef_Find(const CommandDefSet& set, const std::string& name) {
    for (size_t i = 0; i < set.commands.size(); ++i) {
        if (set.commands[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The index must name an existing command; the -1 of CmdDef_Find is not tested here. With the body
// 0x1b, 0x41, Param1, 0x00, Param2 the first call appends 0x1b, 0x41, the value of Param1 and
// 0x00, and stores position 4; the second appends the value of Param2 and stores 0.
void CmdDef_BuildPacket(CommandDefSet& set, int index, const ParamLine& line, ParamRecord& record,
                        JobLog& log) {
    CommandDef& cmd = set.commands[static_cast<size_t>(index)];
    set.lastCommand = index;
    const size_t count = cmd.members.size();
    size_t pos = static_cast<size_t>(cmd.bodyPosition);
    // Position 0 means a new packet is to be begun. The call that begins one also consumes member
    // 0, so a position stored in the middle of a body is at least 1.
    if (pos == 0) {
        RawPacket packet;
        packet.line = line.lineNumber;
        packet.type = LookupPacketType(cmd.packetTypeSymbol ? cmd.packetTypeSymbol : "");
        RawPacket_AppendHeaderTemplate(packet);
        if (packet.type == 0 || packet.type == 3 || packet.type == 6) {
            packet.bytes.insert(packet.bytes.end(), 4, 0); // the method packets' zero word
        }
        record.RawPackets.push_back(packet);
        // An index is kept and not a pointer, because RawPackets may grow before the next call and
        // move its elements.
        cmd.packetIndex = record.RawPackets.size() - 1;
        // Member 0 goes in without a test: in a set without errors it is a number, since
        // BodyMember demands one right after SimplePacket.
        if (count > 0) {
            RawPacket_AppendData(record.RawPackets[cmd.packetIndex], cmd.members[0], log);
            pos = 1;
        }
        while (pos < count && IsNumber(cmd.members[pos])) {
            RawPacket_AppendData(record.RawPackets[cmd.packetIndex], cmd.members[pos++], log);
        }
    }
    RawPacket& packet = record.RawPackets[cmd.packetIndex];
    if (pos < count) {
        const ParamDef* def = FindParam(cmd, cmd.members[pos]);
        const std::string& value = line.value;
        if (!def) {
            InvalidValue(line, log); // the body names a parameter no Param item describes
        }
        if (def->dataType == kParamTypeString) {
            // The length byte counts what is really sent, so a text that does not read
            // or does not fit one length byte is refused instead of sent with a wrong
            // length.
            std::vector<uint8_t> bytes;
            bool illegal = false;
            if (!IsQuoted(value) || !RawPacket_DecodeData(value, &bytes, &illegal) ||
                bytes.size() > 255) {
                InvalidValue(line, log);
            }
            // A text that decodes to five bytes is sent as 00 03 05 and then the five bytes.
            packet.bytes.push_back(0x00);
            packet.bytes.push_back(0x03);
            packet.bytes.push_back(static_cast<uint8_t>(bytes.size()));
            packet.bytes.insert(packet.bytes.end(), bytes.begin(), bytes.end());
        } else if (IsNumber(value) || IsQuoted(value)) {
            RawPacket_AppendData(packet, FormatToSize(value, def->size), log);
        } else {
            // The value is a symbol here: with the pair 0x41,AUTO the text AUTO sends 0x41 as it
            // stands in the definition, without filling it up to Size.
            const ValuePair* found = nullptr;
            for (const ValuePair& pair : def->values) {
                if (pair.symbol == value) {
                    found = &pair;
                    break;
                }
            }
            if (!found) {
                InvalidValue(line, log);
            }
            RawPacket_AppendData(packet, found->numberText, log);
        }
        // The constants behind the parameter go out now, so the next call starts either at a
        // parameter or, once the body is used up and the position is back at 0, with a new packet.
        ++pos;
        while (pos < count && IsNumber(cmd.members[pos])) {
            RawPacket_AppendData(packet, cmd.members[pos++], log);
        }
    }
    cmd.bodyPosition = pos >= count ? 0 : static_cast<int32_t>(pos);
}
