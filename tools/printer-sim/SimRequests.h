// The simulator's answers to the frames of one connection: the stand-in library's requests
// and the control requests of the tests, over the printers and the injected faults of a
// SimWorld under its one lock. The socket side (SimServer.cpp) only carries the frames, and
// the file side comes in through the world's two hooks, so this builds natively too.
#pragma once

#include "standins/ovwndx6/SimFrame.h"
#include "tools/printer-sim/SimPrinter.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A fault a test asked for; each is used up by the first request it matches.
struct SimFault {
    std::string printer; // empty: any printer
    std::string target;  // empty: any request
    uint8_t kind = 0;
    int32_t value = 0;
    uint32_t skip = 0; // matching requests (data blocks, for a shorten) that pass first
};

// One request of the library as received, for a test that injects a fault at each request of
// a clean run in turn: what a fault may name, and the data blocks its reply carried.
struct SimRequestRecord {
    std::string printer;
    std::vector<std::string> targets;
    std::vector<std::pair<std::string, uint32_t>> blocks; // name, size
};

constexpr size_t kSimMaxRequestRecords = 65536;

struct SimWorld {
    std::mutex mutex; // over everything below
    std::vector<SimPrinter> printers;
    std::vector<SimFault> faults;
    std::vector<SimRequestRecord> requests;
    bool requestsDropped = false; // the log was full
    // The whole state back into its file; one printer's MIT back into its MIT file.
    std::function<bool()> saveState;
    std::function<bool(const SimPrinter&)> saveMit;
};

// What one connection has open.
struct SimClient {
    std::string session; // printer of the open admin session
    std::string job;     // printer of the open job
    std::string jobClient;
    std::vector<uint8_t> jobData;
};

enum class SimAction { kReply, kWithhold, kDrop };

struct SimOutcome {
    SimWriter reply = SimReply(0);
    SimAction action = SimAction::kReply;
    uint32_t delayMs = 0;
};

// Answers one request body (never empty) of the client.
SimOutcome SimHandleRequest(SimWorld& world, SimClient& client, const std::vector<uint8_t>& body);
