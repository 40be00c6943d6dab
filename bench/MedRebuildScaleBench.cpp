// Rebuilds base ".med" files whose CLIP data holds 100, 3,000 and 32,767 media (100 of them in
// the MIT and the list, the rest CLIP media no list entry names) and prints the time of each
// rebuild per medium of its CLIP data, best of several rounds, and the ratio of the largest
// file's to the smallest's: a rebuild that asks after each medium from the start of the records
// grows with the square of their count and does not keep within the goal.

#include "bench/BenchBaseMed.h"
#include "bench/BenchClip.h"
#include "mediadata/BaseMedRebuild.h"
#include "mediadata/MedMediaList.h"
#include "tests/support/BaseMedFixture.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr int kListed = 100;

std::string ScaleBaseMed(int count) {
    const std::vector<BaseMedMedium> media = BenchMedia(count, kListed);
    return BuildBaseMed(media, BaseMedLayout());
}

// The best time of a reorder and a show/hide of the file's listed media, -1 on a failure.
double BestRebuild(int count, int rounds) {
    const std::string bytes = ScaleBaseMed(count);
    std::string path, pristine;
    if (!WriteBenchFile("QZWBNCHscal.med", bytes, path) ||
        !WriteBenchFile("QZWBNCHsori.med", bytes, pristine))
        return -1;
    MediaList list;
    if (ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2) != 0 ||
        list.size() != static_cast<size_t>(kListed)) {
        std::printf("cannot read the media list of %d media\n", count);
        return -1;
    }
    std::rotate(list.begin(), list.end() - 1, list.end());
    list[10].flags &= ~kMediaFlagShown;
    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        if (!CopyFileA(pristine.c_str(), path.c_str(), FALSE))
            return -1;
        int changed = 0;
        QueryPerformanceCounter(&a);
        const int rc = RebuildBaseMed(path.c_str(), nullptr, list, MediaList(), 3, &changed, 2);
        QueryPerformanceCounter(&b);
        if (rc != 0 || changed != 1) {
            std::printf("rebuild of %d media failed: %d\n", count, rc);
            return -1;
        }
        best = std::min(best, Seconds(a, b, freq));
    }
    DeleteFileA(path.c_str());
    DeleteFileA(pristine.c_str());
    std::printf("%6d media: %9.6f s, %8.3f us a medium\n", count, best, best / count * 1e6);
    return best;
}

} // namespace

int main() {
    const int counts[] = {100, 3000, 32767};
    const int rounds[] = {15, 7, 3};
    double perMedium[3];
    for (int k = 0; k < 3; ++k) {
        const double t = BestRebuild(counts[k], rounds[k]);
        if (t < 0)
            return 1;
        perMedium[k] = t / counts[k];
    }
    const double ratio = perMedium[2] / perMedium[0];
    std::printf("time a medium, 32,767 media to 100: ratio %.3f (goal: at most 2: %s)\n", ratio,
                ratio <= 2 ? "met" : "missed");
    std::printf("time a medium, 32,767 media to 3,000: ratio %.3f (for reference)\n",
                perMedium[2] / perMedium[1]);
    return 0;
}
