// A device object bound to a printer-sim library whose reads of the custom-media settings a test
// may script (unscripted reads ask the printer) and which records the head-height codes it
// writes.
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
        return CCommunicatePrinter::SetCustomMediaSettings(settings);
    }
    struct ReadStep {
        int result;
        CustomMediaSettings settings;
    };
    std::deque<ReadStep> script;
    int reads = 0;
    std::vector<int> headHeightsWritten;
};

} // namespace testing_support
