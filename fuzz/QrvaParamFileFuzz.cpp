// A parameter file of the job-data generator ("TestPrint.cfg"), read with a small set of
// command definitions, as the pipeline reads it: every named file opens or, by the first
// byte, none does. Messages go into strings.
#include "qrvagen/CommandDef.h"
#include "qrvagen/ParamFile.h"

#include <string>

namespace {

const char kCommands[] = "[Beep]\nParamCount=2\nSimplePacket=qrva_id_val_packet_type_job_attr,\n"
                         "0x0BEE\nParam1\nParam2\nParam1.Name=\"n\"\nParam1.DataType=Number\n"
                         "Param1.Size=2\nParam1.Value=0x01, once\nParam1.Value=0x02, twice\n"
                         "Param2.Name=\"s\"\nParam2.DataType=String\nParam2.Size=8\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    bool filesOpen = (data[0] & 1) != 0;
    ParamRecord record;
    record.BaseDir = "C:\\w\\cfg";
    record.CommandDefs = CmdDef_LoadText(reinterpret_cast<const uint8_t*>(kCommands),
                                         sizeof kCommands - 1, "qrvagencmd.inf");
    std::string out, err;
    JobLog log(&out, &err);
    ParamFile_ReadText(data + 1, size - 1, "C:\\w\\cfg\\TestPrint.cfg", record, log,
                       [filesOpen](const std::string&) { return filesOpen; });
    return 0;
}
