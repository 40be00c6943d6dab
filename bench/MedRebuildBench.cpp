// Rebuilds a base ".med" of 100 media with a CLIP section of about 10 MB and prints the time
// as a ratio to copying the same file, both measured here, best of several rounds: once for
// a reorder and a show/hide (the file's own CLIP section edited in place), once with one
// medium deleted as well (the CLIP data taken out of the file and put back).

#include "bench/BenchBaseMed.h"
#include "bench/BenchClip.h"
#include "mediadata/BaseMedRebuild.h"
#include "mediadata/MedMediaList.h"
#include "tests/support/BaseMedFixture.h"

#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr int kRounds = 15;
constexpr int kMedia = 100;

std::string BenchBaseMed() {
    const std::vector<BaseMedMedium> media = BenchMedia(kMedia, kMedia);
    BaseMedLayout layout;
    layout.itemBytes = 10 * 1024 * 1024 / 12; // twelve item blocks
    return BuildBaseMed(media, layout);
}

double Timed(const std::function<bool()>& step, bool& ok) {
    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&a);
    ok = step();
    QueryPerformanceCounter(&b);
    return Seconds(a, b, freq);
}

} // namespace

int main() {
    const std::string bytes = BenchBaseMed();
    std::string path, copy, pristine;
    if (!WriteBenchFile("QZWBNCHbase.med", bytes, path) ||
        !WriteBenchFile("QZWBNCHcopy.med", "", copy) ||
        !WriteBenchFile("QZWBNCHorig.med", bytes, pristine))
        return 1;
    MediaList list;
    if (ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2) != 0 ||
        list.size() != static_cast<size_t>(kMedia)) {
        std::printf("cannot read the media list\n");
        return 1;
    }
    // The last medium to the front, one hidden.
    std::rotate(list.begin(), list.end() - 1, list.end());
    list[10].flags &= ~kMediaFlagShown;
    MediaList removed = {list[20]};
    removed[0].editState = kEditDeleted;
    MediaList shorter = list;
    shorter.erase(shorter.begin() + 20);

    // Copy and rebuilds take turns, so that a busy moment of the machine falls on all of
    // them; the file is put back before each rebuild, outside the time.
    double bestCopy = 1e9, inPlace = 1e9, extracted = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        bool ok = false;
        bestCopy = std::min(
            bestCopy,
            Timed([&] { return CopyFileA(path.c_str(), copy.c_str(), FALSE) != FALSE; }, ok));
        if (!ok) {
            std::printf("copy failed\n");
            return 1;
        }
        struct Rebuild {
            const MediaList& list;
            const MediaList& removed;
            double& best;
        } rebuilds[] = {{list, MediaList(), inPlace}, {shorter, removed, extracted}};
        for (const Rebuild& r : rebuilds) {
            if (!CopyFileA(pristine.c_str(), path.c_str(), FALSE))
                return 1;
            int changed = 0, rc = 0;
            r.best = std::min(r.best, Timed(
                                          [&] {
                                              rc = RebuildBaseMed(path.c_str(), nullptr, r.list,
                                                                  r.removed, 3, &changed, 2);
                                              return rc == 0 && changed == 1;
                                          },
                                          ok));
            if (!ok) {
                std::printf("rebuild failed: %d\n", rc);
                return 1;
            }
        }
    }
    DeleteFileA(path.c_str());
    DeleteFileA(copy.c_str());
    DeleteFileA(pristine.c_str());
    std::printf("base .med %zu bytes, %d media\n", bytes.size(), kMedia);
    std::printf("copy %.6f s\n", bestCopy);
    std::printf("reorder and show/hide %.6f s, ratio %.3f (goal: at most 3)\n", inPlace,
                inPlace / bestCopy);
    std::printf("with one medium deleted %.6f s, ratio %.3f (for reference)\n", extracted,
                extracted / bestCopy);
    return 0;
}
