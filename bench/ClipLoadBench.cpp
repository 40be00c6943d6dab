// Loads a clip file of 128 media (with colour-table blocks the load does not read) and
// prints the ratio of the load time to reading the whole file from disk in one block, both
// measured here, best of several rounds.

#include "classlib/CString.h"
#include "mediadata/ClipImage.h"
#include "tests/support/ClipBuilders.h"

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
            p.LevelField(1, 1, 8, id).LevelField(1, 1, 24, 1).ModeField(1, 1, 14, 1);
            r.Priority(p);
        }
        records.push_back(r.Build());
    }
    ClipFileBuilder f;
    f.Blocks().Block(1, 1, "ABCD").Records(records).Languages({"JA", "EN"});
    f.Blocks().ModeNames({{1, 1, "Fine"}}, true);
    // The colour tables dwarf the rest, as in real files.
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
    std::string path = std::string(temp) + "QZWBNCHU.cip";
    std::string bytes = BuildClip();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (h == INVALID_HANDLE_VALUE ||
        !WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        std::printf("cannot write %s\n", path.c_str());
        return 1;
    }
    CloseHandle(h);

    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    double bestLoad = 1e9, bestRead = 1e9;
    std::vector<char> block(bytes.size());
    uint32_t imageSize = 0;
    for (int round = 0; round < 15; ++round) {
        QueryPerformanceCounter(&a);
        imageSize = CLIP_LoadImage(path.c_str(), nullptr, 0);
        std::vector<uint8_t> image(imageSize, 0);
        uint32_t filled =
            CLIP_LoadImage(path.c_str(), reinterpret_cast<ClipImage*>(image.data()), imageSize);
        QueryPerformanceCounter(&b);
        if (!imageSize || filled != imageSize ||
            CLIP_GetMediaCount(reinterpret_cast<ClipImage*>(image.data())) != 128) {
            std::printf("load failed\n");
            return 1;
        }
        bestLoad = std::min(bestLoad, Seconds(a, b, freq));

        QueryPerformanceCounter(&a);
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
        bestRead = std::min(bestRead, Seconds(a, b, freq));
    }
    DeleteFileA(path.c_str());
    std::printf("clip file %zu bytes, image %u bytes, 128 media\n", bytes.size(), imageSize);
    std::printf("load %.6f s, one-block read %.6f s, ratio %.3f\n", bestLoad, bestRead,
                bestLoad / bestRead);
    return 0;
}
