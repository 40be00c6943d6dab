// The media of the base ".med" rebuild benchmarks: distinct ids, kinds and names, the first
// `listed` of them in the MIT (the list), the others CLIP media that no list entry names.
#pragma once

#include "tests/support/BaseMedFixture.h"

#include <string>
#include <vector>

inline std::vector<testing_support::BaseMedMedium> BenchMedia(int count, int listed) {
    std::vector<testing_support::BaseMedMedium> media;
    for (int i = 0; i < count; ++i) {
        testing_support::BaseMedMedium m = {static_cast<uint32_t>(0x200 + i),
                                            static_cast<uint16_t>(i + 1),
                                            3,
                                            "Medium " + std::to_string(i),
                                            "P" + std::to_string(i),
                                            static_cast<uint32_t>(i % 2),
                                            0,
                                            0x01,
                                            i < listed};
        media.push_back(m);
    }
    return media;
}
