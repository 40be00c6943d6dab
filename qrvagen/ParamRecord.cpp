/*
 * Resets a record by assigning a fresh one, moving two members out before and back in after.
 */
#include "qrvagen/ParamRecord.h"

#include <utility>

void ParamRecord_Init(ParamRecord& record) {
    std::string baseDir = std::move(record.BaseDir);
    std::unique_ptr<CommandDefSet> commands = std::move(record.CommandDefs);
    record = ParamRecord();
    record.BaseDir = std::move(baseDir);
    record.CommandDefs = std::move(commands);
}
