// Lines, sections and the [Global], [QRVA], [QRVA_Raw] and [VELA] items of the parameter
// file; the [Image] items are in ParamImage.cpp, the paths in ParamPaths.cpp.
#include "qrvagen/ParamFile.h"

#include "qrvagen/ParamReader.h"
#include "qrvagen/ParamText.h"
#include "qrvagen/ValueNames.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kPathMax = 259;

const char* const kDashes =
    "----------------------------------------------------------------------\n";

struct SectionName {
    const char* header;
    ParamSection section;
};

const SectionName kSections[] = {
    {"[Global]", ParamSection::Global},    {"[QRVA]", ParamSection::Qrva},
    {"[QRVA_Raw]", ParamSection::QrvaRaw}, {"[VELA]", ParamSection::Vela},
    {"[Image]", ParamSection::Image},
};

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The message goes out before the throw, because ParamFile_ReadText catches the JobFault and
// returns 1 without reporting anything more.
[[noreturn]] void SectionNotFound(ParamReader& r, const char* section) {
    r.log.Err("SECTION NOT FOUND!: The section \"%s\" cannot be omitted.\n", section);
    throw JobFault();
}

// Called when [Global] is left or was skipped, so a path the file gave is already in the record
// and is kept.
void DefaultOutputPath(ParamReader& r) {
    if (r.record.OutFilePath.empty()) {
        r.record.OutFilePath = r.defaultOutputPath;
    }
}

// -1 stands for a count the file did not give; any other value, 0 included, is left alone.
void ImpressionsDefault(ParamReader& r) {
    if (r.record.JobImpressions == -1) {
        r.record.JobImpressions = 1;
    }
}

// A packet shorter than its head could not be completed by the packet writer.
void RawPacketSizeTest(ParamReader& r) {
    // Looking at the last packet is enough: ParamFile_QrvaRawItem runs this test before it starts
    // another, so the earlier ones have passed. An empty list passes too.
    if (!r.record.RawPackets.empty() &&
        r.record.RawPackets.back().bytes.size() < kRawPacketHeaderSize) {
        r.log.Err("TOO SMALL RAW-QRVA PACKET!: line %d.\n", r.record.RawPackets.back().line);
        throw JobFault();
    }
}

void FinishPendingBlock(ParamReader& r) {
    if (r.blockPending) {
        // Cleared before the call, so the block is not finished a second time by a later section
        // change or by FinishRead. The pending block is the last in the list, which therefore must
        // not be empty here: size() - 1 would wrap.
        r.blockPending = false;
        ParamFile_FinishImageBlock(r, r.record.ImageBlocks.size() - 1, r.blockHeaderLine);
    }
}

// A CUSTOM paper is described by its two sizes, any other by its orientation, so the required
// items depend on PaperName; the comparison is exact, case included.
void ParamFile_CheckVelaRequired(ParamReader& r, int fromLine) {
    ParamReader_RequireItem(r, fromLine, "PrinterResolutionH");
    ParamReader_RequireItem(r, fromLine, "PrinterResolutionV");
    if (r.record.PaperName == "CUSTOM") {
        ParamReader_RequireItem(r, fromLine, "PaperSizeInDeciMilliMeterH");
        ParamReader_RequireItem(r, fromLine, "PaperSizeInDeciMilliMeterV");
    } else {
        ParamReader_RequireItem(r, fromLine, "PaperOrient");
    }
    ParamReader_RequireItem(r, fromLine, "MarginTop");
    ParamReader_RequireItem(r, fromLine, "MarginBottom");
    ParamReader_RequireItem(r, fromLine, "MarginLeft");
    ParamReader_RequireItem(r, fromLine, "MarginRight");
}

// Settles what the section being left still owes (a pending block, a last raw packet, defaults)
// and echoes the new header. Sections left out are echoed as if they had been there: a file that
// begins with [VELA] logs [Global], [QRVA] and [VELA], and takes the default output path and
// impression count on the way.
void ChangeSection(ParamReader& r, ParamSection next, int headerLine) {
    ParamSection prev = r.section;
    // A repeated header of the current section changes nothing; "[Image]" always opens a
    // new block.
    if (next == prev && next != ParamSection::Image) {
        return;
    }
    // A block is finished when its lines end, whatever section follows, so every block
    // is checked once against its own lines.
    FinishPendingBlock(r);
    // Every raw packet is tested when its section is left, not only on the way to [VELA].
    if (prev == ParamSection::QrvaRaw && next != ParamSection::Vela) {
        RawPacketSizeTest(r);
    }
    JobLog& log = r.log;
    switch (next) {
    case ParamSection::Global:
        log.Out("[Global]\n");
        break;
    case ParamSection::Qrva:
        if (prev == ParamSection::None) {
            log.Out("[Global]\n");
        }
        if (prev == ParamSection::None || prev == ParamSection::Global) {
            DefaultOutputPath(r);
        }
        log.Out("[QRVA]\n");
        break;
    case ParamSection::QrvaRaw:
        log.Out("[QRVA_Raw]\n");
        break;
    case ParamSection::Vela:
        if (prev == ParamSection::None) {
            log.Out("[Global]\n");
        }
        if (prev == ParamSection::None || prev == ParamSection::Global) {
            DefaultOutputPath(r);
            log.Out("[QRVA]\n");
            ImpressionsDefault(r);
        } else if (prev == ParamSection::Qrva || prev == ParamSection::QrvaRaw) {
            ImpressionsDefault(r);
            RawPacketSizeTest(r);
        }
        log.Out("[VELA]\n");
        break;
    case ParamSection::Image:
        if (prev == ParamSection::None) {
            log.Out("[Global]\n");
        }
        if (prev == ParamSection::None || prev == ParamSection::Global) {
            log.Out("[QRVA]\n");
        }
        // Only [VELA] or another [Image] may come directly before an image block; [VELA] followed
        // by [Global] and then [Image] is refused as well.
        if (prev == ParamSection::None || prev == ParamSection::Global ||
            prev == ParamSection::Qrva || prev == ParamSection::QrvaRaw) {
            SectionNotFound(r, "[VELA]");
        }
        if (prev == ParamSection::Vela) {
            // The line passed is that of the [VELA] header, because lastHeaderLine moves only
            // after this switch. A second [Image] in a row comes from [Image] and skips the check.
            ParamFile_CheckVelaRequired(r, r.lastHeaderLine);
        }
        log.Out("[Image]\n");
        // Only a flag is set: the header by itself adds nothing to ImageBlocks, which FinishRead
        // relies on to detect an [Image] section without items.
        r.newBlock = true;
        r.lastImageHeaderLine = headerLine;
        break;
    case ParamSection::None:
        break;
    }
    r.section = next;
    if (next != ParamSection::QrvaRaw) {
        r.lastHeaderLine = headerLine;
    }
}

// Records for FinishRead which sections were seen. It runs after ChangeSection, so a header
// refused there is not noted; [QRVA_Raw] has no flag because FinishRead does not require that
// section.
void NoteHeader(ParamReader& r, ParamSection section) {
    switch (section) {
    case ParamSection::Global:
        r.sawGlobal = true;
        break;
    case ParamSection::Qrva:
        r.sawQrva = true;
        break;
    case ParamSection::Vela:
        r.sawVela = true;
        break;
    case ParamSection::Image:
        r.sawImage = true;
        break;
    default:
        break;
    }
}

// Where a '#' comment begins, or npos. A '#' inside a quoted value belongs to the value
// (user names and their folders may hold one): of the cuts that leave the value a whole
// quoted string, the longest is taken; a '#' after the closing quote begins the comment.
size_t CommentStart(const std::string& line) {
    const size_t first = line.find('#');
    const size_t eq = line.find('=');
    // A '#' before the '=', or on a line without one, cannot be in a value, so the first one
    // begins the comment.
    if (first == std::string::npos || eq == std::string::npos || first < eq) {
        return first;
    }
    const auto valueUpTo = [&](size_t cut) {
        return ParamText_Trim(line.substr(eq + 1, cut == std::string::npos ? cut : cut - eq - 1));
    };
    std::string text;
    if (valueUpTo(std::string::npos).compare(0, 1, "\"") != 0) {
        return first;
    }
    if (UnquoteValue(valueUpTo(std::string::npos), &text)) {
        return std::string::npos;
    }
    // For JobName="A#1" # new the '#' signs are at 10 and 14. The whole value is no single quoted
    // string, so the cut at 14 is tried, leaves "A#1" and is returned. Starting from the right
    // gives the longest value; if no cut fits, the first '#' is used, as for an unquoted value.
    for (size_t cut = line.rfind('#'); cut != std::string::npos && cut > first;
         cut = line.rfind('#', cut - 1)) {
        if (UnquoteValue(valueUpTo(cut), &text)) {
            return cut;
        }
    }
    return first;
}

} // namespace

// 0 hands the line on (filled into `out`), -1 skips it.
int ParamFile_ClassifyLine(ParamReader& r, const std::string& text, int lineNumber,
                           ParamLine& out) {
    if (text.empty()) {
        return -1;
    }
    std::string line = ParamText_Trim(text);
    out = ParamLine();
    out.lineNumber = lineNumber;
    // The untouched text is kept for messages, which quote the line as it stands in the file.
    out.text = text;
    // Inside a block comment only a line that begins with the closing mark ends it, and the rest
    // of that line is dropped; a line that begins with another opening mark is a fault, as
    // comments do not nest.
    if (r.inComment) {
        if (StartsWith(line, "*/")) {
            r.inComment = false;
        } else if (StartsWith(line, "/*")) {
            ParamFault_InvalidValue(r, out);
        }
        return -1;
    }
    // The opening mark counts only at the start of a line and takes the whole line with it, so a
    // closing mark further along the same line does not end the comment.
    if (StartsWith(line, "/*")) {
        r.inComment = true;
        return -1;
    }
    // Dropped here rather than cut below, where the line would go on as an item with an empty
    // name.
    if (!line.empty() && line[0] == '#') {
        return -1;
    }
    size_t hash = CommentStart(line);
    if (hash != std::string::npos) {
        line.erase(hash);
    }
    for (const SectionName& s : kSections) {
        if (line == s.header) {
            ChangeSection(r, s.section, lineNumber);
            NoteHeader(r, s.section);
            out.isHeader = true;
            out.name = line;
            out.value = std::to_string(lineNumber);
            return 0;
        }
    }
    // Split at the first '=', so a value may hold more of them. A line without one is all name
    // with hasEquals false, the form that the data lines of a raw packet take.
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
        out.name = ParamText_Trim(line);
    } else {
        out.hasEquals = true;
        out.name = ParamText_Trim(line.substr(0, eq));
        out.value = ParamText_Trim(line.substr(eq + 1));
    }
    return 0;
}

void ParamFile_GlobalItem(ParamReader& r, ParamLine& line) {
    if (line.isHeader) {
        return;
    }
    ParamRecord& rec = r.record;
    if (ParamItem_String(r, line, "OutFilePath", rec.OutFilePath, kPathMax) > 0) {
        return;
    }
    std::string file;
    if (ParamItem_String(r, line, "ImageProcessingFile", file, kPathMax, false) > 0) {
        rec.ImageProcessingFiles.push_back(file);
        return;
    }
    ParamFault_UnknownItem(r, line);
}

namespace {

enum class QrvaType { String, JobTime, Number, NumberOrSymbol, MediumType, Uuid };
// Yes reads the item, Ignored warns and goes on with the job, Unrecognised is treated as a name
// that does not exist.
enum class QrvaUse { Yes, Ignored, Unrecognised };

// One row tells how a [QRVA] item is read and where it goes. The type decides which member pointer
// is used: text with maxLength for String, number for the numeric types and MediumType, neither
// for JobTime and Uuid. A row whose pointer does not match its type would dereference a null
// member pointer.
struct QrvaItemRow {
    const char* name;
    QrvaType type;
    QrvaUse v1, v2;
    int32_t ParamRecord::*number;
    std::string ParamRecord::*text;
    size_t maxLength;
};

using R = ParamRecord;
constexpr QrvaUse Y = QrvaUse::Yes, I = QrvaUse::Ignored, U = QrvaUse::Unrecognised;
constexpr QrvaType NS = QrvaType::NumberOrSymbol, N = QrvaType::Number, S = QrvaType::String;

// The two use columns are for version 1 and version 2: InkDryingTime is read for 1 and ignored for
// 2, HeadHeight is an unknown item for 1 and read for 2.
const QrvaItemRow kQrvaItems[] = {
    {"JobName", S, Y, Y, nullptr, &R::JobName, 39},
    {"JobOwner", S, Y, Y, nullptr, &R::JobOwner, 39},
    {"JobClientID", S, Y, I, nullptr, &R::JobClientID, 31},
    {"PanelMessage", S, Y, Y, nullptr, &R::PanelMessage, 31},
    {"JobTime", QrvaType::JobTime, Y, Y, nullptr, nullptr, 0},
    {"TrayUnitID", NS, Y, Y, &R::TrayUnitID, nullptr, 0},
    {"TrayAlias", NS, Y, Y, &R::TrayAlias, nullptr, 0},
    {"Medium", NS, Y, Y, &R::Medium, nullptr, 0},
    {"MediumTypeEx", QrvaType::MediumType, Y, Y, &R::MediumTypeEx, nullptr, 0},
    {"Quality", NS, Y, Y, &R::Quality, nullptr, 0},
    {"MediumCuttingType", NS, Y, Y, &R::MediumCuttingType, nullptr, 0},
    {"InkDryingType", NS, Y, I, &R::InkDryingType, nullptr, 0},
    {"InkDryingTime", N, Y, I, &R::InkDryingTime, nullptr, 0},
    {"JobImpressions", N, Y, I, &R::JobImpressions, nullptr, 0},
    {"PageInkDryingTime", NS, Y, Y, &R::PageInkDryingTime, nullptr, 0},
    {"BandInkDryingTime", NS, Y, Y, &R::BandInkDryingTime, nullptr, 0},
    {"RollMediaTopBlank", NS, Y, Y, &R::RollMediaTopBlank, nullptr, 0},
    {"RollMediaBottomBlank", NS, Y, I, &R::RollMediaBottomBlank, nullptr, 0},
    {"PaperThickness", NS, Y, I, &R::PaperThickness, nullptr, 0},
    {"PrintingSuction", NS, Y, Y, &R::PrintingSuction, nullptr, 0},
    {"CuttingSpeed", NS, Y, Y, &R::CuttingSpeed, nullptr, 0},
    {"Plex", NS, U, Y, &R::Plex, nullptr, 0},
    {"PlexImagePositionAdjustment", NS, U, Y, &R::PlexImagePositionAdjustment, nullptr, 0},
    {"JobCreatorID", N, I, Y, &R::JobCreatorID, nullptr, 0},
    {"JobStartExecutionMode", NS, I, Y, &R::JobStartExecutionMode, nullptr, 0},
    {"COLMode", NS, I, Y, &R::COLMode, nullptr, 0},
    {"COLCount", N, I, Y, &R::COLCount, nullptr, 0},
    {"COLHandle", N, I, Y, &R::COLHandle, nullptr, 0},
    {"COLNumber", N, I, Y, &R::COLNumber, nullptr, 0},
    {"COLPassword", N, I, Y, &R::COLPassword, nullptr, 0},
    {"JobStartMode", NS, I, Y, &R::JobStartMode, nullptr, 0},
    {"ClientJobID_UUID", QrvaType::Uuid, I, Y, nullptr, nullptr, 0},
    {"ClientJobID_JobInfo", S, I, Y, nullptr, &R::ClientJobID_JobInfo, 47},
    {"JobCopies", N, I, Y, &R::JobCopies, nullptr, 0},
    {"QualityOptimizedLevel", NS, I, Y, &R::QualityOptimizedLevel, nullptr, 0},
    {"HeadOneWayPrint", NS, I, Y, &R::HeadOneWayPrint, nullptr, 0},
    {"HeadHeight", NS, U, Y, &R::HeadHeight, nullptr, 0},
    {"Calibration", NS, I, Y, &R::Calibration, nullptr, 0},
    {"JobImpressions2", N, I, Y, &R::JobImpressions2, nullptr, 0},
    {"SetJobOctets", N, I, Y, &R::SetJobOctets, nullptr, 0},
    {"SetPathMode", NS, U, Y, &R::SetPathMode, nullptr, 0},
};

} // namespace

void ParamFile_QrvaBuiltinItem(ParamReader& r, ParamLine& line) {
    ParamRecord& rec = r.record;
    for (const QrvaItemRow& row : kQrvaItems) {
        if (line.name != row.name) {
            continue;
        }
        // The version is looked up anew for each item, so a Version line affects only the lines
        // after it.
        QrvaUse use = r.version == 2 ? row.v2 : row.v1;
        if (use == QrvaUse::Unrecognised) {
            ParamFault_UnknownItem(r, line);
        }
        if (use == QrvaUse::Ignored) {
            r.log.Err("UNAVAILABLE ITEM FOR SPECIFIED QRVA VERSION!\nTHIS ITEM IS IGNORED.: line "
                      "%d.\n",
                      line.lineNumber);
            r.log.Err("%s\n", line.text.c_str());
            return;
        }
        switch (row.type) {
        case QrvaType::String:
            ParamItem_String(r, line, row.name, rec.*row.text, row.maxLength);
            if (row.text == &R::ClientJobID_JobInfo) {
                // Set by either ClientJobID item, so giving one of the two is enough to mark the
                // ID as given.
                rec.ClientJobIdGiven = 1;
            }
            break;
        case QrvaType::JobTime:
            ParamItem_JobTime(r, line, row.name);
            break;
        case QrvaType::Number:
            ParamItem_Number(r, line, row.name, rec.*row.number);
            break;
        case QrvaType::NumberOrSymbol:
            ParamItem_NumberOrSymbol(r, line, row.name, rec.*row.number, row.number == &R::Medium);
            break;
        case QrvaType::MediumType:
            ParamItem_MediumType(r, line, row.name, rec.*row.number);
            break;
        case QrvaType::Uuid:
            ParamItem_Uuid(r, line, row.name, rec.ClientJobID_UUID);
            rec.ClientJobIdGiven = 1;
            break;
        }
        return;
    }
    ParamFault_UnknownItem(r, line);
}

void ParamFile_QrvaItem(ParamReader& r, ParamLine& line) {
    if (line.isHeader) {
        return;
    }
    ParamRecord& rec = r.record;
    // Loaded command definitions come first, so a definition named like a built-in item, or even
    // Version, takes its place.
    if (rec.CommandDefs) {
        int index = CmdDef_Find(*rec.CommandDefs, line.name);
        if (index >= 0) {
            CmdDef_BuildPacket(*rec.CommandDefs, index, line, rec, r.log);
            return;
        }
    }
    if (ParamItem_Number(r, line, "Version", rec.Version) > 0) {
        // The table knows two versions: 2 selects the second column, any other number the first. A
        // Version of 3 stored in the record is thus read by the rules of 1.
        r.version = rec.Version == 2 ? 2 : 1;
        return;
    }
    ParamFile_QrvaBuiltinItem(r, line);
}

void ParamFile_QrvaRawItem(ParamReader& r, ParamLine& line) {
    if (line.isHeader) {
        return;
    }
    ParamRecord& rec = r.record;
    if (line.name == "FullPacket" || line.name == "SimplePacket") {
        RawPacketSizeTest(r);
        RawPacket packet;
        packet.line = line.lineNumber;
        packet.type = LookupPacketType(line.value.c_str());
        // A SimplePacket starts with the head template; a FullPacket starts empty, and its data
        // lines have to supply at least kRawPacketHeaderSize bytes themselves.
        if (line.name == "SimplePacket") {
            RawPacket_AppendHeaderTemplate(packet);
        }
        rec.RawPackets.push_back(packet);
        r.log.Out("%s=%s\n", line.name.c_str(), line.value.c_str());
        return;
    }
    bool data = !line.hasEquals && (StartsWith(line.name, "0x") || StartsWith(line.name, "0X") ||
                                    StartsWith(line.name, "\""));
    // Data before any packet has no packet to go to: it is refused like any other stray
    // line.
    if (!data || rec.RawPackets.empty()) {
        // The fault must not return: back() below is undefined on an empty list.
        ParamFault_InvalidValue(r, line);
    }
    RawPacket_AppendData(rec.RawPackets.back(), line.name, r.log);
    r.log.Out("\t%s\n", line.name.c_str());
}

namespace {
// ParamItem_NumberOrSymbol takes a further, defaulted parameter, so its address does not fit the
// four-parameter pointer in NumberRow; this wrapper does.
int VelaNumberOrSymbol(ParamReader& r, ParamLine& line, const char* item, int32_t& field) {
    return ParamItem_NumberOrSymbol(r, line, item, field);
}
} // namespace

void ParamFile_VelaItem(ParamReader& r, ParamLine& line) {
    if (line.isHeader) {
        return;
    }
    ParamRecord& rec = r.record;
    struct NumberRow {
        const char* name;
        int32_t ParamRecord::*field;
        int (*parse)(ParamReader&, ParamLine&, const char*, int32_t&);
    };
    static const NumberRow kNumbers[] = {
        {"PrinterResolutionH", &R::PrinterResolutionH, ParamItem_Number},
        {"PrinterResolutionV", &R::PrinterResolutionV, ParamItem_Number},
        {"PaperSizeInDeciMilliMeterH", &R::PaperSizeInDeciMilliMeterH, ParamItem_Number},
        {"PaperSizeInDeciMilliMeterV", &R::PaperSizeInDeciMilliMeterV, ParamItem_Number},
        {"PrintableWidthInPixel", &R::PrintableWidthInPixel, ParamItem_Number},
        {"PaperOrient", &R::PaperOrient, ParamItem_QuotedSymbol},
        {"MarginTop", &R::MarginTop, ParamItem_SignedNumber},
        {"MarginBottom", &R::MarginBottom, ParamItem_SignedNumber},
        {"MarginLeft", &R::MarginLeft, ParamItem_SignedNumber},
        {"MarginRight", &R::MarginRight, ParamItem_SignedNumber},
        {"Banner", &R::Banner, ParamItem_QuotedSymbol},
        {"SavePaper", &R::SavePaper, ParamItem_QuotedSymbol},
        {"CutmediaCenter", &R::CutmediaCenter, VelaNumberOrSymbol},
        {"RollmediaCenter", &R::RollmediaCenter, VelaNumberOrSymbol},
        {"DMask", &R::DMask, ParamItem_QuotedSymbol},
        {"InkType", &R::InkType, VelaNumberOrSymbol},
        {"SingleSSC", &R::SingleSSC, VelaNumberOrSymbol},
        {"PrintStopOff", &R::PrintStopOff, ParamItem_Number},
    };
    // The readers are tried row by row with the row's own name; a result above 0 means the line
    // was taken, which ends the search.
    for (const NumberRow& row : kNumbers) {
        if (row.parse(r, line, row.name, rec.*row.field) > 0) {
            return;
        }
    }
    if (ParamItem_String(r, line, "PaperName", rec.PaperName, 31) > 0 ||
        ParamItem_String(r, line, "MachineID", rec.MachineID, 31) > 0 ||
        ParamItem_String(r, line, "RollWidth", rec.RollWidth, 31) > 0) {
        return;
    }
    std::string pjl;
    if (ParamItem_String(r, line, "NewPJL", pjl, 255, false) > 0) {
        rec.PjlLines.push_back(pjl);
        return;
    }
    ParamFault_UnknownItem(r, line);
}

namespace {

void HandLine(ParamReader& r, ParamLine& line) {
    switch (r.section) {
    case ParamSection::None:
        break; // lines before the first header have no section to go to
    case ParamSection::Global:
        ParamFile_GlobalItem(r, line);
        break;
    case ParamSection::Qrva:
        ParamFile_QrvaItem(r, line);
        break;
    case ParamSection::QrvaRaw:
        ParamFile_QrvaRawItem(r, line);
        break;
    case ParamSection::Vela:
        ParamFile_VelaItem(r, line);
        break;
    case ParamSection::Image:
        ParamFile_ImageItem(r, line);
        break;
    }
}

// Makes the checks that no further header will trigger. The order matters: missing sections are
// reported first, then the last block is finished, and separators and paths are settled before the
// files are probed, so that the probe sees the final paths.
void FinishRead(ParamReader& r, int lastLine, const ParamFileProbe& canOpen) {
    if (r.inComment) {
        r.log.Err("INVALID VALUE OF ITEM!: line %d.\n", lastLine);
        r.log.Err("%s\n", "");
        throw JobFault();
    }
    if (!r.sawVela) {
        if (!r.sawGlobal) {
            r.log.Out("[Global]\n");
        }
        if (!r.sawQrva) {
            r.log.Out("[QRVA]\n");
        }
        SectionNotFound(r, "[VELA]");
    }
    if (!r.sawImage) {
        SectionNotFound(r, "[Image]");
    }
    if (r.section == ParamSection::QrvaRaw) {
        RawPacketSizeTest(r);
    }
    FinishPendingBlock(r);
    // An [Image] header with no item at all leaves no block: it is the first block's
    // colour space that is missing.
    if (r.record.ImageBlocks.empty()) {
        ParamFault_RequiredItem(r, "ColorSpace");
    }
    ParamRecord_ConvertSeparators(r.record, r.log);
    ParamRecord_ResolvePaths(r);
    ParamRecord_CheckFiles(r, canOpen);
    r.lines.clear();
}

} // namespace

int ParamFile_ReadText(const uint8_t* data, size_t size, const std::string& path,
                       ParamRecord& record, JobLog& log, const ParamFileProbe& canOpen) {
    ParamRecord_Init(record);
    log.Out("%s", kDashes);
    log.Out("The Parameters you set are...\n");
    ParamReader reader(record, log);
    reader.defaultOutputPath = ParamFile_DefaultOutputPath(path);
    TextLineReader lines(data, size);
    std::string text;
    try {
        while (lines.Next(text)) {
            ParamLine line;
            if (ParamFile_ClassifyLine(reader, text, lines.LineNumber(), line) != 0) {
                continue;
            }
            reader.lines.push_back(line);
            // The stored copy is handed on, not the local one, so what an item reader changes in
            // the line stays in reader.lines. The reference holds only as long as nothing is added
            // to that list meanwhile.
            HandLine(reader, reader.lines.back());
        }
        FinishRead(reader, lines.LineNumber(), canOpen);
    } catch (const JobFault&) {
        // The message was written where the fault was thrown. Other exceptions, such as
        // std::bad_alloc, pass through to the caller.
        return 1;
    }
    return 0;
}

bool ParamFile_CanOpen(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    std::fclose(file);
    return true;
}

int ParamFile_Read(const std::string& path, ParamRecord& record, JobLog& log) {
    // Binary mode keeps the C library on Windows from translating line ends or stopping at a
    // Ctrl-Z, so ParamFile_ReadText gets the bytes as stored.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        log.Err("ERROR!: Can't open file \"%s\"\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(file);
    return ParamFile_ReadText(bytes.data(), bytes.size(), path, record, log);
}

// C:\jobs\a.txt gives C:\jobs, without the last backslash, and a bare a.txt gives a dot. Only the
// backslash separates here, as in the full paths GetFullPathNameA returns.
std::string ParamFile_BaseDirOf(const std::string& fullPath) {
    size_t slash = fullPath.rfind('\\');
    return slash == std::string::npos ? std::string(".") : fullPath.substr(0, slash);
}

std::string ParamFile_DefaultOutputPath(const std::string& fullPath) {
    // Only the file name's extension is cut: a dot in a folder name would put the output
    // outside its folder, over whatever file bears that name.
    const size_t slash = fullPath.find_last_of("\\/");
    // For C:\v1.2\job the name starts at 8 and the last dot is at 5, so nothing is cut and the
    // result is C:\v1.2\job.dat; C:\v1.2\job.txt gives the same.
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = fullPath.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot >= nameStart;
    return (hasExtension ? fullPath.substr(0, dot) : fullPath) + ".dat";
}
