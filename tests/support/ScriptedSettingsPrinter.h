// A device object bound to a printer-sim library whose reads of the custom-media settings a test
// and writes a test may script (unscripted ones go to the printer), and which records the
// head-height codes it writes.
#pragma once

#include "device/CommunicatePrinter.h"

#include <deque>
#include <vector>

namespace testing_support {

class ScriptedSettingsPrinter : public CCommunicatePrinter {
public:
    explicit ScriptedSettingsPrinter(const NdxEntryPoints& api) : CCommunicatePrinter(api) {}
    int GetCustomMediaSettings(CustomMediaSettings* settings) override {
        ++reads;
        if (script.empty())
            return CCommunicatePrinter::GetCustomMediaSettings(settings);
        const ReadStep step = script.front();
        script.pop_front();
        if (step.result == 0)
            *settings = step.settings;
        return step.result;
    }
    int SetCustomMediaSettings(const CustomMediaSettings* settings) override {
        headHeightsWritten.push_back(settings->headHeight);
        if (!writeResults.empty()) {
            const int result = writeResults.front();
            writeResults.pop_front();
            if (result != 0)
                return result;
        }
        return CCommunicatePrinter::SetCustomMediaSettings(settings);
    }
    struct ReadStep {
        int result;
        CustomMediaSettings settings;
    };
    std::deque<ReadStep> script;
    // Results of the writes in turn: 0 writes to the printer, another result is returned
    // without writing. Unscripted writes go to the printer.
    std::deque<int> writeResults;
    int reads = 0;
    std::vector<int> headHeightsWritten;
};

} // namespace testing_support
