#include "standins/ovwndx6/StandInConfig.h"

#include <windows.h>

#include <cstdlib>

namespace {

// The function's own address lies in this DLL, so the lookup yields the DLL and not the program
// that loaded it. The reference count is left as it was, so the handle must not be freed.
HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

std::string Read(const char* section, const char* key, const std::string& path) {
    // Lines of the file are short; a queue line holds a name of at most a few hundred bytes.
    std::vector<char> buffer(4096);
    // A missing file, section or key reads as empty text, just like an empty value.
    const DWORD n = GetPrivateProfileStringA(section, key, "", buffer.data(),
                                             static_cast<DWORD>(buffer.size()), path.c_str());
    return std::string(buffer.data(), n);
}

uint32_t ReadNumber(const char* section, const char* key, uint32_t fallback,
                    const std::string& path) {
    const std::string text = Read(section, key, path);
    if (text.empty())
        return fallback;
    char* end = nullptr;
    // Base 0 takes "0x10" as 16 and "010" as 8; trailing text, as in "3000ms", gives the fallback.
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    return end && *end == '\0' ? static_cast<uint32_t>(value) : fallback;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// "<host>,<port>" at the start of text; the rest after a further comma goes to rest.
bool ParseEndpoint(const std::string& text, SimEndpoint& endpoint, std::string* rest) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    endpoint.host = Trim(text.substr(0, comma));
    std::string after = text.substr(comma + 1);
    const size_t second = after.find(',');
    const std::string portText =
        Trim(second == std::string::npos ? after : after.substr(0, second));
    char* end = nullptr;
    const unsigned long port = std::strtoul(portText.c_str(), &end, 10);
    // strtoul stops at the terminator of an empty text too, so emptiness needs its own test.
    if (portText.empty() || *end != '\0' || port == 0 || port > 65535 || endpoint.host.empty())
        return false;
    endpoint.port = static_cast<uint16_t>(port);
    if (rest) {
        // A caller that passes rest makes the third field compulsory; endpoint is already filled
        // when this fails.
        if (second == std::string::npos)
            return false;
        *rest = after.substr(second + 1);
    }
    return true;
}

} // namespace

std::string ConfigPath() {
    char value[MAX_PATH] = {};
    // A value that does not fit returns the size needed, at least the buffer's, and the DLL's
    // folder is used instead.
    const DWORD n = GetEnvironmentVariableA("OVWNDX6_INI", value, sizeof(value));
    if (n > 0 && n < sizeof(value))
        return value;
    char module[MAX_PATH] = {};
    const DWORD m = GetModuleFileNameA(ThisModule(), module, sizeof(module));
    std::string path(module, m < sizeof(module) ? m : 0);
    const size_t slash = path.find_last_of("\\/");
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + "ovwndx6.ini";
}

StandInConfig ReadConfig() {
    const std::string path = ConfigPath();
    StandInConfig config;
    const uint32_t port = ReadNumber("Network", "Port", 0, path);
    // Out of range becomes 0; a bare cast would turn 70000 into 4464.
    config.networkPort = port <= 65535 ? static_cast<uint16_t>(port) : 0;
    config.connectTimeoutMs = ReadNumber("Timeouts", "ConnectMs", config.connectTimeoutMs, path);
    config.replyTimeoutMs = ReadNumber("Timeouts", "ReplyMs", config.replyTimeoutMs, path);
    return config;
}

std::vector<std::pair<std::string, SimEndpoint>> ReadLocalPorts() {
    const std::string path = ConfigPath();
    std::vector<char> names(32768);
    // A null key asks for all key names of the section, each ended by a NUL.
    const DWORD n = GetPrivateProfileStringA("Local", nullptr, "", names.data(),
                                             static_cast<DWORD>(names.size()), path.c_str());
    std::vector<std::pair<std::string, SimEndpoint>> ports;
    for (DWORD i = 0; i < n;) {
        const std::string name(names.data() + i);
        // Steps over the name and its NUL: "A", "BC" start at 0 and 2.
        i += static_cast<DWORD>(name.size()) + 1;
        SimEndpoint endpoint;
        if (!name.empty() && ParseEndpoint(Read("Local", name.c_str(), path), endpoint, nullptr))
            ports.emplace_back(name, endpoint);
    }
    return ports;
}

bool ResolveQueue(const std::string& queue, SimEndpoint& endpoint, std::string& printer) {
    if (queue.empty())
        return false;
    std::string rest;
    if (!ParseEndpoint(Read("Queues", queue.c_str(), ConfigPath()), endpoint, &rest))
        return false;
    printer = Trim(rest);
    return !printer.empty();
}
