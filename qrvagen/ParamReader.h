// Inside the parameter-file reader: the state of one read and the parsers of the value
// types, shared by the section handlers. Not for use outside qrvagen/.
#pragma once

#include "qrvagen/JobLog.h"
#include "qrvagen/ParamLine.h"
#include "qrvagen/ParamRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class ParamSection { None, Global, Qrva, QrvaRaw, Vela, Image };

struct ParamReader {
    ParamReader(ParamRecord& r, JobLog& l) : record(r), log(l) {}

    ParamRecord& record;
    JobLog& log;
    std::vector<ParamLine> lines;
    ParamSection section = ParamSection::None;
    bool newBlock = false;
    bool inComment = false;
    int version = 1; // QRVA protocol version in force
    std::string defaultOutputPath;
    int lastHeaderLine = 0; // last [Global], [QRVA], [VELA] or [Image] header
    int lastImageHeaderLine = 0;
    bool sawGlobal = false, sawQrva = false, sawVela = false, sawImage = false;
    // The block whose lines are still coming: it is finished when its section ends.
    bool blockPending = false;
    int blockHeaderLine = 0;
};

// Faults: the message (and the line where the kind has one), then the job ends.
[[noreturn]] void ParamFault_InvalidValue(ParamReader& reader, const ParamLine& line);
[[noreturn]] void ParamFault_UnknownItem(ParamReader& reader, const ParamLine& line);
[[noreturn]] void ParamFault_RequiredItem(ParamReader& reader, const char* item);

// The first item line named `item` from line `fromLine` on, or null.
const ParamLine* ParamReader_FindLine(const ParamReader& reader, int fromLine, const char* item);
// A required item: present, and its number not -1.
void ParamReader_RequireItem(ParamReader& reader, int fromLine, const char* item);

// The item parsers: -1 when the line names another item, 1 when the value was stored; a
// value the item does not take ends the job. "Once" items must still be unset.
int ParamItem_String(ParamReader& r, ParamLine& line, const char* item, std::string& field,
                     size_t maxLength, bool once = true);
int ParamItem_Number(ParamReader& r, ParamLine& line, const char* item, int32_t& field);
// `minusAllowed` takes a '-' before decimal digits too: the main program writes a medium's
// id as a signed 16-bit number.
int ParamItem_NumberOrSymbol(ParamReader& r, ParamLine& line, const char* item, int32_t& field,
                             bool minusAllowed = false);
int ParamItem_SignedNumber(ParamReader& r, ParamLine& line, const char* item, int32_t& field);
int ParamItem_QuotedSymbol(ParamReader& r, ParamLine& line, const char* item, int32_t& field);
int ParamItem_MediumType(ParamReader& r, ParamLine& line, const char* item, int32_t& field);
int ParamItem_JobTime(ParamReader& r, ParamLine& line, const char* item);
int ParamItem_Uuid(ParamReader& r, ParamLine& line, const char* item, uint8_t (&field)[16]);

// The [Image] section.
void ParamFile_ImageItem(ParamReader& reader, ParamLine& line);
void ParamFile_FinishImageBlock(ParamReader& reader, size_t blockIndex, int fromLine);

// After the last line.
void ParamRecord_ConvertSeparators(ParamRecord& record, JobLog& log);
void ParamRecord_ResolvePaths(ParamReader& reader);
void ParamRecord_CheckFiles(ParamReader& reader,
                            const std::function<bool(const std::string&)>& canOpen);
