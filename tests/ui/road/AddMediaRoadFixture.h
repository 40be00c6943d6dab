// What the two add-media roads (in the test's own main window and in VLR.exe) build and check:
// a folder with a media package of two media and a colour profile and a mini ".med", the
// lines the confirmation page shows for it, and the files the apply step leaves.
#pragma once

#include "tests/app/MediaOpsFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// "road.amf" (Canvas and Film, "road.icc") and "bond.med" (Bond) in the folder.
void WriteAddRoadFolder(const std::string& folder);
// What the confirmation page lists for them, each line's empty line left out, each line's three
// columns (file, media name, panel name) joined by " | ".
std::vector<std::string> AddRoadConfirmationLines();
// After Execute: the model's base ".med" and the printer's MIT hold the three after the
// model's Glossy and Luster, its mini-MED folder (trailing backslash) their three files, the
// program's "icc" folder (trailing backslash) the profile.
void ExpectAddRoadApplied(const std::string& baseMed, const std::vector<uint8_t>& printerMit,
                          const std::string& miniFolder, const std::string& iccFolder);

} // namespace testing_support
