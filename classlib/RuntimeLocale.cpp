#include "classlib/RuntimeLocale.h"

#include <clocale>
#include <mutex>

void InitRuntimeLocale() {
    // Once, before any worker thread runs: setlocale changes state every thread reads.
    static std::once_flag once;
    std::call_once(once, [] { std::setlocale(LC_CTYPE, ""); });
}
