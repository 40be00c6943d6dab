/*
 * Builds a synthetic clip file in memory, writes test bytes to the temporary folder and turns
 * counter readings into seconds. A benchmark builds the bytes first, writes them, and then opens
 * the returned path itself.
 */
#include "bench/BenchClip.h"

#include <cstdio>
#include <vector>

using namespace testing_support;

std::string BuildBenchClip(const std::function<void(ClipPriorityBuilder&, uint16_t id)>& fields) {
    std::vector<std::string> records;
    for (uint16_t id = 1; id <= 128; ++id) {
        ClipRecordBuilder r;
        r.Id(id).Kind(5).Flags(1).PriorityMask(7).Name(1, "Medium " + std::to_string(id));
        for (uint32_t key : {1u, 2u, 4u}) {
            ClipPriorityBuilder p;
            p.Key(key).QualityMask(7).LevelMask(1, 15).LevelMask(2, 3).LevelMask(4, 1);
            // Runs after the common masks are set, once per key, so the callback is called three
            // times for each medium, 384 times in all.
            fields(p, id);
            r.Priority(p);
        }
        records.push_back(r.Build());
    }
    ClipFileBuilder f;
    f.Blocks().Block(1, 1, "ABCD").Records(records).Languages({"JA", "EN"});
    f.Blocks().ModeNames({{1, 1, "Fine"}}, true);
    std::vector<std::string> tables;
    // 64 tables of 128 KiB make 8 MiB of payload, each table filled with its own byte value.
    for (int i = 0; i < 64; ++i)
        tables.push_back(StoredItem(std::string(128 * 1024, static_cast<char>(i))));
    f.Blocks().Items(4, tables);
    return f.Build();
}

bool WriteBenchFile(const char* name, const std::string& bytes, std::string& path) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path = std::string(temp) + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const bool ok =
        h != INVALID_HANDLE_VALUE &&
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    if (!ok)
        std::printf("cannot write %s\n", path.c_str());
    return ok;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}
