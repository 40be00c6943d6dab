// A finished job as the printer simulator takes it: the packets of a QRVA job, a media
// definition it may carry, then the job list, the head and the media records read back.
#include "fuzz/SimFuzzPrinter.h"
#include "standins/ovwndx6/SimFrame.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SimPrinter printer;
    ResetFuzzSimPrinter(printer);
    printer.jobPolls = 2;
    printer.TakeJob("client", std::vector<uint8_t>(data, data + size));
    if (printer.received.size() != 1 || printer.received[0].data.size() != size)
        std::abort();
    std::vector<SimItem> items = {{kSimItemAsk, "qelvo.JobList", "qelvo.JobHandleCount", 0},
                                  {kSimItemAsk, "qelvo.JobList", "qelvo.ClientJobIDData", 0},
                                  {kSimItemAsk, "qelvo.MitMediaInfo", "", 0},
                                  {kSimItemAsk, "qelvo.MediaEditorHeadInfo", "", 0}};
    std::vector<SimValue> values;
    if (printer.Answer(kSimOpGetInfo, items, values) != 0)
        std::abort();
    return 0;
}
