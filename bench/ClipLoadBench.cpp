// Loads a clip file of 128 media (with colour-table blocks the load does not read) and
// prints the ratio of the load time to reading the whole file from disk in one block, both
// measured here, best of several rounds.

#include "classlib/CString.h"
#include "mediadata/clip/ClipImage.h"
#include "bench/BenchClip.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

int main() {
    std::string path;
    // Passing id into one field makes that field differ from medium to medium.
    const std::string bytes = BuildBenchClip([](ClipPriorityBuilder& p, uint16_t id) {
        p.LevelField(1, 1, 8, id).LevelField(1, 1, 24, 1).ModeField(1, 1, 14, 1);
    });
    if (!WriteBenchFile("QZWBNCHU.cip", bytes, path))
        return 1;

    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    // The starting values lie far above any real round, so the first round replaces them.
    double bestLoad = 1e9, bestRead = 1e9;
    // Allocated once before the rounds, so the one-block read is not charged for its memory.
    std::vector<char> block(bytes.size());
    uint32_t imageSize = 0;
    for (int round = 0; round < 15; ++round) {
        QueryPerformanceCounter(&a);
        // The call without a buffer yields the size, the second fills the image. Both calls and
        // the zeroed allocation between them count as load time.
        imageSize = CLIP_LoadImage(path.c_str(), nullptr, 0);
        std::vector<uint8_t> image(imageSize, 0);
        uint32_t filled =
            CLIP_LoadImage(path.c_str(), reinterpret_cast<ClipImage*>(image.data()), imageSize);
        QueryPerformanceCounter(&b);
        // The checks follow the second counter reading and so stay out of the measured time.
        if (!imageSize || filled != imageSize ||
            CLIP_GetMediaCount(reinterpret_cast<ClipImage*>(image.data())) != 128) {
            std::printf("load failed\n");
            return 1;
        }
        bestLoad = std::min(bestLoad, Seconds(a, b, freq));

        QueryPerformanceCounter(&a);
        // Opening and closing the file are timed along with the read, as the load also starts from
        // a path.
        HANDLE r = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
        DWORD got = 0;
        BOOL ok = r != INVALID_HANDLE_VALUE &&
                  ReadFile(r, block.data(), static_cast<DWORD>(block.size()), &got, nullptr);
        if (r != INVALID_HANDLE_VALUE)
            CloseHandle(r);
        QueryPerformanceCounter(&b);
        if (!ok || got != block.size()) {
            std::printf("read failed\n");
            return 1;
        }
        // Keeping the minimum drops rounds that other activity slowed down.
        bestRead = std::min(bestRead, Seconds(a, b, freq));
    }
    DeleteFileA(path.c_str());
    std::printf("clip file %zu bytes, image %u bytes, 128 media\n", bytes.size(), imageSize);
    // A best load of 0.003 s against a best read of 0.002 s prints 1.500. The goal is only
    // printed; the exit code does not depend on it.
    std::printf("load %.6f s, one-block read %.6f s, ratio %.3f (goal: at most 1.5)\n", bestLoad,
                bestRead, bestLoad / bestRead);
    return 0;
}
