// What the CLIP benchmarks share: a clip file of 128 media whose colour tables dwarf the
// rest, as in real files; writing it to the temporary folder; and a timer in seconds.
#pragma once

#include "tests/support/ClipBuilders.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

// fields fills the priority record of one medium (id 1 to 128) with its level and mode fields.
std::string BuildBenchClip(
    const std::function<void(testing_support::ClipPriorityBuilder&, uint16_t id)>& fields);

// Writes bytes to a file of that name in the temporary folder; false (and a message printed)
// when it cannot.
bool WriteBenchFile(const char* name, const std::string& bytes, std::string& path);

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency);
