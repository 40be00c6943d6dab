// Loads ten different clip files in turn, each of 128 media with one medium's base data in the
// tail: their colour tables differ in size, so the parts a load reads (records, names, tail)
// lie at other offsets in each, the largest file first. Prints the peak memory of the loading
// process after the first load and after the tenth, and their ratio: what the loads keep between
// them must not add up.

#include "bench/BenchClip.h"
#include "mediadata/clip/ClipImage.h"

#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr size_t kMegabyte = size_t(1) << 20;

std::string MemoryBenchClip(int file) {
    std::vector<std::string> records;
    for (uint16_t id = 1; id <= 128; ++id) {
        ClipRecordBuilder r;
        r.Id(id).Kind(5).Flags(id == 128 ? 0x09 : 0x01).PriorityMask(1);
        r.Name(1, "Medium " + std::to_string(id) + " of file " + std::to_string(file));
        ClipPriorityBuilder p;
        p.Key(1).QualityMask(1).LevelMask(1, 1);
        r.Priority(p);
        records.push_back(r.Build());
    }
    ClipFileBuilder f;
    f.Blocks().Block(1, 1, "ABCD").Records(records).Languages({"JA", "EN"});
    f.Blocks().ModeNames({{1, 1, "Fine"}}, true);
    // Colour tables of 20 MB down to 2 MB that the load leaves in the file, before the tail it
    // reads: the first file is the largest, so its area serves every load after it.
    std::vector<std::string> tables;
    for (int i = 0; i < 20 - 2 * file; ++i)
        tables.push_back(StoredItem(std::string(kMegabyte, static_cast<char>(i + file))));
    f.Blocks().Items(4, tables);
    // The base data of medium 128: eight megabytes the load reads.
    ClipBlockSet chunk;
    chunk.Block(1, 1, "chk1").Languages({"EN"});
    std::vector<std::string> chunkTables;
    for (int i = 0; i < 8; ++i)
        chunkTables.push_back(StoredItem(std::string(kMegabyte, static_cast<char>(0x40 + i))));
    chunk.Items(4, chunkTables);
    f.Chunk(ClipChunk(128, chunk));
    return f.Build();
}

bool Load(const std::string& path) {
    const uint32_t size = CLIP_LoadImage(path.c_str(), nullptr, 0);
    std::vector<uint8_t> image(size, 0);
    return size &&
           CLIP_LoadImage(path.c_str(), reinterpret_cast<ClipImage*>(image.data()), size) == size &&
           CLIP_GetMediaCount(reinterpret_cast<ClipImage*>(image.data())) == 128;
}

size_t PeakMemory() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

// The loads, in a process of their own started on the files' paths: its peak is the loads'
// alone, not the building of the files.
int LoadInTurn(int count, char** paths) {
    size_t first = 0;
    for (int file = 0; file < count; ++file) {
        if (!Load(paths[file])) {
            std::printf("load of %s failed\n", paths[file]);
            return 1;
        }
        if (file == 0)
            first = PeakMemory();
    }
    const size_t last = PeakMemory();
    const double ratio = double(last) / double(first);
    std::printf("peak memory after the first load %zu KiB, after the tenth %zu KiB\n", first / 1024,
                last / 1024);
    std::printf("ratio %.3f (goal: at most 1.1: %s)\n", ratio, ratio <= 1.1 ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        return LoadInTurn(argc - 1, argv + 1);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\"";
    std::vector<std::string> paths(10);
    for (int file = 0; file < 10; ++file) {
        const std::string name = "QZWMEM" + std::to_string(file) + "0U.cip";
        if (!WriteBenchFile(name.c_str(), MemoryBenchClip(file), paths[file]))
            return 1;
        command += " \"" + paths[file] + "\"";
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    DWORD code = 1;
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                       &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        std::printf("cannot start the loads\n");
    }
    for (const std::string& path : paths)
        DeleteFileA(path.c_str());
    return static_cast<int>(code);
}
