// Enumerates the print modes of one medium of a clip file of 128 media (three priorities,
// three qualities, up to four levels each) and prints the ratio of the enumeration's time to
// one load of the file's image, both measured here, best of several rounds. The enumeration
// loads the image once and lends it to all of its steps, so the ratio stays near 1.

#include "mediadata/ClipImage.h"
#include "mediadata/ClipManager.h"
#include "tests/support/ClipBuilders.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::string BuildClip() {
    std::vector<std::string> records;
    for (uint16_t id = 1; id <= 128; ++id) {
        ClipRecordBuilder r;
        r.Id(id).Kind(5).Flags(1).PriorityMask(7).Name(1, "Medium " + std::to_string(id));
        for (uint32_t key : {1u, 2u, 4u}) {
            ClipPriorityBuilder p;
            p.Key(key).QualityMask(7).LevelMask(1, 15).LevelMask(2, 3).LevelMask(4, 1);
            for (uint16_t q : {1, 2, 4})
                for (uint16_t l : {1, 2, 4, 8})
                    p.ModeField(q, l, 4, 0x11).ModeField(q, l, 10, 1).LevelField(q, l, 8, 1);
            r.Priority(p);
        }
        records.push_back(r.Build());
    }
    ClipFileBuilder f;
    f.Blocks().Block(1, 1, "ABCD").Records(records).Languages({"JA", "EN"});
    f.Blocks().ModeNames({{1, 1, "Fine"}}, true);
    std::vector<std::string> tables;
    for (int i = 0; i < 64; ++i)
        tables.push_back(StoredItem(std::string(128 * 1024, static_cast<char>(i))));
    f.Blocks().Items(4, tables);
    return f.Build();
}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

} // namespace

int main() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + "QZWBNCHM.cip";
    std::string bytes = BuildClip();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (h == INVALID_HANDLE_VALUE ||
        !WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        std::printf("cannot write %s\n", path.c_str());
        return 1;
    }
    CloseHandle(h);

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
