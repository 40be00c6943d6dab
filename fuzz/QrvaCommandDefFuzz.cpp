// A command-definition file of the job-data generator ("qrvagencmd.inf"); when it loads
// without errors, a parameter file line that names its first command builds a packet.
#include "qrvagen/CommandDef.h"
#include "qrvagen/ParamFile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<CommandDefSet> set = CmdDef_LoadText(data, size, "qrvagencmd.inf");
    if (!set->errors.empty() || set->commands.empty())
        return 0;
    const std::string cfg = "[QRVA]\n" + set->commands[0].name + "=1\n" + set->commands[0].name +
                            "=\"text\"\n" + set->commands[0].name + "=once\n";
    ParamRecord record;
    record.BaseDir = "C:\\w";
    record.CommandDefs = std::move(set);
    std::string out, err;
    JobLog log(&out, &err);
    ParamFile_ReadText(reinterpret_cast<const uint8_t*>(cfg.data()), cfg.size(),
                       "C:\\w\\TestPrint.cfg", record, log,
                       [](const std::string&) { return true; });
    return 0;
}
