// The frames one connection sends the printer simulator, as they come over the wire (a u32
// little-endian body length, then the body), answered one after the other as the server
// does. The file side answers "cannot save" and touches nothing.
#include "fuzz/SimFuzzPrinter.h"
#include "tools/printer-sim/SimRequests.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SimWorld world;
    world.printers.resize(1);
    ResetFuzzSimPrinter(world.printers[0]);
    world.faults.clear();
    world.requests.clear();
    world.requestsDropped = false;
    world.saveState = [] { return false; };
    world.saveMit = [](const SimPrinter&) { return false; };
    SimClient client;
    size_t at = 0;
    while (size - at >= 4) {
        uint32_t length = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                          (static_cast<uint32_t>(data[at + 3]) << 24);
        at += 4;
        if (length > kSimMaxFrame || length > size - at)
            break; // the server hangs up, or waits for bytes that never come
        std::vector<uint8_t> body(data + at, data + at + length);
        at += length;
        if (body.empty())
            continue; // answered as malformed
        SimOutcome out = SimHandleRequest(world, client, body);
        SimReader reply(out.reply.Body());
        if (reply.U8() != kSimOpReply || !reply.Ok())
            std::abort();
        if (out.action == SimAction::kDrop)
            break;
    }
    return 0;
}
