// Where the stand-in finds its simulators: "ovwndx6.ini" beside the DLL, or the file that
// the environment variable OVWNDX6_INI names. It is read afresh at every search and every
// queue lookup, so a test may rewrite it between calls.
//
//   [Network]   Port=<port asked at the searched address for "TCPIP" and "TCPIP_V6">
//   [Local]     <port name>=<host>,<port>          one line per simulated local port
//   [Queues]    <queue name>=<host>,<port>,<printer name on that simulator>
//   [Timeouts]  ConnectMs=3000  ReplyMs=10000
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SimEndpoint {
    std::string host; // numeric IPv4 or IPv6 address
    uint16_t port = 0;
};

struct StandInConfig {
    uint16_t networkPort = 0;
    uint32_t connectTimeoutMs = 3000;
    uint32_t replyTimeoutMs = 10000;
};

// The configuration file in use (the environment variable's file, else the DLL's folder).
std::string ConfigPath();
StandInConfig ReadConfig();
// The simulated local ports, in the order the file lists them.
std::vector<std::pair<std::string, SimEndpoint>> ReadLocalPorts();
// An installed queue's simulator and printer name; false when the file does not name it.
bool ResolveQueue(const std::string& queue, SimEndpoint& endpoint, std::string& printer);
