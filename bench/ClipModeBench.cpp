// Enumerates the print modes of one medium of a clip file of 128 media (three priorities,
// three qualities, up to four levels each) and prints the ratio of the enumeration's time to
// one load of the file's image, both measured here, best of several rounds. The enumeration
// loads the image once and lends it to all of its steps, so the ratio stays near 1.

#include "mediadata/clip/ClipImage.h"
#include "mediadata/clip/ClipManager.h"
#include "bench/BenchClip.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

int main() {
    std::string path;
    const std::string bytes = BuildBenchClip([](ClipPriorityBuilder& p, uint16_t) {
        for (uint16_t q : {1, 2, 4})
            for (uint16_t l : {1, 2, 4, 8})
                p.ModeField(q, l, 4, 0x11).ModeField(q, l, 10, 1).LevelField(q, l, 8, 1);
    });
    if (!WriteBenchFile("QZWBNCHM.cip", bytes, path))
        return 1;

    CCLIPManager manager(path.c_str(), 0);
    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    double bestLoad = 1e9, bestEnum = 1e9;
    int modes = 0;
    for (int round = 0; round < 15; ++round) {
        QueryPerformanceCounter(&a);
        ClipImage* image = manager.LoadImage();
        QueryPerformanceCounter(&b);
        if (!image || CLIP_GetMediaCount(image) != 128) {
            std::printf("load failed\n");
            return 1;
        }
        manager.FreeImage(image);
        bestLoad = std::min(bestLoad, Seconds(a, b, freq));

        std::vector<ModeRecord> list;
        QueryPerformanceCounter(&a);
        modes = manager.EnumerateModes(64, list);
        QueryPerformanceCounter(&b);
        if (modes <= 0) {
            std::printf("enumeration failed\n");
            return 1;
        }
        bestEnum = std::min(bestEnum, Seconds(a, b, freq));
    }
    DeleteFileA(path.c_str());
    std::printf("clip file %zu bytes, 128 media, %d modes of medium 64\n", bytes.size(), modes);
    std::printf("enumeration %.6f s, one image load %.6f s, ratio %.3f\n", bestEnum, bestLoad,
                bestEnum / bestLoad);
    return 0;
}
