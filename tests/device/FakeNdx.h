// An in-process double of the printer I/O-system library: the 39 entry points as plain
// functions over one recorded state. Every call is logged as the library sees it
// ("TicketCreate T1", "TicketSetAttribute T1 qelvo.X 2", "AdminGetInfo S T1 T2", ...);
// the printer's attributes, its listed printers and the job's acceptance are scripted, and
// any call can be made to fail by naming its log line.
#pragma once

#include "device/NdxApi.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fake_ndx {

struct State {
    uint32_t version = 0x300;
    std::vector<std::string> log;

    // The printer's attributes, answered to the attributes a request asks for.
    std::map<std::string, int32_t> ints;
    std::map<std::string, std::vector<uint8_t>> data;
    std::map<std::string, std::vector<int32_t>> arrays;
    // What reached the printer: values set on a ticket sent with AdminSetInfo (or with
    // AdminGetInfo), and "name=value" of each control.
    std::map<std::string, int32_t> written;
    std::vector<std::string> controls;

    // Printers every search lists; an index in failingIndexes cannot be read.
    std::vector<std::string> listed;
    std::set<uint32_t> failingIndexes;

    // A call whose log line equals one of these returns the mapped result (non-zero).
    std::map<std::string, int32_t> failures;

    // Job sends: how many bytes a call accepts (call numbers from 1), and what arrived.
    std::function<uint32_t(int call, uint32_t offered)> accept;
    std::function<int32_t(int call)> sendResult;
    std::vector<uint8_t> received;
    int sends = 0;

    // Handles still held by the caller.
    std::set<int> liveTickets;
    std::set<int> liveArrays;
    std::set<int> liveAddresses;
    int liveKeyLists = 0;
    int livePrinterLists = 0;
    int nextId = 1;
};

State& S();
void Reset();
NdxEntryPoints Table();
// The log lines from index from on.
std::vector<std::string> LogFrom(size_t from);

} // namespace fake_ndx
