// The parameter-file reader of the job-data generator: the grammar of "TestPrint.cfg" and
// of every text file like it (sections [Global], [QRVA], [QRVA_Raw], [VELA] and [Image]),
// the echo of what it accepts on the standard output, a message on the standard error for
// every fault, and the ParamRecord the pipeline and the writers read. The reader works
// over the file's bytes; ParamFile_Read wraps it with the file I/O.
#pragma once

#include "qrvagen/JobLog.h"
#include "qrvagen/ParamRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Whether a file named in the parameter file opens for reading.
using ParamFileProbe = std::function<bool(const std::string& path)>;
bool ParamFile_CanOpen(const std::string& path);

// Reads the parameter file at `path` (its full path) into `record`, whose BaseDir and
// CommandDefs the caller has set. 0 when the file is accepted; 1 when a fault ended the
// job (its message is on the log; the record holds what was read up to it).
int ParamFile_Read(const std::string& path, ParamRecord& record, JobLog& log);

// The same over the file's bytes; `path` gives the default output path.
int ParamFile_ReadText(const uint8_t* data, size_t size, const std::string& path,
                       ParamRecord& record, JobLog& log,
                       const ParamFileProbe& canOpen = ParamFile_CanOpen);

// The folder of a full path: up to its last backslash, or "." when it has none.
std::string ParamFile_BaseDirOf(const std::string& fullPath);
// The full path with the file name's extension (from its last '.') removed and ".dat"
// appended.
std::string ParamFile_DefaultOutputPath(const std::string& fullPath);

// One path of the file: old-style ':' and '/' separators turned into '\' (a run of n
// leading ':' gives n-1 times "..\"), reported on the log when anything changes.
std::string ParamRecord_ConvertSeparator(const std::string& path, JobLog& log);
// One path made absolute against `baseDir`: leading ".\" and "..\" pieces taken off, each
// "..\" taking one trailing component off the folder.
std::string ParamRecord_ResolvePath(const std::string& path, const std::string& baseDir);
