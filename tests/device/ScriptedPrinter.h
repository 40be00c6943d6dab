// A device object whose printer answers come from the test: the admin session, the media
// list and the full MIT entries, with the calls it received. The library double underneath
// is bound but never reached by these operations.
#pragma once

#include "device/CommunicatePrinter.h"

#include "tests/device/FakeNdx.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

class ScriptedPrinter : public CCommunicatePrinter {
public:
    ScriptedPrinter() : CCommunicatePrinter((fake_ndx::Reset(), fake_ndx::Table())) {}

    int OpenAdmin() override {
        ++opens;
        if (openResult == 1)
            sessionOpen = true;
        return openResult;
    }
    int CloseAdmin() override {
        ++closes;
        sessionOpen = false;
        return 1;
    }
    int GetMitMediaInfo(MitMediaRecordList& list) override {
        if (mediaListFails)
            return -1;
        for (const MitMediaRecord& r : records)
            list.Add(r);
        return static_cast<int>(records.size());
    }
    int AppointMediaType(uint32_t mediaId, uint8_t* entry) override {
        appointed.push_back(mediaId);
        auto failure = appointFailures.find(static_cast<int>(appointed.size()));
        if (failure != appointFailures.end())
            return failure->second;
        auto it = entries.find(mediaId);
        if (it == entries.end())
            return 151;
        std::memcpy(entry, it->second.data(), kMitEntrySize);
        return 0;
    }

    int openResult = 1;
    bool mediaListFails = false;
    std::vector<MitMediaRecord> records;              // host order, as the device hands them on
    std::map<uint32_t, std::vector<uint8_t>> entries; // big-endian, as the printer sends them
    std::map<int, int> appointFailures;               // call number (from 1) -> result
    std::vector<uint32_t> appointed;
    int opens = 0, closes = 0;
    bool sessionOpen = false;
};
