// The one ready check every operation asks: the state is the high half of the state word,
// whatever its reason, and each caller names its own read failure.
#include "device/PrinterState.h"

#include "tests/device/FakeNdx.h"

#include <gtest/gtest.h>

namespace {

class StatePrinter : public CCommunicatePrinter {
public:
    StatePrinter() : CCommunicatePrinter((fake_ndx::Reset(), fake_ndx::Table())) {}
    int GetPrinterState(int32_t* value) override {
        *value = word;
        return result;
    }
    int32_t word = 0;
    int result = 0;
};

TEST(PrinterReadyCheck, TheStateDecidesAndTheCallerNamesTheReadFailure) {
    // A reason does not make a ready printer busy, nor a reason of 6 a ready one; the read
    // failure is the caller's own code.
    const struct {
        uint32_t word;
        int read;
        int readFailure;
        int expected;
    } cases[] = {
        {0x00060000u, 0, 159, 0},     {0x0006FFFFu, 0, 159, 0},   {0x00080003u, 0, 159, 181},
        {0x00050000u, 0, 159, 180},   {0x00000006u, 0, 159, 180}, {0x00060000u, 152, 159, 159},
        {0x00060000u, 152, 151, 151},
    };
    for (const auto& c : cases) {
        StatePrinter printer;
        printer.word = static_cast<int32_t>(c.word);
        printer.result = c.read;
        EXPECT_EQ(CheckPrinterReady(printer, c.readFailure), c.expected) << std::hex << c.word;
    }
}

} // namespace
