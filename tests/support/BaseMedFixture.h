// A model's base ".med" with CLIP data, and mini ".med" files of single media, for the tests
// and the benchmark of the base rebuild. Written with the format builders (MediaFileBuilders.h,
// ClipBuilders.h), so the CLIP data carries item blocks, mode names and language codes as a
// real model's does, and every medium is known by distinct ids, kinds and names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The language codes of the name slots: slot j holds the name for kClipLanguageCodes[j].
extern const std::vector<std::string> kClipLanguageCodes;

struct BaseMedMedium {
    uint32_t mediaId;
    uint16_t clipId;   // 0: no CLIP record
    uint8_t kind;      // MIT and CLIP media kind
    std::string name;  // CLIP name slot j: name + "/" + code j (slot 1, "EN": the name itself)
    std::string panel; // MIT panel name, every language field: panel + "-" + language
    uint32_t entryKind = 0;
    uint8_t userMediaFlag = 0;
    uint32_t clipFlags = 0x01;
    bool inMit = true; // false: a CLIP medium that no MIT slot names
};

struct BaseMedLayout {
    std::string clipSaveCounter = "004";
    std::string medSaveCounter = "007";
    uint16_t mitVersion = 1000;
    char medKind = '0';
    // Bytes between the header and the MIT section (the MIT then starts at 100 + gap).
    size_t gapAfterHeader = 0;
    // Bytes of every item block (3 to 14): the CLIP section grows with it.
    size_t itemBytes = 16;
    // false: a ".med" of MIT data alone.
    bool withClip = true;
};

// The CLIP name a medium carries for language code slot j.
std::string FixtureClipName(const BaseMedMedium& medium, size_t slot);
// The panel name of the MIT field of language 1 to 9.
std::string FixturePanelName(const BaseMedMedium& medium, int language);

// A ".med" holding the media in CLIP order (MIT slots in the same order, for those inMit).
std::string BuildBaseMed(const std::vector<BaseMedMedium>& media,
                         const BaseMedLayout& layout = BaseMedLayout());
// A mini ".med" of one medium, as packages and the add-media pages bring them.
std::string BuildMiniMed(const BaseMedMedium& medium);

} // namespace testing_support
