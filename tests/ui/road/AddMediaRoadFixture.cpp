/*
 * Builds the input folder of the add-media roads, the confirmation lines expected for it and the
 * checks of what Execute leaves. The functions share no state, only literals: the identifiers
 * 0x0201 to 0x0203, the file names and the profile name must agree between them. The folder is
 * written before the Add, and the result is checked after Execute.
 */
#include "tests/ui/road/AddMediaRoadFixture.h"

#include "tests/support/ArchiveBuilders.h"
#include "tests/support/IccProfileBuilder.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"

#include "mediadata/MedFile.h"
#include "resources/ResourceIds.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace testing_support {

namespace {

// The media identifiers of the used slots of an MIT image, in slot order.
std::vector<uint32_t> MitIds(const std::vector<uint8_t>& mit) {
    std::vector<uint32_t> ids;
    // A slot is read only when it lies wholly inside the image, so a short or empty image gives
    // fewer identifiers.
    for (size_t slot = 0;
         slot < kMitSlotCount && kMitHeadSize + (slot + 1) * kMitSlotSize <= mit.size(); ++slot) {
        const uint8_t* e = mit.data() + kMitHeadSize + slot * kMitSlotSize;
        // Stored big-endian: bytes 00 00 02 01 give 0x0201.
        const uint32_t id = (uint32_t{e[0]} << 24) | (e[1] << 16) | (e[2] << 8) | e[3];
        if (id != 0)
            ids.push_back(id);
    }
    return ids;
}

} // namespace

// The names are appended directly, so the folder must end with a backslash.
void WriteAddRoadFolder(const std::string& folder) {
    WriteFileBytes(folder + "road.amf",
                   ArchiveBuilder()
                       .Kind('1')
                       .HeaderId(kFixtureHeaderId)
                       .Add("common\\canvas.med", MedOf({NamedMedium(0x0201, 3, "Canvas")}, '1'))
                       .Add("common\\film.med", MedOf({NamedMedium(0x0202, 3, "Film")}, '1'))
                       .Add("common\\road.icc", IccProfileBytes("Road profile"))
                       .Build());
    WriteFileBytes(folder + "bond.med", MedOf({NamedMedium(0x0203, 3, "Bond")}, '1'));
}

std::vector<std::string> AddRoadConfirmationLines() {
    // The package has a line of its own without names, and its media follow with an empty file
    // column; the mini ".med" shares one line with its medium.
    return {"- road.amf [" + LoadedText(IDS_FILEKIND_PACKAGE) + "] |  | ",
            " | Canvas paper | Canvas", " | Film paper | Film", "- bond.med | Bond paper | Bond"};
}

void ExpectAddRoadApplied(const std::string& baseMed, const std::vector<uint8_t>& printerMit,
                          const std::string& miniFolder, const std::string& iccFolder) {
    const std::vector<uint32_t> expected = {0x0101, 0x0102, 0x0201, 0x0202, 0x0203};
    std::vector<uint8_t> section;
    ASSERT_TRUE(CMEDFile(baseMed.c_str()).ReadMitSection(section));
    // Comparing whole vectors checks the order and catches duplicates too.
    EXPECT_EQ(MitIds(section), expected);
    EXPECT_EQ(MitIds(printerMit), expected);
    for (const char* name : {"canvas.med", "film.med"})
        EXPECT_TRUE(PathExists(miniFolder + name)) << name;
    EXPECT_EQ(ReadFileBytes(miniFolder + "bond.med"), MedOf({NamedMedium(0x0203, 3, "Bond")}, '1'));
    EXPECT_EQ(ReadFileBytes(iccFolder + "road.icc"), IccProfileBytes("Road profile"));
}

} // namespace testing_support
