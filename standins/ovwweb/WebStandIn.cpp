// Stand-in for the help and web page library: it shows nothing and keeps every request it
// is given, in order, for the tests to read: in the process through WebStandIn_* (the
// outside library has no such exports), and, when the environment names a file in
// OVWWEB_LOG, as one line per request appended to that file ("page|kind|language|owner"),
// for a program run in a process of its own.
#include "ui/WebShowPage.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#define WEB_EXPORT extern "C" __declspec(dllexport)

namespace {

std::mutex g_lock;
std::vector<WebShowPageRequest> g_requests;

void AppendToLog(const WebShowPageRequest& request) {
    char path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("OVWWEB_LOG", path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    FILE* log = std::fopen(path, "ab");
    if (!log)
        return;
    std::fprintf(log, "%.64s|%d|%d|%d\r\n", request.page, static_cast<int>(request.kind),
                 static_cast<int>(request.language), request.owner ? 1 : 0);
    std::fclose(log);
}

} // namespace

WEB_EXPORT void Web_ShowPage(const WebShowPageRequest* request) {
    if (!request)
        return;
    WebShowPageRequest copy = *request;
    copy.page[sizeof copy.page - 1] = '\0';
    std::lock_guard<std::mutex> hold(g_lock);
    g_requests.push_back(copy);
    AppendToLog(copy);
}

WEB_EXPORT int WebStandIn_RequestCount() {
    std::lock_guard<std::mutex> hold(g_lock);
    return static_cast<int>(g_requests.size());
}

// 1 and the request of that index (0 first), else 0.
WEB_EXPORT int WebStandIn_GetRequest(int index, WebShowPageRequest* out) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!out || index < 0 || static_cast<size_t>(index) >= g_requests.size())
        return 0;
    *out = g_requests[static_cast<size_t>(index)];
    return 1;
}

WEB_EXPORT void WebStandIn_Clear() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_requests.clear();
}
